#pragma once

#include <cstdint>

namespace corvale
{

// Pulls a continuously measured pitch (in semitones, 69 = A4) towards the nearest allowed note of
// a twelve-note scale, gliding into the note faster the longer it is held. Owned by the pitch
// follower: speeds and scale are set on its set-up path, Process runs once per audio block and
// allocates nothing.
class YPitchQuantizer
{
public:
    YPitchQuantizer() noexcept;

    // Ramp step = 1 / ((1 - correctionSpeed)^4 * scale + 1); glide time = (1 - glideSpeed)^4 *
    // scale. Returns the glide time in samples.
    double UpdateSpeeds() noexcept;

    // The allowed note nearest to the pitch, searching alternately on both sides of the rounded
    // pitch (its own side first) up to six semitones away; -1 for a negative pitch, one that is
    // not a finite number, or when no note is allowed.
    int32_t FindNearestNote(double pitch) const noexcept;

    // Advances the glide by a block of sampleCount samples and sets the output pitch. Without a
    // nearest note the pitch passes through unchanged (-1 when it is not a finite number).
    void Process(double pitch, int32_t sampleCount) noexcept;

    double GetOutputPitch() const noexcept { return outputPitch; }
    double GetInputPitch() const noexcept { return inputPitch; }
    int32_t GetCurrentNote() const noexcept { return currentNote; }
    double GetAmount() const noexcept { return amount; }
    double GetDeviation() const noexcept { return deviation; }
    double GetRampStep() const noexcept { return rampStep; }
    double GetGlideTime() const noexcept { return glideTimeSamples; }

    // Both in 0..1: how fast the correction ramps up, and how fast the deviation follows the input.
    double correctionSpeed = 0.5;
    double glideSpeed = 0.5;
    // The time scale in samples the speeds apply to.
    double scale = 0.0;
    // One flag per pitch class from C (index = note mod 12); non-zero = allowed.
    uint8_t noteMask[12];

private:
    int32_t currentNote = -1;
    double inputPitch = -1.0;
    double outputPitch = -1.0;
    double amount = 0.0;
    double rampStep = 0.0;
    double deviation = 0.0;
    double glideTimeSamples = 0.0;
};

} // namespace corvale
