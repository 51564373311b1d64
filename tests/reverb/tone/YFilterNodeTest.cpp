/*
 * Builds filter nodes from algorithm text in a TreeFixture and holds them against two independent
 * yardsticks: coefficients designed afresh in a YBiquad, and a plain double-precision recursion
 * over the same noise. Random draws are counted by stepping the generator from the state before an
 * assignment until it meets the state after it, which shows which arguments make a node draw. The
 * fixture assigns values when it is built and again on Refresh, so the tests change its settings,
 * refresh, and then compare sections or output. Reset clears the signal history between runs that
 * must match exactly.
 */
#include "reverb/NodeReferenceSupport.h"

#include "core/numbers/YRandomGenerator.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "reverb/tone/YFilterNode.h"
#include "support/YRealtimeChecker.h"

#include <cmath>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

YBiquadNode& Filter(TreeFixture& tree)
{
    // Casting to a reference throws std::bad_cast for any other node type, so a text that parses
    // to the wrong node ends the test here instead of handing on a null pointer.
    return dynamic_cast<YBiquadNode&>(*tree.root);
}

// The section's recursion in double, sample by sample.
std::vector<float> SectionReference(const YBiquad& s, const std::vector<float>& x)
{
    // The history starts at zero, so the result matches only a node that is new or has just been
    // reset.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The feedback terms are added, so a1 and a2 carry the sign of the recursion itself. With
        // b0 = 1, a1 = 0.5 and the rest zero, an impulse gives 1, 0.5, 0.25. The feedback keeps
        // the double value; only the stored output is rounded to float.
        const double out = s.b0 * x[i] + s.a1 * y1 + s.b1 * x1 + s.a2 * y2 + s.b2 * x2;
        // The older value has to move first; the other order would leave x1 and x2 equal.
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = static_cast<float>(out);
    }
    return y;
}

void ExpectDesign(const YBiquad& actual, int32_t type, double gainDb, double frequency, double rate, double q)
{
    // The expected coefficients come from the same SetFilter inputs, so a wrong gain shows up only
    // through them: the gain itself is not compared.
    YBiquad expected;
    expected.SetFilter(type, gainDb, frequency, rate, q);
    EXPECT_EQ(actual.type, type);
    EXPECT_DOUBLE_EQ(actual.frequency, frequency);
    EXPECT_DOUBLE_EQ(actual.q, q);
    EXPECT_DOUBLE_EQ(actual.b0, expected.b0);
    EXPECT_DOUBLE_EQ(actual.a1, expected.a1);
    EXPECT_DOUBLE_EQ(actual.b1, expected.b1);
    EXPECT_DOUBLE_EQ(actual.a2, expected.a2);
    EXPECT_DOUBLE_EQ(actual.b2, expected.b2);
}

// How many steps the random state took from before to after (up to 10).
int32_t StepsBetween(uint64_t before, uint64_t after)
{
    // The comparison comes before the step, so equal states answer 0. Ten steps are still
    // recognised; beyond that the answer is -1, which matches no expected count.
    for (int32_t steps = 0; steps <= 10; ++steps, before = YRandomGenerator::Step(before))
    {
        if (before == after)
            return steps;
    }
    return -1;
}

// Runs AssignValues of channel 0 again and answers how many random steps it took.
int32_t StepsOfAssign(TreeFixture& tree)
{
    // The call works on the fixture's own values, so the random state stays advanced afterwards
    // and channel 0 is designed from the new draws.
    const uint64_t before = tree.values[0].randomState;
    tree.root->AssignValues(0, tree.values[0]);
    return StepsBetween(before, tree.values[0].randomState);
}

} // namespace

