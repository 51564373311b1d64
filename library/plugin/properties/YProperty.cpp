/*
 * Saves and loads properties as text attributes and supplies the behaviour that value kinds
 * inherit. Store takes its direction from the context, and derived classes provide the texts and
 * the reset it calls. Steps are turned into positions and handed to SetNormalized, so a kind with
 * its own position law gets stepping from it.
 */
#include "plugin/properties/YProperty.h"

#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YProperty::~YProperty() { Attach(nullptr, false); }

YString YProperty::GetStoredText() const { return {}; }

void YProperty::SetStoredText(const YString&) {}

bool YProperty::IsDefault() const { return false; }

void YProperty::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    const YHashedName name{YString(key)};
    if (context.IsStoring())
    {
        // A default value leaves no attribute, and loading takes the missing attribute as whatever
        // the default is then.
        if (!IsDefault())
            context.node->SetAttribute(name, YVariant(GetStoredText()));
        return;
    }
    // GetFoundAttribute takes no name, so it depends on this lookup coming directly before it.
    if (context.node->HasAttribute(name))
        SetStoredText(context.node->GetFoundAttribute().GetString());
    else
        ResetToDefault();
}

void YProperty::Attach(YAttachedObject* object, bool owned)
{
    // Attaching the same object again only updates its ownership; deleting it here would leave a
    // dangling pointer.
    if (attached != nullptr && attachedOwnership == 2 && attached != object)
        delete attached;
    attached = object;
    attachedOwnership = object != nullptr && owned ? 2 : 0;
}

void YValueProperty::Store(YStoreContext& context)
{
    YProperty::Store(context);
    Validate();
}

bool YValueProperty::SetFromDuration(double) { return false; }

YValuePopupRequest YValueProperty::GetValuePopup() const
{
    const YString unit = GetValueUnit(GetText());
    if (unit == "ms")
        return {YValuePopupKind::TempoSync, 0.0, 0.0};
    if (unit == "Hz" || unit == "kHz")
        return {YValuePopupKind::NoteFrequency, 20.0, 20000.0};
    return {};
}

YValuePopupRequest NoteFrequencyPopupOver(double low, double high) noexcept
{
    if (high > 20.0 && low < 20000.0)
        return {YValuePopupKind::NoteFrequency, low, high};
    return {};
}

double YValueProperty::FractionToNormalized(double fraction) const { return fraction; }

double YValueProperty::NormalizedToFraction(double normalized) const { return normalized; }

void YValueProperty::NormalizedToFractions(double*, int32_t) const {}

void YValueProperty::NormalizedToFractionsFloat(float*, int32_t) const {}

double YValueProperty::StepPosition(int32_t index, int32_t count) noexcept
{
    // Of five steps, index 2 lies at 0.5; indexes outside the count are not clamped.
    return count < 2 ? 0.0 : double(index) / double(count - 1);
}

YString YValueProperty::GetStepCaption(int32_t index) const
{
    return GetNormalizedCaption(StepPosition(index, GetStepCount()));
}

bool YValueProperty::SetStep(int32_t index) { return SetNormalized(StepPosition(index, GetStepCount())); }

} // namespace corvale
