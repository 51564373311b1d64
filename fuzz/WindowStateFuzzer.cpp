// Writes fuzzed bytes as a window's state file and loads it (YControl::LoadStateFile) into a
// window with collapsable named sub-controls, a nested named panel, checkable items, an unnamed
// child, a multi-selection list box of named items with check boxes, a named splitter grid, a
// zoomer, a tree control with check boxes and a scrolling tab set of four tabs, over a scripted
// work area of 0..1919 x 0..1039. Whatever the file holds, no exception leaves LoadStateFile,
// the window ends inside the work area and at least its minimum size, the list's selection,
// checks and scroll numbers stay in range, the splitter's sizes stay finite and not negative,
// the zoomer's window stays finite, every tree node keeps its enabled and check-box flags and
// holds a check state of 0 or 1, the tab set's selection stays within its tabs and it still
// selects; the same bytes loaded as a control preset move and resize nothing, and the state is
// written back.

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlItem.h"
#include "gui/standard/lists/YListBox.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YSplitter.h"
#include "gui/standard/lists/YTabSet.h"
#include "gui/standard/lists/YTextListItem.h"
#include "gui/standard/lists/YTreeControl.h"
#include "gui/standard/containers/YZoomer.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr YRect kWorkArea{0, 0, 1919, 1039};

// The work area of every point, and maximising that only marks the window.
class FakeWindowSystem : public YNativeWindowSystem
{
public:
    void GetWorkArea(YRect& area, const YPoint*) override { area = kWorkArea; }
    void GetWindowWorkArea(YRect& area, YWindowClient*) override { area = kWorkArea; }
    void Maximize(YWindowClient*) override { maximized = true; }
    bool IsMaximized(YWindowClient*) override { return maximized; }
    void SetWindowRectangle(YWindowClient*, const YRect&) override {}
    bool maximized = false;
};

struct Scene
{
    Scene()
    {
        system = new FakeWindowSystem();
        YWindows::Get()->EnsureNativeWindowSystem(system);
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
    }

    // A new window tree; the previous one goes.
    YControl* Build()
    {
        delete window;
        system->maximized = false;
        window = new YControl(&root, YString("FuzzWindow"));
        window->SetFlag(control_flags::kNativeWindow, true);
        window->SetFlag(control_flags::kCollapsable, true);
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->position = YPoint{100, 100};
        window->size = YSize{300, 200};
        window->collapsedSize = YSize{300, 20};
        window->minimalSize = YSize{120, 20};
        window->SetFlag(control_flags::kSaveSubControlState, true);
        for (const char* name : {"Panel", "Knobs", "IDNotDefined"})
        {
            auto* child = new YControl(window, YString(name));
            child->SetFlag(control_flags::kCollapsable, true);
            auto* nested = new YControl(child, YString("Inner"));
            nested->SetFlag(control_flags::kCollapsable, true);
            child->AddItem(new YControlItem(child, YString("Check"), YSharedCaption(), YControlItem::kFlagCheckable));
        }
        window->AddItem(new YControlItem(window, YString("Option"), YSharedCaption(), YControlItem::kFlagCheckable));
        // A multi-selection list of named items with check boxes, and its scroll bar.
        list = new YListBox(window, YString("List"));
        list->boxFlags |= YListBox::kMultiSelect;
        list->listFlags |= YListControl::kItemChecks;
        auto* items = new YItemPointerList<YTextListItem>(true);
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            items->Add(new YTextListItem(YString(name)));
        list->SetModel(items, true);
        list->SelectItem(1, false);
        list->SetItemCheck(2, 1, false);
        splitter = new YSplitter(window, YString("Grid"), false);
        splitter->SetGridSize(2, 2);
        splitter->SetCell(0, 0, new YControl(splitter, YString("Left")));
        splitter->SetCell(1, 1, new YControl(splitter, YString("Right")));
        zoomer = new YZoomer(window, YString("Zoom"), 1, 20.0, 20000.0, YZoomer::kAllButtons, 10.0);
        BuildTree();
        tabs = new YTabSet(window, YString("Tabs"), false);
        for (const char* text : {"Input", "Reverb", "Output", "Settings"})
            tabs->AddTab(YSharedCaption(text, 0x18));
        return window;
    }

    // Folder (One, Two disabled, Three without a check box, an unnamed node), Other (Deep (Deeper)).
    void BuildTree()
    {
        tree = new YTreeControl(window, YString("Tree"));
        tree->listFlags |= YListControl::kItemChecks;
        nodes.clear();
        YTreeNode* top = tree->CreateRoot();
        top->SetText(YString("Top"));
        YTreeNode* folder = AddNode(top, "Folder");
        AddNode(folder, "One");
        AddNode(folder, "Two")->SetEnabled(false);
        AddNode(folder, "Three")->SetShowsCheckBox(false);
        AddNode(folder, "");
        AddNode(AddNode(AddNode(top, "Other"), "Deep"), "Deeper")->SetEnabled(false);
        nodes.emplace_back(top, top->state);
        for (auto& [node, state] : nodes)
            state = node->state;
        tree->RebuildRows();
    }
    YTreeNode* AddNode(YTreeNode* parent, const char* text)
    {
        YTreeNode* node = parent->AddChild(new YTreeNode());
        node->SetText(YString(text));
        nodes.emplace_back(node, 0);
        return node;
    }
    // Loads change only the open and check bits, and leave a check of 0 or 1.
    void CheckTree() const
    {
        constexpr uint8_t kKept = YTreeNode::kEnabled | YTreeNode::kHasCheckBox;
        for (const auto& [node, state] : nodes)
            Check((node->state & kKept) == (state & kKept) && node->GetCheck() <= 1);
        YTreeNode* current = tree->GetCurrent();
        Check(current == nullptr || current == tree->GetRoot() || current->IsDescendantOf(tree->GetRoot()));
    }

