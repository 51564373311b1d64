#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A tempo in beats per minute shown through "{0} bpm"; a duration sets the tempo of one beat of
// that length (durations below one second count as one second).
class YTempoProperty : public YNumberProperty
{
public:
    YTempoProperty();
    // Bound as the source holder says; the default is the holder's value, clamped into the
    // range; increments from the range.
    YTempoProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

    bool SetFromDuration(double seconds) override;
};

// A tempo that shows its end text at the minimum (where the arpeggiator follows the host).
class YTempoOffProperty : public YTextAtMinimum<YTempoProperty>
{
public:
    using YTextAtMinimum::YTextAtMinimum;
};

// The arpeggiator's tempo: a tempo with an end text, the quartic law of the time kinds and
// fine steps that move the normalised position.
class YArpTempoProperty : public YQuarticLaw<YTempoOffProperty>
{
public:
    using YQuarticLaw::YQuarticLaw;
};

// The arpeggiator's "Tempo" parameter: "Off" at the minimum, else the tempo in bpm.
class YArpTempoParameter : public YPropertyParameterOf<YArpTempoProperty>
{
public:
    YString NormalizedToText(double normalized) const override;
};

} // namespace corvale
