/*
 * Moves a float parameter's value between its normalised position, the bound property, the applied
 * value and the stored attributes. SetNormalizedValue changes the bound value and posts the
 * change, while ApplyNormalizedValue writes only the applied value and leaves the bound one alone.
 * SyncAppliedValue brings the applied and cached values back to the bound one. Both store routines
 * load through LoadBound, which sets applied and bound together.
 */
#include "plugin/parameters/YFloatParameter.h"

#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"

#include <cmath>

namespace corvale
{

void YFloatParameter::ApplyNormalizedValue(double normalized)
{
    // NaN falls back to the position of the bound value, so it does not reach the applied value
    // from the caller.
    if (std::isnan(normalized))
        normalized = GetNormalizedValue();
    // The property's law turns the position into a fraction of the range: over -24 to 24 a
    // fraction of 0.75 gives 12.
    const double range = double(property.maximum) - double(property.minimum);
    *appliedPointer = float(double(property.minimum) + range * property.NormalizedToFraction(normalized));
    ApplyRoot();
}

bool YFloatParameter::SetNormalizedValue(double normalized)
{
    const float value = property.NormalizedToValue(normalized);
    // Compared before the write, which would make both sides equal. The result only informs the
    // caller: validation and the posted change follow either way.
    const bool changed = value != property.Get();
    property.Write(value);
    property.Validate();
    PostChangedLater();
    return changed;
}

void YFloatParameter::SyncAppliedValue()
{
    // Stores only what differs, so that a set-up over values at rest leaves their lines clean.
    const float value = property.Get();
    if (!SameBits(*appliedPointer, value))
        *appliedPointer = value;
    if (!SameBits(cachedValue, value))
        cachedValue = value;
}

YString YFloatParameter::NormalizedToText(double normalized) const
{
    return FormatPercent(double(property.NormalizedToValue(normalized)));
}

void YFloatParameter::LoadBound(const YXMLAttribute* attribute, double defaultValue)
{
    double value = attribute != nullptr ? attribute->GetValue().GetDouble() : defaultValue;
    // NaN fails both comparisons below and would pass the range check unchanged, so it is replaced
    // first.
    if (!std::isfinite(value))
        value = defaultValue;
    // Twice, so that crossed ends leave the minimum.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        if (value > double(property.maximum))
            value = double(property.maximum);
        // The minimum is tested last and wins over crossed ends: with minimum 1 and maximum 0 the
        // value ends at 1.
        if (value < double(property.minimum))
            value = double(property.minimum);
    }
    *appliedPointer = float(value);
    property.Write(float(value));
}

void YFloatParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    if (context.IsStoring())
    {
        const double value = double(property.Get());
        // A value at its default is left out, and loading takes a missing attribute as the
        // default. Section mode writes it regardless.
        if (sectionMode || std::fabs(value - double(property.defaultValue)) >= 1e-10)
            context.node->SetAttribute(YHashedName(GetStoreKey(true, sectionMode)), YVariant(value));
    }
    else
    {
        // Storing always uses the new format's key, but loading has to follow the format of the
        // data being read.
        LoadBound(context.node->FindAttribute(YHashedName(GetStoreKey(context.IsNewFormat(), sectionMode))),
                  double(property.defaultValue));
    }
    // Runs for storing and loading alike, even when the value itself was left out as default.
    if (modulator != nullptr)
        StoreModulator(context, GetStoreKey(true, sectionMode));
}

void YFloatParameter::StoreValue(YStoreContext& context, const YString& key, double defaultValue)
{
    // Without a node the value stays as it is and does not fall back to the default.
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        const double value = double(property.Get());
        if (std::fabs(value - defaultValue) >= 1e-10)
            context.node->SetAttribute(YHashedName(key), YVariant(value));
        return;
    }
    LoadBound(context.node->FindAttribute(YHashedName(key)), defaultValue);
}

} // namespace corvale
