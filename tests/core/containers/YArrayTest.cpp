/*
 * Tests the growable array and its owning variant by checking count, capacity, contents and
 * storage pointer after each edit. Special element types make hidden work visible: their static
 * counters record live objects, move constructions or deletions. Those counters outlast a single
 * test, so they are reset before use, and the fixtures expect no live object once the test body
 * has ended. The trait that opts a type into byte moves is specialized halfway down, ahead of the
 * tests that store that type.
 */
#include "core/containers/YArray.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

// An element that is not bytewise movable and notices when it was: it remembers its own address
// and counts live objects, so a byte move, a lost destructor or a double one shows.
struct Tracked
{
    static inline int live = 0;

    Tracked() : value(0) { ++live; }
    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    Tracked(Tracked&& other) noexcept : value(other.value) { ++live; }
    // Leaves self alone, because assignment changes the value but not the object's place. With no
    // move assignment declared, assigning from a temporary lands here too.
    Tracked& operator=(const Tracked& other)
    {
        value = other.value;
        return *this;
    }
    ~Tracked()
    {
        EXPECT_EQ(self, this) << "object was moved by copying its bytes";
        --live;
    }

    bool operator==(const Tracked& other) const { return value == other.value; }
    bool IsAtHome() const { return self == this; }

    // No constructor lists this member, so each of them, copy and move included, records the new
    // object's own address. Copied bytes would carry the old address along.
    Tracked* self = this;
    int value;
};

// An opted-in element: the array moves it as bytes, so its move constructor must never run.
struct ByteMoved
{
    static inline int moveConstructions = 0;

    explicit ByteMoved(int v) : value(v) {}
    ByteMoved(const ByteMoved& other) : value(other.value) {}
    // Only moves are counted. Copies leave the counter unchanged.
    ByteMoved(ByteMoved&& other) noexcept : value(other.value) { ++moveConstructions; }
    // Even with an empty body, a destructor written out makes the type not trivially copyable, so
    // a byte move cannot rest on that standard trait.
    ~ByteMoved() {}

    int value;
};

// The check in TearDown runs after the arrays of the test body are destroyed. A positive number
// means a lost destructor, a negative one a double destruction.
class LiveObjects : public ::testing::Test
{
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

// Turns the contents into a vector, so that one comparison covers both count and order.
template <typename Array>
std::vector<int> Values(const Array& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(static_cast<int>(element));
    return values;
}

template <typename Array>
void ExpectIndexOutOfRange(Array& array, int32_t index)
{
    // Adds the index to failure messages, as the helper is also called in a loop.
    SCOPED_TRACE(index);
    try
    {
        array.RemoveAt(index);
        FAIL() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Index out of range.");
        EXPECT_TRUE(error.GetContext().IsEmpty());
        EXPECT_EQ(error.GetCode(), 0);
    }
}

} // namespace

// The unnamed namespace is closed around this because a specialization must belong to the
// template's own namespace. It must also come before the first use of the trait with ByteMoved.
template <>
struct YIsBytewiseMovable<ByteMoved> : std::true_type
{
};

namespace
{

TEST(YArray, NewArrayHasNoStorage)
{
    YArray<int> array;
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Count(), 0);
}

TEST(YArray, CapacityGrowsInPowersOfTwo)
{
    YArray<int> array;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        // Add gives back the stored element and not its index: for i = 3 the result is 30.
        EXPECT_EQ(array.Add(i * 10), i * 10);
        capacities.push_back(array.Capacity());
    }
    // Entry i is the capacity after i + 1 additions, so storage grows on reaching 1, 2, 3, 5 and 9
    // elements.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Values(array), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(YArray, CapacityForFollowsInlineCountThenPowersOfTwo)
{
    struct Case { int32_t n; int32_t plain; int32_t inline4; };
    // With four inline slots a request for 3 stays 3, while the plain array rounds it up to 4. A
    // request for 5 exceeds the inline slots and becomes 8 for both.
    const Case cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {3, 4, 3}, {4, 4, 4},
                          {5, 8, 8}, {9, 16, 16}, {1 << 30, 1 << 30, 1 << 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ((YArray<int>::CapacityFor(c.n)), c.plain);
        // The extra parentheses keep the macro from splitting its argument at the template's
        // comma.
        EXPECT_EQ((YArray<int, 4>::CapacityFor(c.n)), c.inline4);
    }
    // The next power of two would be 1 << 31, which does not fit into int32_t.
    EXPECT_THROW(YArray<int>::CapacityFor((1 << 30) + 1), std::bad_alloc);
}

