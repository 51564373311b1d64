#include "core/memory/YBlockPool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace corvale
{
namespace block_pool_bench
{
namespace
{

// The size of a buffer record; allocations come in bursts, as when a document is built and dropped.
constexpr size_t kRecordBytes = 24;
constexpr int kBurst = 64;

YBlockPool& SharedPool()
{
    static YBlockPool pool(kRecordBytes, kBufferRecordChunkBytes);
    // One record that stays for the whole run, as the documents a plug-in keeps do, so that
    // bursts measure the pool's own work and not its giving chunks back.
    static void* const resident = pool.Allocate();
    (void)resident;
    return pool;
}

void BM_BlockPoolBurst(benchmark::State& state)
{
    YBlockPool& pool = SharedPool();
    void* blocks[kBurst];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = pool.Allocate();
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks)
            pool.Free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_BlockPoolBurst)->Threads(1)->Threads(8)->UseRealTime();

void BM_MallocBurst(benchmark::State& state)
{
    void* blocks[kBurst];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = std::malloc(kRecordBytes);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_MallocBurst)->Threads(1)->Threads(8)->UseRealTime();

// One record made and dropped while the pool holds no other: every drop gives the chunk back.
void BM_BlockPoolEmptyCycle(benchmark::State& state)
{
    YBlockPool pool(kRecordBytes, kBufferRecordChunkBytes);
    for (auto _ : state)
    {
        void* block = pool.Allocate();
        benchmark::DoNotOptimize(block);
        pool.Free(block);
    }
}
BENCHMARK(BM_BlockPoolEmptyCycle);

} // namespace
} // namespace block_pool_bench
} // namespace corvale
