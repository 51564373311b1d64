#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace corvale
{

// Where the heap block of an array lives: the ordinary heap, or blocks whose start is aligned to
// 32 bytes so that the vector kernels can work on them directly.
enum class YHeapKind
{
    Ordinary,
    Aligned32,
};

// Marks element types whose objects may be moved by copying their bytes to a new address and
// forgetting the old bytes, with no constructor or destructor run. Every trivially copyable type
// qualifies; other types opt in by specialising this trait (the framework string may). Types
// that keep a pointer into themselves may opt in too when they offer RepointAfterMove(), which
// the arrays call on every element they have moved bytewise.
template <typename T>
struct YIsBytewiseMovable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};

template <typename T>
inline constexpr bool kIsBytewiseMovable = YIsBytewiseMovable<std::remove_cv_t<T>>::value;

namespace detail
{

// Throws YException("Index out of range."); kept out of line so this header needs no string type.
[[noreturn]] void ThrowIndexOutOfRange();

template <typename T>
concept YRepointsAfterMove = requires(T& element) { element.RepointAfterMove(); };

// Lets elements that point into themselves fix that pointer after their bytes moved.
template <typename T>
void RepointMoved(T* elements, int32_t count) noexcept
{
    if constexpr (YRepointsAfterMove<T>)
    {
        for (int32_t i = 0; i < count; ++i)
            elements[i].RepointAfterMove();
    }
    else
    {
        (void)elements;
        (void)count;
    }
}

// Moves count live elements from source to destination, which may overlap. Afterwards the
// destination holds the elements and the source slots not covered by it hold no objects.
template <typename T>
void RelocateElements(T* destination, T* source, int32_t count) noexcept
{
    if (count <= 0 || destination == source)
        return;
    if constexpr (kIsBytewiseMovable<T>)
    {
        std::memmove(static_cast<void*>(destination), static_cast<const void*>(source),
                     static_cast<size_t>(count) * sizeof(T));
        RepointMoved(destination, count);
    }
    else
    {
        static_assert(std::is_nothrow_move_constructible_v<T>,
                      "Array elements that are not bytewise movable need a noexcept move constructor.");
        if (std::less<T*>()(destination, source))
        {
            for (int32_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(destination + i)) T(std::move(source[i]));
                source[i].~T();
            }
        }
        else
        {
            for (int32_t i = count - 1; i >= 0; --i)
            {
                ::new (static_cast<void*>(destination + i)) T(std::move(source[i]));
                source[i].~T();
            }
        }
    }
}

template <typename T, int32_t N>
struct YInlineArea
{
    T* Get() noexcept { return reinterpret_cast<T*>(bytes); }
    alignas(T) unsigned char bytes[sizeof(T) * static_cast<size_t>(N)];
};

template <typename T>
struct YInlineArea<T, 0>
{
    T* Get() noexcept { return nullptr; }
};

} // namespace detail

// The default order of sorting and sorted search: by the elements' own < operator.
struct YCompareValues
{
    template <typename A, typename B>
    int operator()(const A& left, const B& right) const
    {
        if (left < right)
            return -1;
        if (right < left)
            return 1;
        return 0;
    }
};

// Sort scratch areas smaller than this live on the stack; larger ones on the heap.
inline constexpr size_t kSortStackScratchBytes = 204800;

