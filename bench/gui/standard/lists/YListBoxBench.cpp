/*
 * Times painting and actualising a list box of 100, 10,000 and 100,000 items, each against a box
 * of 100 built the same way. The paint rows use a fixed row height, the actualise rows leave it
 * unset. Both ratios tell how the cost grows with the number of items.
 */
#include "gui/controls/YListItem.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/lists/YListBox.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/lists/YTextListItem.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace list_box_bench
{

using namespace corvale;

namespace
{

// A 300 x 400 list box of rows 20 pixels high, scrolled to the middle of its items. The rows are
// measured (as definition lists are) unless fixed is set.
struct ListFixture
{
    ListFixture(int32_t count, bool fixed)
    {
        root.windowLook = &style;
        list = new YListBox(&root, YString("List"));
        list->size = YSize{300, 400};
        list->clientRect = YRect{0, 0, 299, 399};
        if (fixed)
        {
            list->fixedItemHeight = 20;
            list->listFlags = YListControl::kPhysicalItemHeight;
        }
        auto* items = new YItemPointerList<YTextListItem>(true);
        for (int32_t i = 0; i < count; ++i)
            items->Add(new YTextListItem(YString(("Item " + std::to_string(i)).c_str())));
        list->SetModel(items, true);
        list->Actualise();
        // Comes after the model is set and actualised, so that the range halved here is that of
        // the filled list.
        list->scrollBar->SetPosition(list->scrollBar->GetMaximum() / 2, false);
        bitmap.SetSize(300, 400);
    }

    void Paint() { list->Paint(drawer); }

    bench::YBenchStyle style;
    YControl root;
    YListBox* list = nullptr;
    YBitmap bitmap;
    // Takes the address of the bitmap, which must therefore be declared first; the constructor
    // sizes it only afterwards.
    YDrawerToYBitmap drawer{&bitmap};
};

void BM_ListBoxPaint(benchmark::State& state)
{
    ListFixture fixture(static_cast<int32_t>(state.range(0)), true);
    // 400 pixels at 20 a row show about 20 rows for either box, so items out of view are the only
    // difference.
    ListFixture small(100, true);
    for (auto _ : state)
        fixture.Paint();
    const double ours = bench::TimedNanoseconds([&] { fixture.Paint(); }, 2000);
    const double yardstick = bench::TimedNanoseconds([&] { small.Paint(); }, 2000);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "100 items"));
}
BENCHMARK(BM_ListBoxPaint)->Arg(100)->Arg(10000)->Arg(100000);

void BM_ListBoxActualise(benchmark::State& state)
{
    ListFixture fixture(static_cast<int32_t>(state.range(0)), false);
    ListFixture small(100, false);
    for (auto _ : state)
        fixture.list->Actualise();
    // Longer lists get fewer repeats to keep the label's timing short: 3 for 100,000 items, 20 for
    // 10,000 and 500 for 100.
    const int repeats = state.range(0) >= 100000 ? 3 : state.range(0) >= 10000 ? 20 : 500;
    const double ours = bench::TimedNanoseconds([&] { fixture.list->Actualise(); }, repeats);
    const double yardstick = bench::TimedNanoseconds([&] { small.list->Actualise(); }, 500);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "100 items"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListBoxActualise)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace list_box_bench
