/*
 * Checks a module that blends a main input with a side-chain, using gains that a numbered law
 * derives from one ratio. Each test builds the module, configures it through a HostDriver and
 * mostly compares samples with main times its gain plus side-chain times its gain. The ratio is
 * set in two ways: SetValue followed by SetLastValue gives a settled ratio for the static figures,
 * while Edit acts as a user's change and starts a ramp. Bus 0 is the main input and bus 1 the
 * side-chain throughout, and inputs are constant wherever exact figures are expected.
 */
#include "processors/effects/YRatio.h"

#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::HostDriver;
using test::modules::Text;
using test::modules::SetValue;
using test::modules::OutputIsFinite;
using test::modules::RunAndCollect;
using test::modules::UnevenBlockSizes;

YRatio* NewRatio()
{
    return new YRatio(YPluginCreateInfo{nullptr, YString("Ratio"), YString::Literal("Reverb")});
}

// A user edit between blocks: heard from the next block on, ramped where the module ramps.
template <typename Parameter>
void Edit(Parameter& parameter, double value)
{
    // The last value is left alone here, unlike in the tests that call SetLastValue, so there is a
    // distance left to ramp over.
    parameter.SetNormalizedValue(parameter.property.ValueToNormalized(value));
    parameter.NotifyValueChanged(false, true, false);
}

void FillInputs(HostDriver& driver, float main0, float main1, float side0, float side1, int32_t n)
{
    // Samples from n on keep what they held, so n has to cover the longest block that is run
    // afterwards.
    std::fill(driver.Input(0), driver.Input(0) + n, main0);
    std::fill(driver.Input(1), driver.Input(1) + n, main1);
    std::fill(driver.Input(0, 1), driver.Input(0, 1) + n, side0);
    std::fill(driver.Input(1, 1), driver.Input(1, 1) + n, side1);
}

TEST(YRatioTest, EveryLawMixesMainAndSideChainByItsGains)
{
    // About 0.7071. Law 2 gives it to both inputs at ratio 0.5, where the squares of the gains add
    // up to 1.
    const double r = std::sqrt(0.5);
    struct Case
    {
        int32_t law;
        double ratio;
        // Expected gain of the side-chain; the gain of the main input follows.
        double side;
        double main;
    };
    // Ratio 0.25 tells apart laws that agree at 0.5. Law 0 squares the linear gains of law 1 (0.25
    // * 0.25 = 0.0625 and 0.75 * 0.75 = 0.5625), law 4 has the side-chain at r with the main input
    // at full gain, and laws 6 and 7 still have both at 1.
    const Case cases[] = {
        {0, 0.5, 0.25, 0.25}, {1, 0.5, 0.5, 0.5}, {2, 0.5, r, r},    {3, 0.5, 1, 1},   {4, 0.5, 1, 1},
        {5, 0.5, 1, 1},       {6, 0.5, 1, 1},     {7, 0.5, 1, 1},    {6, 0.25, 1, 1},  {7, 0.25, 1, 1},
        {4, 0.25, r, 1},      {1, 0.25, 0.25, 0.75}, {0, 0.25, 0.0625, 0.5625},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Both ends in every law: the main input alone at 0, the side-chain alone at 1.
    for (int32_t law = 0; law < YRatio::kLawCount; ++law)
    {
        all.push_back({law, 0.0, 0.0, 1.0});
        all.push_back({law, 1.0, 1.0, 0.0});
    }
    for (const Case& c : all)
    {
        SCOPED_TRACE(testing::Message() << YRatio::GetLawName(c.law) << " at " << c.ratio);
        YRatio* module = NewRatio();
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 256);
        ASSERT_EQ(module->GetInputBusCount(), 2);
        module->mode.property.Write(c.law);
        SetValue(module->ratio, c.ratio);
        // Marks the ratio as already reached, so that sample 0 has the final gains and not the
        // start of a ramp from the old ratio.
        module->ratio.SetLastValue(c.ratio);
        FillInputs(driver, 0.5f, -0.25f, 0.125f, 0.75f, 64);
        driver.RunBlocks({64}, 1);
        // The law was written to the property without a notification, so this shows that the block
        // itself took it over.
        EXPECT_EQ(module->GetLawInUse(), c.law);
        for (int32_t i = 0; i < 64; ++i)
        {
            // Law 0 at 0.25, for example, gives 0.5 * 0.5625 + 0.125 * 0.0625 = 0.2890625 on the
            // left. The four inputs all differ, so swapped channels or buses would show.
            ASSERT_NEAR(driver.Output(0)[i], 0.5 * c.main + 0.125 * c.side, 2e-6) << i;
            ASSERT_NEAR(driver.Output(1)[i], -0.25 * c.main + 0.75 * c.side, 2e-6) << i;
        }
    }
}

