#include "processors/reverb/YEarlyReflectionRenderer.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace corvale
{
namespace
{

using Renderer = YEarlyReflectionRenderer;
using Signal = std::vector<float>;

constexpr double kRate = 48000.0;

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

struct Generator
{
    explicit Generator(int32_t channels = 2)
    {
        uint64_t seed = 0x27659335;
        g->Setup(channels, 240, seed);
        Set(g->complexity, 1.0);
        Set(g->length, 0.01);
        Set(g->decay, 0.0);
        Set(g->deform, 0.0);
    }
    void Mode(int32_t mode) { g->mode.property.Write(mode); }
    void Tap(int32_t set, int32_t tap, double time, double level)
    {
        Set(g->Time(set, tap), time);
        Set(g->Level(set, tap), level);
    }
    std::unique_ptr<YReverbEarlyGenerator> g = std::make_unique<YReverbEarlyGenerator>();
};

// Renders the channels' signals through the generator in blocks of the given sizes (repeated).
std::vector<Signal> RenderBlocks(YReverbEarlyGenerator& generator, const std::vector<Signal>& in,
                                 const std::vector<int32_t>& blocks, double* factor = nullptr)
{
    const int32_t channels = int32_t(in.size());
    const int32_t total = int32_t(in[0].size());
    std::vector<Signal> out(channels, Signal(total));
    Signal chunk(Renderer::kMaxBlock);
    std::vector<const float*> inputs(channels);
    std::vector<float*> outputs(channels);
    for (int32_t done = 0, b = 0; done < total; ++b)
    {
        const int32_t n = std::min(blocks[b % blocks.size()], total - done);
        for (int32_t c = 0; c < channels; ++c)
        {
            inputs[c] = in[c].data() + done;
            outputs[c] = out[c].data() + done;
        }
        const double f = Renderer::Render(generator, inputs.data(), outputs.data(), channels, n, kRate, chunk.data());
        if (factor != nullptr)
            *factor = f;
        done += n;
    }
    return out;
}

// A delay line of the reference recursions: the whole history, read d samples back.
struct Line
{
    int32_t d = 1;
    Signal written;
    float Delayed() const
    {
        const int64_t t = int64_t(written.size()) - d;
        return t >= 0 ? written[t] : 0.0f;
    }
};

// The structures written sample by sample from their definitions, for one channel.
Signal Reference(int32_t mode, const Renderer::YTaps& taps, const Signal& x)
{
    const int32_t T = taps.count;
    const int32_t n = int32_t(x.size());
    std::vector<Line> lines(T);
    std::vector<float> g(taps.gains, taps.gains + T);
    for (int32_t i = 0; i < T; ++i)
        lines[i].d = taps.delays[i];
    Signal y(n, 0.0f);
    if (mode == 3 || mode == 4)
        for (float& gain : g)
            gain *= 0.9f;
    if (mode == 5)
        for (float& gain : g)
            gain = gain < 0.0f ? -0.5f : 0.5f;
    switch (mode)
    {
    case 0:
        for (int32_t t = 0; t < n; ++t)
            for (int32_t i = 0; i < T; ++i)
                y[t] += t >= taps.delays[i] ? g[i] * x[t - taps.delays[i]] : 0.0f;
        break;
    case 1:
        y = x;
        for (int32_t i = 0; i < T; ++i)
            for (int32_t t = 0; t < n; ++t)
            {
                const float a = 0.5f * g[i], vd = lines[i].Delayed();
                const float v = y[t] - a * vd;
                y[t] = a * v + vd;
                lines[i].written.push_back(v);
            }
        break;
    case 2:
    case 3:
        for (int32_t t = 0; t < n; ++t)
            for (int32_t i = 0; i < T; ++i)
            {
                const float vd = lines[i].Delayed();
                if (mode == 2)
                {
                    const float a = 0.5f * g[i];
                    const float v = x[t] - a * vd;
                    y[t] += a * v + vd;
                    lines[i].written.push_back(v);
                }
                else
                {
                    y[t] += g[i] * vd;
                    lines[i].written.push_back(x[t] + g[i] * vd);
                }
            }
        break;
    case 4:
        for (int32_t t = 0; t < n; ++t)
        {
            std::vector<float> f(T);
            for (int32_t i = 0; i < T; ++i)
            {
                const float o = g[i] * lines[i].Delayed();
                f[i] = x[t] + o;
                y[t] += o;
            }
            for (int32_t i = 0; i < T; ++i)
                lines[i].written.push_back(f[(i + T - 1) % T]);
        }
        break;
    case 5:
        for (int32_t t = 0; t < n; ++t)
        {
            std::vector<float> f(T);
            float a = x[t];
            for (int32_t i = 0; i < T; ++i)
            {
                const float vd = lines[i].Delayed();
                a = a - g[i] * vd;
                f[i] = a;
                a = g[i] * a + vd;
            }
            y[t] = a;
            for (int32_t i = 0; i < T; ++i)
            {
                const int32_t source = i == 0 ? 0 : (i == T - 1 ? 1 : i + 1);
                lines[i].written.push_back(f[source]);
            }
        }
        break;
    case 6:
    {
        const float a0 = 0.5f * g[0];
        const float k = float(1.0 / std::max(std::sqrt(1.0 / (1.0 - double(a0) * a0) - 1.0), 1e-10));
        for (int32_t t = 0; t < n; ++t)
        {
            const float o = a0 * lines[0].Delayed();
            lines[0].written.push_back(x[t] + o);
            y[t] = o * k;
        }
        for (int32_t i = 1; i < T; ++i)
        {
            const float a = 0.5f * g[i], s = float(std::sqrt(1.0 - double(a) * a));
            for (int32_t t = 0; t < n; ++t)
            {
                const float v = a * lines[i].Delayed() + y[t];
                lines[i].written.push_back(v);
                y[t] = v * s;
            }
        }
        break;
    }
    }
    return y;
}

Signal Noise(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Signal s(n);
    for (float& v : s)
        v = value(random);
    // Silence after the first half shows the tails.
    std::fill(s.begin() + n / 2, s.end(), 0.0f);
    return s;
}

void ExpectClose(const Signal& actual, const Signal& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t t = 0; t < actual.size(); ++t)
        ASSERT_NEAR(actual[t], expected[t], 2e-5 * (1.0 + std::fabs(expected[t]))) << "sample " << t;
}

TEST(YEarlyReflectionRendererTest, TapsFollowComplexityDeformAndDecay)
{
    Generator gen;
    for (int32_t i = 0; i < 64; ++i)
        gen.Tap(0, i, 0.5, 0.8);
    Renderer::YTaps taps;

    Set(gen.g->complexity, 2.5);
    Renderer::ComputeTaps(*gen.g, 0, kRate, taps);
    ASSERT_EQ(taps.count, 3);
    EXPECT_FLOAT_EQ(taps.gains[0], 0.8f);
    EXPECT_FLOAT_EQ(taps.gains[1], 0.8f);
    EXPECT_FLOAT_EQ(taps.gains[2], 0.4f);
    EXPECT_EQ(taps.delays[0], 240);

    Set(gen.g->complexity, 63.2);
    Renderer::ComputeTaps(*gen.g, 0, kRate, taps);
    ASSERT_EQ(taps.count, 64);
    EXPECT_NEAR(taps.gains[63], 0.2f * 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(taps.gains[62], 0.8f);
    Set(gen.g->complexity, 64.0);
    Renderer::ComputeTaps(*gen.g, 0, kRate, taps);
    EXPECT_EQ(taps.count, 64);
    EXPECT_FLOAT_EQ(taps.gains[63], 0.8f);

    // Deform moves times by the power 4^-deform; below 1e-10 the times stay.
    Set(gen.g->complexity, 1.0);
    const struct
    {
        double deform;
        int32_t delay;
    } deforms[] = {{1.0, int32_t(std::lround(std::pow(0.5, 0.25) * 480))}, {-1.0, 30}, {5e-11, 240}, {-5e-11, 240}};
    for (const auto& c : deforms)
    {
        Set(gen.g->deform, c.deform);
        Renderer::ComputeTaps(*gen.g, 0, kRate, taps);
        EXPECT_EQ(taps.delays[0], c.delay) << c.deform;
    }
    Set(gen.g->deform, 0.0);

    // Decay in decibels over the tap's time.
    const struct
    {
        double decay;
        double time;
        double decibels;
    } decays[] = {{-12.0, 0.5, -6.0}, {12.0, 0.5, -6.0}, {12.0, 1.0, 0.0}, {12.0, 0.0, -12.0}, {-12.0, 1.0, -12.0},
                  {5e-11, 0.5, 0.0}, {-5e-11, 0.5, 0.0}};
    for (const auto& c : decays)
    {
        Set(gen.g->decay, c.decay);
        gen.Tap(0, 0, c.time, 1.0);
        Renderer::ComputeTaps(*gen.g, 0, kRate, taps);
        EXPECT_NEAR(20.0 * std::log10(taps.gains[0]), c.decibels, 1e-5) << c.decay << " " << c.time;
    }

    // A time of 0 still delays by one sample; set 1 is read for the odd channels' taps.
    gen.Tap(1, 0, 0.0, -1.0);
    Set(gen.g->decay, 0.0);
    Renderer::ComputeTaps(*gen.g, 1, kRate, taps);
    EXPECT_EQ(taps.delays[0], 1);
    EXPECT_FLOAT_EQ(taps.gains[0], -1.0f);
}

// The taps a block takes through the generator's cache are those computed afresh, also right after
// any value they depend on moved.
TEST(YEarlyReflectionRendererTest, CachedTapsFollowEveryValueTheyDependOn)
{
    const struct
    {
        const char* name;
        std::function<void(Generator&, double& rate)> change;
    } changes[] = {
        {"nothing", [](Generator&, double&) {}},
        {"complexity", [](Generator& gen, double&) { Set(gen.g->complexity, 3.5); }},
        {"length", [](Generator& gen, double&) { Set(gen.g->length, 0.02); }},
        {"decay", [](Generator& gen, double&) { Set(gen.g->decay, -9.0); }},
        {"deform", [](Generator& gen, double&) { Set(gen.g->deform, 0.5); }},
        {"last tap time", [](Generator& gen, double&) { Set(gen.g->Time(0, 4), 0.25); }},
        {"first tap level", [](Generator& gen, double&) { Set(gen.g->Level(0, 0), -0.1); }},
        // Host automation and the apply step of a changed parameter write the applied value so.
        {"set 1 tap time applied", [](Generator& gen, double&) { gen.g->Time(1, 2).ApplyNormalizedValue(0.75); }},
        {"set 1 tap level applied", [](Generator& gen, double&) { gen.g->Level(1, 0).ApplyNormalizedValue(0.2); }},
        {"sample rate", [](Generator&, double& rate) { rate = 96000.0; }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        Generator gen;
        Set(gen.g->complexity, 5.0);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 6; ++i)
                gen.Tap(s, i, 0.1 * (i + 1) + 0.05 * s, 0.9 - 0.3 * i);
        double rate = kRate;
        Renderer::YTaps cached;
        for (int32_t set = 0; set < 2; ++set)
            cached = Renderer::CurrentTaps(*gen.g, set, rate);
        c.change(gen, rate);
        for (int32_t set = 0; set < 2; ++set)
        {
            Renderer::YTaps fresh;
            Renderer::ComputeTaps(*gen.g, set, rate, fresh);
            cached = Renderer::CurrentTaps(*gen.g, set, rate);
            ASSERT_EQ(cached.count, fresh.count);
            for (int32_t i = 0; i < fresh.count; ++i)
            {
                EXPECT_EQ(cached.delays[i], fresh.delays[i]) << set << " " << i;
                EXPECT_EQ(cached.gains[i], fresh.gains[i]) << set << " " << i;
            }
        }
    }
}

// Two channels with different tap sets, a tap at time 0 (one sample), the last tap faded, through
// blocks of uneven sizes: each mode's output matches its recursion written sample by sample, with
// six taps and with a single one.
TEST(YEarlyReflectionRendererTest, EveryModeMatchesItsReferenceRecursion)
{
    const char* names[] = {"Direct", "Diffuser", "Room", "Reverb 1", "Reverb 2", "Canyon", "Ringer"};
    const std::vector<int32_t> blocks = {37, 256, 1, 1024, 300, 64};
    const int32_t total = 6000;
    for (double complexity : {5.6, 1.0})
        for (bool monophonic : {false, true})
            for (int32_t mode = 0; mode < 7; ++mode)
            {
                SCOPED_TRACE(testing::Message()
                             << names[mode] << (monophonic ? " mono" : "") << " complexity " << complexity);
                Generator gen;
                gen.Mode(mode);
                gen.g->monophonic.Write(monophonic);
                Set(gen.g->complexity, complexity);
                Set(gen.g->decay, -6.0);
                const double times[2][6] = {{0.3, 0.0, 0.71, 0.05, 1.0, 0.42},
                                            {0.9, 0.13, 0.2, 0.0, 0.66, 0.5}};
                const double levels[2][6] = {{0.9, -0.6, 0.4, 1.0, -0.3, 0.8},
                                             {-1.0, 0.5, 0.7, -0.2, 0.35, 0.6}};
                for (int32_t s = 0; s < 2; ++s)
                    for (int32_t i = 0; i < 6; ++i)
                        gen.Tap(s, i, times[s][i], levels[s][i]);
                const std::vector<Signal> in = {Noise(total, 1), Noise(total, 2)};
                const std::vector<Signal> out = RenderBlocks(*gen.g, in, blocks);
                for (int32_t c = 0; c < 2; ++c)
                {
                    Renderer::YTaps taps;
                    Renderer::ComputeTaps(*gen.g, monophonic ? 0 : c, kRate, taps);
                    ASSERT_EQ(taps.count, complexity > 1.0 ? 6 : 1);
                    ExpectClose(out[c], Reference(mode, taps, in[c]));
                }
            }
}

TEST(YEarlyReflectionRendererTest, DirectTapRunsMatchTheReference)
{
    // A whole set of taps: each run of taps between those whose stretch wraps the ring added in
    // one pass, the wrapping ones on their own, over blocks that move the wrap point across the
    // taps.
    const std::vector<int32_t> blocks = {37, 256, 1, 1024, 300, 64, 5};
    const int32_t total = 9000;
    const int32_t count = Renderer::kMaxTaps;
    Generator gen;
    gen.Mode(Renderer::kDirect);
    Set(gen.g->complexity, count - 0.5);
    Set(gen.g->decay, -3.0);
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t i = 0; i < count; ++i)
            gen.Tap(s, i, std::fmod(0.37 * i + 0.11 * s, 1.0), i % 3 == 1 ? -0.8 : 0.6 + 0.01 * i);
    gen.Tap(0, 5, 1.0, 0.9);
    gen.Tap(1, 9, 0.0, -0.7);
    const std::vector<Signal> in = {Noise(total, 3), Noise(total, 4)};
    const std::vector<Signal> out = RenderBlocks(*gen.g, in, blocks);
    for (int32_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        Renderer::YTaps taps;
        Renderer::ComputeTaps(*gen.g, c, kRate, taps);
        ASSERT_EQ(taps.count, count);
        ExpectClose(out[c], Reference(Renderer::kDirect, taps, in[c]));
    }
}

TEST(YEarlyReflectionRendererTest, ChannelsRenderedAreThoseEveryLineOfTheLastSetUpHas)
{
    const std::vector<int32_t> blocks = {64, 37, 256};
    const int32_t total = 2000;
    const std::vector<Signal> in = {Noise(total, 5), Noise(total, 6)};
    for (int32_t mode : {Renderer::kDirect, Renderer::kRoom})
    {
        SCOPED_TRACE(mode);
        Generator fresh(2);
        fresh.Mode(mode);
        const std::vector<Signal> expected = RenderBlocks(*fresh.g, in, blocks);
        // Set up for one channel, then again for two: both channels sound as a fresh generator's.
        Generator again(1);
        uint64_t seed = 0x27659335;
        again.g->Setup(2, 240, seed);
        again.Mode(mode);
        const std::vector<Signal> out = RenderBlocks(*again.g, in, blocks);
        EXPECT_EQ(out, expected);
        // A set-up left part way, one tap entry holding a single channel: only channel 0 is
        // rendered, the other output is left as it was.
        Generator partial(2);
        partial.Mode(mode);
        partial.g->tapLines[40].SetCount(1);
        partial.g->lineChannels = -1;
        const std::vector<Signal> left = RenderBlocks(*partial.g, in, blocks);
        EXPECT_EQ(left[0], expected[0]);
        EXPECT_EQ(left[1], Signal(total, 0.0f));
    }
}

TEST(YEarlyReflectionRendererTest, FactorsPerMode)
{
    const double levels[3] = {0.5, -0.8, 0.6};
    double squares = 0.0, combs = 0.0;
    for (double level : levels)
    {
        const double g = double(float(level));
        squares += double(float(g * g));
        const double scaled = double(float(level) * 0.9f);
        combs += 1.0 / (1.0 - scaled * scaled) - 1.0;
    }
    const double expected[7] = {1.0 / std::sqrt(squares), 1.0, 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(combs),
                                1.0 / std::sqrt(combs), 1.0, 1.0};
    for (int32_t mode = 0; mode < 7; ++mode)
    {
        Generator gen;
        gen.Mode(mode);
        Set(gen.g->complexity, 3.0);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 3; ++i)
                gen.Tap(s, i, 0.1 * (i + 1), levels[i]);
        double factor = 0.0;
        RenderBlocks(*gen.g, {Signal(128), Signal(128)}, {128}, &factor);
        EXPECT_NEAR(factor, expected[mode], 1e-6 * expected[mode]) << mode;

        // All-zero levels: the factor would pass 10,000 and becomes 1.
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 3; ++i)
                gen.Tap(s, i, 0.1, 0.0);
        RenderBlocks(*gen.g, {Signal(128), Signal(128)}, {128}, &factor);
        EXPECT_EQ(factor, mode == 2 ? 1.0 / std::sqrt(3.0) : 1.0) << mode;
    }
}

