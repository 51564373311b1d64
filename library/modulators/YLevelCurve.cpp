/*
 * Feeds a meter channel with one value per time step and maps levels to bar positions for the
 * decibel variant. UpdateChannel passes each step to Accumulate, which updates the peak, the
 * decaying level and the held value.
 */
#include "modulators/YLevelCurve.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace

void YLinearCurve::Accumulate(int32_t channel, double value, int32_t count) noexcept
{
    if (channel < 0 || channel >= channelRecords.Count())
        return;
    YMeterChannel& record = *channelRecords[channel];
    // A value that is not a number counts as silence.
    if (!(value == value))
        value = 0.0;
    // A negative count would turn the decay below into growth, so it counts as no time.
    count = std::max(count, 0);
    record.peak.store(std::max(record.peak.load(kRelaxed), value), kRelaxed);
    const double decayed = record.squaredValue.load(kRelaxed) * std::pow(record.coefficient, count);
    // The level is kept as its square: 0.5 is compared and stored as 0.25.
    record.squaredValue.store(std::max(value * value, decayed), kRelaxed);
    record.holdCounter += count;
    if (value > record.heldValue.load(kRelaxed) || record.holdCounter >= record.holdLength)
    {
        record.heldValue.store(value, kRelaxed);
        record.holdCounter = 0;
    }
}

void YLinearCurve::UpdateChannel(int32_t index, double value, int32_t count) noexcept
{
    Accumulate(index, value, count);
}

double YLevelCurve::MapValue(double x) const noexcept
{
    // The factor 20 over an 80 dB range leaves a division by 4: 0.01 gives -2 / 4 + 1 = 0.5. The
    // floor avoids the logarithm of zero.
    return std::log10(std::max(x, 1e-20)) / 4.0 + 1.0;
}

} // namespace corvale
