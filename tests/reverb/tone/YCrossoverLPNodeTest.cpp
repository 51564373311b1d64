#include "reverb/NodeReferenceSupport.h"

#include "reverb/tone/YCrossoverLPNode.h"

#include <cmath>

using namespace corvale;
using corvale::test::Impulse;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

YCrossoverLPNode& CrossoverLP(TreeFixture& tree)
{
    return dynamic_cast<YCrossoverLPNode&>(*tree.root);
}

} // namespace

// The block length follows the sample rate (the nearer of the power of two above the scaled
// argument and half that), the latency is one and a half blocks, and the slope and block size
// arguments are limited; the first-order slopes do not exist here.
TEST(YCrossoverLPNode, BlockLengthLatencyAndArguments)
{
    struct Case
    {
        const char* text;
        double rate;
        int32_t slope;
        int32_t slopeIndex;
        int32_t length;
    };
    const Case cases[] = {
        {"crosslp[s;s]", 48000.0, 24, 3, 512},        {"crosslp[s;s]", 44100.0, 24, 3, 512},
        {"crosslp[s;s]", 96000.0, 24, 3, 1024},       {"crossoverlp(6)[s;s]", 48000.0, 12, 2, 512},
        {"crosslp(24;20000)[s;s]", 48000.0, 24, 3, 8192}, {"crosslp(24;10)[s;s]", 48000.0, 24, 3, 64},
        {"crosslp(130;;300)[s;s]", 48000.0, 120, 7, 512},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.rate);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.sampleRate = c.rate;
        TreeFixture tree(c.text, 1, settings);
        YCrossoverLPNode& node = CrossoverLP(tree);
        EXPECT_EQ(node.GetSlope(), c.slope);
        EXPECT_EQ(node.GetDesign().GetSlope(), c.slopeIndex);
        EXPECT_EQ(node.GetBlockLength(), c.length);
        EXPECT_EQ(node.GetLatency(0), 3 * c.length / 2);
    }
    TreeFixture given("crosslp(130;;300)[s;s]");
    EXPECT_DOUBLE_EQ(CrossoverLP(given).GetFrequency(0), 300.0);
}

// Two Linkwitz-Riley bands of pass-through children have magnitudes that add up to one, so with
// linear phase their sum is the input delayed by one and a half blocks: zeros first, then the
// impulse, whatever the split into calls. One child runs directly, none passes the input on.
TEST(YCrossoverLPNode, BandsSumToTheDelayedInput)
{
    for (const char* text : {"crosslp(24;256;1000)[s;s]", "crosslp(72;256;3000)[s;s]"})
    {
        SCOPED_TRACE(text);
        corvale::test::ExpectMatchesReference(
            text, Impulse(1200),
            [](TreeFixture&, const std::vector<float>& in) {
                std::vector<float> delayed(in.size(), 0.0f);
                std::copy(in.begin(), in.end() - 384, delayed.begin() + 384);
                return delayed;
            },
            3e-3f);
        TreeFixture tree(text);
        const std::vector<float> y = tree.Run(Impulse(256));
        for (float v : y)
            ASSERT_EQ(v, 0.0f);
    }
    const std::vector<float> x = Noise(600, 2);
    TreeFixture one("crosslp(24;256;1000)[lc(0.5)]");
    TreeFixture none("crosslp(24;256;1000)");
    EXPECT_EQ(one.root->GetLatency(0), 0);
    EXPECT_EQ(none.root->GetLatency(0), 0);
    const std::vector<float> halved = one.Run(x);
    const std::vector<float> same = none.Run(x);
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ(halved[i], 0.5f * x[i]) << i;
        ASSERT_EQ(same[i], x[i]) << i;
    }
}

// Reset restarts every band with a block of zeros; processing, jointly or per channel,
// allocates nothing and waits on nothing.
TEST(YCrossoverLPNode, ResetAndRealtimeProcessing)
{
    TreeFixture tree("crosslp(24;64;1000)[s;s]");
    tree.Run(Noise(500, 3));
    tree.root->Reset();
    tree.Refresh();
    const std::vector<float> y = tree.Run(Noise(64, 4));
    for (float v : y)
        ASSERT_EQ(v, 0.0f);

    YNodeSettings stereo = TreeFixture::DefaultSettings();
    stereo.channelCount = 2;
    for (const char* text : {"crosslp(24;64;700)[s;swap]", "crosslp(48;512)[s;l(-3);s]"})
    {
        SCOPED_TRACE(text);
        TreeFixture realtime(text, 2, stereo);
        corvale::test::ExpectRealtimeProcessing(realtime, 2);
    }
}
