// Cost per sample of the plug-in buffer helpers on a stereo block of 256 samples: the gain ramp
// (ApplyGain with a moving gain) and the stereo width (ApplyStereoMix, steady and ramped), each
// beside a plain scalar loop of the same formula as the yardstick. "ns/sample" reads as the
// inverse of the items rate.
#include "platform/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvale
{
namespace
{

constexpr int32_t kBlock = 256;

// Holds the stereo block that the benchmarks process in place, so each iteration starts from the
// samples the previous one left behind.
struct Fixture
{
    Fixture() : plugin(YPluginCreationRecord{nullptr, YString("Bench"), YString::Literal("Reverb")})
    {
        // The alternating ramps decay the signal slowly; denormals would skew the timing.
        platform::SetFlushDenormalsToZero(true);
        plugin.SetChannelCount(2);
        for (int32_t i = 0; i < kBlock; ++i)
        {
            left[size_t(i)] = float(std::sin(0.01 * i));
            right[size_t(i)] = float(std::cos(0.013 * i));
        }
        // The pointers refer to this object's own vectors and stay valid because those keep their
        // size of kBlock after construction.
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
    template <typename Parameter>
    static void Define(Parameter& parameter, double minimum, double maximum, double value)
    {
        parameter.property.SetRange(minimum, maximum);
        parameter.property.SetDefault(value);
        parameter.Setup(nullptr, "P", "P", "");
    }
    // Sets up one block's ramp: the target is written straight through the property's holder and
    // synced, then the starting point is stored as the last value. Without a fresh call before
    // each block there would be no new movement to time.
    template <typename Parameter>
    static void Move(Parameter& parameter, double from, double to)
    {
        *parameter.property.holder.pointer = to;
        parameter.SyncAppliedValue();
        parameter.SetLastValue(from);
    }
    // Counts a stereo pair as one item: an iteration adds 256, not 512.
    void Count(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kBlock); }

    YAudioPlugin plugin;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    float* pointers[2] = {};
};

void GainRamp(benchmark::State& state)
{
    Fixture fixture;
    YGainParameter gain;
    Fixture::Define(gain, 0.0, 2.0, 1.0);
    bool up = false;
    for (auto _ : state)
    {
        // The first block ramps from 0.99 to 1.0 and the second from 1.0 back to 0.99, so each
        // ramp starts where the previous one ended.
        up = !up;
        Fixture::Move(gain, up ? 0.99 : 1.0, up ? 1.0 : 0.99);
        fixture.plugin.ApplyGain(gain, fixture.pointers, kBlock, 1.0);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(GainRamp);

void GainRampScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    bool up = false;
    for (auto _ : state)
    {
        up = !up;
        // The low end, 0.9801, is 0.99 squared. Going up, step is 0.0199 / 256, so the last sample
        // gets a gain one step short of 1.0 and the next block begins at exactly 1.0.
        const double start = up ? 0.9801 : 1.0, step = ((up ? 1.0 : 0.9801) - start) / kBlock;
        for (float* channel : fixture.pointers)
            for (int32_t i = 0; i < kBlock; ++i)
                channel[i] *= float(start + double(i) * step);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(GainRampScalarLoop);

// The steady case leaves width at the 0.5 given to Define; the ramped one moves it between 0.4 and
// 0.5 before every block.
void StereoMix(benchmark::State& state, bool ramped)
{
    Fixture fixture;
    YNumberParameter width;
    Fixture::Define(width, -1.0, 1.0, 0.5);
    bool up = false;
    for (auto _ : state)
    {
        up = !up;
        if (ramped)
            Fixture::Move(width, up ? 0.4 : 0.5, up ? 0.5 : 0.4);
        fixture.plugin.ApplyStereoMix(width, fixture.pointers, kBlock, false);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK_CAPTURE(StereoMix, steady, false);
BENCHMARK_CAPTURE(StereoMix, ramped, true);

void StereoMixScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    // With w = 1.5, direct is 1.25 and cross is -0.25. They add up to 1, so a sample that is equal
    // in both channels keeps its value.
    const float w = 1.5f, direct = 0.5f * (1.0f + w), cross = 0.5f * (1.0f - w);
    for (auto _ : state)
    {
        float* l = fixture.pointers[0];
        float* r = fixture.pointers[1];
        for (int32_t i = 0; i < kBlock; ++i)
        {
            // Both inputs are read before either is overwritten, because the right output needs
            // the old left sample: a = 1, b = 0 gives 1.25 and -0.25.
            const float a = l[i], b = r[i];
            l[i] = a * direct + b * cross;
            r[i] = b * direct + a * cross;
        }
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(StereoMixScalarLoop);

} // namespace
} // namespace corvale
