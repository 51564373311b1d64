#include "processors/effects/YCrumblet.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include "processors/effects/YProcessorModules.h"
#include "plugin/ModularTestSupport.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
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

YCrumblet* NewCrumblet()
{
    return new YCrumblet(YPluginCreateInfo{nullptr, YString("Crumblet"), YString::Literal("Reverb")});
}

// The value a sample comes back as after coding to `bits` bits and back.
float Requantised(float x, int32_t bits)
{
    uint32_t code = 0;
    float y = 0.0f;
    YBitOperations::Quantise(&x, &code, 1, bits);
    YBitOperations::Dequantise(&code, &y, 1, bits);
    return y;
}

// Every operation off, no filters: the bare coding, ready for one case's settings.
void MakePlain(YCrumblet& module)
{
    for (int32_t k = 0; k < YCrumblet::kOperationCount; ++k)
        module.operationSwitches[k].Write(false);
    module.dcBlocker.Write(false);
    SetSettledValue(module.lowPass, 20000.0);
    module.DeferredSetup();
}

void SelectAllBits(YCrumblet& module, int32_t operation)
{
    for (YToggleParameter& toggle : module.bitToggles[operation])
        toggle.Write(true);
}

// Runs the bit processing of one mono block: the output starts as the main input (no input gain).
std::vector<float> RunBits(YCrumblet& module, const std::vector<float>& main, const std::vector<float>& side)
{
    std::vector<float> output = main;
    const float* mains[1] = {main.data()};
    const float* sides[1] = {side.empty() ? main.data() : side.data()};
    float* outputs[1] = {output.data()};
    module.ProcessBits(module.GetState(), mains, sides, outputs, int32_t(main.size()));
    return output;
}

struct BitsCase
{
    const char* name;
    std::function<void(YCrumblet&)> set;
    std::vector<float> main;
    std::vector<float> side;
    std::vector<float> expected;
};

TEST(YCrumbletTest, BitProcessingCodesOperatesAndDecodesEachSample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> main = {0.0f, 0.5f, -1.0f, 1.0f, -0.3f, 0.8f};
    const std::vector<float> side = {0.9f, -0.9f, 0.1f, -0.1f, 0.6f, -0.6f};
    auto quantised = [](const std::vector<float>& x, int32_t bits) {
        std::vector<float> y;
        for (float v : x)
            y.push_back(Requantised(v, bits));
        return y;
    };
    auto negated = [](std::vector<float> x) {
        for (float& v : x)
            v = -v;
        return x;
    };
    const BitsCase cases[] = {
        {"16 bits with every operation off re-quantises; silence comes back as -1/65535",
         [](YCrumblet& m) { m.bits.property.Write(16); }, main, {}, quantised(main, 16)},
        {"1 bit: +1 from 0.5 up, else -1", [](YCrumblet& m) { m.bits.property.Write(1); },
         {0.5f, 0.49f, -0.3f, 0.9f, -1.0f, 1.0f}, {}, {1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f}},
        {"AND without control and without bits gives -1",
         [](YCrumblet& m) { m.operationSwitches[YBitOperations::kAnd].Write(true); }, main, {},
         std::vector<float>(6, -1.0f)},
        {"Replace without control and shift 0 changes nothing",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kReplace].Write(true);
             SelectAllBits(m, YBitOperations::kReplace);
         },
         main, {}, quantised(main, 8)},
        {"XOR without bits and with the side-chain changes nothing",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kXor].Write(true);
             m.sideChain.Write(true);
         },
         main, side, quantised(main, 8)},
        {"XOR of every bit without control inverts the code",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kXor].Write(true);
             SelectAllBits(m, YBitOperations::kXor);
         },
         main, {}, negated(quantised(main, 8))},
        {"the side-chain without delay replaces every bit",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kReplace].Write(true);
             SelectAllBits(m, YBitOperations::kReplace);
             m.sideChain.Write(true);
         },
         main, side, quantised(side, 8)},
        {"sync with a negative tempo gives no delay, so no control signal",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kAnd].Write(true);
             m.tempoSync.synchronization.Write(true);
             SetSettledValue(m.delay, 1.0);
         },
         main, {}, std::vector<float>(6, -1.0f)},
        {"NaN and infinities are held at the ends", [](YCrumblet&) {}, {nan, inf, -inf, 0.0f, 2.0f, -2.0f}, {},
         {1.0f, 1.0f, -1.0f, Requantised(0.0f, 8), 1.0f, -1.0f}},
    };
    for (const BitsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        YCrumblet* module = NewCrumblet();
        HostDriver driver(module);
        driver.Configure(48000.0, 1, 256);
        MakePlain(*module);
        c.set(*module);
        const std::vector<float> output = RunBits(*module, c.main, c.side);
        ASSERT_EQ(output.size(), c.expected.size());
        // Within a float step near 1: an inverted code is decoded by its own rounding.
        for (size_t i = 0; i < output.size(); ++i)
            EXPECT_NEAR(output[i], c.expected[i], 2e-7f) << i;
    }
}

