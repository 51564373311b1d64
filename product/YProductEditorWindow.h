#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YPluginDefinition;
class YPluginEditorWindow;
class YProductPlugin;
class YWindowsModule;

// The GUI module of every editor of the process, started by the first editor with the product's
// style colours (the descriptor's "color0" to "color3" as the style's "MainColor0" to
// "MainColor3") on the X11 window service when a display can be opened, else on the headless
// one. Each call counts one holder of the module. Raises the GUI start's YException (no style);
// the holder is then not counted and a later call tries again. GUI thread.
YWindowsModule& StartProductGUI(const YPluginDefinition& definition);
// Gives back one holder's count: the last one deletes the module with its windows, and with it
// the windows hub's last reference (its window service, display connection and GUI timer).
// Every window under the module's root must be gone by then. GUI thread.
void ReleaseProductGUI() noexcept;

// One holder's count of the process's GUI module, taken once (StartProductGUI) and given back when
// the hold goes (ReleaseProductGUI). The product's plug-in holds the GUI as its first base, so that
// the hold goes after everything else of the plug-in: the browser windows of its preset groups are
// windows of the module and go first. GUI thread.
class YProductGUIHold
{
public:
    YProductGUIHold() = default;
    ~YProductGUIHold();
    YProductGUIHold(const YProductGUIHold&) = delete;
    YProductGUIHold& operator=(const YProductGUIHold&) = delete;

    // Counts this hold once; a later call changes nothing. Passes on StartProductGUI's YException
    // (the hold is then not counted).
    void TakeGUI(const YPluginDefinition& definition);
    bool HoldsGUI() const noexcept { return holds; }

private:
    bool holds = false;
};

// The product's editor: the product images registered, a skin editor under the GUI module's root
// named after the plug-in and built from the plug-in's descriptor. Null without a started GUI
// module. A failing build deletes the window and passes its YException on. GUI thread.
YPluginEditorWindow* CreateProductEditorWindow(YProductPlugin& plugin, const YString& name);

} // namespace corvale
