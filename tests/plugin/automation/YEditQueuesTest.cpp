// The fixed-size queues between threads of the plug-in's edit path: the MIDI event queue, the
// slots of host changes that met busy locks, and the ring of audio-thread edits.

#include "plugin/automation/YAudioThreadEditQueue.h"
#include "plugin/automation/YHostValues.h"
#include "plugin/midi/YMIDIEventQueue.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

TEST(YMIDIEventQueueTest, FullQueueKeepsItsEventsAndLetsNoteOffsReplaceTheNewestNoteOn)
{
    YMIDIEventQueue queue;
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < YMIDIEventQueue::kCapacity; ++i)
    {
        const uint8_t noteOn[4] = {0x90, uint8_t(i % 128), 100, 0};
        const uint8_t controller[4] = {0xB0, 1, uint8_t(i % 128), 0};
        EXPECT_TRUE(queue.Add(i, i % 2 == 0 ? noteOn : controller));
    }
    EXPECT_EQ(queue.GetCount(), YMIDIEventQueue::kCapacity);
    // Full: a controller is dropped and nothing queued is lost.
    EXPECT_FALSE(queue.Add(2000, {0xB0, 7, 100, 0}));
    EXPECT_EQ(queue.GetCount(), YMIDIEventQueue::kCapacity);
    EXPECT_EQ(queue[0].position, 0);
    // A note-off (also as a note-on of velocity 0) takes the newest note-on's place.
    EXPECT_TRUE(queue.Add(2001, {0x80, 60, 0, 0}));
    EXPECT_EQ(queue[1024].position, 2001);
    EXPECT_EQ(queue[1024].message[0], 0x80);
    EXPECT_TRUE(queue.Add(2002, {0x90, 61, 0, 0}));
    EXPECT_EQ(queue[1022].position, 2002);
    EXPECT_EQ(queue.GetCount(), YMIDIEventQueue::kCapacity);
    EXPECT_REALTIME_CLEAN(checker);

    queue.RemoveFront(1000);
    EXPECT_EQ(queue.GetCount(), 25);
    EXPECT_EQ(queue[0].position, 1000);
    queue.Advance(1000);
    EXPECT_EQ(queue[0].position, 0);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(YMIDIEventQueueTest, FullQueueWithoutNoteOnsDropsNoteOffs)
{
    YMIDIEventQueue queue;
    for (int32_t i = 0; i < YMIDIEventQueue::kCapacity; ++i)
        queue.Add(i, {0xE0, 0, 64, 0});
    EXPECT_FALSE(queue.Add(0, {0x80, 60, 0, 0}));
}

TEST(YHostValuesTest, KeepsTheLatestValuePerIndexUntilTaken)
{
    YHostValues pending;
    EXPECT_FALSE(pending.Keep(0, 0.5));
    pending.Resize(4);
    EXPECT_TRUE(pending.Keep(2, 0.25));
    EXPECT_TRUE(pending.Keep(2, 0.75));
    EXPECT_TRUE(pending.Keep(0, 0.0));
    EXPECT_FALSE(pending.Keep(4, 0.5));
    EXPECT_FALSE(pending.Keep(-1, 0.5));
    EXPECT_FALSE(pending.Keep(1, __builtin_nan("")));

    std::vector<std::pair<int32_t, double>> taken;
    taken.reserve(8);
    {
        test::YRealtimeChecker checker;
        pending.TakeAll([&](int32_t index, double value) { taken.push_back({index, value}); });
        EXPECT_REALTIME_CLEAN(checker);
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], std::make_pair(0, 0.0));
    EXPECT_EQ(taken[1], std::make_pair(2, 0.75));
    EXPECT_FALSE(pending.HasKept());

    // A rebuilt table starts without kept values.
    pending.Keep(1, 0.5);
    pending.Resize(8);
    taken.clear();
    pending.TakeAll([&](int32_t index, double value) { taken.push_back({index, value}); });
    EXPECT_TRUE(taken.empty());
}

