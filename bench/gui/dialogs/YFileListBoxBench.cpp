#include "core/strings/YString.h"
#include "gui/dialogs/YFileListBox.h"
#include "ControlBenchSupport.h"
#include "OwnFolder.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A file list filling itself from a folder of 10,000 files (listing, one item each, the natural
// order sort, the row pass) beside std::filesystem::directory_iterator plus std::stable_sort of
// the names in the same order.
namespace file_list_box_bench
{

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

constexpr int32_t kFiles = 10000;

// The folder, made once: sample names numbered without leading zeros, so that the natural order
// differs from the byte order.
const fs::path& SampleFolder()
{
    static const fs::path folder = []
    {
        const fs::path made =
            tools::MakeFolderRemovedAtExit(fs::temp_directory_path() / "corvale_filelistbench_XXXXXX");
        const char* stems[] = {"Kick", "snare", "Hat", "Loop", "Pad"};
        for (int32_t i = 0; i < kFiles; ++i)
            std::ofstream(made /
                          (std::string(stems[i % 5]) + " " + std::to_string(i * 7919 % kFiles) + ".wav"));
        return made;
    }();
    return folder;
}

void BM_FileListBoxFill_10000(benchmark::State& state)
{
    bench::YBenchStyle style;
    YControl root;
    root.windowLook = &style;
    auto* list = new YFileListBox(&root, YString("files"), false);
    list->size = YSize{300, 400};
    list->clientRect = YRect{0, 0, 299, 399};
    const YString path(SampleFolder().string().c_str());
    auto ours = [&]
    {
        list->Fill(path, nullptr);
        benchmark::DoNotOptimize(list->GetCount());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);

    auto theirs = [&]
    {
        std::vector<YString> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder()))
            if (entry.is_regular_file())
                names.emplace_back(entry.path().filename().string().c_str());
        std::stable_sort(names.begin(), names.end(),
                         [](const YString& a, const YString& b) { return CompareNatural(a, b) < 0; });
        benchmark::DoNotOptimize(names.data());
    };
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 3), bench::TimedNanoseconds(theirs, 3),
                                     "directory_iterator + std::stable_sort"));
}
BENCHMARK(BM_FileListBoxFill_10000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace file_list_box_bench
