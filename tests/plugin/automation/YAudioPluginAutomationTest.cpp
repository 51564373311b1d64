#include "plugin/AutomationTestSupport.h"

#include "core/threads/YGlobalCriticalSection.h"
#include "core/threads/YScopedLock.h"
#include "module/YGuiTimer.h"
#include "support/LockTaken.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace
{

using test::AutomationPlugin;
using test::FakeClock;
using test::RecordingInterface;

// A plug-in attached to a recording host, set up at 44.1 kHz with one block processed.
struct Fixture
{
    explicit Fixture(int32_t count = 3, bool lastHidden = false) : plugin(count, lastHidden)
    {
        host.LinkPlugin(&plugin);
        plugin.Initialize();
        plugin.SetEventTiming(44100.0, 1, 0);
        plugin.NoteBlockProcessed();
    }

    // One block of n samples through the interpolation, cut where it asks.
    void RunBlock(int32_t n)
    {
        int32_t limit = 1024;
        int32_t remaining = n;
        int32_t length = plugin.InterpolationPrepare(n, limit, 64);
        while (true)
        {
            remaining -= length;
            const int32_t next = plugin.InterpolationProcess(length, limit);
            if (remaining <= 0)
                break;
            length = std::min(next, remaining);
        }
        plugin.InterpolationFinish();
    }

    FakeClock clock;
    AutomationPlugin plugin;
    RecordingInterface host; // leaves the plug-in before it is destroyed
};

TEST(YAudioPluginAutomationTest, EditorEditsQueueWhileAudioRunsAndApplyOtherwise)
{
    Fixture f;
    EXPECT_EQ(f.plugin.GetGuiRampSamples(), 882);
    f.clock.Advance(500);
    f.plugin.SetParameterFromGUI(0, 0.9);
    const YQueuedAutomation* record = f.plugin.GetAutomationQueue().Find(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->positions[1], 882);
    EXPECT_DOUBLE_EQ(record->values[0], 0.5);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.5);

    // 1,025 ms after the last block: at once, and the queued points are gone.
    f.clock.Advance(525);
    f.plugin.SetParameterFromGUI(0, 0.2);
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.2);
}

// The editor's paths write the applied value under the parameter lock, as a host's change and the
// block do, so that a host thread applying a change of the same parameter meanwhile waits: an edit
// once the audio stopped and an undo step's value.
TEST(YAudioPluginAutomationTest, EditorEditsAndUndoStepsApplyUnderTheParameterLock)
{
    Fixture f;
    std::vector<bool> lockedAtApply;
    YEventSubscriber listener;
    f.plugin.Parameter(0).Applied.Subscribe(
        &listener, [&](const YParameterEventPayload&) { lockedAtApply.push_back(test::LockTaken(f.plugin.GetParameterLock())); });
    // As a control's edit reaches the plug-in: the value set, applied, then announced.
    f.clock.Advance(1100);
    f.plugin.Parameter(0).SetNormalizedValue(0.2);
    f.plugin.SetParameterFromGUI(0, 0.2);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.2);
    EXPECT_EQ(lockedAtApply, std::vector<bool>{true});

    f.plugin.NotifyParameterChanged(0, 0.2);
    ASSERT_EQ(f.plugin.GetUndoHistory().GetCount(), 1);
    lockedAtApply.clear();
    f.plugin.Undo();
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.5);
    EXPECT_EQ(lockedAtApply, std::vector<bool>{true});
}

TEST(YAudioPluginAutomationTest, HostChangesApplyAtOnceOrQueueAtTheirOffset)
{
    Fixture f;
    f.plugin.SetParameterFromHost(0, 1, 0.8);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(1), 0.8);
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());

    f.plugin.SetParameterFromHost(100, 1, 0.4);
    const YQueuedAutomation* record = f.plugin.GetAutomationQueue().Find(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, 2);
    EXPECT_EQ(record->positions[0], 0);
    EXPECT_DOUBLE_EQ(record->values[0], 0.8);
    EXPECT_EQ(record->positions[1], 100);
    EXPECT_DOUBLE_EQ(f.plugin.Parameter(1).GetNormalizedValue(), 0.4);

    f.RunBlock(128);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(1), 0.4);
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());

    // Indices the host does not know are ignored.
    f.plugin.SetParameterFromHost(0, 3, 0.1);
    f.plugin.SetParameterFromHost(0, -1, 0.1);

    // Before the first block after set-up, everything applies at once.
    f.plugin.MarkSetupForEvents();
    f.plugin.SetParameterFromHost(100, 2, 0.9);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(2), 0.9);
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());
}

