#pragma once

#include "core/maps/YHashMap.h"

namespace corvale
{

// The entry and bucket of a name map.
template <typename T>
using YNameEntry = YMapEntry<YString, T>;
template <typename T>
using YNameEntryArray = YSmallVector<YNameEntry<T>, 4>;

// A hash map from names, matched case- and accent-insensitively, to an 8-byte value, as a rule
// a pointer to an object the map owns (deleted on removal and clear unless kept; pass
// YKeepMapValues as Disposal for pointers the map does not own): the module map, the codec
// registry, picture caches. No lock of its own: the owner guards it.
template <typename T, typename Disposal = YDefaultMapDisposal<T>>
class YNameMap : public YHashMap<YNameKeys, T, Disposal>
{
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>, "Name map values are 8-byte plain values.");
    using Base = YHashMap<YNameKeys, T, Disposal>;

public:
    // The value of an entry with the name, or a null (value-initialised) value; never allocates.
    T Find(const YTextRef& name) const noexcept
    {
        const T* value = this->FindValue(name);
        return value != nullptr ? *value : T();
    }
    T Find(const char* name) const noexcept { return Find(YTextRef::FromBytes(name)); }
    T Find(const char16_t* name) const noexcept { return Find(YTextRef::FromUnits(name)); }

    using Base::Remove;
    bool Remove(const char* name, bool keep = false) { return Base::Remove(YTextRef::FromBytes(name), keep); }
};

} // namespace corvale
