/*
 * Runs the stereo nodes on one to four channels of noise and compares them with formulas written
 * out as lambdas. Settings and Inputs prepare a tree and its signals, RunJoint sends the channels
 * through one joint call, and ExpectChannelsNear compares the result sample by sample. The channel
 * count in the settings has to match the number of channels handed over, since the nodes decide
 * from it whether they need joint processing. The last test covers a sample rate of zero for
 * filters, modulation and networks as well.
 */
#include "reverb/ReverbTestSupport.h"

#include "reverb/nodes/YStereoNode.h"

#include <cmath>

namespace stereo_node_test
{

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

using Channels = std::vector<std::vector<float>>;

YNodeSettings Settings(int32_t channels)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = channels;
    return settings;
}

// Channel c gets seed c + 1, so the channels carry different noise and a mixed-up channel shows in
// the comparison.
Channels Inputs(int32_t channels, int32_t n)
{
    Channels x;
    for (int32_t c = 0; c < channels; ++c)
        x.push_back(Noise(n, static_cast<uint32_t>(c + 1)));
    return x;
}

// Runs all channels at once, in place or into separate outputs.
Channels RunJoint(TreeFixture& tree, const Channels& x, bool inPlace)
{
    // In place, out starts as the input itself. Otherwise it is filled with -9, so a sample the
    // node does not write stands out. The input must hold at least one channel, and the others
    // must be as long as the first.
    Channels out = inPlace ? x : Channels(x.size(), std::vector<float>(x[0].size(), -9.0f));
    std::vector<const float*> in;
    std::vector<float*> o;
    for (size_t c = 0; c < x.size(); ++c)
    {
        in.push_back(inPlace ? out[c].data() : x[c].data());
        o.push_back(out[c].data());
    }
    tree.root->ProcessChannels(in.data(), o.data(), static_cast<int32_t>(x[0].size()),
                               static_cast<int32_t>(x.size()));
    return out;
}

void ExpectChannelsNear(const Channels& actual, const Channels& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t c = 0; c < actual.size(); ++c)
        for (size_t i = 0; i < actual[c].size(); ++i)
            ASSERT_NEAR(actual[c][i], expected[c][i], tolerance) << "channel " << c << " sample " << i;
}

} // namespace

TEST(YStereoNodes, OneChannelPassesThrough)
{
    for (const char* text : {"swap", "mono", "lrtoms", "mstolr", "widening(2)", "widening"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 1, Settings(1));
        EXPECT_FALSE(tree.root->NeedsJointChannels());
        const Channels x = Inputs(1, 300);
        for (bool inPlace : {true, false})
            EXPECT_EQ(RunJoint(tree, x, inPlace), x);
        EXPECT_EQ(tree.Run(x[0]), x[0]);
    }
}

