#pragma once

#include <cstdint>

namespace corvale
{

// Adds the 2nd to 5th harmonics of a signal with Chebyshev polynomials of the first kind; the
// even ones lose their constant terms so that silence stays silent. The saturation modules run it
// on the audio thread; it allocates nothing.
class YChebyshevShaper
{
public:
    // Replaces the n samples of buffer by drive-scaled input shaped by the coefficients.
    void Process(float* buffer, int32_t n) const noexcept;

    double drive = 1.0;
    // coefficients[k - 1] weighs harmonic k (1: the signal itself).
    double coefficients[5] = {1.0, 0.0, 0.0, 0.0, 0.0};

    // Work buffers live on the stack; longer blocks run in pieces of this many samples.
    static constexpr int32_t kChunkSamples = 1024;
};

} // namespace corvale
