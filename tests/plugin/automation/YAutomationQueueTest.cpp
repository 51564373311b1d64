/*
 * Checks how a queue of parameter ramps takes points, plays them block by block and recycles its
 * records. AddPoint builds one record per parameter index, starting at position 0 with the current
 * value. A full block runs Prepare, which applies the start values and returns the first sub-block
 * length, then Process after each sub-block, which returns the distance to the next cut, then
 * Finish. RecordingTarget keeps the values applied, so that they can be compared with the ramp.
 */
#include "plugin/automation/YAutomationQueue.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace corvale
{
namespace
{

// Keeps only the last value per index. The first write for an index inserts a map node and so
// allocates.
class RecordingTarget : public YAutomationTarget
{
public:
    void ApplyAutomationValue(int32_t index, double value) override { values[index] = value; }
    std::map<int32_t, double> values;
};

std::vector<int32_t> Positions(const YQueuedAutomation& record)
{
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < record.count; ++i)
        positions.push_back(record.positions[i]);
    return positions;
}

TEST(YAutomationQueueTest, PointsGoInPositionOrder)
{
    struct Case
    {
        int32_t position;
        std::vector<int32_t> expected;
        double lastValue;
    };
    // After points at 0 (current), 100 and 200.
    const Case cases[] = {
        {100, {0, 100, 100}, 0.9}, // a step: the old point stays, the new one follows
        {200, {0, 100, 200}, 0.9}, // the last point is replaced
        {50, {0, 50}, 0.9},        // later points are discarded
        {300, {0, 100, 200, 300}, 0.9},
        {YAutomationQueue::kEndOfBlock, {0, YAutomationQueue::kEndOfBlock}, 0.9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        YAutomationQueue queue;
        // The first call for index 3 also makes the point at 0, from the third argument, the
        // current value. Later calls leave that start alone, so values[0] stays 0.1.
        queue.AddPoint(3, 100, 0.1, 0.4, false);
        queue.AddPoint(3, 200, 0.1, 0.6, false);
        queue.AddPoint(3, c.position, 0.1, 0.9, false);
        const YQueuedAutomation* record = queue.Find(3);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Positions(*record), c.expected);
        EXPECT_DOUBLE_EQ(record->LastValue(), c.lastValue);
        EXPECT_DOUBLE_EQ(record->values[0], 0.1);
        EXPECT_EQ(queue.IsEndOfBlockMarked(), c.position == YAutomationQueue::kEndOfBlock);
    }
}

TEST(YAutomationQueueTest, NewRecordsOnlyForChangesAndAtMost64Points)
{
    YAutomationQueue queue;
    queue.AddPoint(1, 10, 0.5, 0.5 + 5e-9, false);
    EXPECT_TRUE(queue.IsEmpty());
    // The start point and positions 10 to 630 fill the 64 places. The seven later points do not
    // raise the count: the last place ends up with the newest, 700 and 0.70.
    for (int32_t i = 1; i <= 70; ++i)
        queue.AddPoint(1, i * 10, 0.0, i / 100.0, true);
    const YQueuedAutomation* record = queue.Find(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, 64);
    EXPECT_DOUBLE_EQ(record->LastValue(), 0.70);
    EXPECT_EQ(record->positions[63], 700);
    EXPECT_EQ(record->smoothed, 1);

    // Newest records first; a drop moves a record to the free list for reuse.
    queue.AddPoint(2, 10, 0.0, 1.0, false);
    EXPECT_EQ(queue.GetHead()->index, 2);
    queue.Drop(1);
    EXPECT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue.GetFreeCount(), 1);
    // Index 5 takes the record that index 1 gave back; Clear then moves both records to the free
    // list.
    queue.AddPoint(5, 10, 0.0, 1.0, false);
    EXPECT_EQ(queue.GetFreeCount(), 0);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetFreeCount(), 2);
}

