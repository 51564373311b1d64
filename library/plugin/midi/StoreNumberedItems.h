#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <cstdint>

namespace corvale
{

// Stores or loads a list of controllers or note controllers as children named by the base word
// and the item's number (first + position, in decimal). Storing writes only items with a target;
// loading hands each item its child, and resets an item whose child is missing, so that a
// document describes the whole list.
template <typename Item>
void StoreNumberedItems(YStoreContext& context, const YObjectArray<Item>& items, const char* base, int32_t first)
{
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        Item& item = *items[i];
        YString name(base);
        name.Append(YString::FromInteger(int64_t(first) + i).GetRef());
        if (context.IsStoring())
        {
            if (item.parameterName.IsEmpty())
                continue;
            YStoreContext child(YStoreContext::kStoring, context.node->GetOrAddSubItem(name.GetRef()));
            item.Store(child);
        }
        else if (context.node->HasSubItem(name.GetRef()))
        {
            YStoreContext child = context.ChildContext(context.node->GetFoundSubItem());
            item.Store(child);
        }
        else
        {
            item.Reset();
        }
    }
}

} // namespace corvale
