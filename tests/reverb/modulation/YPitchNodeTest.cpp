#include "reverb/ReverbTestSupport.h"

#include "reverb/modulation/YPitchNode.h"

#include <cmath>
#include <numbers>

namespace pitch_node_test
{

using namespace corvale;
using corvale::test::Noise;
using corvale::test::Sine;
using corvale::test::TreeFixture;

namespace
{

YPitchNode& Pitch(TreeFixture& tree)
{
    return dynamic_cast<YPitchNode&>(*tree.root);
}

YNodeSettings Settings(double rate, double pitchSemitones = 12.0)
{
    YNodeSettings s = TreeFixture::DefaultSettings();
    s.sampleRate = rate;
    s.pitchSemitones = pitchSemitones;
    return s;
}

// The amplitude of one frequency in x from sample `from` on (48 kHz).
double Amplitude(const std::vector<float>& x, size_t from, double frequency)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 48000.0;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

} // namespace

// Frame size, shift, envelope ratio and amount from the arguments, the generator's pitch setting
// and the rate; a shift field starting with 'c' keeps the setting while later fields are read.
TEST(YPitchNode, ArgumentsAndWorkerValues)
{
    struct Case
    {
        const char* text;
        double rate;
        double settingSemitones;
        int32_t frame;
        double ratio;
        double envelopeRatio; // 0: drawn
        double amount;
    };
    const Case cases[] = {
        {"pitch", 48000.0, 12.0, 1024, 2.0, 0.0, 1.0},
        {"pitch", 96000.0, -12.0, 2048, 0.5, 0.0, 1.0},
        {"pitch", 44100.0, 7.0, 1024, std::exp2(7.0 / 12.0), 0.0, 1.0},
        {"pitch(100;3;0;0)", 48000.0, 12.0, 128, std::exp2(3.0 / 12.0), 1.0, 0.0},
        {"pitch(20000;30;-30;2)", 48000.0, 12.0, 16384, 4.0, 4.0, 1.0},
        {"pitch(3;-5)", 48000.0, 12.0, 64, std::exp2(-5.0 / 12.0), 0.0, 1.0},
        {"pitch(1024;c;12;0.5)", 48000.0, 5.0, 1024, std::exp2(5.0 / 12.0), 0.5, 0.5},
        // A broken generator setting is held to the argument range.
        {"pitch", 48000.0, 1000.0, 1024, 4.0, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, 1, Settings(c.rate, c.settingSemitones));
        YPitchNode& node = Pitch(tree);
        EXPECT_EQ(node.GetFrameSize(0), c.frame);
        const YSpectralPitchShifter& worker = node.GetWorker(0);
        EXPECT_EQ(worker.GetSize(), c.frame);
        EXPECT_DOUBLE_EQ(worker.GetSampleRate(), c.rate);
        EXPECT_NEAR(worker.GetPitchRatio(), c.ratio, 1e-12);
        EXPECT_DOUBLE_EQ(worker.GetFormantAmount(), c.amount);
        if (c.envelopeRatio > 0.0)
        {
            EXPECT_NEAR(worker.GetFormantShift(), c.envelopeRatio, 1e-12);
        }
        else
        {
            EXPECT_GT(worker.GetFormantShift(), 0.5);
            EXPECT_LE(worker.GetFormantShift(), 2.0);
        }
    }
}

// Without a spread each channel draws its own envelope ratio from its value set.
TEST(YPitchNode, EnvelopeRatioDrawnPerChannel)
{
    YNodeSettings s = Settings(48000.0);
    s.channelSeedOffset = true;
    TreeFixture tree("pitch", 3, s);
    YPitchNode& node = Pitch(tree);
    const double a = node.GetWorker(0).GetFormantShift();
    const double b = node.GetWorker(1).GetFormantShift();
    const double c = node.GetWorker(2).GetFormantShift();
    EXPECT_FALSE(a == b && b == c);
    TreeFixture given("pitch(1024;0;6)", 3, s);
    for (int32_t ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(Pitch(given).GetWorker(ch).GetFormantShift(), std::exp2(-0.5), 1e-12);
}

// An octave up or down moves a sine to twice or half its frequency and no shift keeps it (plain
// shifts); carrying the envelope keeps the level of a flat spectrum; without a usable rate the
// node passes its input through.
TEST(YPitchNode, ShiftsTheSpectrum)
{
    struct Case
    {
        const char* text;
        double want;
        double gone;
    };
    for (const Case c : {Case{"pitch(1024;12;0;0)", 2000.0, 1000.0}, Case{"pitch(1024;-12;0;0)", 500.0, 1000.0},
                         Case{"pitch(1024;0;0;0)", 1000.0, 2000.0}})
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        const std::vector<float> y = tree.Run(Sine(1000.0, 24000));
        const double want = Amplitude(y, 4800, c.want);
        EXPECT_GT(want, 0.3);
        EXPECT_LT(Amplitude(y, 4800, c.gone), 0.1 * want);
    }
    // Carrying the envelope (amount 1) keeps the level of a flat spectrum.
    TreeFixture carried("pitch(1024;12;0;1)");
    const std::vector<float> noise = Noise(24000, 8);
    const std::vector<float> y = carried.Run(noise);
    double in = 0.0, out = 0.0;
    for (size_t i = 4800; i < noise.size(); ++i)
    {
        in += static_cast<double>(noise[i]) * noise[i];
        out += static_cast<double>(y[i]) * y[i];
    }
    EXPECT_GT(out, 0.1 * in);
    EXPECT_LT(out, 4.0 * in);

    TreeFixture still("pitch", 1, Settings(0.0));
    EXPECT_EQ(Pitch(still).GetFrameSize(0), 0);
    const std::vector<float> x = Noise(700);
    EXPECT_EQ(still.Run(x), x);
}

// In place or not, any split into calls gives the same output; a refresh with the same rate keeps
// the shifter's frames, so the output runs on as if nothing happened.
TEST(YPitchNode, InPlaceSplitAndRefresh)
{
    const std::vector<float> x = Noise(8000, 4);
    TreeFixture a("pitch(512;7;3;0.5)");
    TreeFixture b("pitch(512;7;3;0.5)");
    std::vector<float> ya(x.size());
    a.root->ProcessChannel(0, x.data(), ya.data(), 3000);
    a.Refresh();
    a.root->ProcessChannel(0, x.data() + 3000, ya.data() + 3000, 5000);
    std::vector<float> yb = x;
    for (size_t at = 0; at < yb.size();)
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(1 + at % 257, yb.size() - at));
        b.root->ProcessChannel(0, yb.data() + at, yb.data() + at, n);
        at += static_cast<size_t>(n);
    }
    EXPECT_EQ(ya, yb);

    // A reset clears the frames: silence in, silence out.
    a.root->Reset();
    const std::vector<float> silence = a.Run(std::vector<float>(3000, 0.0f));
    for (float v : silence)
        ASSERT_EQ(v, 0.0f);
}

TEST(YPitchNode, RealtimeProcessing)
{
    TreeFixture tree("pitch(2048;-7)", 2);
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}

} // namespace pitch_node_test