namespace detail
{

// One pass of the bottom-up merge: merges each pair of runs of the given width from source into
// the same positions of destination. If compare throws, the pass is finished without comparing
// so that destination still holds every element, and the exception is passed on.
template <typename T, typename Compare>
void MergePass(T* source, T* destination, int64_t n, int64_t width, Compare& compare)
{
    int64_t start = 0;
    int64_t left = 0;
    int64_t leftEnd = 0;
    int64_t right = 0;
    int64_t rightEnd = 0;
    int64_t out = 0;
    try
    {
        for (; start < n; start += 2 * width)
        {
            left = start;
            leftEnd = start + width < n ? start + width : n;
            right = leftEnd;
            rightEnd = start + 2 * width < n ? start + 2 * width : n;
            out = start;
            while (left < leftEnd && right < rightEnd)
            {
                if (compare(static_cast<const T&>(source[left]), static_cast<const T&>(source[right])) > 0)
                    RelocateElements(destination + out++, source + right++, 1);
                else
                    RelocateElements(destination + out++, source + left++, 1);
            }
            RelocateElements(destination + out, source + left, static_cast<int32_t>(leftEnd - left));
            out += leftEnd - left;
            left = leftEnd;
            RelocateElements(destination + out, source + right, static_cast<int32_t>(rightEnd - right));
            right = rightEnd;
        }
    }
    catch (...)
    {
        RelocateElements(destination + out, source + left, static_cast<int32_t>(leftEnd - left));
        out += leftEnd - left;
        RelocateElements(destination + out, source + right, static_cast<int32_t>(rightEnd - right));
        const int64_t rest = start + 2 * width < n ? start + 2 * width : n;
        RelocateElements(destination + rest, source + rest, static_cast<int32_t>(n - rest));
        throw;
    }
}

// Bottom-up stable merge sort over the scratch area; the sorted elements end in data.
template <typename T, typename Compare>
void MergeSortWithScratch(T* data, int32_t n, T* scratch, Compare& compare)
{
    T* source = data;
    T* destination = scratch;
    try
    {
        for (int64_t width = 1; width < n; width *= 2)
        {
            MergePass(source, destination, n, width, compare);
            std::swap(source, destination);
        }
    }
    catch (...)
    {
        // The elements are all in destination, in some order; bring them home.
        if (destination != data)
            RelocateElements(data, destination, n);
        throw;
    }
    if (source != data)
        RelocateElements(data, source, n);
}

} // namespace detail

// Stable merge sort of n elements by compare(a, b) (negative: a first; positive: b first; 0:
// kept in their order). The scratch area is on the stack while it takes less than
// kSortStackScratchBytes, so sorting small arrays allocates nothing. A throwing compare leaves
// every element in the array, in some order.
template <typename T, typename Compare>
void YMergeSort(T* data, int32_t n, Compare& compare)
{
    if (n < 2)
        return;
    const size_t bytes = static_cast<size_t>(n) * sizeof(T);
    if (bytes < kSortStackScratchBytes && alignof(T) <= alignof(std::max_align_t))
    {
        T* scratch = static_cast<T*>(__builtin_alloca(bytes));
        detail::MergeSortWithScratch(data, n, scratch, compare);
    }
    else
    {
        struct HeapScratch
        {
            void* block;
            ~HeapScratch() { ::operator delete(block, std::align_val_t(alignof(T))); }
        } heap{::operator new(bytes, std::align_val_t(alignof(T)))};
        detail::MergeSortWithScratch(data, n, static_cast<T*>(heap.block), compare);
    }
}

// Binary search for an element for which compare(element, key) is 0; its index or -1.
template <typename T, typename Key, typename Compare>
int32_t YFindSorted(const T* data, int32_t n, const Key& key, Compare& compare)
{
    int32_t start = 0;
    int32_t end = n - 1;
    while (end > start)
    {
        const int32_t middle = start + (end - start) / 2;
        const int result = compare(data[middle], key);
        if (result == 0)
            return middle;
        if (result < 0)
            start = middle + 1;
        else
            end = middle - 1;
    }
    if (start == end && compare(data[start], key) == 0)
        return start;
    return -1;
}

// Where an element goes in n elements sorted by compare(existing, element): before the first one
// not below it. Up to 7 elements (a usual hash bucket) are scanned; more are searched, with an
// element equal to or above the last one appended after it.
template <typename T, typename Compare>
int32_t YSortedInsertPosition(const T* data, int32_t n, const T& element, Compare& compare)
{
    if (n <= 7)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            if (compare(data[i], element) >= 0)
                return i;
        }
        return n;
    }
    if (compare(data[n - 1], element) <= 0)
        return n;
    if (compare(data[0], element) >= 0)
        return 0;
    // Here data[low] is below the element and data[high] above it.
    int32_t low = 0;
    int32_t high = n - 1;
    while (high - low > 1)
    {
        const int32_t middle = low + (high - low) / 2;
        const int result = compare(data[middle], element);
        if (result == 0)
            return middle;
        if (result < 0)
            low = middle;
        else
            high = middle;
    }
    return high;
}

// The framework's growable array: lists of parameters, processors, controls, subscribers, map
// buckets and per-channel records. Up to N elements live inside the object itself (N = 0 for the
// plain form); above that a heap block of a power-of-two capacity holds them, optionally 32-byte
// aligned. Not thread-safe: the owner guards it where several threads reach it.
template <typename T, int32_t N = 0, YHeapKind Heap = YHeapKind::Ordinary>
class YArray
{
    static_assert(N >= 0, "The inline count cannot be negative.");

public:
    using ValueType = T;
    static constexpr int32_t kInlineCount = N;
    static constexpr YHeapKind kHeapKind = Heap;
    // Above this many elements no capacity can be given (its power of two would not fit).
    static constexpr int32_t kMaxCount = int32_t(1) << 30;

