/*
 * Checks the feedback delay network with a variable number of lines: how it is sized, its gains,
 * its random orthogonal matrix, its output and its behaviour in joint channel processing.
 * NetworkReference recomputes the output one sample at a time from the lengths, gains and matrix
 * of the node under test, while other tests compare those values with formulas. Matrix tests copy
 * the random state into a second YNodeValues to learn what a draw will decide without disturbing
 * it. Adding a JointProbe as a child switches a network from channel by channel to all channels at
 * once, and a refresh follows before the tree is processed.
 */
#include "reverb/NodeReferenceSupport.h"

#include "reverb/feedback/YFDNNode.h"

#include <cmath>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::FixedClock;
using corvale::test::Impulse;
using corvale::test::JointProbe;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// The reference cast throws if the root is another type, so this suits only trees whose root is
// the network itself.
YFDNNode& Fdn(TreeFixture& tree)
{
    return dynamic_cast<YFDNNode&>(*tree.root);
}

// The largest deviation of M M^T from the identity.
double OrthogonalityError(const float* m, int32_t n)
{
    double worst = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        // The matrix is stored row by row, so this is the dot product of rows i and k. For a
        // square matrix, orthonormal rows imply orthonormal columns.
        for (int32_t k = 0; k < n; ++k)
        {
            double dot = 0.0;
            for (int32_t j = 0; j < n; ++j)
                dot += static_cast<double>(m[i * n + j]) * m[k * n + j];
            worst = std::max(worst, std::fabs(dot - (i == k ? 1.0 : 0.0)));
        }
    }
    return worst;
}

// The network sample by sample from the node's own gains, lengths and matrix; insertGains[k]
// scales the signal entering line k (a "levelc" child).
std::vector<float> NetworkReference(YFDNNode& node, int32_t channel, const std::vector<float>& x,
                                    const std::vector<float>& insertGains = {})
{
    const int32_t n = node.GetChannelLineCount(channel);
    // Each ring is exactly as long as its line, so slot t % length still holds the value written
    // one length earlier. With length 5, t = 7 reads slot 2, written at t = 2. Lengths must be at
    // least 1 for the modulo.
    std::vector<std::vector<float>> rings(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        rings[i].assign(static_cast<size_t>(node.GetLineLength(channel, i)), 0.0f);
    std::vector<double> delayed(static_cast<size_t>(n));
    std::vector<float> y(x.size());
    for (size_t t = 0; t < x.size(); ++t)
    {
        double out = 0.0;
        // Every line is read before the loop below overwrites any slot, since each new value needs
        // the delayed output of all lines.
        for (int32_t i = 0; i < n; ++i)
        {
            delayed[i] = rings[i][t % rings[i].size()];
            out += delayed[i] * node.GetOutputGain(channel, i);
        }
        y[t] = static_cast<float>(out);
        for (int32_t i = 0; i < n; ++i)
        {
            double w = static_cast<double>(x[t]) * node.GetInputGain(channel, i);
            // Row i is the line being fed and column j the line it comes from. The feedback gain
            // belongs to the source line, so it is indexed by j.
            for (int32_t j = 0; j < n; ++j)
                w += static_cast<double>(node.GetMatrix()[i * n + j]) * node.GetFeedbackGain(channel, j) *
                     delayed[j];
            // The insert scales input and feedback together, just before the line stores them.
            // Lines beyond the end of insertGains stay unscaled.
            if (i < static_cast<int32_t>(insertGains.size()))
                w *= insertGains[i];
            rings[i][t % rings[i].size()] = static_cast<float>(w);
        }
    }
    return y;
}

} // namespace

TEST(YFDNNode, LineCountFromTheArgumentOrTheBlockCount)
{
    struct Case
    {
        const char* text;
        int32_t blockCount;
        int32_t lines;
    };
    // An argument is clamped to 1 through 256, and leading digits count, so 5x gives 5. Text
    // without a number gives 1 line; only a missing argument falls back to the block count.
    const Case cases[] = {
        {"fdn(8)", 4, 8}, {"fdn(0)", 4, 1}, {"fdn(1)", 4, 1},  {"fdn(-3)", 4, 1}, {"fdn(1000)", 4, 256},
        {"fdn", 4, 4},    {"xfdn", 6, 6},   {"fdn(5x)", 4, 5}, {"fdn(x)", 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.blockCount = c.blockCount;
        settings.channelCount = 2;
        TreeFixture tree(c.text, 2, settings);
        YFDNNode& node = Fdn(tree);
        EXPECT_EQ(node.GetLineCount(), c.lines);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            // Every channel takes one delay, one A value and one B value per line, counted after
            // clamping: fdn(1000) uses 256 of each. The cursor shows that the delays were consumed
            // as well as requested.
            EXPECT_EQ(node.GetChannelLineCount(channel), c.lines);
            EXPECT_EQ(tree.values[channel].counters.delays, c.lines);
            EXPECT_EQ(tree.values[channel].counters.aValues, c.lines);
            EXPECT_EQ(tree.values[channel].counters.bValues, c.lines);
            EXPECT_EQ(tree.values[channel].delayCursor, c.lines);
        }
        EXPECT_LT(OrthogonalityError(node.GetMatrix(), c.lines), 2e-5);
    }
}

