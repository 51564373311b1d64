#include "reverb/NodeReferenceSupport.h"

#include "reverb/modulation/YVibratoNode.h"

#include <cmath>

namespace vibrato_node_test
{

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::Impulse;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

constexpr double kTwoPi = 6.283185307179586;

YVibratoNode& Vibrato(TreeFixture& tree)
{
    return dynamic_cast<YVibratoNode&>(*tree.root);
}

// The modulated read sample by sample, the sine in double.
std::vector<float> VibratoReference(YVibratoNode& node, const std::vector<float>& x)
{
    const int32_t length = node.GetRingLength(0);
    const int32_t depth = node.GetLatency(0);
    std::vector<float> ring(static_cast<size_t>(length), 0.0f);
    std::vector<float> y(x.size());
    int32_t w = 0;
    for (size_t t = 0; t < x.size(); ++t)
    {
        const float m = static_cast<float>(std::sin(t * node.GetIncrement(0)));
        const double l = static_cast<double>(m - 1.0f) * depth + node.GetCentreOffset(0);
        const int32_t i = static_cast<int32_t>(l);
        const float f = static_cast<float>(l - i);
        const auto at = [&](int32_t k) { return ring[(length + w + i + k) % length]; };
        const float p0 = at(-1), p1 = at(0), p2 = at(1), p3 = at(2);
        y[t] =
            ((2 * p2 + p0 + (-5 * p1 - p3 + (p3 - p0 + 3 * (p1 - p2)) * f) * 0.5f) * f + (p2 - p0) * 0.5f) *
                f +
            p1;
        ring[w] = x[t];
        w = (w + 1) % length;
    }
    return y;
}

} // namespace

TEST(YVibratoNode, ArgumentsSetDepthRingAndRate)
{
    struct Case
    {
        const char* text;
        int32_t depth;
        int32_t ring;
        double rate; // 0: drawn per channel
    };
    const Case cases[] = {
        {"vibrato", 48, 128, 0},
        {"v(5;2)", 240, 512, 2},
        {"vibrato(20)", 480, 1024, 0},
        {"vibrato(1;0)", 48, 128, 1e-5},
        {"vibrato(;2)", 1, 8, 2},
        {"vibrato(x)", 1, 8, 0},
        {"vibrato(2;99999)", 96, 256, 20000},
        {"vibrato(1;)", 48, 128, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.channelCount = 3;
        settings.channelSeedOffset = true; // every channel its own random sequence
        TreeFixture tree(c.text, 3, settings);
        YVibratoNode& node = Vibrato(tree);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            EXPECT_EQ(node.GetLatency(channel), c.depth);
            EXPECT_EQ(node.GetRingLength(channel), c.ring);
            EXPECT_EQ(node.GetCentreOffset(channel), c.ring - 3);
            const double rate = node.GetIncrement(channel) * 48000.0 / kTwoPi;
            if (c.rate > 0)
            {
                EXPECT_NEAR(rate, c.rate, 1e-9 * c.rate);
            }
            else
            {
                EXPECT_GE(rate, 0.1);
                EXPECT_LT(rate, 1.1);
            }
        }
        if (c.rate == 0)
        {
            EXPECT_NE(node.GetIncrement(0), node.GetIncrement(1));
        }
    }

    // The drawn rate is u^2 + 0.1 for the channel's next unit value.
    TreeFixture tree("vibrato");
    YNodeValues probe = tree.values[0];
    const double u = probe.DrawUnit();
    tree.root->AssignValues(0, tree.values[0]);
    EXPECT_DOUBLE_EQ(Vibrato(tree).GetIncrement(0), (u * u + 0.1) * kTwoPi / 48000.0);
    EXPECT_EQ(tree.values[0].randomState, probe.randomState);
}

TEST(YVibratoNode, DelaySwingsAroundThreePlusDepth)
{
    // A near-zero rate holds the phase at 0: an impulse comes out after exactly 3 + L samples.
    TreeFixture still("vibrato(1;0)");
    const auto y = still.Run(Impulse(200));
    for (int32_t t = 0; t < 200; ++t)
        EXPECT_NEAR(y[t], t == 51 ? 1.0f : 0.0f, 1e-4f) << t;

    // A constant comes out constant once the ring is full, while the delay moves.
    TreeFixture moving("vibrato(2;5)");
    const auto constant = moving.Run(std::vector<float>(5000, 0.25f));
    for (int32_t t = 256; t < 5000; ++t)
        ASSERT_NEAR(constant[t], 0.25f, 1e-6f) << t;

    // Any split of the calls, in place or not, follows the sample-by-sample read within the
    // rounding of the float sine's arguments.
    const auto x = Noise(4000, 8);
    for (const char* text : {"vibrato(3;7)", "vibrato(0.5;40)", "vibrato"})
    {
        ExpectMatchesReference(
            text, x,
            [](TreeFixture& tree, const std::vector<float>& in) {
                return VibratoReference(Vibrato(tree), in);
            },
            2e-4f);
    }
}

TEST(YVibratoNode, ResetClearsRingsAndPhases)
{
    TreeFixture tree("vibrato(2;3)", 2);
    const auto x = Noise(3000, 1);
    const auto first = tree.Run(x);
    EXPECT_GT(Vibrato(tree).GetPhase(0), 0.0);
    EXPECT_NEAR(Vibrato(tree).GetPhase(0), std::fmod(3000 * Vibrato(tree).GetIncrement(0), kTwoPi), 1e-12);
    tree.root->Reset();
    EXPECT_EQ(Vibrato(tree).GetPhase(0), 0.0);
    // Without AssignValues the channel passes through; after it, the node starts afresh.
    std::vector<float> passed(100);
    tree.root->ProcessChannel(0, x.data(), passed.data(), 100);
    EXPECT_EQ(passed, std::vector<float>(x.begin(), x.begin() + 100));
    tree.Refresh();
    EXPECT_EQ(tree.Run(x), first);
    // A channel that never got values passes through.
    std::vector<float> other(100);
    tree.root->ProcessChannel(5, x.data(), other.data(), 100);
    EXPECT_EQ(other, passed);
}

} // namespace vibrato_node_test
