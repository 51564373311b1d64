/*
 * Checks the comb, allpass and serial-tap feedback nodes by building small trees from text and
 * comparing them with plain recursions computed one sample at a time. The references read their
 * gains and line lengths from the node under test, so randomly drawn signs match, while separate
 * tests pin those gains to the decay formula. Where list values are changed by hand, the tree must
 * take them again through Refresh or AssignValues before it plays. The last tests cover what the
 * nodes share: joint children run in chunks, channels without a line, and reuse of a tree after a
 * reset.
 */
#include "reverb/NodeReferenceSupport.h"
#include "reverb/ReverbTestSupport.h"

#include "reverb/feedback/YAllpassNode.h"
#include "reverb/feedback/YCombNode.h"
#include "reverb/feedback/YNestedCombNode.h"
#include "reverb/feedback/YSerialTapFBNode.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace corvale;
using corvale::test::FixedClock;
using corvale::test::Impulse;
using corvale::test::ExpectMatchesReference;
using corvale::test::History;
using corvale::test::JointProbe;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// As an exponent per sample: exp(n * kDecay) is the gain left after n samples, and n = 96000 gives
// 0.001, or -60 dB.
const double kDecay = -6.907755278982137 / 96000.0; // 2 s at 48 kHz

// A tree over two channels whose value sets hand out the given first delays.
void AssignDelays(TreeFixture& tree, int32_t channel0, int32_t channel1)
{
    // The two value sets must exist already. Refresh follows so that the node takes its lines from
    // the new entries.
    tree.values[0].delays[0] = channel0;
    tree.values[1].delays[0] = channel1;
    tree.Refresh();
}

} // namespace

// The feedback magnitude is the gain argument times exp(L * kDecay) for a loop of L samples. Signs
// are drawn at random, so the gains are compared by magnitude and the signs separately at the end.
TEST(YCombNodes, GainsFollowTheDecayAndTheArguments)
{
    struct Case
    {
        const char* text;
        double feedback; // magnitude
        double output;
    };
    const double g = std::exp(1000 * kDecay); // about 0.93057
    // For comb and combb the output gain sqrt(1 - g * g), about 0.366, makes the squared echoes
    // add up to 1; for the xcomb forms 1 - g, about 0.069, does so for their magnitudes. An
    // argument of 2 counts as 1.
    const Case cases[] = {
        {"comb", g, std::sqrt(1 - g * g)},
        {"combb", g, std::sqrt(1 - g * g)},
        {"xcomba", g, 1 - g},
        {"xcombb", g, 1 - g},
        {"comb(2)", g, std::sqrt(1 - g * g)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        tree.values[0].delays[0] = 1000;
        tree.Refresh();
        auto* comb = dynamic_cast<YCombNodeBase*>(tree.root.get());
        EXPECT_NEAR(std::fabs(comb->GetFeedbackGain(0)), c.feedback, 1e-6);
        EXPECT_NEAR(std::fabs(comb->GetOutputGain(0)), c.output, 1e-6);
    }
    EXPECT_NEAR(g, 0.93057, 1e-5);

    TreeFixture fixed("comb(0.5;30)");
    EXPECT_EQ(fixed.root->GetLatency(0), 1440);
    EXPECT_NEAR(std::fabs(dynamic_cast<YCombNode*>(fixed.root.get())->GetFeedbackGain(0)), 0.45079, 1e-5);
    // A feedback argument of 0 takes the gain from the A values instead; the cursor at 1 shows
    // that one was used.
    TreeFixture fromA("comb(0;30)");
    EXPECT_EQ(fromA.values[0].aCursor, 1);
    EXPECT_NEAR(std::fabs(dynamic_cast<YCombNode*>(fromA.root.get())->GetFeedbackGain(0)),
                std::fabs(fromA.values[0].aValues[0]) * std::exp(1440 * kDecay), 1e-6);

    // No decay with a full gain: the output gain is 0 and the comb is silent.
    for (const char* text : {"comb(1;1)", "combb(1;1)", "xcomba(1;1)", "xcombb(1;1)"})
    {
        TreeFixture tree(text);
        // Without decay g is 1, so both output formulas give 0. The 200 samples go round the
        // 48-sample loop several times, so the line is not empty when the output is silent.
        tree.values[0].decayCoefficient = 0.0;
        tree.root->AssignValues(0, tree.values[0]);
        const auto y = tree.Run(Noise(200));
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; })) << text;
    }

    // The two sign draws come from each channel's own random state.
    TreeFixture stereo("comb(0.5;1)", 2, [] {
        YNodeSettings s = TreeFixture::DefaultSettings();
        s.channelSeedOffset = true;
        return s;
    }());
    for (int32_t c = 0; c < 2; ++c)
    {
        YNodeValues replay(&FixedClock);
        // Rebuilds the start state of channel c, whose own term is 0 for the first channel. The
        // draws must be replayed in the node's order, feedback before output.
        replay.randomState = (1024u * c) ^ 7u ^ 0x0AAAAAAAu;
        const bool feedbackNegative = replay.DrawNegativeSign();
        const bool outputNegative = replay.DrawNegativeSign();
        auto* comb = dynamic_cast<YCombNode*>(stereo.root.get());
        EXPECT_EQ(comb->GetFeedbackGain(c) < 0, feedbackNegative);
        EXPECT_EQ(comb->GetOutputGain(c) < 0, outputNegative);
    }
}

