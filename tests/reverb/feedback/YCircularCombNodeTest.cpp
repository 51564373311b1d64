#include "reverb/NodeReferenceSupport.h"

#include "reverb/feedback/YCircularAllpassNode.h"
#include "reverb/feedback/YCircularCombNode.h"

#include <cmath>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::History;
using corvale::test::Impulse;
using corvale::test::JointProbe;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

YCircularCombNode* Reassign(TreeFixture& tree, const std::vector<int32_t>& delays, const std::vector<float>& a,
                            const std::vector<float>& b, double decayCoefficient)
{
    corvale::test::ReassignLists(tree, delays, a, b, decayCoefficient);
    return dynamic_cast<YCircularCombNode*>(tree.root.get());
}

bool IsSilent(const std::vector<float>& block)
{
    return std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; });
}

} // namespace

TEST(YRingNodes, GainsComeFromTheListsAndTheDecay)
{
    const double lnPoint6 = std::log(0.6);
    struct Case
    {
        const char* text;
        std::vector<int32_t> delays;
        std::vector<float> a, b;
        std::vector<float> input, output; // expected gains
        float feedback;
    };
    const Case cases[] = {
        // Input gains get unit energy; output gains squares sum to the line count times 1 - f^2.
        {"cc[s;s;s;s]", {100, 100}, {0.6f, 0.8f}, {1, 1}, {0.6f, 0.8f}, {0.8f, 0.8f}, 0.6f},
        {"cc[s;s;s;s]", {100, 100}, {0.3f, 0.4f}, {2, 2}, {0.6f, 0.8f}, {0.8f, 0.8f}, 0.6f},
        {"cc[s;s;s;s;s;s;s;s]", {100, 100, 100, 100}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f},
         {0.8f, 0.8f, 0.8f, 0.8f}, 0.6f},
        {"xc[s;s;s;s]", {100, 100}, {0, 1}, {-1, 1}, {0, 1}, {-0.4f, 0.4f}, 0.6f},
        {"ca[s;s;s;s]", {100, 100}, {1, -1}, {3, 4}, {0.7071068f, -0.7071068f}, {0.8485281f, 1.1313709f}, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        auto* ring = Reassign(tree, c.delays, c.a, c.b, lnPoint6 / 100.0);
        for (int32_t i = 0; i < ring->GetLineCount(); ++i)
        {
            EXPECT_NEAR(ring->GetInputGain(0, i), c.input[i], 1e-6f);
            EXPECT_NEAR(ring->GetOutputGain(0, i), c.output[i], 1e-6f);
            EXPECT_NEAR(ring->GetFeedbackGain(0, i), c.feedback, 1e-6f);
        }
    }

    // No decay: the feedback gain is limited to 1 and the energy form's output gain is 0.
    TreeFixture held("cc[s;s]");
    auto* ring = Reassign(held, {50}, {1}, {1}, 0.0);
    EXPECT_EQ(ring->GetFeedbackGain(0, 0), 1.0f);
    EXPECT_EQ(ring->GetOutputGain(0, 0), 0.0f);
    EXPECT_TRUE(IsSilent(held.Run(Noise(500))));

    // Each line draws one delay, one A and one B value after its children.
    TreeFixture counted("cc[comb;s;s;s;s]");
    EXPECT_EQ(counted.values[0].counters.delays, 3);
    EXPECT_EQ(counted.values[0].counters.aValues, 2);
    EXPECT_EQ(counted.values[0].counters.bValues, 2);
}

