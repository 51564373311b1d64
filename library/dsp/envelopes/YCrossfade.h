#pragma once

#include <cstdint>

namespace corvale
{

// The gains of a crossfade between a signal A and a signal B, for the mix and band crossfades of
// the processor modules. Pure and allocation-free: safe on the audio thread.

// The eight crossfade laws. The first three fade over the whole range; the others hold both
// signals at full gain in the middle.
enum YCrossfadeLaw : int32_t
{
    kCrossfadeSquare = 0,
    kCrossfadeLinear = 1,
    kCrossfadeEqualPower = 2,
    kCrossfadeLinearHold = 3,
    kCrossfadeSineHold = 4,
    kCrossfadeRaisedCosineHold = 5,
    kCrossfadeSineWideHold = 6,
    kCrossfadeRaisedCosineWideHold = 7,
};

// Writes the gains of A and B at position x, from 0 (all B) to 1 (all A), for the law *law.
// Positions outside 0..1 count as the nearer end, one that is not a number as 0. A law outside
// 0..7 (or no law) writes nothing.
void ComputeCrossfadeGains(const int* law, double x, float* gainA, float* gainB) noexcept;

// Fills gainsA and gainsB with the gains at the positions start + i x step, i = 0 .. count - 1,
// in single precision with vector operations (positions outside 0..1 count as the nearer end).
// The two buffers must not overlap. A law outside 0..7 gives A silent and B whole.
void ComputeCrossfadeGainRamp(int32_t law, double start, double step, int32_t count, float* gainsA,
                              float* gainsB) noexcept;

} // namespace corvale
