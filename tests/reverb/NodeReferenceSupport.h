#pragma once

#include "ReverbTestSupport.h"

#include <algorithm>
#include <functional>

namespace corvale::test
{

// A ring of past samples for the sample-by-sample references.
struct History
{
    explicit History(int32_t length) : ring(static_cast<size_t>(length), 0.0f) {}
    float Delayed() const { return ring[position]; }
    void Push(float value)
    {
        ring[position] = value;
        position = (position + 1) % ring.size();
    }
    std::vector<float> ring;
    size_t position = 0;
};

// Splits of a block into calls: whole, sample by sample, a few odd sizes, pieces of the line.
inline std::vector<std::vector<int32_t>> Splits(int32_t n)
{
    std::vector<std::vector<int32_t>> splits = {{n}, std::vector<int32_t>(static_cast<size_t>(n), 1)};
    std::vector<int32_t> odd;
    for (int32_t done = 0, i = 0; done < n; ++i)
    {
        const int32_t sizes[] = {7, 1, 300, 33, 1500, 96};
        const int32_t k = std::min(sizes[i % 6], n - done);
        odd.push_back(k);
        done += k;
    }
    splits.push_back(odd);
    return splits;
}

// Processes x through a fresh tree for every split, in place and out of place, and compares with
// the reference.
inline void ExpectMatchesReference(const char* text, const std::vector<float>& x,
                            const std::function<std::vector<float>(TreeFixture&, const std::vector<float>&)>& reference,
                            float tolerance = 0.0f, int32_t channels = 1,
                            const YNodeSettings& settings = TreeFixture::DefaultSettings())
{
    SCOPED_TRACE(text);
    std::vector<float> expected;
    {
        TreeFixture tree(text, channels, settings);
        expected = reference(tree, x);
    }
    const int32_t n = static_cast<int32_t>(x.size());
    for (const auto& split : Splits(n))
    {
        for (bool inPlace : {true, false})
        {
            TreeFixture tree(text, channels, settings);
            std::vector<float> buffer(x);
            std::vector<float> out(x.size(), -7.0f);
            int32_t done = 0;
            for (int32_t k : split)
            {
                float* target = inPlace ? buffer.data() + done : out.data() + done;
                tree.root->ProcessChannel(0, buffer.data() + done, target, k);
                done += k;
            }
            const std::vector<float>& y = inPlace ? buffer : out;
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(y[i], expected[i], tolerance) << "sample " << i << ", split of " << split.size()
                                                          << (inPlace ? " in place" : "");
        }
    }
}

// A node that needs all channels: passes them through and records the longest call.
class JointProbe : public YAlgorithmNode
{
public:
    void Prepare(const YNodeSettings&, YNodeCounters&) override { jointChannels = true; }
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override
    {
        longest = std::max(longest, count);
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
    }
    int32_t longest = 0;
};


// The matrix step of the two-entry (fdn4) or four-entry (fdn4d) network on a = f w, without input.
inline void FourLineMatrix(bool fourEntry, const float* a, float* v)
{
    if (fourEntry)
    {
        v[0] = a[1] - (a[0] + a[2] + a[3]);
        v[1] = a[2] - (a[1] + a[0] + a[3]);
        v[2] = a[3] - (a[2] + a[1] + a[0]);
        v[3] = a[0] - (a[1] + a[2] + a[3]);
    }
    else
    {
        v[0] = a[1] + a[2];
        v[1] = -a[3] - a[0];
        v[2] = -a[3] + a[0];
        v[3] = a[1] - a[2];
    }
}

// Default settings with both shelves on, filtering the lines at the given steps.
inline YNodeSettings ShelfSettings(int32_t lowStep, int32_t highStep)
{
    YNodeSettings s = TreeFixture::DefaultSettings();
    s.lowShelfOn = true;
    s.lowShelfFrequency = 300.0;
    s.lowShelfQ = 0.7;
    s.lowShelfGainDb = -4.0;
    s.lowLineStep = lowStep;
    s.highShelfOn = true;
    s.highShelfFrequency = 5000.0;
    s.highShelfQ = 0.7;
    s.highShelfGainDb = -6.0;
    s.highLineStep = highStep;
    return s;
}

// Hands channel 0 of the tree the given lists from their start and assigns it again: for trees
// whose other nodes draw nothing, so the node under test takes exactly these values.
inline void ReassignLists(TreeFixture& tree, const std::vector<int32_t>& delays, const std::vector<float>& a,
                          const std::vector<float>& b, double decayCoefficient)
{
    YNodeValues& values = tree.values[0];
    for (size_t i = 0; i < delays.size(); ++i)
        values.delays[static_cast<int32_t>(i)] = delays[i];
    for (size_t i = 0; i < a.size(); ++i)
        values.aValues[static_cast<int32_t>(i)] = a[i];
    for (size_t i = 0; i < b.size(); ++i)
        values.bValues[static_cast<int32_t>(i)] = b[i];
    values.delayCursor = values.aCursor = values.bCursor = 0;
    values.decayCoefficient = decayCoefficient;
    tree.root->AssignValues(0, values);
}

} // namespace corvale::test
