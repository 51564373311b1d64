#include "hosts/HostsTestSupport.h"
#include "hosts/Vst2TestHost.h"

#include "core/threads/YScopedLock.h"
#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "module/ThreadTestHelpers.h"
#include "module/YModule.h"
#include "module/YGuiTimer.h"
#include "plugin/AutomationTestSupport.h"
#include "support/FakeClock.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

namespace vst2 = platform::vst2;
using test::HostTestPlugin;
using test::MessageBoxCapture;
using test::Vst2TestHost;

constexpr int32_t kUniqueId = vst2::FourCharCode('C', 'o', 'R', 'v');

// The state calls the plug-ins served while a test records them, in the order they were served:
// the calling thread names each call with a letter of its own, and a call notes it whenever it
// stores or loads the global settings (a load does twice), under the message lock, so that a
// call's notes stand side by side and count once.
struct ServedStateCalls
{
    static inline thread_local char caller = '?';

    static void Start()
    {
        const std::lock_guard<std::mutex> hold(lock);
        served.clear();
        recording = true;
    }
    static std::string Stop()
    {
        const std::lock_guard<std::mutex> hold(lock);
        recording = false;
        return served;
    }
    static void Note()
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (recording && (served.empty() || served.back() != caller))
            served.push_back(caller);
    }

private:
    static inline std::mutex lock;
    static inline bool recording = false;
    static inline std::string served;
};

class StateCallsPlugin : public HostTestPlugin
{
public:
    using HostTestPlugin::HostTestPlugin;
    void StoreGlobal(YStoreContext& context) override
    {
        ServedStateCalls::Note();
        HostTestPlugin::StoreGlobal(context);
    }
};

// How the next plug-in is made.
struct PluginRecipe
{
    static inline int32_t parameterCount = 4;
    static inline std::string lastName;
    static inline uint8_t pluginFlags = 0;
    static inline HostTestPlugin* last = nullptr;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        auto* plugin = new StateCallsPlugin(record, parameterCount);
        plugin->lastName = lastName;
        plugin->options.pluginFlags |= pluginFlags;
        last = plugin;
        return plugin;
    }
};

vst2::Effect* TestEntry(vst2::HostCallback callback)
{
    return CreateVST2Effect(callback, "Corvale", "Reverb", kUniqueId);
}

class YAudioPluginVST2AdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = SetProductPluginFactory(&PluginRecipe::Create);
        PluginRecipe::parameterCount = 4;
        PluginRecipe::lastName.clear();
        PluginRecipe::pluginFlags = 0;
        PluginRecipe::last = nullptr;
        modulesBefore = YModuleCount();
    }
    void TearDown() override
    {
        host.Close();
        SetProductPluginFactory(previous);
        EXPECT_EQ(YModuleCount(), modulesBefore);
        EXPECT_FALSE(YHostMessageThread::IsRunning());
    }

    YAudioPluginVST2Adapter& Open()
    {
        vst2::Effect* effect = host.Open(&TestEntry);
        EXPECT_NE(effect, nullptr);
        return *YAudioPluginVST2Adapter::FromEffect(effect);
    }

    YProductPluginFactory previous = nullptr;
    int32_t modulesBefore = 0;
    Vst2TestHost host;
};

TEST_F(YAudioPluginVST2AdapterTest, TheEffectRecordDescribesThePlugin)
{
    YAudioPluginVST2Adapter& adapter = Open();
    const vst2::Effect& effect = *host.effect;
    EXPECT_EQ(effect.magic, vst2::kEffectMagic);
    EXPECT_EQ(effect.numPrograms, 1);
    EXPECT_EQ(effect.numParams, 4);
    EXPECT_EQ(effect.numInputs, 2);
    EXPECT_EQ(effect.numOutputs, 2);
    EXPECT_EQ(effect.uniqueID, 0x436F5276);
    EXPECT_EQ(effect.version, 1);
    // Replacing and chunks; no editor, no double precision, not an instrument.
    EXPECT_EQ(effect.flags, vst2::kFlagCanReplacing | vst2::kFlagProgramChunks);
    EXPECT_EQ(effect.processDoubleReplacing, nullptr);
    EXPECT_EQ(host.Dispatch(vst2::kEffGetPlugCategory), vst2::kCategoryUnknown);
    EXPECT_EQ(host.Dispatch(vst2::kEffGetVstVersion), 2400);
    EXPECT_EQ(host.Dispatch(vst2::kEffGetVendorVersion), 0x30100);
    EXPECT_EQ(host.GetText(vst2::kEffGetVendorString), "Quenfold");
    EXPECT_EQ(host.GetText(vst2::kEffGetEffectName), "Corvale");
    EXPECT_EQ(host.GetText(vst2::kEffGetProductString), "Corvale");
    // The editor calls answer nothing.
    void* rectangle = &adapter;
    EXPECT_EQ(host.Dispatch(vst2::kEffEditGetRect, 0, 0, &rectangle), 0);
    EXPECT_EQ(rectangle, nullptr);
    EXPECT_EQ(host.Dispatch(vst2::kEffEditOpen), 0);
    EXPECT_EQ(adapter.GetAttachedPlugin()->GetHostTexts()[0], YString("VST"));
    EXPECT_TRUE(YHostMessageThread::IsRunning());
}

TEST_F(YAudioPluginVST2AdapterTest, AHostThatKnowsNoVersionGetsNothing)
{
    host.version = 0;
    EXPECT_EQ(host.Open(&TestEntry), nullptr);
    EXPECT_EQ(YModuleCount(), modulesBefore);
    EXPECT_EQ(PluginRecipe::last, nullptr);
}

TEST_F(YAudioPluginVST2AdapterTest, TheHostsProductNameEndsAtItsLastByteAndNamesTheOfflineRule)
{
    struct Case
    {
        std::string name;
        bool trusted;
    };
    const Case cases[] = {{std::string(300, 'h'), true}, {"DREAM II", false}, {"Dream II Pro", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.substr(0, 20));
        Vst2TestHost other;
        other.productName = c.name;
        other.processLevel = vst2::kProcessLevelOffline;
        auto* adapter = YAudioPluginVST2Adapter::FromEffect(other.Open(&TestEntry));
        ASSERT_NE(adapter, nullptr);
        const YString& name = adapter->GetAttachedPlugin()->GetHostTexts()[1];
        EXPECT_EQ(name.GetLength(), std::min<int32_t>(int32_t(c.name.size()), 255));
        EXPECT_EQ(adapter->IsOfflineLevelTrusted(), c.trusted);
        other.Start(48000.0f, 256);
        EXPECT_EQ(adapter->GetAttachedPlugin()->IsRenderingOffline(), c.trusted);
        other.Close();
    }
    Vst2TestHost::Current() = &host;
}

