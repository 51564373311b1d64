/*
 * Times the preset browser on an index of presets saved to a temporary folder. Each benchmark
 * hands a builder to BrowserFixture, which writes the index file, points the preset manager at it
 * and creates the browser on the root control of a GUI module. The benchmark then drives the
 * browser directly: a whole refresh, the folder captions alone, or the listing of equal names. The
 * refresh and caption rows also time a recursive count over the same tree, and their labels give
 * the ratio.
 */
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include "core/strings/YSearchFilter.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPresetNode.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace preset_browser_bench
{

using namespace corvale;

namespace
{

// 5000 / 200 puts 25 presets in a folder. BuildFolders numbers its names with a literal 25, so a
// change of either constant has to keep that quotient or change the literal too.
constexpr int32_t kPresets = 5000;
constexpr int32_t kFolders = 200;

// The process id keeps two bench programs running at once apart. Inside one process the path is
// the same for each fixture, so only one fixture may exist at a time: a second would empty the
// first one's folder.
std::filesystem::path BrowserBenchFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvale_bench_browser_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A browser over an index file in a temporary folder, under a GUI module over the neutral window
// service.
struct BrowserFixture
{
    // The index: the given presets written by the caller's builder.
    template <typename Build>
    explicit BrowserFixture(Build build) : folder(BrowserBenchFolder())
    {
        module.StartGUI(nullptr, new bench::YBenchStyle(), nullptr);
        const YString path((folder / "Bench.presets").u16string());
        YXMLNode index(YTextRef("Benchpresets"));
        build(index);
        // The manager receives only the path, so the file has to be written before SetTarget. The
        // tree built here ends with the constructor; the benchmarks work on the manager's own
        // index.
        YXMLNode::SaveToFile(index, path, false);
        manager.SetTarget(&target, YString(), nullptr, path);
        browser = std::make_unique<YPresetBrowser>(manager, module.GetRootControl());
    }
    ~BrowserFixture()
    {
        // The browser was built on the manager and the root control, so it goes first, while both
        // still exist. The error_code overload then reports a failed removal through its argument
        // instead of throwing out of the destructor.
        browser.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Every folder node's "preset" count: the least that the folder captions count.
    int64_t CountEveryFolder() const
    {
        // Walks the nodes with an explicit stack instead of recursion. Each count is itself
        // recursive, so a preset in a nested folder counts for that folder and again for the one
        // around it.
        int64_t total = 0;
        std::vector<YPresetNode*> pending{browser->rootNode};
        while (!pending.empty())
        {
            YPresetNode* node = pending.back();
            pending.pop_back();
            total += node->element->CountSubItemsRecursive(YTextRef("preset"));
            for (int32_t i = 0; i < node->GetChildCount(); ++i)
                pending.push_back(static_cast<YPresetNode*>(node->GetChild(i)));
        }
        return total;
    }

    // Members are destroyed in reverse order, so the manager goes before the target whose address
    // it was given.
    std::filesystem::path folder;
    YWindowsModule module;
    YPresetTarget target;
    YPresetManager manager;
    std::unique_ptr<YPresetBrowser> browser;
};

// 5,000 named presets with information in 200 folders.
void BuildFolders(YXMLNode& index)
{
    for (int32_t f = 0; f < kFolders; ++f)
    {
        YXMLNode* folder = index.AddSubItem(YTextRef("Directory"));
        folder->SetAttribute("Name", YVariant(YString(("Folder " + std::to_string(f)).c_str())));
        for (int32_t p = 0; p < kPresets / kFolders; ++p)
        {
            YXMLNode* preset = folder->AddSubItem(YTextRef("preset"));
            // Numbers run on across folders: folder 3, preset 4 becomes "Warm pad 79".
            preset->SetAttribute("name", YVariant(YString(("Warm pad " + std::to_string(f * 25 + p)).c_str())));
            // "dark" occurs only here, for p = 0, 5, 10, 15 and 20: 5 presets in a folder, 1,000
            // in all, while "pad" is in every name.
            preset->SetAttribute("info", YVariant(YString(p % 5 == 0 ? "soft and dark" : "bright")));
        }
    }
}

std::string Milliseconds(double nanoseconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
    return text;
}

// The refresh after one keystroke into the search field (two words) or without a search text.
void BM_PresetBrowserRefresh_5000Presets(benchmark::State& state)
{
    // The search text is set once before the loop, so each timed pass repeats the refresh for an
    // unchanged text.
    const bool searching = state.range(0) != 0;
    BrowserFixture fixture(BuildFolders);
    YPresetBrowser& browser = *fixture.browser;
    if (searching)
        browser.searchField->SetText(YString("pad dark"));
    auto refresh = [&] { browser.Actualise(); };
    for (auto _ : state)
        refresh();
    state.SetItemsProcessed(int64_t(state.iterations()) * kPresets);
    const double ours = bench::TimedNanoseconds(refresh, 5);
    const double yardstick = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(fixture.CountEveryFolder()); }, 5);
    // 50e6 nanoseconds are 50 ms. The limit only chooses the wording of the label; a slower run
    // does not fail.
    std::string label = searching ? "one keystroke, search \"pad dark\": " + Milliseconds(ours) +
                                        (ours < 50e6 ? " (under 50 ms); " : " (not under 50 ms); ")
                                  : "no search text: " + Milliseconds(ours) + "; ";
    state.SetLabel(label + bench::RatioLabel(ours, yardstick, "CountSubItemsRecursive of every folder"));
}
BENCHMARK(BM_PresetBrowserRefresh_5000Presets)->ArgName("search")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PresetBrowserFolderCaptions_5000Presets(benchmark::State& state)
{
    BrowserFixture fixture(BuildFolders);
    YPresetBrowser& browser = *fixture.browser;
    auto captions = [&] { browser.UpdateFolderCaptions(browser.rootNode, nullptr); };
    for (auto _ : state)
        captions();
    // Items are folders here and presets in the refresh row, so the two rates are not comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFolders);
    const double ours = bench::TimedNanoseconds(captions, 5);
    const double yardstick = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(fixture.CountEveryFolder()); }, 5);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "CountSubItemsRecursive of every folder"));
}
BENCHMARK(BM_PresetBrowserFolderCaptions_5000Presets)->Unit(benchmark::kMillisecond);

