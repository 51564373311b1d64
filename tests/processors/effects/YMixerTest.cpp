/*
 * Runs a mixer through a test host block by block and compares what comes out with figures worked
 * by hand. A test creates the mixer with its bus count, hands it to a HostDriver, configures it,
 * writes settings into the input records and then runs blocks. Configuring comes before any
 * setting, because the records are defined from the bus count at that point. Constant inputs serve
 * the exact sums, while sines serve the checks for finite output and clean realtime behaviour. One
 * test calls the processing method directly, so that it can change the bus count under a
 * configured mixer.
 */
#include "processors/effects/YMixer.h"

#include "processors/effects/YProcessorModules.h"
#include "plugin/ModularTestSupport.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::HostDriver;
using test::modules::Text;
using test::modules::SetSettledValue;
using test::modules::OutputIsFinite;
using test::modules::UnevenBlockSizes;

// A mixer on its own with the given number of input buses (set before it defines its inputs).
YMixer* NewMixer(int32_t buses)
{
    auto* mixer = new YMixer(YPluginCreateInfo{nullptr, YString("Mixer"), YString::Literal("Reverb")});
    // Set after Configure, the count no longer adds inputs: a mixer configured with 2 buses and
    // then given 4 still mixes 2.
    mixer->SetInputBusCount(buses);
    return mixer;
}

// Writes the mode number straight to the property, without a change notification, so the mixer has
// to notice the new mode by itself when it processes the next block.
void SetMode(YMixerInput& input, int32_t mode) { input.mode.property.Write(mode); }

// One constant setting over constant inputs: bus k carries in[k] on the left and -in[k] on the
// right; the outputs expected per channel.
struct MixCase
{
    const char* name;
    int32_t buses;
    std::vector<float> in;
    // Runs after Configure, since the records that GetInput returns must exist by then.
    std::function<void(YMixer&)> set;
    float left;
    // Not compared when channels is 1, so a one-channel case can give any figure here.
    float right;
    // Last member, so that a case for two channels can leave it out.
    int32_t channels = 2;
};

