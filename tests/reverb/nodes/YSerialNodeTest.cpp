/*
 * Parses short algorithm texts into container trees and compares their output with gains and
 * latencies worked out by hand. TreeFixture supplies the parsed root and the per-channel value
 * sets, and noise is run through the tree in one or both call forms. SwapChannelsNode is added to
 * containers by hand to show that a child which needs joint channels changes how its parent is
 * driven. Such a tree must be refreshed after the child and the channel values are in place and
 * before it processes.
 */
#include "reverb/ReverbTestSupport.h"

#include "reverb/nodes/YSerialNode.h"

#include <utility>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// A node that needs all channels: it swaps channels 0 and 1 and counts its joint calls.
class SwapChannelsNode : public YAlgorithmNode
{
public:
    void Prepare(const YNodeSettings&, YNodeCounters&) override { jointChannels = true; }
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override
    {
        ++jointCalls;
        for (int32_t i = 0; i < count; ++i)
        {
            // Both inputs are read before either output is written, because the test runs in
            // place: writing outputs[0][i] first would destroy the value channel 1 still needs.
            const float a = inputs[0][i];
            const float b = channelCount > 1 ? inputs[1][i] : a;
            outputs[0][i] = b;
            if (channelCount > 1)
                outputs[1][i] = a;
        }
    }
    int32_t jointCalls = 0;
};

std::vector<float> Scaled(const std::vector<float>& x, float gain)
{
    std::vector<float> y(x);
    for (float& v : y)
        v *= gain;
    return y;
}

// The size check comes first because the loop indexes expected by actual's size. A failed ASSERT
// leaves just this helper, and the calling test goes on.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-6f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

} // namespace

TEST(YContainerNodes, WithoutChildrenCopyInEveryForm)
{
    const auto x = Noise(300);
    for (const char* text : {"s", "b", "p", "pw", "st", "stw", "[]", "p(c)", "stw(c;1;2)"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2);
        std::vector<float> y0(x.size()), y1(x.size());
        tree.root->ProcessChannel(0, x.data(), y0.data(), 300);
        EXPECT_EQ(y0, x);
        const float* in[2] = {x.data(), x.data()};
        float* out[2] = {y0.data(), y1.data()};
        // Cleared so that samples left by the single-channel call cannot make the joint call look
        // right.
        std::fill(y0.begin(), y0.end(), 0.0f);
        tree.root->ProcessChannels(in, out, 300, 2);
        EXPECT_EQ(y0, x);
        EXPECT_EQ(y1, x);
    }
}

