/*
 * Selects an item of a caller-owned text array by its caption; both text entry points go through
 * FindItem, whose index is either stored by Write or converted by PositionOf.
 */
#include "plugin/properties/YValueListProperty.h"

#include <limits>

namespace corvale
{

YValueListProperty::YValueListProperty(const YStringArray* itemTexts) : items(itemTexts) {}

YString YValueListProperty::GetOptionName(int32_t index) const
{
    if (items == nullptr || index < 0 || index >= items->Count())
        return {};
    return (*items)[index];
}

int32_t YValueListProperty::FindItem(const YString& text) const
{
    // GetOptionCount is 0 for a null array, so items is not dereferenced then.
    for (int32_t i = 0; i < GetOptionCount(); ++i)
    {
        if (CompareNoCase(text.GetRef(), (*items)[i].GetRef()) == 0)
            return i;
    }
    return -1;
}

bool YValueListProperty::SetText(const YString& text)
{
    const int32_t found = FindItem(text);
    if (found < 0)
        return false;
    holder.changed = true;
    if (found == Get())
        return false;
    Write(found);
    return true;
}

// Answers NaN when no item matches, so callers must test the result before using it.
double YValueListProperty::ParseNormalized(const YString& text) const
{
    const int32_t found = FindItem(text);
    return found >= 0 ? PositionOf(found) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace corvale
