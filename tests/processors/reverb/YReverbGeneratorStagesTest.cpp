#include "processors/reverb/YReverbGeneratorStages.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvale
{
namespace reverb_generator_stages_test
{
namespace
{

using Stages = YReverbGeneratorStages;
using Signal = std::vector<float>;

void Set(YPercentParameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

// A plug-in that only carries the channel count the stereo stages read.
class StagePlugin : public YAudioPlugin
{
public:
    explicit StagePlugin(int32_t channels)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString::Literal("Stage"), YString::Literal("Reverb")})
    {
        channelCount = channels;
    }
};

struct Buffers
{
    Buffers(int32_t channels, int32_t n, float value = 0.0f) : data(channels, Signal(n, value))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float* const* Pointers() { return pointers.data(); }
    std::vector<Signal> data;
    std::vector<float*> pointers;
};

TEST(YReverbGeneratorStagesTest, InputMixLevelsAndCross)
{
    const float s = 0.70710677f;
    const struct
    {
        bool withInput;
        double input;
        double cross;
        int32_t channels;
        bool mixes;
        float expected[3];
    } cases[] = {
        {true, 0.0, 0.0, 2, false, {}},
        {false, 2.0, 0.0, 2, false, {}},
        {true, 2.0, 0.0, 2, true, {10.0f, 20.0f}},
        {true, 1.0, 0.0, 2, true, {s * 1.0f + s * 10.0f, s * 2.0f + s * 20.0f}},
        {true, 0.0, 1.0, 2, true, {1.5f, 1.5f}},
        {true, 0.0, 2.0, 2, true, {2.0f, 1.0f}},
        {true, 0.0, 2.0, 1, false, {}},
        {true, 1.0, 2.0, 3, true, {s * 2.0f + s * 10.0f, s * 1.0f + s * 20.0f, s * 3.0f + s * 30.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.cross << " " << c.channels);
        YPercentParameter input, cross;
        Set(input, c.input);
        Set(cross, c.cross);
        Buffers source(c.channels, 16), outputs(c.channels, 16), destination(c.channels, 16, -7.0f);
        for (int32_t ch = 0; ch < c.channels; ++ch)
        {
            std::fill(source.data[ch].begin(), source.data[ch].end(), float(ch + 1));
            std::fill(outputs.data[ch].begin(), outputs.data[ch].end(), float(10 * (ch + 1)));
        }
        const bool mixed = Stages::MixInput(c.withInput ? &input : nullptr, cross, source.Pointers(),
                                            outputs.Pointers(), destination.Pointers(), c.channels, 16);
        EXPECT_EQ(mixed, c.mixes);
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (float v : destination.data[ch])
                ASSERT_FLOAT_EQ(v, c.mixes ? c.expected[ch] : -7.0f) << ch;
    }
}

struct Modulation
{
    Modulation()
    {
        uint64_t seed = 0x27659335;
        head.Setup(2, 240, seed);
    }
    YReverbGeneratorHead head;
    YPercentParameter depth, rate;
};

TEST(YReverbGeneratorStagesTest, ModulationAtDepthZeroLeavesEverythingAsItWas)
{
    Modulation m;
    Set(m.depth, 0.0);
    Set(m.rate, 3.0);
    m.head.modulation[0].buffer.GetData()[7] = 0.25f;
    m.head.modulation[0].buffer.SetPosition(9);
    const double phase = m.head.modulationPhase;
    Buffers in(2, 64, 1.0f), out(2, 64, -1.0f);
    std::vector<double> offsets(64, 7.0);
    EXPECT_FALSE(Stages::Modulate(m.head, 240, m.depth, m.rate, 48000.0, in.Pointers(), out.Pointers(),
                                  offsets.data(), 2, 64));
    EXPECT_EQ(offsets, std::vector<double>(64, 0.0));
    EXPECT_EQ(out.data[0], Signal(64, -1.0f));
    EXPECT_EQ(m.head.modulationPhase, phase);
    EXPECT_EQ(m.head.modulation[0].buffer.GetPosition(), 9);
    EXPECT_EQ(m.head.modulation[0].buffer.GetData()[7], 0.25f);
}

// At rate 0 the delay is constant, 3 + S (1 - sin(phase)) samples; the cubic read reproduces a
// ramp exactly, so the output is the ramp that many samples late. In place.
TEST(YReverbGeneratorStagesTest, ModulationAtRateZeroIsAConstantDelay)
{
    Modulation m;
    Set(m.depth, 0.5);
    Set(m.rate, 0.0);
    const double phase = m.head.modulationPhase;
    const double delay = 3.0 + 120.0 * (1.0 - std::sin(phase));
    Buffers buffers(2, 1024);
    std::vector<double> offsets(1024);
    test::YRealtimeChecker checker;
    for (int32_t block = 0; block < 2; ++block)
    {
        for (int32_t k = 0; k < 1024; ++k)
            for (int32_t c = 0; c < 2; ++c)
                buffers.data[c][k] = float(block * 1024 + k);
        ASSERT_TRUE(Stages::Modulate(m.head, 240, m.depth, m.rate, 48000.0, buffers.Pointers(),
                                     buffers.Pointers(), offsets.data(), 2, 1024));
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_EQ(m.head.modulationPhase, phase);
    for (int32_t k = 0; k < 1024; ++k)
        ASSERT_NEAR(buffers.data[1][k], 1024.0 + k - delay, 2e-3) << k;
}

// Depth 1 at the 48 kHz span of 240 swings the delay between 3 and 483 samples; the phase moves
// by n x w per block, kept below 2 pi.
TEST(YReverbGeneratorStagesTest, ModulationSwingsAcrossTheSpan)
{
    Modulation m;
    Set(m.depth, 1.0);
    Set(m.rate, 48000.0 / 1024.0 * 1.5);
    const double phase = m.head.modulationPhase;
    Buffers buffers(2, 1024);
    std::vector<double> offsets(1024);
    ASSERT_TRUE(Stages::Modulate(m.head, 240, m.depth, m.rate, 48000.0, buffers.Pointers(), buffers.Pointers(),
                                 offsets.data(), 2, 1024));
    EXPECT_NEAR(*std::min_element(offsets.begin(), offsets.end()), -480.0, 0.01);
    EXPECT_NEAR(*std::max_element(offsets.begin(), offsets.end()), 0.0, 0.01);
    EXPECT_NEAR(m.head.modulationPhase, std::fmod(phase + 3.0 * M_PI, 2.0 * M_PI), 1e-9);
    EXPECT_EQ(m.head.modulation[0].buffer.GetPosition(), 0); // 1,024 steps round a ring of 512
}

// The turn per sample is kept from block to block while the rate holds it: a new rate (and a new
// sample rate) turns by its own step from the next block on, as a first block at it would.
TEST(YReverbGeneratorStagesTest, ModulationTurnsByANewRateFromTheNextBlock)
{
    Modulation m;
    Set(m.depth, 1.0);
    Buffers buffers(2, 64);
    std::vector<double> offsets(64);
    const struct
    {
        double rate;
        double sampleRate;
    } blocks[] = {{2.0, 48000.0}, {2.0, 48000.0}, {5.0, 48000.0}, {5.0, 44100.0}, {2.0, 44100.0}};
    for (const auto& block : blocks)
    {
        SCOPED_TRACE(testing::Message() << block.rate << " Hz at " << block.sampleRate);
        Set(m.rate, block.rate);
        // The offsets a block computes from its phase and step alone.
        const double step = block.rate * 6.283185307179586 / block.sampleRate;
        const double turnCos = std::cos(step);
        const double turnSin = std::sin(step);
        double sine = std::sin(m.head.modulationPhase);
        double cosine = std::cos(m.head.modulationPhase);
        std::vector<double> expected(64);
        for (double& offset : expected)
        {
            offset = 240.0 * (sine - 1.0);
            const double nextSine = sine * turnCos + cosine * turnSin;
            cosine = cosine * turnCos - sine * turnSin;
            sine = nextSine;
        }
        ASSERT_TRUE(Stages::Modulate(m.head, 240, m.depth, m.rate, block.sampleRate, buffers.Pointers(),
                                     buffers.Pointers(), offsets.data(), 2, 64));
        EXPECT_EQ(offsets, expected);
    }
}

// The modulated read sample by sample, as the stage defines it: each input sample is read back at
// its read point (offset plus base) by cubic Hermite interpolation over the ring, then written.
void ReadPlainly(YReverbModulationRecord& record, const float* x, float* y, const double* offsets, int32_t n)
{
    const int32_t size = record.buffer.GetLength();
    float* ring = record.buffer.GetData();
    int32_t write = record.buffer.GetPosition();
    for (int32_t k = 0; k < n; ++k)
    {
        const double point = offsets[k] + record.baseReadOffset;
        const int32_t whole = int32_t(point);
        const float f = float(point - double(whole));
        const auto tap = [&](int32_t t) { return ring[(size + write + whole + t) & (size - 1)]; };
        const float ym1 = tap(-1), y0 = tap(0), y1 = tap(1), y2 = tap(2);
        const float sample = x[k];
        y[k] = y0 + f * ((y1 - ym1) * 0.5f +
                         f * (2.0f * y1 + ym1 + (-5.0f * y0 - y2 + f * (y2 - ym1 + 3.0f * (y0 - y1))) * 0.5f));
        ring[write] = sample;
        write = (write + 1) & (size - 1);
    }
    record.buffer.SetPosition(write);
}

// Whatever the block sizes, in place or not, at slow and very fast swings (at 192 kHz a fast full
// swing spreads a block's read points wider than the stage's straight copy of the taps) and with
// a read base other than Setup's (points ahead of the write point or more than a ring behind), the
// stage reads exactly what the plain sample-by-sample read gives.
TEST(YReverbGeneratorStagesTest, ModulationReadsExactlyThePlainReadAtAnyBlockSize)
{
    const struct
    {
        double sampleRate;
        double depth;
        double rate;
        bool inPlace;
        double base; // 0: Setup's
    } cases[] = {
        {48000.0, 0.147, 0.328, false, 0.0},
        {48000.0, 1.0, 3.0, true, 0.0},
        {44100.0, 0.6, 40.0, false, 0.0},
        {192000.0, 1.0, 150.0, true, 0.0},
        {48000.0, 1.0, 2.0, false, 600.0},
        {48000.0, 1.0, 2.0, true, 100.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, depth " << c.depth << ", rate " << c.rate << ", base " << c.base);
        const int32_t span = int32_t(c.sampleRate * 0.005);
        YReverbGeneratorHead head, plain;
        uint64_t seed = 0x27659335, plainSeed = seed;
        head.Setup(2, span, seed);
        plain.Setup(2, span, plainSeed);
        for (int32_t ch = 0; ch < 2 && c.base != 0.0; ++ch)
        {
            head.modulation[ch].baseReadOffset = c.base;
            plain.modulation[ch].baseReadOffset = c.base;
        }
        YPercentParameter depth, rate;
        Set(depth, c.depth);
        rate.property.SetRange(0.0, 1000.0);
        rate.property.Write(c.rate);
        rate.SyncAppliedValue();
        uint32_t state = 7;
        for (const int32_t n : {1, 7, 64, 1000, 1024, 300, 256, 257, 13})
        {
            SCOPED_TRACE(n);
            Buffers in(2, n), out(2, n), expected(2, n);
            for (int32_t ch = 0; ch < 2; ++ch)
                for (float& v : in.data[ch])
                {
                    state = state * 1664525u + 1013904223u;
                    v = float(int32_t(state)) * 4.656613e-10f;
                }
            std::vector<double> offsets(n);
            float* const* outputs = c.inPlace ? in.Pointers() : out.Pointers();
            for (int32_t ch = 0; ch < 2; ++ch)
                expected.data[ch] = in.data[ch];
            bool modulated = false;
            {
                test::YRealtimeChecker checker;
                modulated = Stages::Modulate(head, span, depth, rate, c.sampleRate, in.Pointers(), outputs,
                                             offsets.data(), 2, n);
                EXPECT_REALTIME_CLEAN(checker);
            }
            ASSERT_TRUE(modulated);
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                ReadPlainly(plain.modulation[ch], expected.data[ch].data(), expected.data[ch].data(), offsets.data(), n);
                ASSERT_EQ(Signal(outputs[ch], outputs[ch] + n), expected.data[ch]) << ch;
                ASSERT_EQ(head.modulation[ch].buffer.GetPosition(), plain.modulation[ch].buffer.GetPosition());
            }
        }
    }
}

TEST(YReverbGeneratorStagesTest, OutputStagePanoramaWideningPredelayAndInvert)
{
    StagePlugin stereo(2);
    StagePlugin mono(1);
    const struct
    {
        int32_t channels;
        double panorama;
        double widening;
        bool invert;
        float left;
        float right;
    } cases[] = {
        {2, 1.0, 0.0, false, 0.0f, 3.0f},
        {2, -1.0, 0.0, false, 3.0f, 0.0f},
        {2, 0.0, -1.0, false, 3.0f * 0.70710677f, 3.0f * 0.70710677f},
        {2, 0.0, 0.0, true, -1.0f, -2.0f},
        {1, 1.0, -1.0, false, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.panorama << " " << c.widening << " " << c.channels);
        YPercentParameter panorama, widening, predelay;
        Set(panorama, c.panorama);
        Set(widening, c.widening);
        Set(predelay, 0.0);
        YChannelDelay delays[2];
        Buffers buffers(c.channels, 32);
        std::fill(buffers.data[0].begin(), buffers.data[0].end(), 1.0f);
        if (c.channels > 1)
            std::fill(buffers.data[1].begin(), buffers.data[1].end(), 2.0f);
        Stages::ProcessOutput(c.channels == 2 ? stereo : mono, panorama, widening, predelay, c.invert, delays,
                              buffers.Pointers(), c.channels, 32, 48000.0);
        EXPECT_NEAR(buffers.data[0][31], c.left, 1e-6);
        if (c.channels > 1)
        {
            EXPECT_NEAR(buffers.data[1][31], c.right, 1e-6);
        }
        EXPECT_EQ(delays[0].GetLength(), 0);
    }
}

// 10 ms at 44.1 kHz is 441 samples on every channel; a predelay rounding to 0 leaves the delays
// neither fed nor read.
TEST(YReverbGeneratorStagesTest, OutputStagePredelay)
{
    StagePlugin plugin(2);
    YPercentParameter panorama, widening, predelay;
    Set(predelay, 0.01);
    YChannelDelay delays[2];
    Buffers buffers(2, 1024);
    buffers.data[0][0] = 1.0f;
    buffers.data[1][0] = -1.0f;
    Stages::ProcessOutput(plugin, panorama, widening, predelay, false, delays, buffers.Pointers(), 2, 1024, 44100.0);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(delays[c].GetLength(), 441);
        for (int32_t k = 0; k < 1024; ++k)
            ASSERT_EQ(buffers.data[c][k], k == 441 ? (c == 0 ? 1.0f : -1.0f) : 0.0f) << c << " " << k;
    }
    Set(predelay, 0.00001);
    const int32_t write = delays[0].GetWritePosition();
    buffers.data[0][3] = 0.5f;
    Stages::ProcessOutput(plugin, panorama, widening, predelay, false, delays, buffers.Pointers(), 2, 1024, 44100.0);
    EXPECT_EQ(buffers.data[0][3], 0.5f);
    EXPECT_EQ(delays[0].GetWritePosition(), write);
    EXPECT_EQ(delays[0].GetLength(), 441);
}

// The filter output of a block against the same kernel run over the designs the block should use.
Signal Filtered(const Signal& input, int32_t type, const std::vector<double>& logFrequencies, double q, double rate,
                YBiquadState& state)
{
    Signal output = input;
    const int32_t n = int32_t(input.size());
    const int32_t chunk = logFrequencies.size() == 1 ? n : Stages::kFilterChunk;
    for (size_t j = 0; j < logFrequencies.size(); ++j)
    {
        YBiquadSection section;
        section.SetFilter(type, 0.0, std::min(std::pow(10.0, logFrequencies[j]), 0.499 * rate), rate, q);
        const int32_t begin = int32_t(j) * chunk;
        YCascadeKernels::BiquadProcessFloat(section, state, output.data() + begin, output.data() + begin,
                                            std::min(chunk, n - begin));
    }
    return output;
}

TEST(YReverbGeneratorStagesTest, FilterCapsTheCutoffAndSpreadsAChangeOverTheBlock)
{
    Signal noise(100);
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = float(std::sin(double(k) * 1.3) * 0.5 + ((k * 7919) % 13) * 0.05 - 0.3);

    // 20 kHz at 32 kHz is designed at 15,968 Hz; one design serves the block.
    YPercentParameter frequency, q;
    Set(frequency, std::log10(20000.0));
    Set(q, 0.7);
    Buffers buffers(1, 100);
    buffers.data[0] = noise;
    YBiquadState state{}, reference{};
    YReverbFilterDesign design;
    Stages::ProcessFilter(frequency, q, 4, buffers.Pointers(), 1, 100, 32000.0, &state, design);
    EXPECT_EQ(buffers.data[0], Filtered(noise, 4, {std::log10(15968.0)}, 0.7, 32000.0, reference));
    // The next block with the same values runs the kept design: the same as a fresh one.
    buffers.data[0] = noise;
    Stages::ProcessFilter(frequency, q, 4, buffers.Pointers(), 1, 100, 32000.0, &state, design);
    EXPECT_EQ(buffers.data[0], Filtered(noise, 4, {std::log10(15968.0)}, 0.7, 32000.0, reference));
    // Another type or rate with the same values is designed anew.
    state = {};
    reference = {};
    buffers.data[0] = noise;
    Stages::ProcessFilter(frequency, q, 5, buffers.Pointers(), 1, 100, 44100.0, &state, design);
    EXPECT_EQ(buffers.data[0], Filtered(noise, 5, {std::log10(20000.0)}, 0.7, 44100.0, reference));

    // From 1 kHz to 10^3.5: designs at 3, 3.16, 3.32 and 3.48 over chunks of 32, 32, 32 and 4;
    // the next block uses the new value throughout.
    Set(frequency, 3.5);
    frequency.SetLastValue(3.0);
    state = {};
    reference = {};
    buffers.data[0] = noise;
    Stages::ProcessFilter(frequency, q, 5, buffers.Pointers(), 1, 100, 48000.0, &state, design);
    const double step = 0.5 * 32.0 / 100.0;
    EXPECT_EQ(buffers.data[0],
              Filtered(noise, 5, {3.0, 3.0 + step, 3.0 + step + step, 3.0 + step + step + step}, 0.7, 48000.0,
                       reference));
    EXPECT_EQ(frequency.GetLastValue(), 3.5);
    buffers.data[0] = noise;
    Stages::ProcessFilter(frequency, q, 5, buffers.Pointers(), 1, 100, 48000.0, &state, design);
    EXPECT_EQ(buffers.data[0], Filtered(noise, 5, {3.5}, 0.7, 48000.0, reference));
}

TEST(YReverbGeneratorStagesTest, FilterRunsEveryChannelAsItsOwnBlockWould)
{
    // Channels run two at a time: each must keep its own state and samples, the odd last one
    // too, over a block whose design stands still and one whose cut-off moves.
    constexpr int32_t kChannels = 3;
    constexpr int32_t kSamples = 70;
    std::vector<Signal> inputs(kChannels, Signal(kSamples));
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t k = 0; k < kSamples; ++k)
            inputs[c][k] = float(std::sin(double(k) * (0.7 + 0.4 * c)) * 0.5 + ((k * (c + 3)) % 11) * 0.04 - 0.2);
    YPercentParameter frequency, q;
    Set(frequency, 3.2);
    Set(q, 0.9);
    Buffers buffers(kChannels, kSamples);
    YBiquadState states[kChannels]{}, references[kChannels]{};
    YReverbFilterDesign design;
    struct Block
    {
        double from, to;
    };
    for (const Block block : {Block{3.2, 3.2}, Block{3.2, 3.9}, Block{3.9, 3.9}})
    {
        SCOPED_TRACE(block.to);
        Set(frequency, block.to);
        frequency.SetLastValue(block.from);
        buffers.data = inputs;
        {
            test::YRealtimeChecker checker;
            Stages::ProcessFilter(frequency, q, 4, buffers.Pointers(), kChannels, kSamples, 48000.0, states, design);
            EXPECT_REALTIME_CLEAN(checker);
        }
        std::vector<double> designs{block.from};
        if (block.from != block.to)
            for (int32_t j = 1; j * Stages::kFilterChunk < kSamples; ++j)
                designs.push_back(designs.back() + (block.to - block.from) * Stages::kFilterChunk / kSamples);
        for (int32_t c = 0; c < kChannels; ++c)
        {
            SCOPED_TRACE(c);
            EXPECT_EQ(buffers.data[c], Filtered(inputs[c], 4, designs, 0.9, 48000.0, references[c]));
        }
    }
}

} // namespace
} // namespace reverb_generator_stages_test
} // namespace corvale