TEST(YArray, RemoveAtShiftsAndShrinksOnlyWhenAsked)
{
    YArray<int> array;
    for (int i = 0; i < 9; ++i)
        array.Add(i);
    array.RemoveAt(0, false);
    EXPECT_EQ(array.Capacity(), 16) << "removal without shrink keeps the capacity";
    array.Add(9);
    // The array holds 1 to 9 here, so index 4 is the value 5. Eight elements remain, and shrinking
    // takes the capacity from 16 to 8.
    array.RemoveAt(4, true);
    EXPECT_EQ(array.Count(), 8);
    EXPECT_EQ(array.Capacity(), 8);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));

    while (array.Count() > 1)
        array.RemoveAt(array.Count() - 1, false);
    EXPECT_EQ(array.Capacity(), 8);
    // Removing the last element with shrink releases the storage entirely.
    array.RemoveAt(0, true);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(YArray, RemoveAtOutsideTheElementsThrowsAndChangesNothing)
{
    YArray<int> array;
    ExpectIndexOutOfRange(array, 0);
    for (int i = 0; i < 3; ++i)
        array.Add(i);
    // Index 3 equals the count and is the first one past the end.
    for (int32_t index : {-1, 3, 1000})
        ExpectIndexOutOfRange(array, index);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_THROW(array.At(3), YException);
    EXPECT_EQ(array.At(2), 2);
}

TEST(YArray, InsertAtClampsTheIndex)
{
    // The field used is the index InsertAt returns after clamping: with three elements, -5 becomes
    // 0 and 6 becomes 3, which appends.
    struct Case { int32_t index; int32_t used; std::vector<int> result; };
    const Case cases[] = {
        {-5, 0, {9, 1, 2, 3}},
        {0, 0, {9, 1, 2, 3}},
        {1, 1, {1, 9, 2, 3}},
        {3, 3, {1, 2, 3, 9}},
        {6, 3, {1, 2, 3, 9}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        YArray<int> array;
        for (int v : {1, 2, 3})
            array.Add(v);
        EXPECT_EQ(array.InsertAt(c.index, 9), c.used);
        EXPECT_EQ(Values(array), c.result);
    }
}

TEST(YArray, SetCountZeroesNewRecordsAndTrimsWhenShortening)
{
    // The members have no initializers, so the zeros checked below must come from the array.
    struct Record { int a; double b; void* c; };
    YArray<Record> records;
    records.SetCount(3);
    EXPECT_EQ(records.Capacity(), 4);
    for (const Record& r : records)
    {
        EXPECT_EQ(r.a, 0);
        EXPECT_EQ(r.b, 0.0);
        EXPECT_EQ(r.c, nullptr);
    }
    records.SetCount(9);
    EXPECT_EQ(records.Capacity(), 16);
    // Shortening fits the capacity to the new count: 5 elements need 8 slots, so the 16 are given
    // up.
    records.SetCount(5);
    EXPECT_EQ(records.Capacity(), 8);
    records.SetCount(-1);
    EXPECT_EQ(records.Count(), 0);
    EXPECT_EQ(records.Capacity(), 0);
    EXPECT_EQ(records.Data(), nullptr);
}

TEST(YArray, SetCountWithinCapacityNeverMovesTheStorage)
{
    YArray<float> array;
    array.SetCapacity(100);
    // Taken after SetCapacity, which allocates. From here on the address must not change.
    const float* storage = array.Data();
    EXPECT_TRUE(array.SetCountWithinCapacity(100));
    array[99] = 7.0f;
    EXPECT_TRUE(array.SetCountWithinCapacity(3)) << "shortening keeps the storage";
    EXPECT_TRUE(array.SetCountWithinCapacity(99));
    EXPECT_EQ(array[98], 0.0f) << "new elements are zeroed";
    // 101 exceeds the capacity of 100, so the call is refused and the count stays at 99.
    EXPECT_FALSE(array.SetCountWithinCapacity(101));
    EXPECT_EQ(array.Count(), 99);
    EXPECT_TRUE(array.SetCountWithinCapacity(-4));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 100);
    EXPECT_EQ(array.Data(), storage);
}