TEST(YCrumbletTest, TheDelayedControlSignalMatchesASampleWiseDelay)
{
    // Replace of every bit takes the whole code from the control signal: the output is the main
    // input delayed by 1 ms (48 samples) and coded, across blocks of uneven sizes.
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 1, 512);
    MakePlain(*module);
    module->operationSwitches[YBitOperations::kReplace].Write(true);
    SelectAllBits(*module, YBitOperations::kReplace);
    SetSettledValue(module->delay, 0.001);
    ASSERT_EQ(module->ComputeDelaySamples(), 48);
    std::vector<float> input(2000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(std::sin(0.013 * double(i)) * 0.9);
    std::vector<float> output;
    size_t offset = 0;
    for (const int32_t count : {512, 7, 33, 300, 48, 1, 500, 599})
    {
        const std::vector<float> piece(input.begin() + long(offset), input.begin() + long(offset) + count);
        const std::vector<float> out = RunBits(*module, piece, {});
        output.insert(output.end(), out.begin(), out.end());
        offset += size_t(count);
    }
    ASSERT_EQ(offset, input.size());
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ(output[i], Requantised(i < 48 ? 0.0f : input[i - 48], 8)) << i;
}

TEST(YCrumbletTest, DelayLengthsFollowTimeOrTempoUpToTenSeconds)
{
    struct Case
    {
        const char* name;
        bool sync;
        double seconds;
        double tempo;
        int32_t expected;
    };
    const Case cases[] = {
        {"half a second", false, 0.5, 120.0, 24000},
        {"ten seconds", false, 10.0, 120.0, 480000},
        {"beyond ten seconds", false, 12.0, 120.0, 480000},
        {"not a number", false, std::nan(""), 120.0, 0},
        {"sync with a negative tempo", true, 0.5, -1.0, 0},
        {"sync at tempo 0", true, 0.5, 0.0, 0},
        // A whole note at 120 beats per minute lasts 2 s: half of it.
        {"sync to a whole note", true, 0.0, 120.0, 48000},
        // At 1 beat per minute a whole note lasts 240 s: held at 10 s.
        {"sync held at ten seconds", true, 0.0, 1.0, 480000},
    };
    YTempoSync sync;
    sync.length.property.Write(YTempoSync::kWholeNoteIndex);
    sync.UpdateLength();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sync.synchronization.Write(c.sync);
        EXPECT_EQ(YCrumblet::ComputeDelaySamples(sync, c.seconds, c.tempo, 48000.0), c.expected);
    }
    EXPECT_EQ(YCrumblet::ComputeDelaySamples(sync, 0.5, 120.0, 0.0), 0);

    // The module's own: its "Delay", its tempo sync and the host tempo.
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    SetSettledValue(module->delay, 0.25);
    EXPECT_EQ(module->ComputeDelaySamples(), 12000);
    // The silence test waits for what the control delay still holds.
    EXPECT_EQ(module->GetSleepTail(), 12000);
}