// The value the host holds outlives its kept change and moves with a grown table; a rebuilt one
// starts from 0, as a new index of a grown one does.
TEST(YHostValuesTest, TheHeldValueStaysWhenItsChangeIsTakenOrDroppedAndMovesWithAGrownTable)
{
    YHostValues values;
    EXPECT_FALSE(values.Hold(0, 0.5));
    EXPECT_EQ(values.GetHeld(0, -1.0), -1.0);
    values.Resize(2);
    EXPECT_TRUE(values.Hold(0, 0.25));
    values.Keep(0, 0.25);
    values.Hold(1, 0.75);
    values.Keep(1, 0.75);
    values.Drop(1);
    values.TakeAll([](int32_t, double) {});
    EXPECT_EQ(values.GetHeld(0), 0.25);
    EXPECT_EQ(values.GetHeld(1), 0.75);
    values.Grow(3);
    EXPECT_EQ(values.GetHeld(0), 0.25);
    EXPECT_EQ(values.GetHeld(1), 0.75);
    EXPECT_EQ(values.GetHeld(2), 0.0);
    values.Resize(3);
    EXPECT_EQ(values.GetHeld(0), 0.0);
}

// A value being taken stays readable until its apply returns, so that a reader asking between
// the take and the parameter showing the value still finds it; a value kept during the apply is
// not emptied with the one taken.
TEST(YHostValuesTest, AValueStaysReadableUntilItsApplyReturns)
{
    YHostValues pending;
    pending.Resize(4);
    pending.Keep(1, 0.25);
    pending.Keep(3, 0.5);
    std::vector<std::pair<int32_t, double>> seen;
    seen.reserve(8);
    pending.TakeAll([&](int32_t index, double value) {
        double read = -1.0;
        EXPECT_TRUE(pending.Peek(index, read)) << index;
        seen.push_back({index, read});
        if (index == 3)
            pending.Keep(3, value + 0.25);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, 0.25));
    EXPECT_EQ(seen[1], std::make_pair(3, 0.5));
    double read = -1.0;
    EXPECT_FALSE(pending.Peek(1, read));
    ASSERT_TRUE(pending.Peek(3, read));
    EXPECT_EQ(read, 0.75);
    EXPECT_TRUE(pending.HasKept());
    seen.clear();
    pending.TakeAll([&](int32_t index, double value) { seen.push_back({index, value}); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(3, 0.75));
    EXPECT_FALSE(pending.Peek(3, read));
}

TEST(YHostValuesTest, ResizeWhileOtherThreadsKeepValues)
{
    YHostValues pending;
    pending.Resize(16);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        int32_t i = 0;
        while (!stop.load())
            pending.Keep(i++ % 32, 0.5);
    });
    std::thread audio([&] {
        while (!stop.load())
            pending.TakeAll([](int32_t, double) {});
    });
    for (int32_t round = 0; round < 200; ++round)
        pending.Resize(8 + round % 16);
    stop.store(true);
    host.join();
    audio.join();
}

TEST(YAudioThreadEditQueueTest, CarriesEditsInOrderAndReportsOverflow)
{
    auto queue = std::make_unique<YAudioThreadEditQueue>();
    {
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < YAudioThreadEditQueue::kCapacity; ++i)
            EXPECT_TRUE(queue->Push({i, i / 1000.0, 0.0}));
        EXPECT_FALSE(queue->Push({999, 0.0, 0.0}));
        EXPECT_REALTIME_CLEAN(checker);
    }
    int32_t expected = 0;
    EXPECT_TRUE(queue->Drain([&](const YAudioThreadEditQueue::Edit& edit) { EXPECT_EQ(edit.index, expected++); }));
    EXPECT_EQ(expected, YAudioThreadEditQueue::kCapacity);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_FALSE(queue->Drain([](const YAudioThreadEditQueue::Edit&) {}));

    // Across threads, nothing is lost or reordered while the ring has room.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int32_t i = 0; i < 100000; ++i)
            while (!queue->Push({i, 0.0, 0.0}))
                std::this_thread::yield();
        done.store(true);
    });
    int32_t next = 0;
    while (!done.load() || !queue->IsEmpty())
        queue->Drain([&](const YAudioThreadEditQueue::Edit& edit) { ASSERT_EQ(edit.index, next++); });
    audio.join();
    EXPECT_EQ(next, 100000);
}

} // namespace
} // namespace corvale