TEST(YCombNodes, MatchSampleBySampleRecursions)
{
    const auto x = Impulse(4096);
    // With loopSum false the output is the delayed sample, with true the sum that enters the line.
    // For an impulse and 100 samples of delay, the first form answers o at sample 100 and g * o at
    // 200, the second o at sample 0 and g * o at 100.
    auto combReference = [](bool loopSum) {
        return [loopSum](TreeFixture& tree, const std::vector<float>& x) {
            auto* comb = dynamic_cast<YCombNodeBase*>(tree.root.get());
            const float g = comb->GetFeedbackGain(0);
            const float o = comb->GetOutputGain(0);
            History line(tree.root->GetLatency(0));
            std::vector<float> y;
            for (float xi : x)
            {
                const float d = line.Delayed();
                const float w = d * g + xi;
                y.push_back(loopSum ? w * o : d * o);
                line.Push(w);
            }
            return y;
        };
    };
    ExpectMatchesReference("comb(0.9;2.0834)", x, combReference(false)); // 100 samples
    ExpectMatchesReference("xcomba(-0.7;0.5)", Noise(4096), combReference(false));
    ExpectMatchesReference("combb(0.9;2.0834)", x, combReference(true));
    ExpectMatchesReference("xcombb", Noise(4096), combReference(true));
    ExpectMatchesReference("comb(0.5;30)", Noise(5000), combReference(false)); // longer than a work block
}

TEST(YNestedCombNodes, MatchSampleBySampleRecursions)
{
    const auto x = Noise(3000);
    // Children: a level of 0.5 (no memory) or a delay of 48 samples (1 ms).
    auto reference = [](YNestedCombForm form, bool delayChild) {
        return [form, delayChild](TreeFixture& tree, const std::vector<float>& x) {
            auto* node = dynamic_cast<YNestedCombNode*>(tree.root.get());
            const float g = node->GetFeedbackGain(0);
            const float o = node->GetOutputGain(0);
            // GetLatency would be too long here, since it adds the children's delay to the line's
            // own length.
            History line(node->LineLength(0));
            History child(48);
            auto runChild = [&](float v) {
                if (!delayChild)
                    return v * 0.5f;
                const float delayed = child.Delayed();
                child.Push(v);
                return delayed;
            };
            std::vector<float> y;
            for (float xi : x)
            {
                float d = line.Delayed();
                float tap = d;
                float loop;
                if (form == YNestedCombForm::LoopSum)
                {
                    d = runChild(d);
                    loop = d * g + xi;
                    y.push_back(loop * o);
                    line.Push(loop);
                    continue;
                }
                // The child runs once per sample and its one result serves as both tap and loop
                // signal; a second call for the tap would advance its delay twice.
                if (form == YNestedCombForm::SharedFirst)
                {
                    d = runChild(d);
                    tap = d;
                    loop = d;
                }
                else
                    loop = runChild(d);
                y.push_back(tap * o);
                line.Push(loop * g + xi);
            }
            return y;
        };
    };
    ExpectMatchesReference("combn(0.9;2)[lc(0.5)]", x, reference(YNestedCombForm::Feedback, false));
    ExpectMatchesReference("xcombn(0.9;2)[d(1)]", x, reference(YNestedCombForm::Feedback, true));
    ExpectMatchesReference("combnb(0.9;2)[d(1)]", x, reference(YNestedCombForm::LoopSum, true));
    ExpectMatchesReference("xcombnb(0.8;0.5)[lc(0.5)]", x, reference(YNestedCombForm::LoopSum, false));
    ExpectMatchesReference("combni(0.9;2)[d(1)]", x, reference(YNestedCombForm::SharedFirst, true));
    ExpectMatchesReference("xcombni(-0.9;3)[lc(0.5)]", x, reference(YNestedCombForm::SharedFirst, false));
}