    YWindowsModule module;
    FakeWindowSystem* system = nullptr;
    YControl root;
    YControl* window = nullptr;
    YListBox* list = nullptr;
    YSplitter* splitter = nullptr;
    YZoomer* zoomer = nullptr;
    YTreeControl* tree = nullptr;
    YTabSet* tabs = nullptr;
    std::vector<std::pair<YTreeNode*, uint8_t>> nodes;
};

// Made on first use, after the run's own data folders were set.
Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// Seeds: the state of the scene's window as the writer stores it (compressed) and as XML text.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    fuzz::UseOwnDataRoot("corvale-window-state-fuzz");
    YControl* window = TheScene().Build();
    window->SetCollapsed(true);
    window->GetChild(0)->SetCollapsed(true);
    window->GetItems()[0]->SetChecked(true);
    TheScene().splitter->SetColumnSize(0, 120.5);
    TheScene().splitter->SetRowSize(1, 64.0);
    TheScene().zoomer->SetView(20.0, 20000.0, 440.0, 1000.0, false);
    TheScene().tabs->SelectTab(2, false);
    YTreeControl* tree = TheScene().tree;
    tree->GetRoot()->GetChild(0)->GetChild(0)->SetCheck(1);
    tree->GetRoot()->GetChild(1)->SetOpen(false);
    tree->RebuildRows();
    tree->SelectRow(2, false);
    YXMLNode state("ControlState");
    window->SaveWindowState(state);
    writer.Add(fuzz::DocumentSeed(state));
    writer.Add(fuzz::TextSeed(state));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Scene& scene = TheScene();
    YControl* window = scene.Build();
    fuzz::WriteFile(window->GetWindowStateFilePath(), data, size);
    try
    {
        const int32_t result = window->LoadStateFile();
        Check(result == 0 || result == 1);
    }
    catch (...)
    {
        std::abort();
    }
    scene.CheckTree();
    // The same bytes as a control preset: a preset never moves or resizes the window.
    const YPoint before = window->position;
    const YSize sizeBefore = window->size;
    try
    {
        YXMLNode preset;
        YXMLNode::LoadFromFile(preset, window->GetWindowStateFilePath());
        window->LoadPreset(preset);
        Check(window->position == before && window->size == sizeBefore);
    }
    catch (const YException&)
    {
    }
    scene.CheckTree();
    // And the writing side: what was loaded is written again without a failure.
    Check(window->SaveWindowStateFile() == 0);
    // The list's selection, checks and scroll numbers stay in range.
    Check(scene.list->GetSelection() >= 0 && scene.list->GetSelection() < 3);
    for (int32_t i = 0; i < 3; ++i)
        Check((scene.list->GetItemState(i) & list_item_state::kCheckMask) <= 2);
    const YScrollBar& bar = *scene.list->scrollBar;
    Check(bar.GetPage() >= 1 && bar.GetPosition() >= bar.GetMinimum());
    if (bar.GetMaximum() >= bar.GetMinimum())
        Check(int64_t(bar.GetPosition()) + bar.GetPage() - 1 <= bar.GetMaximum());
    for (int32_t k = 0; k < 2; ++k)
    {
        const double width = scene.splitter->GetColumnSize(k).size;
        const double height = scene.splitter->GetRowSize(k).size;
        Check(std::isfinite(width) && width >= 0.0 && std::isfinite(height) && height >= 0.0);
    }
    // The tab set's selection stays within its tabs, and it still selects.
    Check(scene.tabs->GetSelection() >= 0 && scene.tabs->GetSelection() < 4);
    scene.tabs->SelectTab(1, false);
    Check(scene.tabs->GetSelection() == 1 && scene.tabs->GetScroll() >= 0);
    // The zoomer's window stays finite and its bar's numbers in range.
    const YZoomer& zoomer = *scene.zoomer;
    Check(std::isfinite(zoomer.GetPosition()) && std::isfinite(zoomer.GetSize()));
    Check(zoomer.GetScrollBar()->GetPage() >= 1 && zoomer.GetScrollBar()->GetPosition() >= 0);
    // The minimum is the one the window holds after the load: the load runs the size pass, which
    // replaces the scene's starting minimum (120 x 20) with the one it computes.
    const YSize shown = window->GetEffectiveSize();
    Check(window->minimalSize.width >= 0 && window->minimalSize.height >= 0);
    Check(window->IsCollapsed() ||
          (window->size.width >= window->minimalSize.width && window->size.height >= window->minimalSize.height));
    Check(window->position.x >= kWorkArea.left && window->position.y >= kWorkArea.top);
    Check(int64_t(window->position.x) + shown.width - 1 <= kWorkArea.right);
    Check(int64_t(window->position.y) + shown.height - 1 <= kWorkArea.bottom);
    return 0;
}
