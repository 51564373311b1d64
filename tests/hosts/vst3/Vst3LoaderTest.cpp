// The shipped VST3 module seen as a host sees it: its bundle path, the symbols it exports, and the
// factory reached only through those exports.

#include "hosts/AskedAgain.h"
#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"
#include "hosts/Vst3TestHost.h"

#include "platform/SharedLibrary.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "support/DataRootSandbox.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace corvale
{
namespace vst3_loader_test
{
namespace
{

namespace vst3 = platform::vst3;
using namespace test::vst3host;
using test::ExpectRepeatedLoadsLeaveNothingBehind;
using test::ReadExportedSymbols;
using test::SamplesAreClean;

constexpr const char* kModulePath = test::kVst3ModulePath;
constexpr const char* kVst2Path = test::kVst2ObjectPath;

// The host's text of a value. Texts are read under a tried lock, which the plug-in's message
// thread may hold a moment: asked again meanwhile; empty when it went unanswered.
std::u16string ShownText(Vst3ModuleHost& host, vst3::ParamID id, double value)
{
    vst3::String128 text{};
    test::AskedAgain([&] {
        return host.controller->getParamStringByValue(id, value, text) == vst3::kResultOk &&
               !vst3::ReadString(text).empty();
    });
    return std::u16string(vst3::ReadString(text));
}

std::string Narrow(const char16_t* text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

class Vst3LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kModulePath[0] == '\0')
            GTEST_SKIP() << "the VST3 module is not part of this build";
    }
};

TEST_F(Vst3LoaderTest, ModuleSitsInItsBundleAndExportsOnlyItsEntries)
{
    const std::string path = kModulePath;
    const std::string tail = "/Corvale.vst3/Contents/x86_64-linux/Corvale.so";
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    const std::set<std::string> expected = {"ExitDll", "GetPluginFactory", "InitDll", "ModuleEntry", "ModuleExit"};
    EXPECT_EQ(ReadExportedSymbols(kModulePath), expected);
}

TEST_F(Vst3LoaderTest, HostFindsOneClassThroughTheExportsAlone)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_NE(module.entry, nullptr);
    ASSERT_NE(module.exit, nullptr);
    ASSERT_NE(module.getFactory, nullptr);
    ASSERT_NE(module.initDll, nullptr);
    ASSERT_NE(module.exitDll, nullptr);
    EXPECT_TRUE(module.entry(nullptr));
    EXPECT_TRUE(module.initDll());

    vst3::IPluginFactory* factory = module.getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(module.getFactory(), factory);
    factory->release();
    vst3::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Quenfold");
    EXPECT_EQ(info.flags, vst3::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);
    vst3::PClassInfo record{};
    ASSERT_EQ(factory->getClassInfo(0, &record), vst3::kResultOk);
    EXPECT_EQ(std::memcmp(record.cid, "dFnQpaorCoRvCoRv", 16), 0);
    EXPECT_STREQ(record.category, "Audio Module Class");
    EXPECT_STREQ(record.name, "Corvale");
    void* found = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::kIPluginFactory2Iid.bytes, &found), vst3::kResultOk);
    auto* factory2 = static_cast<vst3::IPluginFactory2*>(found);
    vst3::PClassInfo2 extended{};
    ASSERT_EQ(factory2->getClassInfo2(0, &extended), vst3::kResultOk);
    EXPECT_STREQ(extended.subCategories, "Fx|Reverb");
    EXPECT_STREQ(extended.version, "3.1");
    EXPECT_STREQ(extended.sdkVersion, "VST 3.6.5");
    factory2->release();
    EXPECT_EQ(factory->release(), 0u);

    EXPECT_TRUE(module.exitDll());
    EXPECT_TRUE(module.exit());
}

