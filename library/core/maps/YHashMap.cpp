#include "core/maps/YHashMap.h"

#include "core/maps/YHashedName.h"

namespace corvale
{

namespace
{

template <typename Unit>
uint32_t HashFoldedUnits(const Unit* units, int32_t length) noexcept
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t unit = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        // The comparison ends a name at a unit 0, so the hash must too.
        if (unit == 0)
            break;
        if (unit >= 192)
            unit = RemoveAccent(static_cast<char16_t>(unit));
        hash = detail::AddNameHashUnit(hash, unit);
    }
    return detail::FinishNameHash(hash);
}

} // namespace

uint32_t FoldedNameHash(const YTextRef& name) noexcept
{
    return name.wide ? HashFoldedUnits(name.GetUnits(), name.length) : HashFoldedUnits(name.GetBytes(), name.length);
}

} // namespace corvale
