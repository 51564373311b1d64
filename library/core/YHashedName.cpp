/*
 * Hashes names without regard to ASCII case and keeps each stored name paired with its hash.
 */
#include "core/YHashedName.h"

namespace corvale
{

uint32_t NameHash(const YTextRef& text) noexcept
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < text.length; ++i)
    {
        uint32_t unit = text[i];
        // Unsigned wrap-around puts units below 'A' far above 26, so one test finds A to Z: 'C'
        // gives 2.
        if (unit - 'A' < 26u)
            unit += 32;
        hash += unit;
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

void YHashedName::Assign(const YShortString& text)
{
    name = text;
    hash = NameHash(name.GetRef());
}

void YHashedName::Assign(const YString& text)
{
    name = YShortString(text);
    // Hashing name, not text, keeps the pair matched whatever the conversion did.
    hash = NameHash(name.GetRef());
}

} // namespace corvale