TEST_F(Vst3LoaderTest, LoadingAndUnloadingLeavesNoThreadOrDescriptor)
{
    {
        Vst3LoadedModule warm(kModulePath);
        ASSERT_NE(warm.library, nullptr) << warm.error;
    }
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    for (int32_t i = 0; i < test::kRepeatedLoads; ++i)
    {
        Vst3LoadedModule module(kModulePath);
        ASSERT_NE(module.library, nullptr) << module.error;
        ASSERT_TRUE(module.entry(nullptr));
        vst3::IPluginFactory* factory = module.getFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->countClasses(), 1);
        EXPECT_EQ(factory->release(), 0u);
        ASSERT_TRUE(module.exit());
    }
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
}


TEST_F(Vst3LoaderTest, InstanceAnswersItsInterfacesAndBypassesThroughItsOwnParameter)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    {
        Vst3ModuleHost host;
        ASSERT_TRUE(host.Open(module.getFactory));
        for (const vst3::InterfaceId* id : {&vst3::kFUnknownIid, &vst3::kIPluginBaseIid, &vst3::kIComponentIid,
                                            &vst3::kIAudioProcessorIid, &vst3::kIEditControllerIid,
                                            &vst3::kIEditController2Iid, &vst3::kIUnitInfoIid, &vst3::kIMidiMappingIid,
                                            &vst3::kIInfoListenerIid})
        {
            auto* found = host.Query<vst3::FUnknown>(*id);
            ASSERT_NE(found, nullptr);
            found->release();
        }
        EXPECT_EQ(host.Query<vst3::FUnknown>(vst3::kIConnectionPointIid), nullptr);
        EXPECT_EQ(host.application.name, u"Loader Host");

        ASSERT_GE(host.component->getBusCount(vst3::kAudio, vst3::kInput), 1);
        ASSERT_GE(host.component->getBusCount(vst3::kAudio, vst3::kOutput), 1);
        vst3::BusInfo bus{};
        ASSERT_EQ(host.component->getBusInfo(vst3::kAudio, vst3::kOutput, 0, bus), vst3::kResultOk);
        EXPECT_EQ(std::u16string(vst3::ReadString(bus.name)), u"Out");
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(host.processor->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);

        // Host parameters, Bypass, then one channel of MIDI controllers.
        const int32_t count = host.controller->getParameterCount();
        int32_t bypassPosition = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            vst3::ParameterInfo info{};
            ASSERT_EQ(host.controller->getParameterInfo(i, info), vst3::kResultOk);
            if (info.id == 32767)
            {
                bypassPosition = i;
                EXPECT_EQ(info.flags, vst3::kCanAutomate | vst3::kIsBypass);
            }
        }
        ASSERT_GT(bypassPosition, 0);
        EXPECT_EQ(count, bypassPosition + 1 + 130);

        host.Start(48000.0, 512);
        ParameterChanges on;
        on.Add(32767, 0, 1.0);
        host.Process(256, &on);
        EXPECT_EQ(host.controller->getParamNormalized(32767), 1.0);
        EXPECT_TRUE(host.OutputIsClean(256));
        ParameterChanges off;
        off.Add(32767, 0, 0.0);
        host.Process(256, &off);
        EXPECT_EQ(host.controller->getParamNormalized(32767), 0.0);

        // Notes and MIDI controller parameters in the same block as the host's automation.
        EventList events;
        vst3::Event note{};
        note.type = vst3::kNoteOnEvent;
        note.sampleOffset = 10;
        note.noteOn.pitch = 60;
        note.noteOn.velocity = 0.8f;
        events.events.push_back(note);
        note.type = vst3::kNoteOffEvent;
        note.sampleOffset = 200;
        note.noteOff.pitch = 60;
        events.events.push_back(note);
        ParameterChanges controllers;
        controllers.Add(10007, 0, 1.0);
        controllers.Add(10129, 100, 0.25);
        controllers.Add(0, 255, 0.75);
        host.in[0][0] = 1.0f;
        host.Process(256, &controllers, &events);
        EXPECT_TRUE(host.OutputIsClean(256));
        EXPECT_NEAR(host.controller->getParamNormalized(0), 0.75, 1e-6);
    }
    EXPECT_TRUE(module.exit());
}

