/*
 * Corrects a measured pitch towards an allowed note, block by block. UpdateSpeeds turns the speeds
 * and the scale into a ramp step and a glide time, and has to run again after one of them changes.
 * Process finds the note, lets the deviation follow the distance from it and subtracts a growing
 * share of that deviation.
 */
#include "dsp/analysis/YPitchQuantizer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace corvale
{
namespace
{

// Pitches from here up are not notes; they would not fit the note number either.
constexpr double kMaxPitchSemitones = 1.0e6;

double FourthPower(double value)
{
    const double square = value * value;
    return square * square;
}

} // namespace

YPitchQuantizer::YPitchQuantizer() noexcept
{
    std::fill(std::begin(noteMask), std::end(noteMask), uint8_t(1));
}

double YPitchQuantizer::UpdateSpeeds() noexcept
{
    rampStep = 1.0 / (FourthPower(1.0 - correctionSpeed) * scale + 1.0);
    glideTimeSamples = FourthPower(1.0 - glideSpeed) * scale;
    return glideTimeSamples;
}

int32_t YPitchQuantizer::FindNearestNote(double pitch) const noexcept
{
    if (!(pitch < kMaxPitchSemitones)) // also a pitch that is not a number
        return -1;
    const double rounded = std::nearbyint(pitch);
    if (rounded < 0.0)
        return -1;
    const auto r = static_cast<int32_t>(rounded);
    const auto allowed = [this](int32_t note) { return noteMask[(note + 12) % 12] != 0; };
    if (allowed(r))
        return r;
    // Alternate sides, the pitch's own side first; at distance 6 both sides are the same class.
    const int32_t first = pitch <= rounded ? -1 : 1;
    // With only D allowed, 60.3 rounds to 60 and tries 61, 59 and then 62, which is returned.
    for (int32_t distance = 1; distance <= 5; ++distance)
    {
        if (allowed(r + first * distance))
            return r + first * distance;
        if (allowed(r - first * distance))
            return r - first * distance;
    }
    if (allowed(r + first * 6))
        return r + first * 6;
    return -1;
}

void YPitchQuantizer::Process(double pitch, int32_t sampleCount) noexcept
{
    if (!std::isfinite(pitch))
        pitch = -1.0;
    sampleCount = std::max(sampleCount, 0);
    inputPitch = pitch;
    const int32_t nearest = FindNearestNote(pitch);
    if (nearest < 0)
    {
        outputPitch = pitch;
        currentNote = -1;
        return;
    }
    // A new note starts without correction, so the output leaves from the input pitch instead of
    // jumping.
    if (nearest != currentNote)
    {
        amount = 0.0;
        deviation = 0.0;
    }
    currentNote = nearest;

    const double n = sampleCount;
    // A block as long as the glide time keeps 0.37 of the old distance to the target; a glide time
    // of 0 makes the deviation follow at once.
    const double decay = std::abs(glideTimeSamples / n) >= 1e-10 ? std::exp(-n / glideTimeSamples) : 0.0;
    const double target = pitch - nearest;
    deviation = target + decay * (deviation - target);
    // Pitch 60.3 on note 60 with deviation 0.3 and amount 0.5 gives 60.15. The amount grows only
    // afterwards, so the first block of a note passes uncorrected.
    outputPitch = pitch - deviation * amount;
    amount = std::min(amount + n * rampStep, 1.0);
}

} // namespace corvale
