/*
 * Sets up integer-backed values and turns them into text and back. The constructors go through two
 * shared helpers, one for a property that owns its value and one for a value reached through a
 * source holder. The power-of-two kind keeps an exponent and converts only in its texts, so its
 * range and positions are those of the exponent. The note kind sends its texts through FormatNote
 * and reads "Off" when the range goes below 0.
 */
#include "plugin/properties/YIntegerProperty.h"

#include "plugin/properties/YInt64Property.h"

#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"

namespace corvale
{

namespace
{

// A property that owns its value 0 over [0, 1] with increments 1 and 10.
template <typename Property>
void InitialiseOwnValue(Property& property)
{
    property.holder.changed = true;
    property.minimum = 0;
    property.maximum = 1;
    property.fineIncrement = 1;
    property.coarseIncrement = 10;
}

// The holder's value becomes the default; the range derives the increments and clamps the value.
template <typename Property, typename T>
void InitialiseFromHolder(Property& property, T minimumValue, T maximumValue)
{
    property.minimum = minimumValue;
    property.maximum = maximumValue;
    property.defaultValue = property.Get();
    // The range has to be in place first, because RangeChanged works from it.
    property.RangeChanged();
}

} // namespace

YIntegerProperty::YIntegerProperty() { InitialiseOwnValue(*this); }

YInt64Property::YInt64Property() { InitialiseOwnValue(*this); }

YInt16Property::YInt16Property() { InitialiseOwnValue(*this); }

YIntegerProperty::YIntegerProperty(const YValueHolder<int32_t>& source, int32_t minimumValue, int32_t maximumValue)
    : YRangedProperty(source)
{
    InitialiseFromHolder(*this, minimumValue, maximumValue);
}

YString YPowerOfTwoProperty::FormatTypedValue(int32_t value) const
{
    // The mask keeps the shift within 0 to 31, and 64 bits hold the top case: 5 shows 32, 31 shows
    // 2147483648.
    return property_text::FormatInteger(format, int64_t(1) << (uint32_t(value) & 31u));
}

YString YPowerOfTwoProperty::FormatNormalized(double normalized) const
{
    double exponent = std::rint(double(minimum) + (double(maximum) - double(minimum)) * normalized);
    if (!std::isfinite(exponent))
        exponent = minimum;
    // Reducing by 2^32, a multiple of 32, keeps the conversion in range without changing the five
    // bits the mask uses.
    const int64_t wrapped = int64_t(std::fmod(exponent, 4294967296.0));
    return property_text::FormatInteger(format, int64_t(1) << (uint64_t(wrapped) & 31u));
}

bool YPowerOfTwoProperty::ReadText(const YString& text, int32_t& value) const
{
    if (!property_text::StartsWithInteger(text))
        return false;
    const int32_t number = property_text::ReadInteger(text);
    int32_t exponent = 0;
    // Stops at 30, the highest power of two an int32_t holds; 100 gives 6 (64), and 0 or less
    // gives 0.
    while (exponent < 30 && (int64_t(1) << (exponent + 1)) <= number)
        ++exponent;
    value = exponent;
    return true;
}

YString YMIDINoteProperty::FormatNote(int32_t note)
{
    if (note < 0 || note >= 128)
        return YString::Literal("Off");
    YFormatter formatter("{0} ({1})");
    formatter.AddInteger(note);
    formatter.AddString(FormatMIDINoteName(note));
    return formatter.GetResult();
}

bool YMIDINoteProperty::ReadText(const YString& text, int32_t& value) const
{
    if (minimum < 0 && CompareNoCase(text.GetRef(), YTextRef("Off")) == 0)
    {
        value = -1;
        return true;
    }
    return YIntegerProperty::ReadText(text, value);
}

YString YMIDINoteProperty::GetStepCaption(int32_t index) const
{
    // With minimum -1, index 0 is "Off" and index 41 is note 40.
    return FormatNote(int32_t(std::clamp<int64_t>(int64_t(minimum) + index, INT32_MIN, INT32_MAX)));
}

YBoolProperty::YBoolProperty() { InitialiseOwnValue(*this); }

YBoolProperty::YBoolProperty(const YValueHolder<uint8_t>& source, uint8_t minimumValue, uint8_t maximumValue)
    : YRangedProperty(source)
{
    InitialiseFromHolder(*this, minimumValue, maximumValue);
}

} // namespace corvale
