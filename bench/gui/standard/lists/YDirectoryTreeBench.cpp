#include "OwnFolder.h"
#include "RatioBenchSupport.h"
#include "core/strings/YString.h"
#include "gui/standard/lists/YDirectoryTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A directory node reading and sorting a folder of 10,000 sub-folders (with details: icons and
// ".dirsettings" too) beside std::filesystem::directory_iterator plus std::stable_sort in the
// same order (dot names left out, names in natural order).
namespace directory_tree_bench
{

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

constexpr int32_t kFolders = 10000;

// The folder, made once: names as a sample library holds them, numbered without leading zeros
// so that the natural order differs from the byte order.
const fs::path& SampleFolder()
{
    static const fs::path folder = [] {
        const fs::path made =
            tools::MakeFolderRemovedAtExit(fs::temp_directory_path() / "corvale_dirbench_XXXXXX");
        const char* stems[] = {"Kick", "snare", "Hat", "Loop", "Pad"};
        for (int32_t i = 0; i < kFolders; ++i)
            fs::create_directory(made / (std::string(stems[i % 5]) + " " + std::to_string(i * 7919 % kFolders)));
        fs::create_directory(made / ".cache");
        return made;
    }();
    return folder;
}

void BM_DirectoryReadAndSort_10000(benchmark::State& state)
{
    const bool details = state.range(0) != 0;
    const YString path(SampleFolder().string().c_str());
    auto ours = [&] {
        YDirectoryNode root(path, false, details, 0);
        root.EnsureScanned();
        benchmark::DoNotOptimize(root.GetChildCount());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFolders);

    auto theirs = [&] {
        std::vector<YString> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder()))
        {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.' || !entry.is_directory())
                continue;
            names.emplace_back(name.c_str());
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const YString& a, const YString& b) { return CompareNatural(a, b) < 0; });
        benchmark::DoNotOptimize(names.data());
    };
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 3), bench::TimedNanoseconds(theirs, 3),
                                     "directory_iterator + std::stable_sort"));
}
BENCHMARK(BM_DirectoryReadAndSort_10000)->ArgName("details")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace directory_tree_bench
