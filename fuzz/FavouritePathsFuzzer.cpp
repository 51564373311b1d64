// Writes fuzzed bytes as "FavouritePaths.xml" in the run's own data folder and opens the Favourites
// menu of a directory tree over a temporary folder, then adds the tree's folder to the favourites
// and removes it again through the menu's commands. Whatever the file holds, the menu builds with
// one entry per stored path, a separator when there is one and the two commands; after the add and
// after the remove the file either still holds the bytes it had or reads back as a document whose
// "Path" elements the menu lists again (the added folder last after an add).

#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "gui/composition/YGuiComposition.h"
#include "gui/controls/YControl.h"
#include "gui/dialogs/YFavouritePaths.h"
#include "gui/dialogs/YFolderCommands.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/styles/YStyle.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using namespace corvale;

namespace
{

using fuzz::Check;

std::string ToNarrow(const YString& text)
{
    const std::u16string wide = text.ToU16String();
    return std::string(wide.begin(), wide.end());
}

// The GUI module the menus hang from: a plain style over the neutral window service.
class MenuStyle : public YStyle
{
public:
    bool PaintControl(YControl*, YDrawer&) override { return true; }
    void Load(YModule*) override {}
};

struct FavouritesScene
{
    FavouritesScene()
    {
        fuzz::UseOwnDataRoot("corvale-favourites-fuzz");
        const std::string folder = std::string(std::getenv("CORVALE_DATA_ROOT")) + "/Samples";
        Check(::mkdir(folder.c_str(), 0700) == 0);
        // The GUI's wiring (message boxes, the folder commands' dialogs), as a GUI's start-up
        // installs it.
        InstallGuiComposition();
        module.StartGUI(nullptr, new MenuStyle(), nullptr);
        window = new YControl(module.GetRootControl(), YString("FuzzWindow"));
        tree = new YDirectoryTree(window, YString("Folders"), YString(folder.c_str()), false, false);
        file = YFavouritePaths::GetFilePath(tree);
        Check(!file.IsEmpty());
    }
    ~FavouritesScene() { delete window; }

    std::string Bytes() const
    {
        std::ifstream in(ToNarrow(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stored paths when the file reads as a document; -1 when it does not.
    int32_t ReadBack(YStringArray& paths) const
    {
        try
        {
            YXMLNode document;
            YFavouritePaths::Load(file, document);
        }
        catch (const YException&)
        {
            return -1;
        }
        YFavouritePaths::ReadPaths(file, paths);
        return paths.Count();
    }
    void Choose(int32_t value)
    {
        FavouritesMenuCommand(tree);
        Check(tree->pathMenu != nullptr);
        tree->pathMenu->chosenValue = value;
        FavouritePathsCommand(tree);
    }

    YWindowsModule module;
    YControl* window = nullptr;
    YDirectoryTree* tree = nullptr;
    YString file;
};

FavouritesScene& TheScene()
{
    static FavouritesScene* scene = new FavouritesScene();
    return *scene;
}

// Seeds: a file of three paths (one stored twice, one in another letter case) as XML text and as
// YBX, one whose root carries other children and attributes, and a YBX one with names that XML
// text cannot hold.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    YXMLNode favourites(YTextRef("FavouritePaths"));
    for (const char* path : {"/tmp/b", "/tmp/a", "/tmp/b", "/TMP/A"})
        favourites.AddSubItem(YTextRef("Path"))->SetValue(YVariant(YString(path)));
    writer.Add(fuzz::TextSeed(favourites));
    writer.Add(fuzz::DocumentSeed(favourites));
    YXMLNode mixed(YTextRef("Other"));
    mixed.SetAttribute("version", YVariant(int32_t(2)));
    mixed.AddSubItem(YTextRef("path"))->SetValue(YVariant(YString("/home")));
    mixed.AddSubItem(YTextRef("Folder"))->SetValue(YVariant(YString("/ignored")));
    writer.Add(fuzz::TextSeed(mixed));
    // YBX carries names that XML text cannot: rewriting such a file must fail before writing.
    YXMLNode unwritable(YTextRef("not a name"));
    unwritable.AddSubItem(YTextRef("Path"))->SetValue(YVariant(YString("/tmp/a")));
    unwritable.AddSubItem(YTextRef("x<y"))->SetAttribute("a b", YVariant(int32_t(1)));
    writer.Add(fuzz::DocumentSeed(unwritable));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    FavouritesScene& scene = TheScene();
    fuzz::WriteFile(scene.file, data, size);

    // The menu: one entry per stored path, then a separator when there is one, then the commands.
    FavouritesMenuCommand(scene.tree);
    Check(scene.tree->pathMenu != nullptr);
    const int32_t listed = scene.tree->menuPaths.Count();
    Check(scene.tree->pathMenu->GetCount() == listed + (listed > 0 ? 1 : 0) + 2);

    const YString folder = scene.tree->GetNodePath(nullptr);
    const std::string before = scene.Bytes();
    scene.Choose(YFavouritePaths::kAddValue);
    YStringArray paths;
    const int32_t afterAdd = scene.ReadBack(paths);
    const std::string added = scene.Bytes();
    if (added != before)
    {
        // Changed: the file reads back with the folder appended.
        Check(afterAdd >= 1);
        Check(paths[afterAdd - 1] == folder);
    }

    scene.Choose(YFavouritePaths::kRemoveValue);
    YStringArray left;
    const int32_t afterRemove = scene.ReadBack(left);
    if (scene.Bytes() != added)
        Check(afterRemove >= 0 && (afterAdd < 0 || afterRemove == afterAdd - 1));
    return 0;
}