TEST_F(YAudioPluginVST2AdapterTest, PinsAreNamedPerBusChannel)
{
    YAudioPluginVST2Adapter& adapter = Open();
    EXPECT_EQ(adapter.GetChannelsPerBus(), 2);
    vst2::PinProperties pin{};
    std::memcpy(pin.shortLabel, "keep", 5);
    ASSERT_EQ(host.Dispatch(vst2::kEffGetInputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "In 2");
    EXPECT_EQ(pin.flags, vst2::kPinIsActive | vst2::kPinIsStereo);
    EXPECT_EQ(pin.arrangementType, vst2::kArrangementStereo);
    EXPECT_STREQ(pin.shortLabel, "keep");
    ASSERT_EQ(host.Dispatch(vst2::kEffGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Out 1");
    EXPECT_EQ(host.Dispatch(vst2::kEffGetInputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(host.Dispatch(vst2::kEffGetOutputProperties, -1, 0, &pin), 0);
}

// The calls that touch only what the instance fixed at construction (its pins, the programs it
// has not) or the block size record answer while another host thread holds the message lock for a
// long state call, of this instance or another: they never queue behind it.
TEST_F(YAudioPluginVST2AdapterTest, InstanceOnlyCallsNeverWaitForTheMessageLock)
{
    Open();
    std::future<std::string> answers;
    {
        test::LockHeldElsewhere stateCall(YHostMessageThread::GetLock());
        answers = std::async(std::launch::async, [this] {
            vst2::PinProperties pin{};
            host.Dispatch(vst2::kEffGetInputProperties, 0, 0, &pin);
            std::string seen = pin.label;
            host.Dispatch(vst2::kEffGetOutputProperties, 1, 0, &pin);
            seen += std::string(",") + pin.label;
            vst2::SpeakerArrangement arrangement{};
            vst2::SpeakerArrangement* input = &arrangement;
            vst2::SpeakerArrangement* output = &arrangement;
            host.Dispatch(vst2::kEffGetSpeakerArrangement, 0, intptr_t(&input), &output);
            seen += input == nullptr && output == nullptr ? ",none" : ",some";
            vst2::MidiKeyName key{};
            seen += "," + std::to_string(host.Dispatch(vst2::kEffGetMidiKeyName, 0, 0, &key));
            host.Dispatch(vst2::kEffSetBlockSize, 0, 512);
            host.Dispatch(vst2::kEffSetProgram, 0, 0);
            host.Dispatch(vst2::kEffOpen);
            return seen;
        });
        EXPECT_EQ(answers.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    EXPECT_EQ(answers.get(), "In 1,Out 2,none,0");
}

TEST_F(YAudioPluginVST2AdapterTest, SpeakerArrangementsChangeTheHostChannels)
{
    YAudioPluginVST2Adapter& adapter = Open();
    host.Start(48000.0f, 64);
    vst2::SpeakerArrangement input{};
    vst2::SpeakerArrangement output{};
    // More inputs than declared: refused, nothing changes.
    input.numChannels = 3;
    output.numChannels = 2;
    EXPECT_EQ(host.Dispatch(vst2::kEffSetSpeakerArrangement, 0, intptr_t(&input), &output), 0);
    EXPECT_EQ(adapter.GetHostInputChannels(), 2);
    // An output of no channels still keeps one.
    input.numChannels = 2;
    output.numChannels = 0;
    EXPECT_EQ(host.Dispatch(vst2::kEffSetSpeakerArrangement, 0, intptr_t(&input), &output), 1);
    EXPECT_EQ(adapter.GetHostOutputChannels(), 1);

    // Mono on both sides: both plug-in channels read the one input and write the one output.
    input.numChannels = 1;
    output.numChannels = 1;
    EXPECT_EQ(host.Dispatch(vst2::kEffSetSpeakerArrangement, 0, intptr_t(&input), &output), 1);
    host.Dispatch(vst2::kEffMainsChanged, 0, 1);
    std::vector<float> in(64), out(64, 9.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i) * 0.01f;
    float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    PluginRecipe::last->gain = 0.5f;
    host.Process(inputs, outputs, 64);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], in[i] * 0.5f);

    vst2::SpeakerArrangement* inputPointer = &input;
    vst2::SpeakerArrangement* outputPointer = &output;
    EXPECT_EQ(host.Dispatch(vst2::kEffGetSpeakerArrangement, 0, intptr_t(&inputPointer), &outputPointer), 0);
    EXPECT_EQ(inputPointer, nullptr);
    EXPECT_EQ(outputPointer, nullptr);
}

TEST_F(YAudioPluginVST2AdapterTest, SampleRatesOfOneHundredOrLessStayWithTheAdapter)
{
    YAudioPluginVST2Adapter& adapter = Open();
    host.Start(48000.0f, 64);
    host.Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, 100.0f);
    EXPECT_EQ(adapter.GetAttachedPlugin()->GetHostSampleRate(), 48000.0);
    host.Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, 100.5f);
    EXPECT_EQ(adapter.GetAttachedPlugin()->GetHostSampleRate(), 100.5);
}

TEST_F(YAudioPluginVST2AdapterTest, HostValuesAreClampedAndQueriesStayInRange)
{
    PluginRecipe::lastName = "A Parameter Name Of Exactly Forty Letters";
    Open();
    host.SetParameter(3, 1.5f);
    EXPECT_EQ(host.GetParameter(3), 1.0f);
    host.SetParameter(3, -0.25f);
    EXPECT_EQ(host.GetParameter(3), 0.0f);
    host.SetParameter(2, std::nanf(""));
    EXPECT_EQ(host.GetParameter(2), 0.5f);
    EXPECT_EQ(host.GetParameter(-1), 0.0f);
    EXPECT_EQ(host.GetParameter(4), 0.0f);

    EXPECT_EQ(host.GetText(vst2::kEffGetParamName, 0), "P0");
    const std::string longName = host.GetText(vst2::kEffGetParamName, 3);
    EXPECT_FALSE(longName.empty());
    EXPECT_LE(longName.size(), 24u);
    EXPECT_FALSE(host.GetText(vst2::kEffGetParamDisplay, 1).empty());
    EXPECT_LE(host.GetText(vst2::kEffGetParamDisplay, 1).size(), 24u);
    EXPECT_LE(host.GetText(vst2::kEffGetParamLabel, 1).size(), 24u);
    for (int32_t opcode : {vst2::kEffGetParamName, vst2::kEffGetParamDisplay, vst2::kEffGetParamLabel})
    {
        EXPECT_EQ(host.GetText(opcode, -1), "");
        EXPECT_EQ(host.GetText(opcode, 4), "");
    }
    EXPECT_EQ(host.Dispatch(vst2::kEffCanBeAutomated, 3), 1);
    EXPECT_EQ(host.Dispatch(vst2::kEffCanBeAutomated, 4), 0);
    EXPECT_EQ(host.GetText(vst2::kEffGetProgramName), "");
}

TEST_F(YAudioPluginVST2AdapterTest, QueriesNeverWaitAndAnswerWhatWasLastShownWhileTheTableIsBusy)
{
    YAudioPluginVST2Adapter& adapter = Open();
    YAudioPlugin& plugin = *adapter.GetAttachedPlugin();
    {
        // The block waits for the parameter lock; the queries answer without it.
        test::LockHeldElsewhere gui(plugin.GetParameterLock());
        EXPECT_EQ(host.GetParameter(0), 0.5f);
        EXPECT_EQ(host.GetText(vst2::kEffGetParamName, 0), "P0");
        EXPECT_EQ(host.GetText(vst2::kEffGetParamDisplay, 0), "0.50");
    }
    host.SetParameter(1, 0.75f);
    {
        // A host's save (or a load, a rebuild) holds the table: the values and texts last shown
        // answer at once, on any thread; a text never shown is empty.
        test::LockHeldElsewhere save(plugin.GetTableLock());
        const auto queries = [&] {
            test::YRealtimeChecker checker;
            EXPECT_EQ(host.GetParameter(0), 0.5f);
            EXPECT_EQ(host.GetParameter(1), 0.75f);
            EXPECT_EQ(host.GetParameter(3), 0.5f);
            EXPECT_EQ(host.GetText(vst2::kEffGetParamName, 0), "P0");
            EXPECT_EQ(host.GetText(vst2::kEffGetParamDisplay, 0), "0.50");
            EXPECT_EQ(host.GetText(vst2::kEffGetParamName, 2), "");
            EXPECT_EQ(checker.GetBlockingCallCount(), 0);
        };
        std::thread other(queries);
        other.join();
        // The same from the thread blocks run on.
        std::vector<float> left(32), right(32);
        float* channels[2] = {left.data(), right.data()};
        host.Start(48000.0f, 32);
        host.Process(channels, channels, 32);
        queries();
    }
    EXPECT_EQ(host.GetParameter(1), 0.75f);
    EXPECT_EQ(host.GetText(vst2::kEffGetParamName, 2), "P2");
}

TEST_F(YAudioPluginVST2AdapterTest, TextsAreShortenedForHostBuffers)
{
    struct Case
    {
        const char* name;
        const char* shown;
    };
    const Case programs[] = {{"Factory~Warm Hall", "Warm Hall"},
                             {"a~b~c", "c"},
                             {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw"},
                             {"ends~", ""}};
    for (const Case& c : programs)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YAudioPluginVST2Adapter::ShortenProgramName(YString(c.name)), YString(c.shown));
    }
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    YAudioPluginVST2Adapter::CopyTextToHost(YString("Quenfold Corvale"), buffer, 6);
    EXPECT_STREQ(buffer, "Quenfo");
    EXPECT_EQ(buffer[7], 'x');
}

TEST_F(YAudioPluginVST2AdapterTest, CapabilitiesFollowTheMIDIFlags)
{
    struct Case
    {
        const char* text;
        intptr_t plain;
        intptr_t withMidi;
    };
    const Case cases[] = {{"receiveVstMidiEvent", -1, 1}, {"receiveVstEvents", -1, 1}, {"sendVstMidiEvents", -1, 1},
                          {"sendVstEvent", -1, 1},        {"canMono", 1, 1},           {"receiveVstTimeInfo", 1, 1},
                          {"plugAsSend", 1, 1},           {"bypass", -1, -1},          {"Bypass", 0, 0},
                          {"offline", 0, 0}};
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // Every plug-in takes MIDI once its features exist; the plain pass takes the flag away.
        PluginRecipe::pluginFlags = YPluginOptions::kEmitsMIDI;
        Open();
        if (pass == 0)
            PluginRecipe::last->options.pluginFlags &= uint8_t(~(YPluginOptions::kTakesMIDIInput | YPluginOptions::kEmitsMIDI));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(host.Dispatch(vst2::kEffCanDo, 0, 0, const_cast<char*>(c.text)), pass == 0 ? c.plain : c.withMidi);
        }
        host.Dispatch(vst2::kEffMainsChanged, 0, 1);
        EXPECT_EQ(host.wantMidi, pass);
        host.Close();
    }
}

