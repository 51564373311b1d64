// The decay time a late generator shows is the time its tail takes to fall by 60 dB, whatever its
// algorithm holds in its loops (allpasses, nested allpasses, filters): measured from rendered
// impulse responses by Schroeder's backward integration.

#include "ReverbTestSupport.h"
#include "support/TailMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{
namespace loop_decay_test
{

using test::TreeFixture;

// A low rate keeps the long renders short; the delays scale with it, so the loops keep their
// shape in time.
constexpr double kRate = 16000.0;

// The default algorithm and the product's three late generators' algorithms.
const char* const kAlgorithms[] = {
    "reverb",
    "cc[#a;#[fh;fl]]",
    "cc[#b[a];#b[a];#b[fl;fh];#b[fl;fh]]",
    "cc[a;fh;#a;#fa]",
};

// The late generator's default value draw (complexity 8, its seed, the focus and range of its
// delays) at a decay time and size, without the dampening shelves, which shorten the decay on
// purpose. aShape is the shape of the A and B values: the generator's default (-4) puts most
// allpass gains near 2/3, where the allpasses' delays spread most over frequency; 0 spreads the
// gains evenly.
YNodeSettings DecaySettings(double seconds, double size, double aShape)
{
    YNodeSettings s;
    s.sampleRate = kRate;
    s.channelCount = 2;
    s.blockCount = 8;
    s.decayTimeSeconds = seconds;
    s.size = size;
    s.seed = 12345678;
    s.delayShape = 1.0;
    s.delayVariation = 0.2;
    s.delayRangeStart = 0.05;
    s.delayRangeEnd = 0.5;
    s.aShape = aShape;
    s.bShape = aShape;
    return s;
}

// The energy decay curve in dB (0 at the start) of an impulse through the tree's two channels,
// rendered for `seconds`.
std::vector<double> DecayCurve(const char* text, const YNodeSettings& settings, double seconds)
{
    TreeFixture tree(text, 2, settings);
    const int32_t total = int32_t(seconds * kRate);
    constexpr int32_t kBlock = 512;
    std::vector<double> energy(size_t(total), 0.0);
    std::vector<float> left(kBlock), right(kBlock);
    for (int32_t done = 0; done < total; done += kBlock)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        if (done == 0)
            left[0] = right[0] = 1.0f;
        float* channels[2] = {left.data(), right.data()};
        if (tree.root->NeedsJointChannels())
            tree.root->ProcessChannels(channels, channels, kBlock, 2);
        else
        {
            tree.root->ProcessChannel(0, channels[0], channels[0], kBlock);
            tree.root->ProcessChannel(1, channels[1], channels[1], kBlock);
        }
        for (int32_t k = 0; k < kBlock && done + k < total; ++k)
            energy[size_t(done + k)] = double(left[k]) * left[k] + double(right[k]) * right[k];
    }
    return tools::EnergyDecayCurveDb(energy);
}

// Across 0.3 to 20 s, at three sizes, every algorithm's tail falls by 60 dB within 10 % of the set
// decay time (from the line through -5 to -35 dB of the decay curve). The shortest decay is
// measured at the small size only: in the larger rings one hop from line to line already loses
// more than 20 dB at 0.3 s, so the tail is a few sparse bursts without a slope to measure.
TEST(YLoopDecay, DecayTimeIsTheSixtyDecibelTime)
{
    for (const char* text : kAlgorithms)
        for (double shape : {-4.0, 0.0})
            for (double size : {0.1, 0.3, 0.5})
                for (double seconds : {0.3, 1.0, 3.0, 10.0, 20.0})
                {
                    // Long decays at one size only: the size changes the delays, not how they decay.
                    if ((seconds > 3.0 && size != 0.5) || (seconds < 1.0 && size != 0.1))
                        continue;
                    const std::vector<double> curve =
                        DecayCurve(text, DecaySettings(seconds, size, shape), 0.75 * seconds + 0.2);
                    const double measured = 60.0 * tools::DecaySecondsPerDb(curve, kRate, -5.0, -35.0);
                    EXPECT_NEAR(measured / seconds, 1.0, 0.1)
                        << text << " shape " << shape << " size " << size << " decay " << seconds;
                }
}

// The curve is straight: the slopes around -10, -20, -30 and -40 dB lie within 15 % of their mean.
TEST(YLoopDecay, DecayCurveIsStraight)
{
    for (const char* text : kAlgorithms)
        for (double shape : {-4.0, 0.0})
            for (double seconds : {3.0, 10.0, 20.0})
            {
                const std::vector<double> curve =
                    DecayCurve(text, DecaySettings(seconds, 0.5, shape), 0.9 * seconds + 0.2);
                double slopes[4];
                double mean = 0.0;
                for (int32_t i = 0; i < 4; ++i)
                {
                    slopes[i] = tools::DecaySecondsPerDb(curve, kRate, -5.0 - 10.0 * i, -15.0 - 10.0 * i);
                    mean += slopes[i] / 4.0;
                }
                for (double slope : slopes)
                    EXPECT_NEAR(slope / mean, 1.0, 0.15) << text << " shape " << shape << " decay " << seconds << ": "
                                                         << slopes[0] << " " << slopes[1] << " " << slopes[2] << " "
                                                         << slopes[3];
            }
}

} // namespace loop_decay_test
} // namespace corvale
