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

} // namespace
} // namespace corvale