TEST(YRingNodes, ChunksLatencyAndShortRings)
{
    TreeFixture tree("cc[s;s;s;s]");
    const auto* ring = Reassign(tree, {100, 2000}, {1, 1}, {1, 1}, -1e-4);
    EXPECT_EQ(ring->GetChunkLimit(0), 100);
    EXPECT_EQ(tree.root->GetLatency(0), 1050);
    Reassign(tree, {1500, 2000}, {1, 1}, {1, 1}, -1e-4);
    EXPECT_EQ(ring->GetChunkLimit(0), 1024);
    TreeFixture allpass("ca[s;s;s;s]");
    Reassign(allpass, {101, 103}, {1, 1}, {1, 1}, -1e-4);
    EXPECT_EQ(allpass.root->GetLatency(0), 102);

    // A line child's latency counts; a third child is assigned but never runs.
    TreeFixture odd("cc[d(1);s;d(2)]");
    Reassign(odd, {300}, {1}, {1}, -1e-4);
    EXPECT_EQ(odd.root->GetLatency(0), 348);
    TreeFixture even("cc[d(1);s]");
    Reassign(even, {300}, {1}, {1}, -1e-4);
    const auto x = Noise(3000);
    EXPECT_EQ(odd.Run(x), even.Run(x));

    // Fewer than two children: a copy that draws nothing and reports no latency.
    for (const char* text : {"cc", "cc[d(1)]", "xc[s]", "ca", "ca[comb]"})
    {
        SCOPED_TRACE(text);
        TreeFixture single(text);
        EXPECT_EQ(single.root->GetLatency(0), 0);
        EXPECT_EQ(single.Run(x), x);
    }
    EXPECT_EQ(TreeFixture("ca[comb]").values[0].counters.delays, 1);
}

TEST(YRingNodes, MatchSampleBySampleRings)
{
    // Line children: a level of 0.5, an empty serial; link children: a 48-sample delay, a level of
    // -0.9. Run as comb or allpass rings of two lines.
    auto reference = [](bool allpass) {
        return [allpass](TreeFixture& tree, const std::vector<float>& x) {
            auto* ring = dynamic_cast<YCircularCombNode*>(tree.root.get());
            const int32_t lines = ring->GetLineCount();
            std::vector<History> delays;
            for (int32_t i = 0; i < lines; ++i)
                delays.emplace_back(ring->GetLineLength(0, i));
            History linkDelay(48);
            const float lineLevels[] = {0.5f, 1.0f};
            std::vector<float> y;
            for (float xi : x)
            {
                float sum = 0.0f;
                float link = 0.0f;
                for (int32_t i = 0; i < lines; ++i)
                {
                    const float f = ring->GetFeedbackGain(0, i);
                    const float a = ring->GetInputGain(0, i);
                    const float o = ring->GetOutputGain(0, i);
                    float m = delays[i].Delayed();
                    if (i > 0)
                        delays[i].Push(link);
                    float out;
                    if (allpass)
                    {
                        const float w = m * lineLevels[i];
                        m = xi * a - w * f;
                        out = (m * f + w) * o;
                    }
                    else
                    {
                        m = (m * f + xi * a) * lineLevels[i];
                        out = m * o;
                    }
                    sum = i == 0 ? out : sum + out;
                    if (i == 0)
                    {
                        link = linkDelay.Delayed();
                        linkDelay.Push(m);
                    }
                    else
                        link = m * -0.9f;
                }
                delays[0].Push(link);
                y.push_back(sum);
            }
            return y;
        };
    };
    const auto x = Noise(4000);
    ExpectMatchesReference("cc[lc(0.5);s;d(1);lc(-0.9)]", x, reference(false), 1e-5f);
    ExpectMatchesReference("xc[lc(0.5);s;d(1);lc(-0.9)]", x, reference(false), 1e-5f);
    ExpectMatchesReference("ca[lc(0.5);s;d(1);lc(-0.9)]", x, reference(true), 1e-5f);
    ExpectMatchesReference("ca[lc(0.5);s;d(1);lc(-0.9);comb]", Impulse(4000), reference(true), 1e-5f);
}

TEST(YRingNodes, SingleLineAllpassImpulseResponse)
{
    TreeFixture tree("ca[s;s]");
    auto* ring = Reassign(tree, {100}, {-1}, {1}, std::log(0.7) / 100.0);
    const float g = ring->GetFeedbackGain(0, 0);
    const float mo = ring->GetInputGain(0, 0) * ring->GetOutputGain(0, 0);
    ASSERT_EQ(mo, -1.0f);
    const auto y = tree.Run(Impulse(1000));
    for (int32_t t = 0; t < 1000; ++t)
    {
        double expected = 0.0;
        if (t == 0)
            expected = g * mo;
        else if (t % 100 == 0)
            expected = (1.0 - g * g) * std::pow(-g, t / 100 - 1) * mo;
        ASSERT_NEAR(y[t], expected, 1e-6) << t;
    }
}

