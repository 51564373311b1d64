#include "core/maps/YHashedName.h"

namespace corvale
{

uint32_t NameHash(const YTextRef& text) noexcept
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < text.length; ++i)
        hash = detail::AddNameHashUnit(hash, text[i]);
    return detail::FinishNameHash(hash);
}

void YHashedName::Assign(const YShortString& text)
{
    name = text;
    hash = NameHash(name.GetRef());
}

void YHashedName::Assign(const YString& text)
{
    name = YShortString(text);
    hash = NameHash(name.GetRef());
}

} // namespace corvale
