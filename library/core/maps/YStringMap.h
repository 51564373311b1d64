#pragma once

#include "core/maps/YHashMap.h"

namespace corvale
{

// A hash map from names to texts, matched case- and accent-insensitively: the shared-resource
// manager's named texts and the alias and equivalence tables of the module registry. Keys and
// values are copied by the string copy rule. No lock of its own: the owner guards it.
class YStringMap : public YHashMap<YNameKeys, YString>
{
public:
    // The value text of an entry with the key, or nullptr; never allocates.
    YString* Find(const YTextRef& key) noexcept { return FindValue(key); }
    const YString* Find(const YTextRef& key) const noexcept { return FindValue(key); }
    YString* Find(const char* key) noexcept { return FindValue(YTextRef::FromBytes(key)); }
    const YString* Find(const char* key) const noexcept { return FindValue(YTextRef::FromBytes(key)); }
    YString* Find(const char16_t* key) noexcept { return FindValue(YTextRef::FromUnits(key)); }
    const YString* Find(const char16_t* key) const noexcept { return FindValue(YTextRef::FromUnits(key)); }

    using YHashMap::Remove;
    bool Remove(const char* key) { return Remove(YTextRef::FromBytes(key)); }
};

} // namespace corvale