TEST(YEarlyReflectionRendererTest, CanyonCoefficientsAreHalfWithTheLevelsSign)
{
    for (double level : {0.3, -0.7, 0.0})
    {
        Generator gen(1);
        gen.Mode(5);
        gen.Tap(0, 0, 0.5, level); // 240 samples
        Signal impulse(1024, 0.0f);
        impulse[0] = 1.0f;
        const Signal y = RenderBlocks(*gen.g, {impulse}, {1024})[0];
        const float g = level < 0.0 ? -0.5f : 0.5f;
        EXPECT_FLOAT_EQ(y[0], g) << level;
        EXPECT_FLOAT_EQ(y[240], 1.0f - g * g) << level;
        EXPECT_EQ(y[1], 0.0f);
    }
}

// Room to Direct: every line starts empty, so the output is silent up to the shortest delay;
// back to Room the allpasses start empty too and only their direct parts sound at first.
TEST(YEarlyReflectionRendererTest, ModeChangeEmptiesTheLines)
{
    Generator gen(1);
    gen.Mode(2);
    Set(gen.g->complexity, 2.0);
    gen.Tap(0, 0, 0.2, 0.8); // 96 samples
    gen.Tap(0, 1, 0.5, -0.4); // 240 samples
    Signal ones(512, 1.0f);
    RenderBlocks(*gen.g, {ones}, {512});
    EXPECT_GT(gen.g->tapLines[0][0].GetStorageCount(), 0);

    gen.Mode(0);
    Signal y = RenderBlocks(*gen.g, {ones}, {512})[0];
    EXPECT_EQ(gen.g->lastMode, 0);
    EXPECT_EQ(gen.g->tapLines[0][0].GetStorageCount(), 0);
    EXPECT_EQ(gen.g->tapLines[1][0].GetStorageCount(), 0);
    for (int32_t t = 0; t < 96; ++t)
        ASSERT_EQ(y[t], 0.0f) << t;
    EXPECT_FLOAT_EQ(y[96], 0.8f);
    EXPECT_FLOAT_EQ(y[300], 0.4f);

    gen.Mode(2);
    y = RenderBlocks(*gen.g, {ones}, {64})[0];
    EXPECT_EQ(gen.g->directRings[0].ring.GetStorageCount(), 0);
    for (int32_t t = 0; t < 64; ++t)
        ASSERT_FLOAT_EQ(y[t], 0.5f * 0.8f + 0.5f * -0.4f) << t;
}

