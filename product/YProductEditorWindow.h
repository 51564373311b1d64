#pragma once

#include "core/YString.h"

namespace corvale
{

class YPluginDefinition;
class YPluginEditorWindow;
class YProductPlugin;
class YWindowsModule;

// The GUI module of every editor of the process, started by the first editor with the product's
// style colours (the descriptor's "color0" to "color3" as the style's "MainColor0" to
// "MainColor3") and kept as long as the process. Raises the GUI start's YException (no display,
// no style); a later call tries again. GUI thread.
YWindowsModule& StartProductGUI(const YPluginDefinition& definition);

// The product's editor: the product images registered, a skin editor under the GUI module's root
// named after the plug-in and built from the plug-in's descriptor. Null without a started GUI
// module. A failing build deletes the window and passes its YException on. GUI thread.
YPluginEditorWindow* CreateProductEditorWindow(YProductPlugin& plugin, const YString& name);

} // namespace corvale