TEST(YCrumbletTest, ParametersComeInPanelOrderWithUniqueKeys)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    EXPECT_EQ(Text(module->GetIdentifierText(0)), "YCrumblet");
    EXPECT_EQ(Text(module->GetCategoryText()), "Distortion");
    EXPECT_EQ(module->GetInputBusCount(), 2);

    std::vector<std::string> names;
    std::set<std::string> keys;
    bool ownSeen = false;
    for (YParameter* parameter : module->GetOwnedParameters())
    {
        if (parameter == &module->inputGain)
            ownSeen = true;
        if (!ownSeen)
            continue;
        names.push_back(Text(YString(parameter->Name)));
        const std::string key = Text(parameter->ShortName.IsEmpty() ? YString(parameter->Name) : YString(parameter->ShortName));
        EXPECT_TRUE(keys.insert(key).second) << key;
    }
    ASSERT_GE(names.size(), size_t(87));
    const std::vector<std::string> head = {"Input gain", "Output gain", "Dry/Wet", "Globals", "Side-chain",
                                           "AGC",        "DC blocker",  "Bits",    "Delay",   "Low-pass"};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(names[i], head[i]);
    // The tempo-sync panel sits between "Low-pass" and "XOR".
    EXPECT_EQ(names[10], "Synchronization");
    const size_t xorAt = size_t(std::find(names.begin(), names.end(), "XOR") - names.begin());
    ASSERT_LT(xorAt, names.size());
    EXPECT_EQ(names[xorAt + 1], "Shift");
    EXPECT_EQ(names[xorAt + 2], "Rotate");
    EXPECT_EQ(names[xorAt + 3], "XOR 1");
    EXPECT_EQ(names[xorAt + 18], "XOR 16");
    EXPECT_EQ(names[xorAt + 19], "Replace");
    EXPECT_EQ(names.back(), "OR 16");
    EXPECT_EQ(names.size(), xorAt + 4 * 19);
    EXPECT_EQ(Text(YString(module->bitToggles[3][15].ShortName)), "Bit16X3");
    EXPECT_EQ(Text(YString(module->shifts[2].ShortName)), "Shift2");
    EXPECT_EQ(Text(YString(module->rotates[1].ShortName)), "Rotate1");
    EXPECT_EQ(Text(YString(module->operationSwitches[0].ShortName)), "Enable0");
    for (int32_t k = 0; k < 4; ++k)
    {
        const YParameterPresetGroup* group = module->operationSwitches[k].presetGroup.get();
        const auto* section = dynamic_cast<const YPresetManagerPluginGroupBase*>(group);
        ASSERT_NE(section, nullptr) << k;
        EXPECT_EQ(Text(section->GetTypeName()), "YCrumbletProcessor");
        EXPECT_EQ(section->GetNumber(), k);
    }
    EXPECT_EQ(Text(YString(module->inputGain.HostName)), "Input");
    EXPECT_EQ(Text(YString(module->lowPass.ShortName)), "LP");
    EXPECT_EQ(module->lowPass.Colour, 0xFF007F1Bu);

    // Defaults: XOR on with no bit, the others off; OR shifts by 2.
    EXPECT_TRUE(module->operationSwitches[0].IsOn());
    for (int32_t k = 1; k < 4; ++k)
        EXPECT_FALSE(module->operationSwitches[k].IsOn());
    EXPECT_EQ(module->shifts[3].property.Get(), 2);
    EXPECT_EQ(module->shifts[0].property.Get(), 0);
    EXPECT_EQ(module->bits.property.Get(), 8);
    EXPECT_TRUE(module->dcBlocker.IsOn());
    EXPECT_DOUBLE_EQ(module->lowPass.property.Get(), 8000.0);
    EXPECT_DOUBLE_EQ(module->dryWet.property.Get(), 1.0);

    // Only "AGC", "DC blocker" and "Low-pass" ask for the deferred set-up (besides tempo sync).
    for (YParameter* parameter : {static_cast<YParameter*>(&module->inputGain), static_cast<YParameter*>(&module->bits),
                                  static_cast<YParameter*>(&module->delay), static_cast<YParameter*>(&module->sideChain),
                                  static_cast<YParameter*>(&module->shifts[1]),
                                  static_cast<YParameter*>(&module->bitToggles[2][4]),
                                  static_cast<YParameter*>(&module->operationSwitches[3])})
        EXPECT_FALSE(YProcessorModule::RequestsSetup(*parameter)) << Text(YString(parameter->Name));
    for (YParameter* parameter : {static_cast<YParameter*>(&module->agc), static_cast<YParameter*>(&module->dcBlocker),
                                  static_cast<YParameter*>(&module->lowPass)})
        EXPECT_TRUE(YProcessorModule::RequestsSetup(*parameter)) << Text(YString(parameter->Name));
}

