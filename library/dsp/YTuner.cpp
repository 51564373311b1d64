/*
 * Turns target notes into frequencies by equal temperament, with -1 in both tables for a slot
 * without a target and from the getters for an index out of range.
 */
#include "dsp/YTuner.h"

#include <cmath>

namespace corvale
{

YTuner::YTuner() noexcept
{
    for (int32_t i = 0; i < kTargetCount; ++i)
    {
        targetNotes[i] = -1;
        targetFrequencies[i] = -1.0;
    }
}

void YTuner::UpdateTargetFrequencies() noexcept
{
    // With a base of 440, note 81 gives 440 * 2^(12 / 12) = 880.
    for (int32_t i = 0; i < kTargetCount; ++i)
        targetFrequencies[i] =
            targetNotes[i] < 0 ? -1.0 : baseFrequency * std::exp2((targetNotes[i] - 69) / 12.0);
}

void YTuner::SetTargetNote(int32_t index, int32_t note) noexcept
{
    if (index >= 0 && index < kTargetCount)
        targetNotes[index] = note;
}

int32_t YTuner::GetTargetNote(int32_t index) const noexcept
{
    return index >= 0 && index < kTargetCount ? targetNotes[index] : -1;
}

double YTuner::GetTargetFrequency(int32_t index) const noexcept
{
    return index >= 0 && index < kTargetCount ? targetFrequencies[index] : -1.0;
}

} // namespace corvale
