/*
 * Holds the morph position on its step grid and leaves its wording to the signal generator.
 */
#include "modulators/YShapeMorphParameter.h"

#include <cmath>

namespace corvale
{

YShapeMorphProperty::YShapeMorphProperty(double defaultPosition)
{
    SetRange(0.0, 15.0);
    fineIncrement = 0.01;
    coarseIncrement = 0.1;
    SetDefault(defaultPosition);
}

void YShapeMorphProperty::Validate()
{
    const double value = Get();
    // Rounding goes to the nearest step: 5.237 becomes floor(523.7 + 0.5) * 0.01 = 5.24. Infinite
    // values and NaN skip it and go straight to the base check.
    if (std::isfinite(value))
        Write(std::floor(value * inverseStep + 0.5) * step);
    YNumberProperty::Validate();
}

YString YShapeMorphProperty::FormatTypedValue(double value) const
{
    return YSignalGenerator::FormatShapeMorphText(value);
}

YString YShapeMorphParameter::NormalizedToText(double normalized) const
{
    // 15 must equal the top of the property's range; 0.5 gives position 7.5.
    return YSignalGenerator::FormatShapeMorphText(15.0 * normalized);
}

} // namespace corvale