TEST(YAudioPluginAutomationTest, HostChangesAndMIDIOnTheAudioThreadNeitherWaitNorAllocate)
{
    Fixture f;
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512, 1000);
    const uint8_t noteOn[4] = {0x90, 64, 90, 0};
    f.RunBlock(16);
    test::YRealtimeChecker checker;
    int32_t call = 0;
    for (int32_t size : sizes)
    {
        for (int32_t index = 0; index < 3; ++index, ++call)
            f.plugin.SetParameterFromHost(call % size, index, double((call + 1) % 11) / 10.0);
        f.plugin.ScheduleMIDIEvent(call % size, noteOn);
        f.RunBlock(size);
        f.plugin.GetMIDIQueue().Clear();
    }
    EXPECT_REALTIME_CLEAN(checker);
}

// A parameter appended after the table was built (as a module added while audio runs) is
// automated like the others: automating every entry within one block does not allocate on the
// audio thread, and once the spare records cover the grown table every entry is queued.
TEST(YAudioPluginAutomationTest, AParameterAddedAfterTheTableIsAutomatedWithoutAllocating)
{
    // Declared first: the plug-in's records point at it until the plug-in goes.
    YNumberParameter extra;
    Fixture f;
    extra.property.SetRange(0.0, 1.0);
    extra.property.SetDefault(0.5);
    extra.Setup(&f.plugin, YString("Extra"), YString("Extra"), YTinyString());
    {
        YScopedLock tableHold(f.plugin.GetTableLock());
        f.plugin.AddParameter(&extra, YString());
    }
    const int32_t entries = f.plugin.GetParameterCount();
    const int32_t last = entries - 1;
    ASSERT_EQ(f.plugin.GetParameter(last), &extra);
    f.RunBlock(16);
    {
        test::YRealtimeChecker checker;
        for (int32_t round = 0; round < 200; ++round)
        {
            // Every entry's queue record at once, as edits inside the block loop (MIDI
            // controllers) queue them.
            f.plugin.EnterBlockLoop();
            for (int32_t index = 0; index < entries; ++index)
                f.plugin.SetParameterEdited(5, index, (round + index) % 2 == 0 ? 0.25 : 0.75);
            f.plugin.LeaveBlockLoop();
            if (f.plugin.GetAutomationQueue().GetRecordCount() >= entries + YAudioPluginBase::kAutomationRoomRecords)
            {
                EXPECT_EQ(f.plugin.GetAutomationQueue().GetCount(), entries);
            }
            f.RunBlock(32);
            EXPECT_DOUBLE_EQ(extra.GetApplied(), (round + last) % 2 == 0 ? 0.25 : 0.75);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}

// A table larger than the spare records: automating every entry inside the block loop allocates
// nothing; the entries beyond the spares apply at once, and the records added off the audio
// thread follow what the bursts took, so that after a few every entry is queued. An offline
// render makes its records in place at once.
TEST(YAudioPluginAutomationTest, EntriesBeyondTheSpareRecordsApplyAtOnceUntilMoreArrive)
{
    constexpr int32_t kCount = 3 * YAudioPluginBase::kAutomationRoomRecords;
    Fixture f(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(f.plugin.GetParameter(i), &f.plugin.Parameter(i));
    EXPECT_EQ(f.plugin.GetAutomationQueue().GetRecordCount(), YAudioPluginBase::kAutomationRoomRecords);
    f.RunBlock(16);
    int32_t rounds = 0;
    int32_t queued = 0;
    {
        test::YRealtimeChecker checker;
        // A burst of every P entry to one value inside the block loop: queued, or applied at once
        // for want of a record; the block then brings the queued ones there.
        for (; rounds < 1000 && queued < kCount; ++rounds)
        {
            const double value = rounds % 2 == 0 ? 0.25 : 0.75;
            f.plugin.EnterBlockLoop();
            for (int32_t i = 0; i < kCount; ++i)
                f.plugin.SetParameterEdited(5, i, value);
            f.plugin.LeaveBlockLoop();
            queued = 0;
            for (int32_t i = 0; i < kCount; ++i)
            {
                if (f.plugin.GetAutomationQueue().Find(i) != nullptr)
                    ++queued;
                else
                    EXPECT_DOUBLE_EQ(f.plugin.Applied(i), value) << i;
            }
            EXPECT_GE(queued, YAudioPluginBase::kAutomationRoomRecords);
            f.RunBlock(32);
            for (int32_t i = 0; i < kCount; ++i)
                EXPECT_DOUBLE_EQ(f.plugin.Applied(i), value) << i;
            test::YRealtimeChecker::YPause pause;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(queued, kCount) << "after " << rounds << " bursts";

    Fixture offline(kCount);
    offline.plugin.SetRenderingOffline(true);
    offline.RunBlock(16);
    offline.plugin.EnterBlockLoop();
    for (int32_t i = 0; i < kCount; ++i)
        offline.plugin.SetParameterEdited(5, i, 0.25);
    offline.plugin.LeaveBlockLoop();
    EXPECT_EQ(offline.plugin.GetAutomationQueue().GetCount(), kCount);
}

// A plug-in without a host of its own (a processor whose parent forwards the host's changes) gets
// a parameter after its table was built: a change for it that meets a busy parameter lock is kept
// like the others and applies with the next block, also the changes kept before the table grew.
TEST(YAudioPluginAutomationTest, AParameterAddedAfterTheTableKeepsItsHostChangesForTheNextBlock)
{
    YNumberParameter extra;
    AutomationPlugin plugin(3);
    plugin.Initialize();
    plugin.SetEventTiming(44100.0, 1, 0);
    plugin.NoteBlockProcessed();
    extra.property.SetRange(0.0, 1.0);
    extra.property.SetDefault(0.5);
    extra.Setup(&plugin, YString("Extra"), YString("Extra"), YTinyString());
    const int32_t added = plugin.GetParameterCount();
    {
        test::LockHeldElsewhere busy(plugin.GetParameterLock());
        plugin.SetParameterFromHost(0, 1, 0.125);
        {
            YScopedLock tableHold(plugin.GetTableLock());
            plugin.AddParameter(&extra, YString());
        }
        ASSERT_EQ(plugin.GetParameterCount(), added + 1);
        plugin.SetParameterFromHost(0, added, 0.75);
    }
    EXPECT_DOUBLE_EQ(extra.GetNormalizedValue(), 0.5);
    int32_t limit = 1024;
    plugin.InterpolationPrepare(64, limit, 64);
    plugin.InterpolationProcess(64, limit);
    plugin.InterpolationFinish();
    EXPECT_DOUBLE_EQ(extra.GetNormalizedValue(), 0.75);
    EXPECT_DOUBLE_EQ(plugin.Parameter(1).GetNormalizedValue(), 0.125);
}

// An editor listens to every parameter's late change; a host that moves all of them within one
// block must not make the audio thread grow the global event queue.
TEST(YAudioPluginAutomationTest, HostChangesToManyWatchedParametersDoNotAllocate)
{
    constexpr int32_t kCount = 200;
    Fixture f(kCount);
    struct Watcher final : YEventSubscriber
    {
        int32_t heard = 0;
    } watcher;
    for (int32_t i = 0; i < kCount; ++i)
        f.plugin.Parameter(i).ChangedLater.Subscribe(&watcher, [&watcher](const YParameterEventPayload&) {
            ++watcher.heard;
        });
    f.RunBlock(16);
    {
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < kCount; ++i)
            f.plugin.SetParameterFromHost(i % 16, i, 0.25);
        f.RunBlock(16);
        EXPECT_REALTIME_CLEAN(checker);
    }
    RunGuiTick();
    EXPECT_EQ(watcher.heard, kCount);
    watcher.UnsubscribeAll();
}

// The host moves watched parameters from an audio thread while the GUI thread ticks: each change
// posts its late-change event there and the tick runs it here, taking it off the event (with the
// shared resources loaded, as in a host, where the events' critical section works).
TEST(YAudioPluginAutomationTest, HostChangesOnAnAudioThreadMeetTheGuiTicks)
{
    const bool wasActive = IsGlobalCriticalSectionActive();
    SetGlobalCriticalSectionActive(true);
    {
        Fixture f;
        struct Watcher final : YEventSubscriber
        {
            std::atomic<int32_t> heard{0};
        } watcher;
        for (int32_t i = 0; i < 3; ++i)
            f.plugin.Parameter(i).ChangedLater.Subscribe(&watcher, [&watcher](const YParameterEventPayload&) {
                watcher.heard.fetch_add(1, std::memory_order_relaxed);
            });
        f.RunBlock(16);
        std::atomic<bool> finished{false};
        bool clean = false;
        std::thread audio([&] {
            test::YRealtimeChecker checker;
            for (int32_t block = 0; block < 2000; ++block)
            {
                f.plugin.SetParameterFromHost(block % 32, block % 3, double(block % 11) / 10.0);
                f.RunBlock(32);
            }
            clean = checker.IsClean();
            finished.store(true);
        });
        while (!finished.load())
        {
            RunGuiTick();
            std::this_thread::yield();
        }
        audio.join();
        RunGuiTick();
        EXPECT_TRUE(clean);
        EXPECT_GT(watcher.heard.load(), 0);
        watcher.UnsubscribeAll();
    }
    SetGlobalCriticalSectionActive(wasActive);
}

TEST(YAudioPluginAutomationTest, HostChangeMeetingABusyLockIsAppliedAtTheNextBlock)
{
    enum Busy { kTable, kProcessing, kParameter };
    for (Busy busy : {kTable, kProcessing, kParameter})
    {
        SCOPED_TRACE(int(busy));
        Fixture f;
        {
            test::LockHeldElsewhere busyLock(busy == kTable        ? f.plugin.GetTableLock()
                                             : busy == kProcessing ? f.plugin.GetProcessingLock()
                                                                   : f.plugin.GetParameterLock());
            test::YRealtimeChecker checker;
            f.plugin.SetParameterFromHost(10, 0, 0.3);
            f.plugin.SetParameterFromHost(20, 0, 0.7); // the latest value wins
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_DOUBLE_EQ(f.plugin.Parameter(0).GetNormalizedValue(), 0.5);
        f.RunBlock(64);
        EXPECT_DOUBLE_EQ(f.plugin.Parameter(0).GetNormalizedValue(), 0.7);
        EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.7);
    }
}

// A set-up holds the locks a host change meets busy (a sample-rate change, a load). The change is
// kept meanwhile and the set-up runs over it: the value still reaches the plug-in with the next
// block, while what the set-up resets (changes queued at their offsets) is gone.
TEST(YAudioPluginAutomationTest, HostChangeKeptWhileASetupHoldsTheLocksOutlivesTheSetup)
{
    Fixture f;
    f.plugin.SetParameterFromHost(100, 1, 0.4);
    ASSERT_FALSE(f.plugin.GetAutomationQueue().IsEmpty());
    {
        test::LockHeldElsewhere busyLock(f.plugin.GetProcessingLock());
        f.plugin.SetParameterFromHost(10, 0, 0.7);
    }
    f.plugin.Setup();
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());
    f.RunBlock(64);
    EXPECT_DOUBLE_EQ(f.plugin.Parameter(0).GetNormalizedValue(), 0.7);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.7);
}

TEST(YAudioPluginAutomationTest, ChangesReachTheHostInsideGesturesAndTheUndoHistory)
{
    Fixture f(3, true);
    ASSERT_EQ(f.plugin.GetAutomatableCount(), 2);
    f.plugin.NotifyParameterChanged(0, 0.5 + 5e-9);
    EXPECT_TRUE(f.host.calls.empty());
    f.plugin.NotifyParameterChanged(0, 0.75);
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"begin 0", "perform 0"}));
    EXPECT_EQ(f.plugin.GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(f.plugin.GetSendingCount(), 0);

    // Not host-visible: recorded for undo, never sent.
    f.host.calls.clear();
    f.plugin.NotifyParameterChanged(2, 0.1);
    EXPECT_TRUE(f.host.calls.empty());
    EXPECT_NE(f.plugin.GetUndoHistory().GetStep(0).FindValue(2), nullptr);

    // While the plug-in sends, nothing is sent again or recorded.
    {
        YAudioPluginBase::YSendingHold sending(f.plugin);
        f.plugin.NotifyParameterChanged(1, 0.9);
    }
    EXPECT_TRUE(f.host.calls.empty());
    EXPECT_EQ(f.plugin.GetUndoHistory().GetStep(0).FindValue(1), nullptr);

    // A touch every 500 ms keeps one gesture; the first tick more than a second after the last
    // touch ends it.
    f.host.calls.clear();
    for (int32_t i = 0; i < 4; ++i)
    {
        f.plugin.NotifyParameterChanged(1, 0.1 * (i + 1));
        f.clock.Advance(500);
        RunGuiTick();
    }
    EXPECT_EQ(f.host.calls.front(), "begin 1");
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "begin 1"), 1);
    EXPECT_TRUE(f.host.IsTouched(1));
    f.clock.Advance(501);
    RunGuiTick();
    EXPECT_FALSE(f.host.IsTouched(0));
    EXPECT_FALSE(f.host.IsTouched(1));
    EXPECT_EQ(f.host.calls.back(), "end 1");
}