TEST(YContainerNodes, SumsAreNormalisedByPower)
{
    const auto x = Noise(2500); // longer than one work block
    const float level6 = 1.9952623f;
    struct Case
    {
        const char* text;
        float gain;
    };
    // The expected gain is the weighted sum divided by the root of the summed squared weights. In
    // the st forms the children form a chain that is tapped after each one: stw(2;3) over two
    // halvings gives 2 * 0.5 + 3 * 0.25 = 1.75, and 1.75 / sqrt(13) is about 0.485. With a single
    // child the weight cancels, so pw(150) gives 1.
    const Case cases[] = {
        {"s[lc(0.5);l(6)]", 0.5f * level6},
        {"p[lc(0.5);lc(-0.25);l(6)]", (0.5f - 0.25f + level6) / std::sqrt(3.0f)},
        {"st[lc(0.5)]", 0.5f},
        {"st[lc(0.5);lc(0.5)]", (0.5f + 0.25f) / std::sqrt(2.0f)},
        {"pw(0.5;2)[lc(0.5);lc(-1)]", (0.25f - 2.0f) / std::sqrt(0.25f + 4.0f)},
        {"stw(2;3)[lc(0.5);lc(0.5)]", (2 * 0.5f + 3 * 0.25f) / std::sqrt(4.0f + 9.0f)},
        {"pw(150)[lc(1)]", 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        ExpectNear(tree.Run(x), Scaled(x, c.gain), 2e-6f);
    }

    // A given weight of 150 is limited to 100; missing weights are drawn, A values with "c".
    TreeFixture limited("pw(150;0.5)[l;l;l]", 2);
    auto* node = dynamic_cast<YParallelWNode*>(limited.root.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetChannelWeight(0, 0), 100.0f);
    EXPECT_EQ(node->GetChannelWeight(0, 1), 0.5f);
    const float drawn = node->GetChannelWeight(0, 2);
    EXPECT_TRUE(drawn != 0.0f && std::fabs(drawn) <= 1.0f);
    TreeFixture fromA("pw(c)[l;l]", 2);
    auto* fromANode = dynamic_cast<YParallelWNode*>(fromA.root.get());
    for (int32_t c = 0; c < 2; ++c)
    {
        // Two weights were taken from the A values, so the cursor stands at 2.
        EXPECT_EQ(fromA.values[c].aCursor, 2);
        EXPECT_EQ(fromANode->GetChannelWeight(c, 0), fromA.values[c].aValues[0]);
        EXPECT_EQ(fromANode->GetChannelWeight(c, 1), fromA.values[c].aValues[1]);
    }
    // The unweighted forms reserve A values with "c" but never take them.
    TreeFixture reserved("p(c)[l;l;l]");
    EXPECT_EQ(reserved.values[0].counters.aValues, 3);
    EXPECT_EQ(reserved.values[0].aCursor, 0);
}

TEST(YContainerNodes, LatencyIsSumOrIntegerMean)
{
    // 0.0625 ms and 0.08334 ms are 3 and 4 samples at 48 kHz.
    const std::pair<const char*, int32_t> cases[] = {
        {"s[d(0.0625);d(0.08334)]", 7}, {"p[d(0.0625);d(0.08334)]", 3}, {"pw[d(0.0625);d(0.08334)]", 3},
        {"st[d(0.0625);d(0.08334)]", 7}, {"stw[d(0.0625);d(0.08334)]", 7}, {"p", 0},
    };
    // The parallel forms cut the mean to an integer, (3 + 4) / 2 = 3, while the chained forms add
    // up to 7. A p without children reports 0.
    for (const auto& [text, latency] : cases)
    {
        TreeFixture tree(text);
        EXPECT_EQ(tree.root->GetLatency(0), latency) << text;
    }
}

TEST(YContainerNodes, BypassFollowsItsProbability)
{
    const auto x = Noise(64);
    for (const char* text : {"b(1)[lc(0.5)]", "b(2)[lc(0.5)]"})
    {
        TreeFixture tree(text, 2);
        EXPECT_TRUE(dynamic_cast<YBypassNode*>(tree.root.get())->IsBypassed()) << text;
        EXPECT_EQ(tree.Run(x), x) << text;
    }
    TreeFixture never("b(0)[lc(0.5)]", 2);
    EXPECT_FALSE(dynamic_cast<YBypassNode*>(never.root.get())->IsBypassed());
    ExpectNear(never.Run(x), Scaled(x, 0.5f));

    // The decision is channel 0's draw, taken after the children's own values.
    TreeFixture half("b(0.5)[l(in)]", 2);
    YNodeValues replay(&corvale::test::FixedClock);
    replay.randomState = 7u ^ 0x0AAAAAAAu; // the seed's state after a refresh
    // The replayed draw goes through the same <= 0.5 comparison, so the check holds whichever way
    // the seed decides.
    EXPECT_EQ(dynamic_cast<YBypassNode*>(half.root.get())->IsBypassed(), replay.DrawUnit() <= 0.5);
}

TEST(YContainerNodes, JointChildrenGetAllChannels)
{
    for (const char* text : {"s", "p", "pw(1;1)", "st", "b(0)"})
    {
        SCOPED_TRACE(text);
        // Starts with no channels, so no values are assigned before the hand-made child is in the
        // tree.
        TreeFixture tree(text, 0);
        auto* container = dynamic_cast<YSerialNode*>(tree.root.get());
        auto swap = std::make_unique<SwapChannelsNode>();
        // Taken before the move empties swap, to read the call count later.
        SwapChannelsNode* swapNode = swap.get();
        std::unique_ptr<YAlgorithmNode> child = std::move(swap);
        ASSERT_TRUE(container->AddChild(child));
        tree.values.emplace_back(&corvale::test::FixedClock);
        tree.values.emplace_back(&corvale::test::FixedClock);
        tree.Refresh();
        EXPECT_TRUE(container->NeedsJointChannels());

        auto left = Noise(1500, 1);
        auto right = Noise(1500, 2);
        // Copied before the call, because left and right are overwritten in place. One child of
        // weight 1 is normalised by 1, so a bare swap is expected.
        const auto expectedLeft = right;
        const auto expectedRight = left;
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {left.data(), right.data()};
        container->ProcessChannels(in, out, 1500, 2);
        EXPECT_GE(swapNode->jointCalls, 1);
        ExpectNear(left, expectedLeft);
        ExpectNear(right, expectedRight);
    }
    // Children without the flag are processed channel by channel.
    TreeFixture plain("p[l;l]", 2);
    EXPECT_FALSE(plain.root->NeedsJointChannels());
}
