#pragma once

#include "core/strings/YString.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YMultiParameter;
class YPopupMenu;
class YSkinEditor;

// The user values of the settings menu's entries: the menu's answer names the entry chosen.
namespace settings_menu
{
// The size steps (YSkinEditor::kSizeStepPercents: 50%, 75%, 100%, 150% and 200%): kSizeFirst +
// their index.
inline constexpr int32_t kSizeFirst = 0;
inline constexpr int32_t kSizeCount = 5;
inline constexpr int32_t kWebsite = 200;
inline constexpr int32_t kDocumentation = 201;
inline constexpr int32_t kContactSupport = 202;
inline constexpr int32_t kPresetsFolder = 203;
inline constexpr int32_t kVersionCheck = 204;
inline constexpr int32_t kScreenshot = 210;
inline constexpr int32_t kCopySettings = 220;
inline constexpr int32_t kPasteSettings = 221;
inline constexpr int32_t kGPUAcceleration = 300;
inline constexpr int32_t kSleepOnSilence = 301;
inline constexpr int32_t kSleepStatus = 302;
inline constexpr int32_t kTabletMode = 303;
// The descriptor's multiparameter switches: kSwitchFirst + k for the k-th switch of the menu.
inline constexpr int32_t kSwitchFirst = 1000;
// The oversampling choices: kOversamplingFirst + the option (0 is off).
inline constexpr int32_t kOversamplingFirst = 2000;
} // namespace settings_menu

// The vendor's web address that "WWW" and the version check open pages below (no "/" at its
// end). Set per deployment; empty by default, and then both open nothing. GUI thread.
const YString& GetVendorWebAddress() noexcept;
void SetVendorWebAddress(const YString& address);

// Fills the empty menu with the settings menu's entries for the editor's plug-in; the
// multiparameters of the descriptor's switch entries go into switches by their entry's index. The
// size step the editor shows (or was chosen and shows fitted to the screen) has a bold caption,
// and the menu opens on it. The entries that open an address are greyed while there is none.
void BuildSkinEditorSettingsMenu(YPopupMenu& menu, YSkinEditor& editor, std::vector<YMultiParameter*>& switches);

// The editor's settings menu (the right click and the "menu" element): builds the menu for the
// editor's plug-in, runs it modally at the pointer, performs the chosen entry and returns. A
// YException anywhere is shown in an error box over the editor. GUI thread.
void RunSkinEditorSettingsMenu(YSkinEditor& editor);

} // namespace corvale
