#pragma once

#include "core/strings/YString.h"
#include "plugin/YParameterMenuEntry.h"

#include <cstdint>

namespace corvale
{

// A rectangle of the screen in pixels; right and bottom are inclusive.
struct YScreenArea
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 16383;
    int32_t bottom = 16383;
};

class YAudioPlugin;
class YParameter;
class YPluginDefinition;

// What the plug-in needs of its editor window; the GUI's plug-in window implements it. The plug-in
// owns the window from its creation until the plug-in shuts down; closing the editor only hides
// it. GUI thread; placing and destroying happen under the plug-in's editor lock. The window calls
// YAudioPlugin::ApplyHostKeyboardRule when it is created and the plug-in's ProcessUpdateIfShown
// on every GUI timer tick.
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

    // Whether the window has a native window of the system (it was hosted at least once and not
    // unregistered since).
    virtual bool HasNativeWindow() const { return false; }
    // The modifier keys and buttons held in the window: 0x01 left, 0x02 middle, 0x04 right
    // button, 0x10 Control, 0x20 Alt, 0x40 Shift; 0 without a native window.
    virtual int32_t GetKeyState() const { return 0; }
    // Prepares a new window for the host: its state, style and window option bits, the keyboard
    // focus, the tab order and a layout. mayFitScreen: the window may be fitted to the screen
    // when the window service asks for it, with style changes when allowStyleChange is set.
    virtual void PlaceForHost(bool mayFitScreen, bool allowStyleChange)
    {
        (void)mayFitScreen;
        (void)allowStyleChange;
    }
    // After the editor was hidden: keeps the window's close state, detaches it from the host's
    // window and unregisters its native window. The window object stays for the next opening.
    virtual void DetachFromHost() {}
    // Shows the entries as a popup menu at the control (a separator for a negative command) and
    // answers the command of the chosen entry, or 0 when none was chosen.
    virtual int32_t RunPopupMenu(const YParameterMenuEntries& entries, void* control)
    {
        (void)entries;
        (void)control;
        return 0;
    }

    // The editor's display document, whose slots hold the analyzers and tuner displays of its
    // elements; null for an editor without one.
    virtual YPluginDefinition* GetDisplayDocument() { return nullptr; }

    // The GUI scale of the window's effective style (1 = unscaled).
    virtual double GetScale() const { return 1.0; }
    virtual int32_t GetWidth() const { return 0; }
    virtual int32_t GetHeight() const { return 0; }
    // Asks for a new size of the window in pixels.
    virtual void RequestSize(int32_t width, int32_t height)
    {
        (void)width;
        (void)height;
    }
    // The work area of the primary monitor; right and bottom are inclusive.
    virtual YScreenArea GetPrimaryWorkArea() const { return {}; }

    // --- Hosting in a host's window (the host adapters) -------------------------------------
    // Prepares the window as a window hosted in the host's window and embeds its native window
    // in the host's (opaque) parent window, an X window id; false when no native window could
    // be made (no display).
    virtual bool EmbedInHost(uintptr_t parent)
    {
        (void)parent;
        return false;
    }
    // Shows the hosted window.
    virtual void ShowHosted() {}
    // Resizes the window's own native window only (the host refused to resize its frame).
    virtual void ResizeNativeWindow(int32_t width, int32_t height)
    {
        (void)width;
        (void)height;
    }
    // Sends a key event (13 key down, 14 key up, 15 character) with the key code and the
    // character, the modifier state and the pointer position in the window; answers the GUI's
    // result (non-zero: used).
    virtual int32_t SendKeyEvent(int32_t type, int32_t keyCode, int16_t character)
    {
        (void)type;
        (void)keyCode;
        (void)character;
        return 0;
    }
    // The parameter bound to the deepest enabled control at the point of the window, or null.
    virtual YParameter* GetParameterAt(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
        return nullptr;
    }
    // Runs the GUI's pending window messages and its tick (timers, deferred events); GUI thread.
    virtual void RunGuiPass() {}
    // The descriptor the window system's messages arrive on, for a host's run loop; -1: none.
    virtual int32_t GetEventDescriptor() const { return -1; }
    // The GUI timer's period in milliseconds, for a host's run loop.
    virtual int32_t GetTickMilliseconds() const { return 40; }
    // Brings the window's scale up to date with its monitor.
    virtual void UpdateScale() {}
    // The size the window takes for a proposed size: never below its minimum, within its limits,
    // and one SetHostSize keeps as it is; proposed again, an answer is its own answer.
    virtual void ConstrainSize(int32_t& width, int32_t& height)
    {
        (void)width;
        (void)height;
    }
    // Sets the window's size at the host's request and repaints it whole.
    virtual void SetHostSize(int32_t width, int32_t height)
    {
        (void)width;
        (void)height;
    }
};

// Creates the editor window of a plug-in with the window's name (the plug-in's type name); the
// GUI installs it. Without one no window is created.
using YPluginEditorWindowFactory = YPluginEditorWindow* (*)(YAudioPlugin& plugin, const YString& name);

// Installs the factory (null removes it) and answers the one installed before.
YPluginEditorWindowFactory SetPluginEditorWindowFactory(YPluginEditorWindowFactory factory) noexcept;
YPluginEditorWindowFactory GetPluginEditorWindowFactory() noexcept;

} // namespace corvale
