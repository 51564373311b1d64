// Writes screenshots of every window the product's editor opens, as the built-in style draws
// them: the presets popup (with enough presets to overflow its list), the "Create new preset"
// dialog, the file window of "Save screenshot" and of "Load settings", the question before a
// preset is replaced, the browser's "Rename preset" and "Create new preset" with the hint over a
// name too long for its file, the error, information and question boxes, the settings menu, the preset
// browser (over an index with enough folders and presets to overflow its tree and its list), a
// knob's context menu, its value entry (a time: with the tempo grid), the one-item "Help" menu
// and the help box; drawn by the software drawer at the display scale given (1, 1.5 or 2: told to
// the X server as its "Xft.dpi" resource before the GUI starts), as PNG files into the folder
// given; beside each, NAME-shown-SCALEx.png, the mapped native window's pixels as the server holds
// them. Needs an X display of its own (run.sh starts a private Xvfb).
//   WindowScreenshots FOLDER SCALE

#include "ScreenshotSupport.h"
#include "SkinEditorBenchSupport.h"
#include "ToolDataRoot.h"

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlHelp.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YPresetsPopup.h"
#include "gui/plugin/YSkinEditorSettingsMenu.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "platform/MessageBox.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// After every other header: Xlib's macros would rename framework names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace corvale;

namespace
{

template <typename Kind>
Kind* FindControl(YControl& root)
{
    if (auto* found = dynamic_cast<Kind*>(&root))
        return found;
    for (YControl* child : root.GetChildren())
        if (Kind* found = FindControl<Kind>(*child))
            return found;
    return nullptr;
}

bool Save(YControl& window, const std::string& path)
{
    const YSize size = window.GetEffectiveSize();
    if (size.width < 1 || size.height < 1)
        return false;
    YBitmap bitmap(size.width, size.height);
    YDrawerToYBitmap drawer(&bitmap);
    PaintControlTree(window, drawer, YPoint{});
    return bitmap.SavePNG(YString(path.c_str())), true;
}

// The display scale as the X server's resources say it (96 dots per inch is scale 1). The
// connection stays open until the end: a server resets its resources when its last client leaves.
Display* SetServerScale(double scale)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    const std::string resources = "Xft.dpi:\t" + std::to_string(int(scale * 96.0 + 0.5)) + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), int(resources.size()));
    XFlush(display);
    return display;
}