TEST(YFilterNode, ArgumentsChooseTheDesign)
{
    // One over the square root of two, expected in the cases that give no Q.
    const double q = 0.7071067811865476;
    struct Case
    {
        const char* text;
        int32_t type;
        double frequency;
        double q;
        double gainDb;
    };
    // With no type the design is a 6 dB low-pass, but an empty, unaccepted or misspelt type gives
    // a peak, as AllPass and Lowpass6x show. Case does not matter. The limits show in pairs:
    // frequency 0 becomes 1 and 30000 becomes 0.499 x 48000 = 23952, Q 0.001 becomes 0.01 and 200
    // becomes 100, gain -200 becomes -100 and 200 becomes 100.
    const Case cases[] = {
        {"filter", kBiquadLowPass6, 8000, q, -6},
        {"f(1000;AllPass)", kBiquadPeak, 1000, q, -6},
        {"filter(1000)", kBiquadLowPass6, 1000, q, -6},
        {"filter(0)", kBiquadLowPass6, 1, q, -6},
        {"filter(30000;lowpass)", kBiquadLowPass, 0.499 * 48000, q, -6},
        {"filter(500;NOTCH;2;3)", kBiquadNotch, 500, 2, 3},
        {"filter(500;;0.001;-200)", kBiquadPeak, 500, 0.01, -100},
        {"filter(2000;HighShelf;200;200)", kBiquadHighShelf, 2000, 100, 100},
        {"filter(2000;bandpass)", kBiquadBandPass, 2000, q, -6},
        {"filter(2000;Lowpass6x;1)", kBiquadPeak, 2000, 1, -6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, 2);
        for (int32_t channel = 0; channel < 2; ++channel)
            ExpectDesign(Filter(tree).GetSection(channel), c.type, c.gainDb, c.frequency, 48000.0, c.q);
        // Everything is fixed by the arguments, so assigning must leave the random sequence
        // untouched for whatever draws next.
        EXPECT_EQ(StepsOfAssign(tree), 0);
    }
}

TEST(YFilterNode, TheDesignLeavesTheSectionReadyToRun)
{
    // The look-ahead block the kernels run from comes with the design (set-up), so that the
    // first block after a set-up builds nothing of its own; it is the one that block would build.
    for (const char* text : {"filter", "filter(300;HighPass;2)", "fa(700;3)"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            const YBiquadSection& section = Filter(tree).GetSection(channel);
            EXPECT_EQ(section.changed, 0);
            // Asserted rather than expected, because the loop below indexes through this pointer.
            ASSERT_NE(section.lookAhead, nullptr);
            YBiquadSection rebuilt;
            // Copies the YBiquad part alone, so that the look-ahead values compared below are
            // built by the kernel call on this copy.
            static_cast<YBiquad&>(rebuilt) = static_cast<const YBiquad&>(section);
            YCascadeKernels::BiquadPrepareLookAhead(rebuilt);
            for (int32_t i = 0; i < 24; ++i)
                EXPECT_EQ(section.lookAhead[i], rebuilt.lookAhead[i]) << i;
        }
    }
}

TEST(YFilterNode, ProcessingRunsTheSection)
{
    const auto x = Noise(2500, 4);
    for (const char* text : {"filter", "filter(300;HighPass;2)", "filter(5000;Peak;1;12)", "fa(700;3)"})
    {
        // The reference reads the coefficients from the node's own section, so this checks the
        // recursion and not the design. The tolerance leaves room for the rounding between the
        // node's output and the double-precision sum.
        ExpectMatchesReference(
            text, x,
            [](TreeFixture& tree, const std::vector<float>& in) {
                return SectionReference(Filter(tree).GetSection(0), in);
            },
            1e-5f);
    }
}

TEST(YFilterNode, ShelvesFollowTheSettingsAndSpreadPerChannel)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 8;
    settings.channelSeedOffset = true; // every channel its own random sequence
    settings.lowShelfOn = true;
    settings.lowShelfFrequency = 300.0;
    settings.lowShelfQ = 0.8;
    settings.lowShelfGainDb = -4.0;
    settings.highShelfOn = true;
    settings.highShelfFrequency = 5000.0;
    settings.highShelfQ = 0.6;
    settings.highShelfGainDb = -9.0;

    // No arguments: the settings' shelf on every channel, without draws.
    TreeFixture plain("filterl", 8, settings);
    TreeFixture high("fh", 8, settings);
    for (int32_t c = 0; c < 8; ++c)
    {
        ExpectDesign(Filter(plain).GetSection(c), kBiquadLowShelf, -4.0, 300.0, 48000.0, 0.8);
        ExpectDesign(Filter(high).GetSection(c), kBiquadHighShelf, -9.0, 5000.0, 48000.0, 0.6);
    }
    EXPECT_EQ(StepsOfAssign(plain), 0);

    // A spread of 0.5 octaves is raised to one: each channel within an octave either way.
    TreeFixture spread("filterl(0.5;1)", 8, settings);
    // Starting values outside the possible range let the first channel set both extremes.
    double lowest = 1e9, highest = 0;
    for (int32_t c = 0; c < 8; ++c)
    {
        const YBiquad& s = Filter(spread).GetSection(c);
        // One octave either way is a factor of two: 300 Hz gives 150 to 600, and Q 0.8 gives 0.4
        // to 1.6.
        EXPECT_GE(s.frequency, 150.0);
        EXPECT_LE(s.frequency, 600.0);
        EXPECT_GE(s.q, 0.4);
        EXPECT_LE(s.q, 1.6);
        lowest = std::min(lowest, s.frequency);
        highest = std::max(highest, s.frequency);
    }
    // Guards against one shared draw: identical channels would give a ratio of exactly 1, while
    // the limits above allow up to 4.
    EXPECT_GT(highest / lowest, 1.2);
    EXPECT_EQ(StepsOfAssign(spread), 2);

    // Shelf off: the input passes unchanged, and the draws are still taken.
    settings.lowShelfOn = false;
    TreeFixture off("filterl(2;1)", 8, settings);
    EXPECT_FALSE(Filter(off).IsActive());
    const auto x = Noise(500);
    EXPECT_EQ(off.Run(x), x);
    // Because a disabled shelf takes the same two draws, switching it on or off does not shift the
    // random values of anything assigned after it from the same state.
    EXPECT_EQ(StepsOfAssign(off), 2);

    // The frequency stays between 20 Hz and just below half the rate.
    settings.lowShelfOn = true;
    settings.lowShelfFrequency = 1.0e6;
    TreeFixture top("filterl", 1, settings);
    // This limit is 23999.52 Hz, closer to half the rate than the 23952 Hz at which the plain
    // filter node stops.
    EXPECT_DOUBLE_EQ(Filter(top).GetSection(0).frequency, 0.49999 * 48000.0);
    settings.lowShelfFrequency = 2.0;
    TreeFixture bottom("filterl", 1, settings);
    EXPECT_DOUBLE_EQ(Filter(bottom).GetSection(0).frequency, 20.0);
}

