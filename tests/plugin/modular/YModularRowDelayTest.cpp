/*
 * Checks the storage and timing that lanes rely on between processors, plus the feed that collects
 * blocks for a display. Lane buffers are addressed by slot and half, where a slot is lane times
 * stride plus channel. The row delay is given its lanes first, then works in place on those
 * buffers block after block, keeping the tail of one block for the next. The display feed is
 * tested alone, through what it answers when a writer announces a block.
 */
#include "plugin/modular/YModularLaneBuffers.h"
#include "plugin/modular/YModularRowDelay.h"
#include "plugin/YPluginSharedRecord.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvale
{
namespace
{

TEST(ModularLaneBuffersTest, OwnedSlotsGetBothHalvesThatNeverShrink)
{
    YModularLaneBuffers store;
    // Arguments are lanes, channels, stride and length, so 3 lanes at stride 2 give slots 0 to 5.
    store.Resize(3, 2, 2, 1024);
    EXPECT_EQ(store.GetSlotCount(), 6);
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        ASSERT_NE(store.GetBuffer(slot, 0), nullptr);
        ASSERT_NE(store.GetBuffer(slot, 1), nullptr);
        EXPECT_NE(store.GetBuffer(slot, 0), store.GetBuffer(slot, 1));
    }
    float* kept = store.GetBuffer(4, 1);
    kept[7] = 0.5f;
    // Asking for 256 after 1024 must keep pointer, length and content, since the pointer taken
    // above is still in use.
    store.Resize(3, 2, 2, 256);
    EXPECT_EQ(store.GetLength(), 1024);
    EXPECT_EQ(store.GetBuffer(4, 1), kept);
    EXPECT_EQ(kept[7], 0.5f);

    // With a wider stride only the owned channels of a lane have buffers.
    store.Resize(2, 2, 4, 1024);
    // Two lanes at stride 4 own slots 0, 1, 4 and 5. Slots 2 and 3 are gaps, 8 is past the end and
    // half 2 doesn't exist; all of these give null.
    EXPECT_NE(store.GetBuffer(1, 0), nullptr);
    EXPECT_EQ(store.GetBuffer(2, 0), nullptr);
    EXPECT_EQ(store.GetBuffer(3, 1), nullptr);
    EXPECT_NE(store.GetBuffer(5, 1), nullptr);
    EXPECT_EQ(store.GetBuffer(8, 0), nullptr);
    EXPECT_EQ(store.GetBuffer(0, 2), nullptr);
}

TEST(ModularRowDelayTest, CopiesUntouchedInputsAndDelaysEachLaneByItsShortfall)
{
    constexpr int32_t kStride = 2;
    YModularLaneBuffers store;
    store.Resize(2, 2, kStride, 1024);
    YModularRowDelay delay;
    // Lane 0 is the processed lane delayed by 3, lane 1 takes host bus 0 and is delayed by 5.
    delay.AddLane(3, -1, 0, 1, 2, store);
    delay.AddLane(5, 0, 2, 0, 2, store);

    std::vector<float> left(1024), right(1024);
    float* inputs[2] = {left.data(), right.data()};
    YModularBlockContext context;
    context.inputs = inputs;
    context.inputBusCount = 1;
    context.channelCount = 2;
    context.stride = kStride;

    std::vector<float> processedHistory, inputHistory, outLane0, outLane1;
    int32_t position = 0;
    {
        // Only Process is to be held to the realtime rules, so filling and asserting sit in their
        // own scopes with the checker paused.
        corvale::test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
        {
            // Sizes run 1, 38, 75 and so on, wrapping within 1 to 1024. The first block is shorter
            // than both delays, so history must survive across calls.
            const int32_t n = 1 + (call * 37) % 1024;
            {
                corvale::test::YRealtimeChecker::YPause pause;
                for (int32_t i = 0; i < n; ++i)
                {
                    // Counting from 1 sets the first sample apart from silence. The count stays
                    // far below 2^24, so floats hold it exactly and the checks can ask for
                    // equality.
                    const float value = float(position + i + 1);
                    left[size_t(i)] = value;
                    right[size_t(i)] = -value;
                    store.GetBuffer(0, 1)[i] = 0.5f * value;
                    store.GetBuffer(1, 1)[i] = 0.25f * value;
                }
            }
            context.sampleCount = n;
            delay.Process(context);
            {
                corvale::test::YRealtimeChecker::YPause pause;
                for (int32_t i = 0; i < n; ++i)
                {
                    // With a delay of 3, samples 0 to 2 are silent and sample 3 carries the value
                    // 1.
                    const float d3 = position + i >= 3 ? float(position + i - 3 + 1) : 0.0f;
                    const float d5 = position + i >= 5 ? float(position + i - 5 + 1) : 0.0f;
                    ASSERT_EQ(store.GetBuffer(0, 1)[i], 0.5f * d3);
                    ASSERT_EQ(store.GetBuffer(1, 1)[i], 0.25f * d3);
                    ASSERT_EQ(store.GetBuffer(2, 0)[i], d5);
                    ASSERT_EQ(store.GetBuffer(3, 0)[i], -d5);
                }
                position += n;
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}

TEST(ModularRowDelayTest, LanesWithoutDelayOrBuffersAreLeftAlone)
{
    YModularLaneBuffers store;
    store.Resize(1, 1, 2, 16);
    YModularRowDelay delay;
    delay.AddLane(0, 0, 0, 0, 2, store);
    float input[16] = {1.0f};
    float* inputs[2] = {input, input};
    // A copy from the host would replace this 9 with 1.
    store.GetBuffer(0, 0)[0] = 9.0f;
    YModularBlockContext context;
    context.inputs = inputs;
    context.inputBusCount = 1;
    context.sampleCount = 16;
    context.channelCount = 2;
    delay.Process(context);
    EXPECT_EQ(store.GetBuffer(0, 0)[0], 9.0f);
    // A missing host input bus is copied as silence.
    YModularRowDelay other;
    other.AddLane(2, 0, 0, 0, 1, store);
    context.inputs = nullptr;
    other.Process(context);
    EXPECT_EQ(store.GetBuffer(0, 0)[0], 0.0f);
}

TEST(DisplayFeedTest, FirstWriterOverwritesAndAShorterBlockIsAddedToWhatWasNotConsumed)
{
    YDisplayFeed feed;
    feed.Reserve(2, 512);
    // Fits takes samples before channels, the reverse of Reserve, and both limits are inclusive.
    EXPECT_TRUE(feed.Fits(512, 2));
    EXPECT_FALSE(feed.Fits(513, 2));
    EXPECT_FALSE(feed.Fits(16, 3));
    EXPECT_TRUE(feed.PrepareWrite(256, 2));
    EXPECT_EQ(feed.collectedSamples, 256);
    EXPECT_EQ(feed.secondCount, 2);
    // Same size again (a second writer of the same block): overwrite.
    EXPECT_TRUE(feed.PrepareWrite(256, 2));
    // Not consumed, next block shorter: add.
    EXPECT_FALSE(feed.PrepareWrite(64, 2));
    EXPECT_EQ(feed.collectedSamples, 256);
    // Another channel count: overwrite with the new counts.
    EXPECT_TRUE(feed.PrepareWrite(64, 1));
    EXPECT_EQ(feed.collectedSamples, 64);
    feed.Reset();
    // Without the reset, 32 samples after 64 on one channel would be added and return false.
    EXPECT_TRUE(feed.PrepareWrite(32, 1));
}

} // namespace
} // namespace corvale
