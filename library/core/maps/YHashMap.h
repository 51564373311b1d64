#pragma once

#include "core/containers/YSmallVector.h"
#include "core/strings/YString.h"

#include <bit>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace corvale
{

// The bucket hash of a name: Jenkins' one-at-a-time hash over the units folded exactly as the
// name comparison folds them (accented characters to their base, then A to Z to lower case),
// ending at the text's length or at a unit 0 inside it. Names that compare equal therefore
// always share a bucket. For names of plain ASCII letters it equals NameHash (YHashedName.h).
uint32_t FoldedNameHash(const YTextRef& name) noexcept;

// --- Value disposal ------------------------------------------------------------------------
// What a map does with a value when its entry is removed or the map is cleared, unless the
// caller asks to keep it. A map's disposal is fixed by its type; further kinds (pooled tree
// nodes, images) are structs of the same shape declared beside the value type.

// Plain values: nothing to do.
struct YKeepMapValues
{
    template <typename V>
    static void Dispose(V&) noexcept
    {
    }
};

// Owned objects: deleted (polymorphic ones through their virtual destructor).
struct YDeleteMapValues
{
    template <typename T>
    static void Dispose(T* object) noexcept
    {
        delete object;
    }
};

// Owned objects for pointer values, plain values otherwise.
template <typename T>
using YDefaultMapDisposal = std::conditional_t<std::is_pointer_v<T>, YDeleteMapValues, YKeepMapValues>;

// --- Key forms -----------------------------------------------------------------------------
// A key form gives the stored key type, the type lookups pass, the bucket hash and the order of
// the keys inside a bucket.

// Names: ordered and matched case- and accent-insensitively.
struct YNameKeys
{
    using Key = YString;
    using LookupKey = YTextRef;
    static uint32_t Hash(const YTextRef& key) noexcept { return FoldedNameHash(key); }
    static int32_t Compare(const YTextRef& left, const YTextRef& right) noexcept
    {
        return CompareNoCase(left, right);
    }
};

// 64-bit keys that are object addresses: the low 32 bits mixed so that aligned addresses spread.
struct YAddressKeys
{
    using Key = int64_t;
    using LookupKey = int64_t;
    static uint32_t Hash(int64_t key) noexcept
    {
        const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(key));
        return low ^ (low >> 7);
    }
    static int32_t Compare(int64_t left, int64_t right) noexcept { return (left > right) - (left < right); }
};

// 64-bit keys that are plain integers (indexes, identifiers): the key itself picks the bucket.
struct YIntegerKeys
{
    using Key = int64_t;
    using LookupKey = int64_t;
    static uint32_t Hash(int64_t key) noexcept { return static_cast<uint32_t>(static_cast<uint64_t>(key)); }
    static int32_t Compare(int64_t left, int64_t right) noexcept { return (left > right) - (left < right); }
};

// 16-bit character codes.
struct YCharCodeKeys
{
    using Key = uint16_t;
    using LookupKey = uint16_t;
    static uint32_t Hash(uint16_t key) noexcept { return key; }
    static int32_t Compare(uint16_t left, uint16_t right) noexcept
    {
        return static_cast<int32_t>(left) - static_cast<int32_t>(right);
    }
};

// One entry of a map bucket.
template <typename Key, typename Value>
struct YMapEntry
{
    Key key;
    Value value;
};

template <typename Key, typename Value>
struct YIsBytewiseMovable<YMapEntry<Key, Value>>
    : std::bool_constant<kIsBytewiseMovable<Key> && kIsBytewiseMovable<Value>>
{
};

// The hash map behind YStringMap, YNameMap, YPointerMap and YCharCodeMap: a power-of-two number
// of buckets (32 from the first insertion unless reserved otherwise), each a small vector of up
// to 4 entries inline kept in ascending key order and searched by binary search. Insertion never
// replaces: a key already present gets a second entry placed before the first. Values are
// disposed of by the Disposal rule when removed or cleared. No lock of its own: the owner guards
// a map that several threads reach.
template <typename Keys, typename Value, typename Disposal = YKeepMapValues>
class YHashMap
{
public:
    using Key = typename Keys::Key;
    using LookupKey = typename Keys::LookupKey;
    using Entry = YMapEntry<Key, Value>;
    using Bucket = YSmallVector<Entry, 4>;
    // Buckets made by the first insertion into a map without buckets.
    static constexpr int32_t kFirstBucketCount = 32;

    YHashMap() noexcept = default;
    YHashMap(const YHashMap&) = delete;
    YHashMap& operator=(const YHashMap&) = delete;
    ~YHashMap() { Clear(); }

    // Number of entries in all buckets.
    int32_t Count() const noexcept { return elementCount; }
    bool IsEmpty() const noexcept { return elementCount == 0; }
    // Buckets in use (0 before the first insertion and after a clear), room in the bucket array,
    // and the mask that picks a key's bucket (bucket count - 1; 0 without buckets).
    int32_t GetBucketCount() const noexcept { return buckets.Count(); }
    int32_t GetBucketCapacity() const noexcept { return buckets.Capacity(); }
    int32_t GetMask() const noexcept { return mask; }
    // A bucket, 0 to GetBucketCount() - 1, to walk every entry.
    const Bucket& GetBucket(int32_t index) const noexcept { return buckets[index]; }