TEST(YArray, SetCountGrowingKeepsALargerCapacity)
{
    YArray<int> array;
    array.SetCapacity(32);
    // Three elements alone would need 4 slots, but growing the count does not trim a larger
    // reserve.
    array.SetCount(3);
    EXPECT_EQ(array.Capacity(), 32);
}

TEST(YArray, SetCapacityBelowTheCountKeepsTheFirstElements)
{
    // 128 heap elements asked for 16: the first 16 move into the inline area, the block goes.
    YArray<double, 64, YHeapKind::Aligned32> grid;
    for (int i = 0; i < 128; ++i)
        grid.Add(double(i));
    ASSERT_FALSE(grid.IsInline());
    grid.SetCapacity(16);
    EXPECT_EQ(grid.Capacity(), 16);
    EXPECT_EQ(grid.Count(), 16);
    EXPECT_TRUE(grid.IsInline());
    EXPECT_EQ(grid[15], 15.0);
    // From the inline area to the heap and on, the values stay.
    for (int i = 16; i < 64; ++i)
        grid.Add(double(i));
    // One more than the 64 inline slots, which forces the move to a heap block.
    grid.SetCapacity(65);
    EXPECT_FALSE(grid.IsInline());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grid.Data()) % 32, 0u);
    grid.SetCapacity(200);
    EXPECT_EQ(grid.Count(), 64);
    EXPECT_EQ(grid[63], 63.0);

    // Heap to heap below the count: the elements beyond are destroyed, the count follows.
    YArray<std::string> texts;
    // Forty characters exceed the small-string room of the common standard libraries, so each text
    // owns a block and a wrong move or a missed destructor has real effects.
    for (int i = 0; i < 5; ++i)
        texts.Add(std::string(40, char('a' + i)));
    texts.SetCapacity(2);
    EXPECT_EQ(texts.Capacity(), 2);
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts[1], std::string(40, 'b'));
    texts.SetCapacity(-3);
    EXPECT_EQ(texts.Count(), 0);
    EXPECT_EQ(texts.Data(), nullptr);
}

TEST(YArray, AddingAnOwnElementWhileGrowingCopiesIt)
{
    YArray<std::string> array;
    array.Add(std::string(40, 'x'));
    // The argument refers into the array's own storage. Growth at 1, 2 and 4 elements replaces
    // that storage, so the value must be copied before the old block goes.
    for (int i = 0; i < 6; ++i)
        array.Add(array[0]);
    // Seven elements leave one slot free, so nothing grows here, but the shift moves the element
    // away from under the reference.
    array.InsertAt(0, array[3]);
    ASSERT_EQ(array.Count(), 8);
    for (const std::string& s : array)
        EXPECT_EQ(s, std::string(40, 'x'));
}

TEST(YArray, IndexOfFindsTheFirstEqualElement)
{
    YArray<int> array;
    for (int v : {4, 7, 4})
        array.Add(v);
    EXPECT_EQ(array.IndexOf(4), 0);
    EXPECT_EQ(array.IndexOf(7), 1);
    EXPECT_EQ(array.IndexOf(5), -1);
}

