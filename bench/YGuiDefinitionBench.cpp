// The look-ups of the definition language: element types through the registry's buckets and
// country names through their name index, each beside a std::unordered_map of the same names.
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"

#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace corvale
{
namespace gui_definition_bench
{

// The registry's element names as texts and as standard strings.
struct ElementNames
{
    // Walks every bucket of the registry and files each factory's type name in both string forms,
    // so names[i] and keys[i] spell the same element, in bucket order. The conversion to standard
    // strings happens here, before any timing starts.
    ElementNames()
    {
        const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
        for (int32_t b = 0; b < YControlTypeRegistry::kElementBuckets; ++b)
            for (YControlTypeFactory* factory : registry.GetElementBucket(b))
            {
                names.push_back(factory->GetTypeName());
                // If a name came up twice, emplace would keep the first factory, while names and
                // keys would still gain an entry for the repeat.
                map.emplace(factory->GetTypeName().ToU16String(), factory);
                keys.push_back(factory->GetTypeName().ToU16String());
            }
    }
    std::vector<YString> names;
    std::vector<std::u16string> keys;
    // The factories are borrowed from the registry's buckets; destroying the map does not delete
    // them.
    std::unordered_map<std::u16string, YControlTypeFactory*> map;
};

// One iteration looks up the whole list of names, so the reported time is for a full pass, not for
// a single look-up. The ratio in the label comes from two separate measurements taken after the
// benchmark loop.
void BM_ElementTypeFind(benchmark::State& state)
{
    const ElementNames names;
    const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
    for (auto _ : state)
        for (const YString& name : names.names)
            benchmark::DoNotOptimize(registry.FindElementType(name.GetRef()));
    const double ours = bench::TimedNanoseconds(
        [&] {
            for (const YString& name : names.names)
                benchmark::DoNotOptimize(registry.FindElementType(name.GetRef()));
        },
        2000);
    // Looks up the same names in the same order as the measurement above. The keys are ready-made
    // strings, so no conversion is timed.
    const double yardstick = bench::TimedNanoseconds(
        [&] {
            for (const std::u16string& key : names.keys)
                benchmark::DoNotOptimize(names.map.find(key));
        },
        2000);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "std::unordered_map"));
}
BENCHMARK(BM_ElementTypeFind)->Unit(benchmark::kMicrosecond);

void BM_CountryNameFind(benchmark::State& state)
{
    const YNameIndexBase& index = definition_names::GetCountryIndex();
    std::vector<YString> names;
    std::vector<std::u16string> keys;
    std::unordered_map<std::u16string, int32_t> map;
    // Entry i of the index becomes element i of names and keys, and i is also the value stored in
    // the map.
    for (int32_t i = 0; i < index.GetCount(); ++i)
    {
        names.emplace_back(index.GetName(i));
        keys.push_back(names.back().ToU16String());
        map.emplace(keys.back(), i);
    }
    for (auto _ : state)
        for (const YString& name : names)
            benchmark::DoNotOptimize(index.Find(name));
    const double ours = bench::TimedNanoseconds(
        [&] {
            for (const YString& name : names)
                benchmark::DoNotOptimize(index.Find(name));
        },
        500);
    const double yardstick = bench::TimedNanoseconds(
        [&] {
            for (const std::u16string& key : keys)
                benchmark::DoNotOptimize(map.find(key));
        },
        500);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "std::unordered_map"));
}
BENCHMARK(BM_CountryNameFind)->Unit(benchmark::kMicrosecond);

} // namespace gui_definition_bench
} // namespace corvale
