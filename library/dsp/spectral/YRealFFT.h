#pragma once

#include "platform/signalkit/RealFft.h"

#include <bit>
#include <cstdint>

namespace corvale
{

// A real FFT of a power-of-two size over the kit's transform, in place in the packed layout
// (element 0 the DC value, element 1 the Nyquist value, then real and imaginary parts of bins 1 to
// N/2 - 1): the common part of YFFT (float) and YFFTDouble. SetSize plans and allocates (set-up
// path); the transforms allocate nothing and may run on the audio thread, one at a time per object.
template <typename T>
class YRealFFT
{
public:
    explicit YRealFFT(bool scaledInverse = true) noexcept : scaledInverse(scaledInverse) {}
    // A copy has the same size and flag and its own plan.
    YRealFFT(const YRealFFT& other);
    YRealFFT& operator=(const YRealFFT& other);
    // A moved-from transform is left without a size.
    YRealFFT(YRealFFT&& other) noexcept = default;
    YRealFFT& operator=(YRealFFT&& other) noexcept = default;

    // Sets the transform up for n points. Does nothing when n and the scaled-inverse flag match the
    // current set-up; 0 releases it. Plans are measured (the wisdom file of YFFTWisdom keeps them
    // for later sessions) unless planning asks for FFTW's estimate, a plan at once. Throws
    // YException (code 2) for a negative n or one that is not a power of two, and YException
    // (code 257) when the transform cannot be created; the previous set-up stays in place in both
    // cases.
    void SetSize(int32_t n, platform::RealFftPlanning planning = platform::RealFftPlanning::kMeasured);

    int32_t GetSize() const noexcept { return transform.GetSize(); }
    // log2 of the size (0 below 2).
    int32_t GetOrder() const noexcept
    {
        const int32_t n = GetSize();
        return n < 2 ? 0 : std::bit_width(static_cast<uint32_t>(n)) - 1;
    }

    // The flag takes effect at the next SetSize.
    bool IsScaledInverse() const noexcept { return scaledInverse; }
    void SetScaledInverse(bool divideBySize) noexcept { scaledInverse = divideBySize; }

    // Forward transform of N samples into the packed spectrum, in place or from src to dst (which
    // may be the same). Nothing happens while no size is set. Audio-thread safe.
    void Forward(T* data) noexcept { transform.Forward(data, data); }
    void Forward(const T* src, T* dst) noexcept { transform.Forward(src, dst); }
    // Inverse transform of a packed spectrum into N samples, divided by N when the set-up had the
    // scaled-inverse flag. Audio-thread safe.
    void Inverse(T* data) noexcept { transform.Inverse(data, data, builtScaledInverse); }
    void Inverse(const T* src, T* dst) noexcept { transform.Inverse(src, dst, builtScaledInverse); }

    // FFTW's own layout and one block of fast convolution in it: see platform::RealFft.
    // Audio-thread safe.
    void ForwardUnpacked(const T* src, int32_t count, T* dst) noexcept { transform.ForwardUnpacked(src, count, dst); }
    void InverseUnpacked(T* src, T* dst) noexcept { transform.InverseUnpacked(src, dst); }
    void ConvolveBlock(const T* input, int32_t count, const T* kernelSpectrum, T* output) noexcept
    {
        transform.ConvolveBlock(input, count, kernelSpectrum, output);
    }
    // The complex transform of N/2 points over the values taken in pairs: see platform::RealFft.
    // Audio-thread safe.
    void ForwardHalfComplex(const T* src, T* dst) noexcept { transform.ForwardHalfComplex(src, dst); }
    void InverseHalfComplex(T* src, T* dst) noexcept { transform.InverseHalfComplex(src, dst); }

    // dst = a x b and srcDst += a x b for packed spectra of n values (DC and Nyquist as reals,
    // the other bins complex). Audio-thread safe.
    static void MultiplyPacked(const T* a, const T* b, T* dst, int32_t n) noexcept
    {
        platform::MultiplyPacked(a, b, dst, n);
    }
    static void MultiplyAddPacked(const T* a, const T* b, T* srcDst, int32_t n) noexcept
    {
        platform::MultiplyAddPacked(a, b, srcDst, n);
    }

private:
    bool scaledInverse = true;
    bool builtScaledInverse = true;
    platform::RealFft<T> transform;
};

extern template class YRealFFT<float>;
extern template class YRealFFT<double>;

// Throws YException (code 2) unless n is 0 (no transform) or a power of two.
void CheckFFTSize(int32_t n);

} // namespace corvale