// A tick of the message thread that calls the host (here an edit's automation) gives the message
// lock back for the call: another host thread may enter the plug-in meanwhile instead of blocking
// the host's callback for ever.
TEST_F(YAudioPluginVST2AdapterTest, TheMessageThreadCallsTheHostWithoutItsLock)
{
    YAudioPluginVST2Adapter& adapter = Open();
    std::atomic<int32_t> lockFreeDuringCall{-1};
    host.onAutomate = [&](int32_t, float) {
        bool taken = false;
        std::thread other([&taken] {
            YLockable& lock = YHostMessageThread::GetLock();
            taken = lock.Lock(false, true, false);
            if (taken)
                lock.Unlock(true);
        });
        other.join();
        lockFreeDuringCall = taken ? 1 : 0;
    };
    struct VstEditOnTick final : YGuiTimer
    {
        YAudioPluginVST2Adapter* adapter = nullptr;
        bool done = false;
        void OnTimer() override
        {
            if (!done)
                adapter->PerformEdit(1, 0.3);
            done = true;
            StopTimer();
        }
    } timer;
    timer.adapter = &adapter;
    {
        YScopedLock hold(YHostMessageThread::GetLock());
        timer.StartTimer(1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lockFreeDuringCall.load() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        YScopedLock hold(YHostMessageThread::GetLock());
        timer.StopTimer();
        host.onAutomate = nullptr;
    }
    EXPECT_EQ(lockFreeDuringCall.load(), 1);
}

TEST_F(YAudioPluginVST2AdapterTest, OnlyTheEchoOfTheSentParameterIsDropped)
{
    YAudioPluginVST2Adapter& adapter = Open();
    host.onAutomate = [&](int32_t index, float) {
        host.SetParameter(index, 0.9f); // the echo
        host.SetParameter(index == 1 ? 2 : 1, 0.8f); // another parameter meanwhile
    };
    adapter.PerformEdit(1, 0.3);
    ASSERT_EQ(host.automations.size(), 1u);
    EXPECT_EQ(host.automations[0].index, 1);
    EXPECT_FLOAT_EQ(host.automations[0].value, 0.3f);
    EXPECT_EQ(host.GetParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(host.GetParameter(2), 0.8f);
    host.onAutomate = nullptr;
    // After the send the host reaches the parameter again.
    host.SetParameter(1, 0.7f);
    EXPECT_FLOAT_EQ(host.GetParameter(1), 0.7f);

    adapter.BeginEdit(2);
    adapter.EndEdit(2);
    ASSERT_EQ(host.gestures.size(), 2u);
    EXPECT_EQ(host.gestures[0], std::make_pair('b', 2));
    EXPECT_EQ(host.gestures[1], std::make_pair('e', 2));
    const int32_t updates = host.displayUpdates;
    adapter.UpdateParameterNames();
    adapter.NotifyPresetChanged();
    EXPECT_EQ(host.displayUpdates, updates + 2);
    const int32_t changes = host.ioChanged;
    adapter.ReportLatency(77);
    EXPECT_EQ(host.effect->initialDelay, 77);
    EXPECT_EQ(host.ioChanged, changes + 1);
}

// The value the host sets is the one it holds: an edit in the editor back to the value the
// plug-in sent last reaches the host, and undoing it gives the host's value back, to the
// plug-in and the host alike.
TEST_F(YAudioPluginVST2AdapterTest, AnEditAfterAHostSetReachesTheHostAndUndoesToTheHostsValue)
{
    YAudioPluginVST2Adapter& adapter = Open();
    YAudioPlugin& plugin = *adapter.GetAttachedPlugin();
    const double hostValue = double(0.3f);
    struct Case
    {
        const char* name;
        double edited;
    };
    // The default, which the plug-in announced with its table; then a value it sent itself.
    const Case cases[] = {{"default value", 0.5}, {"typed value", 0.8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::EditInTheEditor(plugin, 1, c.edited);
        host.SetParameter(1, float(hostValue));
        ASSERT_NEAR(plugin.GetParameter(1)->GetNormalizedValue(), hostValue, 1e-12);
        host.automations.clear();
        test::EditInTheEditor(plugin, 1, c.edited);
        ASSERT_EQ(host.automations.size(), 1u);
        EXPECT_EQ(host.automations[0].index, 1);
        EXPECT_FLOAT_EQ(host.automations[0].value, float(c.edited));
        plugin.Undo();
        EXPECT_NEAR(plugin.GetParameter(1)->GetNormalizedValue(), hostValue, 1e-12);
        ASSERT_EQ(host.automations.size(), 2u);
        EXPECT_FLOAT_EQ(host.automations[1].value, float(hostValue));
    }
}

// A host set that waits for the next block (a lock busy elsewhere, or blocks running on the host's
// audio thread, which then stops) is the host's value from the moment it arrives: an edit back to
// the value the plug-in sent last reaches the host, its undo gives the host's value back, and the
// blocks after it play what the host holds. Before, the edit sent nothing and undo went to the
// step before the host's set.
TEST_F(YAudioPluginVST2AdapterTest, AHostSetKeptForTheNextBlockIsTheHostsValueFromItsArrival)
{
    test::FakeClock clock;
    YAudioPluginVST2Adapter& adapter = Open();
    YAudioPlugin& plugin = *adapter.GetAttachedPlugin();
    host.Start(48000.0f, 64);
    // A sound, so that the plug-in never sleeps through a block.
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    const auto process = [&] {
        std::fill(left.begin(), left.end(), 0.25f);
        std::fill(right.begin(), right.end(), 0.25f);
        host.Process(channels, channels, 64);
    };
    const double hostValue = double(0.3f);
    const double edited = 0.8;
    struct Case
    {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"the parameter lock busy",
         [&] {
             test::LockHeldElsewhere busy(plugin.GetParameterLock());
             host.SetParameter(1, float(hostValue));
         }},
        {"blocks running on another thread",
         [&] {
             std::thread(process).join();
             host.SetParameter(1, float(hostValue));
             // The host's audio stops before the next edit.
             clock.Advance(2000);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::EditInTheEditor(plugin, 1, edited);
        {
            // No GUI tick of the message thread until the edit: once no block runs, it applies
            // what is kept.
            YScopedLock messageHold(YHostMessageThread::GetLock());
            c.set();
            double kept = 0.0;
            ASSERT_TRUE(plugin.GetKeptHostValue(1, kept));
            EXPECT_FLOAT_EQ(host.GetParameter(1), float(hostValue));
            host.automations.clear();
            test::EditInTheEditor(plugin, 1, edited);
        }
        ASSERT_EQ(host.automations.size(), 1u);
        EXPECT_FLOAT_EQ(host.automations[0].value, float(edited));
        process();
        EXPECT_NEAR(plugin.GetParameter(1)->GetNormalizedValue(), edited, 1e-12);
        plugin.Undo();
        process();
        EXPECT_NEAR(plugin.GetParameter(1)->GetNormalizedValue(), hostValue, 1e-12);
        ASSERT_EQ(host.automations.size(), 2u);
        EXPECT_FLOAT_EQ(host.automations[1].value, float(hostValue));
        EXPECT_FLOAT_EQ(host.GetParameter(1), float(hostValue));
        clock.Advance(2000);
    }
}

// The host's audio thread runs blocks, then stops without suspending the plug-in, and a host set
// comes while the audio still counts as running: it is kept for a next block that never comes.
// Meanwhile the host's text answers the host's value, as getParameter does; the first GUI tick
// after the running time applies it, so that the parameter, its text and the value the editor's
// control shows are the host's without another block. An edit to the kept value (a switch
// clicked to what the host set) changes what plays: it records its undo step, which goes back to
// what played, and the host is told that. Before, the set waited for ever, the text answered the
// old value, and the edit recorded nothing, so undo went to an older edit.
TEST_F(YAudioPluginVST2AdapterTest, AHostSetKeptAfterTheLastBlockAppliesOnceTheAudioNoLongerRuns)
{
    test::FakeClock clock;
    YAudioPluginVST2Adapter& adapter = Open();
    YAudioPlugin& plugin = *adapter.GetAttachedPlugin();
    host.Start(48000.0f, 64);
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    // Blocks with a sound (so that the plug-in never sleeps through them) on the host's audio
    // thread, past the editor's ramp.
    const auto blocksOnTheAudioThread = [&] {
        std::thread([&] {
            for (int32_t block = 0; block < 20; ++block)
            {
                std::fill(left.begin(), left.end(), 0.25f);
                std::fill(right.begin(), right.end(), 0.25f);
                host.Process(channels, channels, 64);
            }
        }).join();
    };
    const auto tick = [] {
        YScopedLock hold(YHostMessageThread::GetLock());
        RunGuiTick();
    };
    const float hostValue = 0.3f;
    const double played = 0.8;
    constexpr int64_t kSetAfter = 400;
    struct Case
    {
        const char* name;
        int32_t index;
        // Applied at once by its edit, as switches are; else queued or applied by the edit path.
        bool immediate;
    };
    const Case cases[] = {{"a knob", 1, false}, {"a switch", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YParameter& parameter = *plugin.GetParameter(c.index);
        if (c.immediate)
            parameter.Flags |= YParameter::kImmediate;
        const std::string playedText = [&] {
            test::EditInTheEditor(plugin, c.index, played);
            blocksOnTheAudioThread();
            return host.GetText(vst2::kEffGetParamDisplay, c.index);
        }();

        // No block after the set: the first tick past the running time applies it.
        clock.Advance(kSetAfter);
        host.SetParameter(c.index, hostValue);
        tick();
        double kept = 0.0;
        ASSERT_TRUE(plugin.GetKeptHostValue(c.index, kept));
        EXPECT_FLOAT_EQ(host.GetParameter(c.index), hostValue);
        const std::string hostText = host.GetText(vst2::kEffGetParamDisplay, c.index);
        EXPECT_NE(hostText, playedText);
        clock.Advance(YAudioPluginBase::kAudioRunningMilliseconds - kSetAfter);
        tick();
        EXPECT_FALSE(plugin.GetKeptHostValue(c.index, kept));
        EXPECT_NEAR(parameter.GetNormalizedValue(), double(hostValue), 1e-12);
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), double(hostValue), 1e-12);
        EXPECT_NEAR(parameter.GetShownNormalizedValue(), double(hostValue), 1e-12);
        EXPECT_FLOAT_EQ(host.GetParameter(c.index), hostValue);
        EXPECT_EQ(host.GetText(vst2::kEffGetParamDisplay, c.index), hostText);

        // The edit to the kept value, then undo.
        test::EditInTheEditor(plugin, c.index, played);
        blocksOnTheAudioThread();
        clock.Advance(kSetAfter);
        host.SetParameter(c.index, hostValue);
        host.automations.clear();
        test::EditInTheEditor(plugin, c.index, double(hostValue));
        EXPECT_TRUE(host.automations.empty());
        blocksOnTheAudioThread();
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), double(hostValue), 1e-12);
        plugin.Undo();
        blocksOnTheAudioThread();
        EXPECT_NEAR(parameter.GetNormalizedValue(), played, 1e-12);
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), played, 1e-12);
        ASSERT_EQ(host.automations.size(), 1u);
        EXPECT_EQ(host.automations[0].index, c.index);
        EXPECT_FLOAT_EQ(host.automations[0].value, float(played));
        EXPECT_FLOAT_EQ(host.GetParameter(c.index), float(played));
        EXPECT_EQ(host.GetText(vst2::kEffGetParamDisplay, c.index), playedText);
        clock.Advance(2000);
    }
}