// Equality is exact, so a nested form without children has to take the same list values and sign
// draws as its plain partner, besides doing the same arithmetic.
TEST(YNestedCombNodes, ChildlessFormsEqualThePlainCombsAndLoopsCountChildren)
{
    const auto x = Noise(2000);
    const std::pair<const char*, const char*> pairs[] = {
        {"combn(0.6;3)", "comb(0.6;3)"}, {"combnb", "combb"}, {"combni(0;2)", "comb(0;2)"},
        {"xcombn(0.3)", "xcomba(0.3)"},  {"xcombnb(0.7;1)", "xcombb(0.7;1)"}, {"allpassn(0.5;2)", "allpass(0.5;2)"},
        {"allpassn", "allpass"},
    };
    for (const auto& [nested, plain] : pairs)
    {
        TreeFixture a(nested);
        TreeFixture b(plain);
        EXPECT_EQ(a.Run(x), b.Run(x)) << nested;
    }

    // The loop length of the decay gain includes the children's latency; allpasses report none.
    TreeFixture loop("combn(1;10)[d(5)]"); // 480 + 240 samples
    EXPECT_EQ(loop.root->GetLatency(0), 720);
    EXPECT_NEAR(std::fabs(dynamic_cast<YNestedCombNode*>(loop.root.get())->GetFeedbackGain(0)),
                std::exp(720 * kDecay), 1e-6);
    TreeFixture withAllpass("combn(1;10)[allpass(0.5;5)]");
    EXPECT_EQ(withAllpass.root->GetLatency(0), 480);

    // A child draws its signs before the node does.
    TreeFixture order("combn(0.5;10)[comb(0.5;1)]");
    auto* outer = dynamic_cast<YNestedCombNode*>(order.root.get());
    YNodeValues replay(&FixedClock);
    replay.randomState = 7u ^ 0x0AAAAAAAu;
    // The comb child uses up two draws, for its feedback and output signs, which are discarded
    // here. The outer node's two follow in the same order, so the checks below cannot be swapped.
    replay.DrawNegativeSign();
    replay.DrawNegativeSign();
    EXPECT_EQ(outer->GetFeedbackGain(0) < 0, replay.DrawNegativeSign());
    EXPECT_EQ(outer->GetOutputGain(0) < 0, replay.DrawNegativeSign());
}

