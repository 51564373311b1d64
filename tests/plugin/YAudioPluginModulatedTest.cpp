/*
 * Checks the plug-in's modulated gain, level, width, panorama and mix operations sample by sample
 * against formulas written out in double precision. The fixture holds one plug-in and one context;
 * its Check builds known channels, runs an operation on them and compares the result with a
 * formula that sees the samples from before the call. Parameters without a modulator give one
 * value per block, while those with a line modulator attached follow a straight line in normalised
 * position, clamped at its end. The last test repeats the operations with many block sizes under a
 * realtime checker, first plain and then modulated. Two tests change the plug-in's channel count
 * or modulation context, on which later calls on the same fixture depend.
 */
#include "ModulatorTestSupport.h"
#include "PluginTestSupport.h"

#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace corvale
{
namespace
{

using test::DefineParameter;
using test::LineModulatorFactory;

// Scales a mix of 0 to 1 to a quarter turn, so that the sine for the wet part and the cosine for
// the dry part have squares that sum to 1.
constexpr double kHalfPi = 1.5707963267948966;

// Channels of n samples with distinct values per channel and sample.
struct Channels
{
    Channels(int32_t count, int32_t n, float base) : data(size_t(count), std::vector<float>(size_t(n)))
    {
        // The ramp restarts after 97 samples, which keeps long blocks bounded: with base 0.75 and
        // two channels the values stay between -0.21 and 1.25 even for 1500 samples.
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i)
                data[size_t(c)][size_t(i)] = base + 0.5f * float(c) - 0.01f * float(i % 97);
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float* const* Get() { return pointers.data(); }
    float At(int32_t c, int32_t i) const { return data[size_t(c)][size_t(i)]; }

    // The inner vectors must keep their size after construction, because growing one could move
    // its samples and leave the pointer to them dangling.
    std::vector<std::vector<float>> data;
    // Copying a Channels copies these addresses too, so a copy's pointers still lead to the
    // samples of the object it came from. Copies are therefore read through At, which goes to
    // their own data.
    std::vector<float*> pointers;
};

class YAudioPluginModulatedTest : public ::testing::Test
{
protected:
    // Two channels match the sets that Check builds; a test that sets another count has to bring
    // its own buffers.
    YAudioPluginModulatedTest() { plugin.SetChannelCount(2); }

    // Runs an operation on two fresh channel sets (source and destination; in place when asked)
    // and checks every destination sample against expected(source, old destination, channel,
    // sample).
    void Check(int32_t n, bool inPlace, const std::function<void(float* const*, float* const*)>& operation,
               const std::function<double(double, double, int32_t, int32_t)>& expected, double tolerance = 2e-6)
    {
        Channels source(2, n, 0.75f), destination(2, n, -0.25f);
        // Snapshots taken before the call, since an operation in place overwrites its source and
        // one that adds overwrites the old destination that the formula needs.
        const Channels original = source, before = destination;
        float* const* out = inPlace ? source.Get() : destination.Get();
        operation(source.Get(), out);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i)
            {
                // In place, the old destination is the source itself, so the formula gets the same
                // number for both arguments.
                const double old = inPlace ? original.At(c, i) : before.At(c, i);
                ASSERT_NEAR(out[c][i], expected(original.At(c, i), old, c, i), tolerance) << c << " " << i;
            }
    }

    test::TestPlugin plugin;
    YModulationContext context;
};

TEST_F(YAudioPluginModulatedTest, BlockValuesApplyTheFormulasAndSkipNeutralOnes)
{
    YDecibelParameter gain;
    // The three numbers are minimum, maximum and value. Defining the same parameter again further
    // down gives it a new value for the next checks.
    DefineParameter(gain, -24.0, 24.0, 0.0);
    // 0 dB with no extra gain: nothing in place (the very bits stay), a copy otherwise.
    Check(37, true, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, 37); },
          [](double s, double, int32_t, int32_t) { return s; }, 0.0);
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, 37); },
          [](double s, double, int32_t, int32_t) { return s; }, 0.0);
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, 37, 0.5f); },
          [](double s, double, int32_t, int32_t) { return 0.5 * s; });
    // The channel limit leaves the second channel alone.
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, 37, 0.5f, 1); },
          [](double s, double d, int32_t c, int32_t) { return c == 0 ? 0.5 * s : d; });
    DefineParameter(gain, -24.0, 24.0, 1.0);
    // A gain of 1 dB is a factor of 10^(1/20), about 1.1220185.
    Check(37, true, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, 37); },
          [](double s, double, int32_t, int32_t) { return 1.1220185 * s; });

    YNumberParameter level;
    DefineParameter(level, 0.0, 2.0, 0.5);
    // The level acts as the square of the parameter's value, not of its normalised position: 0.5
    // gives 0.25, although 0.5 is a quarter of the way from 0 to 2. The last argument chooses
    // between replacing the destination (false) and adding to it (true).
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedLevel(context, level, in, out, 37, false); },
          [](double s, double, int32_t, int32_t) { return 0.25 * s; });
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedLevel(context, level, in, out, 37, true); },
          [](double s, double d, int32_t, int32_t) { return d + 0.25 * s; });

    YNumberParameter width;
    DefineParameter(width, -1.0, 1.0, 0.0);
    Check(37, true, [&](auto in, auto) { plugin.ApplyModulatedWidth(context, width, in, 37); },
          [](double s, double, int32_t, int32_t) { return s; }, 0.0);
    // Width -1 is mono, raised by 2.3 dB.
    DefineParameter(width, -1.0, 1.0, -1.0);
    Channels stereo(2, 37, 0.75f);
    const Channels original = stereo;
    plugin.ApplyModulatedWidth(context, width, stereo.Get(), 37);
    for (int32_t i = 0; i < 37; ++i)
    {
        // At sample 0 the inputs are 0.75 and 1.25, so their mean is 1.0, and 2.3 dB raise both
        // outputs to about 1.303.
        const double mono = 0.5 * (original.At(0, i) + original.At(1, i)) * std::pow(10.0, 2.3 / 20.0);
        ASSERT_NEAR(stereo.At(0, i), mono, 2e-6);
        ASSERT_NEAR(stereo.At(1, i), mono, 2e-6);
    }

    YNumberParameter pan, law;
    DefineParameter(pan, -1.0, 1.0, 0.5);
    DefineParameter(law, 0.0, 6.0, 3.0);
    // The law gives the gain at full pan as its value minus 6 dB, here -3 dB or 0.708. The gain
    // moves linearly from 1 at the centre to that value, so a pan of 0.5 gives about 0.854.
    const double u = (std::pow(10.0, -3.0 / 20.0) - 1.0) * 0.5 + 1.0;
    Check(37, false,
          [&](auto in, auto out) { plugin.ApplyModulatedPanorama(context, pan, law, in, out, 37, false); },
          [&](double, double, int32_t c, int32_t i) {
              // Panning right moves part of the left channel over instead of just fading it. The
              // snapshot named original serves as the source here because Check fills its source
              // from the same base of 0.75; stereo itself was changed by the width above. At
              // sample 0 this gives about 0.320 on the left and 1.388 on the right.
              return c == 0 ? 0.5 * original.At(0, i) * u : (original.At(1, i) + 0.5 * original.At(0, i)) * u;
          });
    DefineParameter(pan, -1.0, 1.0, 0.0);
    // At the centre the law has no influence, as its gain is scaled by the distance from 0, so the
    // source is added unchanged.
    Check(37, false, [&](auto in, auto out) { plugin.ApplyModulatedPanorama(context, pan, law, in, out, 37, true); },
          [](double s, double d, int32_t, int32_t) { return d + s; });

    YNumberParameter mix;
    DefineParameter(mix, 0.0, 1.0, 1.0);
    // The mix reads the dry signal from the first set and both reads and writes the wet one in the
    // second. At the ends the result must be exact, hence the tolerance of 0, which leaves no room
    // for a rounding residue of the sine and cosine.
    Check(37, false, [&](auto dry, auto wet) { plugin.ApplyModulatedMix(context, mix, dry, wet, 37, true); },
          [](double, double w, int32_t, int32_t) { return w; }, 0.0);
    DefineParameter(mix, 0.0, 1.0, 0.0);
    Check(37, false, [&](auto dry, auto wet) { plugin.ApplyModulatedMix(context, mix, dry, wet, 37, true); },
          [](double d, double, int32_t, int32_t) { return d; }, 0.0);
    DefineParameter(mix, 0.0, 1.0, 0.25);
    Check(37, false, [&](auto dry, auto wet) { plugin.ApplyModulatedMix(context, mix, dry, wet, 37, false); },
          [](double d, double w, int32_t, int32_t) { return 0.25 * w + 0.75 * d; });
}