// After a set-up for real time a mode change allocates nothing in the blocks: the lines come from
// the task scheduler. A mode left again before its lines came is never heard: its lines are
// handed back and the last mode's are made. The lines taken are fresh, the ones in use sized for
// the taps, as those the block would have grown.
TEST(YEarlyReflectionRendererTest, AModeLeftBeforeItsLinesCameIsNeverHeard)
{
    Generator gen;
    gen.Mode(0);
    Set(gen.g->complexity, 2.0);
    for (int32_t s = 0; s < 2; ++s)
    {
        gen.Tap(s, 0, 0.2 + 0.1 * s, 0.8); // 96 / 144 samples
        gen.Tap(s, 1, 0.5, -0.4);          // 240 samples
    }
    Renderer::SizeLines(*gen.g, 2, kRate);
    Signal a = Noise(256, 7), b = Noise(256, 8), ya(256), yb(256), chunk(256);
    const float* in[2] = {a.data(), b.data()};
    float* out[2] = {ya.data(), yb.data()};
    test::YRealtimeChecker checker;
    const auto block = [&] {
        Renderer::Render(*gen.g, in, out, 2, 256, kRate, chunk.data());
        test::YRealtimeChecker::YPause pause;
        gen.g->modeLines.WaitForBuild();
    };
    block();
    gen.Mode(2);
    Renderer::Render(*gen.g, in, out, 2, 256, kRate, chunk.data());
    gen.Mode(5);
    block();
    EXPECT_NE(gen.g->lastMode, 2);
    block();
    block();
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_EQ(gen.g->lastMode, 5);
    EXPECT_EQ(gen.g->directRings[0].ring.GetStorageCount(), 0);
    EXPECT_EQ(gen.g->tapLines[0][0].GetLength(), 96);
    EXPECT_EQ(gen.g->tapLines[0][1].GetLength(), 144);
    EXPECT_EQ(gen.g->tapLines[1][1].GetLength(), 240);
    EXPECT_EQ(gen.g->tapLines[2][0].GetStorageCount(), 0);
}