TEST(YRatioTest, ALawSwitchedUnderAStillRatioIsHeardFromTheNextBlock)
{
    // One module whose ratio never moves: each block after a switch mixes by the new law's gains
    // (at 0.25), and going back to a law gives its gains again.
    const double r = std::sqrt(0.5);
    struct Step
    {
        int32_t law;
        double side;
        double main;
    };
    // Law 1 stands first and last, which catches gains left over from the laws between. Since the
    // ratio stays put, gains worked out only when it moves would still be those of the old law.
    const Step steps[] = {{1, 0.25, 0.75}, {0, 0.0625, 0.5625}, {4, r, 1.0}, {6, 1.0, 1.0}, {1, 0.25, 0.75}};
    YRatio* module = NewRatio();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    SetValue(module->ratio, 0.25);
    module->ratio.SetLastValue(0.25);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(YRatio::GetLawName(step.law));
        module->mode.property.Write(step.law);
        FillInputs(driver, 0.5f, -0.25f, 0.125f, 0.75f, 64);
        driver.RunBlocks({64}, 2);
        for (int32_t i = 0; i < 64; ++i)
        {
            ASSERT_NEAR(driver.Output(0)[i], 0.5 * step.main + 0.125 * step.side, 2e-6) << i;
            ASSERT_NEAR(driver.Output(1)[i], -0.25 * step.main + 0.75 * step.side, 2e-6) << i;
        }
    }
}

TEST(YRatioTest, MainInputIsAdjustedAndTheSideChainIsNot)
{
    YRatio* module = NewRatio();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    module->mode.property.Write(1);
    SetValue(module->ratio, 0.5);
    module->ratio.SetLastValue(0.5);
    // About 6.02 dB, a factor of 2.
    SetValue(module->gain, 20.0 * std::log10(2.0));
    // Volume acts by its square, so sqrt(0.5) is a factor of 0.5.
    SetValue(module->volume, std::sqrt(0.5));
    FillInputs(driver, 0.5f, -0.25f, 0.125f, 0.75f, 64);
    driver.RunBlocks({64}, 1);
    // Gain x2 and volume x0.5 cancel on the main input; the side-chain is only halved by the law.
    EXPECT_NEAR(driver.Output(0)[10], 0.5 * 0.5 + 0.125 * 0.5, 1e-5);
    // On this channel -0.125 from the main input and 0.375 from the side-chain give 0.25.
    EXPECT_NEAR(driver.Output(1)[10], -0.25 * 0.5 + 0.75 * 0.5, 1e-5);
}