TEST(YFDNNode, GainsFollowTheDecayAndAreNormalised)
{
    for (const char* text : {"fdn(8)", "xfdn(8)"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text);
        YFDNNode& node = Fdn(tree);
        const YNodeValues& v = tree.values[0];
        double aPower = 0.0, bPower = 0.0;
        for (int32_t i = 0; i < 8; ++i)
        {
            aPower += double(v.aValues[i]) * v.aValues[i];
            bPower += double(v.bValues[i]) * v.bValues[i];
        }
        // Starting from 1024 reproduces the upper limit of a block, which applies when all lines
        // are longer.
        int32_t shortest = 1024;
        for (int32_t i = 0; i < 8; ++i)
        {
            const int32_t d = v.delays[i];
            EXPECT_EQ(node.GetLineLength(0, i), d);
            shortest = std::min(shortest, d);
            // The exponential is rounded to float before the limit of 1, matching the precision of
            // the stored gain.
            const double g = std::min(double(float(std::exp(d * v.decayCoefficient))), 1.0);
            EXPECT_FLOAT_EQ(node.GetFeedbackGain(0, i), g);
            // For g = 0.8 the x form gives 0.2 and the other form 0.6.
            const double k = text[0] == 'x' ? 1.0 - g : std::sqrt(1.0 - g * g);
            // The A values are scaled to a total power of 1, the B values to a total power equal
            // to the line count, here 8, before the factor k.
            EXPECT_NEAR(node.GetInputGain(0, i), v.aValues[i] / std::sqrt(aPower), 1e-6);
            EXPECT_NEAR(node.GetOutputGain(0, i), v.bValues[i] * k * std::sqrt(8.0 / bPower), 1e-6);
        }
        EXPECT_EQ(node.GetBlockLength(0), shortest);
        EXPECT_EQ(node.GetJointBlockLength(), shortest);
    }

    // 2 s decay, a 4800-sample line at 48 kHz: exp(4800 ln(0.001) / 96000).
    TreeFixture tree("fdn(1)");
    tree.values[0].delays[0] = 4800;
    // Building the tree has already moved the cursors past the single entry. They go back to 0 so
    // that AssignValues reads the delay set above.
    tree.values[0].delayCursor = 0;
    tree.values[0].aCursor = 0;
    tree.values[0].bCursor = 0;
    tree.root->AssignValues(0, tree.values[0]);
    EXPECT_NEAR(Fdn(tree).GetFeedbackGain(0, 0), 0.70795, 1e-5);
    EXPECT_EQ(Fdn(tree).GetLatency(0), 4800);

    // An infinite decay: feedback 1 and no output in both forms.
    for (const char* text : {"fdn(3)", "xfdn(3)"})
    {
        TreeFixture endless(text);
        endless.values[0].delayCursor = endless.values[0].aCursor = endless.values[0].bCursor = 0;
        endless.values[0].decayCoefficient = 0.0;
        endless.root->AssignValues(0, endless.values[0]);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Fdn(endless).GetFeedbackGain(0, i), 1.0f);
            EXPECT_EQ(Fdn(endless).GetOutputGain(0, i), 0.0f);
        }
    }
}