using SentValues = std::vector<std::pair<int32_t, double>>;

SentValues Sent(const RecordingInterface& host)
{
    SentValues sent;
    for (const RecordingInterface::Edit& edit : host.performed)
        sent.emplace_back(edit.index, edit.value);
    return sent;
}

// A MIDI-controlled change of parameter 1 inside the block loop, which the next GUI tick relays.
void EditOnTheAudioThread(Fixture& f, double value)
{
    int32_t limit = 1024;
    f.plugin.InterpolationPrepare(64, limit, 64);
    f.plugin.Parameter(1).SetNormalizedValue(value);
    f.plugin.Parameter(1).NotifyValueChanged(true, false, false);
    f.plugin.InterpolationProcess(64, limit);
    f.plugin.InterpolationFinish();
}

// The host holds the value it set, whichever way the value reaches the parameter: an edit back to
// the value the plug-in sent before reaches the host, in the editor or on the audio thread, and
// its undo step gives the host's value back.
TEST(YAudioPluginAutomationTest, AnEditAfterAHostChangeReachesTheHostAndUndoesToTheHostsValue)
{
    constexpr double kSent = 0.8;
    constexpr double kHostValue = 0.3;
    struct Case
    {
        const char* name;
        std::function<void(Fixture&)> hostChange;
        bool editOnAudioThread;
    };
    const Case cases[] = {
        {"at once", [](Fixture& f) { f.plugin.SetParameterFromHost(0, 1, kHostValue); }, false},
        {"at its offset",
         [](Fixture& f) {
             f.plugin.SetParameterFromHost(100, 1, kHostValue);
             f.RunBlock(128);
         },
         false},
        {"kept for the next block",
         [](Fixture& f) {
             {
                 test::LockHeldElsewhere busy(f.plugin.GetParameterLock());
                 f.plugin.SetParameterFromHost(10, 1, kHostValue);
             }
             f.RunBlock(64);
         },
         false},
        {"then an edit on the audio thread", [](Fixture& f) { f.plugin.SetParameterFromHost(0, 1, kHostValue); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        test::EditInTheEditor(f.plugin, 1, kSent);
        f.RunBlock(64);
        c.hostChange(f);
        ASSERT_DOUBLE_EQ(f.plugin.Parameter(1).GetNormalizedValue(), kHostValue);
        f.host.performed.clear();
        if (c.editOnAudioThread)
        {
            EditOnTheAudioThread(f, kSent);
            f.clock.Advance(1);
            RunGuiTick();
        }
        else
        {
            test::EditInTheEditor(f.plugin, 1, kSent);
        }
        EXPECT_EQ(Sent(f.host), (SentValues{{1, kSent}}));
        f.plugin.Undo();
        EXPECT_DOUBLE_EQ(f.plugin.Parameter(1).GetNormalizedValue(), kHostValue);
        EXPECT_EQ(Sent(f.host), (SentValues{{1, kSent}, {1, kHostValue}}));
    }
}

// Whichever of a host change and an edit came last, the host ends holding the value the plug-in
// plays: a host value still waiting for the next block gives way to a later edit, and an edit of
// the audio thread relayed after a later change does not leave its older value with the host.
TEST(YAudioPluginAutomationTest, TheHostEndsHoldingWhatThePluginPlaysWhicheverCameLast)
{
    constexpr double kAudioEdit = 0.7;
    constexpr double kEdit = 0.8;
    constexpr double kHostValue = 0.3;
    struct Case
    {
        const char* name;
        std::function<void(Fixture&)> steps;
        double played;
    };
    const Case cases[] = {
        {"a host value kept for the next block, then an edit",
         [](Fixture& f) {
             {
                 test::LockHeldElsewhere busy(f.plugin.GetParameterLock());
                 f.plugin.SetParameterFromHost(0, 1, kHostValue);
             }
             test::EditInTheEditor(f.plugin, 1, kEdit);
             f.RunBlock(64);
         },
         kEdit},
        {"an edit on the audio thread, then a host change before the tick",
         [&](Fixture& f) {
             EditOnTheAudioThread(f, kAudioEdit);
             f.plugin.SetParameterFromHost(0, 1, kHostValue);
             f.clock.Advance(1);
             RunGuiTick();
         },
         kHostValue},
        {"an edit on the audio thread, then an editor edit before the tick",
         [&](Fixture& f) {
             EditOnTheAudioThread(f, kAudioEdit);
             test::EditInTheEditor(f.plugin, 1, kEdit);
             f.clock.Advance(1);
             RunGuiTick();
         },
         kEdit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.host.performed.clear();
        c.steps(f);
        EXPECT_DOUBLE_EQ(f.plugin.Parameter(1).GetNormalizedValue(), c.played);
        // What the host holds: its own value, or the last one it was sent after it.
        double held = kHostValue;
        for (const RecordingInterface::Edit& edit : f.host.performed)
            if (edit.index == 1)
                held = edit.value;
        EXPECT_DOUBLE_EQ(held, c.played);
    }
}

TEST(YAudioPluginAutomationTest, SendAllAutomationSendsWhatTheHostMissedAndEndsGestures)
{
    Fixture f;
    f.plugin.Parameter(0).Flags |= YParameter::kSentWithAll;
    f.plugin.Parameter(1).Flags |= YParameter::kSentWithAll;
    f.plugin.Parameter(0).SetNormalizedValue(0.25);
    f.plugin.Parameter(2).Flags &= ~uint32_t(YParameter::kSentWithAll);
    f.plugin.Parameter(2).SetNormalizedValue(0.25);
    f.host.BeginTouch(2);
    f.host.calls.clear();
    f.plugin.SendAllAutomation();
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"perform 0", "end 2"}));
    EXPECT_EQ(f.host.GetTouchedCount(), 0);
    EXPECT_EQ(f.plugin.GetSendingCount(), 0);
    f.host.calls.clear();
    f.plugin.SendAllAutomation();
    EXPECT_TRUE(f.host.calls.empty());
}

