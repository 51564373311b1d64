#pragma once

#include <cstdint>

namespace corvale
{

class YFFT;

// The time-domain period search that seeds the spectral pitch selection (YFFTSpectrum's
// SelectPitch, in YSpectralPitch.cpp) for low pitches. Called on the audio or analysis thread from
// the frame steps of the FFT spectrum analyser and the spectral pitch shifter.

// Autocorrelates the n samples through fft (set to the power of two at or above 2n; a new set-up
// only when that size changes) and returns the lag of the strongest extremum after the first zero
// crossings, or -1 for silence or too short a frame. Writes n / lag to bin (-1 when there is no
// period). The work happens in scratch when it holds that power of two of values (the audio path
// gives its own, sized at set-up), otherwise in a pooled scratch buffer, which takes the pool's
// lock. Throws nothing.
int32_t FindAutocorrelationPeriod(int32_t n, const float* samples, int32_t* bin, YFFT& fft, float* scratch = nullptr,
                                  int32_t scratchCount = 0) noexcept;

// The values FindAutocorrelationPeriod works in for a frame of n samples.
int32_t AutocorrelationScratchCount(int32_t n) noexcept;

} // namespace corvale