TEST_F(YAudioPluginModulatedTest, LevelAndPanoramaFormsAndChannelCounts)
{
    YNumberParameter level, pan;
    DefineParameter(level, 0.0, 2.0, 0.8);
    DefineParameter(pan, -1.0, 1.0, -0.5);
    // The square of the level, 0.8 * 0.8.
    const double c = 0.64;
    Channels probe(2, 37, 0.75f);
    Check(37, false,
          [&](auto in, auto out) { plugin.ApplyModulatedLevelAndPan(context, level, pan, in, out, 37, false); },
          [&](double, double, int32_t channel, int32_t i) {
              // No law gain applies in this form. With pan -0.5 half of the right channel moves to
              // the left: at sample 0 the left gets 0.48 + 0.40 = 0.88 and the right keeps 0.40.
              return channel == 0 ? c * probe.At(0, i) + 0.5 * c * probe.At(1, i) : 0.5 * c * probe.At(1, i);
          });

    // The panorama needs exactly two channels; level and panorama fall back to the level.
    YNumberParameter law;
    DefineParameter(law, 0.0, 6.0, 3.0);
    for (const int32_t channels : {1, 3})
    {
        SCOPED_TRACE(channels);
        plugin.SetChannelCount(channels);
        // Three channels are enough for both counts, so the same buffers serve the mono and the
        // three-channel case.
        Channels source(3, 16, 0.75f), destination(3, 16, -0.25f);
        const Channels before = destination;
        plugin.ApplyModulatedPanorama(context, pan, law, source.Get(), destination.Get(), 16, false);
        // With a channel count other than two the panorama leaves the destination untouched; it
        // does not even copy the source.
        EXPECT_EQ(destination.data, before.data);
        plugin.ApplyModulatedLevelAndPan(context, level, pan, source.Get(), destination.Get(), 16, false);
        for (int32_t ch = 0; ch < channels; ++ch)
            EXPECT_NEAR(destination.At(ch, 5), c * source.At(ch, 5), 2e-6);
    }
}

