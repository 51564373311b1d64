// The shipped VST2 object's "Decay" setting against the decay measured on its rendered impulse
// responses (Schroeder's backward integration). The setting is the 60 dB time of the undamped
// late tail: the late dampening ("LR Damp", at 632 Hz and -10 dB in the default sound) shortens
// the frequencies above it on purpose, so these renders turn it to its flat end, and "ER to LR"
// to the late reflections alone (the early reflections are a pattern of their own, about 80 ms
// long, that outweighs the tail of the shortest decays).

#include "hosts/LoaderTestSupport.h"
#include "hosts/Vst2TestHost.h"

#include "support/TailMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace corvale
{
namespace vst2_decay_test
{

namespace vst2 = platform::vst2;
using test::Vst2LoadedObject;
using test::Vst2TestHost;

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 1024;
// Host indices of the pinned table.
constexpr int32_t kDecayIndex = 1;
constexpr int32_t kSizeIndex = 9;
constexpr int32_t kDampIndex = 11;
constexpr int32_t kEarlyToLateIndex = 6;
// The decay is measured from 10 ms after the impulse on, past the dry path's sample.
constexpr int32_t kSkipSamples = int32_t(kRate / 100);

// The energy decay curve in dB of the product's impulse response (both channels) with the
// dampening flat, the late reflections alone and the decay and size set, rendered long enough to
// fall by 45 dB.
std::vector<double> DecayCurve(vst2::EntryProc entry, double seconds, float size)
{
    Vst2TestHost host;
    if (host.Open(entry) == nullptr)
        return {};
    host.Start(kRate, kBlock);
    host.SetSeconds(kDecayIndex, seconds);
    host.SetParameter(kSizeIndex, size);
    host.SetParameter(kDampIndex, 0.0f);
    host.SetParameter(kEarlyToLateIndex, 1.0f);
    const int32_t total = int32_t(kRate * (0.85 * seconds + 0.3));
    std::vector<float> in[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    // Half a second of silence lets the settings reach the generators before the impulse.
    for (int32_t done = 0; done < int32_t(kRate / 2); done += kBlock)
        host.Process(inputs, outputs, kBlock);
    in[0][0] = in[1][0] = 1.0f;
    std::vector<double> energy;
    energy.reserve(size_t(total));
    for (int32_t done = 0; done < total; done += kBlock)
    {
        host.Process(inputs, outputs, kBlock);
        in[0][0] = in[1][0] = 0.0f;
        for (int32_t k = 0; k < kBlock && done + k < total; ++k)
            if (done + k >= kSkipSamples)
                energy.push_back(double(out[0][size_t(k)]) * out[0][size_t(k)] +
                                 double(out[1][size_t(k)]) * out[1][size_t(k)]);
    }
    return tools::EnergyDecayCurveDb(energy);
}

class Vst2DecayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat info;
        if (test::kVst2ObjectPath[0] == '\0' || ::stat(test::kVst2ObjectPath, &info) != 0)
            GTEST_SKIP() << "the shipped VST2 object was not built";
        ASSERT_NE(plugin.entry, nullptr) << plugin.error;
    }

    Vst2LoadedObject plugin{test::kVst2ObjectPath};
};

// From 0.3 to 20 s at the smallest, the default and the largest "LR Size", the tail falls by 60 dB
// within 10 % of the setting (the line through -5 to -35 dB), and from 3 s on its curve is
// straight: the slopes around -10, -20, -30 and -40 dB lie within 15 % of their mean. The
// longest decay runs at the default size only: the size changes the delays, not how they decay.
TEST_F(Vst2DecayTest, TheDecaySettingIsTheSixtyDecibelTimeOfTheUndampedTail)
{
    for (const float size : {0.0f, 0.4f, 1.0f})
        for (const double seconds : {0.3, 1.0, 3.0, 10.0, 20.0})
        {
            if (seconds > 10.0 && size != 0.4f)
                continue;
            SCOPED_TRACE(testing::Message() << "size " << size << ", decay " << seconds << " s");
            const std::vector<double> curve = DecayCurve(plugin.entry, seconds, size);
            ASSERT_FALSE(curve.empty());
            const double measured = 60.0 * tools::DecaySecondsPerDb(curve, kRate, -5.0, -35.0);
            EXPECT_NEAR(measured / seconds, 1.0, 0.1) << measured << " s";
            if (seconds < 3.0)
                continue;
            double slopes[4];
            double mean = 0.0;
            for (int32_t i = 0; i < 4; ++i)
            {
                slopes[i] = tools::DecaySecondsPerDb(curve, kRate, -5.0 - 10.0 * i, -15.0 - 10.0 * i);
                mean += slopes[i] / 4.0;
            }
            for (const double slope : slopes)
                EXPECT_NEAR(slope / mean, 1.0, 0.15) << 60.0 * slopes[0] << " " << 60.0 * slopes[1] << " "
                                                     << 60.0 * slopes[2] << " " << 60.0 * slopes[3] << " s";
        }
}

} // namespace vst2_decay_test
} // namespace corvale