TEST(YRatioTest, WithoutASideChainTheOutputIsTheAdjustedMainInput)
{
    // The side-chain sharing the main input's buffers, and a module left with one input bus (a
    // parent that keeps no side-chain): whatever the ratio, the main input after its gain.
    for (const bool oneBus : {false, true})
    {
        SCOPED_TRACE(oneBus);
        YRatio* module = NewRatio();
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 256);
        // At ratio 1 every law gives the main input a gain of 0, so hearing it at all shows that
        // the law is not applied.
        SetValue(module->ratio, 1.0);
        module->ratio.SetLastValue(1.0);
        // A factor of 0.5, which turns 0.5 into 0.25 and -0.25 into -0.125.
        SetValue(module->gain, 20.0 * std::log10(0.5));
        FillInputs(driver, 0.5f, -0.25f, 0.125f, 0.75f, 64);
        // Lowered after Configure, so the module has to go by the bus count it finds when it
        // processes.
        if (oneBus)
            module->SetInputBusCount(1);
        // The last two pointers repeat the first two, so what FillInputs wrote to the side-chain
        // bus is not passed in at all.
        std::vector<float*> in = {driver.Input(0), driver.Input(1), driver.Input(0), driver.Input(1)};
        std::vector<float> out0(64), out1(64), out2(64), out3(64);
        std::vector<float*> out = {out0.data(), out1.data(), out2.data(), out3.data()};
        module->ProcessBasicPlugin(in.data(), out.data(), 64);
        for (int32_t i = 0; i < 64; ++i)
        {
            ASSERT_NEAR(out0[i], 0.25f, 1e-6f);
            ASSERT_NEAR(out1[i], -0.125f, 1e-6f);
        }
        if (oneBus)
        {
            // A null side-chain bus is not read either.
            std::vector<float*> mainOnly = {driver.Input(0), driver.Input(1), nullptr, nullptr};
            // With the count back at 2, only the null pointers tell the module that there is no
            // side-chain.
            module->SetInputBusCount(2);
            module->ProcessBasicPlugin(mainOnly.data(), out.data(), 64);
            EXPECT_NEAR(out0[5], 0.25f, 1e-6f);
        }
    }
}

// A moved ratio ramps over the edit ramp time (20 ms) however the blocks cut it: the ramp goes on
// across blocks and ends inside one.
TEST(YRatioTest, AMovedRatioRampsBothGainsAlongTheLawOverTheEditRampTime)
{
    // Both sequences add up to 1280 samples, more than the ramp needs. In the first the ramp ends
    // 64 samples into the eighth block, in the second 181 samples into the eighth. No block is
    // longer than the 300 samples given to Configure.
    const std::vector<std::vector<int32_t>> sequences = {std::vector<int32_t>(10, 128),
                                                         {7, 1, 300, 256, 13, 200, 2, 256, 245}};
    for (const std::vector<int32_t>& sizes : sequences)
    {
        SCOPED_TRACE(sizes.size());
        YRatio* module = NewRatio();
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 300);
        const int32_t span = module->GetGuiRampSamples();
        // 20 ms at 48000 Hz: 48000 * 0.02 = 960.
        ASSERT_EQ(span, 960);
        module->mode.property.Write(1);
        SetValue(module->ratio, 0.0);
        module->ratio.SetLastValue(0.0);
        // With the main input at 1 and the side-chain silent, the output is the main gain itself.
        FillInputs(driver, 1.0f, 1.0f, 0.0f, 0.0f, 300);
        // A block at rest comes first, so that the edit meets a module already running at ratio 0.
        driver.RunBlocks({128}, 1);
        EXPECT_NEAR(driver.Output(0)[127], 1.0f, 1e-6f);
        Edit(module->ratio, 1.0);
        // The first sample still has gain 1, since the ramp counts from i = 0; sample 480 is at
        // 0.5 and sample 960 is the first at 0.
        const std::vector<float> main = RunAndCollect(driver, sizes);
        // Makes sure that the samples after the end of the ramp are checked too.
        ASSERT_GT(main.size(), size_t(span));
        // The main gain of the linear law runs from 1 to 0 over the span, then stays there.
        for (size_t i = 0; i < main.size(); ++i)
            ASSERT_NEAR(main[i], i < size_t(span) ? 1.0 - double(i) / span : 0.0, 1e-5) << i;
    }
}

