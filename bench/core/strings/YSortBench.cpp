#include "RatioBenchSupport.h"
#include "core/containers/YArray.h"
#include "core/strings/YSort.h"
#include "core/strings/YString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

// The file list's order (files before folders, names in natural order) over 10,000 entries: the
// framework's merge sort beside std::stable_sort with the same comparison.
namespace sort_bench
{

using namespace corvale;

namespace
{

struct FileEntry
{
    uint8_t flags;
    YString name;
};

// Names as a folder of recordings holds them: a few stems, take numbers after a blank, some
// folders among them; in a shuffled order.
std::vector<FileEntry> MakeFileEntries(int32_t count)
{
    static const char* const stems[] = {"Hall", "plate", "Room", "chamber", "Take", "vocal", "Drums", "bass"};
    std::mt19937 random(72);
    std::vector<FileEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%s %u%s", stems[random() % 8], unsigned(random() % 5000),
                      i % 10 == 0 ? "" : ".wav");
        entries.push_back(FileEntry{uint8_t(i % 10 == 0 ? kFileEntryFolder : 0), YString(name)});
    }
    return entries;
}

void BM_SortFileEntries_10000(benchmark::State& state)
{
    const std::vector<FileEntry> entries = MakeFileEntries(10000);
    YArray<const FileEntry*> pointers;
    for (const FileEntry& entry : entries)
        pointers.Add(&entry);
    const YArray<const FileEntry*> shuffled = pointers;
    auto ours = [&]
    {
        pointers = shuffled;
        SortFileEntries(pointers);
        benchmark::DoNotOptimize(pointers[0]);
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);

    std::vector<const FileEntry*> standard;
    auto theirs = [&]
    {
        standard.assign(shuffled.begin(), shuffled.end());
        std::stable_sort(standard.begin(), standard.end(),
                         [](const FileEntry* a, const FileEntry* b) { return YCompareFileEntries()(a, b) < 0; });
        benchmark::DoNotOptimize(standard[0]);
    };
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 5), bench::TimedNanoseconds(theirs, 5),
                                     "std::stable_sort"));
}
BENCHMARK(BM_SortFileEntries_10000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace sort_bench
