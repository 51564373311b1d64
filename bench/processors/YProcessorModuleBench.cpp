// The processor modules per block at 48 kHz stereo, blocks of 64 and 256 samples, through the
// plug-in's block entry, each beside a plain scalar loop of its core formula in the same run:
// "ns_per_sample" is the module's time per sample (both channels), "x_scalar" its ratio to the
// loop ("x_memcpy" for the default utility, whose core is a copy). Rows: volume and panorama with
// every parameter away from neutral; the utility with nothing switched on; the utility with DC
// blocker, RMS and envelope; the utility's expression stage against a lambda of the same formula.
#include "KernelBenchSupport.h"
#include "PluginBenchSupport.h"

#include "processors/effects/YSFVolumePanorama.h"
#include "processors/effects/YUtility.h"
#include "platform/signalkit/SignalKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace corvale
{
namespace processor_module_bench
{
namespace
{

constexpr double kRate = 48000.0;

YPluginCreateInfo Record() { return YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")}; }

// A module attached to a quiet host, set up for stereo blocks of n samples of a sine.
template <typename Module>
struct Rig
{
    explicit Rig(int32_t block) : n(block), module(new Module(Record()))
    {
        platform::SetFlushDenormalsToZero(true);
        host.AttachPlugin(module, YString("VST3"));
    }
    void Start()
    {
        host.SetSampleRate(kRate);
        host.SetChannels(2, 2);
        module->SetHostMaxBlockSize(n);
        host.UpdateSetup(false);
        for (int32_t c = 0; c < 2; ++c)
        {
            inputs[c].resize(size_t(n));
            outputs[c].resize(size_t(n));
            for (int32_t i = 0; i < n; ++i)
                inputs[c][size_t(i)] = float(0.5 * std::sin(0.013 * i + c));
            in[c] = inputs[c].data();
            out[c] = outputs[c].data();
        }
    }
    void Run()
    {
        host.ProcessAudio(in, out, n);
        benchmark::DoNotOptimize(out[0]);
    }

    int32_t n;
    bench::SilentHost host;
    Module* module;
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    float* in[2] = {};
    float* out[2] = {};
};

template <typename Module, typename Reference>
void Report(benchmark::State& state, Rig<Module>& rig, const char* ratioName, Reference&& reference)
{
    for (auto _ : state)
        rig.Run();
    state.SetItemsProcessed(state.iterations() * rig.n);
    const double moduleTime = bench::NanosecondsPerSample(rig.n, [&] { rig.Run(); });
    state.counters["ns_per_sample"] = moduleTime;
    state.counters[ratioName] = moduleTime / bench::NanosecondsPerSample(rig.n, reference);
}

void BM_VolumePanorama(benchmark::State& state)
{
    Rig<YSFVolumePanorama> rig(int32_t(state.range(0)));
    YSFVolumePanorama& m = *rig.module;
    rig.Start();
    m.gain.property.Write(-3.0);
    m.volume.property.Write(0.8);
    m.gainLeft.property.Write(1.0);
    m.gainRight.property.Write(-1.0);
    m.panorama.property.Write(0.3);
    m.panoramaLaw.property.Write(3.0);
    m.widening.property.Write(0.5);
    for (YPropertyParameter* p : {static_cast<YPropertyParameter*>(&m.gain), static_cast<YPropertyParameter*>(&m.volume),
                                  static_cast<YPropertyParameter*>(&m.gainLeft),
                                  static_cast<YPropertyParameter*>(&m.gainRight),
                                  static_cast<YPropertyParameter*>(&m.panorama),
                                  static_cast<YPropertyParameter*>(&m.panoramaLaw),
                                  static_cast<YPropertyParameter*>(&m.widening)})
        p->SyncAppliedValue();
    // The same matrix as one scalar loop: gains, pan with law, compensated width.
    const float gl = float(std::pow(10.0, -3.0 / 20.0) * 0.64 * std::pow(10.0, 1.0 / 20.0));
    const float gr = float(std::pow(10.0, -3.0 / 20.0) * 0.64 * std::pow(10.0, -1.0 / 20.0));
    const float law = float(1.0 + (std::pow(10.0, (3.0 - 6.0) / 20.0) - 1.0) * 0.3);
    const float d = 1.5f;
    const float g = float(0.5 / std::sqrt((d * d + 1.0) / 2.0));
    auto scalar = [&] {
        for (int32_t i = 0; i < rig.n; ++i)
        {
            const float l = rig.in[0][i] * gl, r = rig.in[1][i] * gr;
            const float pl = law * 0.7f * l, pr = law * (r + 0.3f * l);
            rig.out[0][i] = g * ((1.0f + d) * pl + (1.0f - d) * pr);
            rig.out[1][i] = g * ((1.0f + d) * pr + (1.0f - d) * pl);
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    Report(state, rig, "x_scalar", scalar);
}
BENCHMARK(BM_VolumePanorama)->Arg(64)->Arg(256);

void BM_UtilityDefault(benchmark::State& state)
{
    Rig<YUtility> rig(int32_t(state.range(0)));
    rig.Start();
    auto copy = [&] {
        for (int32_t c = 0; c < 2; ++c)
            std::memcpy(rig.out[c], rig.in[c], size_t(rig.n) * sizeof(float));
        benchmark::DoNotOptimize(rig.out[0]);
    };
    Report(state, rig, "x_memcpy", copy);
}
BENCHMARK(BM_UtilityDefault)->Arg(64)->Arg(256);

void BM_UtilityDetectors(benchmark::State& state)
{
    Rig<YUtility> rig(int32_t(state.range(0)));
    YUtility& m = *rig.module;
    m.dcBlocker.Write(true);
    m.rms.Write(true);
    m.envelope.Write(true);
    rig.Start();
    // One DC blocker stage, the RMS and the envelope followers, per channel and sample.
    double x1[2] = {}, y1[2] = {}, rmsLevel[2] = {}, envelopeLevel[2] = {};
    const double pole = 0.997, c = m.rmsCoefficient, h = m.rmsHoldCoefficient;
    const double attack = m.attackCoefficient, release = m.releaseCoefficient;
    auto scalar = [&] {
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < rig.n; ++i)
            {
                const double x = rig.in[ch][i];
                const double y = pole * y1[ch] + x - x1[ch];
                x1[ch] = x;
                y1[ch] = y;
                const float s = float(y);
                rmsLevel[ch] = std::max(h * rmsLevel[ch], (1.0 - c) * double(s * s) + c * rmsLevel[ch]);
                const double r = std::max(double(float(std::sqrt(rmsLevel[ch]))), 1e-15);
                envelopeLevel[ch] = r + (envelopeLevel[ch] - r) * (envelopeLevel[ch] >= r ? release : attack);
                rig.out[ch][i] = float(std::sqrt(envelopeLevel[ch]));
            }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    Report(state, rig, "x_scalar", scalar);
}
BENCHMARK(BM_UtilityDetectors)->Arg(64)->Arg(256);

void BM_UtilityExpression(benchmark::State& state)
{
    Rig<YUtility> rig(int32_t(state.range(0)));
    YUtility& m = *rig.module;
    m.expressionPanel.Write(true);
    m.expression.SetText(YString("0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2"));
    rig.Start();
    double x[2][3] = {}, y[2][2] = {};
    const auto formula = [](double x0, double xa, double xb, double ya, double yb) {
        return 0.3 * x0 + 0.2 * xa - 0.3 * xb - 0.1 * ya + 0.4 * yb;
    };
    auto lambda = [&] {
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < rig.n; ++i)
            {
                x[ch][0] = rig.in[ch][i];
                const double v = formula(x[ch][0], x[ch][1], x[ch][2], y[ch][0], y[ch][1]);
                rig.out[ch][i] = std::clamp(float(v), -1.0f, 1.0f);
                x[ch][2] = x[ch][1];
                x[ch][1] = x[ch][0];
                y[ch][1] = y[ch][0];
                y[ch][0] = v;
            }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    Report(state, rig, "x_lambda", lambda);
}
BENCHMARK(BM_UtilityExpression)->Arg(64)->Arg(256);

} // namespace
} // namespace processor_module_bench
} // namespace corvale