// A host that answers the latency report (audioMasterIOChanged) by asking for the state, a value
// and the latency on a thread of its own and waiting for the answers gets them: a set-up tells the
// host once it has given the plug-in's locks and the message lock back. Before, the host's thread
// waited for the set-up, which waited for the host.
TEST_F(YAudioPluginVST2AdapterTest, TheLatencyIsReportedAfterTheSetupHasGivenItsLocksBack)
{
    Open();
    host.Start(48000.0f, 256);
    test::CallBackFromAnotherThread callBack([this] {
        EXPECT_FALSE(host.GetChunk().empty());
        EXPECT_EQ(host.GetParameter(0), 0.5f);
        EXPECT_EQ(host.effect->initialDelay, 0);
    });
    host.onIOChanged = [&callBack] { callBack(); };
    host.Dispatch(vst2::kEffMainsChanged, 0, 1);
    host.Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.onIOChanged = nullptr;
    EXPECT_GE(callBack.Started(), 2);
    EXPECT_EQ(callBack.Answered(), callBack.Started());
}

TEST_F(YAudioPluginVST2AdapterTest, TheChunkRestoresTheStateAndCorruptChunksChangeNothing)
{
    Open();
    host.SetParameter(0, 0.125f);
    host.SetParameter(3, 0.875f);
    const std::vector<uint8_t> saved = host.GetChunk();
    ASSERT_FALSE(saved.empty());
    host.SetParameter(0, 0.5f);
    host.SetParameter(3, 0.0f);
    EXPECT_EQ(host.SetChunk(saved), 1);
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.125f);
    EXPECT_FLOAT_EQ(host.GetParameter(3), 0.875f);
    EXPECT_EQ(host.GetChunk(), saved);

    MessageBoxCapture boxes;
    std::vector<uint8_t> truncated(saved.begin(), saved.begin() + long(saved.size() / 2));
    std::vector<uint8_t> broken = saved;
    broken[broken.size() / 2] ^= 0x5A;
    broken[broken.size() - 3] ^= 0xFF;
    std::vector<uint8_t> random(300);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t(i * 131 + 7);
    for (const auto& corrupt : {truncated, broken, random})
    {
        EXPECT_EQ(host.SetChunk(corrupt), 0);
        EXPECT_EQ(host.GetChunk(), saved);
    }
    EXPECT_EQ(host.Dispatch(vst2::kEffSetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(boxes.shown.size(), 3u);

    // A second chunk request hands over new memory contents; the size stays the document's.
    void* first = nullptr;
    const intptr_t size = host.Dispatch(vst2::kEffGetChunk, 0, 0, &first);
    void* second = nullptr;
    EXPECT_EQ(host.Dispatch(vst2::kEffGetChunk, 1, 0, &second), size);
}

TEST_F(YAudioPluginVST2AdapterTest, TheTransportIsTakenFromTheHostsTimeInformation)
{
    struct Case
    {
        const char* what;
        bool give;
        bool offline;
        vst2::TimeInfo time;
        YTransportInfo expected;
    };
    const auto info = [](double tempo, double position, double bar, int64_t sample, int32_t num, int32_t den,
                         double cycleStart, double cycleEnd, bool playing) {
        YTransportInfo t;
        t.tempo = tempo;
        t.musicalPosition = position;
        t.barStart = bar;
        t.samplePosition = sample;
        t.timeSignatureNumerator = num;
        t.timeSignatureDenominator = den;
        t.cycleStart = cycleStart;
        t.cycleEnd = cycleEnd;
        t.flags = playing ? YTransportInfo::kPlaying : 0;
        return t;
    };
    const auto time = [](double sample, double ppq, double tempo, double bar, int32_t num, int32_t den, double cs,
                         double ce, int32_t flags) {
        vst2::TimeInfo t{};
        t.samplePos = sample;
        t.sampleRate = 48000.0;
        t.ppqPos = ppq;
        t.tempo = tempo;
        t.barStartPos = bar;
        t.timeSigNumerator = num;
        t.timeSigDenominator = den;
        t.cycleStartPos = cs;
        t.cycleEndPos = ce;
        t.flags = flags;
        return t;
    };
    const int32_t all = vst2::kTempoValid | vst2::kPpqPosValid | vst2::kBarsValid | vst2::kTimeSigValid;
    const Case cases[] = {
        {"no time information", false, false, {}, info(-1, -1, -1, -1, 4, 4, -1, -1, false)},
        {"no time information offline", false, true, {}, info(-1, -1, -1, -1, 4, 4, -1, -1, false)},
        {"offline from the start", true, true, time(0, 0, 120, 0, 4, 4, 0, 0, all),
         info(120, -1, 0, -1, 4, 4, -1, -1, true)},
        {"tempo 1 is not taken", true, false, time(480.4, 2, 1.0, 0, 4, 4, 0, 0, all),
         info(-1, 2, 0, 480, 4, 4, -1, -1, false)},
        {"tempo 1.01 is", true, false, time(480.6, 2, 1.01, 0, 4, 4, 0, 0, all | vst2::kTransportPlaying),
         info(1.01, 2, 0, 481, 4, 4, -1, -1, true)},
        {"6/8 snaps bars to eighths", true, false, time(0, 4, 90, 3.26, 6, 8, 0, 0, all),
         info(90, 4, 3.5, 0, 6, 8, -1, -1, false)},
        {"3/4 snaps bars to quarters", true, false, time(0, 7, 90, 6.4, 3, 4, 0, 0, all),
         info(90, 7, 6.0, 0, 3, 4, -1, -1, false)},
        {"an empty cycle is not taken", true, false, time(0, 8, 90, 8, 4, 4, 8, 8, all),
         info(90, 8, 8, 0, 4, 4, -1, -1, false)},
        {"a cycle without its flag is", true, false, time(0, 8, 90, 8, 4, 4, 8, 16, all),
         info(90, 8, 8, 0, 4, 4, 8, 16, false)},
        {"invalid fields stay unknown", true, false, time(64, 8, 90, 8, 0, 4, 0, 0, 0),
         info(-1, -1, -1, 64, 4, 4, -1, -1, false)},
    };
    YAudioPluginVST2Adapter& adapter = Open();
    host.Start(48000.0f, 64);
    std::vector<float> in(64), out(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.giveTime = c.give;
        host.time = c.time;
        host.processLevel = c.offline ? vst2::kProcessLevelOffline : vst2::kProcessLevelRealtime;
        host.Process(inputs, outputs, 64);
        // A block that meets the message thread's tick in the message lock takes a new level
        // with a later block (the time information stays the same meanwhile); on a loaded
        // machine the tick may hold the lock for a while, so the later blocks come until one
        // has taken it.
        const YAudioPlugin& attached = *adapter.GetAttachedPlugin();
        EXPECT_TRUE(testing_helpers::WaitFor([&] {
            if (attached.IsRenderingOffline() == c.offline)
                return true;
            host.Process(inputs, outputs, 64);
            return false;
        }));
        const YTransportInfo& t = adapter.transport;
        EXPECT_DOUBLE_EQ(t.tempo, c.expected.tempo);
        EXPECT_DOUBLE_EQ(t.musicalPosition, c.expected.musicalPosition);
        EXPECT_DOUBLE_EQ(t.barStart, c.expected.barStart);
        EXPECT_EQ(t.samplePosition, c.expected.samplePosition);
        EXPECT_EQ(t.timeSignatureNumerator, c.expected.timeSignatureNumerator);
        EXPECT_EQ(t.timeSignatureDenominator, c.expected.timeSignatureDenominator);
        EXPECT_DOUBLE_EQ(t.cycleStart, c.expected.cycleStart);
        EXPECT_DOUBLE_EQ(t.cycleEnd, c.expected.cycleEnd);
        EXPECT_EQ(t.IsPlaying(), c.expected.IsPlaying());
        EXPECT_EQ(adapter.GetAttachedPlugin()->IsRenderingOffline(), c.offline);
    }
    // A block of no samples leaves the transport as it was.
    host.giveTime = true;
    host.time = time(4800, 3, 100, 0, 4, 4, 0, 0, all);
    host.Process(inputs, outputs, 0);
    EXPECT_EQ(adapter.transport.samplePosition, 64);
}

TEST_F(YAudioPluginVST2AdapterTest, MIDIKeepsItsOffsetsBothWaysAndProcessingStaysRealtimeClean)
{
    PluginRecipe::pluginFlags = YPluginOptions::kTakesMIDIInput | YPluginOptions::kEmitsMIDI;
    Open();
    host.Start(48000.0f, 512);
    HostTestPlugin& plugin = *PluginRecipe::last;
    plugin.emitController = true;

    // Two controllers and a SysEx between them; a block of no samples keeps them queued.
    vst2::MidiEvent first{};
    first.type = vst2::kEventMidi;
    first.byteSize = sizeof(vst2::MidiEvent);
    first.deltaFrames = 5;
    first.midiData[0] = char(0xB0);
    first.midiData[1] = 21;
    first.midiData[2] = 64;
    vst2::MidiEvent second = first;
    second.deltaFrames = 40;
    second.midiData[0] = char(0xB3);
    second.midiData[1] = 22;
    second.midiData[2] = 127;
    vst2::Event sysex{};
    sysex.type = vst2::kEventSysEx;
    sysex.byteSize = sizeof(vst2::Event);
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        vst2::Event* events[3];
    } block{3, 0, {reinterpret_cast<vst2::Event*>(&first), &sysex, reinterpret_cast<vst2::Event*>(&second)}};
    EXPECT_EQ(host.Dispatch(vst2::kEffProcessEvents, 0, 0, &block), 1);

    std::vector<float> left(4096), right(4096), outLeft(4096), outRight(4096);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    host.Process(inputs, outputs, 0);
    EXPECT_TRUE(plugin.controllers.empty());
    const int64_t start = plugin.samplesProcessed;
    host.Process(inputs, outputs, 64);
    ASSERT_EQ(plugin.controllers.size(), 2u);
    EXPECT_EQ(plugin.controllers[0].position - start, 5);
    EXPECT_EQ(plugin.controllers[0].number, 21);
    EXPECT_EQ(plugin.controllers[1].position - start, 40);
    EXPECT_EQ(plugin.controllers[1].number, 22);
    // Each event's channel and value come through as the host sent them.
    EXPECT_EQ(plugin.controllers[0].channel, 0);
    EXPECT_EQ(plugin.controllers[1].channel, 3);
    EXPECT_LT(plugin.controllers[0].value, plugin.controllers[1].value);
    // The plug-in emits one message per sub-block (cut at the two events), at its last sample.
    ASSERT_FALSE(host.midiOut.empty());
    for (const Vst2TestHost::ReceivedMidi& midi : host.midiOut)
    {
        EXPECT_GE(midi.offset, 0);
        EXPECT_LT(midi.offset, 64);
        EXPECT_EQ(midi.bytes[0], 0xB0);
    }
    const size_t sentBefore = host.midiOut.size();

    // Blocks of varying sizes with time information and MIDI both ways, on an audio thread.
    host.giveTime = true;
    host.time.flags = vst2::kTempoValid | vst2::kPpqPosValid | vst2::kTransportPlaying;
    host.time.tempo = 120.0;
    // Every third block comes without events: a queue left empty costs the block nothing, and
    // the next event still arrives at its offset.
    bool clean = false;
    std::string report;
    std::vector<int64_t> expected;
    expected.reserve(1000);
    const size_t receivedBefore = plugin.controllers.size();
    std::thread audio([&] {
        for (int32_t warm = 0; warm < 2; ++warm)
            host.Process(inputs, outputs, 512);
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 1000; ++i)
        {
            const int32_t n = i % 7 == 0 ? 512 : 1 + (i * 37) % 512;
            if (i % 3 != 2)
            {
                first.deltaFrames = n - 1;
                block.numEvents = 1;
                host.Dispatch(vst2::kEffProcessEvents, 0, 0, &block);
                expected.push_back(plugin.samplesProcessed + n - 1);
            }
            host.Process(inputs, outputs, n);
            host.time.ppqPos += n / 24000.0;
        }
        clean = checker.IsClean();
        if (!clean)
            report = checker.Describe();
    });
    audio.join();
    EXPECT_TRUE(clean) << report;
    EXPECT_GE(host.midiOut.size(), sentBefore + 1000);
    ASSERT_EQ(plugin.controllers.size(), receivedBefore + expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(plugin.controllers[receivedBefore + k].position, expected[k]) << "event " << k;
}

