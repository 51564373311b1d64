#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/styles/YTexturedStyle.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "module/YSharedResources.h"
#include "RatioBenchSupport.h"
#include "StyleBenchSupport.h"
#include "WarningBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace style_bench
{

using namespace corvale;

namespace
{

// The built-in style loaded, with a control to ask for, as the product has it. Each row makes its
// own and puts the process back at its end: the font library's start, the standard pictures and
// the built-in library that it lays into the shared resources (emptied again when they held no
// library before) would otherwise be the rows' after it. failure says why the style did not load
// (a data root without fonts, say); the row then says so and the run goes on.
class StyleScene
{
    bench::BuiltInStyleHold hold;

public:
    StyleScene()
    {
        try
        {
            ApplyAndLoad();
        }
        catch (const YException& error)
        {
            failure = bench::FailureText("the built-in style did not load", error);
        }
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
    }
    StyleScene(const StyleScene&) = delete;
    StyleScene& operator=(const StyleScene&) = delete;

    // Whether the style loaded; the row is skipped with the reason when not.
    bool Ready(benchmark::State& state) const
    {
        if (failure.empty())
            return true;
        state.SkipWithError(failure.c_str());
        return false;
    }
    void ApplyAndLoad()
    {
        YXMLNode settings(YTextRef("StyleConfiguration"));
        style.ApplySettings(settings);
        style.Load(nullptr);
    }

    YTexturedStyle style;
    YControl root;
    YControl* window = nullptr;
    std::string failure;
};

// A plain read of a colour table entry: the yardstick of the colour queries.
uint32_t ReadTable(const uint32_t* table, int32_t index)
{
    benchmark::DoNotOptimize(table);
    return table[index];
}

const uint32_t kTable[10] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// A colour query (one call per k) in the loop and, in the label, 1000 of them beside 1000 plain
// table reads.
template <typename Query>
void ColorQueryRow(benchmark::State& state, Query query)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(query(5));
    const auto queries = [&] {
        for (int k = 0; k < 1000; ++k)
            benchmark::DoNotOptimize(query(k));
    };
    const auto plain = [&] {
        for (int k = 0; k < 1000; ++k)
            benchmark::DoNotOptimize(ReadTable(kTable, k % 5));
    };
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(queries, 50), bench::TimedNanoseconds(plain, 50),
                                     "a table read"));
}

// GetColor for a control in each state.
void BM_StyleGetColor(benchmark::State& state)
{
    StyleScene scene;
    if (!scene.Ready(state))
        return;
    uint32_t color = 0;
    ColorQueryRow(state, [&](int k) { return scene.style.GetColor(color, 2, scene.window, uint8_t(k & 15)); });
}
BENCHMARK(BM_StyleGetColor);

// ApplyStateToColor of changing colours.
void BM_StyleApplyStateToColor(benchmark::State& state)
{
    StyleScene scene;
    if (!scene.Ready(state))
        return;
    uint32_t color = 0;
    ColorQueryRow(state, [&](int k) {
        return scene.style.ApplyStateToColor(color, 0xFF402010u + uint32_t(k), scene.window, 5);
    });
}
BENCHMARK(BM_StyleApplyStateToColor);

// A cached standard icon beside its first decode (a load frees the icons; the decode time is the
// load with all icons asked less the load alone), both over all 139 icons.
void BM_StyleGetStdIconCached(benchmark::State& state)
{
    StyleScene scene;
    if (!scene.Ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.style.GetStdIcon(12));
    const double cached = bench::TimedNanoseconds(
        [&] {
            for (int32_t i = 0; i < YStyle::kIconCount; ++i)
                benchmark::DoNotOptimize(scene.style.GetStdIcon(i));
        },
        50);
    const double loadAlone = bench::TimedNanoseconds([&] { scene.style.Load(nullptr); }, 5);
    const double loadAndDecode = bench::TimedNanoseconds(
        [&] {
            scene.style.Load(nullptr);
            for (int32_t i = 0; i < YStyle::kIconCount; ++i)
                benchmark::DoNotOptimize(scene.style.GetStdIcon(i));
        },
        5);
    // Cached calls are thousands of times faster than a decode: the label gives the decode's ratio.
    state.SetLabel("first decode: " + bench::RatioLabel(std::max(1.0, loadAndDecode - loadAlone), cached, "a cached call"));
}
BENCHMARK(BM_StyleGetStdIconCached);

// Applying settings to the built-in style and loading it beside reading its resource library.
void BM_StyleLoadBuiltIn(benchmark::State& state)
{
    StyleScene scene;
    if (!scene.Ready(state))
        return;
    for (auto _ : state)
        scene.ApplyAndLoad();
    const double load = bench::TimedNanoseconds([&] { scene.ApplyAndLoad(); }, 10);
    const double library = bench::TimedNanoseconds(
        [&] {
            YResourceLibrary read;
            read.Load(YSharedResources::Get().GetResourceLibrary().GetResource(YString("ystyle")).OpenStream());
            benchmark::DoNotOptimize(read.GetSubItemCount());
        },
        10);
    state.SetLabel(bench::RatioLabel(load, library, "reading its resource library"));
}
BENCHMARK(BM_StyleLoadBuiltIn)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace style_bench
