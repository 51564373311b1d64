/*
 * Smooths a curve with a Gaussian kernel, either as a weighted average or as a weighted maximum.
 * SetWidth builds the kernel; an application copies the input into workBuffer with halfLength
 * extra points on both sides and works from there, directly or by FFT, so input and output may be
 * one buffer. The kernel's spectrum is kept for one transform size, and spectrumSize 0 means it
 * must be made anew. Smoothing writes to the filter's own buffers, so one filter must not run on
 * two threads at once.
 */
#include "dsp/filters/YSmoothingFilter.h"

#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// Buffers only grow, so that a filter prepared once never allocates again.
template <typename Array>
void GrowTo(Array& array, int32_t n)
{
    if (array.Count() < n)
        array.SetCount(n);
}

int32_t NextPowerOfTwo(int32_t n)
{
    int32_t power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

} // namespace

YSmoothingFilter::YSmoothingFilter(double initialWidth) : transform(true)
{
    SetWidth(initialWidth);
}

void YSmoothingFilter::SetWidth(double newWidth)
{
    if (std::abs(newWidth - width) < 1e-10)
        return;
    width = newWidth;
    const int32_t d = static_cast<int32_t>(std::ceil(newWidth));
    if (!(newWidth > 0.0) || d <= 0)
    {
        // Half length 0 makes the applications copy their input, so the old taps left in the
        // kernel are not used.
        halfLength = d > 0 ? d : 0;
        return;
    }
    halfLength = d;
    GrowTo(kernel, NextPowerOfTwo(2 * d + 1));
    // The kept spectrum belongs to the old taps; without this, an unchanged transform size would
    // go on using it.
    spectrumSize = 0;
    float* k = kernel.Data();
    k[d] = 1.0f;
    double sum = 0.0;
    for (int32_t i = 1; i <= d; ++i)
    {
        // The tap at distance i is exp(-(2i / width)^2), which has fallen to about 0.018 at i =
        // width. Width 2 gives 0.3679 and 0.0183 on either side of the centre's 1, a total of
        // 1.7724 and, once scaled, a centre of 0.5642.
        const double x = static_cast<double>(i) * 2.0 / newWidth;
        const float tap = std::exp(-static_cast<float>(x * x));
        k[d - i] = tap;
        sum += tap;
    }
    for (int32_t i = 1; i <= d; ++i)
        k[d + i] = k[d - i];
    // The total is kept in a member because ApplyMaximum needs it to undo the scaling below.
    kernelTotal = 2.0 * sum + 1.0;
    const float scale = static_cast<float>(1.0 / kernelTotal);
    for (int32_t i = 0; i <= 2 * d; ++i)
        k[i] *= scale;
}

int32_t YSmoothingFilter::PrepareWork(int32_t n, bool useFFT)
{
    const int32_t m = n + 2 * halfLength;
    if (!useFFT)
    {
        GrowTo(workBuffer, m);
        return m;
    }
    // 1000 points with half length 32 need 1064 values, so the size becomes 2048. PassesThrough
    // has already dealt with n below 1, so the size is never less than the 2 * halfLength + 1 taps
    // copied below.
    const int32_t size = m < 3 ? m : NextPowerOfTwo(m);
    GrowTo(workBuffer, size);
    if (size != spectrumSize)
    {
        GrowTo(kernelSpectrum, size);
        float* spectrum = kernelSpectrum.Data();
        const int32_t taps = 2 * halfLength + 1;
        std::memcpy(spectrum, kernel.Data(), sizeof(float) * static_cast<size_t>(taps));
        std::memset(spectrum + taps, 0, sizeof(float) * static_cast<size_t>(size - taps));
        transform.SetSize(size);
        transform.Forward(spectrum);
        spectrumSize = size;
    }
    return size;
}

void YSmoothingFilter::Reserve(int32_t n)
{
    const int32_t m = n + 2 * halfLength;
    const int32_t size = m < 3 ? m : NextPowerOfTwo(m);
    GrowTo(workBuffer, size);
    GrowTo(kernelSpectrum, size);
    if (size != spectrumSize)
    {
        transform.SetSize(size);
        // Only room is made here; the 0 has the next FFT call of PrepareWork fill in the spectrum.
        spectrumSize = 0;
    }
}

void YSmoothingFilter::Clear()
{
    kernel.Clear();
    workBuffer.Clear();
    kernelSpectrum.Clear();
    transform.SetSize(0);
    spectrumSize = 0;
    halfLength = 0;
    // The width must be forgotten too: SetWidth returns early on an unchanged one and would leave
    // the filter without a kernel.
    width = 0.0;
}

bool YSmoothingFilter::PassesThrough(const float* in, float* out, int32_t n) const noexcept
{
    if (n <= 0)
        return true;
    // Half length 1 means a width of at most 1, which counts as no smoothing.
    if (halfLength > 1)
        return false;
    if (in != out)
        std::memmove(out, in, sizeof(float) * static_cast<size_t>(n));
    return true;
}

void YSmoothingFilter::Apply(const float* in, float* out, int32_t n, bool allowFFT)
{
    Smooth(in, out, n, allowFFT, true);
}

