#include "core/maps/YNameMap.h"
#include "core/maps/YPointerMap.h"
#include "core/maps/YStringMap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace hash_map_bench
{

using namespace corvale;

namespace
{

// Names shaped like the framework's keys: parameter, module and text names.
std::vector<YString> MakeNames(int64_t count)
{
    std::vector<YString> names;
    names.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        names.push_back(YString("ParameterName") + YString::FromInteger(i));
    return names;
}

// Lookups of every stored name in turn; the map's 32 buckets are fixed, so large maps show the
// cost of the binary search inside long buckets.
void NameMapFind(benchmark::State& state)
{
    const std::vector<YString> names = MakeNames(state.range(0));
    YNameMap<int64_t> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.Insert(names[i], static_cast<int64_t>(i));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(names[next]));
        if (++next == names.size())
            next = 0;
    }
}
BENCHMARK(NameMapFind)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void StringMapFind(benchmark::State& state)
{
    const std::vector<YString> names = MakeNames(state.range(0));
    YStringMap map;
    for (const YString& name : names)
        map.Insert(name, name);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(names[next]));
        if (++next == names.size())
            next = 0;
    }
}
BENCHMARK(StringMapFind)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The standard map with the same texts; it hashes exactly and compares exactly, so it does less
// work per probe than a case- and accent-insensitive map.
void StdUnorderedMapFindText(benchmark::State& state)
{
    const std::vector<YString> names = MakeNames(state.range(0));
    std::vector<std::u16string> keys;
    std::unordered_map<std::u16string, int64_t> map;
    for (size_t i = 0; i < names.size(); ++i)
    {
        keys.push_back(names[i].ToU16String());
        map.emplace(keys.back(), static_cast<int64_t>(i));
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[next]));
        if (++next == keys.size())
            next = 0;
    }
}
BENCHMARK(StdUnorderedMapFindText)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

std::vector<int64_t> MakeAddresses(int64_t count)
{
    std::vector<int64_t> addresses;
    for (int64_t i = 0; i < count; ++i)
        addresses.push_back(0x7F0000100000 + i * 48);
    return addresses;
}

void PointerMapFind(benchmark::State& state)
{
    const std::vector<int64_t> keys = MakeAddresses(state.range(0));
    YPointerMap<int64_t, YKeepMapValues> map;
    for (int64_t key : keys)
        map.Insert(key, key);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(keys[next]));
        if (++next == keys.size())
            next = 0;
    }
}
BENCHMARK(PointerMapFind)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void StdUnorderedMapFindAddress(benchmark::State& state)
{
    const std::vector<int64_t> keys = MakeAddresses(state.range(0));
    std::unordered_map<int64_t, int64_t> map;
    for (int64_t key : keys)
        map.emplace(key, key);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[next]));
        if (++next == keys.size())
            next = 0;
    }
}
BENCHMARK(StdUnorderedMapFindAddress)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

} // namespace hash_map_bench
