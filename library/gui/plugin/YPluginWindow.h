#pragma once

#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "module/YGuiTimer.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;

// The plug-in's editor window: a window of the control base that the host's window contains. It
// is the only way the host adapters reach the editor (through YPluginEditorWindow): it embeds its
// native window in the host's opaque parent window, reports and takes sizes, receives the keys
// the host forwards and names the parameter bound to the control under a point. On every GUI
// tick it runs the plug-in's update pass while it is shown. GUI thread.
class YPluginWindow : public YControl, public YPluginEditorWindow
{
public:
    // The attachment key of a control's parameter binding (kParameterBindingKey).
    static constexpr int32_t kParameterKey = kParameterBindingKey;
    // The GUI tick interval of the update pass.
    static constexpr int32_t kUpdateMilliseconds = 20;
    // The control type (frame kind) of a window frame.
    static constexpr int32_t kFrameKindWindow = 2;
    // The room left beside a window fitted to the screen (for the host's frame and title).
    static constexpr int32_t kScreenMarginX = 0;
    static constexpr int32_t kScreenMarginY = 50;
    // The largest side a saved window size may have (larger ones are damaged values).
    static constexpr double kLargestStoredSide = 100000.0;

    // A window under the parent (the GUI module's root control) with the name; applies the
    // host's keyboard rule of the plug-in (when it has an interface).
    YPluginWindow(YControl* parent, const YString& name, YAudioPlugin* plugin);
    ~YPluginWindow() override;

    // Tells the host a new size through the plug-in's interface when it differs from the last
    // one told.
    void OnSizeChanged(const YSize& previous, const YSize& current) override;

    // The parameter binding of the standard controls (GetControlParameter, BindControlParameter).
    static YParameter* GetBoundParameter(const YControl* control) { return GetControlParameter(control); }
    static bool BindParameter(YControl* control, YParameter* parameter)
    {
        return BindControlParameter(control, parameter);
    }

    YAudioPlugin* GetPlugin() const noexcept { return plugin; }

    // --- YPluginEditorWindow -------------------------------------------------------------------
    bool IsShown() const override { return YControl::IsShown(); }
    void Repaint() override { Invalidate(); }
    void Relayout() override { YControl::Relayout(); }
    void RecomputeSizes() override { ComputeSizes(); }
    void SetRedraw(bool on) override { (void)on; }
    bool HasNativeWindow() const override { return HasFlag(control_flags::kNativeWindow); }
    int32_t GetKeyState() const override;
    void PlaceForHost(bool mayFitScreen, bool allowStyleChange) override;
    void DetachFromHost() override;
    int32_t GetWidth() const override { return GetEffectiveSize().width; }
    int32_t GetHeight() const override { return GetEffectiveSize().height; }
    // The plug-in's stored size: shown as FitToScreen gives it, so that a size larger than the
    // screen is fitted to it without becoming the stored one.
    void RequestSize(int32_t width, int32_t height) override { SetWindowSize(FitToScreen(YSize{width, height})); }
    // The entries as a modal popup menu (icons, separators for negative commands; the help texts are not shown) at
    // the bottom-left corner of the control (a YControl of this window; null: the window's
    // origin); answers the chosen entry's command, 0 when none was chosen.
    int32_t RunPopupMenu(const YParameterMenuEntries& entries, void* control) override;
    YScreenArea GetPrimaryWorkArea() const override;
    bool EmbedInHost(uintptr_t parent) override;
    void ShowHosted() override;
    void ResizeNativeWindow(int32_t width, int32_t height) override;
    int32_t SendKeyEvent(int32_t type, int32_t keyCode, int16_t character) override;
    YParameter* GetParameterAt(int32_t x, int32_t y) override;
    void RunGuiPass() override;
    int32_t GetEventDescriptor() const override;
    int32_t GetTickMilliseconds() const override;
    void UpdateScale() override;
    void ConstrainSize(int32_t& width, int32_t& height) override;
    void SetHostSize(int32_t width, int32_t height) override;

    // A size the host gives the embedded window itself (a host that sizes its child windows) is
    // taken as it is, even below the window's minimum, but is not the user's choice: the stored
    // editor size and the window state keep the size chosen before, and the window returns to it
    // when the host lets it go.
    void AdoptNativeSize(YSize size) override;
    // The stored editor size in the state's "WindowSize", also while the window shows another
    // (the host's, or the stored one fitted to the screen).
    bool SaveWindowState(YXMLNode& element) override;
    // A resizable window takes the saved "WindowSize" as the chosen size: stored, and shown
    // fitted to the screen (the base would cut each side to the screen on its own).
    void LoadWindowState(YXMLNode& element) override;
    // A size the user picks (the settings menu), in pixels: stored as the chosen size, and shown
    // fitted to the screen when the screen is smaller. Applied even when the host gave the
    // window the same size before.
    void SetChosenSize(YSize size);

    // The size the window shows for a chosen size in pixels: the chosen size, or a smaller one
    // where the monitor's work area, less the room kept for the host's frame, cannot hold it.
    // Here each side is cut to the room; a window with a fixed aspect keeps it.
    virtual YSize FitToScreen(YSize chosen);
    // Whether the window fits the screen by its size alone (a resizable skin), so that placing it
    // for a host never shrinks the module's style for it.
    virtual bool FitsScreenBySize() const { return false; }
    // The stored editor size in pixels at the window style's scale (0 x 0: none stored).
    YSize GetStoredSizePixels() const;
    // The size the window shows as the user's choice, in pixels: the stored size while the
    // window shows it fitted to the screen, else the window's size (also a size the host
    // applied, which the window shows instead of the stored one).
    YSize GetChosenSizePixels();

protected:
    // Whether the window's size of this layout is one the host applied (see AdoptNativeSize);
    // the layout stores no editor size then. Any other size ends the host's.
    bool TakesHostAppliedSize(YSize laid);
    // Whether the laid size is the stored size fitted to the screen (not a new choice): the
    // layout keeps the stored size then.
    bool ShowsStoredSizeFitted(YSize laid);

private:
    // Whether the window has the size the host applied and a chosen size is stored to go back to.
    bool HostAppliedSizeIsCurrent() const;
    // The window style's scale between the stored editor size and pixels (1 without a usable one).
    double GetSizeScale() const;

    class YUpdateTimer final : public YGuiTimer
    {
    public:
        explicit YUpdateTimer(YAudioPlugin* plugin) : plugin(plugin) {}

    protected:
        void OnTimer() override;

    private:
        YAudioPlugin* plugin;
    };

    YAudioPlugin* plugin = nullptr;
    YSize lastSize;
    // The size the host applied last (0 x 0: none is current) and whether it is being applied.
    YSize hostAppliedSize;
    bool adoptingHostSize = false;
    YUpdateTimer updateTimer;
};

} // namespace corvale
