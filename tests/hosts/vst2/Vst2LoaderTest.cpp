// The shipped VST2 object seen as a host sees it: loaded from its file, used only through its
// exports and the host callback. A third-party VST2 from the system (when installed) runs through
// the same host, so that plug-in and host cannot share one mistake about the binary interface.

#include "hosts/AskedAgain.h"
#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"

#include "hosts/vst2/YVST2Dispatch.h"
#include "support/HostBlockSequence.h"
#include "platform/SharedLibrary.h"
#include "support/DataRootSandbox.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace corvale
{
namespace
{

namespace vst2 = platform::vst2;
using test::ExpectRepeatedLoadsLeaveNothingBehind;
using test::SamplesAreClean;
using test::Vst2LoadedObject;
using test::Vst2TestHost;

constexpr const char* kProductPath = test::kVst2ObjectPath;
constexpr const char* kThirdPartyPath = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";

bool FileExists(const char* path)
{
    struct stat info;
    return path != nullptr && path[0] != '\0' && ::stat(path, &info) == 0;
}

// Stereo buffers for blocks of up to 4,096 samples.
struct StereoBuffers
{
    static constexpr int32_t kRoom = 4096;
    std::vector<float> in[2] = {std::vector<float>(kRoom), std::vector<float>(kRoom)};
    std::vector<float> out[2] = {std::vector<float>(kRoom), std::vector<float>(kRoom)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};

    void Clear()
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            std::fill(in[c].begin(), in[c].end(), 0.0f);
            std::fill(out[c].begin(), out[c].end(), 0.0f);
        }
    }
    // Whether every output sample of the block is finite and not subnormal.
    bool OutputIsClean(int32_t n) const { return SamplesAreClean(out, 2, n); }
};

class Vst2LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FileExists(kProductPath))
            GTEST_SKIP() << "the shipped VST2 object was not built";
    }
};

TEST_F(Vst2LoaderTest, TheObjectExportsItsEntryUnderThreeNamesAndNothingElse)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.library, nullptr) << plugin.error;
    void* entry = platform::FindSharedLibrarySymbol(plugin.library, "VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform::FindSharedLibrarySymbol(plugin.library, "main"), entry);
    EXPECT_EQ(platform::FindSharedLibrarySymbol(plugin.library, "MAIN"), entry);
    // The framework's own functions stay inside: the object's dynamic symbol table defines the three
    // names of the entry and nothing else.
    const std::set<std::string> expected = {"MAIN", "VSTPluginMain", "main"};
    EXPECT_EQ(test::ReadExportedSymbols(kProductPath), expected);
}

TEST_F(Vst2LoaderTest, LoadingAndUnloadingRepeatedlyLeavesNothingBehind)
{
    const auto cycle = [] {
        Vst2LoadedObject plugin(kProductPath);
        ASSERT_NE(plugin.entry, nullptr) << plugin.error;
        Vst2TestHost host;
        ASSERT_NE(host.Open(plugin.entry), nullptr);
        host.Start(48000.0f, 256);
        StereoBuffers buffers;
        buffers.in[0][0] = 1.0f;
        host.Process(buffers.inputs, buffers.outputs, 256);
        EXPECT_TRUE(buffers.OutputIsClean(256));
        host.Close();
    };
    ExpectRepeatedLoadsLeaveNothingBehind(cycle);
}

// A host that links no FFT library: each unload must not lose the FFT planner the module's library
// made (its memory goes with nothing that frees it).
TEST_F(Vst2LoaderTest, LoadingAndUnloadingInAHostOfItsOwnKeepsTheHeapFlat)
{
    test::ExpectFlatHeapInAHostOfItsOwn("vst2", kProductPath);
}

// A host that plans with the system's FFTW itself keeps its planners and wisdom to itself: the
// plug-in plans, measures and keeps its wisdom with FFTW of its own.
TEST_F(Vst2LoaderTest, AHostsOwnFftwIsNeverTouched)
{
    test::DataRootSandbox sandbox("vst2_host_fftw");
    test::ExpectTheHostsFftwUntouched("vst2", kProductPath);
}

