/*
 * Turns blocks of samples into two levels per time step, the smallest and the largest magnitude,
 * and keeps a history ring for each. ProcessStep feeds a block through FeedBlock and FeedMinMax,
 * which store the levels as squares; EndStep then pushes both into the rings. The base class looks
 * after the lower channel, and each override repeats its work on the upper one, so that the rings
 * keep matching lengths and positions.
 */
#include "modulators/YHistoryCurve.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Each value is atomic by itself, but nothing orders one against another: a reader may see the
// lower level of one step with the upper level of the next.
constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace

YHistoryCurve::YHistoryCurve(YMeterHost* meters) : YMeterProcessor(meters, 0.0f) {}

YHistoryCurve::~YHistoryCurve() = default;

void YHistoryCurve::Setup(int32_t channels, double rate)
{
    YMeterProcessor::Setup(channels, rate);
    // Copied after the base set-up has run, so that both channels share the same timing.
    upper.oneMinusCoefficient = total.oneMinusCoefficient;
    upper.coefficient = total.coefficient;
    upper.holdLength = total.holdLength;
    upper.history.Clear();
}

float YHistoryCurve::ResetCurrentValues() noexcept
{
    const float floor = YMeterProcessor::ResetCurrentValues();
    upper.heldValue.store(floor, kRelaxed);
    upper.squaredValue.store(0.0, kRelaxed);
    upper.peak.store(0.0, kRelaxed);
    upper.holdCounter = 0;
    upper.stepCounter = 0;
    return floor;
}

void YHistoryCurve::ResetHistory() noexcept
{
    YMeterProcessor::ResetHistory();
    upper.history.Fill(resetValue);
}

void YHistoryCurve::Realign(int32_t position) noexcept
{
    YMeterProcessor::Realign(position);
    // A negative position leaves the upper ring as it is.
    if (position >= 0)
        RealignHistory(upper.history, position);
}

void YHistoryCurve::SetRingLengths(int32_t length, bool plain)
{
    YMeterProcessor::SetRingLengths(length, plain);
    upper.history.SetLength(length, plain, resetValue);
}

void YHistoryCurve::StageRings(int32_t length)
{
    YMeterProcessor::StageRings(length);
    upper.history.StageCapacity(length);
}

bool YHistoryCurve::TakeStagedRings(int32_t length) noexcept
{
    // Both rings take their storage before either length changes.
    const bool lower = YMeterProcessor::TakeStagedRings(length);
    // The upper ring is called on the left of the && so that it takes its storage even when the
    // lower one reported failure.
    return upper.history.TakeStaged(length) && lower;
}

double YHistoryCurve::GetUpperLevel() const noexcept
{
    // The level is stored squared, so 0.25 in the accumulator reads back as 0.5.
    return std::sqrt(upper.squaredValue.load(kRelaxed));
}

int32_t YHistoryCurve::GetHistory(int32_t index, YFloatArray& values) const
{
    if (index == 0)
        return CopyHistory(values);
    // Length and position are read once: the feeder may move on while the cells are copied.
    const int32_t length = upper.history.GetLength();
    const int32_t position = upper.history.GetPosition();
    values.SetCount(length);
    for (int32_t i = 0; i < length; ++i)
        values[i] = upper.history.Get(i);
    // A host that takes the position gets it here, and the caller receives 0 in its place; the
    // values are in ring order either way.
    if (host != nullptr && host->TakesHistoryPosition())
    {
        host->SetHistoryPosition(position);
        return 0;
    }
    return position;
}

void YHistoryCurve::SetLowerLevel(double level) noexcept
{
    total.squaredValue.store(level * level, kRelaxed);
}

void YHistoryCurve::SetUpperLevel(double level) noexcept
{
    upper.squaredValue.store(level * level, kRelaxed);
}

void YHistoryCurve::SetPeak(double value) noexcept
{
    total.peak.store(value, kRelaxed);
}

void YHistoryCurve::FeedBlock(const float* const* buffers, int32_t count, int32_t channels) noexcept
{
    double minimum = 0.0;
    double maximum = 0.0;
    bool first = true;
    for (int32_t c = 0; c < channels; ++c)
    {
        float low = 0.0f;
        float high = 0.0f;
        const float* buffer = buffers != nullptr ? buffers[c] : nullptr;
        if (buffer != nullptr && count >= 1)
        {
            low = platform::FindMinimum(buffer, count, nullptr);
            high = platform::FindMaximum(buffer, count, nullptr);
        }
        // The first channel replaces the starting zeros. Otherwise channels spanning 0.2 to 0.8
        // would give a minimum of 0.
        minimum = first ? low : std::min(minimum, double(low));
        maximum = first ? high : std::max(maximum, double(high));
        first = false;
    }
    FeedMinMax(minimum, maximum, count);
}

void YHistoryCurve::FeedMinMax(double minimum, double maximum, int32_t) noexcept
{
    // Samples that are not numbers draw nothing.
    if (!(minimum == minimum))
        minimum = 0.0;
    if (!(maximum == maximum))
        maximum = 0.0;
    // A range of 0.2 to 0.8 gives lower 0.2 and upper 0.8, and so does -0.8 to -0.2. A range of
    // -0.5 to 0.3 crosses zero and gives lower 0 and upper 0.5.
    const double lower = maximum >= 0.0 ? std::max(minimum, 0.0) : -maximum;
    const double upperLevel = (maximum >= 0.0 && maximum > -minimum) ? maximum : -minimum;
    SetLowerLevel(lower);
    SetUpperLevel(upperLevel);
}

void YHistoryCurve::PushStep() noexcept
{
    // Both rings advance in the same call, which keeps equal indexes on the same time step.
    total.history.Push(float(MapDisplay(CurrentValue())));
    upper.history.Push(float(MapDisplay(GetUpperLevel())));
    total.stepCounter = 0;
}

void YHistoryCurve::ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept
{
    // Each feed replaces the stored levels instead of adding to them, so a later feed before
    // EndStep overrides an earlier one.
    FeedBlock(buffers, count, channels);
}

void YHistoryCurve::EndStep() noexcept
{
    PushStep();
}

} // namespace corvale