TEST_F(LiveObjects, ElementsThatAreNotBytewiseMovableAreMovedByConstruction)
{
    {
        YArray<Tracked> array;
        for (int i = 0; i < 20; ++i)
            array.Add(Tracked(i));
        array.InsertAt(3, Tracked(100));
        array.RemoveAt(0, true);
        // After the first removal the order is 1, 2, 100, 3, 4 and so on, so index 10 holds the
        // value 10, the one left out of the expected list below.
        array.RemoveAt(10, true);
        for (const Tracked& t : array)
            EXPECT_TRUE(t.IsAtHome());
        EXPECT_EQ(Tracked::live, 19);
        std::vector<int> expected = {1, 2, 100};
        for (int i = 3; i < 20; ++i)
        {
            if (i != 10)
                expected.push_back(i);
        }
        std::vector<int> values;
        for (const Tracked& t : array)
            values.push_back(t.value);
        EXPECT_EQ(values, expected);

        YArray<Tracked> copy(array);
        YArray<Tracked> moved(std::move(copy));
        EXPECT_EQ(copy.Count(), 0);
        EXPECT_EQ(moved.Count(), 19);
        // The 19 old elements are replaced by 19 copies, so with those in array 38 remain live.
        // Cutting array to 2 then leaves 2 + 19 = 21.
        moved = array;
        EXPECT_EQ(Tracked::live, 38);
        array.SetCount(2);
        EXPECT_EQ(Tracked::live, 21);
        moved.Clear();
        EXPECT_EQ(moved.Data(), nullptr);
    }
}

TEST(YArray, OptedInElementsAreMovedAsBytes)
{
    ByteMoved::moveConstructions = 0;
    YArray<ByteMoved> array;
    for (int i = 0; i < 40; ++i)
        array.Add(ByteMoved(i));
    const int afterAdds = ByteMoved::moveConstructions;
    // Moving elements on each growth would have added 1 + 2 + 4 + 8 + 16 + 32 = 63 constructions.
    EXPECT_EQ(afterAdds, 40) << "only the argument is moved in, never an element";
    array.InsertAt(0, ByteMoved(-1));
    array.RemoveAt(5, true);
    array.SetCapacity(200);
    EXPECT_EQ(ByteMoved::moveConstructions, afterAdds + 1);
    EXPECT_EQ(array[0].value, -1);
    // The insertion put value i at index i + 1, and removing index 5 took out the value 4. From
    // there on, index and value agree again.
    EXPECT_EQ(array[5].value, 5);
    EXPECT_EQ(array[39].value, 39);
}

// Objects of the owned arrays: polymorphic, deleted through the base's virtual destructor.
struct Shape
{
    static inline int live = 0;
    explicit Shape(int v) : value(v) { ++live; }
    virtual ~Shape() { --live; }
    int value;
};

struct Circle : Shape
{
    static inline int deleted = 0;
    using Shape::Shape;
    // Runs before the base destructor, so a properly deleted Circle changes both counters.
    ~Circle() override { ++deleted; }
};

class ObjectArray : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Shape::live = 0;
        Circle::deleted = 0;
    }
    void TearDown() override { EXPECT_EQ(Shape::live, 0); }
};

TEST_F(ObjectArray, SetCapacityBelowTheCountDeletesTheObjectsBeyond)
{
    YObjectArray<Shape> shapes;
    for (int i = 0; i < 6; ++i)
        shapes.Add(new Circle(i));
    shapes.SetCapacity(4);
    EXPECT_EQ(shapes.Count(), 4);
    EXPECT_EQ(Circle::deleted, 2);
    EXPECT_EQ(shapes[3]->value, 3);
}

TEST_F(ObjectArray, RemoveAtDeletesUnlessKept)
{
    YObjectArray<Shape> shapes;
    for (int i = 0; i < 4; ++i)
        shapes.Add(new Circle(i));
    Shape* kept = shapes[1];
    // The last argument keeps the object alive, which hands it back to the test. It has to be
    // deleted at the end, or TearDown finds it live.
    shapes.RemoveAt(1, true, false);
    EXPECT_EQ(Shape::live, 4);
    EXPECT_EQ(shapes.Count(), 3);
    shapes.RemoveAt(0);
    EXPECT_EQ(Circle::deleted, 1) << "the derived destructor runs";
    EXPECT_EQ(shapes[0]->value, 2);
    // Two objects are left, so index 2 equals the count and nothing may be deleted.
    EXPECT_THROW(shapes.RemoveAt(2), YException);
    EXPECT_EQ(shapes.Count(), 2);
    delete kept;
}

