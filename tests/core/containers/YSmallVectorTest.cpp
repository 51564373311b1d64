/*
 * Checks that a YSmallVector moves its elements between the area inside the object and a heap
 * block without losing them, and that its data pointer follows. The tests judge the storage from
 * outside: DataIsInsideObject compares addresses, and the result is held against IsInline(),
 * Capacity() and the contents gathered by Values. Nested vectors get the closest look, because an
 * inner vector's own address changes when the outer one relocates it. Further tests cover 32-byte
 * alignment of heap blocks, moving and copying, and lists of object pointers.
 */
#include "core/containers/YSmallVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{
namespace small_vector_test
{
namespace
{

// True when the array's data points into the array object itself.
template <typename Array>
bool DataIsInsideObject(const Array& array)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(&array);
    const auto* data = reinterpret_cast<const unsigned char*>(array.Data());
    // The range is half open, so a block that begins directly behind the object counts as outside.
    return data >= begin && data < begin + sizeof(Array);
}

template <typename Array>
std::vector<int> Values(const Array& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(element);
    return values;
}

TEST(YSmallVector, MovesBetweenInlineAreaAndHeap)
{
    YSmallVector<int, 4> vector;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        vector.Add(i);
        capacities.push_back(vector.Capacity());
        // After adding i the vector holds i + 1 elements: 0 to 3 fill the four inline slots, and i
        // = 4 is the fifth element, which forces the heap block.
        EXPECT_EQ(DataIsInsideObject(vector), i < 4) << i;
    }
    // Within the inline area the capacity follows the count one by one; only the step to the heap
    // takes spare room, from 4 to 8.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8}));
    EXPECT_FALSE(DataIsInsideObject(vector));
    EXPECT_FALSE(vector.IsInline());

    // With true as second argument the capacity shrinks along with the count. Four elements fit
    // inline again, so they must come back from the heap block in their old order.
    vector.RemoveAt(0, true);
    EXPECT_EQ(vector.Capacity(), 4);
    EXPECT_TRUE(vector.IsInline());
    EXPECT_TRUE(DataIsInsideObject(vector));
    EXPECT_EQ(Values(vector), (std::vector<int>{1, 2, 3, 4}));

    vector.RemoveAt(0, true);
    EXPECT_EQ(vector.Capacity(), 3) << "shrinking inside the inline area is exact too";
    EXPECT_EQ(Values(vector), (std::vector<int>{2, 3, 4}));
}

TEST(YSmallVector, SetCapacityZeroFromTheInlineAreaLeavesNoStorage)
{
    YSmallVector<int, 4> vector;
    vector.Add(1);
    // Without the second argument the emptied vector stays on its inline area, so SetCapacity(0)
    // below has storage to give up.
    vector.RemoveAt(0);
    EXPECT_TRUE(vector.IsInline());
    vector.SetCapacity(0);
    EXPECT_EQ(vector.Data(), nullptr);
    EXPECT_EQ(vector.Capacity(), 0);
    // Having dropped its storage, the vector must take up the inline area again, not go to the
    // heap.
    vector.Add(5);
    EXPECT_TRUE(DataIsInsideObject(vector));
}

TEST(YSmallVector, SetCapacityWalksEveryTransition)
{
    // none -> inline -> heap -> larger heap -> inline -> none, with the elements kept throughout.
    YSmallVector<std::string, 3> vector;
    vector.SetCapacity(2);
    EXPECT_TRUE(DataIsInsideObject(vector));
    // Thirty characters exceed the internal buffer of the common std::string implementations, so
    // these elements own heap memory, and an element lost or moved twice would show.
    vector.Add(std::string(30, 'a'));
    vector.Add(std::string(30, 'b'));
    vector.SetCapacity(5);
    EXPECT_FALSE(DataIsInsideObject(vector));
    vector.SetCapacity(40);
    EXPECT_EQ(vector.Capacity(), 40);
    // Three slots are enough for the two strings, so this leaves the heap block of 40 and returns
    // to the inline area.
    vector.SetCapacity(3);
    EXPECT_TRUE(DataIsInsideObject(vector));
    ASSERT_EQ(vector.Count(), 2);
    EXPECT_EQ(vector[0], std::string(30, 'a'));
    EXPECT_EQ(vector[1], std::string(30, 'b'));
    // Clear gives up the storage together with the elements, hence the null data pointer.
    vector.Clear();
    EXPECT_EQ(vector.Data(), nullptr);
}

TEST(YSmallVector, AlignedFormsStartEveryHeapBlockOn32Bytes)
{
    // The inline sizes 1, 8 and 0 make the three arrays reach the heap at different times: at the
    // second element, at the ninth, and at the first.
    YAlignedSmallVector<float, 1> floats;
    YAlignedSmallVector<double, 8> doubles;
    YArray<void*, 0, YHeapKind::Aligned32> pointers;
    for (int i = 0; i < 3000; ++i)
    {
        floats.Add(static_cast<float>(i));
        doubles.Add(i);
        pointers.Add(nullptr);
        // Alignment is checked only once the capacity exceeds the inline size, since the promise
        // under test concerns heap blocks, not the area inside the object.
        if (floats.Capacity() > 1)
        {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(floats.Data()) % 32, 0u) << i;
        }
        if (doubles.Capacity() > 8)
        {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(doubles.Data()) % 32, 0u) << i;
        }
        ASSERT_EQ(reinterpret_cast<uintptr_t>(pointers.Data()) % 32, 0u) << i;
    }
    // Cutting 3000 elements down to 17 may change the block, so alignment is checked again.
    // Element i was filled with i, so the last one left is 16.0.
    doubles.SetCount(17);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(doubles.Data()) % 32, 0u);
    EXPECT_EQ(doubles[16], 16.0);
}