TEST(YAudioPluginAutomationTest, GesturesOfControls)
{
    Fixture f;
    YParameterGesture press{nullptr, YParameterGesture::kPress, 0};
    f.plugin.TouchAutomation(1, press);
    EXPECT_TRUE(f.host.IsTouched(1));
    YParameterGesture release{nullptr, YParameterGesture::kRelease, 0};
    f.plugin.TouchAutomation(1, release);
    EXPECT_FALSE(f.host.IsTouched(1));

    struct Case
    {
        bool modifierMode;
        uint8_t modifiers;
        bool handles;
        int32_t menus;
        int32_t type;
    };
    const Case cases[] = {
        {false, 0, true, 1, YParameterGesture::kHandled},
        {false, 0, false, 1, YParameterGesture::kContextRequest},
        {false, 0x10, true, 0, YParameterGesture::kContextRequest},
        {true, 0, true, 0, YParameterGesture::kContextRequest},
        {true, 0x40, true, 1, YParameterGesture::kHandled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.modifiers) + (c.modifierMode ? 1000 : 0));
        GetContextClickModifierMode() = c.modifierMode;
        f.plugin.menus.clear();
        f.plugin.menuHandles = c.handles;
        YParameterGesture context{nullptr, YParameterGesture::kContextRequest, c.modifiers};
        f.plugin.TouchAutomation(2, context);
        EXPECT_EQ(int32_t(f.plugin.menus.size()), c.menus);
        EXPECT_EQ(context.type, c.type);
    }
    GetContextClickModifierMode() = false;
}

