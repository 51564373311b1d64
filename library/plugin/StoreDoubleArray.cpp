/*
 * Saves or loads an array of doubles through one call, the direction taken from the store context.
 * Storing hands the whole array to StoreDoubleList; loading builds each value's key, looks it up
 * in two places and passes what it finds through StoredToDouble, which turns NaN and infinities
 * into the default.
 */
#include "plugin/StoreDoubleArray.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <cmath>
#include <cstdio>

namespace corvale
{

namespace
{

// A stored number as a double: a text with a decimal comma read as with a point, other types
// converted; the default when it gives no finite number.
double StoredToDouble(const YVariant& stored, double defaultValue)
{
    if (stored.GetType() != YVariantType::String)
    {
        const double number = stored.GetDouble();
        return std::isfinite(number) ? number : defaultValue;
    }
    YString text = stored.GetString();
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        // Each comma is replaced, so "0,25" reads as 0.25 while "1,000" reads as 1, not as a
        // thousand.
        if (text.GetAt(i) == u',')
            text.Replace(i, 1, ".");
    }
    const double number = text.ToDouble();
    return std::isfinite(number) ? number : defaultValue;
}

} // namespace

void StoreDoubleArray(YStoreContext& context, double* values, int32_t count, const char* prefix, int32_t first,
                      double defaultValue)
{
    if (context.IsStoring())
    {
        StoreDoubleList(context, values, count, prefix, first, defaultValue);
        return;
    }
    char key[96];
    for (int32_t i = 0; i < count; ++i)
    {
        // With prefix "gain" and first 1, i = 0 looks up "gain1". The buffer holds 95 characters
        // and the terminator; longer keys would be cut and could coincide.
        std::snprintf(key, sizeof(key), "%s%d", prefix, first + i);
        if (YXMLNode* child = context.node->FindSubItem(key))
            values[i] = StoredToDouble(child->GetRequiredAttribute(YHashedName("value")), defaultValue);
        else if (const YVariant* stored = FindStoredValue(context.node, key))
            values[i] = StoredToDouble(*stored, defaultValue);
        else
            values[i] = defaultValue;
    }
}

} // namespace corvale
