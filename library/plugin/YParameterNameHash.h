#pragma once

#include "core/containers/YArray.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

namespace corvale
{

class YParameter;

// A hash from keys to parameter-table indices: a power-of-two array of buckets, each a small
// array sorted by key and searched by bisection. Traits give the bucket hash and the key order.
// The keys are not copied. Built and changed under the table lock; lookups run where the table
// cannot change (GUI thread, load routines).
template <typename Key, typename Traits>
class YIndexHash
{
public:
    struct Entry
    {
        Key key{};
        int32_t index = -1;
    };

    bool IsEmpty() const noexcept { return entryCount == 0; }
    int32_t GetEntryCount() const noexcept { return entryCount; }
    int32_t GetBucketCount() const noexcept { return buckets.Count(); }

    // Sizes the buckets for the number of keys about to be entered (a power of two, at least
    // 32), dropping every entry.
    void Reset(int32_t expectedCount)
    {
        Clear();
        buckets.SetCount(expectedCount <= kMinimumBuckets ? kMinimumBuckets
                                                          : int32_t(std::bit_ceil(uint32_t(expectedCount))));
    }

    // Enters a key; a key entered twice keeps both entries and the first one is found. The
    // buckets double once they hold twice as many entries as there are buckets.
    void Insert(Key key, int32_t index)
    {
        if (buckets.IsEmpty())
            buckets.SetCount(kMinimumBuckets);
        else if (entryCount >= buckets.Count() * 2)
            Grow();
        Bucket& bucket = BucketOf(key);
        const int32_t position = LowerBound(bucket, key, true);
        bucket.InsertAt(position, Entry{key, index});
        ++entryCount;
    }

    // The entry of the key, or null.
    const Entry* Find(Key key) const noexcept
    {
        if (entryCount == 0)
            return nullptr;
        const Bucket& bucket = BucketOf(key);
        const int32_t position = LowerBound(bucket, key, false);
        if (position < bucket.Count() && Traits::Compare(bucket[position].key, key) == 0)
            return &bucket[position];
        return nullptr;
    }

    // Drops every entry and frees the buckets.
    void Clear() noexcept
    {
        buckets.Clear(false, true);
        entryCount = 0;
    }

private:
    static constexpr int32_t kMinimumBuckets = 32;
    using Bucket = YArray<Entry, 2>;

    Bucket& BucketOf(Key key) { return buckets[int32_t(Traits::Hash(key) & uint32_t(buckets.Count() - 1))]; }
    const Bucket& BucketOf(Key key) const
    {
        return buckets[int32_t(Traits::Hash(key) & uint32_t(buckets.Count() - 1))];
    }

    // The first position whose key is above the key (afterEqual) or not below it.
    static int32_t LowerBound(const Bucket& bucket, Key key, bool afterEqual) noexcept
    {
        int32_t low = 0;
        int32_t high = bucket.Count();
        while (low < high)
        {
            const int32_t middle = (low + high) / 2;
            const int32_t order = Traits::Compare(bucket[middle].key, key);
            if (order < 0 || (afterEqual && order == 0))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    void Grow()
    {
        YArray<Bucket> old = std::move(buckets);
        buckets.SetCount(old.Count() * 2);
        entryCount = 0;
        for (const Bucket& bucket : old)
        {
            for (const Entry& entry : bucket)
                Insert(entry.key, entry.index);
        }
    }

    YArray<Bucket> buckets;
    int32_t entryCount = 0;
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