// The window's pixels as the X server shows them (after the service has handled its events and
// painted it), so that the picture is the native window itself.
bool SaveShown(Display* display, YControl& window, const std::string& path)
{
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    if (system == nullptr)
        return false;
    for (int32_t k = 0; k < 20; ++k)
    {
        system->ProcessPendingMessages(0);
        if (YWindows* windows = YWindows::Get())
            windows->OnTimer();
        XSync(display, False);
    }
    window.UpdateWindowNow();
    XSync(display, False);
    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    XWindowAttributes attributes{};
    if (handle == 0 || XGetWindowAttributes(display, handle, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, handle, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr)
        return false;
    YBitmap bitmap(attributes.width, attributes.height);
    for (int32_t y = 0; y < attributes.height; ++y)
        for (int32_t x = 0; x < attributes.width; ++x)
            bitmap.GetPixels()[y * attributes.width + x] = uint32_t(XGetPixel(image, x, y)) | 0xFF000000u;
    XDestroyImage(image);
    bitmap.SavePNG(YString(path.c_str()));
    return true;
}

// The preset browser's target: loading a preset changes nothing.
class ScreenshotPresetTarget : public YPresetTarget
{
public:
    bool LoadPreset(YXMLNode&) override { return true; }
};

// The text of an index document: a few folders (one with sub-folders) and named presets with
// information, more of them in the root than its list shows at once.
std::string BrowserIndexText()
{
    const auto presets = [](const std::string& stem, int32_t count) {
        std::string text;
        for (int32_t i = 1; i <= count; ++i)
            text += "<preset name=\"" + stem + " " + std::to_string(i) + "\" info=\"A " + stem +
                    " of the screenshot index\"/>";
        return text;
    };
    const auto folder = [](const char* name, const std::string& content) {
        return std::string("<Directory Name=\"") + name + "\">" + content + "</Directory>";
    };
    std::string folders;
    for (const char* name : {"Ambience", "Bass", "Brass", "Choir", "Drums", "Effects", "Guitars", "Keys", "Organ",
                             "Pads", "Percussion", "Piano", "Rooms", "Strings", "Synths", "Vocals", "Woodwinds"})
        folders += folder(name, presets(name, 6));
    folders += folder("Halls", folder("Large", presets("Large hall", 8)) + folder("Small", presets("Small hall", 5)) +
                                   presets("Hall", 4));
    return "<?xml version=\"1.0\"?>\n<ScreenshotBrowserpresets>" + presets("Bright plate", 150) + folders +
           "</ScreenshotBrowserpresets>\n";
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s FOLDER SCALE\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const double scale = std::atof(argv[2]);
    Display* const resources = scale >= 1.0 && scale <= 4.0 ? SetServerScale(scale) : nullptr;
    if (resources == nullptr)
    {
        std::fprintf(stderr, "No X display, or a scale outside 1 .. 4.\n");
        return 1;
    }
    const std::string suffix = std::string(argv[2]) + "x";
    platform::SetMessageBoxSink([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    bench::ProductEditorRig rig;
    if (rig.editor == nullptr)
        return 1;
    int failures = 0;
    const auto shoot = [&](const char* name, const std::function<YControl*()>& open) {
        const std::string path = folder + "/" + name + "-" + suffix + ".png";
        try
        {
            YControl* window = open();
            if (window != nullptr && Save(*window, path))
            {
                std::printf("  %s\n", path.c_str());
                const std::string shown = folder + "/" + name + "-shown-" + suffix + ".png";
                if (SaveShown(resources, *window, shown))
                    std::printf("  %s (the mapped window)\n", shown.c_str());
                return;
            }
        }
        catch (const YException& error)
        {
            const std::u16string text = error.GetMessage().ToU16String();
            std::fprintf(stderr, "%s: %s\n", name, std::string(text.begin(), text.end()).c_str());
        }
        std::fprintf(stderr, "%s could not be drawn\n", name);
        ++failures;
    };
    // A name dialog that the user answered with a name the name check refuses: opened by open,
    // which returns once it is closed, given the name and Ok, saved with its hint.
    const auto shootRefusedName = [&](const char* name, const std::function<void()>& open,
                                      const YString& refused) {
        bool opened = false;
        tools::OneShot shot([&] {
            auto* dialog = dynamic_cast<YEditDialog*>(tools::NewestWindow(*rig.editor));
            if (dialog == nullptr)
                return;
            opened = true;
            dialog->GetEditor()->SetText(refused);
            dialog->Confirm();
            shoot(name, [dialog]() -> YControl* { return dialog; });
            dialog->CloseWindow(2);
        });
        open();
        if (!opened)
        {
            std::fprintf(stderr, "%s did not open\n", name);
            ++failures;
        }
    };
    // A modal window: opened by open, which returns once it is closed; saved while it shows.
    const auto shootModal = [&](const char* name, const std::function<void()>& open) {
        bool opened = false;
        tools::OneShot shot([&] {
            YControl* shown = tools::NewestWindow(*rig.editor);
            if (shown == nullptr)
                return;
            opened = true;
            shoot(name, [shown]() -> YControl* { return shown; });
            shown->CloseWindow(2);
        });
        open();
        if (!opened)
        {
            std::fprintf(stderr, "%s did not open\n", name);
            ++failures;
        }
    };
    std::printf("Window screenshots:\n");
    {
        YSkinPresetBox* box = FindControl<YSkinPresetBox>(*rig.editor);
        shoot("presets-popup", [&]() -> YControl* {
            if (box == nullptr)
                return nullptr;
            if (box->GetPopup() == nullptr)
                box->OnClick(0);
            // Enough presets beside the factory ones to overflow the list: the popup is opened
            // again over them.
            const YString folder = box->GetPopup()->GetPresetFolder();
            std::filesystem::create_directories(std::filesystem::path(folder.ToU16String()));
            for (int32_t i = 1; i <= 40; ++i)
            {
                const std::string name = "Screenshot preset " + std::to_string(i) + ".preset";
                const YString path = CombinePath(folder, YString(name.c_str()));
                if (!YFile::IsFile(path))
                    YFileStream(path, YFileStream::kWrite | YFileStream::kCreate).Write("<preset/>", 9);
            }
            box->OnClick(0);
            box->OnClick(0);
            return box->GetPopup();
        });
        YEditDialog* dialog = nullptr;
        shoot("create-preset", [&]() -> YControl* {
            dialog = MakeEditDialog(rig.editor, YString("Create new preset"), YString("Hall"), true, nullptr, false);
            dialog->ShowModeless();
            return dialog;
        });
        delete dialog;
        std::unique_ptr<YFileSelectionWindow> files;
        YFileMask filters;
        filters.AddFilter(YString("PNG files"), YString("png"));
        shoot("file-window", [&]() -> YControl* {
            files = std::make_unique<YFileSelectionWindow>(rig.editor, YString("Screenshot"), 1,
                                                           YString("Save screenshot"), &filters, YString(),
                                                           YFileSelector::kStandardFlags);
            files->ShowModeless();
            return files.get();
        });
        files.reset();
        // The question the presets window asks before it replaces a preset.
        shootModal("message-box", [&] { AskToReplacePreset(rig.editor, YString("Hall")); });
        std::unique_ptr<YPopupMenu> menu;
        std::vector<YMultiParameter*> switches;
        shoot("settings-menu", [&]() -> YControl* {
            // The editor at 100%, which the menu marks.
            rig.editor->SetChosenSize(rig.editor->GetSizeStep(100));
            rig.editor->LayoutWindow();
            menu = std::make_unique<YPopupMenu>(rig.editor, YString());
            BuildSkinEditorSettingsMenu(*menu, *rig.editor, switches);
            menu->Actualise();
            menu->ShowPopup(YPoint{20, 20});
            return menu.get();
        });
        menu.reset();
        ScreenshotPresetTarget target;
        YPresetManager manager;
        shoot("preset-browser", [&]() -> YControl* {
            manager.SetTarget(&target, YString("ScreenshotBrowser"), nullptr, YString());
            const YString index = manager.GetIndexPath(false);
            YFile::CreatePath(GetParentPath(index));
            const std::string text = BrowserIndexText();
            YFileStream(index, YFileStream::kWrite | YFileStream::kCreate).Write(text.data(), int32_t(text.size()));
            OpenPresetBrowserWindow(manager, rig.editor, false);
            return dynamic_cast<YControl*>(manager.GetBrowserWindow());
        });
        // The browser's "Rename preset" and the presets window's "Create new preset" over a name
        // whose file would be too long: the dialog stays open with its hint.
        const YString tooLong(std::string(300, 'W').c_str());
        if (auto* browser = dynamic_cast<YPresetBrowser*>(manager.GetBrowserWindow());
            browser != nullptr && browser->presetList != nullptr)
        {
            browser->presetList->SetSelection(YBoundValue<int32_t>(0), false);
            shootModal("rename-preset", [&] { browser->OnRenamePreset(); });
            shootRefusedName("rename-preset-refused", [&] { browser->OnRenamePreset(); }, tooLong);
        }
        manager.DeleteBrowserWindow();
        if (box != nullptr && box->GetPopup() != nullptr)
            shootRefusedName("create-preset-refused", [&] { box->GetPopup()->OnNewPreset(); }, tooLong);
        if (box != nullptr && box->GetPopup() != nullptr)
            box->OnClick(0);

        std::unique_ptr<YFileSelectionWindow> load;
        YFileMask settingsFiles;
        settingsFiles.AddFilter(YString("Settings files"), YString("settings"));
        shoot("load-settings", [&]() -> YControl* {
            load = std::make_unique<YFileSelectionWindow>(rig.editor, YString("SaveSettings"), 0, YString("Load settings"),
                                                          &settingsFiles, YString(), YFileSelector::kStandardFlags);
            load->ShowModeless();
            return load.get();
        });
        load.reset();
        shootModal("error-box", [&] {
            ShowErrorMessage(rig.editor, YSharedCaption("Could not open the file \"Hall.settings\".", 0x18), YString());
        });
        shootModal("information-box",
                   [&] { ShowInformation(rig.editor, YSharedCaption("You have to select a file.", 0x18), YString()); });
        shootModal("question-box", [&] {
            YSharedCaption question;
            question.Edit().SetMarkup(YString("Are you sure you want to rewrite the file?<p><p singleline=1><cred>"
                                              "/home/user/Documents/Hall.settings</cred>"));
            AskQuestion(rig.editor, question, false, YString());
        });

        // The first knob (its face's middle at (324, 416) of the background) and the model
        // selector (a control without a menu of its own, at (860, 180)).
        rig.editor->LayoutWindow();
        const double scale = rig.editor->GetElementScale();
        const YRect skin = rig.editor->GetSkinRect();
        const auto elementAt = [&](int32_t x, int32_t y) {
            return rig.editor->FindDeepestChildAt(
                YPoint{skin.left + int32_t(x * scale), skin.top + int32_t(y * scale)}, true);
        };
        YSkinValueControl* knob = nullptr;
        for (YControl* control = elementAt(324, 416); control != nullptr && knob == nullptr; control = control->GetParent())
            knob = dynamic_cast<YSkinValueControl*>(control);
        shoot("knob-menu", [&]() -> YControl* {
            if (knob == nullptr)
                return nullptr;
            knob->ShowContextMenu(YPoint{knob->size.width / 2, knob->size.height / 2});
            return knob->GetLastMenu();
        });
        if (knob != nullptr && knob->GetLastMenu() != nullptr)
            knob->GetLastMenu()->CloseWindow(2);
        if (knob != nullptr)
        {
            shootModal("value-entry", [&] { knob->EnterValueAsText(false); });
            shootModal("help-box", [&] {
                if (rig.editor->GetModule() != nullptr)
                    ShowControlHelp(knob);
            });
        }
        else
            failures += 2;
        if (YControl* selector = elementAt(860, 180))
            shootModal("help-menu", [&] { selector->ShowHelpMenu(YPoint{selector->size.width / 2, selector->size.height / 2}); });
        else
            ++failures;
    }
    XCloseDisplay(resources);
    return failures == 0 ? 0 : 1;
}