TEST_F(ObjectArray, SetCountOnlyShortens)
{
    YObjectArray<Shape> shapes;
    for (int i = 0; i < 6; ++i)
        shapes.Add(new Shape(i));
    // The array holds pointers and adds no objects of its own, so a larger count is ignored.
    shapes.SetCount(10);
    EXPECT_EQ(shapes.Count(), 6);
    Shape* last = shapes[5];
    shapes.SetCount(5, true);
    EXPECT_EQ(Shape::live, 6);
    // Three of the five remaining objects are deleted. Two in the array and the kept one make 3
    // live.
    shapes.SetCount(2);
    EXPECT_EQ(Shape::live, 3);
    EXPECT_EQ(shapes.Capacity(), 2);
    delete last;
}

TEST_F(ObjectArray, ClearAndDeleteAllHandleNullSlots)
{
    YObjectArray<Shape> shapes;
    shapes.Add(new Shape(1));
    shapes.Add(nullptr);
    shapes.Add(new Shape(3));
    Shape* first = shapes[0];
    Shape* third = shapes[2];
    // Empties the array but keeps its objects and its capacity of 4. The pointers saved above are
    // then the way to reach the objects.
    shapes.Clear(true, false);
    EXPECT_EQ(Shape::live, 2);
    EXPECT_EQ(shapes.Count(), 0);
    EXPECT_EQ(shapes.Capacity(), 4);

    shapes.Add(first);
    shapes.Add(nullptr);
    shapes.Add(third);
    // Deletes the objects, copes with the null slot and gives up the storage too.
    shapes.DeleteAll();
    EXPECT_EQ(Shape::live, 0);
    EXPECT_EQ(shapes.Count(), 0);
    EXPECT_EQ(shapes.Capacity(), 0);
}

TEST_F(ObjectArray, InsertAtAndIndexOf)
{
    YObjectArray<Shape, 2> shapes;
    shapes.Add(new Shape(1));
    shapes.Add(new Shape(2));
    EXPECT_EQ(shapes.InsertAt(-1, new Shape(0)), 0);
    // Index 7 is clamped to the count of 3. The array has two inline slots, so it has outgrown
    // them by now.
    EXPECT_EQ(shapes.InsertAt(7, new Shape(3)), 3);
    for (int32_t i = 0; i < shapes.Count(); ++i)
    {
        EXPECT_EQ(shapes[i]->value, i);
        EXPECT_EQ(shapes.IndexOf(shapes[i]), i);
    }
    Shape other(9);
    EXPECT_EQ(shapes.IndexOf(&other), -1);
}

TEST(YObjectArray, AssignmentCopiesEachRecord)
{
    struct Point { double x; int flags; };
    YObjectArray<Point, 8> source;
    for (int i = 0; i < 10; ++i)
        source.Add(new Point{i * 0.5, i});
    YObjectArray<Point, 8> copy;
    // Gives the target an object of its own, which the assignment has to replace.
    copy.Add(new Point{7.0, 7});
    copy = source;
    ASSERT_EQ(copy.Count(), 10);
    EXPECT_EQ(copy.Capacity(), 16);
    for (int32_t i = 0; i < 10; ++i)
    {
        // The pointers must differ because each array deletes what it holds. A shared record would
        // be deleted twice.
        EXPECT_NE(copy[i], source[i]);
        EXPECT_EQ(copy[i]->x, source[i]->x);
        EXPECT_EQ(copy[i]->flags, source[i]->flags);
    }
    YObjectArray<Point, 8> moved(std::move(copy));
    EXPECT_EQ(moved.Count(), 10);
    EXPECT_EQ(copy.Count(), 0);
}

} // namespace
} // namespace corvale
