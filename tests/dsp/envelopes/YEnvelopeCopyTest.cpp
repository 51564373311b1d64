#include "dsp/envelopes/YEnvelope.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

TEST(YEnvelopeCopyTest, CopyIsDeepAndHasNoSubscribers)
{
    YEnvelope original;
    original.minX = -2.0;
    original.maxY = 3.0;
    original.Reset(0.25, 0.75);
    original.AddPoint(new YEnvelopePoint(0.5, 1.0, 0.3));
    original.SortPoints();
    original.Update();
    YEventSubscriber listener;
    original.changeEvent.Subscribe(&listener, [](const YEnvelopeEventPayload&) {});
    YEnvelope copy(original);
    ASSERT_EQ(copy.GetPointCount(), 3);
    EXPECT_NE(copy.GetPoint(1), original.GetPoint(1));
    EXPECT_EQ(copy.GetPoint(1)->c, 0.3);
    EXPECT_EQ(copy.minX, -2.0);
    EXPECT_EQ(copy.maxY, 3.0);
    EXPECT_EQ(copy.GetChangeCounter(), original.GetChangeCounter());
    EXPECT_EQ(copy.GetSnapshotPoint(1).y, 1.0);
    EXPECT_EQ(copy.flags, original.flags);
    EXPECT_FALSE(copy.changeEvent.HasSubscribers());
    original.GetPoint(1)->y = 0.1;
    EXPECT_EQ(copy.GetPoint(1)->y, 1.0);
    listener.UnsubscribeAll();
}

// The published copy the audio side reads in snapshot mode: taken when the mode is switched on
// and at each update, kept through copies; an envelope never in the mode answers its points.
TEST(YEnvelopeCopyTest, TheSnapshotFollowsUpdatesAndCopiesInSnapshotModeOnly)
{
    YEnvelope plain;
    plain.Reset(0.0, 1.0);
    plain.Update();
    plain.GetPoint(1)->y = 0.4;
    EXPECT_EQ(plain.GetSnapshotPoint(1).y, 0.4) << "no snapshot: the point itself";

    YEnvelope shared;
    shared.Reset(0.0, 1.0);
    shared.EnableSnapshotMode();
    EXPECT_TRUE(shared.IsSnapshotMode());
    shared.GetPoint(1)->y = 0.4;
    EXPECT_EQ(shared.GetSnapshotPoint(1).y, 1.0) << "an edit reaches the snapshot at the update";
    YEnvelope copy(shared);
    EXPECT_TRUE(copy.IsSnapshotMode());
    EXPECT_EQ(copy.GetSnapshotPoint(1).y, 1.0);
    shared.Update();
    EXPECT_EQ(shared.GetSnapshotPoint(1).y, 0.4);
    EXPECT_EQ(copy.GetSnapshotPoint(1).y, 1.0) << "the copy's snapshot is its own";

    // CopyFrom leaves snapshot mode off and hands a snapshot over the other's copy.
    copy.CopyFrom(shared);
    EXPECT_FALSE(copy.IsSnapshotMode());
    EXPECT_EQ(copy.GetSnapshotPoint(1).y, 0.4);
    copy.GetSnapshotPointForEdit(1).y = 0.7;
    EXPECT_EQ(copy.GetSnapshotPoint(1).y, 0.7);
    EXPECT_EQ(copy.GetPoint(1)->y, 0.4);
}

} // namespace
} // namespace corvale