// Runs the checks that do not depend on the plug-in's own parameters against any VST2 object.
void CheckParametersAndProcessing(const char* path, bool expectChunks)
{
    Vst2LoadedObject plugin(path);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost host;
    vst2::Effect* effect = host.Open(plugin.entry);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->magic, vst2::kEffectMagic);
    ASSERT_GT(effect->numParams, 0);
    ASSERT_GE(effect->numOutputs, 2);
    host.Start(48000.0f, 4096);

    // Every host parameter: set, read back, set again to what was read (stable), shown.
    for (int32_t index = 0; index < effect->numParams; ++index)
    {
        SCOPED_TRACE(index);
        const float wanted = float((index * 37) % 100) / 99.0f;
        host.SetParameter(index, wanted);
        const float read = host.GetParameter(index);
        EXPECT_TRUE(read >= 0.0f && read <= 1.0f);
        host.SetParameter(index, read);
        EXPECT_FLOAT_EQ(host.GetParameter(index), read);
        // Read under a tried parameter lock: empty while the plug-in's message thread holds it,
        // so asked again as a host does at its next redraw.
        std::string name;
        EXPECT_TRUE(test::AskedAgain([&] { return !(name = host.GetText(vst2::kEffGetParamName, index)).empty(); }));
        EXPECT_LE(name.size(), 24u);
        EXPECT_LE(host.GetText(vst2::kEffGetParamDisplay, index).size(), 24u);
        EXPECT_LE(host.GetText(vst2::kEffGetParamLabel, index).size(), 24u);
    }

    // Blocks of 1 to 4,096 samples, sizes changing within the run, over several sample rates.
    StereoBuffers buffers;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (const float rate : {48000.0f, 44100.0f, 96000.0f, 22050.0f})
    {
        SCOPED_TRACE(rate);
        host.Dispatch(vst2::kEffMainsChanged, 0, 0);
        host.Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, rate);
        host.Dispatch(vst2::kEffMainsChanged, 0, 1);
        for (const int32_t n : {1, 4096, 2, 1000, 3, 4095, 17, 512, 64, 1})
        {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i)
                    buffers.in[c][size_t(i)] = noise(random);
            host.Process(buffers.inputs, buffers.outputs, n);
            ASSERT_TRUE(buffers.OutputIsClean(n)) << "block of " << n;
        }
    }

    if (expectChunks)
    {
        ASSERT_NE(effect->flags & vst2::kFlagProgramChunks, 0);
        const std::vector<uint8_t> saved = host.GetChunk();
        ASSERT_FALSE(saved.empty());
        std::vector<float> values;
        for (int32_t index = 0; index < effect->numParams; ++index)
            values.push_back(host.GetParameter(index));

        // A second instance takes the state exactly.
        Vst2TestHost other;
        ASSERT_NE(other.Open(plugin.entry), nullptr);
        other.Start(48000.0f, 4096);
        EXPECT_EQ(other.SetChunk(saved), 1);
        EXPECT_EQ(other.GetChunk(), saved);
        for (int32_t index = 0; index < effect->numParams; ++index)
            EXPECT_EQ(other.GetParameter(index), values[size_t(index)]) << index;
        other.Close();
        Vst2TestHost::Current() = &host;
    }
}

TEST_F(Vst2LoaderTest, ParametersStateAndBlocksOfEverySizeThroughTheShippedObject)
{
    CheckParametersAndProcessing(kProductPath, true);
}

TEST_F(Vst2LoaderTest, CorruptChunksAreRefusedAndTheStateStays)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost host;
    vst2::Effect* effect = host.Open(plugin.entry);
    ASSERT_NE(effect, nullptr);
    host.Start(48000.0f, 512);
    host.SetParameter(0, 0.25f);
    const std::vector<uint8_t> saved = host.GetChunk();
    ASSERT_GT(saved.size(), 8u);

    std::vector<std::vector<uint8_t>> corrupt;
    corrupt.emplace_back(saved.begin(), saved.begin() + long(saved.size() / 2)); // truncated
    corrupt.emplace_back(saved.begin(), saved.begin() + 3);
    std::mt19937 random(11);
    for (int32_t i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> bytes(size_t(16 + i * 97));
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        corrupt.push_back(bytes); // random
    }
    for (size_t at : {saved.size() / 3, saved.size() / 2, saved.size() - 5})
    {
        std::vector<uint8_t> broken = saved;
        broken[at] ^= 0xA5;
        corrupt.push_back(broken); // broken body
    }
    for (size_t i = 0; i < corrupt.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.SetChunk(corrupt[i]), 0);
        EXPECT_EQ(host.GetChunk(), saved);
    }
}