TEST(YRingNodes, JointCallsMatchChannelCallsAndPassThroughUntilAssigned)
{
    for (const char* text : {"cc", "xc", "ca"})
    {
        SCOPED_TRACE(text);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.channelCount = 2;
        auto build = [&](bool probe, int32_t channels) {
            auto tree = std::make_unique<TreeFixture>(text, 0, settings);
            std::unique_ptr<YAlgorithmNode> line0 = std::make_unique<JointProbe>();
            std::unique_ptr<YAlgorithmNode> line1 = probe ? std::unique_ptr<YAlgorithmNode>(std::make_unique<JointProbe>())
                                                          : ParseAlgorithm(YString("lc(0.5)"), 4);
            std::unique_ptr<YAlgorithmNode> link0 = ParseAlgorithm(YString("d(1)"), 4);
            std::unique_ptr<YAlgorithmNode> link1 = ParseAlgorithm(YString("lc(-0.5)"), 4);
            for (auto* child : {&line0, &line1, &link0, &link1})
                EXPECT_TRUE(tree->root->AddChild(*child));
            for (int32_t c = 0; c < channels; ++c)
                tree->values.emplace_back(&corvale::test::FixedClock);
            tree->Refresh();
            return tree;
        };
        auto joint = build(true, 2);
        auto single = build(true, 2);
        ASSERT_TRUE(joint->root->NeedsJointChannels());
        auto* ring = dynamic_cast<YCircularCombNode*>(joint->root.get());
        EXPECT_EQ(ring->GetJointChunkLimit(), std::min(ring->GetChunkLimit(0), ring->GetChunkLimit(1)));

        const auto left = Noise(5000, 1);
        const auto right = Noise(5000, 2);
        std::vector<float> jointLeft(left), jointRight(right);
        float* io[2] = {jointLeft.data(), jointRight.data()};
        const int32_t sizes[] = {1, 7, 300, 33, 1500, 96};
        for (int32_t done = 0, i = 0; done < 5000; ++i)
        {
            const int32_t k = std::min(sizes[i % 6], 5000 - done);
            const float* in[2] = {io[0] + done, io[1] + done};
            float* out[2] = {io[0] + done, io[1] + done};
            joint->root->ProcessChannels(in, out, k, 2);
            done += k;
        }
        std::vector<float> singleLeft(5000), singleRight(5000);
        single->root->ProcessChannel(0, left.data(), singleLeft.data(), 5000);
        single->root->ProcessChannel(1, right.data(), singleRight.data(), 5000);
        EXPECT_EQ(jointLeft, singleLeft);
        EXPECT_EQ(jointRight, singleRight);

        // Only channel 0 assigned of two: no joint chunk limit yet, so the joint call copies.
        auto partial = build(true, 1);
        EXPECT_EQ(dynamic_cast<YCircularCombNode*>(partial->root.get())->GetJointChunkLimit(), 0);
        std::vector<float> a(500), b(500);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {a.data(), b.data()};
        partial->root->ProcessChannels(in, out, 500, 2);
        EXPECT_EQ(a, std::vector<float>(left.begin(), left.begin() + 500));
        EXPECT_EQ(b, std::vector<float>(right.begin(), right.begin() + 500));

        // After Reset every channel passes through in both forms until assigned again.
        joint->root->Reset();
        joint->root->ProcessChannels(in, out, 500, 2);
        EXPECT_EQ(b, std::vector<float>(right.begin(), right.begin() + 500));
        joint->root->ProcessChannel(1, left.data(), a.data(), 500);
        EXPECT_EQ(a, std::vector<float>(left.begin(), left.begin() + 500));
    }
}

