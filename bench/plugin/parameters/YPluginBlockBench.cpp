// Cost per sample of the plug-in's block operations on a stereo block of 256 samples, each beside
// a plain scalar loop of the same formula built at the same optimisation as the yardstick: the
// gain ramp (ApplyGain with a moving gain), the stereo width (ApplyStereoMix, steady and ramped),
// the output limiter, the bypass crossfade against a delayed dry signal and the per-sample
// modulated gain (ApplyModulatedGain over a modulated decibel parameter). "ns/sample" reads as the
// inverse of the items rate; the rows of the operations also show the scalar loop's time per
// sample ("scalar_ns") and the ratio of the two ("x_scalar", below 1 when the operation is faster).
#include "KernelBenchSupport.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvale
{
namespace plugin_block_bench
{
namespace
{

constexpr int32_t kBlock = 256;
constexpr double kRate = 48000.0;

// A plug-in with access to the bypass crossfade's state, so that every block crossfades.
class BenchPlugin : public YAudioPlugin
{
public:
    BenchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")}) {}
    int32_t GetProcessingLatency() const override { return latencySamples; }
    using YAudioPlugin::ApplyOutputLimiter;
    using YAudioPlugin::SetupOutputLimiter;
    using YAudioPlugin::bypassState;
    using YAudioPlugin::crossfadePosition;
    int32_t latencySamples = 0;
};

// A modulation source that rises by a fixed slope per sample.
class RampSource : public YModulationSource
{
public:
    double GetValue(YModulationContext&, void*, YParameter*, int32_t offset, bool) override
    {
        return slope * double(offset);
    }
    double slope = 0.0;
};

struct Fixture
{
    Fixture()
    {
        // The alternating ramps decay the signal slowly; denormals would skew the timing.
        platform::SetFlushDenormalsToZero(true);
        plugin.SetChannelCount(2);
        for (int32_t i = 0; i < kBlock; ++i)
        {
            sourceLeft[size_t(i)] = float(1.5 * std::sin(0.01 * i));
            sourceRight[size_t(i)] = float(1.5 * std::cos(0.013 * i));
        }
        Refill();
        pointers[0] = left.data();
        pointers[1] = right.data();
        inputPointers[0] = inputLeft.data();
        inputPointers[1] = inputRight.data();
    }
    // Puts the original signal back (a copy, cheap beside the operations measured).
    void Refill()
    {
        left = inputLeft = sourceLeft;
        right = inputRight = sourceRight;
    }
    template <typename Parameter>
    static void Define(Parameter& parameter, double minimum, double maximum, double value)
    {
        parameter.property.SetRange(minimum, maximum);
        parameter.property.SetDefault(value);
        parameter.Setup(nullptr, "P", "P", "");
    }
    template <typename Parameter>
    static void Move(Parameter& parameter, double from, double to)
    {
        *parameter.property.holder.pointer = to;
        parameter.SyncAppliedValue();
        parameter.SetLastValue(from);
    }
    void Count(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kBlock); }
    // The time per sample of the operation and of its scalar loop, measured alike, and their ratio.
    static void Compare(benchmark::State& state, const std::function<void()>& operation,
                        const std::function<void()>& scalar)
    {
        const double ours = bench::NanosecondsPerSample(kBlock, operation);
        const double plain = bench::NanosecondsPerSample(kBlock, scalar);
        state.counters["scalar_ns"] = plain;
        state.counters["x_scalar"] = plain > 0.0 ? ours / plain : 0.0;
    }

    BenchPlugin plugin;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<float> inputLeft = std::vector<float>(kBlock), inputRight = std::vector<float>(kBlock);
    std::vector<float> sourceLeft = std::vector<float>(kBlock), sourceRight = std::vector<float>(kBlock);
    float* pointers[2] = {};
    float* inputPointers[2] = {};
};

// --- Gain ramp -----------------------------------------------------------------------------------

void GainRampScalar(Fixture& fixture, bool& up)
{
    up = !up;
    const double start = up ? 0.9801 : 1.0, step = ((up ? 1.0 : 0.9801) - start) / kBlock;
    for (float* channel : fixture.pointers)
        for (int32_t i = 0; i < kBlock; ++i)
            channel[i] *= float(start + double(i) * step);
}

void GainRamp(benchmark::State& state)
{
    Fixture fixture;
    YGainParameter gain;
    Fixture::Define(gain, 0.0, 2.0, 1.0);
    bool up = false;
    const auto operation = [&] {
        up = !up;
        Fixture::Move(gain, up ? 0.99 : 1.0, up ? 1.0 : 0.99);
        fixture.plugin.ApplyGain(gain, fixture.pointers, kBlock, 1.0);
    };
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
    bool scalarUp = false;
    Fixture::Compare(state, operation, [&] { GainRampScalar(fixture, scalarUp); });
}
BENCHMARK(GainRamp);

void GainRampScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    bool up = false;
    for (auto _ : state)
    {
        GainRampScalar(fixture, up);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(GainRampScalarLoop);

// --- Stereo width --------------------------------------------------------------------------------

void StereoMixScalar(Fixture& fixture)
{
    const float w = 1.5f, direct = 0.5f * (1.0f + w), cross = 0.5f * (1.0f - w);
    float* l = fixture.pointers[0];
    float* r = fixture.pointers[1];
    for (int32_t i = 0; i < kBlock; ++i)
    {
        const float a = l[i], b = r[i];
        l[i] = a * direct + b * cross;
        r[i] = b * direct + a * cross;
    }
}

void StereoMix(benchmark::State& state, bool ramped)
{
    Fixture fixture;
    YNumberParameter width;
    Fixture::Define(width, -1.0, 1.0, 0.5);
    bool up = false;
    const auto operation = [&] {
        up = !up;
        if (ramped)
            Fixture::Move(width, up ? 0.4 : 0.5, up ? 0.5 : 0.4);
        fixture.plugin.ApplyStereoMix(width, fixture.pointers, kBlock, false);
    };
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
    Fixture::Compare(state, operation, [&] { StereoMixScalar(fixture); });
}
BENCHMARK_CAPTURE(StereoMix, steady, false);
BENCHMARK_CAPTURE(StereoMix, ramped, true);

void StereoMixScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        StereoMixScalar(fixture);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(StereoMixScalarLoop);

// --- Output limiter --------------------------------------------------------------------------------

// The limiter's formula on both channels with its own state: an instant-attack peak envelope
// with a 10 ms release, in double precision.
struct ScalarLimiter
{
    void Run(Fixture& fixture)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            float* x = fixture.pointers[c];
            double p = power[c], e = envelope[c];
            for (int32_t i = 0; i < kBlock; ++i)
            {
                const double s = x[i];
                p = s * s;
                const double r = std::sqrt(p);
                e = r + (e - r) * (r > e ? 0.0 : release);
                if (e >= YAudioPlugin::kLimiterThreshold)
                    x[i] = float(s * (YAudioPlugin::kLimiterThreshold / e));
            }
            power[c] = p;
            envelope[c] = e;
        }
        fixture.Refill();
    }
    double release = std::exp(-100.0 / kRate);
    double power[2] = {}, envelope[2] = {};
};

void Limiter(benchmark::State& state)
{
    Fixture fixture;
    fixture.plugin.limiterOn = true;
    fixture.plugin.SetupOutputLimiter();
    // Refilled each block so that the limiter keeps limiting; the scalar row refills too.
    const auto operation = [&] {
        fixture.plugin.ApplyOutputLimiter(fixture.pointers, kBlock);
        fixture.Refill();
    };
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
    ScalarLimiter scalar;
    Fixture::Compare(state, operation, [&] { scalar.Run(fixture); });
}
BENCHMARK(Limiter);

void LimiterScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    ScalarLimiter scalar;
    for (auto _ : state)
    {
        scalar.Run(fixture);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(LimiterScalarLoop);

// --- Bypass crossfade ---------------------------------------------------------------------------

constexpr int32_t kDryLatency = 64;

// The crossfade's formula on both channels against the input delayed by a ring of its own.
struct ScalarCrossfade
{
    void Run(Fixture& fixture)
    {
        const double step = -20.0 / kRate;
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* in = fixture.inputPointers[c];
            float* out = fixture.pointers[c];
            std::vector<float>& ring = rings[c];
            int32_t p = position;
            double w = 0.5;
            for (int32_t i = 0; i < kBlock; ++i)
            {
                const float dry = ring[size_t(p)];
                ring[size_t(p)] = in[i];
                p = p + 1 == kDryLatency ? 0 : p + 1;
                out[i] = float((double(out[i]) - dry) * w + dry);
                w = std::clamp(w + step, 0.0, 1.0);
            }
        }
        position = (position + kBlock) % kDryLatency;
    }
    std::vector<float> rings[2] = {std::vector<float>(kDryLatency), std::vector<float>(kDryLatency)};
    int32_t position = 0;
};

void BypassCrossfade(benchmark::State& state)
{
    Fixture fixture;
    fixture.plugin.latencySamples = kDryLatency;
    fixture.plugin.ApplyLatency();
    fixture.plugin.bypassState = true;
    // Held in the middle of the fade, so that every block crossfades.
    const auto operation = [&] {
        fixture.plugin.crossfadePosition = 0.5f;
        fixture.plugin.ProcessPassThrough(fixture.inputPointers, fixture.pointers, kBlock, true);
    };
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
    ScalarCrossfade scalar;
    Fixture::Compare(state, operation, [&] { scalar.Run(fixture); });
}
BENCHMARK(BypassCrossfade);

void BypassCrossfadeScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    ScalarCrossfade scalar;
    for (auto _ : state)
    {
        scalar.Run(fixture);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(BypassCrossfadeScalarLoop);

// --- Modulated gain, one value per sample ---------------------------------------------------------

constexpr double kGainSlope = 1.0 / 8192.0;

// The gain's formula per sample: the position of 0 dB in -24..24 dB rising by the slope, its
// value in dB, 10^(dB / 20), applied to both channels in place.
void ModulatedGainScalar(Fixture& fixture)
{
    for (float* channel : fixture.pointers)
        for (int32_t i = 0; i < kBlock; ++i)
        {
            const double position = std::clamp(0.5 + kGainSlope * double(i), 0.0, 1.0);
            const double decibels = -24.0 + 48.0 * position;
            channel[i] *= float(std::exp(decibels * 0.11512925464970228));
        }
    fixture.Refill();
}

void ModulatedGainPerSample(benchmark::State& state)
{
    Fixture fixture;
    RampSource ramp;
    ramp.slope = kGainSlope;
    YModulationHost host;
    host.AddSource(&ramp);
    YDecibelParameter gain;
    Fixture::Define(gain, -24.0, 24.0, 0.0);
    gain.CreateModulator(&host);
    YModulator& modulator = *gain.GetModulator();
    modulator.rowCount = 1;
    modulator.sourceCounts[0] = 1;
    modulator.GetSlot(0, 0).sourceIndex = 0;
    modulator.GetDepth().property.Write(1.0);
    gain.modulatedFlag = 1;
    gain.previousValue = gain.currentValue = 0.0;
    YModulationContext context;
    context.Reserve(1, kBlock, 1);
    const auto operation = [&] {
        context.BeginBlock();
        fixture.plugin.ApplyModulatedGain(context, gain, fixture.pointers, fixture.pointers, kBlock);
        fixture.Refill();
    };
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
    Fixture::Compare(state, operation, [&] { ModulatedGainScalar(fixture); });
}
BENCHMARK(ModulatedGainPerSample);

void ModulatedGainScalarLoop(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        ModulatedGainScalar(fixture);
        benchmark::ClobberMemory();
    }
    fixture.Count(state);
}
BENCHMARK(ModulatedGainScalarLoop);

} // namespace
} // namespace plugin_block_bench
} // namespace corvale
