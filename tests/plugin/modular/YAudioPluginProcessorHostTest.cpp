/*
 * Checks how a processor host passes voice starts, voice operations, deferred set-up and load
 * messages on to the processors in its slots. The tests lay out a voice record by hand from the
 * host's processor count and layout generation, hand it to StartVoice and the numbered operations,
 * then read back the record's active flags and the calls each test kind noted down. A voice's
 * layout is fixed when it is built, so it has to be built after the last slot is added.
 */
#include "plugin/AutomationTestSupport.h"
#include "plugin/ModularTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace corvale
{
namespace audio_plugin_processor_host_test
{

using test::ModularTestKind;
using test::TestProcessorHost;

// Cuts each UTF-16 unit down to one char, which keeps ASCII text intact but would alter anything
// else.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A voice record of the host's layout: the header, the offset table and one default sub-record
// per processor, in one block; stamped with the host's current layout generation.
class TestVoice
{
public:
    explicit TestVoice(const YAudioPluginProcessorHost& host) : TestVoice(host.GetProcessorCount(), host.GetLayoutGeneration()) {}
    // Takes count and generation as plain numbers; both are written into the record, which is how
    // the host can tell a voice of its present layout from a stale one.
    TestVoice(int32_t count, int32_t generation)
    {
        const size_t header = sizeof(YCompositeVoiceRecord);
        const size_t table = sizeof(int32_t) * size_t(count);
        // Rounds the end of the offset table up to the next multiple of the sub-record alignment.
        // If header and table took 44 bytes and the alignment were 8, (44 + 7) / 8 * 8 would put
        // the first sub-record at byte 48.
        const size_t tableEnd = (header + table + alignof(YVoiceRecord) - 1) / alignof(YVoiceRecord) * alignof(YVoiceRecord);
        // The division rounds down, so the extra element covers the remainder. Elements of
        // max_align_t make the start of the block suitably aligned for the placement new below.
        storage.resize((tableEnd + sizeof(YVoiceRecord) * size_t(count)) / sizeof(std::max_align_t) + 1);
        char* base = reinterpret_cast<char*>(storage.data());
        record = new (base) YCompositeVoiceRecord();
        record->generation = generation;
        record->count = count;
        record->offsets = reinterpret_cast<int32_t*>(base + header);
        for (int32_t i = 0; i < count; ++i)
        {
            char* sub = base + tableEnd + sizeof(YVoiceRecord) * size_t(i);
            // Offsets count from the start of the offset table, not from the start of the record.
            // With a header of 32 bytes and sub-records starting at byte 48, the first offset
            // would be 16.
            record->offsets[i] = int32_t(sub - reinterpret_cast<char*>(record->offsets));
            new (sub) YVoiceRecord();
        }
    }
    // The vector owns the memory, so the record is destroyed with false; the separately allocated
    // record in the first test gets true.
    ~TestVoice() { record->Destroy(false); }

    YCompositeVoiceRecord& operator*() { return *record; }
    // Returns a reference, so a test can also plant a flag before a call and see whether the host
    // changes it.
    uint8_t& Active(int32_t index) { return record->GetSubRecord(index)->active; }

private:
    std::vector<std::max_align_t> storage;
    YCompositeVoiceRecord* record = nullptr;
};

YMIDIEvent Note(int8_t number)
{
    YMIDIEvent note;
    note.kind = YMIDIEvent::kNoteOn;
    note.note = number;
    note.value = 0.5;
    return note;
}

// A host whose note filter turns away the processors of the listed indexes.
class FilteringHost : public TestProcessorHost
{
public:
    bool AcceptsNote(int32_t processorIndex, const YMIDIEvent&, YVoiceRecord&) override
    {
        return processorIndex != rejected;
    }
    // No processor has index -1, so the filter lets every note through until a test sets this.
    int32_t rejected = -1;
};

TEST(YAudioPluginProcessorHostTest, WithoutProcessorsVoicesStartAndOperationsDoNothing)
{
    TestProcessorHost host;
    host.Initialize();
    EXPECT_EQ(host.GetProcessorCount(), 0);
    TestVoice voice(host);
    // With no processor to refuse the voice, the start counts as a success.
    EXPECT_TRUE(host.StartVoice(Note(60), *voice));
    host.VoiceOperation2(5, *voice);
    // A record of another kind counts as stale.
    YVoiceRecord* plain = new YVoiceRecord();
    EXPECT_FALSE(host.StartVoice(Note(60), *plain));
    plain->Destroy(true);
}

TEST(YAudioPluginProcessorHostTest, AVoiceFromAnEarlierLayoutReachesNoProcessor)
{
    TestProcessorHost host;
    host.Initialize();
    host.AddTestSlot("TestPass");
    host.AddTestSlot("TestPass");
    TestVoice voice(host);
    // The voice keeps the generation it was built with, so this step alone makes it stale.
    EXPECT_EQ(host.AdvanceLayoutGeneration(), 1);
    EXPECT_EQ(host.GetLayoutGeneration(), 1);
    // Without this flag the operations would skip the processor anyway, and the empty call lists
    // would prove nothing about the generation check.
    voice.Active(0) = 1;
    EXPECT_FALSE(host.StartVoice(Note(60), *voice));
    host.VoiceOperation1(1, *voice);
    host.VoiceOperation4(4, *voice);
    EXPECT_TRUE(host.KindOf(0).voiceCalls.empty());
    EXPECT_TRUE(host.KindOf(1).voiceCalls.empty());
}

TEST(YAudioPluginProcessorHostTest, VoicesStartInEveryAcceptingProcessorAndOperationsFollowTheirFlags)
{
    FilteringHost host;
    host.Initialize();
    for (int32_t i = 0; i < 3; ++i)
        host.AddTestSlot("TestPass");
    host.rejected = 1;
    host.KindOf(2).acceptsVoices = false;
    TestVoice voice(host);
    // A leftover flag on the processor the filter rejects: the start has to clear it, or later
    // operations would reach a processor that never took the voice.
    voice.Active(1) = 1;
    EXPECT_TRUE(host.StartVoice(Note(64), *voice));
    EXPECT_EQ(voice.Active(0), 1);
    EXPECT_EQ(voice.Active(1), 0); // rejected by the filter: never asked
    EXPECT_EQ(voice.Active(2), 0); // declined the voice
    ASSERT_EQ(host.KindOf(0).voiceCalls.size(), 1u);
    EXPECT_EQ(host.KindOf(0).voiceCalls[0].argument, 64);
    EXPECT_TRUE(host.KindOf(1).voiceCalls.empty());
    // Unlike the filtered processor, this one was asked, so it holds one record. The count stays
    // at 1 after the operations because its flag is 0.
    EXPECT_EQ(host.KindOf(2).voiceCalls.size(), 1u);

    host.VoiceOperation1(11, *voice);
    host.VoiceOperation2(22, *voice);
    host.VoiceOperation3(33, *voice);
    host.VoiceOperation4(44, *voice);
    const std::vector<ModularTestKind::VoiceCall>& calls = host.KindOf(0).voiceCalls;
    // One start plus four operations. Entry 0 is the start, so operation k sits at index k with
    // argument 11 * k, for example 33 for operation 3.
    ASSERT_EQ(calls.size(), 5u);
    for (int32_t k = 1; k <= 4; ++k)
    {
        EXPECT_EQ(calls[size_t(k)].operation, k);
        EXPECT_EQ(calls[size_t(k)].argument, 11 * k);
    }
    EXPECT_TRUE(host.KindOf(1).voiceCalls.empty());
    EXPECT_EQ(host.KindOf(2).voiceCalls.size(), 1u);
}

TEST(YAudioPluginProcessorHostTest, ABusyProcessorStopsTheStartAndIsSkippedByTheOperations)
{
    TestProcessorHost host;
    host.Initialize();
    for (int32_t i = 0; i < 3; ++i)
        host.AddTestSlot("TestPass");
    // The second processor keeps locks of its own, held by another thread.
    host.KindOf(1).UseOwnLocks();
    TestVoice voice(host);
    // Planted beyond the busy processor: it is still 1 after the start, which shows that the start
    // stopped at index 1 and never touched index 2.
    voice.Active(2) = 1;
    {
        test::LockHeldElsewhere busy(host.KindOf(1).GetProcessingLock());
        EXPECT_FALSE(host.StartVoice(Note(60), *voice));
        // A failed start does not undo the processors that had already taken the voice.
        EXPECT_EQ(voice.Active(0), 1);
        EXPECT_EQ(voice.Active(1), 0);
        EXPECT_EQ(voice.Active(2), 1);
        EXPECT_EQ(host.KindOf(0).voiceCalls.size(), 1u);
        EXPECT_TRUE(host.KindOf(1).voiceCalls.empty());
        EXPECT_TRUE(host.KindOf(2).voiceCalls.empty());

        // Set by hand so that only the held lock can explain why the operation skips this
        // processor.
        voice.Active(1) = 1;
        host.VoiceOperation3(3, *voice);
        EXPECT_EQ(host.KindOf(0).voiceCalls.size(), 2u);
        EXPECT_TRUE(host.KindOf(1).voiceCalls.empty());
        ASSERT_EQ(host.KindOf(2).voiceCalls.size(), 1u);
        EXPECT_EQ(host.KindOf(2).voiceCalls[0].operation, 3);
    }
    // The lock is free again and the flag is still set, so the same operation now gets through.
    host.VoiceOperation3(3, *voice);
    EXPECT_EQ(host.KindOf(1).voiceCalls.size(), 1u);
}

TEST(YAudioPluginProcessorHostTest, DeferredSetUpRunsOnTheHostThenEveryProcessor)
{
    TestProcessorHost host;
    host.Initialize();
    host.AddTestSlot("TestPass");
    host.AddTestSlot("TestLatency");
    // Both processors are run, but only the one with the pending bit does the work: one run each,
    // against 0 and 1 set-ups.
    host.KindOf(1).stateBitsB |= YParameterOwner::kDeferredSetupPending;
    host.RunDeferredSetup();
    EXPECT_EQ(host.KindOf(0).deferredSetupRuns, 1);
    EXPECT_EQ(host.KindOf(1).deferredSetupRuns, 1);
    EXPECT_EQ(host.KindOf(0).deferredSetups, 0);
    EXPECT_EQ(host.KindOf(1).deferredSetups, 1);
    EXPECT_EQ(host.GetProcessor(1), host.GetSlot(1));
}

TEST(YAudioPluginProcessorHostTest, MessagesOfALoadAreSeparatedByAnEmptyLineUnderTheFirstCaption)
{
    TestProcessorHost host;
    host.AppendMessage(YString("Module not found: Alpha"), YString("Loading"));
    host.AppendMessage(YString("Module not found: Beta"), YString("Other"));
    const YPluginSharedRecord& shared = host.GetSharedRecord();
    EXPECT_EQ(Text(shared.loadMessage), "Module not found: Alpha\n\nModule not found: Beta");
    EXPECT_EQ(Text(shared.loadMessageCaption), "Loading");
}

// Voices started and driven on the audio thread, one processor's locks busy now and then: after
// set-up, neither the host nor its processors allocate or wait, and a busy processor is skipped.
TEST(YAudioPluginProcessorHostTest, VoiceOperationsRunOnTheAudioThread)
{
    TestProcessorHost host;
    host.Initialize();
    for (int32_t i = 0; i < 3; ++i)
        host.AddTestSlot("TestPass");
    host.KindOf(1).UseOwnLocks();
    TestVoice voice(host);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512);
    int32_t started = 0;
    {
        // Declared before the checker and so destroyed after it. The lock holder is made and
        // released only during pauses, which keeps its own work out of the check.
        std::unique_ptr<test::LockHeldElsewhere> busy;
        test::YRealtimeChecker checker;
        int32_t call = 0;
        for (const int32_t n : sizes)
        {
            // Five records a call stay within the kinds' reserved room.
            if (call % 40 == 0)
            {
                // Between runs: the records make room again, one processor changes busy state.
                test::YRealtimeChecker::YPause pause;
                for (int32_t i = 0; i < 3; ++i)
                    host.KindOf(i).voiceCalls.clear();
                if (busy != nullptr)
                    busy.reset();
                else if (call % 200 == 80)
                    busy = std::make_unique<test::LockHeldElsewhere>(host.KindOf(1).GetProcessingLock());
            }
            started += host.StartVoice(Note(int8_t(36 + call % 48)), *voice) ? 1 : 0;
            host.VoiceOperation1(n, *voice);
            host.VoiceOperation2(call, *voice);
            host.VoiceOperation3(n / 2, *voice);
            host.VoiceOperation4(-n, *voice);
            ++call;
        }
        EXPECT_REALTIME_CLEAN(checker);
        test::YRealtimeChecker::YPause pause;
        busy.reset();
    }
    // Together the two bounds show that some starts succeeded and some met the held lock, so the
    // run covered both paths.
    EXPECT_GT(started, 0);
    EXPECT_LT(started, int32_t(sizes.size()));
}

} // namespace audio_plugin_processor_host_test
} // namespace corvale
