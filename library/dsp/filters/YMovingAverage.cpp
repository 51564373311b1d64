/*
 * Keeps a running mean over a ring of recent values: position marks the oldest slot, which the
 * next value replaces, and sum follows the contents by adding the new value and taking off the old
 * one. The set-up methods size and zero the ring; Push, Feed and Process then advance the same
 * ring and sum, so calls to them can be mixed on one stream. Lengths go through LengthFor first,
 * so reserve, spares and history agree on the count for a given double.
 */
#include "dsp/filters/YMovingAverage.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

int32_t YMovingAverage::LengthFor(double length) noexcept
{
    // NaN and values below 1 give 1; the cap keeps the conversion defined.
    if (length >= static_cast<double>(kMaxLength))
        return kMaxLength;
    if (length >= 1.0)
        return static_cast<int32_t>(length);
    return 1;
}

void YMovingAverage::SetLength(double length)
{
    const int32_t n = LengthFor(length);
    if (n == history.Count())
        return;

    // Values the count adds come zeroed; only the ones kept from before need it.
    const int32_t kept = std::min(history.Count(), n);
    history.SetCount(n);
    sum = 0.0;
    // A shorter ring could leave the old position past its end, so it restarts at 0 together with
    // the sum, matching the zeroed values.
    position = 0;
    platform::ZeroFloats(history.Data(), kept);
}

void YMovingAverage::Reserve(double length)
{
    const int32_t n = LengthFor(length);
    if (n > history.Capacity())
        history.SetCapacity(n);
}

void YMovingAverage::KeepSparesFor(double length)
{
    YSpareArrays<YHistory>::Get().KeepFor(LengthFor(length));
}

bool YMovingAverage::SetLengthWithinReserve(double length) noexcept
{
    const int32_t n = LengthFor(length);
    if (n == history.Count())
        return true;
    if (n > history.Capacity())
    {
        // The history is zeroed below, so a spare comes in empty.
        if (growth == YStorageGrowth::Spares)
        {
            if (!YSpareArrays<YHistory>::Get().GrowInto(history, n, false))
                return false;
        }
        else if (growth == YStorageGrowth::InPlace)
        {
            // The method is noexcept, so an exception from the allocation would end the program if
            // it escaped. It becomes a false answer before sum or position has changed.
            try
            {
                history.SetCapacity(n);
            }
            catch (...)
            {
                return false;
            }
        }
        else
            return false;
    }
    if (!history.SetCountWithinCapacity(n))
        return false;
    sum = 0.0;
    position = 0;
    platform::ZeroFloats(history.Data(), n);
    return true;
}

void YMovingAverage::Reset() noexcept
{
    sum = 0.0;
    position = 0;
    platform::ZeroFloats(history.Data(), history.Count());
}

void YMovingAverage::Clear() noexcept
{
    sum = 0.0;
    FreeHistory();
}

void YMovingAverage::FreeHistory() noexcept
{
    history.Clear();
    position = 0;
}

double YMovingAverage::Push(float value) noexcept
{
    const int32_t n = history.Count();
    if (n == 0)
    {
        sum = value;
        return sum;
    }
    float* values = history.Data();
    // With the ring 1, 2, 3, position 0 and sum 6, pushing 4 gives 4 + (6 - 1) = 9, the ring 4, 2,
    // 3 and position 1, where the oldest value 2 now stands. The slot must be read before the next
    // line overwrites it.
    sum = value + (sum - values[position]);
    values[position] = value;
    if (++position == n)
        position = 0;
    return sum;
}

void YMovingAverage::Feed(const float* input, int32_t count) noexcept
{
    const int32_t n = history.Count();
    if (count <= 0 || n == 0)
        return;
    float* values = history.Data();
    if (count >= n)
    {
        // The window holds the last n inputs only: re-sum them once, which also drops any
        // rounding the running sum gathered.
        platform::CopyFloats(input + (count - n), values, n);
        double total = 0.0;
        for (int32_t i = 0; i < n; ++i)
            total += values[i];
        sum = total;
        // The copy put the oldest value in slot 0, so that one is replaced next. With n = 4 and
        // count = 10, inputs 6 to 9 fill slots 0 to 3.
        position = 0;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const float old = values[position];
        values[position] = input[i];
        if (++position == n)
            position = 0;
        sum += static_cast<double>(input[i]) - old;
    }
}

void YMovingAverage::Process(const float* input, float* output, int32_t count) noexcept
{
    if (count <= 0)
        return;
    const int32_t n = history.Count();
    if (n == 0)
    {
        if (output != input)
            platform::CopyFloats(input, output, count);
        platform::LowerThresholdInPlace(output, count, 0.0f);
        return;
    }
    float* values = history.Data();
    for (int32_t i = 0; i < count; ++i)
    {
        // The input is read before output[i] is written, which lets both be the same buffer.
        const float value = input[i];
        const float old = values[position];
        values[position] = value;
        sum = value + (sum - old);
        // Plain sums go out here; one pass after the loop divides them by n. The clamp there
        // touches the output only, never sum.
        output[i] = static_cast<float>(sum);
        if (++position == n)
            position = 0;
    }
    // Rounding of the running sum must never yield a negative mean.
    platform::MultiplyByConstantInPlace(static_cast<float>(1.0 / n), output, count);
    platform::LowerThresholdInPlace(output, count, 0.0f);
}

} // namespace corvale