TEST(YSmallVector, MovingTakesInlineElementsAndStealsHeapBlocks)
{
    YSmallVector<std::string, 2> small;
    small.Add("one");
    YSmallVector<std::string, 2> movedSmall(std::move(small));
    EXPECT_TRUE(DataIsInsideObject(movedSmall));
    EXPECT_EQ(movedSmall[0], "one");
    // A moved-from vector is read here on purpose: it must end up empty and without storage, even
    // though its elements lay inline and had to be moved one by one.
    EXPECT_EQ(small.Count(), 0);
    EXPECT_EQ(small.Data(), nullptr);

    YSmallVector<std::string, 2> large;
    for (const char* s : {"a", "b", "c"})
        large.Add(s);
    // Three strings exceed the two inline slots, so they lie in a heap block. Finding the same
    // address in the target later proves that the block changed hands and no element was moved.
    const std::string* block = large.Data();
    YSmallVector<std::string, 2> movedLarge;
    movedLarge = std::move(large);
    EXPECT_EQ(movedLarge.Data(), block);
    EXPECT_EQ(large.Data(), nullptr);

    // The target still holds the heap block taken over above; copying a single inline element into
    // it must bring it back to its own inline area.
    movedLarge = movedSmall;
    EXPECT_TRUE(DataIsInsideObject(movedLarge));
    EXPECT_EQ(movedLarge[0], "one");
}

// Every element that keeps its values inline must point at its own inline area wherever the
// containing array has moved it.
template <typename Outer>
void ExpectInlineElementsAtHome(const Outer& outer, const std::vector<std::vector<int>>& expected)
{
    // The count is asserted first because the loop indexes expected with positions taken from
    // outer.
    ASSERT_EQ(outer.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < outer.Count(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& inner = outer[i];
        // An inner vector whose pointer still led to its former place would report itself inline
        // while its data lay outside it, and fail here.
        EXPECT_EQ(DataIsInsideObject(inner), inner.IsInline());
        EXPECT_EQ(Values(inner), expected[static_cast<size_t>(i)]);
    }
}

TEST(YSmallVector, NestedSmallVectorsArePointedHomeAfterEveryMove)
{
    using Inner = YSmallVector<int, 2>;
    // Bytewise relocation copies an inner vector's data pointer unchanged, which would leave it
    // aimed at the old address. The checks below therefore need the pointer corrected after each
    // relocation.
    static_assert(kIsBytewiseMovable<Inner>);
    YSmallVector<Inner, 2> outer;
    outer.SetCount(2);
    outer[0].Add(1);
    outer[1].Add(2);
    outer[1].Add(3);
    // Growing from 2 to 3 takes the elements out of the outer inline area into a heap block.
    outer.Add(Inner());
    outer[2].Add(4);
    outer[2].Add(5);
    // The third value takes this inner vector past its two slots, so inline and heap-backed
    // elements sit side by side in the outer block.
    outer[2].Add(6);
    ExpectInlineElementsAtHome(outer, {{1}, {2, 3}, {4, 5, 6}});

    // Shifts, reallocation and the way back into the inline area move them again.
    outer.InsertAt(0, Inner());
    outer[0].Add(7);
    outer.SetCapacity(64);
    ExpectInlineElementsAtHome(outer, {{7}, {1}, {2, 3}, {4, 5, 6}});
    // The first removal takes {1} and shifts the rest down, so index 2 then names {4, 5, 6}. The
    // two that remain fit the outer inline area.
    outer.RemoveAt(1, true);
    outer.RemoveAt(2, true);
    ExpectInlineElementsAtHome(outer, {{7}, {2, 3}});
    EXPECT_TRUE(DataIsInsideObject(outer));

    YSmallVector<Inner, 2> copy(outer);
    ExpectInlineElementsAtHome(copy, {{7}, {2, 3}});
    YSmallVector<Inner, 2> moved(std::move(copy));
    ExpectInlineElementsAtHome(moved, {{7}, {2, 3}});
}

TEST(YSmallVector, NestedInAPlainArrayThatReallocates)
{
    YArray<YSmallVector<int, 4>> buckets;
    for (int i = 0; i < 100; ++i)
    {
        buckets.Add(YSmallVector<int, 4>());
        // Bucket i receives i % 6 + 1 values, one to six, so those with five or six are on the
        // heap and the others stay inline.
        for (int k = 0; k <= i % 6; ++k)
            buckets[i].Add(i);
    }
    // Checking waits until all 100 buckets exist, so the early ones have been through the
    // reallocations caused by the later ones.
    for (int32_t i = 0; i < buckets.Count(); ++i)
    {
        EXPECT_EQ(DataIsInsideObject(buckets[i]), buckets[i].IsInline()) << i;
        EXPECT_EQ(buckets[i].Count(), i % 6 + 1);
        for (int value : buckets[i])
            EXPECT_EQ(value, i);
    }
}

TEST(YSmallVector, OwnedObjectListKeepsItsPointersInline)
{
    struct Point { double x; };
    YObjectArray<Point, 8> points;
    for (int i = 0; i < 8; ++i)
        points.Add(new Point{double(i)});
    EXPECT_TRUE(points.IsInline());
    points.Add(new Point{8.0});
    EXPECT_FALSE(points.IsInline());
    // Nine pointers become eight, which fit inline again. The rest shift down by one, so index 0
    // now leads to the point 1.0 and index 7 to 8.0.
    points.RemoveAt(0, false, true);
    EXPECT_TRUE(points.IsInline());
    EXPECT_EQ(points[0]->x, 1.0);
    EXPECT_EQ(points[7]->x, 8.0);
}

} // namespace
} // namespace small_vector_test
} // namespace corvale
