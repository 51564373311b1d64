/*
 * Rounds a number to a grid of steps before the base class validates it.
 */
#include "plugin/parameters/YStepDoubleProperty.h"

#include <cmath>

namespace corvale
{

YStepDoubleProperty::YStepDoubleProperty() = default;

void YStepDoubleProperty::SetStepSize(double newStep) noexcept
{
    const double inverse = 1.0 / newStep;
    // The inverse is tested too: a step of 1e-310 is finite, but its inverse overflows to
    // infinity.
    if (!(newStep > 0.0) || !std::isfinite(newStep) || !std::isfinite(inverse))
        return;
    step = newStep;
    inverseStep = inverse;
}

void YStepDoubleProperty::Validate()
{
    const double value = Get();
    if (std::isfinite(value))
    {
        // With step 0.25, 0.6 gives floor(2.4 + 0.5) = 2 and so 0.5; ties go up.
        const double rounded = std::floor(value * inverseStep + 0.5) * step;
        if (std::isfinite(rounded) && rounded != value)
            Write(rounded);
    }
    YNumberProperty::Validate();
}

void YStepDoubleProperty::LoadDefinition(YXMLNode& element)
{
    YNumberProperty::LoadDefinition(element);
    double read = 0.0;
    if (property_text::ReadDefinitionDouble(element, "step", read))
        SetStepSize(read);
}

} // namespace corvale
