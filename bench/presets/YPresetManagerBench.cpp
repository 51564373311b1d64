#include "PluginBenchSupport.h"
#include "RatioBenchSupport.h"

#include "hosts/YPluginDispatch.h"

#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "product/YProductPlugin.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace preset_manager_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kPresets = 5000;
constexpr int32_t kFolders = 200;

// A plain index of 5,000 presets in 200 folders, each preset with a few settings.
void BuildPlainIndex(YXMLNode& root)
{
    root.SetName(YTextRef("BenchSettingspresets"));
    for (int32_t f = 0; f < kFolders; ++f)
    {
        YXMLNode* folder = root.AddSubItem(YTextRef("Directory"));
        folder->SetAttribute("Name", YVariant(YString(("Folder " + std::to_string(f)).c_str())));
        for (int32_t p = 0; p < kPresets / kFolders; ++p)
        {
            YXMLNode* preset = folder->AddSubItem(YTextRef("preset"));
            preset->SetAttribute("name", YVariant(YString(("Preset " + std::to_string(p)).c_str())));
            preset->SetAttribute("Decay", YVariant(double(p) * 0.01));
            preset->SetAttribute("Size", YVariant(double(f) * 0.1));
            YXMLNode* band = preset->AddSubItem(YTextRef("Band"));
            band->SetAttribute("Gain", YVariant(int32_t(p * 3 % 24)));
            band->SetAttribute("Q", YVariant(0.7));
        }
    }
}

std::filesystem::path BenchFolder(const char* name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvale_bench_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_PresetIndexLoadXML_5000Presets(benchmark::State& state)
{
    const std::filesystem::path folder = BenchFolder("index");
    const YString path((folder / "Bench.presets").u16string());
    YXMLNode plain;
    BuildPlainIndex(plain);
    YPresetTarget target;
    auto first = [&] {
        YXMLNode::SaveToFile(plain, path, false);
        YPresetManager manager;
        manager.SetTarget(&target, YString(), nullptr, path);
        manager.LoadXML();
        benchmark::DoNotOptimize(manager.GetIndex().GetSubItemCount());
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        YXMLNode::SaveToFile(plain, path, false);
        YPresetManager manager;
        manager.SetTarget(&target, YString(), nullptr, path);
        state.ResumeTiming();
        manager.LoadXML();
        benchmark::DoNotOptimize(manager.GetIndex().GetSubItemCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPresets);

    YPresetManager current;
    current.SetTarget(&target, YString(), nullptr, path);
    current.LoadXML();
    auto unchanged = [&] { current.LoadXML(); };
    state.SetLabel("first LoadXML (read and pack): " +
                   bench::RatioLabel(bench::TimedNanoseconds(first, 3), bench::TimedNanoseconds(unchanged, 200),
                                     "an unchanged second one (no parse)"));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PresetIndexLoadXML_5000Presets)->Unit(benchmark::kMillisecond);

void BM_PresetPackIndex_5000Presets(benchmark::State& state)
{
    YXMLNode plain;
    BuildPlainIndex(plain);
    YXMLNode work;
    for (auto _ : state)
    {
        state.PauseTiming();
        work.CopyFrom(plain);
        state.ResumeTiming();
        benchmark::DoNotOptimize(YPresetManager::PackIndex(work));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPresets);

    // The yardstick: zlib's compress2 at level 9 over the same per-preset payload bytes.
    std::vector<std::vector<uint8_t>> payloads;
    for (const YXMLNode* folder = plain.GetFirstSubItem(); folder != nullptr; folder = folder->GetNext())
    {
        for (const YXMLNode* preset = folder->GetFirstSubItem(); preset != nullptr; preset = preset->GetNext())
        {
            YMemoryStream memory;
            YXMLNode::SaveYBX(*preset, memory, false);
            payloads.emplace_back(memory.GetData(), memory.GetData() + memory.GetSize());
        }
    }
    std::vector<uint8_t> output(compressBound(uLong(64 * 1024)));
    auto compressOnly = [&] {
        for (const std::vector<uint8_t>& payload : payloads)
        {
            uLongf length = uLongf(output.size());
            compress2(output.data(), &length, payload.data(), uLong(payload.size()), 9);
            benchmark::DoNotOptimize(length);
        }
    };
    auto ours = [&] {
        work.CopyFrom(plain);
        benchmark::DoNotOptimize(YPresetManager::PackIndex(work));
    };
    auto copyOnly = [&] { work.CopyFrom(plain); };
    const double packing = bench::TimedNanoseconds(ours, 3) - bench::TimedNanoseconds(copyOnly, 3);
    state.SetLabel(bench::RatioLabel(packing, bench::TimedNanoseconds(compressOnly, 3), "compress2 of the payloads"));
}
BENCHMARK(BM_PresetPackIndex_5000Presets)->Unit(benchmark::kMillisecond);

// The product on a data root of its own, with 1,000 ".preset" files in 10 subfolders.
void BM_PresetLoadNeighbour_1000Files(benchmark::State& state)
{
    const std::filesystem::path root = BenchFolder("neighbour");
    std::optional<std::string> saved;
    if (const char* old = std::getenv("CORVALE_DATA_ROOT"))
        saved = old;
    ::setenv("CORVALE_DATA_ROOT", root.c_str(), 1);
    YDataFolders::ForgetProcessFolders();
    {
        RegisterProductKinds();
        bench::SilentHost host;
        YDispatchScope scope("Corvale", "Reverb");
        auto& product = *static_cast<YProductPlugin*>(CreateProductPlugin(scope.GetRecord()));
        host.AttachPlugin(&product, YString("VST3"));
        YPluginDefinition& definition = product.GetDefinition();
        for (int32_t i = 0; i < 1000; ++i)
        {
            definition.SavePresetFile(product, YString(("Bank " + std::to_string(i % 10)).c_str()),
                                      YString(("Preset " + std::to_string(i)).c_str()), YString());
        }
        for (auto _ : state)
            definition.LoadNeighbourPreset(product, 1, YString());
        state.SetItemsProcessed(int64_t(state.iterations()));

        const YString folder = definition.GetPresetFolder(product, YString(), false);
        YFileMask presetFiles;
        presetFiles.AddFilter(YString("Presets"), YString("preset"));
        auto listing = [&] {
            YStringArray files;
            YFile::GetFileList(false, true, folder, folder, true, files, &presetFiles);
            benchmark::DoNotOptimize(files.Count());
        };
        auto step = [&] { definition.LoadNeighbourPreset(product, 1, YString()); };
        state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(step, 5), bench::TimedNanoseconds(listing, 5),
                                         "listing the folder"));
    }
    if (saved)
        ::setenv("CORVALE_DATA_ROOT", saved->c_str(), 1);
    else
        ::unsetenv("CORVALE_DATA_ROOT");
    YDataFolders::ForgetProcessFolders();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_PresetLoadNeighbour_1000Files)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace preset_manager_bench