TEST_F(Vst3LoaderTest, AProcessCallWithoutSamplesAppliesTheHostsChangesAndBypassReadsBackAsSet)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    {
        Vst3ModuleHost host;
        ASSERT_TRUE(host.Open(module.getFactory));
        host.Start(48000.0, 512);
        host.Process(64);

        // The controller's value is read back before any process call carries it.
        ASSERT_EQ(host.controller->setParamNormalized(32767, 1.0), vst3::kResultOk);
        EXPECT_EQ(host.controller->getParamNormalized(32767), 1.0);

        // The host flushes its changes with a call of no samples.
        ParameterChanges flush;
        flush.Add(32767, 0, 1.0);
        flush.Add(0, 0, 0.25);
        host.Process(0, &flush);
        EXPECT_EQ(host.controller->getParamNormalized(32767), 1.0);
        EXPECT_NEAR(host.controller->getParamNormalized(0), 0.25, 1e-9);

        // They persist through the state, as the SDK's validator checks.
        const std::vector<uint8_t> saved = host.GetState();
        Vst3ModuleHost other;
        ASSERT_TRUE(other.Open(module.getFactory));
        other.Start(48000.0, 512);
        ASSERT_EQ(other.SetState(saved), vst3::kResultOk);
        EXPECT_EQ(other.controller->getParamNormalized(32767), 1.0);
        EXPECT_NEAR(other.controller->getParamNormalized(0), 0.25, 1e-9);

        // Blocks with samples go on as before.
        ParameterChanges off;
        off.Add(32767, 0, 0.0);
        host.Process(0, &off);
        EXPECT_EQ(host.controller->getParamNormalized(32767), 0.0);
        host.in[0][0] = 1.0f;
        host.Process(256);
        EXPECT_TRUE(host.OutputIsClean(256));
    }
    EXPECT_TRUE(module.exit());
}

// An impulse on both channels and the second and a half after it, in blocks of 512 samples,
// channel 0 then channel 1 of each block.
std::vector<float> RenderImpulse(Vst3ModuleHost& host)
{
    std::vector<float> rendered;
    for (int32_t block = 0; block < 141; ++block)
    {
        for (int32_t c = 0; c < 2; ++c)
            std::fill(host.in[c].begin(), host.in[c].end(), 0.0f);
        if (block == 0)
        {
            host.in[0][0] = 1.0f;
            host.in[1][0] = 1.0f;
        }
        host.Process(512);
        for (int32_t c = 0; c < 2; ++c)
            rendered.insert(rendered.end(), host.out[c].begin(), host.out[c].begin() + 512);
    }
    return rendered;
}

// The loudest difference of two renders in dB, for the failure message.
double LoudestDifferenceDb(const std::vector<float>& a, const std::vector<float>& b)
{
    float loudest = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        loudest = std::max(loudest, std::fabs(a[i] - b[i]));
    return 20.0 * std::log10(std::max(double(loudest), 1e-15));
}

TEST_F(Vst3LoaderTest, TwoInstancesAndARestoredStateRenderTheSame)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    {
        Vst3ModuleHost fresh;
        ASSERT_TRUE(fresh.Open(module.getFactory));
        fresh.Start(48000.0, 512);
        const std::vector<float> first = RenderImpulse(fresh);
        const std::vector<uint8_t> saved = fresh.GetState();

        Vst3ModuleHost twin;
        ASSERT_TRUE(twin.Open(module.getFactory));
        twin.Start(48000.0, 512);
        const std::vector<float> second = RenderImpulse(twin);
        EXPECT_TRUE(first == second) << LoudestDifferenceDb(first, second) << " dB";

        Vst3ModuleHost restored;
        ASSERT_TRUE(restored.Open(module.getFactory));
        restored.Start(48000.0, 512);
        ASSERT_EQ(restored.SetState(saved), vst3::kResultOk);
        EXPECT_EQ(restored.GetState(), saved);
        const std::vector<float> third = RenderImpulse(restored);
        EXPECT_TRUE(first == third) << LoudestDifferenceDb(first, third) << " dB";
    }
    EXPECT_TRUE(module.exit());
}

