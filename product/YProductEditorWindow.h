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

// The product's editor: the product images registered, a skin editor under the GUI module's root
// named after the plug-in and built from the plug-in's descriptor. Null without a started GUI
// module. A failing build deletes the window and passes its YException on. GUI thread.
YPluginEditorWindow* CreateProductEditorWindow(YProductPlugin& plugin, const YString& name);

} // namespace corvale
