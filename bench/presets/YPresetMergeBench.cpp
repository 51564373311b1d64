#include "RatioBenchSupport.h"

#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace preset_merge_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kPresets = 5000;

// An index of 5,000 packed presets: in 200 folders of 25, or all in the root. The names run from
// first on, so that two indexes built from 0 and from 12 share about half their names per folder.
void BuildPackedIndex(YXMLNode& root, bool flat, int32_t first)
{
    root.SetName(YTextRef("BenchSettingspresets"));
    const int32_t folders = flat ? 1 : 200;
    const std::string payload(200, 'p');
    for (int32_t f = 0; f < folders; ++f)
    {
        YXMLNode* folder = &root;
        if (!flat)
        {
            folder = root.AddSubItem(YTextRef("Directory"));
            folder->SetAttribute("Name", YVariant(YString(("Folder " + std::to_string(f)).c_str())));
        }
        const int32_t count = kPresets / folders;
        const int32_t start = flat ? first * 200 : first;
        for (int32_t p = start; p < start + count; ++p)
        {
            YXMLNode* preset = folder->AddSubItem(YTextRef("preset"));
            preset->SetAttribute("name", YVariant(YString(("Preset " + std::to_string(p)).c_str())));
            preset->SetAttribute("compressed", YVariant(int8_t(1)));
            preset->SetValueData(payload.data(), int64_t(payload.size()), false);
        }
    }
}

// A restore's merge: 5,000 packed presets into an index of 5,000, half of them replacing presets
// of the same name, half added; reported per merged preset, beside a deep copy of the source.
void BM_MergePresetTree_5000Into5000(benchmark::State& state)
{
    const bool flat = state.range(0) != 0;
    YXMLNode destination;
    BuildPackedIndex(destination, flat, 0);
    YXMLNode source;
    BuildPackedIndex(source, flat, 12);
    YXMLNode work;
    for (auto _ : state)
    {
        state.PauseTiming();
        work.CopyFrom(destination);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            YPresetManager::MergePresetTree(work, source, 0, YPresetManager::kMergeReplace, false));
    }
    state.counters["per_preset"] =
        benchmark::Counter(kPresets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    auto merge = [&] {
        work.CopyFrom(destination);
        benchmark::DoNotOptimize(
            YPresetManager::MergePresetTree(work, source, 0, YPresetManager::kMergeReplace, false));
    };
    auto copyDestination = [&] { work.CopyFrom(destination); };
    YXMLNode copy;
    auto copySource = [&] { copy.CopyFrom(source); };
    const double merging = bench::TimedNanoseconds(merge, 5) - bench::TimedNanoseconds(copyDestination, 5);
    state.SetLabel(bench::RatioLabel(merging, bench::TimedNanoseconds(copySource, 5), "a deep copy of the source"));
}
BENCHMARK(BM_MergePresetTree_5000Into5000)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace preset_merge_bench
