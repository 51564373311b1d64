#pragma once

#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/nodes/YNodeValues.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace corvale::test
{

inline uint64_t FixedClock()
{
    return 12345;
}

// A parsed tree with one refreshed and assigned value set per channel, as the reverb processor
// keeps them.
struct TreeFixture
{
    explicit TreeFixture(const char* text, int32_t channels = 1, YNodeSettings settings = DefaultSettings())
        : settings(settings)
    {
        root = ParseAlgorithm(YString(text), settings.blockCount);
        for (int32_t c = 0; c < channels; ++c)
            values.emplace_back(&FixedClock);
        Refresh();
    }

    static YNodeSettings DefaultSettings()
    {
        YNodeSettings s;
        s.sampleRate = 48000.0;
        s.decayTimeSeconds = 2.0;
        s.seed = 7;
        return s;
    }

    // Refreshes and assigns every channel.
    void Refresh()
    {
        for (int32_t c = 0; c < static_cast<int32_t>(values.size()); ++c)
        {
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
    }

    // Processes channel 0 of a block in place.
    std::vector<float> Run(std::vector<float> block)
    {
        root->ProcessChannel(0, block.data(), block.data(), static_cast<int32_t>(block.size()));
        return block;
    }

    YNodeSettings settings;
    std::unique_ptr<YAlgorithmNode> root;
    std::vector<YNodeValues> values;
};

inline std::vector<float> Impulse(int32_t n, float amplitude = 1.0f)
{
    std::vector<float> block(static_cast<size_t>(n), 0.0f);
    if (n > 0)
        block[0] = amplitude;
    return block;
}

inline std::vector<float> Noise(int32_t n, uint32_t seed = 1)
{
    std::vector<float> block(static_cast<size_t>(n));
    uint32_t state = seed;
    for (float& x : block)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / float(1 << 23);
    }
    return block;
}

// A unit sine of n samples at 48 kHz.
inline std::vector<float> Sine(double frequency, int32_t n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / 48000.0));
    return x;
}

// Runs all channels of the tree through 1,000 in-place calls of varied sizes up to 1,024 samples
// of noise and expects no allocation, no blocking call and only finite output.
inline void ExpectRealtimeProcessing(TreeFixture& tree, int32_t channels)
{
    const std::vector<float> noise = Noise(1024, 3);
    std::vector<std::vector<float>> blocks(static_cast<size_t>(channels), std::vector<float>(1024));
    std::vector<float*> buffers;
    for (auto& block : blocks)
        buffers.push_back(block.data());
    const auto sizes = RealtimeBlockSizes(1024, 1000);
    {
        YRealtimeChecker checker;
        for (int32_t count : sizes)
        {
            for (auto& block : blocks)
                std::copy(noise.begin(), noise.begin() + count, block.begin());
            tree.root->ProcessChannels(buffers.data(), buffers.data(), count, channels);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    for (const auto& block : blocks)
        for (float v : block)
            ASSERT_TRUE(std::isfinite(v));
}

} // namespace corvale::test