// Each value the bit processing reads, set the way a host or a stored state sets it, reaches the
// operations of the next block; and the defaults read as the parameters show them.
TEST(YCrumbletTest, TheBitOperationsFollowEachParameterHoweverItIsSet)
{
    {
        std::unique_ptr<YCrumblet> module(NewCrumblet());
        module->DefineParameters();
        const YBitOperations operations = module->GetBitOperations();
        EXPECT_EQ(operations.bits, 8);
        for (int32_t k = 0; k < YCrumblet::kOperationCount; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(operations.operations[k].enabled, k == YBitOperations::kXor);
            EXPECT_EQ(operations.operations[k].shift, k == YBitOperations::kOr ? 2 : 0);
            EXPECT_TRUE(operations.operations[k].rotate);
            EXPECT_EQ(operations.operations[k].mask, 0u);
        }
    }

    // Loads one attribute of a stored state into the parameter.
    const auto load = [](YParameter& parameter, double value) {
        YXMLNode element("PluginSettings");
        element.SetAttribute(YHashedName(parameter.GetStoreKey(true, false)), YVariant(value));
        YStoreContext loading(YStoreContext::kNewFormat, &element);
        parameter.Store(loading, false);
    };
    struct Case
    {
        const char* name;
        std::function<void(YCrumblet&)> set;
        std::function<void(const YBitOperations&)> check;
    };
    const Case cases[] = {
        {"host: 12 bits and the first and twelfth Replace toggles",
         [](YCrumblet& m) {
             m.bits.SetNormalizedValue(11.0 / 15.0);
             m.bitToggles[YBitOperations::kReplace][0].SetNormalizedValue(1.0);
             m.bitToggles[YBitOperations::kReplace][11].SetNormalizedValue(1.0);
         },
         [](const YBitOperations& o) {
             EXPECT_EQ(o.bits, 12);
             EXPECT_EQ(o.operations[YBitOperations::kReplace].mask, (1u << 11) | 1u);
             EXPECT_EQ(o.operations[YBitOperations::kXor].mask, 0u);
         }},
        {"host: AND on, its rotation off, XOR shifted by -3",
         [](YCrumblet& m) {
             m.operationSwitches[YBitOperations::kAnd].SetNormalizedValue(1.0);
             m.rotates[YBitOperations::kAnd].SetNormalizedValue(0.0);
             m.shifts[YBitOperations::kXor].SetNormalizedValue(13.0 / 32.0);
         },
         [](const YBitOperations& o) {
             EXPECT_TRUE(o.operations[YBitOperations::kAnd].enabled);
             EXPECT_FALSE(o.operations[YBitOperations::kAnd].rotate);
             EXPECT_TRUE(o.operations[YBitOperations::kOr].rotate);
             EXPECT_EQ(o.operations[YBitOperations::kXor].shift, -3);
         }},
        {"stored state: the last OR toggle, XOR off, OR shifted by 5",
         [&load](YCrumblet& m) {
             load(m.bitToggles[YBitOperations::kOr][7], 1.0);
             load(m.operationSwitches[YBitOperations::kXor], 0.0);
             load(m.shifts[YBitOperations::kOr], 5.0);
         },
         [](const YBitOperations& o) {
             EXPECT_EQ(o.operations[YBitOperations::kOr].mask, 1u);
             EXPECT_FALSE(o.operations[YBitOperations::kXor].enabled);
             EXPECT_EQ(o.operations[YBitOperations::kOr].shift, 5);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<YCrumblet> module(NewCrumblet());
        module->DefineParameters();
        c.set(*module);
        c.check(module->GetBitOperations());
    }
}

TEST(YCrumbletTest, LowPassIsDesignedBelowNyquistAndSwitchesOffAtItsTop)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    // At 16 kHz the default 8 kHz would be Nyquist itself: 0.45 x 16 kHz instead.
    driver.Configure(16000.0, 2, 256);
    // The set-up builds what the filter kernel runs from, so the first block (after a bypass, the
    // block that switches the module on) does not.
    for (const YBiquadSection* section : {&module->GetLowPassSection(), &module->GetDCBlockerSection()})
    {
        EXPECT_NE(section->lookAhead, nullptr);
        EXPECT_EQ(section->changed, 0);
    }
    // Sound, so that the blocks run (silence would put the module to sleep).
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i)
            driver.Input(ch)[i] = float(0.3 * std::sin(0.1 * i));
    driver.RunBlocks({64}, 1);
    EXPECT_TRUE(module->IsLowPassActive());
    EXPECT_DOUBLE_EQ(module->GetLowPassSection().frequency, 7200.0);
    EXPECT_DOUBLE_EQ(module->GetDCBlockerSection().frequency, 10.0);
    EXPECT_DOUBLE_EQ(module->GetDCBlockerSection().sampleRate, 16000.0);

    // A new value is designed at the start of the next block; the top value switches it off.
    module->lowPass.SetNormalizedValue(module->lowPass.property.ValueToNormalized(1000.0));
    module->lowPass.NotifyValueChanged(false, true, false);
    driver.RunBlocks({64, 64}, 1);
    EXPECT_NEAR(module->GetLowPassSection().frequency, 1000.0, 1e-6);
    module->lowPass.SetNormalizedValue(1.0);
    module->lowPass.NotifyValueChanged(false, true, false);
    driver.RunBlocks({64, 64}, 1);
    EXPECT_FALSE(module->IsLowPassActive());
    EXPECT_EQ(Text(module->lowPass.GetValueText()), "Off");

    // A new rate designs both sections for it and empties the delay lines.
    SetSettledValue(module->delay, 0.01);
    driver.RunBlocks({64}, 1);
    EXPECT_GT(module->GetState().delays[0].GetLength(), 0);
    driver.Configure(48000.0, 2, 256);
    EXPECT_DOUBLE_EQ(module->GetDCBlockerSection().sampleRate, 48000.0);
    EXPECT_EQ(module->GetState().delays[0].GetLength(), 0);
    EXPECT_EQ(module->GetState().delays[0].GetCapacity(), 0);
}