    YArray() noexcept = default;
    YArray(const YArray& other) : YArray() { CopyFrom(other); }
    YArray(YArray&& other) noexcept : YArray() { TakeFrom(other); }
    ~YArray() { Release(); }

    YArray& operator=(const YArray& other)
    {
        if (this != &other)
        {
            YArray copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    YArray& operator=(YArray&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            TakeFrom(other);
        }
        return *this;
    }

    // The capacity the array wants for n elements: n up to the inline count, else the smallest
    // power of two that is at least n.
    static int32_t CapacityFor(int32_t n)
    {
        if (n <= N)
            return n < 0 ? 0 : n;
        if (n > kMaxCount)
            throw std::bad_alloc();
        return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
    }

    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return capacity; }
    bool IsEmpty() const noexcept { return count == 0; }
    // True while the elements live in the object's own inline area.
    bool IsInline() const noexcept { return N > 0 && capacity >= 1 && capacity <= N; }

    T* Data() noexcept { return data; }
    const T* Data() const noexcept { return data; }

    // Unchecked access, as in every hot loop of the framework.
    T& operator[](int32_t index) noexcept { return data[index]; }
    const T& operator[](int32_t index) const noexcept { return data[index]; }

    // Checked access: throws "Index out of range." for an index outside 0 .. count - 1.
    T& At(int32_t index)
    {
        CheckIndex(index);
        return data[index];
    }
    const T& At(int32_t index) const
    {
        CheckIndex(index);
        return data[index];
    }

    T* begin() noexcept { return data; }
    T* end() noexcept { return data + count; }
    const T* begin() const noexcept { return data; }
    const T* end() const noexcept { return data + count; }

    // Appends and returns the added element.
    T& Add(const T& element) { return AddValue(element); }
    T& Add(T&& element) { return AddValue(std::move(element)); }

    // Inserts at the index clamped into 0 .. count and returns the index used.
    int32_t InsertAt(int32_t index, const T& element) { return InsertValue(index, element); }
    int32_t InsertAt(int32_t index, T&& element) { return InsertValue(index, std::move(element)); }

    // Removes the element at the index; with shrink the capacity is trimmed to fit the count.
    // Throws "Index out of range." (and changes nothing) for an index outside 0 .. count - 1.
    void RemoveAt(int32_t index, bool shrink = false)
    {
        CheckIndex(index);
        data[index].~T();
        detail::RelocateElements(data + index, data + index + 1, count - index - 1);
        --count;
        if (shrink)
            TrimCapacity();
    }