// A block that passes a record's middle points drops them: positions and values move together.
TEST(YAutomationQueueTest, PassedPointsLeaveWithTheirValues)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(0, 100, 0.2, 0.6, false);
    queue.AddPoint(0, 200, 0.2, 0.8, false);
    queue.AddPoint(0, 300, 0.2, 0.9, false);
    // Moving on by 150 shifts 0, 100, 200, 300 to -150, -50, 50, 150. The point at -50 has to stay
    // as the left end of the running segment: the value at 0 is 0.6 + 0.2 * 50 / 100 = 0.7.
    queue.Process(target, 150, 1024);
    const YQueuedAutomation* record = queue.Find(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Positions(*record), (std::vector<int32_t>{-50, 50, 150}));
    EXPECT_EQ((std::vector<double>(record->values, record->values + record->count)),
              (std::vector<double>{0.6, 0.8, 0.9}));
    EXPECT_DOUBLE_EQ(record->ValueAt(0), 0.7);
}

TEST(YAutomationQueueTest, RampIsSampledAtEverySubBlockStart)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(0, 100, 0.2, 0.6, false);
    int32_t limit = 1024;
    EXPECT_EQ(queue.Prepare(target, 64, limit, 256, false), 64);
    EXPECT_DOUBLE_EQ(target.values[0], 0.2);
    // The point at 100 lies beyond this block of 64, so the block is not cut. Process then returns
    // the 36 samples still missing to the point.
    EXPECT_EQ(queue.GetRemainingSpan(), 0);
    EXPECT_EQ(queue.Process(target, 64, 1024), 36);
    queue.Finish(target);
    EXPECT_NEAR(target.values[0], 0.2 + 64 * 0.4 / 100, 1e-12);

    // The next block cuts at the point.
    EXPECT_EQ(queue.Prepare(target, 64, limit, 256, false), 36);
    EXPECT_NEAR(target.values[0], 0.456, 1e-12);
    // The block is cut now, so its 64 samples count as remaining, then 64 - 36 = 28 until Finish
    // resets them. With no point left ahead, Process returns its limit of 1024.
    EXPECT_EQ(queue.GetRemainingSpan(), 64);
    EXPECT_EQ(queue.Process(target, 36, 1024), 1024);
    EXPECT_DOUBLE_EQ(target.values[0], 0.6);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetRemainingSpan(), 28);
    queue.Finish(target);
    EXPECT_EQ(queue.GetRemainingSpan(), 0);
}

TEST(YAutomationQueueTest, SmoothedParametersLowerTheSubBlockLimit)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(0, 1000, 0.0, 1.0, true);
    int32_t limit = 1024;
    // The limit is passed by reference: a smoothed record lowers it from 1024 to 256, which also
    // cuts the block of 512.
    EXPECT_EQ(queue.Prepare(target, 512, limit, 256, false), 256);
    EXPECT_EQ(limit, 256);
}

