/*
 * Checks saturation nodes in two stages: after parsing alone, where amount and kind are as read
 * from the text, and after the fixture's set-up, where the waveshaper holds the blend in use. The
 * expected output is rebuilt from a separate waveshaper, mixed with the dry input and lowered by a
 * fixed gain. Further tests cover random blends, channels that have no state assigned, and
 * processing under the realtime checker.
 */
#include "reverb/ReverbTestSupport.h"

#include "core/YException.h"
#include "reverb/tone/YSaturationNode.h"
#include "support/YRealtimeChecker.h"

#include <cmath>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// 10^(-1.5/20), the factor for a drop of 1.5 dB.
constexpr float kMinus1_5dB = 0.84139514f;

YSaturationNode* AsSaturation(YAlgorithmNode* node)
{
    // Gives null for another node type, so the parsing test asserts on the result before using it.
    return dynamic_cast<YSaturationNode*>(node);
}

// The curve the node blends, computed on its own: a waveshaper of the kind, unnormalised.
float Curve(int32_t kind, float x)
{
    YWaveshaper shaper;
    shaper.SetCurve(kind, 0.0, false, false);
    // Each call starts from a zeroed state, so the result depends on this one sample and not on
    // those before it.
    YWaveshaperState state{};
    return shaper.ProcessSample(&state, x);
}

} // namespace

