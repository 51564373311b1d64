/*
 * Checks the transient node against a detector written out sample by sample: an RMS level is
 * averaged once more, and the growth of that average from one sample to the next sets the gain.
 * The gains are computed from the values the node reports and multiplied onto the input, then
 * compared with the node's output. Linked channels take their gains from channel 0, while unlinked
 * ones follow their own level.
 */
#include "reverb/NodeReferenceSupport.h"

#include "reverb/tone/YTransientNode.h"

#include <cmath>
#include <numbers>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

YTransientNode& Transient(TreeFixture& tree)
{
    return dynamic_cast<YTransientNode&>(*tree.root);
}

// The detector sample by sample: running sums over rings of the squared samples and of the RMS,
// the growth ratio scaled to the rate and held with the release; answers the gains.
std::vector<float> GainReference(const std::vector<float>& x, double amountDb, double window, double release,
                                 double rate = 48000.0)
{
    // The RMS mean spans at least 10 ms while the mean of the levels follows the window as given:
    // 0.001 s at 48000 gives 480 and 48 samples.
    const int32_t n1 = static_cast<int32_t>(std::max(window, 0.01) * rate);
    const int32_t n2 = static_cast<int32_t>(window * rate);
    std::vector<float> squares(static_cast<size_t>(n1)), levels(static_cast<size_t>(n2));
    double sum1 = 0, sum2 = 0, held = 0;
    const double ceiling = YTransientNode::Ceiling(window);
    const double coefficient = release > 0 ? std::exp(-1.0 / (rate * release)) : 0.0;
    // Chosen so that a rise at the ceiling gives the full amount: (ceiling + 1)^exponent =
    // 10^(amountDb / 20), about 0.501 for -6 dB.
    const double exponent = amountDb * std::numbers::ln10 / 20.0 / std::log(ceiling + 1.0);
    std::vector<float> gains(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float s = x[i] * x[i];
        // The slot still holds the sample from n1 steps ago, so it has to be subtracted before the
        // next line overwrites it.
        sum1 += s - squares[i % n1];
        squares[i % n1] = s;
        // Adding and subtracting can leave the sum slightly below zero, which would turn the root
        // into NaN.
        const float rms = static_cast<float>(std::sqrt(std::max(sum1 / n1, 0.0)));
        // Taken before the sum changes, so that the ratio compares this sample's mean with the
        // last one's.
        const double before = sum2 / n2;
        sum2 += rms - levels[i % n2];
        levels[i % n2] = rms;
        // The floor keeps silence from dividing by zero: two silent means give a ratio of 1 and so
        // no rise.
        const double ratio = std::max(sum2 / n2, 1e-8) / std::max(before, 1e-8);
        // Only growth counts. At a higher rate the level grows less per sample, so the step is
        // scaled to what it would be at 44100.
        const double rise =
            ratio > 1 ? static_cast<float>(std::min((ratio - 1) * rate / 44100.0, ceiling)) : 0.0;
        // With no release the coefficient is 0 and the held value is simply the current rise.
        held = std::max(held * coefficient, rise);
        gains[i] = static_cast<float>(std::pow(static_cast<float>(held) + 1.0f, exponent));
    }
    return gains;
}

// A quiet sine with a loud burst in the middle.
std::vector<float> SineWithBurst(int32_t n)
{
    std::vector<float> x(static_cast<size_t>(n));
    // The sine's phase runs on through the burst and only its level jumps; for n = 20000 the loud
    // part covers samples 10000 to 12999.
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(i * 0.05) * (i >= n / 2 && i < n / 2 + 3000 ? 0.9 : 0.1));
    return x;
}

} // namespace

TEST(YTransientNode, ArgumentsAndDetectorSetUp)
{
    struct Case
    {
        const char* text;
        double amountDb;
        double release;
        double window;
        bool linked;
        int32_t mean;
        int32_t levelMean;
    };
    // The amount is multiplied by 20 to give decibels, so 0.15 becomes 3. A negative release
    // becomes 0 and a window of 0 becomes 0.001. A last argument of 0 unlinks the channels; x or
    // an empty one leaves them linked.
    const Case cases[] = {
        {"transient", -6, 0, 0.05, true, 2400, 2400},
        {"transient(-0.3)", -6, 0, 0.05, true, 2400, 2400},
        {"transient(0.15;0.2)", 3, 0.2, 0.05, true, 2400, 2400},
        {"transient(-0.3;-1;0;0)", -6, 0, 0.001, false, 480, 48},
        {"transient(-0.3;0.1;0.02;x)", -6, 0.1, 0.02, true, 960, 960},
        {"transient(-0.3;0.1;0.02;)", -6, 0.1, 0.02, true, 960, 960},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, 2);
        YTransientNode& node = Transient(tree);
        EXPECT_NEAR(node.GetAmountDb(), c.amountDb, 1e-12);
        EXPECT_EQ(node.GetReleaseTime(), c.release);
        EXPECT_EQ(node.GetWindowTime(), c.window);
        EXPECT_EQ(node.IsLinked(), c.linked);
        EXPECT_EQ(node.GetMeanLength(0, 0), c.mean);
        EXPECT_EQ(node.GetMeanLength(0, 1), c.levelMean);
        EXPECT_EQ(node.GetMeanLength(1, 0), c.linked ? 0 : c.mean); // linked: channel 0's detector only
    }
    EXPECT_NEAR(YTransientNode::Ceiling(0.05), 0.00391, 1e-5);
    EXPECT_NEAR(YTransientNode::Ceiling(0.001), 0.01006, 1e-5);
}

