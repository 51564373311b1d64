/*
 * Times looking up a parameter by name in three ways: through a plug-in's FindParameter, through
 * the name hash alone and through std::unordered_map. Each benchmark builds the same names and
 * fills its table before the timed loop. The loop then does one lookup per iteration, going
 * through the names in insertion order and starting over at the end. Only names that were put in
 * are looked up, so the cost of a miss is not measured.
 */
#include "plugin/YAudioPlugin.h"
#include "plugin/YParameterNameHash.h"
#include "plugin/parameters/YToggleParameter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace parameter_table_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kNameCount = 500;

// Names shaped like a product's table: group, subgroup and name.
std::vector<std::string> MakeNames()
{
    std::vector<std::string> names;
    // The closing number keeps the names unique: i = 10 gives "Band 3 - Section 1 - Gain 10".
    for (int32_t i = 0; i < kNameCount; ++i)
        names.push_back("Band " + std::to_string(i % 8 + 1) + " - Section " + std::to_string(i / 8) + " - Gain " +
                        std::to_string(i));
    return names;
}

// A plug-in whose table holds the names.
class NamedPlugin final : public YAudioPlugin
{
public:
    explicit NamedPlugin(const std::vector<std::string>& names)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString()})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        for (const std::string& name : names)
        {
            auto parameter = std::make_unique<YToggleParameter>();
            parameter->Setup(this, YString(name.c_str()), YString(), YTinyString(), false, 0, 0);
            // Held by pointer, so a parameter keeps its address when the vector grows.
            parameters.push_back(std::move(parameter));
        }
        // Comes last, once the flags are set and every parameter has been set up.
        Initialize();
    }

private:
    std::vector<std::unique_ptr<YToggleParameter>> parameters;
};

// The plug-in's lookup with framework strings, as load routines and name resolution call it.
void ParameterTableFindParameter(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    NamedPlugin plugin(names);
    // Converted ahead of the loop so that building strings is not timed.
    std::vector<YString> keys;
    for (const std::string& name : names)
        keys.emplace_back(name.c_str());
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(plugin.FindParameter(keys[next]));
        if (++next == keys.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParameterTableFindParameter);

// The name hash alone with 8-bit keys.
void ParameterTableNameHash(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    YParameterNameHash hash;
    // Sized for all the names before the first insert.
    hash.Reset(kNameCount);
    for (size_t i = 0; i < names.size(); ++i)
        hash.Insert(names[i].c_str(), int32_t(i));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(hash.Find(names[next].c_str()));
        if (++next == names.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParameterTableNameHash);

// The standard map over the same 8-bit names: the reference.
void ParameterTableStdUnorderedMap(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames();
    std::unordered_map<std::string, int32_t> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i], int32_t(i));
    size_t next = 0;
    for (auto _ : state)
    {
        // The key is already a std::string, so no temporary is built per lookup.
        benchmark::DoNotOptimize(map.find(names[next]));
        if (++next == names.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParameterTableStdUnorderedMap);

} // namespace

} // namespace parameter_table_bench