// The host saves and restores the state on its own thread while its audio thread runs blocks:
// a save changes nothing the block reads (ThreadSanitizer reports a write of the block's
// oversampling factor), the blocks stay realtime-clean with clean output, and the state saved
// last is the one restored.
TEST_F(Vst2LoaderTest, ChunksTakenAndRestoredWhileBlocksRunLeaveTheBlockAlone)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost host;
    ASSERT_NE(host.Open(plugin.entry), nullptr);
    host.Start(48000.0f, 256);
    host.SetParameter(1, 0.75f);
    const std::vector<uint8_t> saved = host.GetChunk();
    ASSERT_FALSE(saved.empty());
    StereoBuffers buffers;
    buffers.Clear();
    test::HostAudioThread audio([&] {
        host.Process(buffers.inputs, buffers.outputs, 256);
        return buffers.OutputIsClean(256);
    });
    audio.WaitForBlocks(4);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(host.GetChunk(), saved);
        EXPECT_EQ(host.SetChunk(saved), 1);
        audio.WaitForBlocks(1);
    }
    const std::string report = audio.Stop();
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_EQ(host.GetChunk(), saved);
}

TEST_F(Vst2LoaderTest, AnImpulseDiesAwayIntoFiniteSilenceWithoutSubnormals)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost host;
    ASSERT_NE(host.Open(plugin.entry), nullptr);
    host.Start(48000.0f, 512);
    StereoBuffers buffers;
    buffers.Clear();
    buffers.in[0][0] = 1.0f;
    buffers.in[1][0] = 1.0f;
    host.Process(buffers.inputs, buffers.outputs, 512);
    ASSERT_TRUE(buffers.OutputIsClean(512));
    buffers.Clear();
    bool clean = true;
    std::string report;
    // Thirty seconds of silence, the blocks after the first second under the realtime checker.
    const int32_t blocks = 30 * 48000 / 512;
    for (int32_t block = 0; block < blocks && clean; ++block)
    {
        if (block == 94)
        {
            test::YRealtimeChecker checker;
            for (; block < blocks && clean; ++block)
            {
                host.Process(buffers.inputs, buffers.outputs, 512);
                clean = buffers.OutputIsClean(512);
            }
            EXPECT_REALTIME_CLEAN(checker);
            break;
        }
        host.Process(buffers.inputs, buffers.outputs, 512);
        clean = buffers.OutputIsClean(512);
    }
    EXPECT_TRUE(clean);
}

// An impulse on both channels and the second and a half after it, in blocks of 512 samples,
// channel 0 then channel 1 of each block.
std::vector<float> RenderImpulse(Vst2TestHost& host)
{
    Vst2TestHost::Current() = &host;
    StereoBuffers buffers;
    buffers.Clear();
    buffers.in[0][0] = 1.0f;
    buffers.in[1][0] = 1.0f;
    std::vector<float> rendered;
    for (int32_t block = 0; block < 141; ++block)
    {
        host.Process(buffers.inputs, buffers.outputs, 512);
        for (int32_t c = 0; c < 2; ++c)
            rendered.insert(rendered.end(), buffers.out[c].begin(), buffers.out[c].begin() + 512);
        buffers.Clear();
    }
    return rendered;
}

// How far apart two renders are: the loudest difference in dB (below -300 for none) and where.
std::string DescribeDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return "renders of different lengths";
    float loudest = 0.0f;
    size_t at = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const float d = std::fabs(a[i] - b[i]);
        if (d > loudest)
        {
            loudest = d;
            at = i;
        }
    }
    return "loudest difference " + std::to_string(20.0 * std::log10(std::max(double(loudest), 1e-15))) +
           " dB at sample " + std::to_string(at);
}