TEST(YAudioPluginAutomationTest, AudioThreadChangesReachTheHostOnTheGuiTick)
{
    Fixture f;
    int32_t limit = 1024;
    {
        test::YRealtimeChecker checker;
        f.plugin.InterpolationPrepare(64, limit, 64);
        f.plugin.NotifyParameterChanged(0, 0.9);
        f.plugin.SetParameterEdited(32, 1, 0.1);
        f.plugin.InterpolationProcess(32, limit);
        f.plugin.InterpolationProcess(32, limit);
        f.plugin.InterpolationFinish();
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(f.host.calls.empty());
    EXPECT_DOUBLE_EQ(f.plugin.Applied(1), 0.1);
    f.clock.Advance(1);
    RunGuiTick();
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"begin 0", "perform 0"}));
    ASSERT_EQ(f.plugin.GetUndoHistory().GetCount(), 1);
    EXPECT_DOUBLE_EQ(f.plugin.GetUndoHistory().GetStep(0).FindValue(0)->value, 0.5);
}

TEST(YAudioPluginAutomationTest, JumpAfterALoadSkipsTheRamps)
{
    Fixture f;
    f.plugin.SetParameterFromHost(500, 0, 1.0);
    f.plugin.stateBitsC |= YAudioPluginBase::kJumpOnNextBlock;
    f.RunBlock(64);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 1.0);
    EXPECT_TRUE(f.plugin.GetAutomationQueue().IsEmpty());
}

