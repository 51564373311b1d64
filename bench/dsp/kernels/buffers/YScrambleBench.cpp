#include "core/numbers/XorScrambleBytes.h"
#include "dsp/kernels/YVectorKernels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace scramble_bench
{

using namespace corvale;

namespace
{

// The byte scrambler over one 64 KiB piece of a compressed stream: the plain one-byte loop as
// the reference, its two- and four-byte rounds, and the table entry as the streams would call it.
template <void (*Scramble)(uint8_t*, int32_t, uint8_t*)> void Run(benchmark::State& state)
{
    std::vector<uint8_t> data(65536, 0x5A);
    uint8_t key = kXorScrambleStartState;
    for (auto _ : state)
    {
        Scramble(data.data(), static_cast<int32_t>(data.size()), &key);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void TableEntry(uint8_t* data, int32_t length, uint8_t* key)
{
    YVectorKernels::XorScrambleBytes(data, length, key);
}

void BM_XorScramblePlain64K(benchmark::State& state)
{
    Run<XorScrambleBytes>(state);
}
void BM_XorScrambleByTwo64K(benchmark::State& state)
{
    Run<XorScrambleBytesByTwo>(state);
}
void BM_XorScrambleByFour64K(benchmark::State& state)
{
    Run<XorScrambleBytesByFour>(state);
}
void BM_XorScrambleKernelEntry64K(benchmark::State& state)
{
    Run<TableEntry>(state);
}

} // namespace

BENCHMARK(BM_XorScramblePlain64K);
BENCHMARK(BM_XorScrambleByTwo64K);
BENCHMARK(BM_XorScrambleByFour64K);
BENCHMARK(BM_XorScrambleKernelEntry64K);

} // namespace scramble_bench
