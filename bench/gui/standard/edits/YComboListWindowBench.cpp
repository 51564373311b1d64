#include "gui/controls/YListItem.h"
#include "gui/standard/edits/YComboListWindow.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace combo_list_window_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kItemsPerList = 20;

// Three lists' items: item 5 of the first two leads to the next list when given.
YOwnedItemList* MakeItems(YComboListWindow* next)
{
    auto* items = new YOwnedItemList(true);
    for (int32_t i = 0; i < kItemsPerList; ++i)
    {
        auto* item = new YListItem(YSharedCaption(("Entry " + std::to_string(i)).c_str(), 24), i);
        if (i == 5 && next != nullptr)
            item->SetSubmenu(next, false);
        items->Add(item);
    }
    return items;
}

// A cascade of three list windows under a GUI module over the neutral window service.
struct CascadeFixture
{
    CascadeFixture()
    {
        module.StartGUI(nullptr, new bench::YBenchStyle(), nullptr);
        YControl* owner = module.GetRootControl();
        for (YComboListWindow*& list : lists)
        {
            list = new YComboListWindow(owner, YString("List"));
            list->fixedItemHeight = 20;
            list->listFlags = YListControl::kPhysicalItemHeight;
        }
    }
    ~CascadeFixture()
    {
        for (YComboListWindow* list : lists)
            delete list;
    }

    // Fills the lists, opens the root at the pointer, its item 5's sub-list and that one's, then
    // closes the cascade from the root.
    void OpenAndClose()
    {
        lists[0]->SetModel(MakeItems(lists[1]), true);
        lists[1]->SetModel(MakeItems(lists[2]), true);
        lists[2]->SetModel(MakeItems(nullptr), true);
        lists[0]->ShowModeless();
        lists[0]->OpenSubListOfItem(5);
        lists[1]->OpenSubListOfItem(5);
        lists[0]->CloseList(2);
        YWindows::Get()->OnTimer();
    }

    YWindowsModule module;
    YComboListWindow* lists[3] = {};
};

void BuildItemsAlone()
{
    for (int32_t k = 0; k < 3; ++k)
        delete MakeItems(nullptr);
}

void BM_ComboListCascade(benchmark::State& state)
{
    CascadeFixture fixture;
    for (auto _ : state)
        fixture.OpenAndClose();
    const double ours = bench::TimedNanoseconds([&] { fixture.OpenAndClose(); }, 200);
    const double yardstick = bench::TimedNanoseconds([] { BuildItemsAlone(); }, 200);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "building the items alone"));
}
BENCHMARK(BM_ComboListCascade)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace combo_list_window_bench
