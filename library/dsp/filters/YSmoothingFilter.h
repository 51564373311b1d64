#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFT.h"

#include <cstdint>

namespace corvale
{

// A symmetric, normalised Gaussian smoothing kernel of 2 d + 1 taps (d = ceil(width)) and the
// work memory to apply it. The signal generator smooths one period of its waveform with it,
// treating the block as periodic (samples past either end come from the other end). SetWidth and
// PrepareWork allocate; once a block size and the widest kernel were prepared, Apply allocates
// nothing and may run on the audio thread. One thread at a time per filter.
class YSmoothingFilter
{
public:
    // Kernels of this half-length and more are applied by FFT when the caller allows it.
    static constexpr int32_t kFFTHalfLength = 31;

    explicit YSmoothingFilter(double initialWidth = 1.0);
    YSmoothingFilter(const YSmoothingFilter&) = delete;
    YSmoothingFilter& operator=(const YSmoothingFilter&) = delete;

    // Designs the kernel for a width in samples: taps exp(-(2 i / width)^2), normalised to sum 1.
    // A width within 1e-10 of the current one changes nothing; one of 0 or less keeps the kernel.
    void SetWidth(double width);
    // Makes the work buffer large enough for n samples and the kernel's margins and returns the
    // work size: n + 2 d, or on the FFT path the next power of two at or above it (building the
    // kernel's spectrum when that size changed).
    int32_t PrepareWork(int32_t n, bool useFFT);
    // Makes PrepareWork for n samples allocate nothing on either path while the half-length stays
    // at or below the current one: the work memory, the spectrum's room and the transform, without
    // building the spectrum (the first PrepareWork on the FFT path builds it). Set-up path.
    void Reserve(int32_t n);
    // Frees the kernel, the work memory and the transform.
    void Clear();

    // Smooths a block as one period: out[k] is the kernel centred on in[k]. Half-lengths of 1 and
    // less only copy (nothing when in and out are the same). in and out may be the same buffer.
    void Apply(const float* in, float* out, int32_t n, bool allowFFT);
    // The same weighted average with the block's ends extended by repeating its first and last
    // value (the analyzer's display curves are not periodic).
    void ApplyExtended(const float* in, float* out, int32_t n, bool allowFFT);
    // The weighted maximum over the same extended block: out[i] = max over |m| <= d of
    // g(m) x[i + m] with g(0) = 1, so peaks widen without losing height.
    void ApplyMaximum(const float* in, float* out, int32_t n);

    // The three steps of the periodic path: the block with circular margins of d samples, and the
    // direct and FFT convolutions of that work buffer into the output.
    void FillWorkBuffer(const float* in, float* work, int32_t n, int32_t workSize) const;
    void ConvolveDirect(float* out, const float* work, int32_t n) const;
    void ConvolveFFT(float* out, float* work, int32_t n, int32_t workSize);
    // The extended form of the work buffer: d copies of the first value, the block, copies of the
    // last value up to workSize.
    void FillExtended(const float* in, float* work, int32_t n, int32_t workSize) const;

    int32_t GetHalfLength() const noexcept { return halfLength; }
    double GetWidth() const noexcept { return width; }
    const float* GetKernel() const noexcept { return kernel.Data(); }
    int32_t GetKernelCount() const noexcept { return 2 * halfLength + 1; }
    double GetKernelTotal() const noexcept { return kernelTotal; }
    float* GetWorkBuffer() noexcept { return workBuffer.Data(); }

private:
    // Copies the block (unless in place) when there is nothing to smooth; true when it did.
    bool PassesThrough(const float* in, float* out, int32_t n) const noexcept;
    void Smooth(const float* in, float* out, int32_t n, bool allowFFT, bool periodic);

    using YAlignedFloats = YArray<float, 0, YHeapKind::Aligned32>;

    int32_t halfLength = 0;
    double width = 0.0;
    YAlignedFloats kernel;
    YAlignedFloats workBuffer;
    int32_t spectrumSize = 0;
    YFFT transform;
    YAlignedFloats kernelSpectrum;
    double kernelTotal = 1.0;
};

} // namespace corvale
