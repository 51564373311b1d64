#include "module/YEvent.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvale
{
namespace event_bench
{
namespace
{

struct BenchPayload
{
    YEventQueue* queue = nullptr;
    void* sender = nullptr;
    intptr_t value = 0;
};

class Counter : public YEventSubscriber
{
public:
    void OnEvent(const BenchPayload& payload) { total += payload.value; }
    int64_t total = 0;
};

// Immediate dispatch; items are subscriber calls, so the time per item is the cost per subscriber.
void BM_Event_ExecuteImmediately(benchmark::State& state)
{
    const auto subscribers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Counter>> counters;
    YEvent<BenchPayload> event;
    for (int i = 0; i < subscribers; ++i)
    {
        counters.push_back(std::make_unique<Counter>());
        event.Subscribe(counters.back().get(), &Counter::OnEvent);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(event.ExecuteImmediately({nullptr, nullptr, 1}));
    state.SetItemsProcessed(state.iterations() * subscribers);
}
BENCHMARK(BM_Event_ExecuteImmediately)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The yardstick: a list of std::function called in a loop, without guards or filters.
void BM_StdFunctionList_Call(benchmark::State& state)
{
    const auto subscribers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(const BenchPayload&)>> functions;
    for (int i = 0; i < subscribers; ++i)
    {
        counters.push_back(std::make_unique<Counter>());
        Counter* counter = counters.back().get();
        functions.emplace_back([counter](const BenchPayload& payload) { counter->OnEvent(payload); });
    }
    const BenchPayload payload{nullptr, nullptr, 1};
    for (auto _ : state)
    {
        for (auto& function : functions)
            function(payload);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * subscribers);
}
BENCHMARK(BM_StdFunctionList_Call)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// A payload queued and run from the queue, as from the audio thread to the GUI timer.
void BM_Event_ExecuteLaterThenRunQueue(benchmark::State& state)
{
    const auto subscribers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Counter>> counters;
    YEvent<BenchPayload> event;
    for (int i = 0; i < subscribers; ++i)
    {
        counters.push_back(std::make_unique<Counter>());
        event.Subscribe(counters.back().get(), &Counter::OnEvent);
    }
    YEventQueue queue;
    for (auto _ : state)
    {
        event.ExecuteLater(&queue, {nullptr, nullptr, 1});
        queue.ExecutePending();
    }
    state.SetItemsProcessed(state.iterations() * subscribers);
}
BENCHMARK(BM_Event_ExecuteLaterThenRunQueue)->Arg(1)->Arg(16);

} // namespace
} // namespace event_bench
} // namespace corvale