TEST_F(Vst3LoaderTest, LoadingAndUnloadingRepeatedlyWithAnInstanceLeavesNothingBehind)
{
    const auto cycle = [] {
        Vst3LoadedModule module(kModulePath);
        ASSERT_NE(module.library, nullptr) << module.error;
        ASSERT_TRUE(module.entry(nullptr));
        {
            Vst3ModuleHost host;
            ASSERT_TRUE(host.Open(module.getFactory));
            host.Start(48000.0, 256);
            host.in[0][0] = 1.0f;
            host.Process(256);
            EXPECT_TRUE(host.OutputIsClean(256));
        }
        ASSERT_TRUE(module.exit());
    };
    ExpectRepeatedLoadsLeaveNothingBehind(cycle);
}

// A host that links no FFT library: each unload must not lose the FFT planner the module's library
// made (its memory goes with nothing that frees it).
TEST_F(Vst3LoaderTest, LoadingAndUnloadingInAHostOfItsOwnKeepsTheHeapFlat)
{
    test::ExpectFlatHeapInAHostOfItsOwn("vst3", kModulePath);
}

// A host that plans with the system's FFTW itself keeps its planners and wisdom to itself: the
// plug-in plans, measures and keeps its wisdom with FFTW of its own.
TEST_F(Vst3LoaderTest, AHostsOwnFftwIsNeverTouched)
{
    test::DataRootSandbox sandbox("vst3_host_fftw");
    test::ExpectTheHostsFftwUntouched("vst3", kModulePath);
}

TEST_F(Vst3LoaderTest, ParametersTextsStateAndBlocksOfEverySize)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    Vst3ModuleHost host;
    ASSERT_TRUE(host.Open(module.getFactory));
    host.Start(48000.0, Vst3ModuleHost::kRoom);

    // Every plug-in parameter: sent as a parameter change, read back, shown and read from its text.
    std::vector<vst3::ParamID> ids;
    for (int32_t i = 0; i < host.controller->getParameterCount(); ++i)
    {
        vst3::ParameterInfo info{};
        host.controller->getParameterInfo(i, info);
        if (info.id < 10000)
            ids.push_back(info.id);
    }
    ASSERT_FALSE(ids.empty());
    ParameterChanges changes;
    for (size_t k = 0; k < ids.size(); ++k)
        changes.Add(ids[k], 0, double((k * 37) % 100) / 99.0);
    host.Process(64, &changes);
    for (vst3::ParamID id : ids)
    {
        SCOPED_TRACE(id);
        const double read = host.controller->getParamNormalized(id);
        EXPECT_TRUE(read >= 0.0 && read <= 1.0);
        // Texts are read under a tried parameter lock: while the plug-in's message thread holds
        // it the answers are empty, as for any host, which asks again at its next redraw.
        vst3::String128 text{};
        vst3::String128 again{};
        double parsed = -1.0;
        const bool shown = test::AskedAgain([&] {
            return host.controller->getParamStringByValue(id, read, text) == vst3::kResultOk &&
                   !vst3::ReadString(text).empty() &&
                   host.controller->getParamValueByString(id, text, parsed) == vst3::kResultOk &&
                   host.controller->getParamStringByValue(id, parsed, again) == vst3::kResultOk &&
                   vst3::ReadString(again) == vst3::ReadString(text);
        });
        EXPECT_TRUE(shown) << "shown \"" << std::string(vst3::ReadString(text).begin(), vst3::ReadString(text).end())
                           << "\", read back " << parsed;
    }

    // Blocks of 1 to 4,096 samples, sizes changing within the run, over several sample rates.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (const double rate : {48000.0, 44100.0, 96000.0, 22050.0})
    {
        SCOPED_TRACE(rate);
        host.Start(rate, Vst3ModuleHost::kRoom);
        for (const int32_t n : {1, 4096, 2, 1000, 3, 4095, 17, 512, 64, 1})
        {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i)
                    host.in[c][size_t(i)] = noise(random);
            host.Process(n);
            ASSERT_TRUE(host.OutputIsClean(n)) << "block of " << n;
        }
    }

    // A second instance takes the state exactly. The values are read when the state is saved, with
    // no block between: edits the plug-in made itself since the first block (a macro's links, a
    // relay on its message thread) are in both, whenever they were made.
    std::vector<double> values;
    for (vst3::ParamID id : ids)
        values.push_back(host.controller->getParamNormalized(id));
    const std::vector<uint8_t> saved = host.GetState();
    ASSERT_FALSE(saved.empty());
    Vst3ModuleHost other;
    ASSERT_TRUE(other.Open(module.getFactory));
    other.Start(48000.0, 512);
    EXPECT_EQ(other.SetState(saved), vst3::kResultOk);
    EXPECT_EQ(other.GetState(), saved);
    for (size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(other.controller->getParamNormalized(ids[k]), values[k]) << ids[k];
}

