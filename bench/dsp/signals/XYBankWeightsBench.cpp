#include "RatioBenchSupport.h"
#include "dsp/signals/YXYBankPosition.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace xy_bank_weights_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kMaxBenchBanks = 16;

// The same weights written out plainly: positions on the circle (the corners for four banks),
// the general power of every distance, the floor, the reciprocals and their normalisation.
void PlainXYBankWeights(int32_t n, double x, double y, double* weights, double exponent)
{
    constexpr double kPi = 3.141592653589793;
    if (n == 4)
    {
        weights[0] = (1.0 - x) * (1.0 - y);
        weights[1] = x * (1.0 - y);
        weights[2] = (1.0 - x) * y;
        weights[3] = x * y;
        return;
    }
    const double step = n == 3 ? -2.0 * kPi / 3.0 : 2.0 * kPi / n;
    const double start = n == 3 ? -kPi / 2.0 : 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double angle = start + i * step;
        const double dx = x - (std::cos(angle) + 1.0) * 0.5;
        const double dy = y - (std::sin(angle) + 1.0) * 0.5;
        const double e = std::max(std::pow(std::sqrt(dx * dx + dy * dy), exponent), 1e-10);
        weights[i] = 1.0 / e;
        sum += weights[i];
    }
    for (int32_t i = 0; i < n; ++i)
        weights[i] /= std::max(sum, 1e-10);
}

// The weights of n banks with their positions for a point (exponent 2, as the XY pad's own),
// beside the plain loop of the same formulas.
void BM_ComputeXYBankWeights(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    double weights[kMaxBenchBanks];
    YXYBankPosition positions[kMaxBenchBanks];
    double x = 0.3;
    for (auto _ : state)
    {
        ComputeXYBankWeights(n, x, 0.6, weights, positions, 2.0);
        benchmark::DoNotOptimize(weights);
        x = x < 0.9 ? x + 0.001 : 0.1;
    }
    const double ours = bench::TimedNanoseconds(
        [&] {
            ComputeXYBankWeights(n, 0.3, 0.6, weights, positions, 2.0);
            benchmark::DoNotOptimize(weights);
        },
        20000);
    const double plain = bench::TimedNanoseconds(
        [&] {
            PlainXYBankWeights(n, 0.3, 0.6, weights, 2.0);
            benchmark::DoNotOptimize(weights);
        },
        20000);
    state.SetLabel(bench::RatioLabel(ours, plain, "a plain loop of the formulas"));
}
BENCHMARK(BM_ComputeXYBankWeights)->DenseRange(3, kMaxBenchBanks)->ArgName("banks");

} // namespace

} // namespace xy_bank_weights_bench
