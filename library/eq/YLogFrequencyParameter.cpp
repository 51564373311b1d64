/*
 * Shows and reads frequencies that are held as log10 of hertz. Formatting first checks whether the
 * value sits at the end that carries the end text, and otherwise turns it back into hertz. Reading
 * text does the reverse, and the two constructors choose which end that is for each pass filter.
 */
#include "eq/YLogFrequencyParameter.h"

#include "core/values/YValueText.h"
#include "eq/YEqualizerBand.h"

#include <cmath>

namespace corvale
{

namespace
{

// Used both on log10 values and on normalized positions, so that rounding in a conversion does not
// hide the end text.
constexpr double kEndTolerance = 1e-10;

} // namespace

YValuePopupRequest YLogFrequencyProperty::GetValuePopup() const
{
    // The range is held in log10 but the popup takes hertz: a minimum of 1.30103 becomes 20.
    return NoteFrequencyPopupOver(std::pow(10.0, minimum), std::pow(10.0, maximum));
}

YString YLogFrequencyProperty::FormatValue() const
{
    const double value = Get();
    if ((endTextAt == EndText::AtMinimum && value <= minimum + kEndTolerance) ||
        (endTextAt == EndText::AtMaximum && maximum <= value + kEndTolerance))
        return YString(endText);
    return FormatTypedValue(value);
}

YString YLogFrequencyProperty::FormatNormalized(double normalized) const
{
    if ((endTextAt == EndText::AtMinimum && normalized <= kEndTolerance) ||
        (endTextAt == EndText::AtMaximum && normalized + kEndTolerance >= 1.0))
        return YString(endText);
    return FormatTypedValue(NormalizedToValue(normalized));
}

YString YLogFrequencyProperty::FormatTypedValue(double value) const { return FormatFrequency(FrequencyFromX(value)); }

bool YLogFrequencyProperty::ReadText(const YString& text, double& value) const
{
    // The end text typed reads as the end that shows it.
    if (endTextAt != EndText::None && CompareNoCase(text.GetRef(), endText.GetRef()) == 0)
    {
        // Returns the exact end of the range, so formatting the result gives the end text again.
        value = endTextAt == EndText::AtMinimum ? minimum : maximum;
        return true;
    }
    const double hertz = ParseFrequencyText(text);
    if (std::isnan(hertz))
        return false;
    // 0 Hz and below have no logarithm: like every frequency below the range, the lower end.
    value = hertz > 0.0 ? std::log10(hertz) : minimum;
    return true;
}

YHighPassFrequencyParameter::YHighPassFrequencyParameter()
{
    property.endTextAt = YLogFrequencyProperty::EndText::AtMinimum;
    property.SetRange(kBandXMin, kBandXMax);
    property.SetDefault(kBandXMin);
}

YLowPassFrequencyParameter::YLowPassFrequencyParameter()
{
    property.endTextAt = YLogFrequencyProperty::EndText::AtMaximum;
    property.SetRange(kBandXMin, kBandXMax);
    property.SetDefault(kBandXMax);
}

} // namespace corvale
