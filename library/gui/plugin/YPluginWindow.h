#pragma once

#include "gui/controls/YControl.h"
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
    // The attachment key of a control's parameter binding: the four bytes "PARA" in memory order.
    static constexpr int32_t kParameterKey = int32_t(uint32_t('P') | uint32_t('A') << 8 | uint32_t('R') << 16 |
                                                     uint32_t('A') << 24);
    // The GUI tick interval of the update pass.
    static constexpr int32_t kUpdateMilliseconds = 20;
    // The control type (frame kind) of a window frame.
    static constexpr int32_t kFrameKindWindow = 2;
    // The room left beside a window fitted to the screen (for the host's frame and title).
    static constexpr int32_t kScreenMarginX = 0;
    static constexpr int32_t kScreenMarginY = 50;

    // A window under the parent (the GUI module's root control) with the name; applies the
    // host's keyboard rule of the plug-in (when it has an interface).
    YPluginWindow(YControl* parent, const YString& name, YAudioPlugin* plugin);
    ~YPluginWindow() override;

    // Tells the host a new size through the plug-in's interface when it differs from the last
    // one told.
    void OnSizeChanged(const YSize& previous, const YSize& current) override;

    // The parameter a control is bound to: the object of the first attachment entry with the
    // key kParameterKey, searched from the third entry to the sixteenth, then the first and the
    // second; null when there is none.
    static YParameter* GetBoundParameter(const YControl* control);
    // Binds a control to a parameter (the control keeps a small record naming it); false, binding
    // nothing, when the control's attachment table has no room.
    static bool BindParameter(YControl* control, YParameter* parameter);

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
    void RequestSize(int32_t width, int32_t height) override { SetWindowSize(YSize{width, height}); }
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
    bool SaveWindowState(YXMLNode& element) override;
    // A size the user picks (the settings menu): applied and stored, even when the host gave
    // the window the same size before.
    void SetChosenSize(YSize size);

protected:
    // Whether the window's size of this layout is one the host applied (see AdoptNativeSize);
    // the layout stores no editor size then. Any other size ends the host's.
    bool TakesHostAppliedSize(YSize laid);

private:
    // Whether the window has the size the host applied and a chosen size is stored to go back to.
    bool HostAppliedSizeIsCurrent() const;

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
