#pragma once

#include "core/strings/YStringArray.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YPresetBarButton;
class YPresetBarItem;
class YPresetManager;
class YSharedCaption;
class YXMLNode;

// The GUI side of a preset manager: the controls and items through which a preset-carrying
// control reaches its presets. The preset data side never sees a control; these build the items
// under the parent for the manager, and the GUI installs the presets menu. GUI thread.

// The preset bar under the parent: the "Presets" button (the current preset's name beside its
// icon when showName, which also becomes the manager's show-name flag), then as asked "Previous"
// and "Next" (withArrows) and "Random" (withRandom, a random preset). In menu mode the presets
// button opens the presets menu (without "Edit"; its "Presets" entry opens the browser), else
// the browser, or a random preset with Ctrl held. Answers the presets button.
YPresetBarButton* CreatePresetBar(YPresetManager& manager, YControl* parent, bool showName, bool menuMode,
                                  bool withRandom, bool withArrows);

// The "Copy" and "Paste" items of the manager's clipboard under the parent.
void CreateClipboardButtons(YPresetManager& manager, YControl* parent);

// The random-settings button under the parent: the text "Random" when withText, else the
// "randomize" icon. Its owner connects its click (the settings generator). Answers the item.
YPresetBarItem* CreateRandomButton(YPresetManager& manager, YControl* parent, bool withText);

// Opens the preset browser window of a manager. The browser window is a room above the lists:
// the GUI's start-up installs it (OpenPresetBrowserWindow, through InstallGuiComposition).
using YPresetBrowserOpener = void (*)(YPresetManager& manager, YControl* openingControl, bool modal);
// Installs the browser opener (null removes it) and answers the one installed before.
YPresetBrowserOpener SetPresetBrowserOpener(YPresetBrowserOpener opener) noexcept;
// Toggles the manager's browser: deletes a browser window that is shown (or that is no control),
// else opens a new one through the installed opener; raises "The preset browser is not
// installed." without one.
void OpenPresetBrowser(YPresetManager& manager, YControl* openingControl, bool modal);
// The presets button's click outside menu mode: a random preset with Ctrl held in the control's
// window, else the browser.
void OnPresetsButton(YPresetManager& manager, YControl* control);

// A preset target that draws a picture of a preset into a caption, as the presets menu shows it
// beside a row's text (an envelope graph draws the preset's curve). GUI thread.
class YPresetPictureSource
{
public:
    // The caption of the preset with its picture, drawn for the asking control; the caption's
    // text stays. May raise YException for a preset it cannot read.
    virtual bool GetPresetCaption(YXMLNode& preset, YSharedCaption& caption, YControl& asking) = 0;

protected:
    ~YPresetPictureSource() = default;
};

// The presets menu as a popup menu below the parent control (a YControl): one row per caption
// with its position as value, then "Add", "Presets" and, with edit, "Edit". Answers the chosen
// value, -1 when the menu closed without a choice or cannot open. With the manager, a preset row
// of a target that draws preset pictures (YPresetPictureSource) shows the preset's picture beside
// its caption.
int32_t RunPresetsMenu(void* parentControl, const YStringArray& captions, bool withEdit,
                       YPresetManager* manager = nullptr);

} // namespace corvale