TEST(YAutomationQueueTest, EndOfBlockPointIsReachedAtTheBlockEnd)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(4, YAutomationQueue::kEndOfBlock, 0.25, 0.75, false);
    int32_t limit = 1024;
    // AddPoint does not know the block length, so only Prepare can turn the mark into a position,
    // here 512, and clear it.
    EXPECT_EQ(queue.Prepare(target, 512, limit, 256, false), 512);
    EXPECT_DOUBLE_EQ(target.values[4], 0.25);
    EXPECT_FALSE(queue.IsEndOfBlockMarked());
    queue.Process(target, 512, 1024);
    EXPECT_DOUBLE_EQ(target.values[4], 0.75);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(YAutomationQueueTest, StepAtOnePositionEndsOnTheLaterValue)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(0, 100, 0.0, 0.3, false);
    queue.AddPoint(0, 100, 0.0, 0.9, false);
    int32_t limit = 1024;
    EXPECT_EQ(queue.Prepare(target, 100, limit, 256, false), 100);
    queue.Process(target, 100, 1024);
    EXPECT_DOUBLE_EQ(target.values[0], 0.9);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(YAutomationQueueTest, JumpAppliesTheFinalValuesAndEmptiesTheQueue)
{
    YAutomationQueue queue;
    RecordingTarget target;
    queue.AddPoint(0, 100, 0.0, 0.3, false);
    queue.AddPoint(0, 200, 0.0, 0.8, false);
    queue.AddPoint(1, 300, 1.0, 0.1, false);
    int32_t limit = 1024;
    // With the last argument true no ramp is played: the block stays whole although points lie
    // inside it.
    EXPECT_EQ(queue.Prepare(target, 512, limit, 256, true), 512);
    EXPECT_DOUBLE_EQ(target.values[0], 0.8);
    EXPECT_DOUBLE_EQ(target.values[1], 0.1);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(YAutomationQueueTest, RampValuesAreLimitedToTheUnitRange)
{
    YQueuedAutomation record;
    record.count = 2;
    // Position 0 is halfway, so the raw value is about 0.75: the ramp's value is limited, not its
    // end points. Two ends above 1 give exactly 1.0, and the middle of 0 and -0.25 gives 0.
    record.SetPoint(0, -50, 0.5);
    record.SetPoint(1, 50, 1.0000002);
    EXPECT_LT(record.ValueAtStart(), 1.0);
    record.SetPoint(0, 0, 1.0000001);
    record.SetPoint(1, 10, 1.0000001);
    EXPECT_EQ(record.ValueAtStart(), 1.0);
    record.SetPoint(0, -5, 0.0);
    record.SetPoint(1, 5, -0.25);
    EXPECT_EQ(record.ValueAtStart(), 0.0);
}

TEST(YAutomationQueueTest, ReservedRecordsKeepTheAudioPathFreeOfAllocations)
{
    YAutomationQueue queue;
    RecordingTarget target;
    for (int32_t index = 0; index < 20; ++index)
        target.values[index] = 0.0;
    queue.Reserve(20);
    EXPECT_EQ(queue.GetFreeCount(), 20);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512, 1000);
    // Nothing may allocate from here to the check below, so the map entries, records and block
    // sizes are all set up above.
    test::YRealtimeChecker checker;
    int32_t added = 0;
    for (int32_t size : sizes)
    {
        for (int32_t index = 0; index < 20; ++index)
            queue.AddPoint(index, 1 + (added++ * 37) % 700, 0.0, (index + 1) / 21.0, index % 3 == 0);
        int32_t limit = 1024;
        int32_t remaining = size;
        int32_t length = queue.Prepare(target, size, limit, 64, false);
        // Process has to run after the last sub-block too, so the exit comes behind it. The
        // minimum keeps a cut from reaching past the block.
        while (true)
        {
            remaining -= length;
            const int32_t next = queue.Process(target, length, limit);
            if (remaining <= 0)
                break;
            length = std::min(next, remaining);
        }
        queue.Finish(target);
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_EQ(queue.GetCount() + queue.GetFreeCount(), 20);
}

TEST(YAutomationQueueTest, ReleasedSparesGoWhileQueuedRecordsStay)
{
    YAutomationQueue queue;
    queue.Reserve(8);
    // 8 + 3 = 11 records, of which the point takes one. With the last argument false, AddPoint
    // fails when no spare is left instead of making a record.
    queue.AddRoom(3);
    ASSERT_TRUE(queue.AddPoint(4, 10, 0.0, 0.5, false, false));
    ASSERT_EQ(queue.GetSpareCount(), 10);
    queue.ReleaseSpares();
    EXPECT_EQ(queue.GetSpareCount(), 0);
    EXPECT_EQ(queue.GetRecordCount(), 1);
    ASSERT_NE(queue.Find(4), nullptr);
    // Without spares the audio side queues nothing new; Reserve gives it room again.
    EXPECT_FALSE(queue.AddPoint(5, 10, 0.0, 0.5, false, false));
    // Reserve counts the queued record too: it brings the total to 8 rather than adding 8.
    queue.Reserve(8);
    EXPECT_EQ(queue.GetRecordCount(), 8);
    EXPECT_TRUE(queue.AddPoint(5, 10, 0.0, 0.5, false, false));
    RecordingTarget target;
    int32_t limit = 64;
    queue.Prepare(target, 64, limit, 64, true);
    EXPECT_DOUBLE_EQ(target.values[4], 0.5);
    EXPECT_DOUBLE_EQ(target.values[5], 0.5);
}

} // namespace
} // namespace corvale
