// Cost per sample of a per-parameter modulator with four rows of four rendered sources (operations
// Mul, Add, Max and Min, the first rows up-and-down), for blocks of 64 and 512 samples: the block
// path (ApplyModulationBlock) beside one ApplyModulation call per sample ("x_single", the ratio of
// the block path's time to the single calls') and beside a plain scalar loop of the same formula
// built at the same optimisation ("x_scalar"); and the analog drift curve alone per sample.
#include "KernelBenchSupport.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvale
{
namespace modulator_bench
{
namespace
{

// A source moving slowly through 0..1 (a triangle over the offset).
class TriangleSource : public YModulationSource
{
public:
    // Staggered starts (0.1, 0.3, 0.5 and 0.7 in the fixture) keep the four sources from sharing
    // one curve.
    explicit TriangleSource(double s) : start(s) {}
    double GetValue(YModulationContext&, void*, YParameter*, int32_t offset, bool) override
    {
        // Folds t into -1..1 and takes the magnitude, which gives a triangle of period 2, or 2,048
        // samples. For t = 1.2 the floor is 1, the folded value -0.8 and the result 0.8.
        const double t = start + double(offset) / 1024.0;
        return std::fabs(t - 2.0 * std::floor(0.5 * t + 0.5));
    }
    // Must stay the same curve as GetValue, rounded to float, or the block path and the single
    // calls would modulate by different signals. Nothing carries over between blocks: offset 0
    // gives the start value again.
    void Render(YModulationContext&, void*, YParameter*, float* buffer, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const double t = start + double(i) / 1024.0;
            buffer[i] = float(std::fabs(t - 2.0 * std::floor(0.5 * t + 0.5)));
        }
    }
    double start;
};

// The host is handed the addresses of the sources and the settings inside this object, so a
// fixture has to stay where it was built and not be copied or moved.
struct Fixture
{
    explicit Fixture(int32_t n) : block(n), values(size_t(n)), sources{TriangleSource(0.1), TriangleSource(0.3),
                                                                       TriangleSource(0.5), TriangleSource(0.7)}
    {
        for (TriangleSource& source : sources)
            host.AddSource(&source);
        host.settings = &settings;
        parameter.property.SetRange(0.0, 1.0);
        parameter.property.SetDefault(0.5);
        parameter.Setup(nullptr, "P", "P", "");
        parameter.CreateModulator(&host);
        YModulator& m = Modulator();
        m.rowCount = 4;
        for (int32_t i = 0; i < 4; ++i)
        {
            m.sourceCounts[i] = 4;
            // Rows 0 and 1 swing both ways: Scalar maps their first source from 0..1 to -1..1, so
            // 0.25 becomes -0.5.
            m.GetRowBlock().upAndDown[i] = i < 2;
            for (int32_t j = 0; j < 4; ++j)
            {
                YModulatorSlot& slot = m.GetSlot(i, j);
                // Each row starts one source further on and wraps, so row 2 reads sources 2, 3, 0
                // and 1.
                slot.sourceIndex = (i + j) % 4;
                // Slot 1 multiplies and slot 2 adds; slot 3 takes the maximum in even rows and the
                // minimum in odd ones. Scalar repeats this choice and the amounts below, so a
                // change here has to be made there too.
                slot.operation = j == 1 ? 0 : (j == 2 ? 1 : 3 + (i % 2));
                slot.amount.property.Write(0.25 + 0.125 * j);
            }
        }
        m.GetDepth().property.Write(0.5);
        // 512 is the larger of the two block sizes registered below; keep the two in step.
        context.Reserve(4, 512, 4);
    }
    YModulator& Modulator() { return *parameter.GetModulator(); }
    void Refill()
    {
        // The modulation overwrites the values, so each run starts from this ramp again. It runs
        // from 0.25 to just under 0.75 (0.742 at the end of a block of 64).
        for (int32_t i = 0; i < block; ++i)
            values[size_t(i)] = 0.25f + 0.5f * float(i) / float(block);
    }

    // The same modulation written out as one plain loop.
    void Scalar()
    {
        for (int32_t i = 0; i < block; ++i)
        {
            float sources[4];
            for (int32_t k = 0; k < 4; ++k)
            {
                // The local array hides the member of the same name, hence the explicit this.
                const double t = this->sources[k].start + double(i) / 1024.0;
                sources[k] = float(std::fabs(t - 2.0 * std::floor(0.5 * t + 0.5)));
            }
            float sum = 0.0f;
            for (int32_t r = 0; r < 4; ++r)
            {
                float x = sources[r % 4];
                if (r < 2)
                    x = 2.0f * x - 1.0f;
                // The amount of slot 0, which is a plain factor here and not a blend.
                x *= 0.25f;
                for (int32_t j = 1; j < 4; ++j)
                {
                    const float y = sources[(r + j) % 4];
                    const float c = 0.25f + 0.125f * float(j);
                    const int32_t op = j == 1 ? 0 : (j == 2 ? 1 : 3 + (r % 2));
                    // Except for the add, c blends from x towards the result of the operation.
                    // With x = 0.2, y = 0.5 and c = 0.375 the multiply gives 0.2 + 0.375 * (0.1 -
                    // 0.2) = 0.1625.
                    if (op == 0)
                        x += c * (y * x - x);
                    else if (op == 1)
                        x += c * y;
                    else if (op == 3)
                        x += c * (std::max(y, x) - x);
                    else
                        x += c * (std::min(y, x) - x);
                }
                sum += x;
            }
            // 0.5 is the depth written in the constructor; the clamp comes once, after all rows
            // are summed.
            values[size_t(i)] = std::clamp(values[size_t(i)] + 0.5f * sum, 0.0f, 1.0f);
        }
    }

    int32_t block;
    std::vector<float> values;
    TriangleSource sources[4];
    YModulationHost host;
    YPluginModulationContext settings;
    // Declared after the host and the settings, so it is destroyed before them and its modulator's
    // host is still there at that point.
    YNumberParameter parameter;
    YModulationContext context;
};

void ModulatorBlock(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    Fixture fixture(n);
    YModulator& m = fixture.Modulator();
    // The refill is timed in all three variants, which pulls the ratios slightly towards 1.
    const auto block = [&] {
        fixture.context.BeginBlock();
        fixture.Refill();
        m.ApplyModulationBlock(fixture.context, fixture.values.data(), n);
    };
    const auto single = [&] {
        fixture.context.BeginBlock();
        fixture.Refill();
        for (int32_t i = 0; i < n; ++i)
            fixture.values[size_t(i)] = float(m.ApplyModulation(fixture.values[size_t(i)], fixture.context, i));
    };
    const auto scalar = [&] {
        fixture.Refill();
        fixture.Scalar();
    };
    for (auto _ : state)
    {
        block();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    // Measured apart from the loop above, so the benchmark's own time covers the block path alone.
    const double ours = bench::NanosecondsPerSample(n, block);
    const double calls = bench::NanosecondsPerSample(n, single);
    const double plain = bench::NanosecondsPerSample(n, scalar);
    state.counters["single_ns"] = calls;
    state.counters["scalar_ns"] = plain;
    // Below 1 the block path is the faster; a zero time gives 0 in place of a division by zero.
    state.counters["x_single"] = calls > 0.0 ? ours / calls : 0.0;
    state.counters["x_scalar"] = plain > 0.0 ? ours / plain : 0.0;
}
BENCHMARK(ModulatorBlock)->Arg(64)->Arg(512);

void ModulatorDriftPerSample(benchmark::State& state)
{
    Fixture fixture(512);
    YModulator& m = fixture.Modulator();
    // Drops the fixture's four rows so that their cost stays out of the drift figure.
    m.rowCount = 0;
    fixture.settings.modulationOn = 1;
    fixture.settings.driftRate = 0.5;
    m.GetAnalogDrift().property.Write(0.5);
    std::vector<float> signal(512);
    for (auto _ : state)
    {
        fixture.context.BeginBlock();
        m.RenderSignal(fixture.context, signal.data(), 512);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(ModulatorDriftPerSample);

} // namespace
} // namespace modulator_bench
} // namespace corvale