TEST(YStereoNodes, ChannelOperations)
{
    struct Case
    {
        const char* text;
        int32_t channels;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        Channels (*expected)(const Channels&);
    };
    const Case cases[] = {
        {"swap", 3,
         [](const Channels& x) {
             // Swapping works on pairs: with three channels the last has no partner and stays,
             // with four the second pair is swapped too.
             return Channels{x[1], x[0], x[2]};
         }},
        {"swap", 4,
         [](const Channels& x) {
             return Channels{x[1], x[0], x[3], x[2]};
         }},
        {"mono", 2,
         [](const Channels& x) {
             Channels y(2, std::vector<float>(x[0].size()));
             for (size_t i = 0; i < x[0].size(); ++i)
                 y[0][i] = y[1][i] = (x[0][i] + x[1][i]) * 0.5f;
             return y;
         }},
        {"mono", 3,
         [](const Channels& x) {
             Channels y(3, std::vector<float>(x[0].size()));
             for (size_t i = 0; i < x[0].size(); ++i)
                 y[0][i] = y[1][i] = y[2][i] = (x[0][i] + x[1][i] + x[2][i]) / 3.0f;
             return y;
         }},
        // Channels beyond the pair pass through, in place or not.
        {"lrtoms", 3,
         [](const Channels& x) {
             Channels y(x);
             for (size_t i = 0; i < x[0].size(); ++i)
             {
                 // The half sits on this side of the conversion: 0.6 and 0.2 become 0.4 and 0.2,
                 // and mstolr restores them as 0.4 + 0.2 and 0.4 - 0.2 without a factor.
                 y[0][i] = (x[0][i] + x[1][i]) * 0.5f;
                 y[1][i] = (x[0][i] - x[1][i]) * 0.5f;
             }
             return y;
         }},
        {"mstolr", 3,
         [](const Channels& x) {
             Channels y(x);
             for (size_t i = 0; i < x[0].size(); ++i)
             {
                 y[0][i] = x[0][i] + x[1][i];
                 y[1][i] = x[0][i] - x[1][i];
             }
             return y;
         }},
        {"widening(0)", 3, [](const Channels& x) { return x; }},
        {"widening(-1)", 2,
         [](const Channels& x) {
             Channels y(x);
             // The width is d = argument + 1, here 0, so the side part vanishes and both channels
             // carry the middle times k = 1 / sqrt((1 + d * d) / 2) = sqrt(2). An argument of 0
             // gives d = 1 and k = 1, which is the plain copy expected above.
             for (size_t i = 0; i < x[0].size(); ++i)
                 y[0][i] = y[1][i] = std::sqrt(2.0f) * (x[0][i] + x[1][i]) * 0.5f;
             return y;
         }},
        {"widening(1)", 3,
         [](const Channels& x) {
             // d = 2: k (M + 2 S), k (M - 2 S) with k = 1 / sqrt(2.5).
             Channels y(x);
             const float k = 1.0f / std::sqrt(2.5f);
             for (size_t i = 0; i < x[0].size(); ++i)
             {
                 const float m = (x[0][i] + x[1][i]) * 0.5f, s = (x[0][i] - x[1][i]) * 0.5f;
                 y[0][i] = k * (m + 2 * s);
                 y[1][i] = k * (m - 2 * s);
             }
             return y;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, c.channels, Settings(c.channels));
        EXPECT_TRUE(tree.root->NeedsJointChannels());
        const Channels x = Inputs(c.channels, 333);
        // Both runs share one tree, which works because the expected output depends on the current
        // samples alone, not on earlier calls.
        for (bool inPlace : {true, false})
            ExpectChannelsNear(RunJoint(tree, x, inPlace), c.expected(x), 1e-6f);
        // A single channel handed over alone is copied.
        std::vector<float> y(333);
        tree.root->ProcessChannel(0, x[0].data(), y.data(), 333);
        EXPECT_EQ(y, x[0]);
    }
}

TEST(YStereoNodes, ConversionsRoundTripAndWidthIsDrawn)
{
    // Both orders have to cancel out, since the sum and difference with one factor of a half are
    // inverse to each other. Rounding in between calls for a tolerance.
    for (const char* text : {"lrtoms;mstolr", "mstolr;lrtoms"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2, Settings(2));
        const Channels x = Inputs(2, 500);
        ExpectChannelsNear(RunJoint(tree, x, true), x, 1e-6f);
    }

    // Without an argument every channel's pass draws d = u^3 + 1; the last draw stays.
    TreeFixture tree("widening", 2, Settings(2));
    // Copied before AssignValues advances the random state, so the probe repeats the draw the node
    // is about to make.
    YNodeValues probe = tree.values[1];
    tree.root->AssignValues(1, tree.values[1]);
    const double u = probe.DrawSignedUnit();
    auto& node = dynamic_cast<YWideningNode&>(*tree.root);
    // For example u = 0.5 gives a width of 1.125 and u = -0.5 gives 0.875; the cube keeps most
    // widths near 1.
    EXPECT_FLOAT_EQ(node.GetWidth(), static_cast<float>(u * u * u + 1.0));
    EXPECT_GE(node.GetWidth(), 0.0f);
    EXPECT_LT(node.GetWidth(), 2.0f);
    for (const char* text : {"widening(9)", "widening(-7)", "widening(x)"})
    {
        TreeFixture given(text, 2, Settings(2));
        // Index 9 is the first character after "widening(". The argument is limited: 9 gives a
        // width of 5 instead of 10, and -7 gives 0 instead of -6. The non-numeric x acts like 0
        // and gives 1.
        const float expected = text[9] == '9' ? 5.0f : text[9] == '-' ? 0.0f : 1.0f;
        EXPECT_EQ(dynamic_cast<YWideningNode&>(*given.root).GetWidth(), expected) << text;
    }
}

TEST(YReverbNodes, StayFiniteBeforeTheSampleRateIsKnown)
{
    // A generator whose settings carry no sample rate yet: sines stand still and filters pass.
    YNodeSettings settings = Settings(2);
    // Frequencies divided by this rate would turn into infinities or NaN, which would then spread
    // through the output.
    settings.sampleRate = 0.0;
    settings.lowShelfOn = settings.highShelfOn = true;
    const Channels x = Inputs(2, 400);
    for (const char* text : {"filter", "filterl", "fh", "filtera", "filteramod", "vibrato", "tremolo(0.5)",
                             "autopan(0.5)", "transient", "fdn(4)", "widening(1);mono"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2, settings);
        const Channels y = RunJoint(tree, x, false);
        for (const auto& channel : y)
        {
            for (float v : channel)
                ASSERT_TRUE(std::isfinite(v));
        }
        // Selects the five filter texts; fdn(4) also starts with f but is left out by its second
        // letter. Filters must return the input exactly, the other nodes just finite samples.
        if (text[0] == 'f' && text[1] != 'd')
        {
            EXPECT_EQ(y, x);
        }
    }
}

} // namespace stereo_node_test