TEST_F(YAudioPluginModulatedTest, ModulatedParametersApplyOneValuePerSample)
{
    // Declared ahead of the parameters, so it is destroyed after them.
    LineModulatorFactory factory;
    // Each parameter rises by its modulator's slope per sample from its start position.
    YDecibelParameter gain;
    DefineParameter(gain, -24.0, 24.0, 0.0);
    LineModulatorFactory::Attach(gain).slope = 1.0 / 4800.0;
    // The position starts at 0.5, which is 0 dB, and a slope of 1/4800 over a range of 48 dB adds
    // 0.01 dB per sample.
    const auto gainAt = [](int32_t i) { return -24.0 + 48.0 * (0.5 + double(i) / 4800.0); };

    YNumberParameter level;
    DefineParameter(level, 0.0, 1.0, 0.25);
    LineModulatorFactory::Attach(level).slope = 0.001;
    // The line is clamped at the maximum before squaring. It gets there at sample 750, so the
    // block of 1500 also covers the flat part; the mix below gets there at sample 500.
    const auto levelAt = [](int32_t i) { return std::pow(std::min(0.25 + 0.001 * i, 1.0), 2.0); };

    YNumberParameter mix;
    DefineParameter(mix, 0.0, 1.0, 0.0);
    LineModulatorFactory::Attach(mix).slope = 0.002;
    const auto mixAt = [](int32_t i) { return std::min(0.002 * i, 1.0); };

    // Blocks above the stack scratch use pooled scratch with the same results.
    for (const int32_t n : {1, 64, 1500})
    {
        SCOPED_TRACE(n);
        // The formulas count samples from 0 in each of these calls, although they share one
        // context: a call begins the line anew and does not continue where the last one stopped.
        Check(n, true, [&](auto in, auto out) { plugin.ApplyModulatedGain(context, gain, in, out, n, 0.5f); },
              [&](double s, double, int32_t, int32_t i) { return s * 0.5 * std::pow(10.0, gainAt(i) / 20.0); }, 2e-4);
        Check(n, false, [&](auto in, auto out) { plugin.ApplyModulatedLevel(context, level, in, out, n, true); },
              [&](double s, double d, int32_t, int32_t i) { return d + s * levelAt(i); }, 1e-5);
        Check(n, false, [&](auto dry, auto wet) { plugin.ApplyModulatedMix(context, mix, dry, wet, n, true); },
              [&](double d, double w, int32_t, int32_t i) {
                  return w * std::sin(mixAt(i) * kHalfPi) + d * std::cos(mixAt(i) * kHalfPi);
              },
              1e-5);
        Check(n, false, [&](auto dry, auto wet) { plugin.ApplyModulatedMix(context, mix, dry, wet, n, false); },
              [&](double d, double w, int32_t, int32_t i) { return d + (w - d) * mixAt(i); }, 1e-5);
    }

    // A modulated panorama beside a law of one value per block.
    YNumberParameter pan, law;
    DefineParameter(pan, -1.0, 1.0, -1.0);
    DefineParameter(law, 0.0, 6.0, 0.0);
    LineModulatorFactory::Attach(pan).slope = 1.0 / 64.0;
    // A law of 0 means -6 dB at full pan, a factor of about 0.501.
    const double lawGain = std::pow(10.0, -6.0 / 20.0);
    Channels probe(2, 64, 0.75f);
    Check(64, true, [&](auto in, auto out) { plugin.ApplyModulatedPanorama(context, pan, law, in, out, 64, false); },
          [&](double, double, int32_t c, int32_t i) {
              // The pan crosses the centre at sample 32, so one block exercises both directions.
              // At sample 16, q is -0.5 and u about 0.751: the left channel gains half of the
              // right one, and the right keeps the other half. As this runs in place, both inputs
              // have to be read before either output is written.
              const double q = -1.0 + 2.0 * (double(i) / 64.0);
              const double u = (lawGain - 1.0) * std::fabs(q) + 1.0;
              const double left = probe.At(0, i), right = probe.At(1, i);
              if (q < 0.0)
                  return c == 0 ? (left - q * right) * u : (q + 1.0) * right * u;
              return c == 0 ? (1.0 - q) * left * u : (right + q * left) * u;
          },
          1e-5);
}

