/*
 * Moves the graph's frequency areas and their drawing settings to and from XML; the context says
 * which direction applies. YGraphAreas::Store takes the lock and hands the area list to
 * StoreItems, which gives every area a child context and lets it store itself. A load empties the
 * list and makes each area through AddArea, so a name, row or height that its element lacks stays
 * at the creation default.
 */
#include "eq/YGraphAreas.h"

#include "core/threads/YScopedLock.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace
{

// Both directions fetch the child with GetOrAddSubItem, so loading an element without it runs the
// limit's Store on a newly added child.
void StoreAreaLimit(YStoreContext& context, const char* childName, YLogNumberProperty& limit)
{
    YXMLNode* child = context.node->GetOrAddSubItem(childName);
    YStoreContext childContext = context.ChildContext(child);
    limit.Store(childContext);
}

} // namespace

YGraphArea::YGraphArea()
{
    for (YLogNumberProperty* limit : {&Min, &Max})
        limit->SetRange(20.0, 20000.0);
    Min.SetDefault(20.0);
    Max.SetDefault(20000.0);
    Min.ResetToDefault();
    Max.ResetToDefault();
}

void YGraphArea::Store(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (node == nullptr)
        return;
    StoreAreaLimit(context, "Min", Min);
    StoreAreaLimit(context, "Max", Max);
    if (context.IsStoring())
    {
        node->SetAttribute(OwnedStoreKey("Color"), YVariant(ColorToHex(Color)));
        node->SetAttribute(OwnedStoreKey("Enabled"), YVariant(int32_t(Enabled ? 1 : 0)));
        node->SetAttribute(OwnedStoreKey("Row"), YVariant(Row));
        node->SetAttribute(OwnedStoreKey("Height"), YVariant(Height));
        node->SetAttribute(OwnedStoreKey("Name"), YVariant(Name));
        return;
    }
    const YVariant* color = FindStoredValue(node, "Color");
    Color = ColorFromHex(color != nullptr ? color->GetString() : YString());
    const YVariant* enabled = FindStoredValue(node, "Enabled");
    // Any number but 0 counts as on: a stored 2 enables the area.
    Enabled = enabled == nullptr || enabled->GetInt() != 0;
    if (const YVariant* row = FindStoredValue(node, "Row"))
        Row = row->GetInt();
    if (const YVariant* height = FindStoredValue(node, "Height"))
        Height = height->GetInt();
    if (const YVariant* name = FindStoredValue(node, "Name"))
        Name = name->GetString();
}

YGraphArea& YGraphAreas::AddArea()
{
    areas.Add(new YGraphArea());
    return *areas[areas.Count() - 1];
}

// Takes no lock and does not check the node; Store does both before calling. Without replace a
// load appends: 2 areas present and 3 children give 5.
void YGraphAreas::StoreItems(YStoreContext& context, const char* elementName, bool replace)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        for (YGraphArea* area : areas)
        {
            YStoreContext child = context.ChildContext(node->AddSubItem(elementName));
            area->Store(child);
        }
        return;
    }
    if (replace)
        areas.Clear();
    YXMLSubItemIterator children(*node, elementName);
    while (children.Next())
    {
        YStoreContext child = context.ChildContext(children.GetCurrent());
        AddArea().Store(child);
    }
}

void YGraphAreas::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    YScopedLock hold(lock);
    StoreItems(context, "Item", true);
    // These defaults match the member initialisers, because a value at its default leaves no
    // attribute behind: a RowHeight of 20 writes nothing, 24 does.
    StoreSparseInt(context, "RowHeight", RowHeight, 20);
    StoreSparseFlag(context, "FromTop", FromTop, false);
    StoreSparseFlag(context, "InvertRows", InvertRows, false);
    StoreSparseFlag(context, "MaximizeRows", MaximizeRows, false);
    StoreSparseDouble(context, "Alpha", Alpha, 0.5);
    StoreSparseDouble(context, "BorderAlpha", BorderAlpha, 1.0);
}

} // namespace corvale
