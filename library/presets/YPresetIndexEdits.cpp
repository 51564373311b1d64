/*
 * Carries out single edits on the elements of a preset index held in memory. Creating and
 * replacing let a YPresetTarget write into an element while the document's root carries the preset
 * mark, which a scope object takes off on each way out. A new element is removed again when its
 * store fails, whereas a replaced one is emptied first and gets its kept attributes back only
 * after the target has stored. The question builders escape names before placing them in marked-up
 * text.
 */
#include "presets/YPresetIndexEdits.h"

#include "core/strings/EscapeMarkup.h"
#include "core/strings/YFormatter.h"
#include "io/xml/ConvertHtmlToText.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"

namespace corvale
{
namespace
{

constexpr YHashedName kEditFolderName = YHashedName::Constant("Name");
constexpr YHashedName kEditPresetName = YHashedName::Constant("name");
constexpr YHashedName kEditPresetInfo = YHashedName::Constant("info");
constexpr YHashedName kEditFavourite = YHashedName::Constant("Favourite");

// Sets the preset mark on a document's root while the target stores, and clears it afterwards
// (also when the store raises).
class PresetMarkScope
{
public:
    // The destructor clears the bit whatever it was before, so two scopes on one root must not
    // overlap.
    explicit PresetMarkScope(YXMLNode& root) noexcept : root(root) { root.DocumentFlags |= YStoreContext::kPresetMark; }
    ~PresetMarkScope() { root.DocumentFlags &= uint8_t(~YStoreContext::kPresetMark); }
    PresetMarkScope(const PresetMarkScope&) = delete;
    PresetMarkScope& operator=(const PresetMarkScope&) = delete;

private:
    YXMLNode& root;
};

} // namespace

YXMLNode& FindDocumentRoot(YXMLNode& element) noexcept
{
    // An element without a parent is its own root, so this also works on a document that stands
    // alone.
    YXMLNode* top = &element;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return *top;
}

YXMLNode& AppendPresetFolder(YXMLNode& folder, const YString& name)
{
    YXMLNode* created = YXMLNode::Create(YTextRef("Directory"));
    try
    {
        // The name is set while the element has no parent: if that raises, no folder owns it yet
        // and it must be deleted here.
        created->SetAttribute(kEditFolderName, YVariant(name));
    }
    catch (...)
    {
        created->Delete();
        throw;
    }
    folder.AppendSubItem(created);
    return *created;
}

void DestroyIndexElement(YXMLNode& element) noexcept
{
    if (YXMLNode* parent = element.GetParent())
        parent->RemoveSubItem(&element);
}

YXMLNode* StoreNewPreset(YXMLNode& folder, YPresetTarget& target, int32_t index, void* ownerWindow,
                         const YString& proposedName)
{
    YXMLNode* preset = folder.AddSubItem(YTextRef("preset"));
    bool stored = false;
    try
    {
        // The scope ends before the element is destroyed, also on the failing ways, so the root is
        // unmarked by then.
        PresetMarkScope mark(FindDocumentRoot(folder));
        stored = target.SavePreset(*preset, index, ownerWindow, false, proposedName);
    }
    catch (...)
    {
        DestroyIndexElement(*preset);
        throw;
    }
    if (stored)
        return preset;
    DestroyIndexElement(*preset);
    return nullptr;
}

void ReplacePresetSettings(YXMLNode& preset, YPresetTarget& target, int32_t index, void* ownerWindow,
                           bool namedPresets)
{
    // What is to be kept must be read before Reset empties the element.
    const bool favourite = IsFavouritePreset(preset);
    YString name;
    YString information;
    if (namedPresets)
    {
        name = preset.GetAttributeString(kEditPresetName, YString());
        information = preset.GetAttributeString(kEditPresetInfo, YString());
    }
    preset.Reset();
    {
        PresetMarkScope mark(FindDocumentRoot(preset));
        target.SavePreset(preset, index, ownerWindow, true, YString());
    }
    if (namedPresets)
    {
        // Written after the store, so they override a name or information the target wrote. An
        // absent one returns as a present, empty attribute.
        preset.SetAttribute(kEditPresetName, YVariant(name));
        preset.SetAttribute(kEditPresetInfo, YVariant(information));
    }
    if (favourite)
        MarkFavouritePreset(preset);
}

void RenamePresetElement(YXMLNode& preset, const YString& name, const YString& information)
{
    preset.SetAttribute(kEditPresetName, YVariant(name));
    if (!information.IsEmpty())
        preset.SetAttribute(kEditPresetInfo, YVariant(information));
}

bool IsFavouritePreset(const YXMLNode& preset) noexcept
{
    // Presence alone counts: a stored 0 would still make a favourite.
    return preset.FindAttribute(kEditFavourite) != nullptr;
}

void MarkFavouritePreset(YXMLNode& preset)
{
    preset.SetAttribute(kEditFavourite, YVariant(int8_t(1)));
}

YString MakePresetQuestion(const char* action, const YXMLNode& preset, bool namedPresets)
{
    if (!namedPresets)
        return YFormatter("Are you sure you want to {0} the selected preset?").AddString(YString(action)).GetResult();
    // The name as plain text, then made safe for the mark-up; its line breaks stay line breaks.
    YString name = preset.GetAttributeString(kEditPresetName, YString());
    ConvertHtmlToText(name);
    YString shown = EscapeMarkup(name);
    // The tag goes in after the escaping; the other way round it would be escaped itself and shown
    // as text.
    shown.ReplaceAll(u'\n', YTextRef("<br>"));
    return YFormatter("Are you sure you want to {0} the selected preset <cred>{1}</cred> ?")
        .AddString(YString(action))
        .AddString(shown)
        .GetResult();
}

YString MakeFolderDeleteQuestion(const YString& folderName)
{
    // Unlike a preset's name, the folder's is not converted from HTML first, so it is shown as
    // typed.
    return YFormatter("Are you sure you want to delete the selected folder <cred>{0}</cred> including all its presets "
                      "and sub-folders?")
        .AddString(EscapeMarkup(folderName))
        .GetResult();
}

} // namespace corvale