TEST(YSerialTapFBNode, TapsTheChainAndFeedsItsEndBack)
{
    // Children are levels of 0.5, 0.25 and 2 in a 100-sample loop.
    const auto x = Noise(3000);
    // The leading arguments set feedback and delay and count as weights too; a leading c leaves
    // the comb part without arguments, so 0.7 and 1 are weights alone. A level of 6.0206 dB is a
    // factor of 2.
    const std::pair<const char*, int32_t> cases[] = {
        {"stfb(0.9;2.0834)[lc(0.5)]", 1},
        {"stfb(0.9;2.0834;3)[lc(0.5);lc(0.25)]", 2},
        {"stfb(-0.6;2.0834;0.5;-4)[lc(0.5);lc(0.25);l(6.0206)]", 3},
        {"stfb(c;0.7;1)[lc(0.5);lc(0.25);l(6.0206)]", 3},
    };
    for (const auto& [text, children] : cases)
    {
        ExpectMatchesReference(
            text, x,
            [children = children](TreeFixture& tree, const std::vector<float>& x) {
                auto* node = dynamic_cast<YSerialTapFBNode*>(tree.root.get());
                const float levels[] = {0.5f, 0.25f, 2.0f};
                // With two or more children the last one is not tapped and works in the feedback
                // path alone, while a single child is tapped all the same: one, two and three
                // children give 1, 1 and 2 taps.
                const int32_t tapped = std::max(children, 2) - 1;
                const float g = node->GetFeedbackGain(0);
                const float scale = node->GetTapGain(0) * node->GetOutputGain(0);
                History line(node->LineLength(0));
                std::vector<float> y;
                for (float xi : x)
                {
                    float t = line.Delayed();
                    float sum = 0.0f;
                    for (int32_t i = 0; i < children; ++i)
                    {
                        // The signal carries on from child to child. With three of them the taps
                        // see 0.5 and 0.125 of the delayed sample, and 0.5 * 0.25 * 2 = 0.25 of it
                        // goes on to the feedback gain.
                        t *= levels[i];
                        if (i < tapped)
                            sum += t * node->GetChannelWeight(0, i);
                    }
                    line.Push(t * g + xi);
                    y.push_back(sum * scale);
                }
                return y;
            },
            2e-6f);
    }

    // One child: its output times the sign of its weight and the output gain.
    TreeFixture single("stfb(0.5;1;-3)[lc(0.5)]");
    auto* one = dynamic_cast<YSerialTapFBNode*>(single.root.get());
    // The weight list starts with the comb argument 0.5, so the tap gain must be 2 for the product
    // to be 1: the magnitude of a lone weight drops out.
    EXPECT_FLOAT_EQ(one->GetTapGain(0) * one->GetChannelWeight(0, 0), 1.0f);

    // The comb arguments begin the weight list; the loop includes the children's latency.
    TreeFixture fixed("stfb(0.5;30)[d(1);d(1);d(1)]");
    auto* node = dynamic_cast<YSerialTapFBNode*>(fixed.root.get());
    EXPECT_EQ(node->LineLength(0), 1440);
    // Each child adds 48 samples, so the decay runs over 1584 samples and the feedback gain is
    // about 0.5 * 0.8923 = 0.4461.
    EXPECT_EQ(node->GetLatency(0), 1440 + 3 * 48);
    EXPECT_NEAR(std::fabs(node->GetFeedbackGain(0)), 0.5 * std::exp((1440 + 144) * kDecay), 1e-6);
    EXPECT_EQ(node->GetChannelWeight(0, 0), 0.5f);
    EXPECT_EQ(node->GetChannelWeight(0, 1), 30.0f);

    // "c" alone: A values for the weights, the comb part without arguments.
    TreeFixture fromA("stfb(c)[l;l]");
    EXPECT_EQ(fromA.values[0].counters.aValues, 2);
    EXPECT_EQ(fromA.values[0].counters.delays, 1);
    auto* weighted = dynamic_cast<YSerialTapFBNode*>(fromA.root.get());
    EXPECT_EQ(weighted->GetChannelWeight(0, 1), fromA.values[0].aValues[1]);

    // Without children the node is silent in both forms.
    TreeFixture empty("stfb(0.5;1)", 2);
    // The buffers start full of noise and are processed in place, so zeros show that the node
    // writes silence rather than leaving them alone.
    auto left = Noise(100);
    auto right = Noise(100, 3);
    empty.root->ProcessChannel(0, left.data(), left.data(), 100);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; }));
    const float* in[2] = {right.data(), right.data()};
    float* out[2] = {right.data(), right.data()};
    empty.root->ProcessChannels(in, out, 100, 2);
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](float v) { return v == 0.0f; }));
}

