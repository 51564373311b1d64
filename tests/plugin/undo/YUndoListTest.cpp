/*
 * Checks YUndoList through its public calls, with a fresh list in each test. Steps built by the
 * two helpers go in through Push, which takes them over, may merge or drop steps, and moves the
 * position. StepBack and StepForward move that position and return the step they land on. The
 * position is one past the index of the current step, so a position equal to the count means the
 * newest state.
 */
#include "plugin/undo/YUndoList.h"

#include "core/YException.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

std::unique_ptr<YUndoStep> ValueStep(int32_t index, double value)
{
    auto step = std::make_unique<YUndoStep>(YUndoStep::kParameterValues);
    step->AddValue(index, value);
    return step;
}

std::unique_ptr<YUndoStep> Snapshot(int32_t setting)
{
    auto step = std::make_unique<YUndoStep>(YUndoStep::kSnapshot);
    step->document.SetAttribute("setting", YVariant(setting));
    return step;
}

std::u16string Message(const YException& exception) { return exception.GetMessage().ToU16String(); }

TEST(YUndoListTest, StepsBackAndForwardThroughTheHistory)
{
    YUndoList list;
    EXPECT_FALSE(list.IsUndoAvailable());
    EXPECT_FALSE(list.IsRedoAvailable());
    // FAIL() returns from the test, so it is reached only when no exception came; the catch block
    // then pins the exact message.
    try
    {
        list.StepBack();
        FAIL();
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(Message(exception), u"Undo is not available.");
    }
    try
    {
        list.StepForward();
        FAIL();
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(Message(exception), u"Redo is not available.");
    }

    EXPECT_TRUE(list.Push(ValueStep(0, 0.1), false, 32));
    EXPECT_TRUE(list.IsUndoAvailable()); // one step: position 1, count 1
    EXPECT_TRUE(list.Push(ValueStep(1, 0.2), false, 32));
    EXPECT_TRUE(list.Push(ValueStep(2, 0.3), false, 32));
    EXPECT_EQ(list.GetPosition(), 3);

    // From position 3 the call lands on position 2 and returns the step at index 1, not the step
    // being left.
    EXPECT_EQ(list.StepBack().values[0].index, 1);
    EXPECT_EQ(list.StepBack().values[0].index, 0);
    EXPECT_EQ(list.GetPosition(), 1);
    EXPECT_FALSE(list.IsUndoAvailable());
    EXPECT_TRUE(list.IsRedoAvailable());
    EXPECT_EQ(list.StepForward().values[0].index, 1);
    EXPECT_EQ(list.StepForward().values[0].index, 2);
    EXPECT_FALSE(list.IsRedoAvailable());

    // A push after an undo cuts off the step of the current state and everything after it.
    list.StepBack();
    list.StepBack();
    EXPECT_TRUE(list.Push(ValueStep(7, 0.7), false, 32));
    // The two undos left position 1, so the cut starts at index 0: all three old steps go and only
    // the new one remains.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetStep(0).values[0].index, 7);
    EXPECT_EQ(list.GetPosition(), 1);
    EXPECT_FALSE(list.IsRedoAvailable());
}

TEST(YUndoListTest, KeepsAtMostTheMaximumCount)
{
    YUndoList list;
    for (int32_t i = 0; i < 33; ++i)
        list.Push(ValueStep(i, 0.5), false, 32);
    EXPECT_EQ(list.GetCount(), 32);
    EXPECT_EQ(list.GetPosition(), 32);
    // The 33rd push drops the oldest step, value index 0, so value index 1 is now at the front.
    EXPECT_EQ(list.GetStep(0).values[0].index, 1);
}

TEST(YUndoListTest, EqualSnapshotsMergeOnlyWhenAsked)
{
    YUndoList list;
    EXPECT_TRUE(list.Push(Snapshot(1), true, 32));
    // False means merged: the newest step already holds an equal snapshot, so nothing is added.
    EXPECT_FALSE(list.Push(Snapshot(1), true, 32));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.Push(Snapshot(2), true, 32));
    EXPECT_TRUE(list.Push(Snapshot(2), false, 32));
    EXPECT_EQ(list.GetCount(), 3);
    // A parameter step between equal snapshots keeps both.
    EXPECT_TRUE(list.Push(ValueStep(0, 0.0), true, 32));
    EXPECT_TRUE(list.Push(Snapshot(2), true, 32));
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(YUndoListTest, RemovingHandsTheStepBackAndKeepsThePosition)
{
    YUndoList list;
    for (int32_t i = 0; i < 4; ++i)
        list.Push(ValueStep(i, 0.0), false, 32);
    list.StepBack();
    EXPECT_EQ(list.GetPosition(), 3);
    // Removing a step below the position lowers the position too: 3 becomes 2 and still denotes
    // the step with value index 2.
    std::unique_ptr<YUndoStep> removed = list.RemoveAt(0, true);
    EXPECT_EQ(removed->values[0].index, 0);
    EXPECT_EQ(list.GetPosition(), 2);
    // Three steps remain, so -1 and 3 are the nearest indexes outside the valid range 0 to 2.
    for (int32_t index : {-1, 3})
    {
        try
        {
            list.RemoveAt(index, false);
            FAIL() << index;
        }
        catch (const YException& exception)
        {
            EXPECT_EQ(Message(exception), u"Index out of range.");
        }
    }
    list.Truncate(1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetPosition(), 1);
    list.Clear(false, true);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPosition(), 0);
}

} // namespace
} // namespace corvale
