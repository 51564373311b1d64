/*
 * Parses level nodes and checks the gain they settle on, whether it comes from a decibel or linear
 * argument or from the fixture's value lists, and that processing multiplies by just that gain.
 */
#include "reverb/ReverbTestSupport.h"

#include "reverb/tone/YLevelNode.h"

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

TEST(YLevelNode, MultipliesByTheArgumentsGain)
{
    // Decibels are limited to 100, so 200 gives 10^(100/20) = 1e5. The lc forms take the factor
    // directly, and 3 comes back as 1. Unreadable arguments leave the gain at 1.
    const std::pair<const char*, float> cases[] = {
        {"l(-6)", 0.501187f}, {"l(6)", 1.995262f}, {"l(200)", 1e5f}, {"l", 1.0f},   {"l(x)", 1.0f},
        {"lc(-0.5)", -0.5f},  {"lc(3)", 1.0f},     {"levelc(0.25)", 0.25f},         {"level(nan)", 1.0f},
    };
    const auto x = Noise(100);
    for (const auto& [text, gain] : cases)
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text);
        EXPECT_NEAR(dynamic_cast<YLevelNode*>(tree.root.get())->GetGain(), gain, std::fabs(gain) * 1e-6f);
        const auto y = tree.Run(x);
        // At a gain of 1 the samples must come through bit for bit.
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(y[i], gain == 1.0f ? x[i] : x[i] * dynamic_cast<YLevelNode*>(tree.root.get())->GetGain());
        EXPECT_EQ(tree.root->GetLatency(0), 0);
    }
}

TEST(YLevelNode, InAndOutTakeListValuesOfTheLastChannel)
{
    for (const char* text : {"l(in)", "l(IN)"})
    {
        TreeFixture tree(text, 2);
        EXPECT_EQ(tree.values[0].aCursor, 1);
        EXPECT_EQ(tree.values[1].aCursor, 1);
        // The node holds one gain for all channels, so the channel assigned last decides it.
        EXPECT_EQ(dynamic_cast<YLevelNode*>(tree.root.get())->GetGain(), tree.values[1].aValues[0]) << text;
    }
    TreeFixture out("l(out)", 2);
    EXPECT_EQ(out.values[1].bCursor, 1);
    EXPECT_EQ(dynamic_cast<YLevelNode*>(out.root.get())->GetGain(), out.values[1].bValues[0]);

    // Before its first values the node passes the signal through.
    auto fresh = ParseAlgorithm(YString("l(in)"), 4);
    const auto x = Noise(10);
    std::vector<float> y(10);
    fresh->ProcessChannel(0, x.data(), y.data(), 10);
    EXPECT_EQ(y, x);
}