TEST(YFDNNode, RandomMatricesAreOrthogonal)
{
    for (int32_t n : {1, 2, 3, 4, 5, 7, 16, 17, 64, 100, 256})
    {
        SCOPED_TRACE(n);
        std::vector<float> m(static_cast<size_t>(n * n));
        YNodeValues values(&FixedClock);
        values.randomState = 99;
        bool sawRotation = false, sawReflection = false;
        // Large matrices get only 4 draws, too few to count on both kinds appearing, so the check
        // for both after the loop is limited to n <= 64.
        for (int32_t draw = 0; draw < (n > 64 ? 4 : 40); ++draw)
        {
            // The probe starts from the same state and makes the first draw, the sign, which
            // decides between rotation and reflection. The state of values itself is untouched, so
            // the matrix is drawn from the same point.
            const uint64_t before = values.randomState;
            YNodeValues probe(&FixedClock);
            probe.randomState = before;
            (probe.DrawNegativeSign() ? sawRotation : sawReflection) = true;
            YFDNNode::DrawOrthogonalMatrix(values, n, m.data());
            ASSERT_LT(OrthogonalityError(m.data(), n), 2e-5) << "draw " << draw;
            if (n == 1)
            {
                EXPECT_NEAR(std::fabs(m[0]), 1.0f, 1e-6f);
            }
        }
        if (n <= 64)
        {
            EXPECT_TRUE(sawRotation && sawReflection);
        }
    }

    // One line: the rotation is 1, the reflection -1.
    for (uint64_t state = 1; state < 40; ++state)
    {
        YNodeValues values(&FixedClock);
        values.randomState = state;
        YNodeValues probe(&FixedClock);
        probe.randomState = state;
        float m = 0.0f;
        YFDNNode::DrawOrthogonalMatrix(values, 1, &m);
        EXPECT_NEAR(m, probe.DrawNegativeSign() ? 1.0f : -1.0f, 1e-6f);
    }
}

TEST(YFDNNode, AStepPrimeEqualToTheWalkModulusIsDrawnAgain)
{
    // Two lines walk modulo 2; the first table prime is 2. Find a state that draws a rotation
    // whose row step is that prime: the walk would never move, and both pairs of cells would land
    // on one row.
    uint64_t found = 0;
    // The search starts at 1 because 0 marks that nothing was found.
    for (uint64_t state = 1; state < 2000000 && found == 0; ++state)
    {
        YNodeValues probe(&FixedClock);
        probe.randomState = state;
        // This repeats the order of draws behind the matrix: the sign, one draw that does not
        // matter here, then the index of the step prime. If that order changes in
        // DrawOrthogonalMatrix, this search must follow, or the state found no longer leads to the
        // repeated draw.
        if (!probe.DrawNegativeSign())
            continue;
        probe.DrawBits();
        if (probe.DrawBits() % kNodePrimeCount == 0)
            found = state;
    }
    ASSERT_NE(found, 0u);
    YNodeValues values(&FixedClock);
    values.randomState = found;
    float m[4] = {};
    YFDNNode::DrawOrthogonalMatrix(values, 2, m);
    EXPECT_LT(OrthogonalityError(m, 2), 1e-6);
}

TEST(YFDNNode, OutputMatchesTheNetworkSampleBySample)
{
    const auto reference = [](std::vector<float> gains) {
        // The gains are captured by copy because the returned lambda outlives the parameter of the
        // outer one.
        return [gains](TreeFixture& tree, const std::vector<float>& x) {
            YAlgorithmNode* node = tree.root.get();
            // A serial node that is not itself a network is a wrapper, and the network is its
            // first child. The second cast keeps a network from being swapped for its own insert.
            if (auto* serial = dynamic_cast<YSerialNode*>(node); serial && !dynamic_cast<YFDNNode*>(node))
                node = serial->GetChild(0);
            return NetworkReference(dynamic_cast<YFDNNode&>(*node), 0, x, gains);
        };
    };
    const auto x = Noise(3000, 5);
    ExpectMatchesReference("fdn(6)", x, reference({}), 2e-5f);
    ExpectMatchesReference("xfdn(1)", x, reference({}), 2e-5f);
    // Children are inserts on the lines they belong to; lines without one are left alone.
    ExpectMatchesReference("fdn(4)[lc(0);lc(0.5)]", x, reference({0.0f, 0.5f}), 2e-5f);

    // An impulse leaves through every line at exactly its length.
    TreeFixture tree("fdn(4)");
    const auto y = tree.Run(Impulse(2048));
    YFDNNode& node = Fdn(tree);
    int32_t first = 2048;
    for (int32_t i = 0; i < 4; ++i)
        first = std::min(first, node.GetLineLength(0, i));
    for (int32_t t = 0; t < first; ++t)
        ASSERT_EQ(y[t], 0.0f);
    EXPECT_NE(y[first], 0.0f);
}