// A plug-in that emits no MIDI of its own: its output room is made only once a load switches MIDI
// thru on, and from then on the incoming events go back to the host within the block, with the
// block realtime-clean.
TEST_F(YAudioPluginVST2AdapterTest, MIDIThruSwitchedOnByALoadSendsTheEventsBack)
{
    PluginRecipe::pluginFlags = YPluginOptions::kTakesMIDIInput;
    Open();
    host.Start(48000.0f, 256);
    HostTestPlugin& plugin = *PluginRecipe::last;
    ASSERT_EQ(plugin.options.pluginFlags & YPluginOptions::kEmitsMIDI, 0);
    plugin.midiThru = true;
    const std::vector<uint8_t> thruOn = host.GetChunk();
    plugin.midiThru = false;

    vst2::MidiEvent controller{};
    controller.type = vst2::kEventMidi;
    controller.byteSize = sizeof(vst2::MidiEvent);
    controller.deltaFrames = 5;
    controller.midiData[0] = char(0xB0);
    controller.midiData[1] = 21;
    controller.midiData[2] = 64;
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        vst2::Event* events[2];
    } block{1, 0, {reinterpret_cast<vst2::Event*>(&controller), nullptr}};
    std::vector<float> left(256), right(256), outLeft(256), outRight(256);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    const auto sendAndProcess = [&] {
        bool clean = false;
        std::string report;
        std::thread audio([&] {
            test::YRealtimeChecker checker;
            host.Dispatch(vst2::kEffProcessEvents, 0, 0, &block);
            host.Process(inputs, outputs, 64);
            clean = checker.IsClean();
            if (!clean)
                report = checker.Describe();
        });
        audio.join();
        EXPECT_TRUE(clean) << report;
    };

    sendAndProcess();
    EXPECT_EQ(plugin.controllers.size(), 1u);
    EXPECT_TRUE(host.midiOut.empty());

    ASSERT_EQ(host.SetChunk(thruOn), 1);
    ASSERT_TRUE(plugin.midiThru);
    sendAndProcess();
    EXPECT_EQ(plugin.controllers.size(), 2u);
    ASSERT_EQ(host.midiOut.size(), 1u);
    // At the host's own position, not moved by the last sub-block of the block before.
    EXPECT_EQ(host.midiOut[0].offset, 5);
    EXPECT_EQ(host.midiOut[0].bytes[0], 0xB0);
    EXPECT_EQ(host.midiOut[0].bytes[1], 21);
    EXPECT_EQ(host.midiOut[0].bytes[2], 64);
}

