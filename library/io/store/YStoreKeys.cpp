/*
 * Moves single values and numbered lists between an object's fields and an element's attributes,
 * with one call serving both directions according to the context. Apart from the float list,
 * storing writes a value only when it differs from its default, and loading puts the default back
 * where the attribute is missing, so both directions must be given the same default. Storing adds
 * or sets attributes but removes none. Keys are copied before they go into an attribute, while
 * plain lookups use the caller's text directly.
 */
#include "io/store/YStoreKeys.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <cmath>
#include <cstdio>

namespace corvale
{

namespace
{

constexpr double kStoreEpsilon = 1e-10;

} // namespace

YHashedName OwnedStoreKey(const char* key)
{
    // A name made from a pointer is a view of it; the attribute outlives the caller's text.
    return YHashedName(YString(key));
}

// Call it after the children are written, since one attribute or sub-item keeps the element; the
// pointer must not be used after a deletion.
void DeleteIfEmpty(YXMLNode* element) noexcept
{
    if (element != nullptr && element->GetAttributeCount() == 0 && element->GetSubItemCount() == 0)
        element->Delete();
}

// The result points into the attribute, so it holds only as long as that attribute does; null
// means the key is absent, which callers tell apart from a stored zero or empty text.
const YVariant* FindStoredValue(YXMLNode* element, const char* key) noexcept
{
    YXMLAttribute* attribute = element->FindAttribute(YHashedName(key));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

double LoadStoredDouble(YXMLNode* element, const char* key, double defaultValue) noexcept
{
    const YVariant* value = FindStoredValue(element, key);
    if (value == nullptr)
        return defaultValue;
    const double number = value->GetDouble();
    // A stored infinity or NaN must not reach the object, so it counts as missing.
    return std::isfinite(number) ? number : defaultValue;
}

void StoreSparseDouble(YStoreContext& context, const char* key, double& field, double defaultValue)
{
    if (context.IsStoring())
    {
        // With a default of 0.5, a field of 0.50000000001 is off by about 1e-11 and is not
        // written, so it loads as exactly 0.5. A NaN fails this comparison too and comes back as
        // the default.
        if (std::abs(field - defaultValue) >= kStoreEpsilon)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(field));
        return;
    }
    field = LoadStoredDouble(context.node, key, defaultValue);
}

void StoreSparseInt(YStoreContext& context, const char* key, int32_t& field, int32_t defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(field));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    field = value != nullptr ? value->GetInt() : defaultValue;
}

void StoreSparseText(YStoreContext& context, const char* key, YString& field, const YString& defaultValue)
{
    if (context.IsStoring())
    {
        // The comparison spans only the field's length, so without the length test "ab" would pass
        // for a default of "abc". Case is ignored: "Main" against a default of "main" is not
        // written and loads as "main".
        const bool same = field.GetLength() == defaultValue.GetLength() &&
                          field.CompareNoCase(0, defaultValue.GetRef(), 0, field.GetLength()) == 0;
        if (!same)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(field));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    field = value != nullptr ? value->GetString() : defaultValue;
}

void StoreSparseText(YStoreContext& context, const char* key, YTinyString& field, const YString& defaultValue)
{
    YString text(field);
    StoreSparseText(context, key, text, defaultValue);
    // The text makes the round trip through a temporary, and the field is rebuilt only when
    // loading really changed it.
    if (context.IsLoading() && !field.Equals(text.GetRef()))
        field = YTinyString(text);
}

void StoreSparseFlag(YStoreContext& context, const char* key, bool& field, bool defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(int8_t(field ? 1 : 0)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    field = value != nullptr ? value->GetBool() : defaultValue;
}

void StoreSparseName(YStoreContext& context, const char* key, int32_t& field, const YNameIndexBase& names,
                     int32_t defaultValue, int32_t unknownValue)
{
    if (context.IsStoring())
    {
        // The name is stored rather than the index, so saved documents survive a reordering of the
        // names. An index outside the list has no name; it is not written and loads as the
        // default.
        if (field != defaultValue && field >= 0 && field < names.GetCount())
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(names.GetName(field)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    if (value == nullptr)
    {
        field = defaultValue;
        return;
    }
    const YString text = value->GetString();
    const int32_t found = text.IsEmpty() ? -1 : names.Find(text);
    // A key that is present but empty or not among the names gives unknownValue, which lets the
    // caller tell it from a missing key.
    field = found >= 0 ? found : unknownValue;
}

namespace
{

// "Item" and 12 give "Item12".
YHashedName IndexedKey(char* buffer, size_t size, const char* prefix, int32_t index)
{
    // The text is cut to fit the buffer: with the callers' 96 bytes, prefix and digits share 95
    // characters, and a longer prefix would make several items use one key.
    std::snprintf(buffer, size, "%s%d", prefix, index);
    return YHashedName(YString(buffer));
}

} // namespace

void StoreDoubleList(YStoreContext& context, double* values, int32_t count, const char* prefix, int32_t firstIndex,
                     double defaultValue)
{
    char key[96];
    for (int32_t i = 0; i < count; ++i)
    {
        // With prefix "Item", firstIndex 1 and count 3, the values at 0 to 2 use "Item1" to
        // "Item3"; changing firstIndex would shift every stored value.
        const YHashedName name = IndexedKey(key, sizeof(key), prefix, firstIndex + i);
        if (context.IsStoring())
        {
            if (std::abs(values[i] - defaultValue) >= kStoreEpsilon)
                context.node->SetAttribute(name, YVariant(values[i]));
            continue;
        }
        YXMLAttribute* attribute = context.node->FindAttribute(name);
        const double number = attribute != nullptr ? attribute->GetValue().GetDouble() : defaultValue;
        values[i] = std::isfinite(number) ? number : defaultValue;
    }
}

void StoreIntList(YStoreContext& context, int32_t* values, int32_t count, const char* prefix, int32_t firstIndex,
                  int32_t defaultValue)
{
    char key[96];
    for (int32_t i = 0; i < count; ++i)
    {
        const YHashedName name = IndexedKey(key, sizeof(key), prefix, firstIndex + i);
        if (context.IsStoring())
        {
            if (values[i] != defaultValue)
                context.node->SetAttribute(name, YVariant(values[i]));
            continue;
        }
        YXMLAttribute* attribute = context.node->FindAttribute(name);
        values[i] = attribute != nullptr ? attribute->GetValue().GetInt() : defaultValue;
    }
}

void StoreFloatList(YStoreContext& context, float* values, int32_t count, const char* prefix, int32_t firstIndex)
{
    char key[96];
    for (int32_t i = 0; i < count; ++i)
    {
        const YHashedName name = IndexedKey(key, sizeof(key), prefix, firstIndex + i);
        if (context.IsStoring())
        {
            // There is no default to compare with, so each value is written, zeros included; on
            // loading, a missing or non-finite one becomes 0.
            context.node->SetAttribute(name, YVariant(values[i]));
            continue;
        }
        YXMLAttribute* attribute = context.node->FindAttribute(name);
        const float number = attribute != nullptr ? attribute->GetValue().GetFloat() : 0.0f;
        values[i] = std::isfinite(number) ? number : 0.0f;
    }
}

} // namespace corvale
