/*
 * Sizes, clears and releases the storage of a sliding-window maximum and of the detector state
 * that embeds it. A change of length gives the value ring and the position queue the same count
 * and ends in a reset, so measured history does not outlive it. SetLength may allocate, while
 * SetLengthWithinReserve works inside the capacity made by Reserve unless the growth setting
 * allows more.
 */
#include "dsp/dynamics/YLevelDetector.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

void YPeakHoldWindow::SetLength(int32_t length, bool reset)
{
    length = std::max(length, 1);
    // An unchanged length without reset keeps the running maximum and its history.
    if (length == windowLength)
    {
        if (reset)
        {
            position = 0;
            Reset();
        }
        return;
    }
    values.SetCount(length);
    indices.SetCount(length);
    windowLength = length;
    position = 0;
    Reset();
}

void YPeakHoldWindow::Reserve(int32_t length)
{
    if (length > values.Capacity())
        values.SetCapacity(length);
    if (length > indices.Capacity())
        indices.SetCapacity(length);
}

bool YPeakHoldWindow::SetLengthWithinReserve(int32_t length) noexcept
{
    length = std::max(length, 1);
    if (length == windowLength)
        return true;
    if (length > values.Capacity() || length > indices.Capacity())
    {
        // Both arrays are reset below, so a spare comes in empty.
        if (growth == YStorageGrowth::Spares)
        {
            // Either array can be the short one, so each capacity is tested before a spare is
            // asked for.
            if (length > values.Capacity() &&
                !YSpareArrays<YFloatArray>::Get().GrowInto(values, length, false))
                return false;
            if (length > indices.Capacity() &&
                !YSpareArrays<YInt32Array>::Get().GrowInto(indices, length, false))
                return false;
        }
        else if (growth == YStorageGrowth::InPlace)
        {
            try
            {
                Reserve(length);
            }
            catch (...)
            {
                // A failed allocation becomes an answer of false; the window length and the queue
                // still describe the old window.
                return false;
            }
        }
        else
            return false;
    }
    values.SetCountWithinCapacity(length);
    indices.SetCountWithinCapacity(length);
    windowLength = length;
    position = 0;
    Reset();
    return true;
}

void YPeakHoldWindow::Reset() noexcept
{
    // The smaller bound keeps the clearing inside the array when length and count differ.
    platform::ZeroFloats(values.Data(), std::min(windowLength, values.Count()));
    queueFirst = 1;
    queueLast = 0;
    if (indices.Count() > 0)
        indices[0] = 0;
    currentMaximum = kEmptyMaximum;
}

// The length is forgotten with the storage, so the next SetLength sizes the arrays again.
void YPeakHoldWindow::Free() noexcept
{
    values.Clear();
    indices.Clear();
    windowLength = 0;
}

void YPeakHoldWindow::FreeValues() noexcept
{
    values.Clear();
    // Requested lengths are at least 1, so length 0 makes the next SetLength resize both arrays.
    windowLength = 0;
}

YLevelDetector::YLevelDetector()
{
    average.Clear();
    average.SetLength(1.0);
    // The length is still 0 here, so this sizes and resets the window although reset is false.
    peakHold.SetLength(1, false);
    average.Reset();
}

void YLevelDetector::Free() noexcept
{
    level = kNoLevel;
    leadingStates[0] = leadingStates[1] = 0.0;
    counter = 0;
    std::fill(std::begin(followerStates), std::end(followerStates), 0.0);
    average.Clear();
    peakHold.Free();
    // Freeing the window leaves its maximum alone, so it is set separately.
    peakHold.currentMaximum = -1.0f;
    workA.Clear();
    workB.Clear();
}

} // namespace corvale