// A folder of equal names listed flat: each name is made unique against the set of the names
// listed before it, so the time per name stays flat as the folder grows.
void BM_PresetBrowserUniqueNames(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    BrowserFixture fixture([count](YXMLNode& index) {
        // "Unique" has a name, so the browser lists names; the folder holds the equal ones.
        index.AddSubItem(YTextRef("preset"))->SetAttribute("name", YVariant(YString("Unique")));
        YXMLNode* folder = index.AddSubItem(YTextRef("Directory"));
        folder->SetAttribute("Name", YVariant(YString("Equal")));
        for (int32_t i = 0; i < count; ++i)
            folder->AddSubItem(YTextRef("preset"))->SetAttribute("name", YVariant(YString("Pad")));
    });
    YPresetBrowser& browser = *fixture.browser;
    // The only "Directory" in this index is the folder of equal names.
    YXMLNode& folder = *fixture.manager.GetIndex().FindSubItem(YTextRef("Directory"));
    const YVariant pad(YString("Pad"));
    int64_t renamed = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The listing renames presets, so each pass first puts "Pad" back and empties the list,
        // with the timer stopped. Without this a second pass would meet names that already differ.
        for (YXMLNode* preset = folder.GetFirstSubItem(); preset != nullptr; preset = preset->GetNext())
            preset->SetAttribute("name", pad);
        browser.presetList->GetEntries()->Clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        renamed += browser.AddPresetItems(folder, false, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(renamed);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    // Microseconds for one name, from the clock around AddPresetItems alone: 0.5 s over 100 passes
    // of 1,000 names gives 5.
    state.counters["us_per_name"] = seconds * 1e6 / (double(state.iterations()) * count);
}
BENCHMARK(BM_PresetBrowserUniqueNames)->ArgName("names")->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace preset_browser_bench
