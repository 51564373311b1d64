/*
 * Builds a list box from an XML definition, turning child elements into text items. LoadDefinition
 * lets the base class read its attributes, makes sure a model of the right type is there, adds the
 * items, and applies the selection and the check boxes last. Apart from the caption, LoadItem sets
 * just what the element states, so absent attributes keep the new item's defaults.
 */
#include "gui/standard/lists/YDefinitionListBox.h"

#include "core/maps/YHashedName.h"
#include "gui/standard/lists/YTextListItem.h"
#include "io/xml/YXMLNode.h"

#include <memory>

namespace corvale
{

YDefinitionListBox::YDefinitionListBox(YControl* parent, const YString& name) : YListBox(parent, name)
{
    SetModel(new YItemPointerList<YTextListItem>(true), true);
}

YControl* YDefinitionListBox::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* list = new YDefinitionListBox(owner, YString());
    list->LoadDefinition(element);
    return list;
}

void YDefinitionListBox::LoadItem(YTextListItem& item, const YXMLNode& element)
{
    item.caption.Edit().Load(element);
    // Just the low two bits count: "5" is taken as 1.
    if (const YXMLAttribute* check = element.FindAttribute("check"))
        item.SetCheck(int8_t(check->GetValue().GetInt() & 0x03));
    if (const YXMLAttribute* box = element.FindAttribute("hascheckbox"))
        item.SetFlag20(box->GetValue().GetBool());
    if (const YXMLAttribute* enabled = element.FindAttribute("enabled"))
        item.SetEnabled(enabled->GetValue().GetBool());
    if (const YXMLAttribute* selected = element.FindAttribute("selected"))
        item.SetFlag08(selected->GetValue().GetBool());
}

void YDefinitionListBox::LoadDefinition(const YXMLNode& definition)
{
    YListBox::LoadDefinition(definition);
    boxFlags = uint8_t(boxFlags | kOwnsModel);
    // The cast fails when the model is missing or of another type, and a fresh owning list then
    // replaces it. A fitting model is kept, and the entries are added to it.
    auto* entries = dynamic_cast<YItemPointerList<YTextListItem>*>(GetModel());
    if (entries == nullptr)
    {
        entries = new YItemPointerList<YTextListItem>(true);
        SetModel(entries, true);
    }
    for (const YXMLNode* element = definition.GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (element->GetName() != "item")
            continue;
        auto item = std::make_unique<YTextListItem>();
        LoadItem(*item, *element);
        entries->Add(item.release());
    }
    Actualise();
    if (const YXMLAttribute* selected = definition.FindAttribute("selected"))
    {
        // The range is checked on the double, before the cast: 2.7 selects item 2, while -1, NaN
        // or an index past the end selects nothing.
        const double index = selected->GetValue().GetDouble();
        if (index >= 0.0 && index < double(GetCount()))
            SelectItem(int32_t(index), false);
    }
    if (const YXMLAttribute* boxes = definition.FindAttribute("checkboxes"))
        listFlags = boxes->GetValue().GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
}

} // namespace corvale
