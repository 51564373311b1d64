/*
 * Designs a windowed-sinc low-pass and runs it by overlap-add FFT convolution. New taps take
 * effect only once UpdateSpectrum has transformed them. Process queues input while handing out
 * earlier results from the same position, and whenever half an FFT of samples has gathered,
 * ConvolveBlock refills the output queue. Kernel, spectrum and transform belong to the filter; the
 * queues and the overlap tail live in the state passed in, so one filter can serve several states
 * in turn.
 */
#include "dsp/YFIRFilter.h"

#include "core/YScratchBufferPool.h"
#include "platform/SignalKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

// A scale that differs from 1 by less than this is not applied.
constexpr double kUnityTolerance = 1e-10;

} // namespace

YFIRFilter::YFIRFilter() : fft(true)
{
    window.SetKaiserAttenuation(kDefaultWindowAttenuationDb);
}

void YFIRFilter::SetKernelSize(int32_t size)
{
    kernel.SetCount(size < 0 ? 0 : size);
}

void YFIRFilter::DesignLowPass(double cutoffHz, double sampleRateHz, int32_t length, double lengthLimitFrequency,
                               bool applyWindow)
{
    // An odd length gives a centre tap, hence a symmetric kernel with a whole-sample delay: 64
    // becomes 65, and 0 or less becomes 1.
    const int32_t size = (length < 0 ? 0 : length) | 1;
    SetKernelSize(size);
    effectiveLength = size;
    if (lengthLimitFrequency > 0.0)
    {
        const double limit = 180.0 * sampleRateHz / (kLengthLimitPeriods * lengthLimitFrequency);
        // Rounding up to odd cannot pass size: for size 65, a limit of 64.5 becomes 64 and then
        // 65.
        if (limit < size)
            effectiveLength = static_cast<int32_t>(limit) | 1;
    }

    float* taps = kernel.Data();
    platform::ZeroFloats(taps, size);
    const int32_t centre = size / 2;
    const double ratio = cutoffHz / sampleRateHz;
    // The sinc's value at k = 0, where the loop's formula would divide by zero.
    taps[centre] = static_cast<float>(2.0 * ratio);
    for (int32_t k = 1; k <= effectiveLength / 2; ++k)
    {
        const double tap = std::sin(2.0 * std::numbers::pi * ratio * k) / (std::numbers::pi * k);
        taps[centre - k] = static_cast<float>(tap);
        taps[centre + k] = static_cast<float>(tap);
    }
    if (applyWindow)
        ApplyWindow(YSignalWindow::kKaiser);
}

void YFIRFilter::ApplyWindow(int32_t windowType)
{
    window.Update(effectiveLength, windowType, false);
    // Centres the window on the taps in use: 33 of 65 start at index 16.
    const int32_t first = (kernel.Count() - effectiveLength) / 2;
    platform::MultiplyInPlace(window.Data(), kernel.Data() + first, effectiveLength);
}

void YFIRFilter::UpdateSpectrum()
{
    const int32_t size = kernel.Count();
    // A block of N/2 samples and K taps yields N/2 + K - 1 values, which fit in N when N is at
    // least 2K - 2, so nothing wraps round. For 65 taps N is 128, and 64 + 65 - 1 = 128.
    const int32_t wanted = 2 * size - 2;
    const int32_t newSize = wanted < 3 ? 2 : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(wanted)));

    // The transform first: when it cannot be set up, the previous spectrum stays usable.
    fft.SetSize(newSize);
    spectrum.SetCount(newSize);
    platform::CopyFloats(kernel.Data(), spectrum.Data(), size);
    platform::ZeroFloats(spectrum.Data() + size, newSize - size);
    fft.Forward(spectrum.Data());
    fftSize = newSize;

    // Leaves a scratch buffer of the block size in the pool, so the first block on the audio
    // thread finds one.
    YScratchBufferGuard warm(static_cast<int32_t>(sizeof(float)) * newSize);
}

int32_t YFIRFilter::GetLatencySamples() const noexcept
{
    // Block delay plus the delay of a symmetric kernel: 65 taps and an FFT of 128 give 64 + 32 =
    // 96.
    return fftSize / 2 + (kernel.Count() - 1) / 2;
}

void YFIRFilter::ResetState(YFIRFilterState& state) noexcept
{
    // The input queue needs no clearing, as each slot is written again before the next
    // ConvolveBlock reads it.
    platform::ZeroFloats(state.outputQueue.Data(), state.outputQueue.Count());
    platform::ZeroFloats(state.overlap.Data(), state.overlap.Count());
    state.fill = 0;
    state.reset = true;
}

void YFIRFilter::PrepareState(YFIRFilterState& state) const
{
    const int32_t half = fftSize / 2;
    state.inputQueue.SetCount(half);
    state.outputQueue.SetCount(half);
    state.overlap.SetCount(half);
    state.blockSamples = half;
    ResetState(state);
}

void YFIRFilter::ConvolveBlock(YFIRFilterState& state, float* work) noexcept
{
    const int32_t half = fftSize / 2;
    platform::CopyFloats(state.inputQueue.Data(), work, half);
    platform::ZeroFloats(work + half, half);
    fft.Forward(work);
    YFFT::MultiplyPacked(work, spectrum.Data(), work, fftSize);
    fft.Inverse(work);
    const float scale = fft.GetScale();
    if (std::fabs(scale - 1.0) >= kUnityTolerance)
        platform::MultiplyByConstantInPlace(scale, work, fftSize);
    float* outputs = state.outputQueue.Data();
    float* overlap = state.overlap.Data();
    // The first half is completed by the previous block's tail; the second half becomes the tail
    // for the next block.
    for (int32_t k = 0; k < half; ++k)
        outputs[k] = work[k] + overlap[k];
    platform::CopyFloats(work + half, overlap, half);
}

void YFIRFilter::Process(YFIRFilterState& state, const float* input, float* output, int32_t count)
{
    if (count <= 0)
        return;
    // Silence until a spectrum exists, and also when UpdateSpectrum stopped between resizing the
    // transform and recording fftSize.
    if (fftSize < 2 || fft.GetSize() != fftSize)
    {
        platform::ZeroFloats(output, count);
        return;
    }
    const int32_t half = fftSize / 2;
    if (state.blockSamples != half)
        PrepareState(state);
    if (state.reset)
    {
        // Half an FFT of zeros goes out before the first filtered sample: the block delay.
        state.reset = false;
        state.fill = 0;
        platform::ZeroFloats(state.outputQueue.Data(), half);
        platform::ZeroFloats(state.overlap.Data(), half);
    }

    YScratchBuffer* scratch = nullptr;
    for (int32_t done = 0; done < count;)
    {
        // Stops at the end of the block: with half = 64, fill = 50 and count = 100, the pieces are
        // 14, 64 and 22.
        const int32_t n = std::min(half - state.fill, count - done);
        // Input first: in place, the output overwrites the samples just queued.
        platform::CopyFloats(input + done, state.inputQueue.Data() + state.fill, n);
        platform::CopyFloats(state.outputQueue.Data() + state.fill, output + done, n);
        state.fill += n;
        done += n;
        if (state.fill == half)
        {
            if (scratch == nullptr)
                scratch = AcquireScratchBuffer(static_cast<int32_t>(sizeof(float)) * fftSize);
            ConvolveBlock(state, scratch->data);
            state.fill = 0;
        }
    }
    ReleaseScratchBuffer(scratch);
}

} // namespace corvale
