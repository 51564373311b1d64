/*
 * Checks the four-line feedback delay networks fdn4, fdn4d, xfdn4 and xfdn4d, from their whole
 * output down to single gains. Each tree is built from text and its root is cast to YFDN4Node to
 * read lengths and gains. ReassignLists puts known delays, A values, B values and a decay in place
 * where a test needs worked numbers. The comparison with the reference network takes its gains
 * from the node itself, so their values are pinned separately by the hand-worked cases.
 */
#include "reverb/NodeReferenceSupport.h"

#include "reverb/feedback/YFDN4Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::FourLineMatrix;
using corvale::test::History;
using corvale::test::Impulse;
using corvale::test::Noise;
using corvale::test::ReassignLists;
using corvale::test::TreeFixture;

TEST(YFDN4Nodes, MatchTheSampleBySampleNetwork)
{
    for (const char* text : {"fdn4", "fdn4d", "xfdn4", "xfdn4d"})
    {
        // The trailing d picks the matrix form for the reference. The x prefix needs no case here,
        // as the reference reads its gains from the node.
        const bool fourEntry = text[std::strlen(text) - 1] == 'd';
        ExpectMatchesReference(
            text, Noise(5000),
            [fourEntry](TreeFixture& tree, const std::vector<float>& x) {
                auto* node = dynamic_cast<YFDN4Node*>(tree.root.get());
                std::vector<History> lines;
                for (int32_t k = 0; k < 4; ++k)
                    lines.emplace_back(node->GetLineLength(0, k));
                std::vector<float> y;
                for (float xi : x)
                {
                    float a[4], v[4];
                    float sum = 0.0f;
                    // All four lines are read before any is written, so the feedback of one sample
                    // depends only on earlier ones and the input has no direct path to the output.
                    for (int32_t k = 0; k < 4; ++k)
                    {
                        const float w = lines[k].Delayed();
                        sum = k == 0 ? w * node->GetOutputGain(0, 0) : sum + w * node->GetOutputGain(0, k);
                        a[k] = w * node->GetFeedbackGain(0, k);
                    }
                    FourLineMatrix(fourEntry, a, v);
                    for (int32_t k = 0; k < 4; ++k)
                        lines[k].Push(v[k] + node->GetInputGain(0, k) * xi);
                    y.push_back(sum);
                }
                return y;
            },
            1e-5f);
    }
}

TEST(YFDN4Nodes, FeedbackMatricesAreOrthogonal)
{
    for (const char* text : {"fdn4", "fdn4d", "xfdn4", "xfdn4d"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text);
        ReassignLists(tree, {10, 10, 10, 10}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0.0); // g = 1: the bare matrix
        auto* node = dynamic_cast<YFDN4Node*>(tree.root.get());
        float columns[4][4] = {};
        const float zero = 0.0f;
        for (int32_t j = 0; j < 4; ++j)
        {
            // A unit vector mixed in place with zero input becomes column j of the matrix. Each
            // column lies in one row of this array, so the dot products below compare matrix
            // columns.
            columns[j][j] = 1.0f;
            node->MixLines(0, &zero, &columns[j][0], &columns[j][1], &columns[j][2], &columns[j][3], 1);
        }
        for (int32_t i = 0; i < 4; ++i)
        {
            for (int32_t j = 0; j < 4; ++j)
            {
                double dot = 0.0;
                for (int32_t k = 0; k < 4; ++k)
                    dot += static_cast<double>(columns[i][k]) * columns[j][k];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6) << i << ", " << j;
            }
        }
    }
}

TEST(YFDN4Nodes, GainsTimingAndLatency)
{
    // The loop gain of a line is 0.8^(d / 100), so 300 samples give 0.8^3 = 0.512.
    const double decay = std::log(0.8) / 100.0;
    TreeFixture tree("fdn4");
    ReassignLists(tree, {503, 300, 401, 607}, {1, 2, 2, 4}, {1, 1, 1, 1}, decay);
    auto* node = dynamic_cast<YFDN4Node*>(tree.root.get());
    EXPECT_NEAR(node->GetInputGain(0, 3), 0.8f, 1e-6f); // 4 / sqrt(25)
    // The feedback gain of this form also carries a factor 1 / sqrt(2): 0.512 * 0.7071 is about
    // 0.362.
    EXPECT_NEAR(node->GetFeedbackGain(0, 1), std::pow(0.8, 3) * 0.70710677, 1e-6);
    // Output gains: length 2 before the factor sqrt(1 - g^2).
    EXPECT_NEAR(node->GetOutputGain(0, 1), std::sqrt(1.0 - std::pow(0.8, 6)), 1e-6);
    EXPECT_EQ(node->GetLatency(0), 452);
    // A chunk ends at the shortest line at the latest, because a longer one would read samples
    // that the same chunk has yet to write. Long lines meet a fixed limit of 1024 instead, as
    // checked below.
    EXPECT_EQ(node->GetChunkLimit(0), 300);

    // An impulse first shows at the shortest line with its input and output gains.
    const auto y = tree.Run(Impulse(400));
    for (int32_t t = 0; t < 300; ++t)
        ASSERT_EQ(y[t], 0.0f) << t;
    // With A = 2 of length 5 and g = 0.512 this is 0.4 * 0.859, about 0.344.
    EXPECT_FLOAT_EQ(y[300], node->GetInputGain(0, 1) * node->GetOutputGain(0, 1));

    TreeFixture lengths("xfdn4d");
    ReassignLists(lengths, {2, 3, 5, 7}, {1, 1, 1, 1}, {1, 1, 1, 1}, decay);
    EXPECT_EQ(lengths.root->GetLatency(0), 4);
    ReassignLists(lengths, {5000, 6000, 7000, 8000}, {1, 1, 1, 1}, {1, 1, 1, 1}, decay);
    EXPECT_EQ(dynamic_cast<YFDN4Node*>(lengths.root.get())->GetChunkLimit(0), 1024);

    // No decay: the output gains are 0 in both forms; A values of zero: no input.
    for (const char* text : {"fdn4", "xfdn4d"})
    {
        TreeFixture held(text);
        ReassignLists(held, {100, 200, 300, 400}, {1, 1, 1, 1}, {1, -1, 1, 1}, 0.0);
        const auto silent = held.Run(Noise(1000));
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; })) << text;
        TreeFixture deaf(text);
        ReassignLists(deaf, {100, 200, 300, 400}, {0, 0, 0, 0}, {1, 1, 1, 1}, decay);
        const auto out = deaf.Run(Noise(1000));
        // NaN compares unequal to 0, so this also shows that normalising four zero A values yields
        // no NaN.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; })) << text;
    }
}

TEST(YFDN4Nodes, ReassigningTheSameDelaysKeepsTheLines)
{
    const auto x = Noise(3000);
    TreeFixture whole("fdn4d");
    const auto expected = whole.Run(x);
    TreeFixture split("fdn4d");
    auto first = split.Run(std::vector<float>(x.begin(), x.begin() + 1234));
    // The refresh falls in mid-stream with the lines full. The joined output can equal the
    // unbroken run bit for bit only if their content and positions survive.
    split.Refresh();
    const auto second = split.Run(std::vector<float>(x.begin() + 1234, x.end()));
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, expected);
}
