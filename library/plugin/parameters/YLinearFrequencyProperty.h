#pragma once

#include "plugin/parameters/YNumberProperty.h"

namespace corvale
{

// A frequency in hertz with the identity law over its range, shown and typed as a frequency
// ("1.00 kHz"). Fine steps move the position by a 4000th of the travel per unit; a tapped
// period sets its frequency. Owns its value 1000 over 20 to 20000 Hz, default 1000.
class YLinearFrequencyProperty : public YNumberProperty
{
public:
    YLinearFrequencyProperty();

    bool FineStep(int32_t count) override { return NormalizedFineStep(count); }
    bool SetFromDuration(double seconds) override;
    // The note-to-frequency panel over the range when it reaches into 20 Hz .. 20 kHz.
    YValuePopupRequest GetValuePopup() const override { return NoteFrequencyPopupOver(minimum, maximum); }

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

} // namespace corvale