// The host's text-to-value call answers false for a text that is no value (it was read as 0, the
// minimum) and reads a number with its unit or a decimal comma; "12 bit" reads and shows "On" for
// the effect running. A frequency below the range of "Lowpass" (whose 284.4 Hz lie above its
// filter's lowest) or of "Hipass", 0 and negative numbers included, reads as the lower end; the
// top of "Lowpass" reads as exactly its end, which shows "Off" as the host's own top value does.
TEST_F(Vst3LoaderTest, HostTextsThatAreNoValueAreRefusedAndTwelveBitSaysOnWhileItRuns)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    Vst3ModuleHost host;
    ASSERT_TRUE(host.Open(module.getFactory));
    host.Start(48000.0, Vst3ModuleHost::kRoom);
    // The first host parameter is Predelay, the fourteenth "Hipass", then "Lowpass" and "12 bit".
    constexpr vst3::ParamID kPredelay = 0, kHipass = 13, kLowpass = 14, kTwelveBit = 15;
    const double before = host.controller->getParamNormalized(kPredelay);

    for (const char16_t* refused : {u"abc", u"", u"1e999", u"-", u"NaN"})
    {
        SCOPED_TRACE(Narrow(refused));
        vst3::String128 text{};
        vst3::CopyToString(refused, text);
        double value = -1.0;
        EXPECT_EQ(host.controller->getParamValueByString(kPredelay, text, value), vst3::kResultFalse);
    }
    struct Read
    {
        vst3::ParamID id;
        const char16_t* typed;
        const char16_t* shown;
        double value; // negative: not checked
    };
    const Read reads[] = {
        {kPredelay, u"12 ms", u"12 ms", -1.0},       {kPredelay, u",5", u"0.50 ms", -1.0},
        {kTwelveBit, u"On", u"On", -1.0},            {kTwelveBit, u"Off", u"Off", -1.0},
        {kLowpass, u"0", u"284.4 Hz", 0.0},          {kLowpass, u"100", u"284.4 Hz", 0.0},
        {kLowpass, u"1e-9", u"284.4 Hz", 0.0},       {kLowpass, u"-3", u"284.4 Hz", 0.0},
        {kLowpass, u"1 kHz", u"1000.0 Hz", -1.0},    {kLowpass, u"20 kHz", u"Off", 1.0},
        {kLowpass, u"Off", u"Off", 1.0},             {kHipass, u"-0.5", u"Off", 0.0},
    };
    for (const Read& r : reads)
    {
        SCOPED_TRACE(Narrow(r.typed));
        vst3::String128 text{};
        vst3::CopyToString(r.typed, text);
        double value = -1.0;
        EXPECT_TRUE(test::AskedAgain(
            [&] { return host.controller->getParamValueByString(r.id, text, value) == vst3::kResultOk; }));
        if (r.value >= 0.0)
        {
            EXPECT_EQ(value, r.value);
        }
        EXPECT_EQ(ShownText(host, r.id, value), std::u16string(r.shown));
    }
    // Reading texts changes no value.
    EXPECT_EQ(host.controller->getParamNormalized(kPredelay), before);
    EXPECT_EQ(ShownText(host, kTwelveBit, 1.0), u"On");
    ParameterChanges top;
    top.Add(kLowpass, 0, 1.0);
    host.Process(64, &top);
    EXPECT_EQ(ShownText(host, kLowpass, host.controller->getParamNormalized(kLowpass)), u"Off");
}

