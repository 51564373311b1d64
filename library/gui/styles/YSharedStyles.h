#pragma once

#include "core/containers/YArray.h"

namespace corvale
{

class YModule;
class YStyle;
class YXMLNode;

// Makes the new styles that modules and windows ask for; the style implementation installs it.
using YStyleFactory = YStyle* (*)();
// The product's style (the textured style), the factory until a caller installs another.
YStyle* CreateDefaultStyle();
// Installs the factory and answers the one installed before; null: no new style can be made.
YStyleFactory SetStyleFactory(YStyleFactory factory) noexcept;
// A new style (reference count 0) from the installed factory, or null without one.
YStyle* CreateNewStyle();

// The styles in use in the process with the count of their users: modules and windows of equal
// settings share one. The list and the counts change under the windows lock
// (YSharedResources::GetWindowsLock); the re-layout of the windows hub's windows after a style
// changed is for the GUI thread.
class YSharedStyles
{
public:
    // Counts one more user of the style and appends it to the list.
    static void AddStyle(YStyle* style);
    // Counts one user less; the last one takes the style off the list and destroys it.
    static void ReleaseStyle(YStyle* style) noexcept;
    // The first style of the list that the settings describe, with one more reference; else a
    // new style from the factory, counted, linked to the module, given the settings and loaded.
    // Null when no new style can be made.
    static YStyle* FindOrCreateStyle(YModule* module, YXMLNode& settings);
    // A style the caller may change without touching other users: the style itself when it has
    // one user, else a copy with the same settings that takes over the caller's reference. The
    // hub's windows shown in the style are prepared for the change first.
    static YStyle* GetUniqueStyle(YStyle* style);
    // Re-lays out every window of the hub after the style changed.
    static void UpdateStyle(YStyle* style);
    static const YArray<YStyle*>& GetStyles() noexcept;
};

} // namespace corvale
