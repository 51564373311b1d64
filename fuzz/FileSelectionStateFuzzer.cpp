// Reads fuzzed bytes as a document in any of its forms (after an options byte: bit 0 save mode)
// and loads it as the window state of a file selection window over a small temporary folder
// tree with a two-filter list. Whatever the bytes hold, the load ends or raises YException; the
// filter index stays in the list; the selected folder is the root or lies below it; nothing is
// created or deleted on disk; the state saves again.

#include "core/YException.h"
#include "gui/composition/YGuiComposition.h"
#include "gui/controls/YControl.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/styles/YStyle.h"
#include "gui/composition/YWindowsModule.h"
#include "io/files/YFileMask.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;
namespace fs = std::filesystem;

std::string NarrowPath(const YString& text)
{
    const std::u16string wide = text.ToU16String();
    return std::string(wide.begin(), wide.end());
}

// A plain style over the neutral window service.
class FileWindowStyle : public YStyle
{
public:
    bool PaintControl(YControl*, YDrawer&) override { return true; }
    void Load(YModule*) override {}
};

struct FileWindowScene
{
    FileWindowScene()
    {
        fuzz::UseOwnDataRoot("corvale-file-window-fuzz");
        base = tools::MakeFolderRemovedAtExit("/tmp/corvale-file-window-fuzz-XXXXXX");
        for (const char* folder : {"Drums/Acoustic", "Keys/Sub", "take 2", ".hidden", "Empty"})
            fs::create_directories(base / folder);
        for (const char* file :
             {"Drums/Kick.csv", "Drums/Snare.txt", "Keys/Sub/Piano.csv", "notes.md", ".hidden/x.csv"})
            std::ofstream(base / file) << "x";
        listing = List();
        filters.AddFilter(YString("CSV files"), YString("csv"));
        filters.AddFilter(YString("Text files"), YString("txt;md"));
        // The GUI's wiring (message boxes, the file dialog), as a GUI's start-up installs it.
        InstallGuiComposition();
        module.StartGUI(nullptr, new FileWindowStyle(), nullptr);
        owner = new YControl(module.GetRootControl(), YString("FuzzOwner"));
    }

    std::set<std::string> List() const
    {
        std::set<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base))
            entries.insert(entry.path().string());
        return entries;
    }
    std::unique_ptr<YFileSelectionWindow> MakeWindow(uint8_t options)
    {
        auto made = std::make_unique<YFileSelectionWindow>(
            owner, YString("FuzzState"), options & 1, YString("Fuzz"), &filters,
            YString(base.string().c_str()), YFileSelector::kStandardFlags);
        made->SetFlag(control_flags::kAutoSaveState, false);
        return made;
    }
    void CheckWindow(const YFileSelectionWindow& window) const
    {
        Check(window.GetFilterIndex() >= 0 && window.GetFilterIndex() < window.GetFilterCount());
        const std::string root = base.string();
        const std::string folder = NarrowPath(window.GetSelector()->GetSelectedFolder());
        Check(folder == root || (folder.compare(0, root.size() + 1, root + "/") == 0 &&
                                 folder.find("/../") == std::string::npos && fs::is_directory(folder)));
    }

    fs::path base;
    std::set<std::string> listing;
    YFileMask filters;
    YWindowsModule module;
    YControl* owner = nullptr;
};

FileWindowScene& TheScene()
{
    static FileWindowScene* scene = new FileWindowScene();
    return *scene;
}

// Seeds: the window's own state in both modes with a deep folder, the second filter and a file
// name, as YBX and as text.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    FileWindowScene& scene = TheScene();
    for (uint8_t options : {0, 1})
    {
        std::unique_ptr<YFileSelectionWindow> window = scene.MakeWindow(options);
        window->SetPath(YString("Keys/Sub"), false);
        window->OnFilterChosen(1);
        window->SetFileName(YString("Piano.csv"), false);
        YXMLNode state(YTextRef("ControlState"));
        window->SaveWindowState(state);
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
    FileWindowScene& scene = TheScene();
    YXMLNode state;
    if (!fuzz::LoadDocument(data + 1, size - 1, state))
        return 0;
    std::unique_ptr<YFileSelectionWindow> window = scene.MakeWindow(data[0]);
    try
    {
        window->LoadWindowState(state);
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        std::abort();
    }
    scene.CheckWindow(*window);
    YXMLNode saved(YTextRef("ControlState"));
    window->SaveWindowState(saved);
    Check(scene.List() == scene.listing);
    return 0;
}