// Lines past the taps in use keep their content and position.
TEST(YEarlyReflectionRendererTest, LinesPastTheTapsInUseStayUntouched)
{
    Generator gen(1);
    gen.Mode(1);
    Set(gen.g->complexity, 3.0);
    for (int32_t i = 0; i < 3; ++i)
        gen.Tap(0, i, 0.1 * (i + 1), 0.5);
    RenderBlocks(*gen.g, {Noise(1000, 3)}, {250});
    const YDelayLine& third = gen.g->tapLines[2][0];
    const std::vector<float> before(third.GetData(), third.GetData() + third.GetLength());
    const int32_t position = third.GetPosition();
    Set(gen.g->complexity, 2.0);
    RenderBlocks(*gen.g, {Noise(1000, 4)}, {250});
    EXPECT_EQ(third.GetPosition(), position);
    EXPECT_EQ(std::vector<float>(third.GetData(), third.GetData() + third.GetLength()), before);
}

// After SizeLines (the set-up) the blocks allocate nothing and find their taps computed, in every
// mode.
TEST(YEarlyReflectionRendererTest, SizedLinesRenderWithoutAllocation)
{
    for (int32_t mode = 0; mode < 7; ++mode)
    {
        Generator gen;
        gen.Mode(mode);
        Set(gen.g->complexity, 64.0);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 64; ++i)
                gen.Tap(s, i, (i + 1 + s) / 66.0, (i % 2 ? -0.9 : 0.9));
        Renderer::SizeLines(*gen.g, 2, kRate);
        for (int32_t s = 0; s < 2; ++s)
        {
            Renderer::YTaps fresh;
            Renderer::ComputeTaps(*gen.g, s, kRate, fresh);
            const auto& cache = gen.g->tapCache[s];
            ASSERT_TRUE(cache.valid) << mode;
            ASSERT_EQ(cache.taps.count, fresh.count) << mode;
            EXPECT_EQ(cache.taps.delays[fresh.count - 1], fresh.delays[fresh.count - 1]) << mode;
        }
        Signal a = Noise(1024, 5), b = Noise(1024, 6), ya(1024), yb(1024), chunk(1024);
        const float* in[2] = {a.data(), b.data()};
        float* out[2] = {ya.data(), yb.data()};
        test::YRealtimeChecker checker;
        for (int32_t block = 0; block < 8; ++block)
            Renderer::Render(*gen.g, in, out, 2, block % 2 ? 1024 : 333, kRate, chunk.data());
        EXPECT_REALTIME_CLEAN(checker) << mode;
        for (float v : ya)
            ASSERT_TRUE(std::isfinite(v)) << mode;
    }
}

