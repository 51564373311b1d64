#pragma once

#include "plugin/parameters/YPropertyParameter.h"

#include <cstdint>

namespace corvale
{

// A frequency held as the decimal logarithm of hertz (the equalizer's band and pass-filter
// frequencies) with the identity law over its range: shown as a frequency ("632.5 Hz",
// "6.32 kHz"), typed in hertz or kilohertz; a typed frequency below the range, 0 Hz and negative
// ones included, reads as the lower end, a text without a number is refused. An end of the range
// may show an end text ("Off") instead. Owners serialise access.
class YLogFrequencyProperty : public YNumberProperty
{
public:
    // Where the end text replaces the frequency.
    enum class EndText : uint8_t
    {
        None,
        AtMinimum,
        AtMaximum,
    };

    YString FormatValue() const override;
    YString FormatNormalized(double normalized) const override;
    // The note-to-frequency panel over the range in hertz when it reaches into 20 Hz .. 20 kHz.
    YValuePopupRequest GetValuePopup() const override;

    EndText endTextAt = EndText::None;
    YTinyString endText = YTinyString::Literal("Off");

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// The parameter over a log10 frequency. The applied value (log10 Hz) is what the equalizer's
// filter design reads; host and editor texts go through the property.
class YLogFrequencyParameter : public YPropertyParameterOf<YLogFrequencyProperty>
{
public:
    YString NormalizedToText(double normalized) const override { return property.FormatNormalized(normalized); }
    // The position of log10 of the typed frequency (0 for one not above 0 Hz); NaN for a text
    // without a number.
    double TextToNormalized(const YString& text) const override { return property.ParseNormalized(text); }

    // Where the applied value lives, for readers on the audio thread.
    const double* GetAppliedAddress() const noexcept { return appliedPointer; }
};

// The equalizer's high-pass cutoff: 20 Hz to 20 kHz, "Off" at 20 Hz (the default).
class YHighPassFrequencyParameter : public YLogFrequencyParameter
{
public:
    YHighPassFrequencyParameter();
};

// The equalizer's low-pass cutoff: 20 Hz to 20 kHz, "Off" at 20 kHz (the default).
class YLowPassFrequencyParameter : public YLogFrequencyParameter
{
public:
    YLowPassFrequencyParameter();
};

} // namespace corvale
