#include "modulators/YShapePointList.h"

#include "core/threads/YSharedExclusiveLock.h"
#include "generators/YSignalGenerator.h"
#include "modulators/ModulatorsTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using test::ScopedACM;

// An envelope over x 0..1, y -1..1 with points at the given x (y 0, curvature 0), attached to a
// list that exposes it.
struct PointListFixture
{
    explicit PointListFixture(const std::vector<double>& xs)
    {
        envelope.minY = -1.0;
        envelope.maxY = 1.0;
        envelope.SetLock(&lock);
        for (double x : xs)
            envelope.AddPoint(new YEnvelopePoint(x, 0.0, 0.0));
        envelope.Update();
        envelope.flags = 0;
        list.Attach(nullptr, &envelope, YString("Custom shape"));
    }
    YSharedExclusiveLock lock;
    YEnvelope envelope;
    YShapePointList list;
};

TEST(YShapePointListTest, ElementParametersExistWhileTheEnvelopeIsAssignableOrACMIsOn)
{
    ScopedACM acm(false);
    PointListFixture f({0.0, 0.5, 1.0});
    ASSERT_EQ(f.list.GetParameterCount(), 128);
    EXPECT_EQ(YString(f.list.GetParameter(0)->Name), YString("Point 1 X"));
    EXPECT_EQ(YString(f.list.GetParameter(6)->Name), YString("Point 2 curvature"));
    EXPECT_EQ(YString(f.list.GetParameter(127)->Name), YString("Point 32 smoothness"));
    EXPECT_EQ(f.list.GetParameter(0)->AddNumber, 90000u);
    EXPECT_EQ(f.list.GetParameter(0)->Flags & YParameter::kAutomatable, 0u);
    EXPECT_EQ(f.list.GetParameter(0)->Flags & YParameter::kStored, 0u);
    EXPECT_TRUE(f.list.UpdateParameters());

    f.envelope.Assignable = 0;
    EXPECT_TRUE(f.list.UpdateParameters());
    EXPECT_EQ(f.list.GetParameterCount(), 0);
    EXPECT_FALSE(f.list.UpdateParameters());
    // Without element parameters every indexed operation answers nothing.
    EXPECT_FALSE(f.list.SetValue(0, 0.5));
    EXPECT_EQ(f.list.GetPosition(1), 0.0);
    EXPECT_TRUE(f.list.GetText(1).IsEmpty());

    ScopedACM on(true);
    EXPECT_TRUE(f.list.UpdateParameters());
    EXPECT_EQ(f.list.GetParameterCount(), 128);
}

TEST(YShapePointListTest, PositionsTextsAndEditsFollowThePointComponents)
{
    PointListFixture f({0.0, 0.5, 1.0});
    f.envelope.GetPoint(0)->c = -1.0;
    f.envelope.GetPoint(1)->y = 0.5;
    // Point 4 does not exist: position 0, edits change nothing.
    EXPECT_EQ(f.list.GetPosition(12), 0.0);
    EXPECT_FALSE(f.list.SetValue(12, 0.7));
    EXPECT_TRUE(f.list.GetText(12).IsEmpty());
    // Curvature -1 reads position 0 and shows -100 %.
    EXPECT_EQ(f.list.GetPosition(2), 0.0);
    EXPECT_EQ(f.list.GetText(2), YString("-100.0%"));
    EXPECT_DOUBLE_EQ(f.list.GetPosition(5), 0.75);
    EXPECT_EQ(f.list.GetText(5), YString("75.0%"));

    struct Case
    {
        int32_t index;
        const char* text;
        double position;
        const char* shown;
    };
    const Case cases[] = {
        {2, "50", 0.75, "50.0%"}, // curvature: typed percent of -1..1
        {5, "25", 0.25, "25.0%"},
        {7, "10", 0.1, "10.0%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(f.list.TextToPosition(c.index, YString(c.text)), c.position);
        EXPECT_EQ(f.list.PositionToText(c.index, c.position), YString(c.shown));
    }

    // The middle point's X stops 1e-10 before its right neighbour, and after its left one.
    EXPECT_TRUE(f.list.SetValue(4, 1.0));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->x, 1.0 - 1e-10);
    EXPECT_TRUE(f.list.SetValue(4, 0.0));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->x, 1e-10);
    EXPECT_TRUE(f.list.SetValue(5, 0.0));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->y, -1.0);
    EXPECT_TRUE(f.list.SetValue(6, 0.75));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->c, 0.5);
    EXPECT_TRUE(f.list.SetValue(7, 0.3));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->SmoothX1, 0.3);
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->SmoothX2, 0.3);
    // A published copy follows the live point.
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(1).y, -1.0);

    // Lock bits: X locked, Y locked, fixed (all four).
    YEnvelopePoint& first = *f.envelope.GetPoint(0);
    first.flags = YEnvelopePoint::kLockedX;
    f.list.SetValue(0, 0.3);
    f.list.SetValue(1, 1.0);
    EXPECT_EQ(first.x, 0.0);
    EXPECT_EQ(first.y, 1.0);
    first.flags = YEnvelopePoint::kFixed;
    for (int32_t component = 0; component < 4; ++component)
        f.list.SetValue(component, 0.9);
    EXPECT_EQ(first.x, 0.0);
    EXPECT_EQ(first.y, 1.0);
    EXPECT_EQ(first.c, -1.0);
    EXPECT_EQ(first.SmoothX1, 0.0);
}