TEST_F(Vst2LoaderTest, TwoInstancesAndARestoredStateRenderTheSame)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost fresh;
    ASSERT_NE(fresh.Open(plugin.entry), nullptr);
    fresh.Start(48000.0f, 512);
    const std::vector<float> first = RenderImpulse(fresh);
    const std::vector<uint8_t> saved = fresh.GetChunk();
    ASSERT_FALSE(saved.empty());

    // A second fresh instance: the same sound, bit for bit.
    Vst2TestHost twin;
    ASSERT_NE(twin.Open(plugin.entry), nullptr);
    twin.Start(48000.0f, 512);
    const std::vector<float> second = RenderImpulse(twin);
    EXPECT_TRUE(first == second) << DescribeDifference(first, second);

    // An instance given the first one's saved state.
    Vst2TestHost restored;
    ASSERT_NE(restored.Open(plugin.entry), nullptr);
    restored.Start(48000.0f, 512);
    ASSERT_EQ(restored.SetChunk(saved), 1);
    const std::vector<uint8_t> again = restored.GetChunk();
    EXPECT_EQ(again, saved);
    const std::vector<float> third = RenderImpulse(restored);
    EXPECT_TRUE(first == third) << DescribeDifference(first, third);

    // A host writing back every value it reads (as it does when it restores its automation) hears
    // no change: each macro already drives its targets to what it shows.
    Vst2TestHost written;
    vst2::Effect* effect = written.Open(plugin.entry);
    ASSERT_NE(effect, nullptr);
    written.Start(48000.0f, 512);
    for (int32_t index = 0; index < effect->numParams; ++index)
        written.SetParameter(index, written.GetParameter(index));
    // VST2 carries values as float: what is written back differs from the stored double in its
    // last bits, which moves the sound by no more than that.
    const std::vector<float> fourth = RenderImpulse(written);
    float loudest = 0.0f;
    for (size_t i = 0; i < first.size() && i < fourth.size(); ++i)
        loudest = std::max(loudest, std::fabs(first[i] - fourth[i]));
    EXPECT_LT(loudest, 1e-6f) << DescribeDifference(first, fourth);
}

// Impulse plus noise through a fresh instance in host blocks of the given sizes (repeated), with
// one macro written by the host at sample kBlockSizeWriteAt: the block that would hold that sample
// is cut there, so that the write comes between blocks as VST2 has it. Channel 0 then channel 1.
constexpr int32_t kBlockSizeRenderLength = 12000;
constexpr int32_t kBlockSizeWriteAt = 5003;

struct WrittenMacro
{
    const char* name;
    int32_t index;
    float value;
};

// A macro the host sets while the plug-in is suspended (between its suspend and its resume, with
// the rate set again in between, so that two set-ups come before the next block) is heard after
// the resume as if it had been set right after it.
TEST_F(Vst2LoaderTest, AMacroSetWhileSuspendedIsHeardAfterTheResume)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    const auto render = [&](int32_t index, float value, bool whileSuspended) {
        Vst2TestHost host;
        if (host.Open(plugin.entry) == nullptr)
            return std::vector<float>();
        host.Start(48000.0f, 512);
        StereoBuffers buffers;
        buffers.Clear();
        const auto silence = [&] {
            for (int32_t block = 0; block < 20; ++block)
                host.Process(buffers.inputs, buffers.outputs, 512);
        };
        silence();
        host.Dispatch(vst2::kEffMainsChanged, 0, 0);
        if (whileSuspended && index >= 0)
            host.SetParameter(index, value);
        host.Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
        host.Dispatch(vst2::kEffMainsChanged, 0, 1);
        if (!whileSuspended && index >= 0)
            host.SetParameter(index, value);
        silence();
        return RenderImpulse(host);
    };
    // Host indices of the pinned table: "Decay", "DRY/WET" and "OUTPUT".
    const WrittenMacro macros[] = {{"Decay", 1, 0.8f}, {"DRY/WET", 2, 0.9f}, {"OUTPUT", 20, 0.2f}};
    const std::vector<float> unchanged = render(-1, 0.0f, false);
    for (const WrittenMacro& macro : macros)
    {
        SCOPED_TRACE(macro.name);
        const std::vector<float> set = render(macro.index, macro.value, false);
        const std::vector<float> suspended = render(macro.index, macro.value, true);
        ASSERT_FALSE(set.empty());
        EXPECT_FALSE(set == unchanged);
        float loudest = 0.0f;
        for (size_t i = 0; i < set.size() && i < suspended.size(); ++i)
            loudest = std::max(loudest, std::fabs(set[i] - suspended[i]));
        EXPECT_LE(loudest, 1e-5f) << DescribeDifference(set, suspended);
    }
}