// The nodes' values are assigned again while the lines stretch: a design from the same inputs
// keeps the section, any other input designs it anew, and what runs is what a fresh node runs.
TEST(YFilterNode, AssigningAgainDesignsOnlyWhatChanged)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 2;
    settings.lowShelfOn = true;
    settings.lowShelfFrequency = 300.0;
    settings.lowShelfQ = 0.8;
    settings.lowShelfGainDb = -4.0;
    TreeFixture tree("filterl", 2, settings);
    const auto x = Noise(700, 3);
    tree.Run(x);
    tree.Refresh();
    EXPECT_EQ(Filter(tree).GetSection(0).changed, 0);

    // Each row differs from the state the previous one left: first the gain alone, then the rate
    // alone, then both at once on the way back to the first design.
    const struct
    {
        const char* name;
        double gainDb;
        double rate;
    } steps[] = {{"another gain", -9.0, 48000.0},
                 {"another rate", -9.0, 44100.0},
                 {"back to the first", -4.0, 48000.0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        tree.settings.lowShelfGainDb = step.gainDb;
        tree.settings.sampleRate = step.rate;
        {
            // The inner scope limits the checker to Refresh; the fresh fixture built further down
            // allocates and must not be counted.
            test::YRealtimeChecker checker;
            tree.Refresh();
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (int32_t c = 0; c < 2; ++c)
            ExpectDesign(Filter(tree).GetSection(c), kBiquadLowShelf, step.gainDb, 300.0, step.rate, 0.8);
        TreeFixture fresh("filterl", 2, tree.settings);
        // Clears the history left by earlier runs. The fresh tree starts from silence, and the
        // outputs are compared exactly.
        tree.root->Reset();
        EXPECT_EQ(tree.Run(x), fresh.Run(x));
    }
}

TEST(YFilterNode, AllpassesDrawTheirFrequencyOnlyWithoutArguments)
{
    TreeFixture random("filtera", 4);
    EXPECT_EQ(random.values[0].counters.aValues, 3);
    for (int32_t c = 0; c < 4; ++c)
    {
        const YBiquad& s = Filter(random).GetSection(c);
        EXPECT_EQ(s.type, kBiquadAllPass);
        EXPECT_GE(s.frequency, 20.0);
        EXPECT_LT(s.frequency, 20000.0);
        EXPECT_DOUBLE_EQ(s.q, 1.0);
    }
    EXPECT_EQ(StepsOfAssign(random), 2);

    // A frequency of 0 counts as given: it is raised to 1 Hz and not replaced by a random one,
    // which leaves one draw instead of two.
    TreeFixture zero("filtera(0)");
    ExpectDesign(Filter(zero).GetSection(0), kBiquadAllPass, 0.0, 1.0, 48000.0, 1.0);
    EXPECT_EQ(StepsOfAssign(zero), 1);
    TreeFixture given("fa(1000;2)");
    ExpectDesign(Filter(given).GetSection(0), kBiquadAllPass, 0.0, 1000.0, 48000.0, 2.0);

    // The random frequency is log-uniform over 20 Hz to 20 kHz.
    YNodeValues values(&corvale::test::FixedClock);
    // A fixed starting state makes the count below the same on every run.
    values.randomState = 1;
    int32_t lowDecade = 0;
    for (int32_t i = 0; i < 3000; ++i)
    {
        const double f = DrawNodeFrequency(values);
        ASSERT_GE(f, 20.0);
        ASSERT_LT(f, 20000.0);
        // 20 to 200 Hz is one of the three decades up to 20 kHz, so about 1000 of the 3000 draws
        // should fall there. A frequency drawn evenly in Hz would put fewer than one in a hundred
        // there.
        lowDecade += f < 200.0;
    }
    EXPECT_NEAR(lowDecade / 3000.0, 1.0 / 3.0, 0.05);
}

TEST(YFilterNode, ModulatedAllpassSweepsWithItsPhase)
{
    // Rate 0 never moves: the section sits at the base frequency and Q for any split of the calls.
    TreeFixture still("fam(1;1;0;800;4)");
    auto& node = dynamic_cast<YFilterAModNode&>(*still.root);
    EXPECT_DOUBLE_EQ(node.GetBaseFrequency(0), 800.0);
    EXPECT_GE(node.GetBaseQ(0), 0.05);
    EXPECT_LE(node.GetBaseQ(0), 4.0);
    EXPECT_EQ(node.GetIncrement(0), 0.0);
    const auto x = Noise(1000, 2);
    ExpectMatchesReference(
        "fam(1;1;0;800;4)", x,
        [](TreeFixture& tree, const std::vector<float>& in) {
            auto& n = dynamic_cast<YFilterAModNode&>(*tree.root);
            // With the phase standing still, one fixed design from the base values has to
            // reproduce the modulated node.
            YBiquad design;
            design.SetFilter(kBiquadAllPass, 0.0, n.GetBaseFrequency(0), 48000.0, n.GetBaseQ(0));
            return SectionReference(design, in);
        },
        1e-5f);
    still.Run(x);
    EXPECT_EQ(node.GetPhase(0), 0.0);
    EXPECT_DOUBLE_EQ(node.GetSection(0).frequency, 800.0);

    // A random rate per channel (0.1 to 1.1 Hz), a random base frequency and Q, three draws.
    TreeFixture moving("filteramod", 3);
    auto& modulated = dynamic_cast<YFilterAModNode&>(*moving.root);
    for (int32_t c = 0; c < 3; ++c)
    {
        // The increment is in radians per sample; 1 Hz at 48000 is about 0.000131.
        const double rate = modulated.GetIncrement(c) * 48000.0 / (2.0 * M_PI);
        EXPECT_GE(rate, 0.1);
        EXPECT_LT(rate, 1.1);
        EXPECT_GE(modulated.GetBaseFrequency(c), 20.0);
        EXPECT_GE(modulated.GetBaseQ(c), 0.05);
        EXPECT_LE(modulated.GetBaseQ(c), 1.0);
    }
    EXPECT_EQ(StepsOfAssign(moving), 3);
    // The phase advances by the samples processed and wraps at 2 pi; the design follows it.
    const double before = modulated.GetSection(0).frequency;
    for (int32_t i = 0; i < 200; ++i)
        moving.Run(Noise(1000, i));
    // The 200000 samples last about 4.17 seconds, between 0.4 and 4.6 turns depending on the drawn
    // rate, so the remainder holds whether or not the phase has wrapped.
    const double expected = std::fmod(200 * 1000 * modulated.GetIncrement(0), 2.0 * M_PI);
    EXPECT_NEAR(modulated.GetPhase(0), expected, 1e-9);
    EXPECT_NE(modulated.GetSection(0).frequency, before);
    moving.root->Reset();
    EXPECT_EQ(modulated.GetPhase(0), 0.0);
}

TEST(YFilterNode, ProcessingAllocatesNothing)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 2;
    // Both shelves are switched on because a disabled one only passes its input through and would
    // leave its filter path unchecked.
    settings.lowShelfOn = settings.highShelfOn = true;
    settings.lowShelfFrequency = 200.0;
    settings.highShelfFrequency = 6000.0;
    settings.lowShelfQ = settings.highShelfQ = 0.7;
    settings.lowShelfGainDb = settings.highShelfGainDb = -3.0;
    TreeFixture tree("filter;filterl(1;1);filterh;filtera;filteramod(2;1;3);vibrato", 2, settings);
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}