TEST(YAudioPluginAutomationTest, MIDIEventsAreScaledAndNeverWaitOnTheBlockThread)
{
    Fixture f;
    f.plugin.SetEventTiming(88200.0, 2, 12);
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    f.plugin.ScheduleMIDIEvent(10, noteOn);
    ASSERT_EQ(f.plugin.GetMIDIQueue().GetCount(), 1);
    EXPECT_EQ(f.plugin.GetMIDIQueue()[0].position, 32);

    // The block thread only tries the parameter lock.
    f.RunBlock(16);
    {
        test::LockHeldElsewhere busyLock(f.plugin.GetParameterLock());
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 1000; ++i)
            f.plugin.ScheduleMIDIEvent(i % 64, noteOn);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(f.plugin.GetMIDIQueue().GetCount(), 1);
}

// A cleared table's records hear nothing until the next build; the build takes back the records
// of the parameters it had, a parameter that went meanwhile loses its record safely and one that
// came gets a new one, and every parameter reaches the host once, under its new index.
TEST(YAudioPluginAutomationTest, ARebuiltTableHearsEachParameterOnceAndAClearedOneHearsNothing)
{
    Fixture f;
    const auto change = [&](YParameter& parameter, double value) {
        parameter.SetNormalizedValue(value);
        parameter.NotifyValueChanged(true, true, false);
    };
    const auto performedOn = [&](int32_t index) {
        return std::count(f.host.calls.begin(), f.host.calls.end(), "perform " + std::to_string(index));
    };
    f.plugin.ClearParameters();
    change(f.plugin.Parameter(1), 0.8);
    EXPECT_TRUE(f.host.calls.empty());

    // "P0" goes and a new "P3" comes while the table is cleared.
    f.plugin.RemoveOwnedParameter(&f.plugin.Parameter(0));
    f.plugin.parameters[0].reset();
    auto added = std::make_unique<YNumberParameter>();
    added->property.SetRange(0.0, 1.0);
    added->Setup(&f.plugin, YString("P3"), YString("P3"), YTinyString());
    f.plugin.parameters[0] = std::move(added);

    int32_t tableSize = 0;
    for (int32_t round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        f.plugin.UpdateParameterList(true);
        if (round == 0)
            tableSize = f.plugin.GetParameterCount();
        EXPECT_EQ(f.plugin.GetParameterCount(), tableSize);
        for (const std::unique_ptr<YNumberParameter>& parameter : f.plugin.parameters)
        {
            const int32_t index = f.plugin.GetParameterIndex(parameter.get());
            ASSERT_GE(index, 0);
            EXPECT_EQ(f.plugin.GetRecord(index).parameter, parameter.get());
            EXPECT_EQ(parameter->GetTableRecordCount(), 1) << index;
            f.host.calls.clear();
            change(*parameter, 0.1 + 0.2 * index / tableSize + 0.05 * round);
            EXPECT_EQ(performedOn(index), 1) << index;
            EXPECT_EQ(std::count_if(f.host.calls.begin(), f.host.calls.end(),
                                    [](const std::string& call) { return call.rfind("perform", 0) == 0; }),
                      1)
                << index;
        }
        f.plugin.ClearParameters();
    }
}

