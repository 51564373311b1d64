#pragma once

#include "core/maps/YHashMap.h"

namespace corvale
{

// A hash map from a 64-bit key to an 8-byte value, as a rule a pointer to an object the map owns
// (deleted on removal and clear unless kept). Keys are object addresses (YAddressKeys, the
// default: the icon and picture caches) or plain integers (YIntegerKeys: label caches by index).
// No lock of its own: the owner guards it.
template <typename T, typename Disposal = YDefaultMapDisposal<T>, typename Keys = YAddressKeys>
class YPointerMap : public YHashMap<Keys, T, Disposal>
{
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>, "Pointer map values are 8-byte plain values.");
    using Base = YHashMap<Keys, T, Disposal>;

public:
    // The key of an address.
    static int64_t AddressKey(const void* address) noexcept
    {
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(address));
    }

    // The value of an entry with the key, or a null (value-initialised) value; never allocates.
    T Find(int64_t key) const noexcept
    {
        const T* value = this->FindValue(key);
        return value != nullptr ? *value : T();
    }
    T Find(const void* address) const noexcept { return Find(AddressKey(address)); }

    using Base::Insert;
    void Insert(const void* address, T value) { Base::Insert(AddressKey(address), value); }

    using Base::Remove;
    bool Remove(const void* address, bool keep = false) { return Base::Remove(AddressKey(address), keep); }
};

} // namespace corvale
