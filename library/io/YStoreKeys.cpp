/*
 * Moves settings between fields and XML attributes, leaving out values that match their default.
 * The context decides the direction of each StoreSparse call, so one call serves both storing and
 * loading. Both directions need the same default, because a left-out value comes back as the
 * default given at load.
 */
#include "io/YStoreKeys.h"

#include "core/YHashedName.h"
#include "io/YStoreContext.h"
#include "io/YVariant.h"
#include "io/YXMLAttribute.h"
#include "io/YXMLNode.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr double kStoreEpsilon = 1e-10;

} // namespace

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
    return std::isfinite(number) ? number : defaultValue;
}

void StoreSparseDouble(YStoreContext& context, const char* key, double& field, double defaultValue)
{
    if (context.IsStoring())
    {
        // With a default of 0.5, a field of 0.50000000001 is left out and loads as 0.5. A NaN
        // fails the comparison too, so it is never written.
        if (std::abs(field - defaultValue) >= kStoreEpsilon)
            context.node->SetAttribute(YHashedName(key), YVariant(field));
        return;
    }
    field = LoadStoredDouble(context.node, key, defaultValue);
}

void StoreSparseFlag(YStoreContext& context, const char* key, bool& field, bool defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(int8_t(field ? 1 : 0)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    field = value != nullptr ? value->GetBool() : defaultValue;
}

} // namespace corvale
