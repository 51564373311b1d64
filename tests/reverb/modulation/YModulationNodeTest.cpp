/*
 * Checks the tremolo, autopan, mul and noise nodes against formulas evaluated per sample from the
 * same input. Trees are built from text; the tests read back the depth, rate and phase the nodes
 * settled on, then compare the output with what those values predict. Oscillators keep their phase
 * between calls, so a test that plays a tree twice and expects the same result resets it first.
 * Nodes that mix channels are driven through ProcessChannels, both into separate buffers and in
 * place.
 */
#include "reverb/NodeReferenceSupport.h"

#include "reverb/modulation/YModulationNode.h"

#include <cmath>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// The calls below give the fixture the same channel count as its second argument, so settings and
// value sets agree.
YNodeSettings Settings(int32_t channels)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = channels;
    return settings;
}

// A constant clock, so that noise nodes built with it start from equal seeds.
uint64_t OtherClock()
{
    return 999;
}

} // namespace

TEST(YModulationNodes, TremoloSwingsEachChannelByTheDepth)
{
    struct Case
    {
        const char* text;
        double depth; // -1: drawn in [0, 1)
        double rate;  // 0: drawn per channel in [0.1, 10.1)
    };
    // Arguments outside the range end at its limits: a depth of 7 becomes 1 and -1 becomes 0, a
    // rate of 0 becomes 0.00001 Hz and 99999 becomes 20000 Hz.
    const Case cases[] = {
        {"tremolo", -1, 0},   {"tremolo(1;2)", 1, 2},          {"tremolo(0.3;0)", 0.3, 0.00001},
        {"tremolo(7)", 1, 0}, {"tremolo(-1;99999)", 0, 20000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, 3, Settings(3));
        auto& node = dynamic_cast<YTremoloNode&>(*tree.root);
        if (c.depth >= 0)
        {
            EXPECT_FLOAT_EQ(node.GetDepth(), static_cast<float>(c.depth));
        }
        for (int32_t ch = 0; ch < 3; ++ch)
        {
            // The increment is in radians per sample; 2 Hz corresponds to about 0.0002618.
            const double rate = node.GetIncrement(ch) * 48000.0 / kTwoPi;
            if (c.rate > 0)
            {
                // The tolerance scales with the rate, since a fixed one could hide an error at
                // 0.00001 Hz.
                EXPECT_NEAR(rate, c.rate, 1e-9 * c.rate);
            }
            else
            {
                EXPECT_GE(rate, 0.1);
                EXPECT_LT(rate, 10.1);
            }
        }
    }

    // Depth 1: the gain follows (sin + 1) / 2 from phase 0, for any split of the calls.
    const std::vector<float> ones(3000, 1.0f);
    // At 30 Hz a cycle takes 1600 samples: the gain starts at 0.5, reaches 1 at sample 400 and 0
    // at sample 1200.
    ExpectMatchesReference(
        "tremolo(1;30)", ones,
        [](TreeFixture&, const std::vector<float>& x) {
            std::vector<float> y(x.size());
            for (size_t i = 0; i < x.size(); ++i)
                y[i] = static_cast<float>((std::sin(i * 30.0 * kTwoPi / 48000.0) + 1.0) * 0.5);
            return y;
        },
        2e-6f);
    TreeFixture tree("tremolo(0.4;3)");
    const auto y = tree.Run(ones);
    for (float v : y)
    {
        ASSERT_GE(v, 0.6f - 1e-6f);
        ASSERT_LE(v, 1.0f + 1e-6f);
    }
    auto& node = dynamic_cast<YTremoloNode&>(*tree.root);
    // The phase is kept within one turn. Here 3000 samples at 3 Hz make 0.1875 of a cycle, about
    // 1.178 radians.
    EXPECT_NEAR(node.GetPhase(0), std::fmod(3000 * node.GetIncrement(0), kTwoPi), 1e-12);
    tree.root->Reset();
    EXPECT_EQ(node.GetPhase(0), 0.0);
}

TEST(YModulationNodes, AutopanMovesEnergyBetweenTheFirstTwoChannels)
{
    const auto left = Noise(2000, 1), right = Noise(2000, 2), third = Noise(2000, 3);
    for (const char* text : {"autopan(0)", "autopan(0.8;5)"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 3, Settings(3));
        ASSERT_TRUE(tree.root->NeedsJointChannels());
        auto& node = dynamic_cast<YAutopanNode&>(*tree.root);
        std::vector<float> a(2000), b(2000), c(2000);
        const float* in[3] = {left.data(), right.data(), third.data()};
        float* out[3] = {a.data(), b.data(), c.data()};
        tree.root->ProcessChannels(in, out, 2000, 3);
        EXPECT_EQ(c, third);
        for (int32_t i = 0; i < 2000; ++i)
        {
            const float h = static_cast<float>(std::sin(i * node.GetIncrement())) * node.GetDepth();
            const float l = left[i], r = right[i];
            // A positive h moves that share of the left channel to the right, a negative one moves
            // the right to the left, so a + b stays l + r. With h = 0.8 the left keeps 0.2 * l and
            // the right becomes r + 0.8 * l.
            ASSERT_NEAR(a[i], h >= 0 ? (1 - h) * l : l - h * r, 2e-6f) << i;
            ASSERT_NEAR(b[i], h >= 0 ? r + h * l : (1 + h) * r, 2e-6f) << i;
        }
        // In place gives the same.
        std::vector<float> a2(left), b2(right), c2(third);
        // Each output depends on both inputs, so in place the node must read both samples before
        // it overwrites either. The reset puts the phase back to 0; without it the second run
        // would start mid-cycle.
        float* both[3] = {a2.data(), b2.data(), c2.data()};
        tree.root->Reset();
        tree.root->ProcessChannels(both, both, 2000, 3);
        EXPECT_EQ(a2, a);
        EXPECT_EQ(b2, b);
    }
    // One channel, or a channel alone, passes through.
    TreeFixture mono("autopan(1;3)", 1, Settings(1));
    EXPECT_EQ(mono.Run(left), left);
    TreeFixture stereo("autopan(1;3)", 2, Settings(2));
    EXPECT_EQ(stereo.Run(left), left);
}