// Two host threads ask for values and texts all the time while the audio thread automates every
// parameter: the block never waits for a query, and the queries read the values the block set.
TEST_F(YAudioPluginVST2AdapterTest, BlocksNeverWaitForTextQueriesOfOtherThreads)
{
    Open();
    host.Start(48000.0f, 256);
    std::vector<float> left(256, 0.25f), right(256, 0.25f), outLeft(256), outRight(256);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    std::atomic<bool> done{false};
    std::atomic<int64_t> queries{0};
    const auto ask = [&](int32_t opcode) {
        while (!done.load())
        {
            for (int32_t index = 0; index < 4; ++index)
            {
                const float value = host.GetParameter(index);
                EXPECT_TRUE(value >= 0.0f && value <= 1.0f);
                host.GetText(opcode, index);
                queries.fetch_add(1);
            }
        }
    };
    std::thread displays(ask, vst2::kEffGetParamDisplay);
    std::thread labels(ask, vst2::kEffGetParamLabel);
    bool clean = false;
    std::string report;
    std::thread audio([&] {
        for (int32_t warm = 0; warm < 2; ++warm)
            host.Process(inputs, outputs, 256);
        // The queries are under way before the checked blocks start.
        while (queries.load() < 100)
            std::this_thread::yield();
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 3000; ++i)
        {
            host.SetParameter(i % 4, float((i * 7) % 11) / 10.0f);
            host.Process(inputs, outputs, 1 + (i * 37) % 256);
        }
        clean = checker.IsClean();
        if (!clean)
            report = checker.Describe();
    });
    audio.join();
    done.store(true);
    displays.join();
    labels.join();
    EXPECT_TRUE(clean) << report;
    // The last value set is the one the host reads back.
    EXPECT_NEAR(host.GetParameter(2999 % 4), float((2999 * 7) % 11) / 10.0f, 1e-6);
}