// The allpasses keep their coefficient and lose exp(L K) over their line (and children) instead:
// the response of each sample n is the lossless allpass's times exp(n K), every echo decaying at the
// set rate, and without a decay the allpass keeps the energy it takes.
TEST(YAllpassNodes, CoefficientsAndEnergy)
{
    TreeFixture fixed("allpass(0.7;5)");
    EXPECT_EQ(fixed.root->GetLatency(0), 0);
    EXPECT_FLOAT_EQ(dynamic_cast<YAllpassNode*>(fixed.root.get())->GetCoefficient(0), 0.7f);
    const double k = fixed.values[0].decayCoefficient;
    EXPECT_NEAR(dynamic_cast<YAllpassNode*>(fixed.root.get())->GetLineDecay(0), std::exp(240.0 * k), 1e-6);

    TreeFixture fromA("allpass");
    fromA.values[0].aValues[0] = 0.9f;
    fromA.values[0].decayCoefficient = 0.0;
    // Building the tree has moved the cursors on; unless they go back to 0, the node would not
    // read the 0.9 written above.
    fromA.values[0].aCursor = 0;
    fromA.values[0].delayCursor = 0;
    fromA.root->AssignValues(0, fromA.values[0]);
    // A listed value of 0.9 gives a coefficient of 0.6, while the argument 0.7 above is kept as
    // given.
    EXPECT_FLOAT_EQ(dynamic_cast<YAllpassNode*>(fromA.root.get())->GetCoefficient(0), 0.6f);

    for (const char* text : {"allpass(0.7;1)", "allpass(-0.95;0.5)", "allpassn(0.5;1)[lc(1)]"})
    {
        TreeFixture decaying(text);
        const double decayCoefficient = decaying.values[0].decayCoefficient;
        const auto y = decaying.Run(Impulse(200000));
        TreeFixture lossless(text);
        lossless.values[0].decayCoefficient = 0.0;
        lossless.values[0].aCursor = 0;
        lossless.values[0].delayCursor = 0;
        lossless.root->AssignValues(0, lossless.values[0]);
        const auto z = lossless.Run(Impulse(200000));
        double energy = 0.0;
        double worst = 0.0;
        for (size_t n = 0; n < z.size(); ++n)
        {
            // For allpass(0.7;1) the lossless response is 0.7 at sample 0, 0.51 at 48 and -0.357
            // at 96, each later echo being -0.7 times the one before. The squares add up to 0.49 +
            // 0.51 = 1.
            energy += static_cast<double>(z[n]) * z[n];
            worst = std::max(worst, std::fabs(y[n] - z[n] * std::exp(double(n) * decayCoefficient)));
        }
        EXPECT_NEAR(energy, 1.0, 1e-4) << text;
        EXPECT_LT(worst, 1e-5) << text;
    }
}

TEST(YAllpassNodes, MatchSampleBySampleRecursions)
{
    const auto x = Noise(3000);
    auto reference = [](float childGain) {
        return [childGain](TreeFixture& tree, const std::vector<float>& x) {
            float a;
            float decay;
            int32_t length;
            if (auto* plain = dynamic_cast<YAllpassNode*>(tree.root.get()))
            {
                a = plain->GetCoefficient(0);
                decay = plain->GetLineDecay(0);
                length = plain->GetLine(0)->GetLength();
            }
            else
            {
                auto* nested = dynamic_cast<YAllpassNNode*>(tree.root.get());
                a = nested->GetCoefficient(0);
                decay = nested->GetLineDecay(0);
                length = nested->LineLength(0);
            }
            History line(length);
            std::vector<float> y;
            for (float xi : x)
            {
                // Decay and child act on the delayed sample before it is used twice, for h and for
                // the output. The line stores h without the decay, so the loss applies once per
                // trip.
                const float d = line.Delayed() * decay * childGain;
                const float h = xi - a * d;
                y.push_back(a * h + d);
                line.Push(h);
            }
            return y;
        };
    };
    ExpectMatchesReference("allpass(0.7;2.0834)", x, reference(1.0f));
    ExpectMatchesReference("allpass", x, reference(1.0f));
    ExpectMatchesReference("allpassn(-0.5;2.0834)[lc(0.5)]", x, reference(0.5f));
}