// A host change that comes while the table is built (from a host thread while blocks run) waits
// for the next block, and the host holds it: the build records the built values as the host's
// everywhere else. Before, the build recorded the parameter's older value over it, so the change
// played while the plug-in took the host to hold the older one, and an edit back to that value
// never reached the host.
TEST(YAudioPluginAutomationTest, AHostChangeKeptWhileTheTableIsBuiltIsWhatTheHostHolds)
{
    // Reading its value (as the build does, in table order) lets a host thread set another
    // parameter once.
    struct ReadHook final : YNumberParameter
    {
        double GetNormalizedValue() const override
        {
            if (std::function<void()> run = std::exchange(onRead, nullptr))
                run();
            return YNumberParameter::GetNormalizedValue();
        }
        mutable std::function<void()> onRead;
    };
    Fixture f;
    const auto make = [&f](std::unique_ptr<YNumberParameter> parameter, const char* name) -> YNumberParameter& {
        parameter->property.SetRange(0.0, 1.0);
        parameter->property.SetDefault(0.5);
        parameter->Setup(&f.plugin, YString(name), YString(name), YTinyString());
        f.plugin.parameters.push_back(std::move(parameter));
        return *f.plugin.parameters.back();
    };
    f.plugin.ClearParameters();
    auto& hook = static_cast<ReadHook&>(make(std::make_unique<ReadHook>(), "Hook"));
    YNumberParameter& target = make(std::make_unique<YNumberParameter>(), "Target");
    constexpr double kHostSet = 0.875;
    int32_t index = -1;
    hook.onRead = [&] {
        std::thread([&] {
            index = f.plugin.GetParameterIndex(&target);
            f.plugin.SetParameterFromHost(0, index, kHostSet);
        }).join();
    };
    f.plugin.UpdateParameterList(true);
    ASSERT_GT(index, f.plugin.GetParameterIndex(&hook));
    double kept = 0.0;
    ASSERT_TRUE(f.plugin.GetKeptHostValue(index, kept));
    EXPECT_DOUBLE_EQ(f.plugin.GetHostValue(index), kHostSet);
    f.RunBlock(64);
    EXPECT_DOUBLE_EQ(target.GetNormalizedValue(), kHostSet);
    EXPECT_DOUBLE_EQ(f.plugin.GetHostValue(index), kHostSet);
    f.host.performed.clear();
    test::EditInTheEditor(f.plugin, index, 0.5);
    ASSERT_EQ(f.host.performed.size(), 1u);
    EXPECT_EQ(f.host.performed[0].index, index);
    EXPECT_DOUBLE_EQ(f.host.performed[0].value, 0.5);
}