std::vector<float> RenderInBlocks(vst2::EntryProc entry, const std::vector<int32_t>& sizes, const WrittenMacro& written)
{
    Vst2TestHost host;
    if (host.Open(entry) == nullptr)
        return {};
    host.Start(48000.0f, 1024);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> input[2];
    for (std::vector<float>& channel : input)
    {
        channel.resize(kBlockSizeRenderLength);
        for (float& sample : channel)
            sample = noise(random);
        channel[0] = 1.0f;
    }
    std::vector<float> rendered[2] = {std::vector<float>(kBlockSizeRenderLength),
                                      std::vector<float>(kBlockSizeRenderLength)};
    StereoBuffers buffers;
    int32_t done = 0;
    for (size_t block = 0; done < kBlockSizeRenderLength; ++block)
    {
        const int32_t n = test::NextHostBlockLength(sizes, block, done, kBlockSizeRenderLength, kBlockSizeWriteAt);
        if (done == kBlockSizeWriteAt)
            host.SetParameter(written.index, written.value);
        for (int32_t c = 0; c < 2; ++c)
            std::copy(input[c].begin() + done, input[c].begin() + done + n, buffers.in[c].begin());
        host.Process(buffers.inputs, buffers.outputs, n);
        for (int32_t c = 0; c < 2; ++c)
            std::copy(buffers.out[c].begin(), buffers.out[c].begin() + n, rendered[c].begin() + done);
        done += n;
    }
    std::vector<float> both = rendered[0];
    both.insert(both.end(), rendered[1].begin(), rendered[1].end());
    return both;
}

// The output does not depend on how the host cuts the audio into blocks, also where a parameter
// moves: sub-blocks follow the running sample position, not the start of the host's block, the
// modules behind the mix and level macros (ratio, utility, volume) ramp over a fixed length, and
// the late lines a size change stretches take their steps at samples of their own run.
TEST_F(Vst2LoaderTest, TheOutputIsTheSameForEveryHostBlockSize)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    // Host indices of the pinned table: "Decay", "DRY/WET", "LR Size", "INPUT" and "OUTPUT".
    const WrittenMacro macros[] = {
        {"Decay", 1, 0.8f}, {"DRY/WET", 2, 0.9f}, {"LR Size", 9, 0.8f}, {"INPUT", 19, 0.8f}, {"OUTPUT", 20, 0.2f}};
    const std::vector<std::vector<int32_t>> sequences = {
        {1}, {7}, {256}, {1000}, {1, 500, 13, 1000, 64, 333, 2, 1024, 100, 7}};
    for (const WrittenMacro& macro : macros)
    {
        SCOPED_TRACE(macro.name);
        const std::vector<float> reference = RenderInBlocks(plugin.entry, {64}, macro);
        ASSERT_EQ(reference.size(), size_t(2 * kBlockSizeRenderLength));
        float peak = 0.0f;
        for (const float sample : reference)
            peak = std::max(peak, std::fabs(sample));
        ASSERT_GT(peak, 0.01f);
        for (const std::vector<int32_t>& sizes : sequences)
        {
            SCOPED_TRACE(testing::Message() << "blocks of " << sizes[0] << (sizes.size() > 1 ? " and more" : ""));
            const std::vector<float> other = RenderInBlocks(plugin.entry, sizes, macro);
            ASSERT_EQ(other.size(), reference.size());
            float loudest = 0.0f;
            for (size_t i = 0; i < other.size(); ++i)
                loudest = std::max(loudest, std::fabs(other[i] - reference[i]));
            EXPECT_LE(loudest, 3e-8f) << DescribeDifference(reference, other);
        }
    }
}