TEST_F(Vst3LoaderTest, CorruptStateIsRefusedAndTheStateStays)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    Vst3ModuleHost host;
    ASSERT_TRUE(host.Open(module.getFactory));
    host.Start(48000.0, 512);
    ParameterChanges changes;
    changes.Add(0, 0, 0.25);
    host.Process(64, &changes);
    const std::vector<uint8_t> saved = host.GetState();
    ASSERT_GT(saved.size(), 8u);

    std::vector<std::vector<uint8_t>> corrupt;
    corrupt.emplace_back();
    corrupt.emplace_back(saved.begin(), saved.begin() + long(saved.size() / 2));
    corrupt.emplace_back(saved.begin(), saved.begin() + 3);
    std::mt19937 random(11);
    for (int32_t i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> bytes(size_t(16 + i * 97));
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        corrupt.push_back(bytes);
    }
    for (size_t at : {saved.size() / 3, saved.size() / 2, saved.size() - 5})
    {
        std::vector<uint8_t> broken = saved;
        broken[at] ^= 0xA5;
        corrupt.push_back(broken);
    }
    for (size_t i = 0; i < corrupt.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.SetState(corrupt[i]), vst3::kInternalError);
        EXPECT_EQ(host.GetState(), saved);
    }
}

TEST_F(Vst3LoaderTest, AnImpulseDiesAwayIntoFiniteSilenceWithoutSubnormals)
{
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    Vst3ModuleHost host;
    ASSERT_TRUE(host.Open(module.getFactory));
    host.Start(48000.0, 512);
    host.in[0][0] = 1.0f;
    host.in[1][0] = 1.0f;
    host.Process(512);
    ASSERT_TRUE(host.OutputIsClean(512));
    host.in[0][0] = 0.0f;
    host.in[1][0] = 0.0f;
    ParameterChanges none;
    // Thirty seconds of silence, the blocks after the first second under the realtime checker.
    const int32_t blocks = 30 * 48000 / 512;
    bool clean = true;
    int32_t block = 0;
    for (; block < 94 && clean; ++block)
    {
        host.Process(512, &none);
        clean = host.OutputIsClean(512);
    }
    test::YRealtimeChecker checker;
    for (; block < blocks && clean; ++block)
    {
        host.Process(512, &none);
        clean = host.OutputIsClean(512);
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_TRUE(clean);
}

TEST_F(Vst3LoaderTest, TheVst2ObjectAndTheVst3BundleRunInOneProcess)
{
    if (kVst2Path[0] == '\0')
        GTEST_SKIP() << "the VST2 object is not part of this build";
    Vst3LoadedModule module(kModulePath);
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_TRUE(module.entry(nullptr));
    platform::SharedLibrary* vst2Library = platform::LoadSharedLibrary(kVst2Path);
    ASSERT_NE(vst2Library, nullptr);
    auto vst2Entry = reinterpret_cast<platform::vst2::EntryProc>(platform::FindSharedLibrarySymbol(vst2Library, "VSTPluginMain"));
    ASSERT_NE(vst2Entry, nullptr);
    {
        Vst3ModuleHost host;
        ASSERT_TRUE(host.Open(module.getFactory));
        host.Start(48000.0, 256);
        test::Vst2TestHost vst2Host;
        ASSERT_NE(vst2Host.Open(vst2Entry), nullptr);
        vst2Host.Start(48000.0f, 256);
        std::vector<float> in(256, 0.1f);
        std::vector<float> outLeft(256);
        std::vector<float> outRight(256);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int32_t i = 0; i < 8; ++i)
        {
            host.Process(256);
            EXPECT_TRUE(host.OutputIsClean(256));
            vst2Host.Process(inputs, outputs, 256);
            for (float sample : outLeft)
                EXPECT_TRUE(std::isfinite(sample));
        }
        vst2Host.Close();
    }
    platform::UnloadSharedLibrary(vst2Library);
    EXPECT_TRUE(module.exit());
}

} // namespace
} // namespace vst3_loader_test
} // namespace corvale
