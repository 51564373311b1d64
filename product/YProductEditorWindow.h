#pragma once

#include "core/YString.h"

namespace corvale
{

class YAudioPlugin;
class YPluginEditorWindow;

// The product's editor window factory: a plug-in window under the root control of the product's
// GUI module, which starts with the first window and lives as long as the process. Null when the
// GUI cannot start (no display). GUI thread.
YPluginEditorWindow* CreateProductEditorWindow(YAudioPlugin& plugin, const YString& name);

} // namespace corvale
