#pragma once

#include "gui/skin/YSkinText.h"

#include <memory>

namespace corvale
{

class YAudioPlugin;
class YPluginDefinition;
class YPresetsPopup;

// The "presets" element of the skin: shows a preset ID's current preset name (with the current
// folder before it for the whole plug-in's ID when the descriptor asks for it) and opens the ID's
// presets popup when clicked; with Alt held the box of a named ID randomizes that ID's
// multiparameters instead (with Ctrl as well only small variations). Every presets box of an
// editor shares one popup slot, so opening one ID's popup discards another's. GUI thread.
class YSkinPresetBox : public YSkinText
{
public:
    YSkinPresetBox(YControl* parent, const YString& name, YAudioPlugin& plugin, YPluginDefinition& definition);
    ~YSkinPresetBox() override;

    // The text block, "size" and "presetid" (empty when absent: the whole plug-in).
    void LoadSkin(YXMLNode& node, YImageMap* imageSource) override;
    // Draws the shown text in the block's font and colour, centred; a text wider than the box
    // ends in an ellipsis.
    bool PaintBackground(YDrawer& drawer) override;
    // A left press: randomize (Alt, named ID) or open or close the popup.
    int32_t HandleEvent(YControlEvent& event) override;

    // The text the box shows: the whole plug-in's current folder and " / " first when
    // "presetfoldersshow" is on, then the ID's current preset name; in capitals with the block's
    // upper case.
    YString GetShownText() const;
    // The click with the modifier bits (Ctrl 0x10, Alt 0x20).
    void OnClick(uint8_t modifiers);
    // Shares the editor's popup slot (null: the box's own).
    void SetPopupSlot(std::unique_ptr<YPresetsPopup>* slot) noexcept { popupSlot = slot != nullptr ? slot : &ownPopup; }
    YPresetsPopup* GetPopup() const noexcept { return popupSlot->get(); }

    YString presetId;

private:
    YAudioPlugin& plugin;
    YPluginDefinition& definition;
    std::unique_ptr<YPresetsPopup> ownPopup;
    std::unique_ptr<YPresetsPopup>* popupSlot = &ownPopup;
};

} // namespace corvale