TEST(YRatioTest, ParametersAndOnlyTheLawAskForTheSetUp)
{
    YRatio* module = NewRatio();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    EXPECT_EQ(Text(module->GetIdentifierText(0)), "YRatio");
    EXPECT_EQ(Text(module->GetCategoryText()), "Tools");
    EXPECT_EQ(Text(YString(module->ratio.Name)), "Ratio");
    EXPECT_DOUBLE_EQ(module->ratio.property.defaultValue, 0.5);
    EXPECT_EQ(Text(module->ratio.GetValueText()), "50.0%");
    EXPECT_EQ(Text(YString(module->gain.HostName)), "Input");
    EXPECT_EQ(Text(YString(module->panorama.ShortName)), "panorama");
    EXPECT_EQ(module->panorama.Colour, 0xFF007F7Du);
    // Option 2 is the law with gains sqrt(0.5) and sqrt(0.5) at the default ratio of 0.5.
    EXPECT_EQ(module->mode.property.Get(), 2);
    EXPECT_EQ(Text(module->mode.GetValueText()), "Constant power");
    for (YParameter* parameter : {static_cast<YParameter*>(&module->ratio), static_cast<YParameter*>(&module->gain),
                                  static_cast<YParameter*>(&module->volume),
                                  static_cast<YParameter*>(&module->panorama)})
        EXPECT_FALSE(YProcessorModule::RequestsSetup(*parameter));
    // The other four parameters are followed without a set-up; only a new law asks for one, which
    // the steps below trace to the editor.
    EXPECT_TRUE(YProcessorModule::RequestsSetup(module->mode));

    // A new law reaches the editor's refresh through the deferred set-up of the next block.
    // Sound, so that the blocks run (silence would put the module to sleep).
    FillInputs(driver, 0.5f, 0.5f, 0.25f, 0.25f, 32);
    driver.RunBlocks({32}, 1);
    // Uses up a refresh that may be left from configuring, so that a pending one further down
    // comes from the new law.
    module->ProcessUpdate();
    EXPECT_FALSE(module->IsEditorRefreshPending());
    // Set by its normalized position and then announced, as a user's edit is, and not written
    // directly as in the tests of the mix.
    module->mode.SetNormalizedValue(module->mode.property.PositionOf(6));
    module->mode.NotifyValueChanged(false, true, false);
    driver.RunBlocks({32, 32}, 1);
    EXPECT_TRUE(module->IsEditorRefreshPending());
    // Carries out the pending refresh, which clears the flag again.
    module->ProcessUpdate();
    EXPECT_FALSE(module->IsEditorRefreshPending());
}

TEST(YRatioTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    YRatio* module = NewRatio();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 512);
    std::vector<int32_t> indices;
    // The law is in the list as well, so it changes during the run along with the values it works
    // on.
    for (YParameter* parameter : {static_cast<YParameter*>(&module->ratio), static_cast<YParameter*>(&module->gain),
                                  static_cast<YParameter*>(&module->volume),
                                  static_cast<YParameter*>(&module->panorama), static_cast<YParameter*>(&module->mode)})
        indices.push_back(module->GetParameterIndex(parameter));
    // Four different waves, so that no channel or bus repeats another.
    for (int32_t i = 0; i < 512; ++i)
    {
        driver.Input(0)[i] = float(std::sin(0.01 * i));
        driver.Input(1)[i] = float(std::cos(0.02 * i));
        driver.Input(0, 1)[i] = float(std::sin(0.03 * i));
        driver.Input(1, 1)[i] = float(std::cos(0.05 * i));
    }
    const std::vector<int32_t> sizes = UnevenBlockSizes();
    bool finite = true;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            // Five parameters and eleven values share no common factor, so a parameter meets a new
            // value each time its turn comes; all pairings would take 55 blocks.
            d.Automate(0, indices[size_t(block) % indices.size()], double((block * 7) % 11) / 10.0);
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace corvale
