#pragma once

#include <cstdint>

namespace corvale
{

// What an ADSR envelope needs of a modulator to give one voice its own parameter values: whether
// it is switched on, has sources or is active, and its summed modulation of a normalized value for
// the modulation of one note. The plug-in's modulators implement it. Audio thread.
class YVoiceModulator
{
public:
    virtual ~YVoiceModulator() = default;
    virtual bool IsSwitchedOn() const = 0;
    virtual bool HasSources() const = 0;
    virtual bool IsActive() const = 0;
    // The normalized value moved by the modulator's sources for the given per-voice source.
    virtual double ApplyModulation(double normalized, const void* source, int32_t flags) = 0;
};

// The modulation of one note: the per-voice source handed to a trigger and a release, with the
// random state the tremolo's random phase draws from.
struct YVoiceModulationSource
{
    // A 48-bit linear congruential state (multiplier 25214903917, increment 11).
    uint64_t randomState = 0;
};

// One entry of the owner's parameter set linked to an ADSR: its modulator (or none), the value
// mapping of the normalized range, the range and the parameter's current value.
struct YADSRParameterLink
{
    YVoiceModulator* modulator = nullptr;
    double (*forward)(double) = nullptr;
    double (*inverse)(double) = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    const double* value = nullptr;
};

// The 14 entries in link order: Delay, Attack, Hold, Decay, Release, TremoloFadeIn, Sustain,
// HoldLevel, Smoothing, Tremolo, AttackShape, DecayShape, ReleaseShape, TremoloRate.
struct YADSRParameterLinks
{
    static constexpr int32_t kCount = 14;
    YADSRParameterLink entries[kCount];
};

} // namespace corvale