// The host's answer to a change clears and rebuilds the table, and another plug-in's table takes
// the parameter in: the change was heard once, and the next one reaches the host once through the
// rebuilt table (its record taken back) while the record made meanwhile hears that one only.
TEST(YAudioPluginAutomationTest, ATableRebuiltWhileItsParameterIsHeardHearsTheNextChangeOnce)
{
    Fixture f;
    Fixture other(1);
    YParameter& parameter = f.plugin.Parameter(1);
    const int32_t index = f.plugin.GetParameterIndex(&parameter);
    const auto performedOn = [&](int32_t at) {
        return std::count(f.host.calls.begin(), f.host.calls.end(), "perform " + std::to_string(at));
    };
    int32_t answers = 0;
    f.host.onPerform = [&](int32_t) {
        if (answers++ != 0)
            return;
        f.plugin.ClearParameters();
        f.plugin.UpdateParameterList(true);
        other.plugin.ClearParameters();
        other.plugin.AddOwnedParameter(&parameter);
        other.plugin.UpdateParameterList(true);
        // A record that heard this change now would find a value its host was not told.
        parameter.SetNormalizedValue(0.6);
    };
    parameter.SetNormalizedValue(0.8);
    parameter.NotifyValueChanged(true, true, false);
    EXPECT_EQ(performedOn(index), 1);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(other.host.calls.empty()) << "a record made during a change heard it";
    ASSERT_EQ(parameter.GetTableRecordCount(), 2);

    f.host.calls.clear();
    other.host.calls.clear();
    parameter.SetNormalizedValue(0.3);
    parameter.NotifyValueChanged(true, true, false);
    EXPECT_EQ(performedOn(f.plugin.GetParameterIndex(&parameter)), 1);
    EXPECT_EQ(std::count(other.host.calls.begin(), other.host.calls.end(),
                         "perform " + std::to_string(other.plugin.GetParameterIndex(&parameter))),
              1);
}

} // namespace
} // namespace corvale
