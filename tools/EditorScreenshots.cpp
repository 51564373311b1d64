// Writes screenshots of the product's default editor, drawn by the software drawer and by
// OpenGL, at window scales 1 and 2, as PNG files into the folder given, and prints the time of
// one full repaint for each (the mean of a few after a first one); the editor at every size step
// of its settings menu and at hosts' sizes out of its proportions; then the editor's popups and
// dialogs as they open over it (the first knob's context menu and value entry, the presets window,
// the "Save screenshot" file window, the preset naming dialog with its on-screen keyboard), drawn by the software drawer. Needs an X display with
// OpenGL (run.sh starts a private Xvfb with Mesa's software rasterizer).
//   EditorScreenshots FOLDER

#include "ScreenshotSupport.h"
#include "SkinEditorBenchSupport.h"
#include "ToolDataRoot.h"

#include "core/strings/YString.h"
#include "gui/composition/YGuiPluginDialogs.h"
#include "gui/dialogs/YSystemFileDialog.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using namespace corvale;

namespace
{

using tools::NewestWindow;
using tools::OneShot;

constexpr int kRepeats = 5;
// What one full repaint at window scale 1 may take on the software drawer.
constexpr double kGoalRepaintMilliseconds = 1.5;

double RepaintMilliseconds(const std::function<void()>& repaint)
{
    repaint();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRepeats; ++k)
        repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

// The first control of the type in the tree, depth first.
template <typename Type>
Type* FindFirst(YControl& control)
{
    if (auto* found = dynamic_cast<Type*>(&control))
        return found;
    for (YControl* child : control.GetChildren())
        if (Type* found = FindFirst<Type>(*child))
            return found;
    return nullptr;
}

bool SaveWindow(YControl* window, const std::string& path)
{
    if (window == nullptr || window->size.width < 1 || window->size.height < 1)
        return false;
    // Painted as the window shows it: through its own (software) drawer.
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    YBitmap bitmap;
    if (system == nullptr || !system->TakeScreenshot(window, bitmap))
        return false;
    bitmap.SavePNG(YString(path.c_str()));
    std::printf("Popup, software drawer (%d x %d): %s\n", window->size.width, window->size.height, path.c_str());
    return true;
}

// Opens a modal popup with open (which returns when it ends) and, once it shows, saves it and
// cancels it.
bool SaveModal(YControl& editor, const std::string& path, const std::function<void()>& open)
{
    bool saved = false;
    OneShot shot([&] {
        YControl* shown = NewestWindow(editor);
        saved = SaveWindow(shown, path);
        if (shown != nullptr)
            shown->CloseWindow(2);
    });
    open();
    return saved;
}

// The editor at every size step the settings menu offers (200% fitted to the screen when it is
// smaller, as the editor shows it) and at a host's size out of the skin's proportions, drawn by
// the software drawer.
int SaveEditorSizes(YSkinEditor& editor, const std::string& folder)
{
    int failures = 0;
    const auto save = [&](const std::string& name) {
        editor.LayoutWindow();
        const YSize size = editor.size;
        YBitmap bitmap(std::max(1, size.width), std::max(1, size.height));
        bench::RepaintBySoftware(editor, bitmap);
        const std::string path = folder + "/editor-" + name + ".png";
        if (size.width < 1 || size.height < 1)
        {
            ++failures;
            return;
        }
        bitmap.SavePNG(YString(path.c_str()));
        std::printf("Editor at %s (%d x %d): %s\n", name.c_str(), size.width, size.height, path.c_str());
    };
    for (const int32_t percent : YSkinEditor::kSizeStepPercents)
    {
        editor.SetChosenSize(editor.GetSizeStep(percent));
        save(std::to_string(percent) + "pct");
    }
    editor.SetSize(YSize{900, 700});
    save("host-900x700");
    editor.SetSize(YSize{600, 300});
    save("host-600x300");
    return failures;
}

int SavePopups(YSkinEditor& editor, const std::string& folder)
{
    int failures = 0;
    // The first knob: its face's middle lies at (324, 416) of the background.
    const double scale = double(editor.size.width) / editor.GetDesignSize().width;
    YControl* under = editor.FindDeepestChildAt(YPoint{int32_t(324 * scale), int32_t(416 * scale)}, true);
    YSkinValueControl* knob = nullptr;
    for (YControl* control = under; control != nullptr && knob == nullptr; control = control->GetParent())
        knob = dynamic_cast<YSkinValueControl*>(control);
    if (knob != nullptr)
    {
        knob->ShowContextMenu(YPoint{knob->size.width / 2, knob->size.height / 2});
        YPopupMenu* menu = knob->GetLastMenu();
        failures += SaveWindow(menu, folder + "/popup-knob-menu.png") ? 0 : 1;
        if (menu != nullptr)
            menu->CloseWindow(2);
        failures += SaveModal(editor, folder + "/popup-value-entry.png", [&] { knob->EnterValueAsText(false); }) ? 0 : 1;
    }
    else
        ++failures;
    if (auto* box = FindFirst<YSkinPresetBox>(editor))
    {
        box->OnClick(0);
        YControl* presets = NewestWindow(editor);
        failures += SaveWindow(presets, folder + "/popup-presets.png") ? 0 : 1;
        // A second click closes it.
        box->OnClick(0);
    }
    else
        ++failures;
    failures += SaveModal(editor, folder + "/popup-save-screenshot.png", [&] {
        YString path;
        ShowSystemFileDialog(path, &editor, 1, YString("Save screenshot"), nullptr);
    }) ? 0 : 1;
    failures += SaveModal(editor, folder + "/popup-preset-name.png", [&] {
        YString name("Preset 1");
        YString information;
        ShowPresetNameDialog(name, information, &editor);
    }) ? 0 : 1;
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Warnings go to the error stream: nobody is there to close a box.
    platform::SetMessageBoxSink([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    bench::ProductEditorRig rig;
    if (rig.editor == nullptr)
        return 1;
    int failures = 0;
    for (const int32_t scale : {1, 2})
    {
        rig.SetWindowScale(scale);
        const YSize size = rig.editor->size;

        YBitmap software(size.width, size.height);
        const double softwareTime = RepaintMilliseconds([&] { bench::RepaintBySoftware(*rig.editor, software); });
        const std::string softwarePath = folder + "/editor-software-" + std::to_string(scale) + "x.png";
        software.SavePNG(YString(softwarePath.c_str()));
        std::printf("Editor repaint, software drawer, %dx (%d x %d): %8.2f ms  %s\n", scale, size.width, size.height,
                    softwareTime, softwarePath.c_str());
        if (scale == 1)
            std::printf("  (goal at most %.1f ms at 1x: %.2fx the goal; no peer figure: Dragonfly Hall's editor is not\n"
                        "  repainted on its own here, its idle call while a knob moves is in the benchmark rows)\n",
                        kGoalRepaintMilliseconds, softwareTime / kGoalRepaintMilliseconds);

        bench::EditorGLWindow window(size.width, size.height);
        YBitmap gl;
        if (!window.drawer)
        {
            std::printf("Editor repaint, OpenGL, %dx: no OpenGL on this display\n", scale);
            ++failures;
            continue;
        }
        const double glTime = RepaintMilliseconds([&] { window.Repaint(*rig.editor); });
        const std::string glPath = folder + "/editor-opengl-" + std::to_string(scale) + "x.png";
        if (window.drawer->GetScreenShot(gl) == 1)
            gl.SavePNG(YString(glPath.c_str()));
        else
            ++failures;
        std::printf("Editor repaint, OpenGL,          %dx (%d x %d): %8.2f ms  %s\n", scale, size.width, size.height,
                    glTime, glPath.c_str());
    }
    failures += SaveEditorSizes(*rig.editor, folder);
    rig.SetWindowScale(1);
    // The popups' windows paint in software.
    GetGPUSettings().enableOpenGL = 0;
    failures += SavePopups(*rig.editor, folder);
    return failures == 0 ? 0 : 1;
}