    // The value of an entry with the key, or nullptr; never allocates.
    Value* FindValue(const LookupKey& key) noexcept
    {
        return const_cast<Value*>(static_cast<const YHashMap*>(this)->FindValue(key));
    }
    const Value* FindValue(const LookupKey& key) const noexcept
    {
        if (buckets.Count() < 1)
            return nullptr;
        const Bucket& bucket = buckets[BucketOf(key)];
        const int32_t index = bucket.FindSorted(key, EntryOrder());
        return index >= 0 ? &bucket[index].value : nullptr;
    }

    // Adds an entry for the key. The map owns the value from the call on: when the entry cannot
    // be stored, the value is disposed of before the failure is passed on.
    void Insert(const Key& key, Value value)
    {
        try
        {
            if (buckets.Count() < 1)
                SetBucketCount(kFirstBucketCount);
            buckets[BucketOf(key)].InsertSorted(Entry{key, std::move(value)}, EntryOrder());
        }
        catch (...)
        {
            Disposal::Dispose(value);
            throw;
        }
        ++elementCount;
    }

    // Removes one entry with the key, disposing of its value unless keep is true; the bucket
    // shrinks back to its inline area when it can. False (and nothing changed) when absent.
    bool Remove(const LookupKey& key, bool keep = false)
    {
        if (buckets.Count() < 1)
            return false;
        Bucket& bucket = buckets[BucketOf(key)];
        const int32_t index = bucket.FindSorted(key, EntryOrder());
        if (index < 0)
            return false;
        if (!keep)
            Disposal::Dispose(bucket[index].value);
        bucket.RemoveAt(index, true);
        --elementCount;
        return true;
    }

    // Sets the bucket count to n when n <= 2, else to the smallest power of two not below n; the
    // bucket array is sized to fit. Entries whose bucket changes are moved to their new bucket,
    // so every entry stays findable. n <= 0 disposes of every entry and leaves no buckets.
    void Reserve(int32_t n)
    {
        if (n <= 0)
        {
            Clear(false, false);
            return;
        }
        if (n > YArray<Bucket>::kMaxCount)
            throw std::bad_alloc();
        SetBucketCount(n <= 2 ? n : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n))));
    }

    // Removes every entry, disposing of the values unless keep is true; with free the bucket
    // array is released too. The next insertion creates the buckets again.
    void Clear(bool keep = false, bool free = true) noexcept
    {
        if (!keep)
        {
            for (Bucket& bucket : buckets)
            {
                for (Entry& entry : bucket)
                    Disposal::Dispose(entry.value);
            }
        }
        buckets.Clear(false, free);
        mask = 0;
        elementCount = 0;
    }

    // The bucket index of a key under the current mask.
    int32_t BucketOf(const LookupKey& key) const noexcept
    {
        return static_cast<int32_t>(Keys::Hash(key) & static_cast<uint32_t>(mask));
    }

private:
    // Orders entries among themselves (insertion) and against a lookup key (search).
    struct EntryOrder
    {
        int32_t operator()(const Entry& left, const Entry& right) const noexcept
        {
            return Keys::Compare(left.key, right.key);
        }
        int32_t operator()(const Entry& entry, const LookupKey& key) const noexcept
        {
            return Keys::Compare(entry.key, key);
        }
    };

    // Resizes the bucket array to b > 0 buckets and moves the entries whose bucket changed.
    void SetBucketCount(int32_t b);
    // Moves entries of buckets from .. to - 1 that belong elsewhere under the current mask.
    void MoveStrayEntries(int32_t from, int32_t to);

    YArray<Bucket> buckets;
    int32_t mask = 0;
    int32_t elementCount = 0;
};

template <typename Keys, typename Value, typename Disposal>
void YHashMap<Keys, Value, Disposal>::SetBucketCount(int32_t b)
{
    const int32_t old = buckets.Count();
    if (b == old)
        return;
    if (b > old)
    {
        buckets.SetCount(b);
        mask = b - 1;
        MoveStrayEntries(0, old);
    }
    else
    {
        // Entries of the buckets about to go move down first; then the empty buckets are dropped.
        mask = b - 1;
        MoveStrayEntries(b, old);
        buckets.SetCount(b);
    }
}

template <typename Keys, typename Value, typename Disposal>
void YHashMap<Keys, Value, Disposal>::MoveStrayEntries(int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i)
    {
        Bucket& source = buckets[i];
        for (int32_t j = source.Count() - 1; j >= 0; --j)
        {
            const int32_t target = BucketOf(source[j].key);
            if (target == i)
                continue;
            // The insertion grows the destination before it moves the entry, so a failure to grow
            // leaves the entry where it was.
            buckets[target].InsertSorted(std::move(source[j]), EntryOrder());
            source.RemoveAt(j, true);
        }
    }
}

} // namespace corvale
