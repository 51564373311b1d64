/*
 * Stores and loads the display-maximum flag together with the settings of the data object behind a
 * shown part, and offers the flag as a checkable menu entry whose command toggles it.
 */
#include "dsp/meters/YMeterElement.h"

#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

bool YMeterElement::HasSourceSettings(const YStoreContext&) const
{
    return false;
}

void YMeterElement::StoreSourceSettings(YStoreContext&) {}

void YMeterElement::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    YMeterElement* data = GetDataElement();
    // An element without a data element, which is the base class's answer, skips this and stores
    // only its flag.
    if (data != nullptr && data->HasSourceSettings(context))
    {
        const YString name = YString::Literal("Source");
        // Storing creates the child when it is absent; loading only looks for it, and without one
        // the data object's settings are not touched.
        YXMLNode* child = context.IsStoring() ? context.node->GetOrAddSubItem(name.GetRef())
                                              : context.node->FindSubItem(name.GetRef());
        if (child != nullptr)
        {
            YStoreContext childContext = context.ChildContext(child);
            data->StoreSourceSettings(childContext);
        }
    }
    StoreSparseFlag(context, "DisplayMaximum", displayMaximum, defaultDisplayMaximum);
}

void YMeterElement::AddMenuItems(YMeterMenuEntries& menu) const
{
    // The data object decides whether there is an entry, but the check mark shows this element's
    // own flag.
    const YMeterElement* data = GetDataElement();
    if (data == nullptr || !data->OffersMenuEntries())
        return;
    YMeterMenuEntry entry;
    entry.text = YString::Literal("Maximum value");
    entry.description = YString::Literal("Displays maximum value instead of current temporary maximum");
    entry.icon = displayMaximum ? "checkboxon" : "checkboxoff";
    entry.value = kMaximumValueCommand;
    menu.Add(entry);
}

bool YMeterElement::OnMenuCommand(int32_t command) noexcept
{
    if (command != kMaximumValueCommand)
        return false;
    displayMaximum = !displayMaximum;
    return true;
}

} // namespace corvale