TEST(YMixerTest, InputsAreAddedOrMergedOntoTheRunningOutputInOrder)
{
    // The gain parameter is in decibels: about 6.02 dB is a factor of exactly 2.
    const double twice = 20.0 * std::log10(2.0);
    // Inputs left in their default mode are simply added, as in 0.25 + 0.125 + 0.5 = 0.875. Volume
    // acts by its square: volume 2 turns 0.0625 into 0.25, which on top of the first input's 0.25
    // gives 0.5.
    const MixCase cases[] = {
        {"one input passes", 1, {0.25f}, [](YMixer&) {}, 0.25f, -0.25f},
        {"one input with its gain", 1, {0.25f}, [&](YMixer& m) { SetSettledValue(m.GetInput(0).gain, twice); }, 0.5f,
         -0.5f},
        {"three inputs mixed", 3, {0.25f, 0.125f, 0.5f}, [](YMixer&) {}, 0.875f, -0.875f},
        {"solo on input 3 drops the others", 3, {0.25f, 0.125f, 0.5f},
         [](YMixer& m) { m.GetInput(2).solo.Write(true); }, 0.5f, -0.5f},
        {"solo on input 3 merges onto silence", 3, {0.25f, 0.125f, 0.5f},
         [](YMixer& m) {
             // The solo drops inputs 1 and 2, so the third is merged with a running output of 0.
             // The maximum is taken with the sign: max(0, 0.5) = 0.5 on the left, but max(0, -0.5)
             // = 0 on the right.
             m.GetInput(2).solo.Write(true);
             SetMode(m.GetInput(2), YSignalMerger::kMaximization);
             SetSettledValue(m.GetInput(2).dryWet, 2.0);
         },
         0.5f, 0.0f},
        {"muted first input and ring modulation stay silent", 2, {0.25f, 0.5f},
         [](YMixer& m) {
             // The muted input leaves a running output of 0, and 0 * 0.5 = 0 is all that ring
             // modulation can add to it. Input 2 is never heard by itself in this mode.
             m.GetInput(0).mute.Write(true);
             SetMode(m.GetInput(1), YSignalMerger::kRingModulation);
         },
         0.0f, 0.0f},
        {"mix ignores dry/wet and depth", 2, {0.25f, 0.5f},
         [](YMixer& m) {
             // If dry/wet counted in mode Mix, input 2 would not arrive at its full 0.5. The plain
             // sum 0.25 + 0.5 = 0.75 shows that it does.
             SetSettledValue(m.GetInput(1).dryWet, -2.0);
             SetSettledValue(m.GetInput(1).depth, 1.0);
         },
         0.75f, -0.75f},
        {"ring modulation at dry/wet 0 leaves the output", 2, {0.25f, 0.5f},
         [](YMixer& m) {
             // Dry/wet 0 takes nothing of the product, so input 1 passes as it came.
             SetMode(m.GetInput(1), YSignalMerger::kRingModulation);
             SetSettledValue(m.GetInput(1).dryWet, 0.0);
         },
         0.25f, -0.25f},
        {"ring modulation at dry/wet 1 adds the product", 2, {0.25f, 0.5f},
         [](YMixer& m) { SetMode(m.GetInput(1), YSignalMerger::kRingModulation); }, 0.375f, -0.125f},
        {"ring modulation at dry/wet 2 replaces by the product", 2, {0.25f, 0.5f},
         [](YMixer& m) {
             // The product is 0.25 * 0.5 on the left and -0.25 * -0.5 on the right. Both are
             // +0.125, so the sign that tells the channels apart is gone once the dry output is
             // dropped.
             SetMode(m.GetInput(1), YSignalMerger::kRingModulation);
             SetSettledValue(m.GetInput(1).dryWet, 2.0);
         },
         0.125f, 0.125f},
        {"ring modulation at dry/wet -1 subtracts the product", 2, {0.25f, 0.5f},
         [](YMixer& m) {
             // A negative dry/wet flips the product and keeps the dry output: 0.25 - 0.125 = 0.125
             // and -0.25 - 0.125 = -0.375.
             SetMode(m.GetInput(1), YSignalMerger::kRingModulation);
             SetSettledValue(m.GetInput(1).dryWet, -1.0);
         },
         0.125f, -0.375f},
        {"volume 0 silences an input", 2, {0.25f, 0.5f}, [](YMixer& m) { SetSettledValue(m.GetInput(1).volume, 0.0); },
         0.25f, -0.25f},
        {"volume 2 is four times", 2, {0.25f, 0.0625f}, [](YMixer& m) { SetSettledValue(m.GetInput(1).volume, 2.0); },
         0.5f, -0.5f},
        {"one channel: panorama has no effect", 2, {0.25f, 0.125f},
         [&](YMixer& m) {
             // Only the panorama is skipped; the gain still counts, which gives 0.25 + 0.125 * 2 =
             // 0.5.
             SetSettledValue(m.GetInput(1).panorama, -1.0);
             SetSettledValue(m.GetInput(1).gain, twice);
         },
         0.5f, 0.0f, 1},
    };
    for (const MixCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        YMixer* mixer = NewMixer(c.buses);
        HostDriver driver(mixer);
        driver.Configure(48000.0, c.channels, 256);
        ASSERT_EQ(mixer->GetInputRecordCount(), c.buses);
        c.set(*mixer);
        for (int32_t bus = 0; bus < c.buses; ++bus)
            for (int32_t ch = 0; ch < c.channels; ++ch)
                std::fill(driver.Input(ch, bus), driver.Input(ch, bus) + 64, ch == 0 ? c.in[size_t(bus)] : -c.in[size_t(bus)]);
        // Only the first 64 samples of each input are filled, so a longer block would read samples
        // that the case did not set.
        driver.RunBlocks({64, 64}, 2);
        for (int32_t i = 0; i < 64; ++i)
        {
            ASSERT_NEAR(driver.Output(0)[i], c.left, 2e-6f) << i;
            // With one channel there is no second output to read.
            if (c.channels > 1)
            {
                ASSERT_NEAR(driver.Output(1)[i], c.right, 2e-6f) << i;
            }
        }
    }
}

