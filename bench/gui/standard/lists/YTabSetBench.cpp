/*
 * Times opening the context menu of a tab set with 100 tabs. The window service and the style are
 * in place before the tabs are added, then the timed loop calls ShowContextMenu over and over. The
 * yardstick builds a menu list with one item per tab but never shows it, so the ratio tells what
 * the opening costs beyond that.
 */
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YMenuList.h"
#include "gui/standard/lists/YTabSet.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tab_set_bench
{

using namespace corvale;

namespace
{

// A window service whose every monitor has a work area of 1920 x 1040.
class TabBenchWindowSystem : public YNativeWindowSystem
{
public:
    void GetWorkArea(YRect& area, const YPoint*) override { area = YRect{0, 0, 1919, 1039}; }
    void GetWindowWorkArea(YRect& area, YWindowClient*) override { area = YRect{0, 0, 1919, 1039}; }
};

// Hands out the same borrowed face whatever font is asked for, so the machine's style settings do
// not affect the captions' widths.
class TabBenchStyle : public bench::YBenchStyle
{
public:
    explicit TabBenchStyle(YFont* face) : font(face) {}
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }

private:
    YFont* font;
};

// Opening the context menu of a scrolling tab set of 100 tabs (a new menu list of every tab,
// shown as a popup) beside building the same menu and items alone.
void BM_TabSetContextMenu_100Tabs(benchmark::State& state)
{
    auto font = bench::LoadDejaVuBenchFont(14.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    YWindowsModule module;
    YWindows::Get()->EnsureNativeWindowSystem(new TabBenchWindowSystem);
    // The row is skipped rather than timed under another service, whose work area could differ
    // from the fixed one above.
    if (dynamic_cast<TabBenchWindowSystem*>(YWindows::Get()->GetNativeWindowSystem()) == nullptr)
    {
        state.SkipWithError("another window service is installed");
        return;
    }
    module.StartGUI(nullptr, new TabBenchStyle(font.get()), nullptr);
    YControl owner(module.GetRootControl(), YString("Owner"));
    auto* tabs = new YTabSet(&owner, YString("Tabs"), false);
    for (int32_t i = 0; i < 100; ++i)
        tabs->AddTab(YSharedCaption(("Page " + std::to_string(i)).c_str(), 0x18));
    // Shared by the timed loop and the label, so both time the same call.
    const auto open = [&] { tabs->ShowContextMenu(); };
    for (auto _ : state)
        open();
    const double ours = bench::TimedNanoseconds(open, 50);
    const double building = bench::TimedNanoseconds(
        [&] {
            // The menu is freed at the end of each repeat, so the yardstick counts tearing down
            // the items as well as building them.
            auto menu = std::make_unique<YMenuList>(tabs, YString("YTabSetContextMenu"));
            // Captions come from the tabs, which keeps the formatting of the "Page" texts out of
            // the yardstick.
            for (int32_t k = 0; k < tabs->GetTabCount(); ++k)
                menu->GetMenuItems().Add(new YListItem(YSharedCaption(tabs->GetTab(k).caption), k));
            benchmark::DoNotOptimize(menu.get());
        },
        50);
    state.SetLabel(bench::RatioLabel(ours, building, "building the menu and items alone"));
}
BENCHMARK(BM_TabSetContextMenu_100Tabs)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tab_set_bench