TEST(YModulationNodes, MulBlendsTheInputWithItsChildren)
{
    const auto x = Noise(2500, 6);
    // No children, amount 1: the square of the input.
    ExpectMatchesReference("mul", x, [](TreeFixture&, const std::vector<float>& in) {
        std::vector<float> y(in);
        for (float& v : y)
            v = v * v;
        return y;
    });
    // Amount 0: the input, the children still running.
    ExpectMatchesReference("mul(0)[tremolo(1;3)]", x,
                           [](TreeFixture&, const std::vector<float>& in) { return in; });
    // A child modulator blended by the amount.
    ExpectMatchesReference("mul(0.25)[lc(0.5)]", x, [](TreeFixture&, const std::vector<float>& in) {
        std::vector<float> y(in);
        // The gain is amount * child + (1 - amount), here 0.125 * v + 0.75, so an input of 1 gives
        // 0.875.
        for (float& v : y)
            v = (v * 0.5f * 0.25f + 0.75f) * v;
        return y;
    });

    // All channels at once through a child that needs them, in place and not.
    TreeFixture tree("mul(0.5)[swap]", 2, Settings(2));
    ASSERT_TRUE(tree.root->NeedsJointChannels());
    const auto l = Noise(3000, 1), r = Noise(3000, 2);
    std::vector<float> a(3000), b(3000), a2(l), b2(r);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {a.data(), b.data()};
    tree.root->ProcessChannels(in, out, 3000, 2);
    float* both[2] = {a2.data(), b2.data()};
    // The child's swapped channels are the modulator, but each channel's own input is still needed
    // for the product, so it has to survive the child's run in place.
    tree.root->ProcessChannels(both, both, 3000, 2);
    for (int32_t i = 0; i < 3000; ++i)
    {
        ASSERT_EQ(a[i], (r[i] * 0.5f + 0.5f) * l[i]);
        ASSERT_EQ(b[i], (l[i] * 0.5f + 0.5f) * r[i]);
    }
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
}

TEST(YModulationNodes, NoiseIsUniformAndModulatesInsideMul)
{
    // Equal clocks give equal sequences even though the two nodes play different channels and
    // inputs.
    YNoiseNode noise(&OtherClock), same(&OtherClock);
    std::vector<float> y(20000, 0.0f), z(20000);
    const auto x = Noise(20000);
    noise.ProcessChannel(0, x.data(), y.data(), 20000);
    same.ProcessChannel(1, y.data(), z.data(), 20000); // the input is ignored
    EXPECT_EQ(y, z);
    double sum = 0;
    for (float v : y)
    {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
    }
    // The mean of 20000 uniform draws has a standard deviation of about 0.002, so 0.01 leaves
    // ample room.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);

    // Without a clock of its own every noise node starts from the same fixed seed, so that two
    // instances sound alike; a reset starts the sequence again.
    YNoiseNode first;
    YNoiseNode second;
    std::vector<float> u(512), w(512);
    first.ProcessChannel(0, x.data(), u.data(), 512);
    second.ProcessChannel(0, x.data(), w.data(), 512);
    EXPECT_EQ(u, w);
    first.Reset();
    first.ProcessChannel(0, x.data(), w.data(), 512);
    EXPECT_EQ(u, w);

    // Inside "mul" with amount b the level moves at random between 1 - b and 1.
    TreeFixture tree("mul(0.3)[noise]");
    const auto level = tree.Run(std::vector<float>(5000, 1.0f));
    float lowest = 1, highest = 0;
    for (float v : level)
    {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // With an input of 1 the output is the gain 0.7 + 0.3 * noise. Falling below 0.72 takes a draw
    // under 1/15 and passing 0.98 one above 14/15, both to be expected among 5000.
    EXPECT_GE(lowest, 0.7f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, 0.72f);
    EXPECT_GT(highest, 0.98f);
}

TEST(YModulationNodes, ProcessingAllocatesNothing)
{
    // One chain takes in nodes that need both channels, at the top level and inside mul, as well
    // as a mul whose child works on each channel alone.
    TreeFixture tree("tremolo;autopan;mul(0.5)[noise;swap];mul[lc(0.5)];widening;mono;lrtoms;mstolr", 2,
                     Settings(2));
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}
