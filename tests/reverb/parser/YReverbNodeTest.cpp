/*
 * Compares the reverb networks with a slow model that works one sample at a time. NetworkReference
 * reads line lengths and gains from the tree under test but takes shelves and child gains from its
 * own arguments, so both sides must get the same settings. Further tests require that the output
 * does not depend on how calls are split, on a refresh in mid-stream or on joint versus
 * per-channel calls. The last one mixes both call forms under a realtime checker. Since networks
 * keep state, comparisons start from newly built trees.
 */
#include "reverb/NodeReferenceSupport.h"

#include "reverb/parser/YReverbNode.h"
#include "support/YRealtimeChecker.h"

#include <algorithm>
#include <cmath>

using namespace corvale;
using corvale::test::ExpectMatchesReference;
using corvale::test::FourLineMatrix;
using corvale::test::History;
using corvale::test::JointProbe;
using corvale::test::Noise;
using corvale::test::ShelfSettings;
using corvale::test::TreeFixture;

namespace
{

// One second-order section per sample, in double precision with float samples.
struct Section
{
    explicit Section(const YBiquad& design) : design(design) {}
    float Run(float input)
    {
        const double x = input;
        // The feedback terms are added, so a1 and a2 must already carry the sign for this form;
        // the usual textbook form with subtracted terms would need them negated.
        const double y = design.b0 * x + design.a1 * y1 + design.b1 * x1 + design.a2 * y2 + design.b2 * x2;
        // The older value moves first; the other way round, x2 would receive the new sample and
        // one delay step would be lost.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // The output is rounded to float, but y1 keeps the double, so the rounding does not feed
        // back into the section.
        return static_cast<float>(y);
    }
    YBiquad design;
    double y1 = 0.0, x1 = 0.0, y2 = 0.0, x2 = 0.0;
};

// The network sample by sample: every block reads its four lines, the output sums the taps in
// block order, each block's matrix step feeds the lines of the block before it (block 0 the
// last block's), through the shelves of the selected lines and a gain per line for the children.
std::function<std::vector<float>(TreeFixture&, const std::vector<float>&)> NetworkReference(
    bool fourEntry, const YNodeSettings& settings, std::vector<float> lineGains = {})
{
    // Captures by copy, because the returned function outlives the settings and gains passed in.
    return [=](TreeFixture& tree, const std::vector<float>& x) {
        auto* node = dynamic_cast<YReverbNetworkNode*>(tree.root.get());
        const int32_t n = node->GetBlockCount();
        std::vector<History> lines;
        std::vector<Section> low, high;
        YBiquad lowDesign, highDesign;
        lowDesign.SetFilter(kBiquadLowShelf, settings.lowShelfGainDb, settings.lowShelfFrequency, settings.sampleRate,
                            settings.lowShelfQ);
        highDesign.SetFilter(kBiquadHighShelf, settings.highShelfGainDb, settings.highShelfFrequency,
                             settings.sampleRate, settings.highShelfQ);
        for (int32_t line = 0; line < 4 * n; ++line)
        {
            lines.emplace_back(node->GetBlock(line / 4)->GetLineLength(0, line % 4));
            low.emplace_back(lowDesign);
            high.emplace_back(highDesign);
        }
        std::vector<float> y;
        std::vector<float> v(static_cast<size_t>(4 * n));
        for (float xi : x)
        {
            float sum = 0.0f;
            for (int32_t j = 0; j < n; ++j)
            {
                const YFDN4Node* block = node->GetBlock(j);
                float a[4];
                for (int32_t k = 0; k < 4; ++k)
                {
                    const float w = lines[4 * j + k].Delayed();
                    sum = j == 0 && k == 0 ? w * block->GetOutputGain(0, 0) : sum + w * block->GetOutputGain(0, k);
                    a[k] = w * block->GetFeedbackGain(0, k);
                }
                float* m = &v[4 * j];
                FourLineMatrix(fourEntry, a, m);
                // The input joins after the matrix step, so it enters the lines unmixed, scaled by
                // the input gain of its line.
                for (int32_t k = 0; k < 4; ++k)
                    m[k] += block->GetInputGain(0, k) * xi;
            }
            // Writing waits until every block has read its lines. If block 0 wrote straight away,
            // the last block would read lines that are already one sample ahead.
            for (int32_t line = 0; line < 4 * n; ++line)
            {
                float value = v[line];
                if (settings.lowShelfOn && line % std::max(settings.lowLineStep, 1) == 0)
                    value = low[line].Run(value);
                if (settings.highShelfOn && line % std::max(settings.highLineStep, 1) == 0)
                    value = high[line].Run(value);
                if (line < static_cast<int32_t>(lineGains.size()))
                    value *= lineGains[line];
                const int32_t target = (line / 4 + n - 1) % n;
                lines[4 * target + line % 4].Push(value);
            }
            // The sum was formed from the lines before this sample was written, so the input does
            // not appear in its own output sample.
            y.push_back(sum);
        }
        return y;
    };
}

bool Equal(const std::vector<float>& a, const std::vector<float>& b)
{
    return a == b;
}

} // namespace

