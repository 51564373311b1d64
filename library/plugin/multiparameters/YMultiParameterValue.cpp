/*
 * Keeps one value consistent in four places: the plain property, the base class's applied value,
 * and the atomic set and announced copies. SetNormalizedValue changes the property and the set
 * copy, ApplyNormalizedValue then moves the applied value and the announced copy, and
 * WriteBothValues does both halves in one call. Writes made by base class code finish with
 * TakeOverPlainValues, which brings the atomics up to date. Every atomic store here passes through
 * Publish, which also reports a move to the multiparameter. Texts are delegated to the
 * multiparameter, with percent as the fallback.
 */
#include "plugin/multiparameters/YMultiParameterValue.h"

#include "core/values/YValueText.h"
#include "platform/BlockCode.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <cmath>

namespace corvale
{

// --- Property ---------------------------------------------------------------------------------------

YMultiParameterValueProperty::YMultiParameterValueProperty() = default;

YString YMultiParameterValueProperty::FormatValue() const
{
    return FormatNormalized(maximum != minimum ? ValueToNormalized(Get()) : 0.0);
}

YString YMultiParameterValueProperty::FormatNormalized(double normalized) const
{
    if (multiParameter == nullptr)
        return FormatPercent(NormalizedToValue(normalized));
    return multiParameter->GetValueText(normalized);
}

double YMultiParameterValueProperty::ParseNormalized(const YString& text) const
{
    // The inverse of the percent text: "25" becomes 0.25.
    if (multiParameter == nullptr)
        return ParseNumberText(text) * 0.01;
    return multiParameter->ParseValueText(text);
}

YValuePopupRequest YMultiParameterValueProperty::GetValuePopup() const
{
    return multiParameter != nullptr ? multiParameter->GetValuePopup() : YNumberProperty::GetValuePopup();
}

bool YMultiParameterValueProperty::SetText(const YString& text)
{
    // The range is 0..1, so the parsed position is the value.
    double parsed = ParseNormalized(text);
    // NaN would pass each comparison below as false and be written; an infinity would end up as
    // one of the range ends.
    if (!std::isfinite(parsed))
        return false;
    if (std::fabs(Get() - parsed) < 1e-10)
        return false;
    if (parsed > maximum)
        parsed = maximum;
    if (parsed < minimum)
        parsed = minimum;
    Write(parsed);
    // Write reaches only the property. The atomic copies live in the parameter, so they are
    // refreshed through the owner.
    if (multiParameter != nullptr)
        multiParameter->value.TakeOverPlainValues();
    return true;
}

// --- Parameter --------------------------------------------------------------------------------------

YMultiParameterValue::YMultiParameterValue(YMultiParameter* owner) noexcept : multiParameter(owner)
{
    property.multiParameter = owner;
}

void YMultiParameterValue::Publish(std::atomic<double>& copy, double newValue) noexcept
{
    // This load only serves the comparison, so relaxed is enough; the release store pairs with the
    // acquire loads of the getters. The store comes before the notice, so a reaction to it finds
    // the new number.
    const double before = copy.load(std::memory_order_relaxed);
    copy.store(newValue, std::memory_order_release);
    // A meter's own readings change no block step; leaving its mode tells the plug-in.
    if (multiParameter != nullptr && !(before == newValue) && multiParameter->mode != YMultiParameter::kMeter)
        multiParameter->NoteBlockStateChanged();
}

void YMultiParameterValue::TakeOverPlainValues() noexcept
{
    Publish(setValue, property.Get());
    Publish(announcedValue, GetApplied());
}

CORVALE_BLOCK_CODE void YMultiParameterValue::WriteBothValues(double newValue) noexcept
{
    // The negated comparison also catches NaN, which becomes the minimum, while 1.7 becomes the
    // maximum.
    if (!(newValue <= property.maximum))
        newValue = std::isnan(newValue) ? property.minimum : property.maximum;
    if (newValue < property.minimum)
        newValue = property.minimum;
    // A meter writes its reading every block, mostly the one every copy holds already.
    if (appliedMark != 0 && property.holder.changed && GetApplied() == newValue && property.Get() == newValue &&
        announcedValue.load(std::memory_order_relaxed) == newValue && setValue.load(std::memory_order_relaxed) == newValue)
        return;
    // Outside meter mode, a move from 0.5 to 0.3 notifies twice, once for each copy that changes.
    WriteApplied(newValue);
    Publish(announcedValue, newValue);
    property.holder.changed = true;
    if (newValue != property.Get())
        property.StoreNumber(newValue);
    Publish(setValue, newValue);
}

// Returns true only when the stored number changed; YParameterLink::SetTargetValue applies the
// value only then. The announced copy stays behind until ApplyNormalizedValue.
bool YMultiParameterValue::SetNormalizedValue(double normalized)
{
    // A NaN difference is not below 1e-8, so the test further down would let it through.
    if (std::isnan(normalized))
        return false;
    const double before = property.Get();
    if (std::fabs(property.ValueToNormalized(before) - normalized) < 1e-8)
        return false;
    // A switch without transition time follows the value at once.
    if (multiParameter != nullptr && !(multiParameter->switchTime.property.Get() > 1e-10))
        multiParameter->SetTransitionPosition(normalized);
    const double newValue = property.NormalizedToValue(normalized);
    property.holder.changed = true;
    const bool changed = newValue != before;
    if (changed)
        property.StoreNumber(newValue);
    property.Validate();
    // Read back from the property, because Validate may have adjusted the number just stored.
    Publish(setValue, property.Get());
    PostChangedLater();
    return changed;
}

void YMultiParameterValue::ApplyNormalizedValue(double normalized)
{
    // NaN means announcing the held position again, quantised as GetNormalizedValue reports it.
    if (std::isnan(normalized))
        normalized = GetNormalizedValue();
    const double applied =
        property.minimum + (property.maximum - property.minimum) * property.NormalizedToFraction(normalized);
    WriteApplied(applied);
    Publish(announcedValue, applied);
    ApplyRoot();
}

double YMultiParameterValue::GetNormalizedValue() const
{
    if (property.maximum == property.minimum)
        return 0.0;
    const double normalized = property.ValueToNormalized(GetSetValue());
    const int32_t steps = GetStepCount();
    // With 5 steps, a position of 0.3 gives rint(1.2) / 4 = 0.25. Two-step modes are not rounded,
    // so a switch at 0.7 reports 0.7.
    if (steps >= 3)
        return std::rint(normalized * double(steps - 1)) / double(steps - 1);
    return normalized;
}

// Zero stands for a continuous value. A cyclic bank control counts one extra step: 4 banks give 5
// steps, at 0, 0.25, 0.5, 0.75 and 1.
int32_t YMultiParameterValue::GetStepCount() const
{
    if (multiParameter == nullptr)
        return 0;
    const YMultiParameter& owner = *multiParameter;
    if (owner.mode == YMultiParameter::kSwitch || owner.mode == YMultiParameter::kTrigger)
        return 2;
    // The editor modes that show one choice per bank: check-boxes, switchers and selectors.
    if (owner.mode == YMultiParameter::kBanks && owner.guiEditorMode >= 9 && owner.guiEditorMode <= 15)
        return owner.cyclicMode ? owner.bankCount + 1 : owner.bankCount;
    const int32_t steps = owner.GetEffectiveStepCount();
    return steps >= 3 ? steps : 0;
}

// The base class writes only the plain values. The copies must be taken over after its call, or
// they would publish the numbers from before it.
void YMultiParameterValue::SyncAppliedValue()
{
    YPropertyParameterOf<YMultiParameterValueProperty>::SyncAppliedValue();
    TakeOverPlainValues();
}

void YMultiParameterValue::Validate()
{
    property.Validate();
    TakeOverPlainValues();
}

void YMultiParameterValue::WriteMeterValue(double meter) noexcept
{
    YPropertyParameterOf<YMultiParameterValueProperty>::WriteMeterValue(meter);
    TakeOverPlainValues();
}

YString YMultiParameterValue::NormalizedToText(double normalized) const
{
    return property.FormatNormalized(normalized);
}

double YMultiParameterValue::TextToNormalized(const YString& text) const { return property.ParseNormalized(text); }

// Loading can replace the value, so the copies follow. Saving passes here too, but equal numbers
// cause no notice.
void YMultiParameterValue::Store(YStoreContext& context, bool sectionMode)
{
    YPropertyParameterOf<YMultiParameterValueProperty>::Store(context, sectionMode);
    TakeOverPlainValues();
}

void YMultiParameterValue::StoreValue(YStoreContext& context, const YString& key, double defaultValue)
{
    YPropertyParameterOf<YMultiParameterValueProperty>::StoreValue(context, key, defaultValue);
    TakeOverPlainValues();
}

} // namespace corvale