TEST(YMixerTest, InputsDefineNumberedParametersAndTheSecondOnesMergeSettings)
{
    YMixer* mixer = NewMixer(3);
    HostDriver driver(mixer);
    driver.Configure(48000.0, 2, 256);
    // An embedded module leaves its table to the host that attaches it; on its own it builds it here.
    mixer->UpdateParameterList();
    EXPECT_EQ(Text(mixer->GetIdentifierText(0)), "YMixer");
    EXPECT_EQ(Text(mixer->GetCategoryText()), "Tools");
    EXPECT_TRUE(mixer->IsEmbedded());
    ASSERT_EQ(mixer->GetInputRecordCount(), 3);
    YMixerInput& first = mixer->GetInput(0);
    YMixerInput& third = mixer->GetInput(2);
    EXPECT_EQ(Text(YString(first.panel.Name)), "Input 1");
    EXPECT_EQ(Text(YString(first.panel.ShortName)), "Input1");
    EXPECT_EQ(Text(YString(third.mute.ShortName)), "Mute3");
    EXPECT_EQ(Text(YString(third.dryWet.ShortName)), "DryWet3");
    EXPECT_EQ(Text(YString(third.dryWet.Name)), "Dry/Wet");
    // This is the default, dry/wet 1: the running output stays whole and the merged result is
    // added in full, as in the ring modulation case that leaves dry/wet alone.
    EXPECT_EQ(Text(third.dryWet.GetValueText()), "100% wet, 100% dry");
    EXPECT_DOUBLE_EQ(third.gain.property.minimum, -48.0);
    EXPECT_DOUBLE_EQ(third.volume.property.maximum, 2.0);
    EXPECT_EQ(Text(third.mode.GetValueText()), "Mix");
    EXPECT_EQ(third.mode.property.GetOptionCount(), 8);
    EXPECT_EQ(third.panorama.Colour, 0xFF007F7Du);
    // The merge settings exist in the first record but are never defined.
    EXPECT_GE(mixer->GetParameterIndex(&third.depth), 0);
    // A negative index means that the parameter is not in the table.
    EXPECT_LT(mixer->GetParameterIndex(&first.depth), 0);
    EXPECT_LT(mixer->GetParameterIndex(&first.mode), 0);
    for (YParameter* parameter : mixer->GetOwnedParameters())
    {
        for (int32_t k = 0; k < 3; ++k)
        {
            // Matched by address, because every input has a volume and a mode of its own.
            if (parameter == &mixer->GetInput(k).volume || parameter == &mixer->GetInput(k).mode)
            {
                EXPECT_FALSE(YProcessorModule::RequestsSetup(*parameter));
            }
        }
    }
    // One merger per input, each reserved and in mode Mix.
    ASSERT_GE(mixer->GetMergerCount(), 3);
    EXPECT_EQ(mixer->GetMerger(2).GetMode(), YSignalMerger::kMix);
}

TEST(YMixerTest, AMixerOnItsOwnDefinesOneInputPerBusAndInAHostOnePerLane)
{
    // With 0 buses the mixer still defines one input, hence max(0, 1) = 1; the counts 1 and 4 are
    // taken as they are.
    for (const int32_t buses : {0, 1, 4})
    {
        SCOPED_TRACE(buses);
        YMixer* mixer = NewMixer(buses);
        HostDriver driver(mixer);
        driver.Configure(48000.0, 2, 256);
        EXPECT_EQ(mixer->GetInputRecordCount(), std::max(buses, 1));
    }

    // The module types have to be registered before FindModuleType looks up the mixer by name, as
    // its result is dereferenced at once.
    RegisterProcessorModules();
    auto* product = new test::TestModularProduct();
    HostDriver driver(product);
    driver.Configure(48000.0, 2, 256);
    auto* processor = product->CreateProcessorAt(0, 0, *product->FindModuleType(YString("Mixer")), true);
    ASSERT_NE(processor, nullptr);
    // The host hands out the plug-in by a general type; the cast gives null if it is not a mixer.
    auto* mixer = dynamic_cast<YMixer*>(processor->GetPlugin());
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->IsEmbedded());
    EXPECT_EQ(mixer->GetInputRecordCount(), product->GetLaneCount());
    driver.RunBlocks({128, 128}, 1);
    EXPECT_TRUE(std::isfinite(driver.Output(0)[0]));
}

