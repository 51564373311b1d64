// The linear stretch a delay line runs when its length changes (the late reverb's size lands in
// one block): time per new sample of a line of 12,000 samples stretched by a few per cent and
// back, growing and shrinking in turn, as its lines do when the size moves.
#include "KernelBenchSupport.h"

#include "dsp/delay/YDelayLine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace delay_line_bench
{

using namespace corvale;

namespace
{

void BM_StretchBufferLinear(benchmark::State& state)
{
    constexpr int32_t kShort = 12000;
    const auto longer = static_cast<int32_t>(kShort + kShort * state.range(0) / 100);
    std::mt19937 random(5);
    std::vector<float> buffer(static_cast<size_t>(longer));
    bench::FillNoise(random, buffer.data(), buffer.size());
    for (auto _ : state)
    {
        StretchBufferLinear(buffer.data(), kShort, longer);
        StretchBufferLinear(buffer.data(), longer, kShort);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * (kShort + longer));
}
BENCHMARK(BM_StretchBufferLinear)->Arg(3)->Arg(40);

} // namespace

} // namespace delay_line_bench