// The host sets a value and reads it back at once, over and over, while its audio thread runs
// blocks that apply what the host set: the read answers the value just set, never one an earlier
// block showed.
TEST_F(YAudioPluginVST2AdapterTest, AReadRightAfterASetNeverAnswersAnOlderValue)
{
    Open();
    host.Start(48000.0f, 64);
    std::vector<float> in(16, 0.25f), outLeft(16), outRight(16);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    std::atomic<bool> running{true};
    std::atomic<int64_t> blocks{0};
    std::string report;
    std::thread audio([&] {
        host.Process(inputs, outputs, 16);
        blocks.fetch_add(1);
        test::YRealtimeChecker checker;
        while (running.load())
        {
            host.Process(inputs, outputs, 16);
            blocks.fetch_add(1);
        }
        if (!checker.IsClean())
            report = checker.Describe();
    });
    while (blocks.load() < 2)
        std::this_thread::yield();
    int32_t behind = 0;
    std::string first;
    for (int32_t i = 0; i < 100000; ++i)
    {
        const int32_t index = i % 4;
        const float value = float(i % 89 + 5) / 100.0f;
        host.SetParameter(index, value);
        const float read = host.GetParameter(index);
        if (std::fabs(read - value) > 1e-6f && behind++ == 0)
            first = "set " + std::to_string(value) + ", read back " + std::to_string(read);
    }
    running.store(false);
    audio.join();
    EXPECT_EQ(behind, 0) << first;
    EXPECT_TRUE(report.empty()) << report;
}