TEST(YShapePointListTest, ElementParametersForwardToTheirList)
{
    PointListFixture f({0.0, 0.5, 1.0});
    YShapePointParameter& y2 = *f.list.GetParameter(5);
    EXPECT_EQ(y2.GetKind(), 1);
    EXPECT_TRUE(y2.SetNormalizedValue(1.0));
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->y, 1.0);
    EXPECT_DOUBLE_EQ(y2.GetNormalizedValue(), 1.0);
    EXPECT_EQ(y2.GetValueText(), YString("100.0%"));
    EXPECT_DOUBLE_EQ(y2.TextToNormalized(YString("25")), 0.25);
    EXPECT_FALSE(f.list.GetParameter(16)->SetNormalizedValue(0.5));
}

TEST(YShapePointListTest, ProcessingEditsTheCopyAndKeepsAnEditWhileTheLockIsBusy)
{
    YSignalGenerator generator;
    PointListFixture f({0.0, 0.5, 1.0});
    f.list.generator = &generator;
    YShapePointParameter& y2 = *f.list.GetParameter(5);
    const int32_t counter = f.envelope.GetChangeCounter();
    generator.changed.store(false);
    {
        test::YRealtimeChecker checker;
        y2.ApplyNormalizedValue(1.0);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(1).y, 1.0);
    EXPECT_DOUBLE_EQ(f.envelope.GetPoint(1)->y, 0.0);
    EXPECT_DOUBLE_EQ(y2.GetAppliedNormalizedValue(), 1.0);
    EXPECT_NE(f.envelope.GetChangeCounter(), counter);
    EXPECT_TRUE(generator.changed.load());

    // The GUI side holds the shape: the edit is kept, the next edit that gets the lock applies it.
    std::atomic<int32_t> stage{0};
    std::thread holder([&] {
        f.lock.Lock(true, true, false);
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        f.lock.Unlock(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    {
        test::YRealtimeChecker checker;
        y2.ApplyNormalizedValue(0.0);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(1).y, 1.0);
    stage.store(2);
    holder.join();
    f.list.GetParameter(6)->ApplyNormalizedValue(0.75);
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(1).y, -1.0);
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(1).c, 0.5);
}

TEST(YShapePointListTest, PublishingCopiesAtMostThirtyTwoPoints)
{
    PointListFixture f(std::vector<double>{});
    f.list.PublishPoints();
    for (int32_t i = 0; i < 40; ++i)
        f.envelope.AddPoint(new YEnvelopePoint(i / 40.0, 0.25, 0.0));
    f.envelope.GetPoint(31)->y = 0.75;
    f.list.PublishPoints();
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(31).y, 0.75);
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(31).x, 31 / 40.0);
}

TEST(YShapePointListTest, AnEnvelopeChangeAnnouncesThePointsParametersAndPublishes)
{
    PointListFixture f({0.0, 0.5, 1.0});
    int32_t announced = 0;
    for (int32_t i = 0; i < 12; ++i)
        f.list.GetParameter(i)->Changed.Subscribe(&f.list, [counter = &announced](const YParameterEventPayload&) { ++*counter; });
    f.envelope.GetPoint(2)->y = 0.5;
    f.envelope.changeEvent.ExecuteImmediately(YEnvelopeEventPayload{nullptr, &f.envelope, 1});
    EXPECT_EQ(announced, 4);
    EXPECT_DOUBLE_EQ(f.envelope.GetSnapshotPoint(2).y, 0.5);
    f.envelope.changeEvent.ExecuteImmediately(YEnvelopeEventPayload{nullptr, &f.envelope, -1});
    EXPECT_EQ(announced, 16);
}

} // namespace
} // namespace corvale