// Nothing but clean numbers leaves the plug-in: with every host parameter at its ends (all at 0,
// all at 1, and both alternations) and inputs of NaN, infinities, subnormals and huge values
// mixed into noise, every output sample is finite and not subnormal, also in the blocks after.
TEST_F(Vst2LoaderTest, NoNaNInfinityOrSubnormalLeavesWhateverTheInputAndParameters)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float subnormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
    struct Input
    {
        const char* name;
        float special;
        int32_t every; // one sample in this many is the special value, the rest quiet noise
    };
    const Input inputs[] = {{"NaN", nan, 1},        {"NaN among noise", nan, 17},  {"+inf", infinity, 5},
                            {"-inf", -infinity, 1}, {"subnormal", subnormal, 1}, {"-subnormal", -subnormal, 3},
                            {"huge", 3e38f, 7},     {"noise", 0.0f, 0}};
    for (int32_t pattern = 0; pattern < 4; ++pattern)
    {
        SCOPED_TRACE(testing::Message() << "parameters pattern " << pattern);
        Vst2TestHost host;
        vst2::Effect* effect = host.Open(plugin.entry);
        ASSERT_NE(effect, nullptr);
        host.Start(48000.0f, 512);
        for (int32_t index = 0; index < effect->numParams; ++index)
        {
            const bool high = pattern == 1 || (pattern == 2 && index % 2 == 0) || (pattern == 3 && index % 2 == 1);
            host.SetParameter(index, high ? 1.0f : 0.0f);
        }
        StereoBuffers buffers;
        std::mt19937 random(uint32_t(pattern) + 3);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        bool clean = true;
        for (int32_t round = 0; round < 2 && clean; ++round)
        {
            for (const Input& input : inputs)
            {
                for (int32_t c = 0; c < 2; ++c)
                {
                    for (int32_t i = 0; i < 512; ++i)
                    {
                        const bool special = input.every > 0 && (i + c) % input.every == 0;
                        buffers.in[c][size_t(i)] = special ? input.special : noise(random);
                    }
                }
                for (const int32_t n : {512, 100, 1})
                {
                    host.Process(buffers.inputs, buffers.outputs, n);
                    clean = buffers.OutputIsClean(n);
                    EXPECT_TRUE(clean) << input.name << ", block of " << n << ", round " << round;
                    if (!clean)
                        break;
                }
                if (!clean)
                    break;
            }
        }
        // And quiet input afterwards: the state the specials met is still clean.
        buffers.Clear();
        for (int32_t block = 0; block < 20 && clean; ++block)
        {
            host.Process(buffers.inputs, buffers.outputs, 512);
            clean = buffers.OutputIsClean(512);
            EXPECT_TRUE(clean) << "silent block " << block;
        }
        host.Close();
    }
}

// The host indices are what sessions store automation under: the product's table is pinned,
// index by index. The automatable macros come first in their order, the others follow in theirs.
TEST_F(Vst2LoaderTest, TheHostIndexTableIsPinned)
{
    Vst2LoadedObject plugin(kProductPath);
    ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    Vst2TestHost host;
    vst2::Effect* effect = host.Open(plugin.entry);
    ASSERT_NE(effect, nullptr);
    std::vector<std::string> names;
    for (int32_t index = 0; index < effect->numParams; ++index)
    {
        std::string name;
        EXPECT_TRUE(test::AskedAgain([&] { return !(name = host.GetText(vst2::kEffGetParamName, index)).empty(); }));
        names.push_back(name);
    }
    // The 21 public macros; the product's other parameters are not automated by hosts.
    const std::vector<std::string> table = {"Param 1",  "Param 2",  "Param 3",  "Param 4",  "Param 5",  "Param 6",
                                            "Param 7",  "Param 8",  "Param 9",  "Param 10", "Param 11", "Param 12",
                                            "Param 13", "Param 14", "Param 15", "Param 16", "Param 17", "Param 18",
                                            "Param 19", "Param 20", "Param 21"};
    EXPECT_EQ(names, table);
}

TEST(Vst2ThirdPartyTest, AnotherMakersReverbRunsThroughTheSameHost)
{
    if (!FileExists(kThirdPartyPath))
        GTEST_SKIP() << "no third-party VST2 installed (Debian package dragonfly-reverb-vst)";
    CheckParametersAndProcessing(kThirdPartyPath, false);
}

} // namespace
} // namespace corvale