TEST(YTransientNode, GainsFollowTheRiseOfTheLevel)
{
    const auto x = SineWithBurst(20000);
    for (const char* text : {"transient", "transient(0.15;0.05;0.01)", "transient(-0.5;0;0.001)"})
    {
        // Serves only to read the parsed settings, so the reference uses the values the node
        // really holds.
        TreeFixture probe(text);
        YTransientNode& node = Transient(probe);
        const auto gains = GainReference(x, node.GetAmountDb(), node.GetWindowTime(), node.GetReleaseTime());
        ExpectMatchesReference(
            text, x,
            [&](TreeFixture&, const std::vector<float>& in) {
                std::vector<float> y(in);
                for (size_t i = 0; i < y.size(); ++i)
                    y[i] *= gains[i];
                return y;
            },
            2e-5f);
    }

    // The defaults: a steady sine settles at gain 1; the burst's onset pulls the gain towards
    // 10^(-6/20) and it comes back once the level stops rising.
    TreeFixture tree("transient");
    const auto gains = GainReference(x, -6.0, 0.05, 0.0);
    const auto y = tree.Run(x);
    // Both means of 2400 samples are full after 4800, and the burst starts at 10000, so the gain
    // has to rest at 1 in between.
    for (int32_t i = 5000; i < 10000; ++i)
        ASSERT_NEAR(y[i], x[i], 1e-4f) << i;
    const float lowest = *std::min_element(gains.begin(), gains.end());
    EXPECT_GE(lowest, std::pow(10.0f, -6.0f / 20.0f) - 1e-5f);
    // Without this bound a detector that never reacted would pass the check above.
    EXPECT_LT(lowest, 0.8f);
    EXPECT_NEAR(gains[19999], 1.0f, 1e-3f); // a steady sine ripples the RMS only slightly
}

TEST(YTransientNode, LinkedChannelsShareChannelZerosGains)
{
    const auto x = SineWithBurst(6000);
    // On a constant 1 the output is the gain itself, so buffer b can be compared with the gains
    // directly. Its own onset from silence gives the unlinked case a rise to follow.
    const std::vector<float> ones(6000, 1.0f);
    for (const char* text : {"transient", "transient(-0.3;0;0.05;0)"})
    {
        SCOPED_TRACE(text);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.channelCount = 2;
        TreeFixture tree(text, 2, settings);
        const bool linked = Transient(tree).IsLinked();
        std::vector<float> a(x), b(ones);
        float* buffers[2] = {a.data(), b.data()};
        tree.root->ProcessChannels(buffers, buffers, 6000, 2);
        // Linked, channel 1 follows the sine with its burst in channel 0; unlinked, it follows its
        // own constant signal.
        const auto expected = GainReference(linked ? x : ones, -6.0, 0.05, 0.0);
        for (int32_t i = 0; i < 6000; ++i)
            ASSERT_NEAR(b[i], expected[i], 2e-5f) << i;
    }

    // After Reset and a new pass the detectors start from silence again.
    TreeFixture tree("transient(-0.3;0.1)");
    const auto first = tree.Run(x);
    tree.root->Reset();
    std::vector<float> passed(100);
    tree.root->ProcessChannel(0, x.data(), passed.data(), 100); // not set up: passes through
    EXPECT_EQ(passed, std::vector<float>(x.begin(), x.begin() + 100));
    tree.Refresh();
    // Exact equality shows that no sums or held gain survive from the first run.
    EXPECT_EQ(tree.Run(x), first);
}

TEST(YTransientNode, ProcessingAllocatesNothing)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 2;
    // Runs a linked detector and, through the final 0, an unlinked one in the same tree.
    TreeFixture tree("transient;p[transient(0.2;0.1;0.01;0)]", 2, settings);
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}