TEST(YRingNodes, FilterChildrenSideBySideMatchTheJointRing)
{
    // Channel calls run the filters of lines 0 and 1, and those of their links, side by side, and
    // make a link signal straight in the line it enters where they can; joint calls (the probe on
    // the last line asks for them) run every child on its own. Both take the same call sizes, no
    // longer than the shortest line, so the filters see the same pieces and the outputs agree bit
    // for bit. Three lines close the ring from the odd last line, four from the last pair. A
    // channel call whose output is its input (every line reads the input) agrees too. The third
    // ring's allpass children run inline in channel calls where their chunk lies straight in their
    // line and through their own call where it wraps or is longer than the line (24 samples); its
    // filter, paired with an allpass, runs its section inline on its own.
    const std::vector<std::vector<const char*>> rings = {
        {"f(900;LowPass)", "f(2500;Peak;1;4)", nullptr, "f(7000;LowPass)", "f(300;HighPass)", "d(1)"},
        {"f(900;LowPass)", "f(2500;Peak;1;4)", "f(5000;Peak;1;-3)", nullptr, "f(7000;LowPass)", "f(300;HighPass)",
         "d(1)", "f(1200;Peak;2;3)"},
        {"a(0.5;2)", "a(-0.6;9)", nullptr, "f(7000;LowPass)", "a(0.4;0.5)", "a(0.7;3)"},
    };
    for (const auto& children : rings)
    {
        SCOPED_TRACE(children.size() / 2);
        YNodeSettings settings = TreeFixture::DefaultSettings();
        settings.channelCount = 2;
        auto build = [&] {
            auto tree = std::make_unique<TreeFixture>("cc", 0, settings);
            for (const char* text : children)
            {
                std::unique_ptr<YAlgorithmNode> node = text != nullptr
                                                           ? ParseAlgorithm(YString(text), 4)
                                                           : std::unique_ptr<YAlgorithmNode>(std::make_unique<JointProbe>());
                EXPECT_TRUE(tree->root->AddChild(node));
            }
            for (int32_t c = 0; c < 2; ++c)
                tree->values.emplace_back(&corvale::test::FixedClock);
            tree->Refresh();
            // Lines of 300 samples and more, so that the filters run groups of four.
            for (int32_t c = 0; c < 2; ++c)
            {
                YNodeValues& values = tree->values[c];
                for (int32_t i = 0; i < values.delays.Count(); ++i)
                    values.delays[i] = 300 + 37 * i + 11 * c;
                values.delayCursor = values.aCursor = values.bCursor = 0;
                tree->root->AssignValues(c, values);
            }
            return tree;
        };
        auto joint = build();
        auto single = build();
        auto inPlace = build();
        ASSERT_TRUE(joint->root->NeedsJointChannels());
        const int32_t limit = dynamic_cast<YCircularCombNode*>(joint->root.get())->GetJointChunkLimit();
        ASSERT_GE(limit, 256);

        const auto left = Noise(6000, 3);
        const auto right = Noise(6000, 4);
        std::vector<float> jointLeft(left), jointRight(right);
        std::vector<float> singleLeft(6000), singleRight(6000);
        std::vector<float> inPlaceLeft(left), inPlaceRight(right);
        const int32_t sizes[] = {std::min(limit, 64), 7, std::min(limit, 256), 33, 1, std::min(limit, 1024)};
        for (int32_t done = 0, i = 0; done < 6000; ++i)
        {
            const int32_t k = std::min(sizes[i % 6], 6000 - done);
            const float* in[2] = {jointLeft.data() + done, jointRight.data() + done};
            float* out[2] = {jointLeft.data() + done, jointRight.data() + done};
            joint->root->ProcessChannels(in, out, k, 2);
            single->root->ProcessChannel(0, left.data() + done, singleLeft.data() + done, k);
            single->root->ProcessChannel(1, right.data() + done, singleRight.data() + done, k);
            inPlace->root->ProcessChannel(0, inPlaceLeft.data() + done, inPlaceLeft.data() + done, k);
            inPlace->root->ProcessChannel(1, inPlaceRight.data() + done, inPlaceRight.data() + done, k);
            done += k;
        }
        EXPECT_EQ(jointLeft, singleLeft);
        EXPECT_EQ(jointRight, singleRight);
        EXPECT_EQ(inPlaceLeft, singleLeft);
        EXPECT_EQ(inPlaceRight, singleRight);
        EXPECT_FALSE(IsSilent(singleLeft));
    }
}