// The host renders offline for a few blocks now and then while its audio thread runs (a bounce),
// and meanwhile restores a state and resumes the plug-in on its own thread: the set-ups of the two
// threads come one after the other (ThreadSanitizer reports the channel count, the offline mark
// and the last set-up's record written by one and read by the other), every block passes its
// input on, the blocks that keep the level stay realtime-clean, and the plug-in ends in the
// level the host reports last.
TEST_F(YAudioPluginVST2AdapterTest, AProcessLevelSwitchWhileBlocksRunMeetsTheHostsSetupsInTurn)
{
    Open();
    host.Start(48000.0f, 256);
    HostTestPlugin& plugin = *PluginRecipe::last;
    host.SetParameter(0, 0.25f);
    const std::vector<uint8_t> saved = host.GetChunk();
    std::vector<float> left(256, 0.5f), right(256, 0.5f), outLeft(256), outRight(256);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    std::atomic<bool> running{true};
    std::atomic<int64_t> blocks{0};
    bool passed = true;
    std::string report;
    std::thread audio([&] {
        host.Process(inputs, outputs, 256);
        test::YRealtimeChecker checker;
        for (int64_t i = 1; running.load(); ++i)
        {
            const bool offline = (i / 8) % 2 == 1;
            host.processLevel.store(offline ? vst2::kProcessLevelOffline : vst2::kProcessLevelRealtime);
            if (plugin.IsRenderingOffline() != offline)
            {
                // The block that takes the new level sets the plug-in up (a later one when the
                // host's thread holds the locks meanwhile), as an offline render may.
                const test::YRealtimeChecker::YPause pause;
                host.Process(inputs, outputs, 256);
            }
            else
            {
                host.Process(inputs, outputs, 256);
            }
            passed = passed && outLeft[255] == 0.5f && outRight[0] == 0.5f;
            blocks.fetch_add(1);
        }
        // The level back to realtime: a block that finds a lock busy (the message thread's tick
        // holds the message lock now and then) leaves the change to a later one, so the blocks go
        // on until one has taken it.
        host.processLevel.store(vst2::kProcessLevelRealtime);
        testing_helpers::WaitFor([&] {
            if (!plugin.IsRenderingOffline())
                return true;
            const test::YRealtimeChecker::YPause pause;
            host.Process(inputs, outputs, 256);
            return false;
        });
        if (!checker.IsClean())
            report = checker.Describe();
    });
    const auto waitForBlocks = [&](int64_t count) {
        const int64_t target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    waitForBlocks(4);
    for (int32_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(host.SetChunk(saved), 1);
        host.Dispatch(vst2::kEffMainsChanged, 0, 1);
        waitForBlocks(5);
    }
    running.store(false);
    audio.join();
    EXPECT_TRUE(passed);
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_FALSE(plugin.IsRenderingOffline());
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.25f);
}

// Two host threads call for states while the test holds the message lock, one after the other in
// an order the test sees (it counts the lock's queue): a thread that loads one instance's state
// back to back, then a thread that saves a state and loads it, of a second instance or of the
// same one. The message thread's tick queues first and stays queued (its one thread waits), so no
// other ticket comes into the count. Served in turn, the loading thread's first load goes first,
// the save second, waiting for nothing but the load ahead of it, and the loading thread's next
// load, asked for at once after its first, queues behind the save instead of overtaking it.
// Unserved, the loading thread took the lock back again and again while the other thread's call
// waited for seconds.
TEST_F(YAudioPluginVST2AdapterTest, StateCallsOfTwoHostThreadsAreServedInTurn)
{
    constexpr int32_t kLoads = 3;
    Open();
    host.SetParameter(0, 0.25f);
    const std::vector<uint8_t> loadedBack = host.GetChunk();
    Vst2TestHost second;
    second.Open(&TestEntry);
    second.SetParameter(0, 0.75f);
    Vst2TestHost::Current() = &host;
    // The tick's thread, which the counts below take into account, runs and ticks.
    ASSERT_TRUE(YHostMessageThread::IsRunning());
    ASSERT_FALSE(YHostMessageThread::AreTicksPaused());
    YTicketLock& messageLock = YHostMessageThread::GetLock();
    const auto waitUntilQueued = [&messageLock](uint32_t count) {
        while (messageLock.CountQueued() < count)
            std::this_thread::yield();
    };
    for (Vst2TestHost* other : {&second, &host})
    {
        SCOPED_TRACE(other == &host ? "one instance" : "two instances");
        for (int32_t round = 0; round < 5; ++round)
        {
            ServedStateCalls::Start();
            std::future<void> loads;
            std::future<void> saveAndLoad;
            {
                YScopedLock hold(messageLock);
                waitUntilQueued(2);
                // The loads are "a", "b", "c", the save "S" and the load after it "T".
                loads = std::async(std::launch::async, [&] {
                    for (int32_t i = 0; i < kLoads; ++i)
                    {
                        ServedStateCalls::caller = char('a' + i);
                        EXPECT_EQ(host.SetChunk(loadedBack), 1);
                    }
                });
                waitUntilQueued(3);
                saveAndLoad = std::async(std::launch::async, [&] {
                    ServedStateCalls::caller = 'S';
                    const std::vector<uint8_t> saved = other->GetChunk();
                    ServedStateCalls::caller = 'T';
                    EXPECT_EQ(other->SetChunk(saved), 1);
                });
                waitUntilQueued(4);
            }
            loads.get();
            saveAndLoad.get();
            const std::string served = ServedStateCalls::Stop();
            EXPECT_EQ(served.substr(0, 2), "aS") << served;
            EXPECT_EQ(served.size(), size_t(kLoads + 2)) << served;
        }
    }
    second.Close();
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.25f);
}

// The plug-in is shut down while the adapter is still whole: edits and MIDI that a worker of the
// plug-in sends during the release reach the adapter's own operations.
TEST_F(YAudioPluginVST2AdapterTest, ClosingWhileThePluginEditsAndSendsMIDIFromAnotherThread)
{
    Open();
    host.Start(48000.0f, 256);
    HostTestPlugin::editsDuringShutdown.store(0);
    PluginRecipe::last->StartEditingThread();
    host.Close();
    EXPECT_GE(HostTestPlugin::editsDuringShutdown.load(), HostTestPlugin::kEditsDuringShutdown);
    EXPECT_FALSE(host.automations.empty());
}

// A chunk under another root name, or with bytes after its document, is refused whole: the
// parameters keep their values, nothing reaches stderr. The plug-in's own root with only white
// space after it loads.
TEST_F(YAudioPluginVST2AdapterTest, ForeignDocumentsAndTrailingBytesAreRefusedSilently)
{
    YAudioPluginVST2Adapter& adapter = Open();
    host.SetParameter(0, 0.125f);
    host.SetParameter(3, 0.875f);
    const std::vector<uint8_t> saved = host.GetChunk();
    ASSERT_FALSE(saved.empty());
    testing::internal::CaptureStderr();
    for (const std::vector<uint8_t>& bytes : test::RefusedStates(saved, adapter.GetSettingsRootName()))
    {
        SCOPED_TRACE(std::string(bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), 24))));
        EXPECT_EQ(host.SetChunk(bytes), 0);
        EXPECT_FLOAT_EQ(host.GetParameter(0), 0.125f);
        EXPECT_EQ(host.GetChunk(), saved);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host.SetChunk(test::OwnRootState(adapter.GetSettingsRootName(), "\n  ")), 1);
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.5f);
}

} // namespace
} // namespace corvale
