#pragma once

#include "core/strings/YString.h"
#include "gui/windows/YGuiModule.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YNativeWindowSystem;
class YStyle;
class YWindows;
class YXMLNode;

// The module of a product with a user interface: a YModule that holds one reference on the
// process's windows hub, the root control its windows hang from, and its style, shared through
// the hub with every module and window of equal settings. Constructed and destroyed wherever the
// host creates and deletes instances (the hub's count is guarded by the windows lock); the GUI
// itself starts on the GUI thread when the product first builds its editor (StartGUI).
class YWindowsModule : public YGuiModule
{
public:
    // Where the style settings came from.
    static constexpr int32_t kSettingsFromModuleFile = 1;
    static constexpr int32_t kSettingsFromSharedFile = 0;
    static constexpr int32_t kSettingsFailed = -1;
    // The places SaveStyleSettings writes to.
    static constexpr int32_t kSaveToCurrentChoice = -1;
    static constexpr int32_t kSaveToSharedFile = 0;
    static constexpr int32_t kSaveToModuleFile = 1;

    // Starts the framework, then counts one reference on the windows hub, creating it (reading
    // "GPU.xml", starting the GUI timer) for the first module. A failure there tears the module
    // part down again and passes on.
    YWindowsModule();
    // Closes the windows (CloseYWindows), drops the reference on the hub (the last one destroys
    // it), then stops the framework.
    ~YWindowsModule() override;

    // Starts the module's GUI: the native window service (the given one or the default), the
    // root control, and the module's style (the given one, else CreateStyle with the definition
    // of style overrides); the hooks of the GUI's rooms are InstallGuiComposition's, which the
    // program calls before. Calling it again changes nothing. A YException shows "Could not
    // initialize the GUI subsystem.\n\nError: " with its message, leaves the module without root
    // control and style, and passes on. GUI thread.
    void StartGUI(YXMLNode* definition, YStyle* givenStyle, YNativeWindowSystem* windowSystem);
    // Detaches the module's top-level windows that live on, owned elsewhere (a preset manager's
    // browser; YControl::DetachFromModule), destroys the root control and releases the module's
    // style; lets nothing out.
    void CloseYWindows() noexcept;

    // Gives the module its style: the built-in "ystyle" resource, else a style made from the
    // style settings file; a module that has one gets a unique copy with the settings applied
    // again. Raises "No style couldn't be created. ..." when no style can be made at all.
    void CreateStyle(YXMLNode* definition);
    // Fills the document from the style settings file (the module's own first, when wanted);
    // true when the shared file was read although the module's own was wanted. Passes on the
    // reading's YException for a missing or unreadable file.
    bool LoadStyleSettings(YXMLNode& settings);
    // Writes the style's settings to the module's file or the shared one (see kSaveTo...).
    void SaveStyleSettings(int32_t place);
    // "StyleSettingsV13.cfg" in the user data folder named after the module, or in the user data
    // folder itself.
    YString GetStyleSettingsPath(bool perModule) const;
    // Names the document's root "StyleConfiguration" and stores the style's settings in it.
    void StoreStyleSettings(YXMLNode& settings);
    // Shrinks the module's style step by step, down to the smallest size the display allows and
    // then the plain "Neon" variant, until the window plus the margin fits the primary work area;
    // saves the settings when asked and the style changed. True when the window fits; also true
    // when a failure ended the attempt.
    bool EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t marginX, int32_t marginY) override;

    YControl* GetRootControl() const noexcept override { return rootControl; }
    YStyle* GetStyle() const noexcept { return style; }
    YLook* GetLook() const noexcept override;
    int32_t GetSettingsSource() const noexcept { return settingsSource; }
    void SetSettingsSource(int32_t source) noexcept { settingsSource = source; }
    YControl* GetModalWindow() const noexcept { return modalWindow; }
    void SetModalWindow(YControl* window) noexcept { modalWindow = window; }
    bool GetPerModuleSettings() const noexcept { return perModuleSettings; }
    void SetPerModuleSettings(bool perModule) noexcept { perModuleSettings = perModule; }
    // Whether the module's new plug-in windows are fitted to the screen (EnsureWindowFitsTheScreen)
    // when they are placed for a host; on unless a module turns it off.
    bool GetFitsWindowsToScreen() const noexcept override { return fitsWindowsToScreen; }
    void SetFitsWindowsToScreen(bool fits) noexcept { fitsWindowsToScreen = fits; }

private:
    // Every window of the hub's list that this module serves, cut off it.
    void DetachWindows();
    void DestroyRootControl() noexcept;
    void ReleaseModuleStyle() noexcept;
    // Step 4 of CreateStyle: the settings applied to the module's style, or a shared style found
    // or made for them.
    void ApplyStyleSettings(YXMLNode& settings);
    // Applies a changed settings document and re-lays out the windows; answers whether the
    // window fits now.
    bool ApplyAndCheck(YXMLNode& settings, YControl* window, int32_t marginX, int32_t marginY);
    bool WindowFits(YControl* window, int32_t marginX, int32_t marginY);

    YControl* rootControl = nullptr;
    YStyle* style = nullptr;
    int32_t settingsSource = kSettingsFromSharedFile;
    YControl* modalWindow = nullptr;
    bool perModuleSettings = true;
    bool fitsWindowsToScreen = true;
};

} // namespace corvale