TEST(YMixerTest, MoreBusesThanInputsProcessOnlyTheDefinedInputs)
{
    YMixer* mixer = NewMixer(2);
    HostDriver driver(mixer);
    driver.Configure(48000.0, 2, 256);
    ASSERT_EQ(mixer->GetInputRecordCount(), 2);
    // The host now gives four buses: the third and fourth are not read.
    mixer->SetInputBusCount(4);
    // Four buses of two channels each, bus after bus, with 0.25 everywhere.
    std::vector<std::vector<float>> buses(8, std::vector<float>(64, 0.25f));
    std::vector<float*> in;
    for (auto& b : buses)
        in.push_back(b.data());
    std::vector<float> left(64), right(64);
    std::vector<float*> out = {left.data(), right.data()};
    mixer->ProcessBasicPlugin(in.data(), out.data(), 64);
    // Two inputs of 0.25 add up to 0.5; reading all four buses would give 1.
    EXPECT_NEAR(left[0], 0.5f, 1e-6f);
    // None left: silence.
    mixer->SetInputBusCount(0);
    mixer->ProcessBasicPlugin(in.data(), out.data(), 64);
    // The buffer still held 0.5 from the call before, so 0 shows that silence was written and the
    // output was not just left alone.
    EXPECT_EQ(left[0], 0.0f);
}

TEST(YMixerTest, ChangingAModeBetweenBlocksStartsItFreshWithoutAllocating)
{
    YMixer* mixer = NewMixer(2);
    HostDriver driver(mixer);
    driver.Configure(48000.0, 2, 256);
    // Each bus runs at its own frequency, so the two inputs of a merger are never the same signal.
    for (int32_t bus = 0; bus < 2; ++bus)
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < 256; ++i)
                driver.Input(ch, bus)[i] = float(std::sin(0.01 * (i + 1) * (bus + 1) * (ch + 1)));
    // Every mode, there and back again, each entered on the audio thread between blocks.
    std::vector<int32_t> sizes;
    // The mode is chosen by block / 2, so each step gets one block of 256 samples and one of 17.
    // The 40 blocks make 20 steps, wrapping round at kModeCount.
    for (int32_t b = 0; b < 40; ++b)
        sizes.push_back(b % 2 == 0 ? 256 : 17);
    bool finite = true;
    bool modesSeen = true;
    // The first callback sets the mode ahead of a block, the second looks at what the block left
    // behind. Both only update flags, which are checked once the run is over.
    driver.RunBlocks(
        sizes, 2, [&](int32_t block, HostDriver&) { SetMode(mixer->GetInput(1), (block / 2) % YSignalMerger::kModeCount); },
        [&](int32_t block, HostDriver& d) {
            // Mix is the mixer's own: the merger keeps the mode it had.
            const int32_t mode = (block / 2) % YSignalMerger::kModeCount;
            if (mode != YSignalMerger::kMix)
                modesSeen = modesSeen && mixer->GetMerger(1).GetMode() == mode;
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
    EXPECT_TRUE(modesSeen);
}

TEST(YMixerTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    YMixer* mixer = NewMixer(3);
    HostDriver driver(mixer);
    driver.Configure(48000.0, 2, 512);
    // Without the table GetParameterIndex would have no indices to give to the automation below.
    mixer->UpdateParameterList();
    std::vector<int32_t> indices;
    for (int32_t k = 0; k < 3; ++k)
    {
        YMixerInput& input = mixer->GetInput(k);
        for (YParameter* parameter : {static_cast<YParameter*>(&input.mute), static_cast<YParameter*>(&input.solo),
                                      static_cast<YParameter*>(&input.volume), static_cast<YParameter*>(&input.gain),
                                      static_cast<YParameter*>(&input.panorama),
                                      static_cast<YParameter*>(&input.dryWet), static_cast<YParameter*>(&input.depth),
                                      static_cast<YParameter*>(&input.mode)})
        {
            const int32_t index = mixer->GetParameterIndex(parameter);
            if (index >= 0)
                indices.push_back(index);
        }
    }
    // Three records of eight parameters make 24 candidates. The first record's merge settings have
    // no index and drop out, and the bound leaves room for four such gaps.
    ASSERT_GE(indices.size(), size_t(20));
    for (int32_t bus = 0; bus < 3; ++bus)
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < 512; ++i)
                driver.Input(ch, bus)[i] = float(std::sin(0.003 * (i + 1) * (bus + 2) * (ch + 1)));
    const std::vector<int32_t> sizes = UnevenBlockSizes();
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            // Each block automates the next parameter of the list. The value jumps about between 0
            // and 1, as 0, 0.7, 0.3, 1.0, 0.6, and passes through all eleven tenths before it
            // repeats.
            d.Automate(0, indices[size_t(block) % indices.size()], double((block * 7) % 11) / 10.0);
        },
        [&](int32_t block, HostDriver& d) {
            // Once false, the flag stays false and later blocks are no longer examined.
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace corvale