TEST(YCrumbletTest, LowPassIsStoredAsTheLogarithmOfItsFrequency)
{
    // The product's built-in chain stores "LP" as log10 of the frequency (4.0792 for 12 kHz); read
    // as hertz it would clamp to 20 Hz and all but silence the processed signal.
    std::unique_ptr<YCrumblet> module(NewCrumblet());
    module->DefineParameters();
    YXMLNode element("PluginSettings");
    element.SetAttribute(YHashedName("LP"), YVariant(4.079181246050001));
    YStoreContext loading(0, &element);
    module->lowPass.StoreValue(loading);
    EXPECT_NEAR(module->lowPass.property.Get(), 12000.0, 1e-6);

    module->lowPass.property.Write(1000.0);
    YXMLNode stored("PluginSettings");
    YStoreContext storing(YStoreContext::kStoring, &stored);
    module->lowPass.StoreValue(storing);
    const YXMLAttribute* written = stored.FindAttribute(YHashedName("LP"));
    ASSERT_NE(written, nullptr);
    EXPECT_NEAR(written->GetValue().GetDouble(), 3.0, 1e-12);
}

TEST(YCrumbletTest, ANewModuleOnlyCodesToEightBitsAndFilters)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 512);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 512; ++i)
            driver.Input(ch, 0)[i] = float(0.5 * std::sin(2.0 * M_PI * 200.0 * i / 48000.0));
    std::vector<int32_t> sizes(40, 512);
    double error = 0.0;
    double power = 0.0;
    driver.RunBlocks(sizes, 1, nullptr, [&](int32_t block, HostDriver& d) {
        if (block < 30)
            return;
        for (int32_t i = 0; i < 512; ++i)
        {
            const double e = double(d.Output(0)[i]) - double(d.Input(0)[i]);
            error += e * e;
            power += double(d.Input(0)[i]) * d.Input(0)[i];
        }
    });
    // The 8-bit steps, the filters' small phase shift at 200 Hz and nothing else.
    EXPECT_LT(error / power, 0.01);
}

TEST(YCrumbletTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 512);
    // A control delay that stays put: a line that grows may take its ring in that block.
    SetSettledValue(module->delay, 0.004);
    std::vector<int32_t> indices;
    for (YParameter* parameter : module->GetOwnedParameters())
    {
        if (parameter == &module->delay || parameter == &module->tempoSync.synchronization ||
            parameter == &module->tempoSync.length || parameter == &module->tempoSync.type ||
            parameter == &module->tempoSync.count || parameter == &module->tempoSync.modify)
            continue;
        const int32_t index = module->GetParameterIndex(parameter);
        if (index >= 0)
            indices.push_back(index);
    }
    ASSERT_GT(indices.size(), size_t(80));
    for (int32_t bus = 0; bus < 2; ++bus)
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < 512; ++i)
                driver.Input(ch, bus)[i] = float(std::sin(0.002 * (i + 1) * (bus + 2) * (ch + 1)));
    const std::vector<int32_t> sizes = UnevenBlockSizes();
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            d.Automate(0, indices[size_t(block * 37) % indices.size()], double((block * 7) % 11) / 10.0);
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
}

