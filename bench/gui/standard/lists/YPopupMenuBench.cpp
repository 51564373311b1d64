/*
 * Times how a popup menu of 500 items works out its own size. A window service with a fixed work
 * area goes in before the GUI starts, so the column layout does not hang on the machine's screen.
 * The label sets the size pass against measuring each caption once and gives the column count that
 * the last pass left.
 */
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace popup_menu_bench
{

using namespace corvale;

namespace
{

// A window service whose every monitor has a work area of 1920 x 1040.
class MenuBenchWindowSystem : public YNativeWindowSystem
{
public:
    // Both corners belong to the area, so 0 to 1919 is 1920 pixels wide; the point asked about is
    // ignored.
    void GetWorkArea(YRect& area, const YPoint*) override { area = YRect{0, 0, 1919, 1039}; }
    void GetWindowWorkArea(YRect& area, YWindowClient*) override { area = YRect{0, 0, 1919, 1039}; }
};

// Answers every font request with the one face it was given. It only borrows the face, which must
// outlive the style.
class MenuBenchStyle : public bench::YBenchStyle
{
public:
    explicit MenuBenchStyle(YFont* face) : font(face) {}
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }

private:
    YFont* font;
};

// The size pass of a menu of 500 items, which the work area's height puts into several columns,
// beside one caption measure per item.
void BM_PopupMenuComputeOwnSize_500Items(benchmark::State& state)
{
    // Declared before the module, so it is destroyed after the module that was started with a
    // style pointing to it.
    auto font = bench::LoadDejaVuBenchFont(14.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    YWindowsModule module;
    YWindows::Get()->EnsureNativeWindowSystem(new MenuBenchWindowSystem);
    // A service installed earlier may have stayed in place; the cast finds out, since the columns
    // depend on this work area.
    if (dynamic_cast<MenuBenchWindowSystem*>(YWindows::Get()->GetNativeWindowSystem()) == nullptr)
    {
        state.SkipWithError("another window service is installed");
        return;
    }
    module.StartGUI(nullptr, new MenuBenchStyle(font.get()), nullptr);
    YControl owner(module.GetRootControl(), YString("Owner"));
    auto menu = std::make_unique<YPopupMenu>(&owner, YString("Menu"));
    // 37 shares no factor with 1000, so the 500 numbers are all different and unsorted: 0, 37, 74,
    // and at i = 28 it wraps to 36.
    for (int32_t i = 0; i < 500; ++i)
        menu->GetMenuItems().Add(new YListItem(YSharedCaption(("Preset " + std::to_string(i * 37 % 1000)).c_str(), 0x18), i));
    const auto compute = [&] {
        // Puts the count back so that each pass starts from one column and not from the result of
        // the pass before.
        menu->columnCount = 1;
        int32_t width = 0;
        int32_t height = 0;
        menu->ComputeOwnSize(width, height);
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(height);
    };
    for (auto _ : state)
        compute();
    YControlDrawerToYBitmap drawer(menu.get());
    const double ours = bench::TimedNanoseconds(compute, 20);
    const double measures = bench::TimedNanoseconds(
        [&] {
            for (int32_t i = 0; i < 500; ++i)
            {
                int32_t width = 0;
                int32_t height = 0;
                menu->GetItem(i)->GetCaption().GetSize(drawer, width, height);
                benchmark::DoNotOptimize(width);
            }
        },
        20);
    state.SetLabel(std::to_string(menu->GetColumnCount()) + " columns, " +
                   bench::RatioLabel(ours, measures, "one YCaption::GetSize per item"));
}
BENCHMARK(BM_PopupMenuComputeOwnSize_500Items)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace popup_menu_bench