TEST_F(YAudioPluginModulatedTest, ModulatedWidthHoldsEachValueForAModulationStep)
{
    LineModulatorFactory factory;
    YNumberParameter width;
    DefineParameter(width, -1.0, 1.0, -1.0);
    LineModulatorFactory::Attach(width).slope = 1.0 / 256.0;
    YPluginModulationContext steps;
    plugin.SetModulationContext(&steps);
    for (const int32_t step : {16, 0})
    {
        SCOPED_TRACE(step);
        // Set after the context was handed over; the plug-in reads the new value through the
        // pointer it holds.
        steps.stepSamples = step;
        // A step below 1 counts as 1: every sample takes its own width.
        const int32_t held = std::max(step, 1);
        Channels probe(2, 64, 0.75f);
        Check(64, true, [&](auto in, auto) { plugin.ApplyModulatedWidth(context, width, in, 64); },
              [&](double, double, int32_t c, int32_t i) {
                  // The width is taken at the start of the step that holds the sample: with a step
                  // of 16, sample 20 uses the position of sample 16 and w is -1 + 32/256 = -0.875.
                  const double w = -1.0 + 2.0 * double(i - i % held) / 256.0;
                  // d scales the difference between the channels: 0 leaves their mean on both
                  // sides and 1 leaves them as they are. For w = -0.875 it is 0.125, with a gain
                  // of 2.0125 dB.
                  const double d = 1.0 + w;
                  const double k = w >= 0.0 ? 0.55 * w * w - 4.85 * w : -2.3 * w;
                  const double left = probe.At(0, i), right = probe.At(1, i);
                  const double mixed = c == 0 ? 0.5 * ((1 + d) * left + (1 - d) * right)
                                              : 0.5 * ((1 + d) * right + (1 - d) * left);
                  return mixed * std::pow(10.0, k / 20.0);
              },
              1e-5);
    }
    // The plug-in belongs to the fixture and outlives the local context, so its pointer must go
    // back to the default before steps is destroyed. A failed assertion inside Check returns from
    // Check alone and still reaches this line.
    plugin.SetModulationContext(&YPluginModulationContext::GetDefault());
}

