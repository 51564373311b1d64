#pragma once

#include "platform/RealFft.h"

#include <cstdint>

namespace corvale
{

// The double-precision twin of YFFT: a real FFT of a power-of-two size transforming in place in
// the packed layout (DC, Nyquist, then real and imaginary parts of bins 1 to N/2 - 1), used by the
// reverb engine's double-precision block convolvers and the crossover's band filters. SetSize
// plans and allocates (set-up path); the transforms allocate nothing and may run on the audio
// thread, one at a time per object.
class YFFTDouble
{
public:
    explicit YFFTDouble(bool scaledInverse = true) noexcept : scaledInverse(scaledInverse) {}
    // A copy has the same size and flag and its own plan.
    YFFTDouble(const YFFTDouble& other);
    YFFTDouble& operator=(const YFFTDouble& other);
    // A moved-from transform is left without a size.
    YFFTDouble(YFFTDouble&& other) noexcept;
    YFFTDouble& operator=(YFFTDouble&& other) noexcept;

    // Sets the transform up for n points. Does nothing when n and the scaled-inverse flag match the
    // current set-up; 0 releases it. Throws YException (code 2) for a negative n or one that is not
    // a power of two, and YException (code 257) when the transform cannot be created; the
    // previous set-up stays in place in both cases.
    void SetSize(int32_t n);

    int32_t GetSize() const noexcept { return size; }
    int32_t GetOrder() const noexcept { return order; }

    // The flag takes effect at the next SetSize.
    bool IsScaledInverse() const noexcept { return scaledInverse; }
    void SetScaledInverse(bool divideBySize) noexcept { scaledInverse = divideBySize; }

    void Forward(double* data) noexcept { transform.Forward(data, data); }
    void Forward(const double* src, double* dst) noexcept { transform.Forward(src, dst); }
    void Inverse(double* data) noexcept { transform.Inverse(data, data, builtScaledInverse); }
    void Inverse(const double* src, double* dst) noexcept { transform.Inverse(src, dst, builtScaledInverse); }

    // dst = a x b and srcDst += a x b for packed spectra of n values. Audio-thread safe.
    static void MultiplyPacked(const double* a, const double* b, double* dst, int32_t n) noexcept
    {
        platform::MultiplyPacked(a, b, dst, n);
    }
    static void MultiplyAddPacked(const double* a, const double* b, double* srcDst, int32_t n) noexcept
    {
        platform::MultiplyAddPacked(a, b, srcDst, n);
    }

private:
    int32_t size = 0;
    int32_t order = 0;
    bool scaledInverse = true;
    bool builtScaledInverse = true;
    platform::RealFftDouble transform;
};

} // namespace corvale
