#include "plugin/parameters/YModulator.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvale
{

namespace
{

std::atomic<YModulatorFactory> modulatorFactory{nullptr};

// ln(1000), ln(20) and 1 / ln(1000): the frequency mode's span and lowest frequency.
constexpr double kFrequencySpan = 6.907755278982137;
constexpr double kLogLowestFrequency = 2.995732273553991;
constexpr double kInverseFrequencySpan = 0.14476482730108395;

} // namespace

void YModulator::ApplyToBlock(YModulationContext& context, float* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = float(MovePosition(positions[i], SumSources(context, i)));
}

double YModulator::MovePosition(double position, double signal) const noexcept
{
    if (!std::isfinite(signal))
        signal = 0.0;
    double moved = position + signal;
    if (IsFrequencyMode())
    {
        // Positions span 20 Hz to 20 kHz logarithmically; the signal moves the frequency by up to
        // 10 kHz per unit.
        const double frequency = std::min(std::exp(position * kFrequencySpan + kLogLowestFrequency) + signal * 10000.0,
                                          20000.0);
        moved = (std::log(std::max(frequency, 20.0)) - kLogLowestFrequency) * kInverseFrequencySpan;
    }
    if (IsWrapping())
        return std::isfinite(moved) ? moved + 10.0 - std::floor(moved + 10.0) : 0.0;
    return std::isnan(moved) ? 0.0 : std::clamp(moved, 0.0, 1.0);
}

void SetModulatorFactory(YModulatorFactory factory) noexcept { modulatorFactory.store(factory); }

YModulatorFactory GetModulatorFactory() noexcept { return modulatorFactory.load(); }

} // namespace corvale