TEST_F(YAudioPluginModulatedTest, OperationsNeitherAllocateNorWait)
{
    LineModulatorFactory factory;
    YDecibelParameter gain;
    YNumberParameter level, width, pan, law, mix;
    DefineParameter(gain, -24.0, 24.0, 3.0);
    DefineParameter(level, 0.0, 2.0, 0.7);
    DefineParameter(width, -1.0, 1.0, 0.3);
    DefineParameter(pan, -1.0, 1.0, 0.2);
    DefineParameter(law, 0.0, 6.0, 3.0);
    DefineParameter(mix, 0.0, 1.0, 0.4);
    Channels a(2, YAudioPlugin::kModulationStackSamples, 0.5f), b(2, YAudioPlugin::kModulationStackSamples, 0.25f);
    const auto runAll = [&](uint32_t n) {
        // The gain rewrites the first n samples of b from a, which is never written, so the adding
        // operations after it cannot build up over a thousand calls.
        plugin.ApplyModulatedGain(context, gain, a.Get(), b.Get(), n);
        plugin.ApplyModulatedLevel(context, level, a.Get(), b.Get(), n, true);
        plugin.ApplyModulatedWidth(context, width, b.Get(), n);
        plugin.ApplyModulatedPanorama(context, pan, law, a.Get(), b.Get(), n, true);
        plugin.ApplyModulatedLevelAndPan(context, level, pan, a.Get(), b.Get(), n, false);
        plugin.ApplyModulatedMix(context, mix, a.Get(), b.Get(), n, true);
    };
    // The plain pass has to come first, because the modulators stay attached once the second pass
    // has added them.
    for (const bool modulated : {false, true})
    {
        SCOPED_TRACE(modulated);
        if (modulated)
            for (YPropertyParameter* p : std::initializer_list<YPropertyParameter*>{&gain, &level, &width, &pan, &law, &mix})
                LineModulatorFactory::Attach(*p).slope = 1e-4;
        // Created after the modulators are attached, so that whatever attaching allocates is not
        // counted.
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
            runAll(uint32_t(1 + (uint32_t(call) * 2654435761u) % uint32_t(YAudioPlugin::kModulationStackSamples)));
        runAll(uint32_t(YAudioPlugin::kModulationStackSamples));
        EXPECT_REALTIME_CLEAN(checker);
        for (int32_t c = 0; c < 2; ++c)
            for (float x : b.data[size_t(c)])
                ASSERT_TRUE(std::isfinite(x));
    }
}

} // namespace
} // namespace corvale