TEST(YFDNNode, JointChannelsMatchChannelByChannel)
{
    // A child that needs all channels makes the network run every channel at once.
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 2;
    TreeFixture plain("fdn(5)[lc(1);lc(0.5)]", 2, settings);
    TreeFixture joint("fdn(5)[lc(1);lc(0.5)]", 2, settings);
    auto probeNode = std::make_unique<JointProbe>();
    // The tree takes ownership of the probe, so this plain pointer is valid only while joint
    // lives.
    JointProbe* probe = probeNode.get();
    std::unique_ptr<YAlgorithmNode> child = std::move(probeNode);
    ASSERT_TRUE(joint.root->AddChild(child)); // the insert of line 2
    // The refresh hands out values again with the new child in place. The comparison with plain
    // relies on both networks ending up with the same lengths, gains and matrix.
    joint.Refresh();
    ASSERT_TRUE(joint.root->NeedsJointChannels());

    const auto left = Noise(5000, 1), right = Noise(5000, 2);
    std::vector<float> a(left), b(right);
    float* outputs[2] = {a.data(), b.data()};
    for (int32_t done = 0, i = 0; done < 5000; ++i)
    {
        // Block sizes run 1, 390, 779, 1168, 57 and so on, with the last cut to the 100 samples
        // left. Those above 1024 exceed any block length, so the network has to split them itself.
        const int32_t k = std::min(5000 - done, 1 + i * 389 % 1500);
        // The same views serve as input and output, so this also covers processing in place.
        float* views[2] = {outputs[0] + done, outputs[1] + done};
        joint.root->ProcessChannels(views, views, k, 2);
        done += k;
    }
    // An insert must not receive a block longer than the shortest line, whose feedback would not
    // be written yet. The check for more than 0 proves that the probe ran at all.
    EXPECT_LE(probe->longest, Fdn(joint).GetJointBlockLength());
    EXPECT_GT(probe->longest, 0);
    std::vector<float> l(5000), r(5000);
    plain.root->ProcessChannel(0, left.data(), l.data(), 5000);
    plain.root->ProcessChannel(1, right.data(), r.data(), 5000);
    for (int32_t t = 0; t < 5000; ++t)
    {
        ASSERT_NEAR(a[t], l[t], 1e-5f) << t;
        ASSERT_NEAR(b[t], r[t], 1e-5f) << t;
    }
}

TEST(YFDNNode, ChannelsWithoutLinesPassTheirInputThrough)
{
    const auto x = Noise(700);
    // A block count of 0 gives a network without lines.
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.blockCount = 0;
    TreeFixture empty("fdn", 1, settings);
    EXPECT_EQ(empty.Run(x), x);

    // A channel that never got its values, alone and in a joint call.
    TreeFixture tree("fdn(4)[lc(1)]");
    std::vector<float> y(x.size());
    tree.root->ProcessChannel(3, x.data(), y.data(), 700);
    EXPECT_EQ(y, x);
    // The joint child sends the next call down the path for all channels. There channel 1 is the
    // one without values, so only its output is compared with the input.
    auto probeNode = std::make_unique<JointProbe>();
    std::unique_ptr<YAlgorithmNode> child = std::move(probeNode);
    tree.root->AddChild(child);
    tree.Refresh();
    std::vector<float> first(700), second(700);
    const float* inputs[2] = {x.data(), x.data()};
    float* outputs[2] = {first.data(), second.data()};
    tree.root->ProcessChannels(inputs, outputs, 700, 2);
    EXPECT_EQ(second, x);

    // After Reset and a new pass the network starts from silence again.
    TreeFixture fresh("fdn(4)");
    const auto before = fresh.Run(x);
    // Different noise leaves the lines full of foreign content, so anything that survived the
    // reset would show in the final comparison.
    fresh.Run(Noise(2000, 9));
    fresh.root->Reset();

    // Until then the cleared network passes its input through.
    std::vector<float> passed(700);
    fresh.root->ProcessChannel(0, x.data(), passed.data(), 700);
    EXPECT_EQ(passed, x);
    fresh.Refresh();
    EXPECT_EQ(fresh.Run(x), before);
}

TEST(YFDNNode, ProcessingAllocatesNothing)
{
    // The first network runs channel by channel, the second (with a joint insert) all at once.
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.channelCount = 2;
    TreeFixture tree("p[fdn(16);fdn(3)[lc(0.5)]]", 2, settings);
    std::unique_ptr<YAlgorithmNode> child = std::make_unique<JointProbe>();
    // The probe goes into the second network only, so one tree covers both ways of processing. The
    // refresh then sets up the new child before the check starts.
    dynamic_cast<YSerialNode&>(*tree.root).GetChild(1)->AddChild(child);
    tree.Refresh();
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}
