/*
 * Keeps the list of colour schemes for one style and merges a chosen scheme into a settings node.
 * SetStyle picks the preset type, LoadXML then fills the list through the installed source, and
 * ApplyPreset works on that list, so they are called in this order. The source is shared by the
 * whole process.
 */
#include "gui/styles/YStyleSettingsPresets.h"

#include "core/YException.h"

#include <atomic>
#include <vector>

namespace corvale
{

namespace
{

std::atomic<YStyleSettingsPresets::ListSource> styleSchemeListSource{nullptr};

bool IsStyleNameCharacter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

// Answers the former source in the same atomic step, so a caller can put it back later.
YStyleSettingsPresets::ListSource YStyleSettingsPresets::SetListSource(ListSource source) noexcept
{
    return styleSchemeListSource.exchange(source);
}

YStyleSettingsPresets::YStyleSettingsPresets() : list(YTextRef("presets"))
{
    SetTarget(&target, YString::Literal("StyleSettings"), nullptr, YString());
}

// "My Style-2" becomes "MyStyle2" and the type "StyleSettings_MyStyle2". Call LoadXML afterwards
// to fill the list for the new type.
void YStyleSettingsPresets::SetStyle(YString& styleName)
{
    YString reduced;
    for (int32_t i = 0; i < styleName.GetLength(); ++i)
    {
        const char16_t c = styleName[i];
        if (IsStyleNameCharacter(c))
        {
            const char16_t unit[2] = {c, 0};
            reduced.Append(unit);
        }
    }
    styleName = reduced;
    YString type = YString::Literal("StyleSettings_");
    type.Append(reduced.GetRef());
    SetTarget(&target, type, nullptr, YString());
}

void YStyleSettingsPresets::LoadXML()
{
    // Cleared before the source is looked at, so without a source the list ends up empty instead
    // of keeping the former presets.
    list.Clear();
    if (const ListSource source = styleSchemeListSource.load())
        source(GetTypeName(), list);
}

void YStyleSettingsPresets::ReadIndexList(const YString& presetType, YXMLNode& list)
{
    YPresetManager index;
    // SetTarget is given a target, but no preset is applied here; the manager serves to read the
    // index.
    YSettingsTarget unused;
    index.SetTarget(&unused, presetType, nullptr, YString());
    index.LoadXML();
    std::vector<YXMLNode*> presets;
    CollectPresets(index.GetIndex(), presets, true);
    for (YXMLNode* preset : presets)
    {
        YXMLNode content(YTextRef("preset"));
        try
        {
            ReadPresetContent(*preset, content);
        }
        catch (const YException&)
        {
            // A damaged preset keeps its place in the order with no settings: choosing it
            // leaves the style's own colours.
        }
        YXMLNode* item = list.AddSubItem(YTextRef("preset"));
        // Settings may sit in their own element or be the preset's whole content; both end up
        // under "settings", where ApplyPreset looks. Empty content adds no such element.
        const YXMLNode* settings = content.FindSubItem(YTextRef("settings"));
        if (settings != nullptr)
            item->AddSubItem(YTextRef("settings"))->Merge(*settings);
        else if (content.GetSubItemCount() > 0 || content.GetAttributeCount() > 0)
            item->AddSubItem(YTextRef("settings"))->Merge(content);
    }
}

void YStyleSettingsPresets::ApplyPreset(int32_t position, YXMLNode& settings)
{
    YXMLNode* preset = list.GetFirstSubItem();
    // A position past the end leaves preset null; a negative one skips the loop and is caught by
    // the check below.
    for (int32_t i = 0; preset != nullptr && i < position; ++i)
        preset = preset->GetNext();
    if (position < 0 || preset == nullptr)
        throw YException(YString::Literal("Preset hasn't been found."), 0);
    target.settings = &settings;
    // The content is checked first, so that a preset without it changes nothing.
    preset->GetRequiredSubItem(YTextRef("settings"));
    target.LoadPreset(*preset);
    target.settings = nullptr;
}

bool YStyleSettingsPresets::YSettingsTarget::LoadPreset(YXMLNode& preset)
{
    if (settings == nullptr)
        return false;
    settings->Merge(*preset.GetRequiredSubItem(YTextRef("settings")));
    return true;
}

} // namespace corvale
