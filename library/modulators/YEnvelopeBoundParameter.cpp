/*
 * Gives the tremolo rate its range before binding, in log10 units: 20 Hz is about 1.301, 440 Hz
 * about 2.643.
 */
#include "modulators/YEnvelopeBoundParameter.h"

namespace corvale
{

YEnvelopeFrequencyParameter::YEnvelopeFrequencyParameter()
{
    property.SetRange(std::log10(20.0), std::log10(20000.0));
    property.fineIncrement = 0.00075;
    property.coarseIncrement = 0.0075;
    property.SetDefault(std::log10(440.0));
}

} // namespace corvale