    // Sets the count; new elements are value-initialised, removed ones destroyed. Shortening trims
    // the capacity to fit; a negative n counts as 0.
    void SetCount(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n > count)
        {
            GrowFor(n);
            for (; count < n; ++count)
                ::new (static_cast<void*>(data + count)) T();
        }
        else if (n < count)
        {
            DestroyRange(n, count);
            count = n;
            TrimCapacity();
        }
    }

    // Sets the count inside the storage there is: new elements are value-initialised, removed
    // ones destroyed, and the capacity never changes, so nothing is allocated or freed (for the
    // audio thread, within a reserve made on the set-up path). A count beyond the capacity
    // changes nothing and answers false; a negative n counts as 0.
    bool SetCountWithinCapacity(int32_t n) noexcept(std::is_nothrow_default_constructible_v<T>)
    {
        if (n < 0)
            n = 0;
        if (n > capacity)
            return false;
        if (n > count)
        {
            for (; count < n; ++count)
                ::new (static_cast<void*>(data + count)) T();
        }
        else if (n < count)
        {
            DestroyRange(n, count);
            count = n;
        }
        return true;
    }

    // Takes the first n elements of the storage (at most the capacity) into the count as they are,
    // writing nothing: for trivially copyable elements whose storage the caller knows to hold
    // valid values (a pool's storage written once where it was made). A count beyond the capacity
    // changes nothing and answers false; a negative n counts as 0.
    bool AdoptCountWithinCapacity(int32_t n) noexcept
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if (n < 0)
            n = 0;
        if (n > capacity)
            return false;
        count = n;
        return true;
    }

    // Sets the storage to exactly c elements, keeping the first min(count, c); the elements
    // beyond c are destroyed and the count becomes c. 0 frees the storage; a capacity the inline
    // area holds moves the elements there and frees the heap block.
    void SetCapacity(int32_t c)
    {
        if (c < 0)
            c = 0;
        if (c > kMaxCount)
            throw std::bad_alloc();
        if (c < count)
        {
            DestroyRange(c, count);
            count = c;
        }
        if (c == capacity)
            return;
        if (c == 0)
        {
            if (capacity > N)
                FreeBlock(data);
            data = nullptr;
        }
        else if (c > N)
        {
            if (IsInline())
            {
                T* block = AllocateBlock(c);
                detail::RelocateElements(block, data, count);
                data = block;
            }
            else if (data == nullptr)
            {
                data = AllocateBlock(c);
            }
            else
            {
                data = ReallocateBlock(data, count, c);
            }
        }
        else if constexpr (N > 0)
        {
            T* inlineData = inlineArea.Get();
            if (capacity > N)
            {
                detail::RelocateElements(inlineData, data, count);
                FreeBlock(data);
            }
            data = inlineData;
        }
        capacity = c;
    }

    // Empties the array. Value elements are always destroyed (forgetting them would leak what they
    // own); keep only matters to arrays that own objects. With free the storage is released.
    void Clear(bool keep = false, bool free = true)
    {
        (void)keep;
        DestroyRange(0, count);
        count = 0;
        if (free)
            SetCapacity(0);
    }

    // Index of the first element equal to the value, or -1.
    template <typename Key>
    int32_t IndexOf(const Key& value) const
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (data[i] == value)
                return i;
        }
        return -1;
    }

    // Stable sort in ascending order of compare(a, b) (negative: a first; positive: b first).
    template <typename Compare = YCompareValues>
    void Sort(Compare compare = Compare())
    {
        YMergeSort(data, count, compare);
    }

    // Index of an element for which compare(element, key) is 0, or -1; the array must be sorted
    // in the same order.
    template <typename Key, typename Compare = YCompareValues>
    int32_t FindSorted(const Key& key, Compare compare = Compare()) const
    {
        return YFindSorted(data, count, key, compare);
    }

    // Inserts the element where it keeps the array sorted by compare(existing, element) and
    // returns its index; an equal element already present is kept beside it.
    template <typename Compare = YCompareValues>
    int32_t InsertSorted(const T& element, Compare compare = Compare())
    {
        return InsertValue(YSortedInsertPosition(data, count, element, compare), element);
    }
    template <typename Compare = YCompareValues>
    int32_t InsertSorted(T&& element, Compare compare = Compare())
    {
        return InsertValue(YSortedInsertPosition(data, count, element, compare), std::move(element));
    }

    // Called by a containing array after it moved this object's bytes: an array keeping its
    // elements in its inline area points at that area again.
    void RepointAfterMove() noexcept
    {
        if (IsInline())
            data = inlineArea.Get();
    }

