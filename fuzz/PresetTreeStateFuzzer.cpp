// Reads fuzzed bytes as a document in any of its forms and loads it as the window state of a
// preset tree with check boxes and a hidden root over a fixed node tree (two top-level folders,
// nested folders, a disabled preset, a preset without a check box, an unnamed node, names that
// differ only in case). Whatever the bytes hold, the read ends or raises YException, the load
// raises nothing, the current node is the root or a node of the tree, and every node keeps all
// its bits but the check and open ones; the state then saves again.

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/standard/lists/YPresetTree.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace corvale;

namespace
{

using fuzz::Check;

struct PresetTreeScene
{
    PresetTreeScene()
    {
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("FuzzWindow"));
        tree = new YPresetTree(window, YString("Presets"));
        tree->listFlags |= YListControl::kItemChecks;
        tree->treeFlags &= uint8_t(~YTreeControl::kShowRoot);
        YTreeNode* top = tree->CreateRoot();
        static_cast<YPresetNode*>(top)->name = YString("Root");
        YTreeNode* factory = Add(top, "Factory");
        YTreeNode* bass = Add(factory, "Bass");
        Add(bass, "Deep");
        Add(bass, "deep");
        Add(bass, "Off")->SetEnabled(false);
        Add(factory, "Plain")->SetShowsCheckBox(false);
        Add(factory, "");
        Add(Add(Add(top, "User"), "Mine"), "Nested");
        for (auto& [node, state] : nodes)
            state = node->state;
        nodes.emplace_back(top, top->state);
    }
    ~PresetTreeScene() { delete window; }

    YTreeNode* Add(YTreeNode* parent, const char* name)
    {
        auto* node = static_cast<YPresetNode*>(parent->AddChild(tree->CreateNode()));
        node->name = YString(name);
        node->SetText(YString(name));
        nodes.emplace_back(node, 0);
        return node;
    }
    void CheckTree() const
    {
        constexpr uint8_t kChanging = YTreeNode::kCheckMask | YTreeNode::kOpen;
        for (const auto& [node, state] : nodes)
            Check((node->state & ~kChanging) == (state & ~kChanging));
        YTreeNode* current = tree->GetCurrent();
        Check(current == tree->GetRoot() || current->IsDescendantOf(tree->GetRoot()));
    }

    YWindowsModule module;
    YControl root;
    YControl* window = nullptr;
    YPresetTree* tree = nullptr;
    std::vector<std::pair<YTreeNode*, uint8_t>> nodes;
};

PresetTreeScene& TheScene()
{
    static PresetTreeScene* scene = new PresetTreeScene();
    return *scene;
}

// Seeds: the tree's own state with a checked, a grayed and a selected node, as YBX and as text.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    PresetTreeScene& scene = TheScene();
    YTreeNode* factory = scene.tree->GetRoot()->GetChild(0);
    factory->GetChild(0)->GetChild(0)->SetCheck(1);
    factory->GetChild(0)->GetChild(1)->SetCheck(2);
    scene.tree->RebuildRows();
    scene.tree->SelectRow(3, false);
    YXMLNode state(YTextRef("Presets"));
    scene.tree->SaveWindowState(state);
    writer.Add(fuzz::DocumentSeed(state));
    writer.Add(fuzz::TextSeed(state));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    PresetTreeScene& scene = TheScene();
    YXMLNode state;
    if (!fuzz::LoadDocument(data, size, state))
        return 0;
    try
    {
        scene.tree->LoadWindowState(state);
    }
    catch (...)
    {
        std::abort();
    }
    scene.CheckTree();
    YXMLNode saved(YTextRef("Presets"));
    scene.tree->SaveWindowState(saved);
    return 0;
}