// In real time a line that must grow in the block takes storage made on the task scheduler: the
// "Length" moved up, the "Complexity" raised and a tap moved later allocate nothing in the blocks.
// The block of the move keeps the lengths the lines' storage holds, so it sounds as the settings
// before the move (but for the "Direct" taps past the ring, left out); from the next block on,
// once the storage came, it sounds to the bit as a generator that grew its lines in the block a
// block later: the lines keep their content.
TEST(YEarlyReflectionRendererTest, LinesThatMustGrowInRealTimeTakeStorageMadeOffTheAudioThread)
{
    enum Move
    {
        kLength,
        kComplexity,
        kTapTime,
    };
    constexpr int32_t kBlock = 256;
    constexpr int32_t kBlocks = 10;
    constexpr int32_t kMoveAt = 3;
    const auto shape = [](Generator& gen, int32_t mode) {
        gen.Mode(mode);
        Set(gen.g->complexity, 8.0);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 16; ++i)
                gen.Tap(s, i, (i + 1 + 0.5 * s) / 20.0, i % 2 ? -0.7 : 0.6); // 24..396 samples
    };
    const auto move = [](Generator& gen, Move what) {
        if (what == kLength)
            Set(gen.g->length, 0.05); // five times as long: past the storage's capacity
        else if (what == kComplexity)
            Set(gen.g->complexity, 12.0); // taps 8..11, whose lines hold no storage
        else
            for (int32_t s = 0; s < 2; ++s)
                Set(gen.g->Time(s, 2), 0.95); // 72 or 84 samples to 456
    };
    struct Case
    {
        int32_t mode;
        Move what;
    };
    std::vector<Case> cases = {{Renderer::kDirect, kLength}};
    for (int32_t mode = Renderer::kDiffuser; mode <= Renderer::kRinger; ++mode)
        for (const Move what : {kLength, kComplexity, kTapTime})
            cases.push_back({mode, what});
    const Signal left = Noise(kBlock * kBlocks, 11), right = Noise(kBlock * kBlocks, 12);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", move " << int32_t(c.what));
        Generator played, grown;
        shape(played, c.mode);
        shape(grown, c.mode);
        Renderer::SizeLines(*played.g, 2, kRate);
        Renderer::SizeLines(*grown.g, 2, kRate, false);
        std::vector<Signal> outPlayed(2, Signal(left.size())), outGrown(2, Signal(left.size()));
        Signal chunk(kBlock);
        test::YRealtimeChecker checker;
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            const float* in[2] = {left.data() + b * kBlock, right.data() + b * kBlock};
            float* yPlayed[2] = {outPlayed[0].data() + b * kBlock, outPlayed[1].data() + b * kBlock};
            float* yGrown[2] = {outGrown[0].data() + b * kBlock, outGrown[1].data() + b * kBlock};
            {
                test::YRealtimeChecker::YPause pause;
                if (b == kMoveAt)
                    move(played, c.what);
                if (b == kMoveAt + 1)
                    move(grown, c.what);
            }
            const double factor = Renderer::Render(*played.g, in, yPlayed, 2, kBlock, kRate, chunk.data());
            test::YRealtimeChecker::YPause pause;
            EXPECT_EQ(factor, Renderer::Render(*grown.g, in, yGrown, 2, kBlock, kRate, chunk.data())) << b;
            played.g->lineGrowth.WaitForBuild();
        }
        EXPECT_REALTIME_CLEAN(checker);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            for (const float v : outPlayed[size_t(ch)])
                ASSERT_TRUE(std::isfinite(v));
            for (int32_t b = 0; b < kBlocks; ++b)
            {
                if (c.mode == Renderer::kDirect && b == kMoveAt)
                    continue;
                const auto at = [&](const Signal& s) {
                    return Signal(s.begin() + b * kBlock, s.begin() + (b + 1) * kBlock);
                };
                ASSERT_EQ(at(outPlayed[size_t(ch)]), at(outGrown[size_t(ch)]))
                    << "channel " << ch << ", block " << b;
            }
            EXPECT_EQ(played.g->directRings[ch].ring.GetLength(), grown.g->directRings[ch].ring.GetLength());
            for (int32_t i = 0; i < 12; ++i)
                EXPECT_EQ(played.g->tapLines[i][ch].GetLength(), grown.g->tapLines[i][ch].GetLength()) << i;
        }
    }
}

} // namespace
} // namespace corvale
