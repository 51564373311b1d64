#include "reverb/NodeReferenceSupport.h"

#include "reverb/tone/YCrossoverNode.h"

#include <cmath>
#include <numbers>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::Sine;
using corvale::test::TreeFixture;

namespace
{

YCrossoverNode& Crossover(TreeFixture& tree)
{
    return dynamic_cast<YCrossoverNode&>(*tree.root);
}

double Peak(const std::vector<float>& x, size_t from)
{
    double peak = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
    return peak;
}

} // namespace

// The slope is limited to 6 .. 120 and mapped onto its slope index; the frequencies not given are spread on a
// log scale from the last given one (or 20 Hz) up to, not including, 20 kHz.
TEST(YCrossoverNode, ArgumentsAndAutomaticFrequencies)
{
    struct Case
    {
        const char* text;
        int32_t slope;
        int32_t slopeIndex;
        std::vector<double> frequencies;
    };
    const double twoBands = std::pow(10.0, (1.3010299956639813 + 4.301029995663981) / 2.0);
    const double above200 = std::pow(10.0, (std::log10(200.0) + 4.301029995663981) / 2.0);
    const Case cases[] = {
        {"cross[s;s]", 24, 3, {twoBands}},
        {"crossover(12;200)[s;s;s]", 12, 2, {200.0, above200}},
        {"cross(30;5;30000)[s;s;s]", 30, 3, {20.0, 20000.0}},
        {"cross(130)[s;s]", 120, 7, {twoBands}},
        {"cross(8)[s;s]", 8, 0, {twoBands}},
        {"cross(0;;1000)[s;s]", 6, 0, {1000.0}},
        {"cross(-50)[s;s]", 6, 0, {twoBands}},
        {"cross(96;300;100)[s;s;s]", 96, 6, {300.0, 100.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        YCrossoverNode& node = Crossover(tree);
        EXPECT_EQ(node.GetSlope(), c.slope);
        EXPECT_EQ(node.GetDesign().GetSlope(), c.slopeIndex);
        for (size_t j = 0; j < c.frequencies.size(); ++j)
            EXPECT_NEAR(node.GetFrequency(static_cast<int32_t>(j)), c.frequencies[j], 1e-9 * c.frequencies[j]);
        EXPECT_EQ(node.GetFrequency(static_cast<int32_t>(c.frequencies.size())), -1.0);
    }
}

// Each band goes through its own child: the children's levels scale a low and a high sine by
// their band's level; with one child there is no filtering, with none the input
// passes unchanged; complementary first-order bands of pass-through children sum to the input
// however the block is split, in place or not.
TEST(YCrossoverNode, BandsRunThroughTheirChildren)
{
    for (const char* text : {"cross(48;1000)[lc(0.25);lc(-0.5)]", "cross(12;1000)[lc(0.25);lc(-0.5)]"})
    {
        SCOPED_TRACE(text);
        TreeFixture low(text), high(text);
        EXPECT_NEAR(Peak(low.Run(Sine(60.0, 24000)), 12000), 0.25, 0.01);
        EXPECT_NEAR(Peak(high.Run(Sine(11000.0, 24000)), 12000), 0.5, 0.01);
    }

    const std::vector<float> x = Noise(3000, 9);
    TreeFixture one("cross(24;1000)[lc(0.5)]");
    const std::vector<float> halved = one.Run(x);
    TreeFixture none("cross(24;1000)");
    const std::vector<float> same = none.Run(x);
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ(halved[i], 0.5f * x[i]) << i;
        ASSERT_EQ(same[i], x[i]) << i;
    }

    corvale::test::ExpectMatchesReference(
        "cross(6;300;3000)[s;s;s]", x, [](TreeFixture&, const std::vector<float>& in) { return in; }, 2e-6f);
}

// Crossover frequencies at or above half the sample rate are held just below it in their order:
// the sections stay stable and the bands still sum to a bounded signal.
TEST(YCrossoverNode, FrequenciesAboveHalfTheRateAreHeldBelowIt)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.sampleRate = 22050.0;
    TreeFixture tree("cross(48;9000;15000;20000)[s;s;s;s]", 1, settings);
    const YIIRCrossover& design = Crossover(tree).GetDesign();
    EXPECT_DOUBLE_EQ(design.GetHighPass(0)[0].frequency, 9000.0);
    EXPECT_DOUBLE_EQ(design.GetHighPass(1)[0].frequency, 0.499 * 22050.0);
    EXPECT_DOUBLE_EQ(design.GetLowPass(2)[0].frequency, 0.499 * 22050.0);
    const std::vector<float> y = tree.Run(Noise(20000, 4));
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(Peak(y, 0), 4.0);
}

// With a child that needs all channels the bands of every channel go through the children
// together: swapping the high band of a left-only signal moves it to the right, and the two
// outputs add up to the input. Processing allocates nothing and waits on nothing.
TEST(YCrossoverNode, JointChannelsAndRealtimeProcessing)
{
    YNodeSettings stereo = TreeFixture::DefaultSettings();
    stereo.channelCount = 2;
    TreeFixture tree("cross(6;700)[s;swap]", 2, stereo);
    ASSERT_TRUE(tree.root->NeedsJointChannels());
    std::vector<float> left = Noise(5000, 2);
    const std::vector<float> input = left;
    std::vector<float> right(left.size(), 0.0f);
    float* buffers[] = {left.data(), right.data()};
    int32_t done = 0;
    for (int32_t k = 1; done < static_cast<int32_t>(left.size()); k = k * 5 % 1500 + 1)
    {
        const int32_t n = std::min(k, static_cast<int32_t>(left.size()) - done);
        float* at[] = {buffers[0] + done, buffers[1] + done};
        tree.root->ProcessChannels(at, at, n, 2);
        done += n;
    }
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(left[i] + right[i], input[i], 2e-6f) << i;
    EXPECT_GT(Peak(right, 0), 0.1);

    for (const char* text : {"cross(6;700)[s;swap]", "cross(120)[s;l(-3);s;s;s;s;s;s]", "cross(12)[s;s;s]"})
    {
        SCOPED_TRACE(text);
        TreeFixture realtime(text, 2, stereo);
        corvale::test::ExpectRealtimeProcessing(realtime, 2);
    }
}