TEST(YReverbNodes, MatchTheSampleBySampleNetwork)
{
    const auto x = Noise(6000);
    const YNodeSettings plain = TreeFixture::DefaultSettings(); // four blocks, no shelves
    // The flag passed to NetworkReference has to fit the text: names ending in d use the
    // four-entry matrix, the others do not.
    ExpectMatchesReference("reverb", x, NetworkReference(false, plain), 1e-5f);
    ExpectMatchesReference("rd", x, NetworkReference(true, plain), 1e-5f);
    // The low shelf on line 0 of every block, the high shelf on every line.
    const YNodeSettings shelves = ShelfSettings(4, 1);
    ExpectMatchesReference("reverbd", x, NetworkReference(true, shelves), 1e-5f, 1, shelves);
    YNodeSettings three = ShelfSettings(3, 0); // a step of 0 counts as 1
    three.blockCount = 3;
    ExpectMatchesReference("r", x, NetworkReference(false, three), 1e-5f, 1, three);
    // Lines 0 and 1 pass the children, the others pass unprocessed.
    ExpectMatchesReference("rp[lc(0.5);lc(-1)]", x, NetworkReference(false, shelves, {0.5f, -1.0f}), 1e-5f, 1,
                           shelves);
    ExpectMatchesReference("rpd[lc(0.25)]", x, NetworkReference(true, plain, {0.25f}), 1e-5f);

    TreeFixture steps("r", 1, three);
    auto* node = dynamic_cast<YReverbNetworkNode*>(steps.root.get());
    EXPECT_EQ(node->GetBlockCount(), 3);
    EXPECT_EQ(node->GetLowShelfStep(), 3);
    EXPECT_EQ(node->GetHighShelfStep(), 1);
    // The squares of the block's four input gains add up to one over the block count, so with
    // three blocks the sum is 1/3.
    EXPECT_NEAR(node->GetBlock(2)->GetInputGain(0, 0) * node->GetBlock(2)->GetInputGain(0, 0) +
                    node->GetBlock(2)->GetInputGain(0, 1) * node->GetBlock(2)->GetInputGain(0, 1) +
                    node->GetBlock(2)->GetInputGain(0, 2) * node->GetBlock(2)->GetInputGain(0, 2) +
                    node->GetBlock(2)->GetInputGain(0, 3) * node->GetBlock(2)->GetInputGain(0, 3),
                1.0 / 3.0, 1e-6);
}

TEST(YReverbNodes, AnySplitOfCallsGivesTheSameOutput)
{
    // The periods sit at fixed stream positions, so even the shelves see the same pieces.
    const auto x = Noise(5000);
    for (const char* text : {"reverb", "rpd[a;lc(0.5)]"})
    {
        SCOPED_TRACE(text);
        TreeFixture whole(text, 1, ShelfSettings(2, 1));
        const auto expected = whole.Run(x);
        // Each pattern repeats until 5000 samples are done, with the last call cut to fit: the
        // third runs 4000, 7, 1 and then 992 instead of 2000.
        const int32_t sizes[][4] = {{1, 1, 1, 1}, {63, 1, 65, 200}, {4000, 7, 1, 2000}};
        for (const auto& pattern : sizes)
        {
            // A new tree per pattern, because the lines still hold the tail of the previous run.
            TreeFixture split(text, 1, ShelfSettings(2, 1));
            std::vector<float> out(x.size());
            for (int32_t done = 0, i = 0; done < 5000; ++i)
            {
                const int32_t k = std::min(pattern[i % 4], 5000 - done);
                split.root->ProcessChannel(0, x.data() + done, out.data() + done, k);
                done += k;
            }
            EXPECT_TRUE(Equal(out, expected));
        }
    }

    // Assigning values in the middle of a period commits what the period had produced so far.
    TreeFixture whole("rd");
    const auto expected = whole.Run(x);
    TreeFixture interrupted("rd");
    auto y = interrupted.Run(std::vector<float>(x.begin(), x.begin() + 100));
    // The refresh hands out the same values again, so the lines must keep their contents for the
    // output to continue as if uninterrupted.
    interrupted.Refresh();
    const auto rest = interrupted.Run(std::vector<float>(x.begin() + 100, x.end()));
    y.insert(y.end(), rest.begin(), rest.end());
    EXPECT_TRUE(Equal(y, expected));
}