TEST(YSaturationNode, ReadsAmountAndKind)
{
    struct Case
    {
        const char* text;
        double amount; // NaN: not a number
        int32_t kind;
    };
    // The kind is read from its leading digits and limited to 0 to 8: 4xyz gives 4, x4 gives 0,
    // and numbers too large for an integer end at the nearer limit. The amount is kept as written,
    // even at 7 or below zero, and is -1 when missing.
    const Case cases[] = {
        {"sat", -1.0, 0},
        {"saturation(0.5)", 0.5, 0},
        {"SAT(0.25;3)", 0.25, 3},
        {"sat(0.5;12)", 0.5, 8},
        {"sat(0.5;-3)", 0.5, 0},
        {"sat(0.5;4xyz)", 0.5, 4},
        {"sat(0.5;x4)", 0.5, 0},
        {"sat(2;99999999999999999999)", 2.0, 8},
        {"sat(-0.5;-99999999999999999999)", -0.5, 0},
        {"sat(7;)", 7.0, 0},
        {"sat(nan;6)", NAN, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto root = ParseAlgorithm(YString(c.text), 4);
        YSaturationNode* node = AsSaturation(root.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetKind(), c.kind);
        // NaN compares unequal even to itself, so it needs a check of its own.
        if (std::isnan(c.amount))
        {
            EXPECT_TRUE(std::isnan(node->GetAmount()));
        }
        else
        {
            EXPECT_EQ(node->GetAmount(), c.amount);
        }
        EXPECT_EQ(root->GetLatency(0), 0);
        EXPECT_EQ(root->GetPowerGain(), 1.0);
    }
    try
    {
        ParseAlgorithm(YString("sat[comb]"), 4);
        // Reached only if the parser accepts the child; the exception skips it.
        ADD_FAILURE() << "a saturation node took a child";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Could not add 'comb', parent doesn't accept subprocessors.");
    }
}

// out = (in (1 - blend) + curve(in) blend) x 0.84139514 for every kind, through vector groups and
// single samples alike.
TEST(YSaturationNode, BlendsTheCurveAndLowersByOneAndAHalfDecibels)
{
    // 37 is odd, so whatever the width of the vector groups, some samples are left over for the
    // single-sample path.
    const auto x = Noise(37);
    for (int32_t kind = 0; kind <= 8; ++kind)
        for (const double amount : {0.0, 0.4, 1.0, 1.5})
        {
            const std::string text = "sat(" + std::to_string(amount) + ";" + std::to_string(kind) + ")";
            SCOPED_TRACE(text);
            TreeFixture tree(text.c_str());
            EXPECT_EQ(AsSaturation(tree.root.get())->GetWaveshaper().mix, static_cast<float>(amount));
            const auto y = tree.Run(x);
            for (size_t i = 0; i < x.size(); ++i)
            {
                if (amount == 0.0)
                {
                    ASSERT_EQ(y[i], x[i] * kMinus1_5dB); // the gain applies even without a blend
                    continue;
                }
                const float blend = static_cast<float>(amount);
                // Nothing limits the blend to 1: an amount of 1.5 weighs the input by -0.5 and the
                // curve by 1.5.
                const float want = (x[i] * (1.0f - blend) + Curve(kind, x[i]) * blend) * kMinus1_5dB;
                ASSERT_NEAR(y[i], want, 2e-6f * (1.0f + std::fabs(want))) << i;
            }
        }
}

// A negative, missing or non-finite amount blends by a unit value from the channel's random
// source, drawn again at every set-up pass; the output stays finite.
TEST(YSaturationNode, RandomBlendForNegativeOrUnusableAmounts)
{
    // 1e300 is finite as a double but beyond the range of float, so it is treated like the
    // infinite amounts.
    for (const char* text : {"sat", "sat(-1)", "sat(nan)", "sat(inf;2)", "sat(-inf)", "sat(1e300)"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2);
        const float first = AsSaturation(tree.root.get())->GetWaveshaper().mix;
        EXPECT_GE(first, 0.0f);
        EXPECT_LT(first, 1.0f);
        const auto y = tree.Run(Noise(64));
        for (const float v : y)
            ASSERT_TRUE(std::isfinite(v));
        tree.settings.seed = 8;
        // Settings take effect only through a new set-up pass, which draws the blend again from
        // the new seed.
        tree.Refresh();
        const float second = AsSaturation(tree.root.get())->GetWaveshaper().mix;
        EXPECT_GE(second, 0.0f);
        EXPECT_LT(second, 1.0f);
        EXPECT_NE(first, second);
    }
}

// Channels without an assigned state (before the first set-up pass, or beyond the assigned
// count) are shaped like the others, each with a fresh state.
TEST(YSaturationNode, ChannelsWithoutAStateAreStillShaped)
{
    const auto x = Noise(21);
    TreeFixture tree("sat(1;4)", 2);
    std::vector<float> assigned(x.size()), beyond(x.size());
    tree.root->ProcessChannel(1, x.data(), assigned.data(), 21);
    // The fixture assigned channels 0 and 1, so channel 5 lies beyond them and must still give the
    // same samples.
    tree.root->ProcessChannel(5, x.data(), beyond.data(), 21);
    EXPECT_EQ(assigned, beyond);

    auto fresh = ParseAlgorithm(YString("sat(1;4)"), 4);
    std::vector<float> unassigned(x.size());
    fresh->ProcessChannel(0, x.data(), unassigned.data(), 21);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(unassigned[i], Curve(0, x[i]) * kMinus1_5dB, 1e-6f) << "a fresh node blends kind 0 fully";
}

TEST(YSaturationNode, AudioPathIsRealtimeClean)
{
    // The empty amount in the middle node brings the random blend under the checker as well.
    TreeFixture tree("s[sat(0.7;4);sat(;8);sat(1;6)]", 2);
    std::vector<float> left = Noise(512), right = Noise(512, 2);
    float* channels[2] = {left.data(), right.data()};
    const auto sizes = corvale::test::RealtimeBlockSizes(512);
    // Created after the buffers and block sizes, so that their allocations are not counted.
    corvale::test::YRealtimeChecker checker;
    for (const int32_t n : sizes)
        tree.root->ProcessChannels(channels, channels, n, 2);
    EXPECT_REALTIME_CLEAN(checker);
    for (const float v : left)
        ASSERT_TRUE(std::isfinite(v));
}
