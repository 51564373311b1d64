// Reads fuzzed bytes as a document in any of its forms (after an options byte: bit 0 check boxes,
// bit 1 open-on-click with the other branches closing, bit 2 no root row) and loads it as the
// window state of a directory tree over a small temporary folder tree (nested folders, natural
// order, a dot folder, a file). Whatever the bytes hold, the load raises nothing; the selection is
// the root or a folder of the tree that exists on disk and has a row; nothing is created or
// deleted on disk; the state saves again.

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;
namespace fs = std::filesystem;

std::string ToNarrow(const YString& text)
{
    const std::u16string wide = text.ToU16String();
    return std::string(wide.begin(), wide.end());
}

struct TreeScene
{
    TreeScene()
    {
        base = tools::MakeFolderRemovedAtExit("/tmp/corvale-dirtree-state-fuzz-XXXXXX");
        for (const char* folder : {"Music/Live/Set", "Music/Studio", "take 2", "Take 10", ".cache/inner", "Other/Deep/Deeper",
                                   "Other/deep2", "Empty"})
            fs::create_directories(base / folder);
        std::ofstream(base / "Music" / "notes.txt") << "x";
        listing = List();
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("FuzzWindow"));
    }
    ~TreeScene() { delete window; }

    std::set<std::string> List() const
    {
        std::set<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base))
            entries.insert(entry.path().string());
        return entries;
    }
    YDirectoryTree* MakeTree(uint8_t options)
    {
        delete tree;
        tree = new YDirectoryTree(window, YString("Folders"), YString(base.string().c_str()), false, true);
        if ((options & 1) != 0)
            tree->listFlags |= YListControl::kItemChecks;
        if ((options & 2) != 0)
            tree->treeFlags |= YTreeControl::kOpenPathOnSelect | YTreeControl::kCloseOtherBranches;
        if ((options & 4) != 0)
            tree->treeFlags &= uint8_t(~YTreeControl::kShowRoot);
        return tree;
    }
    void CheckSelection() const
    {
        const YTreeNode* current = tree->GetCurrent();
        if (current == nullptr || current == tree->GetRoot())
            return;
        Check(current->IsDescendantOf(tree->GetRoot()));
        Check(fs::is_directory(ToNarrow(tree->GetSelected()->GetPath())));
        Check(tree->FindRow(current) >= 0);
    }

    fs::path base;
    std::set<std::string> listing;
    YWindowsModule module;
    YControl root;
    YControl* window = nullptr;
    YDirectoryTree* tree = nullptr;
};

TreeScene& TheScene()
{
    static TreeScene* scene = new TreeScene();
    return *scene;
}

// Seeds: the tree's own state with open folders, a checked folder and a deep selection, as YBX
// and as text, for each options byte.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    TreeScene& scene = TheScene();
    for (uint8_t options : {0, 1, 2, 5})
    {
        YDirectoryTree* tree = scene.MakeTree(options);
        tree->SelectRelativePath(YString("Other/Deep/Deeper"), false);
        tree->SelectRelativePath(YString("Music/Live/Set"), false);
        if (YDirectoryNode* studio = tree->FindNode(YString("Music/Studio"), false))
            studio->SetCheck(1);
        YXMLNode state(YTextRef("Folders"));
        tree->SaveWindowState(state);
        writer.Add(fuzz::DocumentSeed(state, options));
        writer.Add(fuzz::TextSeed(state, std::string(1, char(options))));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    TreeScene& scene = TheScene();
    YXMLNode state;
    if (!fuzz::LoadDocument(data + 1, size - 1, state))
        return 0;
    YDirectoryTree* tree = scene.MakeTree(data[0]);
    try
    {
        tree->LoadWindowState(state);
    }
    catch (...)
    {
        std::abort();
    }
    scene.CheckSelection();
    YXMLNode saved(YTextRef("Folders"));
    tree->SaveWindowState(saved);
    Check(scene.List() == scene.listing);
    return 0;
}
