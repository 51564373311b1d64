/*
 * Times YSharedExclusiveLock against std::shared_mutex with the same pattern for both, so that
 * rows can be read in pairs. The uncontended rows take and release a lock local to one thread,
 * exclusively or shared. The contended rows run five threads on one static lock and table, where
 * WorkUnderLock gives both locks the same short critical section.
 */
#include "core/threads/YSharedExclusiveLock.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace corvale
{
namespace lock_bench
{
namespace
{

void BM_SharedExclusiveLock_ExclusiveUncontended(benchmark::State& state)
{
    YSharedExclusiveLock lock;
    for (auto _ : state)
    {
        // The second argument asks for exclusive ownership, and Unlock must be given the same
        // value.
        lock.Lock(true, true, false);
        lock.Unlock(true);
    }
}
BENCHMARK(BM_SharedExclusiveLock_ExclusiveUncontended);

void BM_StdSharedMutex_ExclusiveUncontended(benchmark::State& state)
{
    std::shared_mutex lock;
    for (auto _ : state)
    {
        lock.lock();
        lock.unlock();
    }
}
BENCHMARK(BM_StdSharedMutex_ExclusiveUncontended);

void BM_SharedExclusiveLock_SharedUncontended(benchmark::State& state)
{
    YSharedExclusiveLock lock;
    for (auto _ : state)
    {
        lock.Lock(true, false, false);
        lock.Unlock(false);
    }
}
BENCHMARK(BM_SharedExclusiveLock_SharedUncontended);

void BM_StdSharedMutex_SharedUncontended(benchmark::State& state)
{
    std::shared_mutex lock;
    for (auto _ : state)
    {
        lock.lock_shared();
        lock.unlock_shared();
    }
}
BENCHMARK(BM_StdSharedMutex_SharedUncontended);

// Four readers and one writer (thread 0) on one lock guarding a small table.
constexpr int kTableSize = 16;
constexpr int kReadersAndWriter = 5;

struct GuardedTable
{
    int64_t values[kTableSize] = {};
};

void WorkUnderLock(benchmark::State& state, GuardedTable& table, bool writer)
{
    if (writer)
    {
        for (int64_t& value : table.values)
            ++value;
    }
    else
    {
        int64_t sum = 0;
        for (const int64_t value : table.values)
            sum += value;
        // Without this the compiler could drop the reading loop, leaving readers an empty critical
        // section.
        benchmark::DoNotOptimize(sum);
    }
    (void)state;
}

void BM_SharedExclusiveLock_FourReadersOneWriter(benchmark::State& state)
{
    // Static, because each benchmark thread calls this function itself and locals would give it a
    // private, uncontended lock.
    static YSharedExclusiveLock lock;
    static GuardedTable table;
    const bool writer = state.thread_index() == 0;
    for (auto _ : state)
    {
        lock.Lock(true, writer, false);
        WorkUnderLock(state, table, writer);
        lock.Unlock(writer);
    }
}
// Wall time is reported because a thread that sleeps while waiting uses no CPU time.
BENCHMARK(BM_SharedExclusiveLock_FourReadersOneWriter)->Threads(kReadersAndWriter)->UseRealTime();

void BM_StdSharedMutex_FourReadersOneWriter(benchmark::State& state)
{
    static std::shared_mutex lock;
    static GuardedTable table;
    const bool writer = state.thread_index() == 0;
    for (auto _ : state)
    {
        if (writer)
        {
            // The guard's type differs by mode, hence two branches; each releases at the end of
            // its iteration.
            std::unique_lock<std::shared_mutex> hold(lock);
            WorkUnderLock(state, table, writer);
        }
        else
        {
            std::shared_lock<std::shared_mutex> hold(lock);
            WorkUnderLock(state, table, writer);
        }
    }
}
BENCHMARK(BM_StdSharedMutex_FourReadersOneWriter)->Threads(kReadersAndWriter)->UseRealTime();

} // namespace
} // namespace lock_bench
} // namespace corvale