void YSmoothingFilter::ApplyExtended(const float* in, float* out, int32_t n, bool allowFFT)
{
    Smooth(in, out, n, allowFFT, false);
}

void YSmoothingFilter::Smooth(const float* in, float* out, int32_t n, bool allowFFT, bool periodic)
{
    if (PassesThrough(in, out, n))
        return;
    const bool useFFT = allowFFT && halfLength >= kFFTHalfLength;
    const int32_t workSize = PrepareWork(n, useFFT);
    float* work = workBuffer.Data();
    if (periodic)
        FillWorkBuffer(in, work, n, workSize);
    else
        FillExtended(in, work, n, workSize);
    if (useFFT)
        ConvolveFFT(out, work, n, workSize);
    else
        ConvolveDirect(out, work, n);
}

void YSmoothingFilter::FillExtended(const float* in, float* work, int32_t n, int32_t workSize) const
{
    const int32_t d = halfLength;
    const float first = in[0];
    const float last = in[n - 1];
    std::memmove(work + d, in, sizeof(float) * static_cast<size_t>(n));
    for (int32_t i = 0; i < d; ++i)
        work[i] = first;
    // The right margin runs on to workSize, so the FFT's padding repeats the last value as well.
    for (int32_t i = d + n; i < workSize; ++i)
        work[i] = last;
}

void YSmoothingFilter::ApplyMaximum(const float* in, float* out, int32_t n)
{
    if (PassesThrough(in, out, n))
        return;
    const int32_t d = halfLength;
    GrowTo(workBuffer, 2 * n + 2 * d);
    // The first n floats take the products of one tap at a time; the extended curve follows them,
    // so neither overwrites the other.
    float* scratch = workBuffer.Data();
    float* extended = scratch + n;
    const float first = in[0];
    const float last = in[n - 1];
    std::memmove(extended + d, in, sizeof(float) * static_cast<size_t>(n));
    for (int32_t i = 0; i < d; ++i)
    {
        extended[i] = first;
        extended[d + n + i] = last;
    }
    const float* k = kernel.Data();
    for (int32_t i = 0; i < n; ++i)
        out[i] = extended[i] * k[0];
    for (int32_t j = 1; j <= 2 * d; ++j)
    {
        const float tap = k[j];
        for (int32_t i = 0; i < n; ++i)
            scratch[i] = extended[j + i] * tap;
        for (int32_t i = 0; i < n; ++i)
            out[i] = std::max(out[i], scratch[i]);
    }
    // Undoing the kernel's scale gives the centre tap its weight of 1 again. At width 2 a lone
    // peak of 1 among zeros stays 1, and the points beside it become 0.3679 and 0.0183.
    const float total = static_cast<float>(kernelTotal);
    for (int32_t i = 0; i < n; ++i)
        out[i] *= total;
}

void YSmoothingFilter::FillWorkBuffer(const float* in, float* work, int32_t n, int32_t workSize) const
{
    // Margins longer than the block wrap around it again, so short blocks stay periodic too.
    const int32_t d = halfLength;
    for (int32_t i = 0; i < d; ++i)
    {
        // The remainder takes the sign of the dividend, hence the correction below. With n = 4 and
        // d = 6 the first index is -2 % 4 = -2, which becomes 2.
        int32_t source = (n - d + i) % n;
        if (source < 0)
            source += n;
        work[i] = in[source];
    }
    std::memcpy(work + d, in, sizeof(float) * static_cast<size_t>(n));
    for (int32_t i = d + n, j = 0; i < workSize; ++i, ++j)
        work[i] = in[j % n];
}

void YSmoothingFilter::ConvolveDirect(float* out, const float* work, int32_t n) const
{
    const float* k = kernel.Data();
    // The first pass writes the output, so it must not overwrite work samples later passes read.
    for (int32_t i = 0; i < n; ++i)
        out[i] = work[i] * k[0];
    // Output i gathers work[i] to work[i + 2 * halfLength], a span centred on input i. The kernel
    // is symmetric, so it needs no reversal.
    for (int32_t j = 1; j <= 2 * halfLength; ++j)
        YVectorKernels::AddScaled(out, work + j, n, k[j]);
}

void YSmoothingFilter::ConvolveFFT(float* out, float* work, int32_t n, int32_t workSize)
{
    transform.Forward(work);
    YFFT::MultiplyPacked(work, kernelSpectrum.Data(), work, workSize);
    transform.Inverse(work);
    const float scale = transform.GetScale();
    if (std::abs(scale - 1.0f) >= 1e-10f)
    {
        for (int32_t i = 0; i < workSize; ++i)
            work[i] *= scale;
    }
    // The kernel starts at index 0 instead of being centred, which adds a delay of halfLength to
    // the left margin of the same size. The skipped results also mix in values wrapped round from
    // the end. With n = 1000 and half length 32, results 64 to 1063 are taken.
    std::memmove(out, work + 2 * halfLength, sizeof(float) * static_cast<size_t>(n));
}

} // namespace corvale
