#pragma once

namespace corvale
{

class YAudioPlugin;

// What the plug-in needs of its editor window; the GUI's plug-in window implements it. The plug-in
// owns the window from its creation until the plug-in shuts down; closing the editor only hides
// it. GUI thread; placing and destroying happen under the plug-in's editor lock.
class YPluginEditorWindow
{
public:
    virtual ~YPluginEditorWindow() = default;

    virtual bool IsShown() const = 0;
    virtual void Repaint() = 0;
    virtual void Relayout() = 0;
    // Recomputes the sizes of the window's contents.
    virtual void RecomputeSizes() = 0;
    // Switches redrawing off while many changes are made, and on again.
    virtual void SetRedraw(bool on) = 0;
};

// Creates the editor window of a plug-in; the GUI installs it. Without one no window is created.
using YPluginEditorWindowFactory = YPluginEditorWindow* (*)(YAudioPlugin& plugin);

// Installs the factory (null removes it) and answers the one installed before.
YPluginEditorWindowFactory SetPluginEditorWindowFactory(YPluginEditorWindowFactory factory) noexcept;
YPluginEditorWindowFactory GetPluginEditorWindowFactory() noexcept;

} // namespace corvale
