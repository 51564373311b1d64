/*
 * Checks the late generator's parameter list and how parameter values become the settings and
 * build inputs of its tree. One test walks the list by index. The other writes values, reads them
 * back through ReadSettings and ReadBuildInputs, then runs Setup and Update on the same generator.
 * That last part relies on the values written at the start, because these Setup and Update calls
 * are handed no settings or inputs.
 */
#include "processors/reverb/YReverbLateGenerator.h"

#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace
{

YString Y(const char* text) { return YString(YTextRef::FromBytes(text)); }

TEST(YReverbLateGeneratorParametersTest, FiftyFourObjectsOfTheTabledKindsInOrder)
{
    auto generator = std::make_unique<YReverbLateGenerator>();
    // Kinds: 8 tab, 7 switch, 4 toggle, 2 integer, 3 list, 6 text, 1 property.
    const int32_t kinds[YReverbLateGenerator::kParameterCount] = {
        8, 7, 4, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 4, 7, 1, 1, 7, 1, 1, 7, 1, 1, 7, 1, 1, 1,
        2, 7, 1, 1, 1, 2, 7, 6, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 3, 1, 1, 2, 4, 4};
    for (int32_t i = 0; i < YReverbLateGenerator::kParameterCount; ++i)
    {
        // Asserts rather than expects, since the next line dereferences the pointer.
        ASSERT_NE(generator->GetParameter(i), nullptr) << i;
        EXPECT_EQ(generator->GetParameter(i)->GetKind(), kinds[i]) << "row " << i + 1;
    }
    // One past the last valid index answers null.
    EXPECT_EQ(generator->GetParameter(YReverbLateGenerator::kParameterCount), nullptr);
    // Kinds alone can't tell two parameters of one kind apart, so the first entry, the sole text
    // entry (index 34) and the last (index 53) are also checked by address.
    EXPECT_EQ(generator->GetParameter(0), &generator->tab);
    EXPECT_EQ(generator->GetParameter(34), &generator->algorithmText);
    EXPECT_EQ(generator->GetParameter(53), &generator->unrelatedSeed);
    EXPECT_EQ(generator->statusDisplay, nullptr);
}

TEST(YReverbLateGeneratorParametersTest, SettingsAndInputsComeFromTheParameters)
{
    auto generator = std::make_unique<YReverbLateGenerator>();
    YReverbLateGenerator& g = *generator;
    // Sets the range, then the default, then syncs the applied value. The expectations below find
    // that default again: length 2.5 comes back as decayTimeSeconds 2.5.
    const auto set = [](auto& parameter, double low, double high, double value) {
        parameter.property.SetRange(low, high);
        parameter.property.SetDefault(value);
        parameter.SyncAppliedValue();
    };
    set(g.length, 0.1, 60.0, 2.5);
    set(g.size, 0.0, 1.0, 0.25);
    set(g.focusDelay, -4.0, 4.0, -1.0);
    set(g.focusIn, -4.0, 4.0, 4.0);
    set(g.focusOut, -4.0, 4.0, 0.5);
    set(g.widthDelay, 0.0, 1.0, 0.2);
    set(g.widthIn, 0.0, 1.0, 0.3);
    set(g.widthOut, 0.0, 1.0, 0.4);
    set(g.delayMin, 0.0, 1.0, 0.05);
    set(g.delayMax, 0.0, 1.0, 0.5);
    set(g.pitchShift, -12.0, 12.0, -3.0);
    set(g.dampLow, -20.0, 0.0, -3.0);
    set(g.dampLowQ, 0.05, 0.7, 0.4);
    set(g.dampHigh, -20.0, 0.0, -6.0);
    set(g.dampHighQ, 0.05, 0.7, 0.3);
    set(g.param2, -1.0, 1.0, 0.5);
    g.dampLowFrequency.property.SetDefault(200.0);
    g.dampLowFrequency.SyncAppliedValue();
    g.complexity.property.Write(8);
    g.seed.property.Write(12345678);
    g.panic.property.Write(3);
    g.dampLowSparse.property.Write(4);
    g.dampHighSparse.property.Write(2);
    g.unrelatedSeed.Write(true);
    g.dampLowSwitch.Write(true);
    g.algorithmText.Setup(nullptr, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), 0, 0);

    const YNodeSettings s = g.ReadSettings(44100.0, 2);
    EXPECT_FALSE(s.independentDelays);
    EXPECT_TRUE(s.channelSeedOffset);
    EXPECT_FALSE(s.fixedReferenceRate);
    EXPECT_EQ(s.blockCount, 8);
    EXPECT_DOUBLE_EQ(s.decayTimeSeconds, 2.5);
    EXPECT_EQ(s.sampleRate, 44100.0);
    EXPECT_EQ(s.channelCount, 2);
    EXPECT_DOUBLE_EQ(s.size, 0.25);
    EXPECT_EQ(s.seed, 12345678);
    // The three focus values arrive with their sign flipped: focusDelay -1 gives 1, focusIn 4
    // gives -4 and focusOut 0.5 gives -0.5.
    EXPECT_DOUBLE_EQ(s.delayShape, 1.0);
    EXPECT_DOUBLE_EQ(s.aShape, -4.0);
    EXPECT_DOUBLE_EQ(s.bShape, -0.5);
    EXPECT_DOUBLE_EQ(s.delayVariation, 0.2);
    EXPECT_DOUBLE_EQ(s.aVariation, 0.3);
    EXPECT_DOUBLE_EQ(s.bVariation, 0.4);
    EXPECT_DOUBLE_EQ(s.delayRangeStart, 0.05);
    EXPECT_DOUBLE_EQ(s.delayRangeEnd, 0.5);
    EXPECT_DOUBLE_EQ(s.pitchSemitones, -3.0);
    // Dampening Low on, High off: only the low values are handed over.
    EXPECT_TRUE(s.lowShelfOn);
    EXPECT_FALSE(s.highShelfOn);
    EXPECT_DOUBLE_EQ(s.lowShelfFrequency, 200.0);
    EXPECT_DOUBLE_EQ(s.lowShelfQ, 0.4);
    EXPECT_DOUBLE_EQ(s.lowShelfGainDb, -3.0);
    EXPECT_EQ(s.lowLineStep, 4);
    // The high parameters were given nonzero values above, so these zeros show that the switch
    // withholds them.
    EXPECT_EQ(s.highShelfFrequency, 0.0);
    EXPECT_EQ(s.highShelfQ, 0.0);
    EXPECT_EQ(s.highShelfGainDb, 0.0);
    // The step falls back to 1, not 0, and not to the 2 written to dampHighSparse.
    EXPECT_EQ(s.highLineStep, 1);

    const YLateBuildInputs inputs = g.ReadBuildInputs();
    EXPECT_TRUE(inputs.text == "reverb");
    EXPECT_EQ(inputs.complexity, 8);
    EXPECT_EQ(inputs.panic, 3);
    // The array counts from zero, so param2 lands at index 1.
    EXPECT_DOUBLE_EQ(inputs.params[1], 0.5);

    // The switch decides; the text parameter gives the tree.
    uint64_t seedState = 0x27659335;
    // lateSwitch has not been written yet, so even the valid text "reverb" gives no tree here.
    g.Setup(240, seedState, 48000.0, 2);
    EXPECT_EQ(g.head.active, 0);
    EXPECT_FALSE(g.HasTree());
    g.lateSwitch.Write(true);
    // Set up, the generator builds on the scheduler; a later pass swaps the tree in.
    g.Update(48000.0, 2);
    EXPECT_TRUE(g.IsBuildPending());
    test::modules::SettleUpdate(g, 48000.0, 2);
    EXPECT_EQ(g.head.active, 1);
    ASSERT_TRUE(g.HasTree());
    // Guards the channel access on the next line.
    ASSERT_EQ(g.algorithm->channels.Count(), 2);
    // The tree carries the value of the seed parameter, not the seedState passed to Setup.
    EXPECT_EQ(g.algorithm->channels[0]->settings.seed, 12345678);
    // A text that can't be parsed turns the head off and leaves a message, although a working tree
    // was running before.
    g.algorithmText.SetText(Y("nonsense("));
    test::modules::SettleUpdate(g, 48000.0, 2);
    EXPECT_EQ(g.head.active, 0);
    EXPECT_FALSE(g.GetStatusText().IsEmpty());
}

} // namespace
} // namespace corvale