private:
    static constexpr bool kAlignedHeap =
        Heap == YHeapKind::Aligned32 || alignof(T) > alignof(std::max_align_t);
    static constexpr size_t kHeapAlignment = alignof(T) > 32 ? alignof(T) : 32;

    static T* AllocateBlock(int32_t c)
    {
        const size_t bytes = static_cast<size_t>(c) * sizeof(T);
        void* block = nullptr;
        if constexpr (kAlignedHeap)
            block = std::aligned_alloc(kHeapAlignment, (bytes + kHeapAlignment - 1) / kHeapAlignment * kHeapAlignment);
        else
            block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    static void FreeBlock(T* block) noexcept { std::free(static_cast<void*>(block)); }

    // Moves the block holding used elements to a block of c elements; the old block is gone after.
    static T* ReallocateBlock(T* block, int32_t used, int32_t c)
    {
        if constexpr (kIsBytewiseMovable<T> && !kAlignedHeap)
        {
            void* moved = std::realloc(static_cast<void*>(block), static_cast<size_t>(c) * sizeof(T));
            if (moved == nullptr)
                throw std::bad_alloc();
            T* result = static_cast<T*>(moved);
            if (result != block)
                detail::RepointMoved(result, used);
            return result;
        }
        else
        {
            T* result = AllocateBlock(c);
            detail::RelocateElements(result, block, used);
            FreeBlock(block);
            return result;
        }
    }

    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= count)
            detail::ThrowIndexOutOfRange();
    }

    void DestroyRange(int32_t from, int32_t to) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32_t i = from; i < to; ++i)
                data[i].~T();
        }
    }

    // Shrinking is best-effort: when the smaller block cannot be had the larger one simply stays.
    void TrimCapacity() noexcept
    {
        const int32_t wanted = CapacityFor(count);
        if (wanted == capacity)
            return;
        try
        {
            SetCapacity(wanted);
        }
        catch (const std::bad_alloc&)
        {
        }
    }

    // Grows only when n elements do not fit: a capacity a reserve set is used up to its last
    // element before the array reallocates.
    void GrowFor(int32_t n)
    {
        if (capacity < n)
            SetCapacity(CapacityFor(n));
    }

    // True when the pointer is one of this array's own elements, which growing or shifting moves.
    bool IsOwnElement(const T* pointer) const noexcept
    {
        return count > 0 && !std::less<const T*>()(pointer, data) && std::less<const T*>()(pointer, data + count);
    }

    template <typename U>
    T& AddValue(U&& value)
    {
        if (count == capacity && IsOwnElement(std::addressof(value)))
        {
            T copy(std::forward<U>(value));
            return AddValue(std::move(copy));
        }
        GrowFor(count + 1);
        ::new (static_cast<void*>(data + count)) T(std::forward<U>(value));
        return data[count++];
    }

    template <typename U>
    int32_t InsertValue(int32_t index, U&& value)
    {
        if (IsOwnElement(std::addressof(value)))
        {
            T copy(std::forward<U>(value));
            return InsertValue(index, std::move(copy));
        }
        if (index < 0)
            index = 0;
        if (index > count)
            index = count;
        GrowFor(count + 1);
        detail::RelocateElements(data + index + 1, data + index, count - index);
        if constexpr (std::is_nothrow_constructible_v<T, U&&>)
        {
            ::new (static_cast<void*>(data + index)) T(std::forward<U>(value));
        }
        else
        {
            try
            {
                ::new (static_cast<void*>(data + index)) T(std::forward<U>(value));
            }
            catch (...)
            {
                detail::RelocateElements(data + index, data + index + 1, count - index);
                throw;
            }
        }
        ++count;
        return index;
    }

    void CopyFrom(const YArray& other)
    {
        SetCapacity(CapacityFor(other.count));
        for (; count < other.count; ++count)
            ::new (static_cast<void*>(data + count)) T(other.data[count]);
    }

    // Takes the other array's elements; the other is left empty without storage.
    void TakeFrom(YArray& other) noexcept
    {
        if (other.capacity > N)
        {
            data = other.data;
        }
        else if (other.capacity > 0)
        {
            data = inlineArea.Get();
            detail::RelocateElements(data, other.data, other.count);
        }
        capacity = other.capacity;
        count = other.count;
        other.data = nullptr;
        other.capacity = 0;
        other.count = 0;
    }

    void Release() noexcept
    {
        DestroyRange(0, count);
        if (capacity > N)
            FreeBlock(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    [[no_unique_address]] detail::YInlineArea<T, N> inlineArea;
};

// An array moves bytewise whenever its inline elements do; it re-points itself afterwards.
template <typename T, int32_t N, YHeapKind Heap>
struct YIsBytewiseMovable<YArray<T, N, Heap>> : std::bool_constant<N == 0 || kIsBytewiseMovable<T>>
{
};

// An array of pointers the array does not own: removal only forgets them.
template <typename T, int32_t N = 0, YHeapKind Heap = YHeapKind::Ordinary>
using YPointerArray = YArray<T*, N, Heap>;

// An array of pointers to objects it owns: removing, truncating, clearing and destroying delete
// the objects unless told to keep them (whoever holds the pointers then owns them). Polymorphic
// objects are deleted through their virtual destructor. Not thread-safe, like YArray.
template <typename T, int32_t N = 0, YHeapKind Heap = YHeapKind::Ordinary>
class YObjectArray
{
public:
    using Pointers = YArray<T*, N, Heap>;
    using ValueType = T*;
    static constexpr int32_t kInlineCount = N;

    YObjectArray() noexcept = default;
    // Copies are new objects copied from the other's objects (plain records only).
    YObjectArray(const YObjectArray& other) { CopyObjectsFrom(other); }
    YObjectArray(YObjectArray&& other) noexcept = default;
    ~YObjectArray() { DeleteAll(); }

    YObjectArray& operator=(const YObjectArray& other)
    {
        if (this != &other)
            CopyObjectsFrom(other);
        return *this;
    }

    YObjectArray& operator=(YObjectArray&& other) noexcept
    {
        if (this != &other)
        {
            DeleteAll();
            pointers = std::move(other.pointers);
        }
        return *this;
    }

    int32_t Count() const noexcept { return pointers.Count(); }
    int32_t Capacity() const noexcept { return pointers.Capacity(); }
    bool IsEmpty() const noexcept { return pointers.IsEmpty(); }
    bool IsInline() const noexcept { return pointers.IsInline(); }

    T* const* Data() const noexcept { return pointers.Data(); }
    T* operator[](int32_t index) const noexcept { return pointers[index]; }
    T* At(int32_t index) const { return pointers.At(index); }
    T* const* begin() const noexcept { return pointers.begin(); }
    T* const* end() const noexcept { return pointers.end(); }

    // The pointer list itself, for algorithms that only read or reorder it.
    const Pointers& GetPointers() const noexcept { return pointers; }

    // Appends and takes ownership of the object; when no room can be had the object is deleted
    // before the failure is passed on, so it never leaks.
    T* Add(T* object)
    {
        try
        {
            return pointers.Add(object);
        }
        catch (...)
        {
            delete object;
            throw;
        }
    }

    // Inserts at the clamped index and takes ownership; returns the index used.
    int32_t InsertAt(int32_t index, T* object)
    {
        try
        {
            return pointers.InsertAt(index, object);
        }
        catch (...)
        {
            delete object;
            throw;
        }
    }

    // Removes the pointer at the index, deleting its object unless keep is true.
    void RemoveAt(int32_t index, bool keep = false, bool shrink = false)
    {
        T* object = pointers.At(index);
        pointers[index] = nullptr;
        pointers.RemoveAt(index, shrink);
        if (!keep)
            delete object;
    }

    // Only shortens: the objects of the removed slots are deleted unless keep is true.
    void SetCount(int32_t n, bool keep = false)
    {
        if (n < 0)
            n = 0;
        if (n >= pointers.Count())
            return;
        if (!keep)
            DeleteObjectsFrom(n);
        pointers.SetCount(n);
    }

    // Below the count, the objects of the slots beyond c are deleted first.
    void SetCapacity(int32_t c)
    {
        if (c < pointers.Count())
            SetCount(c);
        pointers.SetCapacity(c);
    }

    // Empties the array, deleting the objects unless keep is true; with free the storage goes.
    void Clear(bool keep = false, bool free = true)
    {
        if (!keep)
            DeleteObjectsFrom(0);
        pointers.Clear(false, free);
    }

    // Deletes every object and frees the storage.
    void DeleteAll() noexcept { Clear(false, true); }

    int32_t IndexOf(const T* object) const
    {
        for (int32_t i = 0; i < pointers.Count(); ++i)
        {
            if (pointers[i] == object)
                return i;
        }
        return -1;
    }

    // Sorting and sorted search compare the stored pointers: compare(const T*, const T*).
    template <typename Compare>
    void Sort(Compare compare)
    {
        pointers.Sort(compare);
    }

    template <typename Key, typename Compare>
    int32_t FindSorted(const Key& key, Compare compare) const
    {
        return pointers.FindSorted(key, compare);
    }

    template <typename Compare>
    int32_t InsertSorted(T* object, Compare compare)
    {
        try
        {
            return pointers.InsertSorted(object, compare);
        }
        catch (...)
        {
            delete object;
            throw;
        }
    }

    void RepointAfterMove() noexcept { pointers.RepointAfterMove(); }

private:
    // Deletes the objects from the index on and nulls their slots; the count stays.
    void DeleteObjectsFrom(int32_t index)
    {
        for (int32_t i = index; i < pointers.Count(); ++i)
        {
            delete pointers[i];
            pointers[i] = nullptr;
        }
    }

    void CopyObjectsFrom(const YObjectArray& other)
    {
        static_assert(!std::is_polymorphic_v<T>, "Only arrays of plain records can be copied.");
        // Build the copies first so a failure leaves this array as it was.
        Pointers copies;
        copies.SetCapacity(Pointers::CapacityFor(other.Count()));
        try
        {
            for (T* object : other.pointers)
                copies.Add(object != nullptr ? new T(*object) : nullptr);
        }
        catch (...)
        {
            for (T* object : copies)
                delete object;
            throw;
        }
        DeleteAll();
        pointers = std::move(copies);
    }

    Pointers pointers;
};

template <typename T, int32_t N, YHeapKind Heap>
struct YIsBytewiseMovable<YObjectArray<T, N, Heap>> : std::true_type
{
};

} // namespace corvale