TEST(YCrumbletTest, ALongerDelayAllocatesOnlyInTheBlockThatAppliesIt)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(driver.Input(ch), driver.Input(ch) + 256, 0.25f);
    driver.RunBlocks({256, 256}, 2);
    SetSettledValue(module->delay, 0.5);
    driver.RunBlocks({256}, 1);
    EXPECT_GE(module->GetState().delays[0].GetRingSize(), 24000);
    std::vector<int32_t> steady(200, 256);
    driver.RunBlocks(steady, 0);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
}

// The gain compensation keeps no loudness windows while it is off. Switched on by the host after
// the set-up, the block takes them from the process's spares without allocating, and the
// compensation then brings the crushed output back to the input's loudness.
TEST(YCrumbletTest, TheCompensationSwitchedOnAfterTheSetUpTakesItsWindowsInTheBlock)
{
    YCrumblet* module = NewCrumblet();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    ASSERT_FALSE(module->agc.IsOn());
    const YAGC& compensation = module->GetState().gainCompensation;
    EXPECT_LE(compensation.inputDetector.GetCapacity(), YMovingAverage::kInlineLength);
    EXPECT_LE(compensation.outputDetector.GetCapacity(), YMovingAverage::kInlineLength);
    // The input gain comes before the crushing, which the compensation measures against the
    // unprocessed input.
    SetSettledValue(module->inputGain, -12.0);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i)
            driver.Input(ch)[i] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    const int32_t agcIndex = module->GetParameterIndex(&module->agc);
    ASSERT_GE(agcIndex, 0);
    // Past the two seconds of warm-up, in which the compensation never raises the level.
    std::vector<int32_t> sizes(700, 256);
    double input = 0.0;
    double output = 0.0;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            if (block == 10)
                d.Automate(0, agcIndex, 1.0);
        },
        [&](int32_t block, HostDriver& d) {
            if (block < 650)
                return;
            for (int32_t i = 0; i < 256; ++i)
            {
                input += double(d.Input(0)[i]) * d.Input(0)[i];
                output += double(d.Output(0)[i]) * d.Output(0)[i];
            }
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(module->agc.IsOn());
    EXPECT_EQ(compensation.inputDetector.GetLength(), 19200);
    EXPECT_EQ(compensation.outputDetector.GetLength(), 19200);
    EXPECT_NEAR(10.0 * std::log10(output / input), 0.0, 1.0);
}

