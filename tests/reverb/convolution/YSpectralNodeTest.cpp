#include "reverb/ReverbTestSupport.h"

#include "core/numbers/YRandomGenerator.h"
#include "dsp/filters/YBiquad.h"
#include "reverb/convolution/YSpectralNode.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace spectral_node_test
{

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

YSpectralNode& Spectral(TreeFixture& tree)
{
    return dynamic_cast<YSpectralNode&>(*tree.root);
}

YNodeSettings Settings(double rate, double decaySeconds = 2.0)
{
    YNodeSettings s = TreeFixture::DefaultSettings();
    s.sampleRate = rate;
    s.decayTimeSeconds = decaySeconds;
    return s;
}

double Fall(double frames)
{
    return std::exp(std::log(0.001) / frames);
}

double Rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

} // namespace

// The frame size argument becomes a power of two in 64 .. 16384; attack and hold are limited to
// 0 .. 10 and multiplied by 10.
TEST(YSpectralNode, Arguments)
{
    struct Case
    {
        const char* text;
        int32_t frame;
        double attack;
        double hold;
    };
    const Case cases[] = {
        {"spectral", 1024, 0.1, 0.0},
        {"spectral(512;0.02;0)", 512, 0.2, 0.0},
        {"spectral(100)", 128, 0.1, 0.0},
        {"spectral(20)", 64, 0.1, 0.0},
        {"spectral(40000)", 16384, 0.1, 0.0},
        {"spectral(x;1)", 64, 10.0, 0.0},
        {"spectral(1024;20;-1)", 1024, 100.0, 0.0},
        {"spectral(1024;;0.5)", 1024, 0.1, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        YSpectralNode& node = Spectral(tree);
        EXPECT_EQ(node.GetFrameSizeSetting(), c.frame);
        EXPECT_DOUBLE_EQ(node.GetAttackSeconds(), c.attack);
        EXPECT_DOUBLE_EQ(node.GetHoldSeconds(), c.hold);
    }
}

// The frame follows the rate to the nearest power of two; without a usable rate the node passes
// its input through.
TEST(YSpectralNode, FrameFollowsTheRate)
{
    struct Case
    {
        const char* text;
        double rate;
        int32_t frame;
    };
    const Case cases[] = {
        {"spectral(512)", 48000.0, 512}, {"spectral", 44100.0, 1024}, {"spectral", 96000.0, 2048},
        {"spectral", 32000.0, 512},      {"spectral(64)", 4000.0, 4}, {"spectral(64)", 2000.0, 0},
        {"spectral", 0.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        TreeFixture tree(c.text, 1, Settings(c.rate));
        EXPECT_EQ(Spectral(tree).GetFrameSize(0), c.frame);
        if (c.frame > 0)
        {
            EXPECT_EQ(Spectral(tree).GetWorker(0).GetHop(), c.frame / 4);
        }
    }
    TreeFixture still("spectral", 1, Settings(0.0));
    const std::vector<float> x = Noise(500);
    EXPECT_EQ(still.Run(x), x);
}

// Attack and hold are per-frame factors of a 60 dB fall over their times; the release follows the
// decay time, scaled per bin by the shelves' responses, each shelf with three times its gain.
TEST(YSpectralNode, BinCoefficients)
{
    TreeFixture plain("spectral(512;0.02;0)", 1, Settings(48000.0, 2.0));
    const auto& k = Spectral(plain).GetCoefficients();
    ASSERT_EQ(k.Count(), 256);
    const double framesPerSecond = 48000.0 / 128.0;
    for (int32_t j : {0, 10, 255})
    {
        EXPECT_NEAR(k[j].attack, Fall(0.2 * framesPerSecond), 1e-12);
        EXPECT_EQ(k[j].hold, 0.0);
        EXPECT_NEAR(k[j].release, Fall(2.0 * framesPerSecond), 1e-12);
    }

    YNodeSettings shelved = Settings(48000.0, 2.0);
    shelved.lowShelfOn = true;
    shelved.lowShelfGainDb = 2.0;
    shelved.lowShelfFrequency = 300.0;
    shelved.lowShelfQ = 0.7;
    TreeFixture low("spectral(512;0;1)", 1, shelved);
    const auto& s = Spectral(low).GetCoefficients();
    YBiquad shelf;
    shelf.SetFilter(kBiquadLowShelf, 6.0, 300.0, 48000.0, 0.7);
    for (int32_t j : {0, 2, 100})
    {
        SCOPED_TRACE(j);
        const double w = 2.0 * std::numbers::pi * j / 512.0;
        const std::complex<double> z1 = std::polar(1.0, -w);
        const double gain = std::abs((shelf.b0 + shelf.b1 * z1 + shelf.b2 * z1 * z1) /
                                     (1.0 - shelf.a1 * z1 - shelf.a2 * z1 * z1));
        EXPECT_NEAR(s[j].release, Fall(2.0 * gain * framesPerSecond), 1e-12);
        EXPECT_EQ(s[j].attack, 0.0);
        EXPECT_NEAR(s[j].hold, Fall(10.0 * framesPerSecond), 1e-12);
    }
    // +6 dB at 0 Hz doubles the decay time there; high bins keep it.
    EXPECT_NEAR(std::log(s[0].release) / std::log(k[0].release), 1.0 / std::pow(10.0, 6.0 / 20.0), 1e-9);
    EXPECT_NEAR(s[200].release, k[200].release, 1e-6);

    // A negative decay time from a broken setting holds the magnitude instead of letting it grow.
    TreeFixture broken("spectral", 1, Settings(48000.0, -1.0));
    EXPECT_EQ(Spectral(broken).GetCoefficients()[5].release, 1.0);
}

// With an attack of 0 a rising bin's smoothed magnitude is the held peak's root at once; without
// hold the peak is the current power.
TEST(YSpectralNode, ZeroAttackFollowsRisingBinsAtOnce)
{
    TreeFixture tree("spectral(512;0;0)", 1);
    // Four frames over a sine that fills them more and more: the bin rises in every one.
    tree.Run(corvale::test::Sine(1500.0, 512));
    YSpectralNodeWorker& worker = Spectral(tree).GetWorker(0);
    const int32_t bin = 16; // 1500 Hz in frames of 512 at 48 kHz
    EXPECT_GT(worker.GetPeak(bin), 1.0);
    EXPECT_DOUBLE_EQ(worker.GetSmoothed(bin), std::sqrt(worker.GetPeak(bin)));
}

// After the input stops the output falls by 60 dB over the decay time; the level it starts from
// is that of the input (the rebuilt magnitudes keep the spectrum's level).
TEST(YSpectralNode, TailDecaysWithTheDecayTime)
{
    TreeFixture tree("spectral(512;0)", 1, Settings(48000.0, 0.5));
    std::vector<float> x = Noise(48000, 9);
    for (size_t i = 24000; i < x.size(); ++i)
        x[i] = 0.0f;
    const std::vector<float> y = tree.Run(x);
    const double input = Rms(x, 4000, 24000);
    const double steady = Rms(y, 8000, 24000);
    EXPECT_GT(steady, 0.3 * input);
    EXPECT_LT(steady, 3.0 * input);
    // 0.25 s apart on the tail: 30 dB down.
    const double a = Rms(y, 27000, 30000);
    const double b = Rms(y, 39000, 42000);
    EXPECT_NEAR(20.0 * std::log10(b / a), -30.0, 3.0);
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
}

// In place or not, any split into calls gives the same output: the random phases come from the
// node's own sequence, started from the value set's seed, whatever the process-wide generator
// does. A reset forgets the held bins and frames, so silence stays silent, and starts the phases
// again, so the same input gives the same output; another seed gives other phases.
TEST(YSpectralNode, InPlaceSplitAndReset)
{
    const std::vector<float> x = Noise(5000, 4);
    TreeFixture a("spectral(256;0.01)");
    TreeFixture b("spectral(256;0.01)");
    YRandomGenerator::SetState(99);
    std::vector<float> ya(x.size());
    a.root->ProcessChannel(0, x.data(), ya.data(), static_cast<int32_t>(x.size()));
    YRandomGenerator::SetState(12345);
    std::vector<float> yb = x;
    for (size_t at = 0; at < yb.size();)
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(1 + at % 301, yb.size() - at));
        b.root->ProcessChannel(0, yb.data() + at, yb.data() + at, n);
        at += static_cast<size_t>(n);
    }
    EXPECT_EQ(ya, yb);

    a.root->Reset();
    const std::vector<float> silence = a.Run(std::vector<float>(3000, 0.0f));
    for (float v : silence)
        ASSERT_EQ(v, 0.0f);
    a.root->Reset();
    EXPECT_EQ(a.Run(x), ya);

    YNodeSettings reseeded = TreeFixture::DefaultSettings();
    reseeded.seed = 8;
    TreeFixture c("spectral(256;0.01)", 1, reseeded);
    EXPECT_NE(c.Run(x), ya);
}

// A NaN in the input does not stay in the bins: the output is finite again once it has passed.
TEST(YSpectralNode, RecoversFromANaN)
{
    TreeFixture tree("spectral(256)");
    std::vector<float> x = Noise(6000, 2);
    x[100] = std::nanf("");
    const std::vector<float> y = tree.Run(x);
    for (size_t i = 2000; i < y.size(); ++i)
        ASSERT_TRUE(std::isfinite(y[i])) << i;
}

TEST(YSpectralNode, RealtimeProcessing)
{
    TreeFixture tree("spectral(4096;0.05;0.1)", 2);
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}

} // namespace spectral_node_test
