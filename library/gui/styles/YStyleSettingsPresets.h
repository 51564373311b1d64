#pragma once

#include "core/strings/YString.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <cstdint>

namespace corvale
{

// The colour schemes of a style: presets of the type "StyleSettings_" and the style's name in
// letters and digits, each holding a settings element ("settings") with the keys of the style
// settings. Scheme n is the preset at position n of the type's list. The list comes from the
// installed list source (the preset files' index once presets have files); without one there are
// no schemes. GUI thread.
class YStyleSettingsPresets : public YPresetManager
{
public:
    // Fills the list (a root whose children are the presets, in order) for a preset type.
    using ListSource = void (*)(const YString& presetType, YXMLNode& list);
    // Installs the source and answers the one before; null: no schemes.
    static ListSource SetListSource(ListSource source) noexcept;
    // The source of the product: the presets of the type's preset index file (its presets in
    // the index's order, folders after the plain presets), each as a "preset" element holding
    // the scheme's "settings". A missing or unreadable index gives no schemes.
    static void ReadIndexList(const YString& presetType, YXMLNode& list);

    YStyleSettingsPresets();

    // Switches to the schemes of a style; the name is reduced to its ASCII letters and digits
    // in place.
    void SetStyle(YString& styleName);
    // Reads the type's preset list from the source; what the source raises passes on.
    void LoadXML();
    int32_t GetPresetCount() const noexcept { return list.GetSubItemCount(); }
    // Merges the content of the preset at the position into the settings through the embedded
    // target. Raises "Preset hasn't been found." for a position outside the list, and the element
    // tree's error for a preset without its "settings" element.
    void ApplyPreset(int32_t position, YXMLNode& settings);

private:
    // The embedded target: applying a preset merges its settings element into a settings node.
    class YSettingsTarget : public YPresetTarget
    {
    public:
        bool LoadPreset(YXMLNode& preset) override;
        YXMLNode* settings = nullptr;
    };

    YSettingsTarget target;
    YXMLNode list;
};

} // namespace corvale
