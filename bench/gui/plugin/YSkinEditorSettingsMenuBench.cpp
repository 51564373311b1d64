// The product editor's settings menu: its entries built for the product's plug-in, sized and
// painted once through the software drawer, as a right click opens it.
#include "SkinEditorBenchSupport.h"

#include "gui/plugin/YSkinEditorSettingsMenu.h"
#include "gui/standard/lists/YPopupMenu.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace corvale
{
namespace skin_editor_settings_menu_bench
{
namespace
{

void BM_SkinEditorSettingsMenuBuildAndFirstPaint(benchmark::State& state)
{
    bench::ProductEditorRig rig;
    if (rig.editor == nullptr)
    {
        state.SkipWithError(rig.failure.c_str());
        return;
    }
    int32_t entries = 0;
    for (auto _ : state)
    {
        YPopupMenu menu(rig.editor, YString());
        std::vector<YMultiParameter*> switches;
        BuildSkinEditorSettingsMenu(menu, *rig.editor, switches);
        menu.Actualise();
        int32_t width = 0;
        int32_t height = 0;
        menu.ComputeOwnSize(width, height);
        menu.SetDefaultSize(YSize{width, height});
        menu.LayoutWindow();
        YBitmap bitmap(width, height);
        YDrawerToYBitmap drawer(&bitmap);
        PaintControlTree(menu, drawer, YPoint{});
        entries = menu.GetMenuItems().GetCount();
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetLabel(std::to_string(entries) + " entries");
}
BENCHMARK(BM_SkinEditorSettingsMenuBuildAndFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace skin_editor_settings_menu_bench
} // namespace corvale