TEST(YReverbNodes, PeriodsBlockCountsAndLatency)
{
    TreeFixture tree("reverb");
    auto* node = dynamic_cast<YReverbNetworkNode*>(tree.root.get());
    YNodeValues& values = tree.values[0];
    for (int32_t i = 0; i < 16; ++i)
        values.delays[i] = 1000 + 10 * i;
    values.delays[9] = 40;
    // The cursors were moved by the first assignment and must go back to zero, or the node would
    // read past the values set here.
    values.delayCursor = values.aCursor = values.bCursor = 0;
    tree.root->AssignValues(0, values);
    EXPECT_EQ(node->GetPeriodLength(0), 40);
    // The mean line length: the blocks' latencies (integer means) averaged.
    EXPECT_EQ(tree.root->GetLatency(0), (1015 + 1055 + (1080 + 40 + 1100 + 1110) / 4 + 1135) / 4);
    values.delays[9] = 3000;
    values.delayCursor = values.aCursor = values.bCursor = 0;
    tree.root->AssignValues(0, values);
    // The shortest line is now 1000 samples, and the period stops at the constant, which acts as
    // its upper limit.
    EXPECT_EQ(node->GetPeriodLength(0), YReverbNetworkNode::kReverbPeriodSamples);

    // No blocks: a copy that draws nothing and reports no latency.
    YNodeSettings none = TreeFixture::DefaultSettings();
    none.blockCount = 0;
    TreeFixture empty("rp[comb]", 1, none);
    // The one delay counted belongs to the comb child.
    EXPECT_EQ(empty.values[0].counters.delays, 1);
    EXPECT_EQ(empty.root->GetLatency(0), 0);
    const auto x = Noise(300);
    EXPECT_EQ(empty.Run(x), x);
}

TEST(YReverbNodes, JointCallsMatchChannelCalls)
{
    YNodeSettings settings = ShelfSettings(4, 2);
    settings.channelCount = 2;
    // The probes have to be in the tree before the values are added and refreshed, as for any
    // child added by hand. Two calls give trees with equal values, so a difference in output can
    // come from the call form alone.
    auto build = [&] {
        auto tree = std::make_unique<TreeFixture>("rp", 0, settings);
        for (int32_t i = 0; i < 2; ++i)
        {
            std::unique_ptr<YAlgorithmNode> probe = std::make_unique<JointProbe>();
            EXPECT_TRUE(tree->root->AddChild(probe));
        }
        tree->values.emplace_back(&corvale::test::FixedClock);
        tree->values.emplace_back(&corvale::test::FixedClock);
        tree->Refresh();
        return tree;
    };
    auto joint = build();
    auto single = build();
    ASSERT_TRUE(joint->root->NeedsJointChannels());
    const auto left = Noise(3000, 1);
    const auto right = Noise(3000, 2);
    std::vector<float> jointLeft(left), jointRight(right);
    const int32_t sizes[] = {1, 100, 37, 1024, 500};
    for (int32_t done = 0, i = 0; done < 3000; ++i)
    {
        const int32_t k = std::min(sizes[i % 5], 3000 - done);
        float* io[2] = {jointLeft.data() + done, jointRight.data() + done};
        joint->root->ProcessChannels(io, io, k, 2);
        done += k;
    }
    auto singleLeft = single->Run(left);
    std::vector<float> singleRight(3000);
    single->root->ProcessChannel(1, right.data(), singleRight.data(), 3000);
    EXPECT_TRUE(Equal(jointLeft, singleLeft));
    EXPECT_TRUE(Equal(jointRight, singleRight));
    // Rules out an empty success: if both trees merely copied their input, the two comparisons
    // above would hold as well.
    EXPECT_FALSE(Equal(jointLeft, left));

    // A third channel that was never assigned passes through a joint call.
    std::vector<float> third(right);
    float* io[3] = {jointLeft.data(), jointRight.data(), third.data()};
    joint->root->ProcessChannels(io, io, 3000, 3);
    EXPECT_TRUE(Equal(third, right));
}

TEST(YNetworkNodes, JointChildrenRunInEitherCallFormWithoutAllocating)
{
    // A stereo child makes the "p" networks and the rings run all channels at once; the owner may
    // still call them per channel, and every change of form commits what the other left pending.
    YNodeSettings settings = ShelfSettings(1, 4);
    settings.channelCount = 2;
    for (const char* text : {"rpd[swap;lc(0.5)]", "ca[swap;s;s;s]", "cc[s;swap]"})
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2, settings);
        ASSERT_TRUE(tree.root->NeedsJointChannels());
        const auto noise = Noise(1024, 3);
        std::vector<float> left(1024), right(1024);
        const std::vector<int32_t> sizes = corvale::test::RealtimeBlockSizes(1024, 1200);
        // Created after the buffers and the block sizes, so that their allocations come before the
        // checked stretch.
        corvale::test::YRealtimeChecker checker;
        int32_t call = 0;
        for (int32_t count : sizes)
        {
            // Refilled before each call, because processing in place has overwritten the buffers.
            std::copy(noise.begin(), noise.begin() + count, left.begin());
            std::copy(noise.begin(), noise.begin() + count, right.begin());
            float* io[2] = {left.data(), right.data()};
            // Three joint calls are followed by one round of per-channel calls. Both channels get
            // the same count there, so they stand at the same stream position when the next joint
            // call comes.
            if (++call % 4 != 0)
                tree.root->ProcessChannels(io, io, count, 2);
            else
            {
                tree.root->ProcessChannel(0, left.data(), left.data(), count);
                tree.root->ProcessChannel(1, right.data(), right.data(), count);
            }
            for (int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}