// The probe needs all channels together, so the parent runs both in step. A chunk may not outgrow
// the shorter line, or it would have to read samples that the same chunk has yet to write.
TEST(YFeedbackNodes, JointChildrenRunInChunksOfTheShortestLine)
{
    for (const char* text : {"combn", "combnb", "combni", "stfb", "allpassn"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 0);
        auto probe = std::make_unique<JointProbe>();
        JointProbe* probeNode = probe.get();
        std::unique_ptr<YAlgorithmNode> child = std::move(probe);
        ASSERT_TRUE(tree.root->AddChild(child));
        tree.values.emplace_back(&FixedClock);
        tree.values.emplace_back(&FixedClock);
        tree.Refresh();
        ASSERT_TRUE(tree.root->NeedsJointChannels());
        AssignDelays(tree, 300, 2000);
        auto left = Noise(4096, 1);
        auto right = Noise(4096, 2);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {left.data(), right.data()};
        tree.root->ProcessChannels(in, out, 4096, 2);
        EXPECT_EQ(probeNode->longest, 300);

        // With both lines longer than 1024 samples the chunk stops at 1024 rather than at 2000.
        // The probe's record is cleared so that it tells of this run alone.
        AssignDelays(tree, 3000, 2000);
        probeNode->longest = 0;
        tree.root->ProcessChannels(in, out, 4096, 2);
        EXPECT_EQ(probeNode->longest, 1024);
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(YFeedbackNodes, ChannelsWithoutALinePassThrough)
{
    const auto x = Noise(500);
    for (const char* text : {"comb", "xcombb", "combn[l]", "combnb", "stfb[l]", "allpass", "allpassn[l]", "d",
                             "cc[l;l]", "ca[s;s]", "fdn4", "xfdn4d", "reverb", "rpd[l]"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2);
        // Drops what the build assigned. No Refresh follows, so the nodes play without a line and
        // must copy their input exactly.
        tree.root->Reset();
        EXPECT_EQ(tree.Run(x), x);
        const float* in[2] = {x.data(), x.data()};
        std::vector<float> a(500), b(500);
        float* out[2] = {a.data(), b.data()};
        tree.root->ProcessChannels(in, out, 500, 2);
        EXPECT_EQ(a, x);
        std::vector<float> never(500);
        tree.root->ProcessChannel(5, x.data(), never.data(), 500);
        EXPECT_EQ(never, x);
    }
}

// A resume resets a tree and assigns its values again, first for the largest size (the reach its
// lines keep), then for the size played: the lines keep their storage, and the tree then plays
// bit for bit as one built fresh the same way, without allocating.
TEST(YFeedbackNodes, ResumedTreesPlayAsFreshOnes)
{
    YNodeSettings reach = TreeFixture::DefaultSettings();
    reach.size = 1.0;
    YNodeSettings played = reach;
    played.size = 0.4;
    // The order matters: the full size comes first, then 0.4, which plays shorter lines within the
    // storage already there.
    const auto build = [&](TreeFixture& tree) {
        tree.settings = reach;
        tree.Refresh();
        tree.settings = played;
        tree.Refresh();
    };
    const std::vector<float> noise = Noise(1024, 11);
    const std::vector<int32_t> sizes = corvale::test::RealtimeBlockSizes(512, 300);
    for (const char* text : {"cc[s;s;s;s]", "ca[s;s]", "fdn(4)", "fdn4", "combn(0.7;10)[allpass(0.5;5)]",
                             "allpassn(0.5;7)[d(3)]", "d", "v(2)", "v(3;0.7)"})
    {
        SCOPED_TRACE(text);
        TreeFixture resumed(text, 1, reach);
        build(resumed);
        // Fills the lines with sound first, so that anything surviving the reset would show up as
        // a difference from the fresh tree.
        for (int32_t count : sizes)
            resumed.Run(std::vector<float>(noise.begin(), noise.begin() + count));
        resumed.root->Reset();
        build(resumed);
        TreeFixture fresh(text, 1, reach);
        build(fresh);
        std::vector<float> a(512), b(512);
        corvale::test::YRealtimeChecker checker;
        size_t offset = 0;
        for (int32_t count : sizes)
        {
            // The offset stays below 512 and a block must fit the 512-sample buffers, so the copy
            // ends within the 1024 samples of noise.
            offset = (offset + 97) % 512;
            std::copy(noise.begin() + offset, noise.begin() + offset + count, a.begin());
            std::copy(a.begin(), a.begin() + count, b.begin());
            resumed.root->ProcessChannel(0, a.data(), a.data(), count);
            fresh.root->ProcessChannel(0, b.data(), b.data(), count);
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + count, b.begin()));
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}
