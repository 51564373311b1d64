#pragma once

#include "core/containers/YArray.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

namespace corvale
{

class YParameter;

// A hash from keys to parameter-table indices: the entries in one array in the order they were
// entered, each linked to the next entry of its bucket, and a power-of-two array of bucket heads
// (the position of the bucket's last entry, -1 for none). An entry takes 16 bytes and a bucket 4,
// so a table of a few thousand parameters keeps its lookup in about a third of what a small array
// per bucket took. Traits give the bucket hash and the key order. The keys are not copied. Not
// thread-safe: the plug-in base makes, changes and searches its hashes under its lookup lock.
template <typename Key, typename Traits>
class YIndexHash
{
public:
    struct Entry
    {
        Key key{};
        int32_t index = -1;
        // The entry entered before this one in the same bucket, -1 for none.
        int32_t next = -1;
    };

    bool IsEmpty() const noexcept { return entries.IsEmpty(); }
    int32_t GetEntryCount() const noexcept { return entries.Count(); }
    int32_t GetBucketCount() const noexcept { return heads.Count(); }

    // Sizes the buckets for the number of keys about to be entered (a power of two, at least
    // 32) and the entries to hold them, dropping every entry.
    void Reset(int32_t expectedCount)
    {
        Clear();
        SetBuckets(expectedCount <= kMinimumBuckets ? kMinimumBuckets
                                                    : int32_t(std::bit_ceil(uint32_t(expectedCount))));
        if (expectedCount > 0)
            entries.SetCapacity(expectedCount);
    }

    // Enters a key; a key entered twice keeps both entries and the first one is found. The
    // buckets double once they hold twice as many entries as there are buckets.
    void Insert(Key key, int32_t index)
    {
        if (heads.IsEmpty())
            SetBuckets(kMinimumBuckets);
        else if (entries.Count() >= heads.Count() * 2)
            SetBuckets(heads.Count() * 2);
        int32_t& head = HeadOf(key);
        entries.Add(Entry{key, index, head});
        head = entries.Count() - 1;
    }

    // The entry of the key (the first one entered), or null.
    const Entry* Find(Key key) const noexcept
    {
        if (entries.IsEmpty())
            return nullptr;
        const Entry* found = nullptr;
        for (int32_t i = heads[BucketIndex(key)]; i >= 0; i = entries[i].next)
        {
            if (Traits::Compare(entries[i].key, key) == 0)
                found = &entries[i];
        }
        return found;
    }

    // Drops every entry and frees the buckets.
    void Clear() noexcept
    {
        entries.Clear(false, true);
        heads.Clear(false, true);
    }

private:
    static constexpr int32_t kMinimumBuckets = 32;

    int32_t BucketIndex(Key key) const noexcept
    {
        return int32_t(Traits::Hash(key) & uint32_t(heads.Count() - 1));
    }
    int32_t& HeadOf(Key key) { return heads[BucketIndex(key)]; }

    // Makes count empty buckets and links the entries into them again, in the order entered.
    void SetBuckets(int32_t count)
    {
        heads.SetCount(count);
        for (int32_t& head : heads)
            head = -1;
        for (int32_t i = 0; i < entries.Count(); ++i)
        {
            int32_t& head = HeadOf(entries[i].key);
            entries[i].next = head;
            head = i;
        }
    }

    YArray<Entry> entries;
    YArray<int32_t> heads;
};

// Full names of a table: the bucket hash folds ASCII case, while names compare byte by byte, so
// lookups are case-sensitive.
struct YParameterNameTraits
{
    // Jenkins' one-at-a-time over the name's bytes, each read as a signed byte with 'A' to 'Z'
    // made lower case and taken modulo 65536.
    static uint32_t Hash(const char* name) noexcept;
    static int32_t Compare(const char* a, const char* b) noexcept { return std::strcmp(a, b); }
};

// Parameter objects of a table, keyed by address.
struct YParameterPointerTraits
{
    static uint32_t Hash(const YParameter* parameter) noexcept
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(parameter);
        return uint32_t(address ^ (uint32_t(address) >> 7));
    }
    static int32_t Compare(const YParameter* a, const YParameter* b) noexcept
    {
        return std::less<const YParameter*>()(a, b) ? -1 : (a == b ? 0 : 1);
    }
};

using YParameterNameHash = YIndexHash<const char*, YParameterNameTraits>;
using YParameterPointerHash = YIndexHash<const YParameter*, YParameterPointerTraits>;

} // namespace corvale