// The coding gives silence a sample of its own (the code below the middle), which the DC blocker
// removes: its filters start where silence leaves them, so a fresh crusher, and one set up again
// after sound, fed silence gives silence from the first sample, not the DC blocker's answer to a
// step from 0 to that sample. Exactly 0 where that sample times the blocker's first coefficient is
// exact (a power of two: the product's 12 bits, 1 bit); otherwise the wide filter kernel's own
// rounding in steady silence, some 1e-11, as after any length of silence. The module's block calls
// run under the realtime checker, in blocks of every size.
TEST(YCrumbletTest, SilenceGivesSilenceFromTheFirstSample)
{
    struct Case
    {
        const char* name;
        std::function<void(YCrumblet&)> set;
        bool exact;
    };
    const auto selectTopBits = [](YCrumblet& m, int32_t operation) {
        for (int32_t t = 0; t < 3; ++t)
            m.bitToggles[operation][t].Write(true);
    };
    const Case cases[] = {
        {"12 bits, no operation (the product's)",
         [](YCrumblet& m) {
             m.bits.property.Write(12);
             m.operationSwitches[YBitOperations::kXor].Write(false);
         },
         true},
        {"1 bit: silence is -1", [](YCrumblet& m) { m.bits.property.Write(1); }, true},
        {"8 bits, XOR of the top bits", [&](YCrumblet& m) { selectTopBits(m, YBitOperations::kXor); }, false},
        {"4 bits, AND of the top bits, low-pass off",
         [&](YCrumblet& m) {
             m.bits.property.Write(4);
             m.operationSwitches[YBitOperations::kAnd].Write(true);
             selectTopBits(m, YBitOperations::kAnd);
             SetSettledValue(m.lowPass, 20000.0);
             m.DeferredSetup();
         },
         false},
        {"6 bits, OR against the delayed input",
         [&](YCrumblet& m) {
             m.bits.property.Write(6);
             m.operationSwitches[YBitOperations::kOr].Write(true);
             selectTopBits(m, YBitOperations::kOr);
             SetSettledValue(m.delay, 0.004);
         },
         false},
    };
    std::vector<int32_t> sizes(10, 256);
    for (int32_t i = 0; i < 1000; ++i)
        sizes.push_back(i % 50 == 49 ? 512 : 1 + (i * 37) % 97);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YCrumblet* module = NewCrumblet();
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 512);
        c.set(*module);
        std::vector<std::vector<float>> in(4, std::vector<float>(512, 0.0f));
        std::vector<std::vector<float>> out(2, std::vector<float>(512, 0.0f));
        float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        const auto silence = [&](const char* when) {
            SCOPED_TRACE(when);
            for (std::vector<float>& channel : in)
                std::fill(channel.begin(), channel.end(), 0.0f);
            float loudest = 0.0f;
            int64_t firstSound = -1;
            int64_t sample = 0;
            {
                test::YRealtimeChecker checker;
                for (const int32_t n : sizes)
                {
                    if (sample == 0)
                    {
                        // A control delay that grows takes its ring in the first block.
                        const test::YRealtimeChecker::YPause growth;
                        module->ProcessBasicPlugin(inputs, outputs, n);
                    }
                    else
                        module->ProcessBasicPlugin(inputs, outputs, n);
                    for (int32_t ch = 0; ch < 2; ++ch)
                        for (int32_t i = 0; i < n; ++i)
                        {
                            if (outputs[ch][i] != 0.0f && firstSound < 0)
                                firstSound = sample + i;
                            loudest = std::max(loudest, std::fabs(outputs[ch][i]));
                        }
                    sample += n;
                }
                EXPECT_REALTIME_CLEAN(checker);
            }
            if (c.exact)
            {
                EXPECT_EQ(firstSound, -1) << "loudest " << loudest;
            }
            EXPECT_LT(loudest, 1e-9f);
        };
        silence("fresh");
        for (std::vector<float>& channel : in)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = float(0.5 * std::sin(0.03 * double(i)));
        for (int32_t block = 0; block < 20; ++block)
            module->ProcessBasicPlugin(inputs, outputs, 512);
        driver.Configure(44100.0, 2, 512);
        silence("set up again at 44.1 kHz after sound");
    }
}

TEST(YCrumbletTest, TheMultibandFormRunsSixCrumbletBands)
{
    RegisterProcessorModules();
    test::TestModularProduct product;
    const YModuleType* type = product.FindModuleType(YString("CrumbletMB"));
    ASSERT_NE(type, nullptr);
    YAudioPlugin* created = type->CreatePlugin(YPluginCreateInfo{nullptr, YString("M"), YString::Literal("R")});
    auto* module = dynamic_cast<YCrumbletMB*>(created);
    ASSERT_NE(module, nullptr);
    HostDriver driver(created);
    driver.Configure(48000.0, 2, 256);
    EXPECT_EQ(Text(module->GetIdentifierText(0)), "YCrumbletMB");
    EXPECT_EQ(Text(module->GetIdentifierText(3)), "YMultiBandCrumblet");
    EXPECT_FALSE(YProcessorModule::IsEmbeddedPlugin(*module));
    ASSERT_EQ(module->BandPlugins.size(), size_t(6));
    for (const auto& band : module->BandPlugins)
    {
        EXPECT_NE(dynamic_cast<YCrumblet*>(band.get()), nullptr);
        EXPECT_TRUE(YProcessorModule::IsEmbeddedPlugin(*band));
    }
    for (int32_t i = 0; i < 256; ++i)
    {
        driver.Input(0)[i] = float(std::sin(0.05 * i));
        driver.Input(1)[i] = float(std::cos(0.03 * i));
    }
    driver.RunBlocks({256, 256, 100}, 1);
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(std::isfinite(driver.Output(0)[i]) && std::isfinite(driver.Output(1)[i]));
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
}

} // namespace
} // namespace corvale
