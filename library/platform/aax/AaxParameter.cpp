/*
 * Converts between real and normalised values and carries a parameter's changes to the host. Real
 * values go through the taper into 0..1, the form that is stored; text is made the other way,
 * through the taper to the display. The value and the controller pointer are atomics, so a method
 * loads the pointer once and both tests and uses that copy.
 */
#include "platform/aax/AaxParameter.h"

#include "platform/aax/AaxController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvale::platform::aax
{

double LinearTaper::Normalize(double real) const
{
    const double span = maximum - minimum;
    // The negated test also catches a NaN span; an empty range gives 0 instead of dividing by
    // zero.
    if (!(std::fabs(span) > 0.0))
        return 0.0;
    // With a range of -60 to 12, -24 gives 36 / 72 = 0.5.
    return std::clamp((real - minimum) / span, 0.0, 1.0);
}

double LinearTaper::Denormalize(double normalized) const
{
    return minimum + std::clamp(normalized, 0.0, 1.0) * (maximum - minimum);
}

std::string NumberDisplay::ValueToString(double real) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::clamp(decimals, 0, 12)), real);
    return text;
}

// Members initialise in declaration order, so the taper is ready before the default needs it;
// this->taper is the member, since the argument has been moved from.
Parameter::Parameter(std::string identifier, std::string name, ValueType type, double defaultReal,
                     std::unique_ptr<Taper> taper, std::unique_ptr<DisplayDelegate> display, bool automatable)
    : identifier(std::move(identifier)), name(std::move(name)), type(type), automatable(automatable),
      taper(taper != nullptr ? std::move(taper) : std::make_unique<LinearTaper>(0.0, 1.0)),
      display(display != nullptr ? std::move(display) : std::make_unique<NumberDisplay>(3)),
      defaultValue(Clamp(this->taper->Normalize(defaultReal))), value(defaultValue),
      stepCount(type == ValueType::Bool ? 2 : kDefaultContinuousSteps),
      kind(type == ValueType::Bool ? Kind::Discrete : Kind::Continuous)
{
}

double Parameter::Clamp(double normalized) noexcept
{
    // NaN would pass through std::clamp; infinities also become 0, even the positive one.
    return std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
}

void Parameter::SetNormalizedValue(double normalized)
{
    const double clamped = Clamp(normalized);
    value.store(clamped, std::memory_order_release);
    Controller* const target = controller.load(std::memory_order_acquire);
    if (target != nullptr && automatable)
        target->PostSetValueRequest(identifier.c_str(), clamped);
}

void Parameter::UpdateNormalizedValue(double normalized) noexcept
{
    value.store(Clamp(normalized), std::memory_order_release);
}

Result Parameter::Touch()
{
    Controller* const target = controller.load(std::memory_order_acquire);
    return target != nullptr ? target->TouchParameter(identifier.c_str()) : kSuccess;
}

Result Parameter::Release()
{
    Controller* const target = controller.load(std::memory_order_acquire);
    return target != nullptr ? target->ReleaseParameter(identifier.c_str()) : kSuccess;
}

std::string Parameter::ValueToString(double normalized) const
{
    return display->ValueToString(taper->Denormalize(Clamp(normalized)));
}

} // namespace corvale::platform::aax
