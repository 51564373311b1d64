#include "dsp/filters/YFIRFilter.h"

#include "core/threads/YProcessorInfo.h"
#include "dsp/kernels/convolution/YConvolutionKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace corvale
{

namespace
{

// A scale that differs from 1 by less than this is not applied.
constexpr double kUnityTolerance = 1e-10;
// The longest kernels convolved directly at each instruction-set level.
constexpr int32_t kDirectTapLimitSSE2 = 32;
constexpr int32_t kDirectTapLimitAVX2 = 80;
constexpr int32_t kDirectTapLimitAVX512 = 112;
// The direct path's input queue holds its history and at least this many new samples.
constexpr int32_t kDirectChunkSamples = 256;
// Outputs in one group of the direct kernel (four vectors) at the AVX-512 level and below it.
constexpr int32_t kDirectGroupSamplesAVX512 = 64;
constexpr int32_t kDirectGroupSamples = 32;

// The input queue of the direct path for a history of that many samples: room for the history and
// a run of new samples at least twice as long, so that moving the history to the front costs at
// most half a copy per sample.
int32_t DirectQueueCapacity(int32_t history) noexcept
{
    return history + std::max(kDirectChunkSamples, 2 * history);
}

// The conjugates of count complex values read backwards from source (the complex value there,
// then the one before it ...) written to, or with Add added onto, the complex values at target;
// two values per step (the same additions in the same order as one at a time).
template <bool kAdd>
void ConjugateReversed(const float* source, float* target, int32_t count) noexcept
{
    const __m128 imaginarySigns = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));
    int32_t k = 0;
    for (; k + 2 <= count; k += 2)
    {
        // Values k + 1 and k as they lie in memory, swapped into k, k + 1.
        const __m128 pair = _mm_loadu_ps(source - 2 * (k + 1));
        __m128 values = _mm_xor_ps(_mm_shuffle_ps(pair, pair, _MM_SHUFFLE(1, 0, 3, 2)), imaginarySigns);
        if constexpr (kAdd)
            values = _mm_add_ps(_mm_loadu_ps(target + 2 * k), values);
        _mm_storeu_ps(target + 2 * k, values);
    }
    for (; k < count; ++k)
    {
        if constexpr (kAdd)
        {
            target[2 * k] += source[-2 * k];
            target[2 * k + 1] -= source[-2 * k + 1];
        }
        else
        {
            target[2 * k] = source[-2 * k];
            target[2 * k + 1] = -source[-2 * k + 1];
        }
    }
}

// Whether two runs of count floats share memory.
bool Overlap(const float* a, const float* b, int32_t count) noexcept
{
    return a < b + count && b < a + count;
}

} // namespace

YFIRFilter::YFIRFilter() : fft(true), phaseFFT(false)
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
    const int32_t size = (length < 0 ? 0 : length) | 1;
    SetKernelSize(size);
    effectiveLength = size;
    if (lengthLimitFrequency > 0.0)
    {
        const double limit = 180.0 * sampleRateHz / (kLengthLimitPeriods * lengthLimitFrequency);
        if (limit < size)
            effectiveLength = static_cast<int32_t>(limit) | 1;
    }

    float* taps = kernel.Data();
    platform::ZeroFloats(taps, size);
    const int32_t centre = size / 2;
    const double ratio = cutoffHz / sampleRateHz;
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
    const int32_t first = (kernel.Count() - effectiveLength) / 2;
    platform::MultiplyInPlace(window.Data(), kernel.Data() + first, effectiveLength);
}

void YFIRFilter::UpdateSpectrum()
{
    const int32_t size = kernel.Count();
    const int32_t wanted = 2 * size - 2;
    const int32_t newSize = wanted < 3 ? 2 : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(wanted)));

    // The transform first: when it cannot be set up, the previous spectrum stays usable.
    fft.SetSize(newSize);
    spectrum.SetCount(newSize);
    platform::CopyFloats(kernel.Data(), spectrum.Data(), size);
    platform::ZeroFloats(spectrum.Data() + size, newSize - size);
    fft.Forward(spectrum.Data());
    fftSize = newSize;

    direct = directAllowed && size <= GetDirectTapLimit();
    reversedTaps.SetCount(direct ? size : 0);
    for (int32_t k = 0; k < reversedTaps.Count(); ++k)
        reversedTaps[k] = kernel[size - 1 - k];
    // The FFT path multiplies in FFTW's layout, the inverse's division by N folded into the taps.
    kernelSpectrum.SetCount(direct ? 0 : newSize + 2);
    if (!direct)
    {
        work.SetCount(newSize);
        fft.ForwardUnpacked(kernel.Data(), size, kernelSpectrum.Data());
        if (fft.IsScaledInverse())
            platform::MultiplyByConstantInPlace(1.0f / static_cast<float>(newSize), kernelSpectrum.Data(),
                                                newSize + 2);
    }
    else
    {
        work.SetCount(0);
    }
    // A new spectrum needs the resampling paths prepared again.
    resamplingFactor = 0;
}

int32_t YFIRFilter::GetDirectTapLimit() noexcept
{
    // Where direct convolution and the FFT blocks cost the same, per instruction-set level
    // (measured by the FIR filter benchmark).
    const int32_t level = GetInstructionSetLevel();
    if (level > kInstructionSetAVX2)
        return kDirectTapLimitAVX512;
    return level < kInstructionSetAVX2 ? kDirectTapLimitSSE2 : kDirectTapLimitAVX2;
}

int32_t YFIRFilter::GetLatencySamples() const noexcept
{
    return fftSize / 2 + (kernel.Count() - 1) / 2;
}

void YFIRFilter::ResetState(YFIRFilterState& state) noexcept
{
    platform::ZeroFloats(state.inputQueue.Data(), state.inputQueue.Count());
    platform::ZeroFloats(state.outputQueue.Data(), state.outputQueue.Count());
    platform::ZeroFloats(state.overlap.Data(), state.overlap.Count());
    state.fill = 0;
    state.reset = true;
}

void YFIRFilter::PrepareState(YFIRFilterState& state, int32_t resampling) const
{
    const int32_t half = fftSize / 2;
    if (resampling != 0)
    {
        const int32_t decimated = resampling < 0 ? half / -resampling : half;
        // The queues keep the transforms' zero padding after the samples they collect.
        state.inputQueue.SetCount(resampling > 0 ? fftSize / resampling : fftSize);
        state.outputQueue.SetCount(decimated);
        state.overlap.SetCount(decimated);
        state.blockSamples = half;
        state.historySamples = 0;
        state.resampling = resampling;
        ResetState(state);
        return;
    }
    const int32_t history = direct ? DirectHistory() : 0;
    state.inputQueue.SetCount(direct ? DirectQueueCapacity(history) : fftSize);
    state.outputQueue.SetCount(direct ? 0 : half);
    state.overlap.SetCount(direct ? 0 : half);
    state.blockSamples = half;
    state.historySamples = history;
    state.resampling = 0;
    ResetState(state);
}

void YFIRFilter::LayOutFor(YFIRFilterState& state, int32_t resampling) const
{
    if (state.blockSamples != fftSize / 2 || state.resampling != resampling || state.historySamples != 0)
        PrepareState(state, resampling);
}

void YFIRFilter::PrepareResampling(int32_t factor)
{
    resamplingFactor = 0;
    if (direct || factor < 2 || !std::has_single_bit(static_cast<uint32_t>(factor)) || fftSize / 2 < factor)
        return;
    const int32_t phaseSize = fftSize / factor;
    phaseFFT.SetSize(phaseSize);
    phaseWork.SetCount(phaseSize);
    phaseSpectrum.SetCount(phaseSize + 2);
    fullSpectrum.SetCount(fftSize + 2);
    work.SetCount(fftSize);
    if (factor == 2)
    {
        PreparePhasePair();
    }
    else
    {
        phasePairSpectrum.SetCount(0);
        foldDirectSpectrum.SetCount(0);
        foldMirrorSpectrum.SetCount(0);
    }
    resamplingFactor = factor;
}

void YFIRFilter::PreparePhasePair()
{
    // M = N / 2 points hold each phase of a kernel of at most N / 2 + 1 taps.
    const int32_t m = fftSize / 2;
    const int32_t middle = m / 2;
    const int32_t taps = kernel.Count();
    // The spectra (FFTW's layout, bins 0 to M / 2) of the even taps h[2l], the odd taps
    // h[2l + 1] and the odd taps a sample later, h[2l - 1].
    YFloatArray phases[3];
    const int32_t firsts[3] = {0, 1, -1};
    for (int32_t p = 0; p < 3; ++p)
    {
        float* values = phaseWork.Data();
        platform::ZeroFloats(values, m);
        for (int32_t l = 0; l < m; ++l)
        {
            const int32_t tap = 2 * l + firsts[p];
            if (tap >= 0 && tap < taps)
                values[l] = kernel[tap];
        }
        phases[p].SetCount(m + 2);
        phaseFFT.ForwardUnpacked(values, m, phases[p].Data());
    }
    // Bin k of an M-point spectrum of real values, the ones above M / 2 mirrored and conjugated.
    const auto bin = [m, middle](const YFloatArray& spectrum, int32_t k, double& re, double& im) {
        const int32_t at = k <= middle ? k : m - k;
        re = spectrum[2 * at];
        im = k <= middle ? spectrum[2 * at + 1] : -spectrum[2 * at + 1];
    };
    // The complex inverse of M points multiplies by M; an unscaled filter keeps the factor N of
    // the full-size inverse.
    const double scale = (fft.IsScaledInverse() ? 1.0 : static_cast<double>(fftSize)) / m;
    phasePairSpectrum.SetCount(2 * m);
    foldDirectSpectrum.SetCount(2 * (middle + 1));
    foldMirrorSpectrum.SetCount(2 * (middle + 1));
    for (int32_t k = 0; k < m; ++k)
    {
        double er, ei, or_, oi, lr, li;
        bin(phases[0], k, er, ei);
        bin(phases[1], k, or_, oi);
        bin(phases[2], k, lr, li);
        // Up: even + i odd, the two phases' outputs as the real and imaginary parts.
        phasePairSpectrum[2 * k] = static_cast<float>(scale * (er - oi));
        phasePairSpectrum[2 * k + 1] = static_cast<float>(scale * (ei + or_));
        if (k > middle)
            continue;
        // Down: the even inputs' spectrum is (Z[k] + conj Z[M - k]) / 2, the odd inputs'
        // (Z[k] - conj Z[M - k]) / 2i; weighted by the even and the later odd taps, Z[k] takes
        // (even - i later) / 2 and conj Z[M - k] takes (even + i later) / 2.
        foldDirectSpectrum[2 * k] = static_cast<float>(0.5 * scale * (er + li));
        foldDirectSpectrum[2 * k + 1] = static_cast<float>(0.5 * scale * (ei - lr));
        foldMirrorSpectrum[2 * k] = static_cast<float>(0.5 * scale * (er - li));
        foldMirrorSpectrum[2 * k + 1] = static_cast<float>(0.5 * scale * (ei + lr));
    }
}

bool YFIRFilter::CanResample(int32_t factor) const noexcept
{
    return factor >= 2 && factor == resamplingFactor && !direct && fft.GetSize() == fftSize &&
           phaseFFT.GetSize() == fftSize / factor;
}

void YFIRFilter::OverlapAdd(YFIRFilterState& state, float* block, int32_t count) const noexcept
{
    const float scale = fft.GetScale();
    if (std::fabs(scale - 1.0) >= kUnityTolerance)
        platform::MultiplyByConstantInPlace(scale, block, 2 * count);
    float* outputs = state.outputQueue.Data();
    float* overlap = state.overlap.Data();
    for (int32_t k = 0; k < count; ++k)
        outputs[k] = block[k] + overlap[k];
    platform::CopyFloats(block + count, overlap, count);
}

void YFIRFilter::UpsamplePhasePair(YFIRFilterState& state) noexcept
{
    // The host samples' spectrum (M = N / 2 points) times each phase's spectrum gives that
    // phase's outputs, the even and the odd oversampled samples: as the real and imaginary parts
    // of one complex inverse they come out interleaved, in their order.
    const int32_t m = fftSize / 2;
    const int32_t middle = m / 2;
    float* c = phaseSpectrum.Data();
    phaseFFT.ForwardUnpacked(state.inputQueue.Data(), m, c);
    // All M bins, the ones above M / 2 the conjugates of the bins below it.
    float* bins = work.Data();
    platform::CopyFloats(c, bins, 2 * (middle + 1));
    ConjugateReversed<false>(c + 2 * (middle - 1), bins + 2 * (middle + 1), middle - 1);
    float* product = fullSpectrum.Data();
    YConvolutionKernels::MultiplySpectra(bins, phasePairSpectrum.Data(), product, m);
    float* data = work.Data();
    fft.InverseHalfComplex(product, data);
    OverlapAdd(state, data, m);
}

void YFIRFilter::DownsamplePhasePair(YFIRFilterState& state) noexcept
{
    // The block's samples taken in pairs (even real, odd imaginary) through the complex
    // transform of M = N / 2 points; the kept outputs are the even inputs through the even taps
    // plus the odd inputs through the odd taps, both spectra read from bins k and M - k.
    const int32_t m = fftSize / 2;
    const int32_t middle = m / 2;
    float* z = fullSpectrum.Data();
    fft.ForwardHalfComplex(state.inputQueue.Data(), z);
    // conj Z[M - k] for bins 0 to M / 2 (bin M is bin 0).
    float* mirror = work.Data();
    mirror[0] = z[0];
    mirror[1] = -z[1];
    ConjugateReversed<false>(z + 2 * (m - 1), mirror + 2, middle);
    float* folded = phaseSpectrum.Data();
    YConvolutionKernels::MultiplySpectra(z, foldDirectSpectrum.Data(), folded, middle + 1);
    YConvolutionKernels::MultiplySpectra(mirror, foldMirrorSpectrum.Data(), mirror, middle + 1);
    platform::AddInPlace(mirror, folded, 2 * (middle + 1));
    float* decimated = phaseWork.Data();
    phaseFFT.InverseUnpacked(folded, decimated);
    OverlapAdd(state, decimated, middle);
}

void YFIRFilter::UpsampleBlock(YFIRFilterState& state) noexcept
{
    if (state.resampling == 2 && phasePairSpectrum.Count() == fftSize)
    {
        UpsamplePhasePair(state);
        return;
    }
    // The spectrum of the zero-stuffed block repeats the spectrum of the block's host samples
    // factor times: bin k of the full transform is bin k mod M of the M-point one (M = N / factor),
    // mirrored and conjugated above M / 2.
    const int32_t factor = state.resampling;
    const int32_t phaseSize = fftSize / factor;
    float* c = phaseSpectrum.Data();
    // The queue holds the block's host samples and the zeros after them.
    phaseFFT.ForwardUnpacked(state.inputQueue.Data(), phaseSize, c);
    const float* h = kernelSpectrum.Data();
    float* z = fullSpectrum.Data();
    const int32_t half = fftSize / 2;
    const int32_t middle = phaseSize / 2;
    // All M bins of the short transform, in the work buffer (2 M <= N values) until the inverse
    // overwrites it: bins up to M / 2 as they are, the ones after them mirrored and conjugated.
    float* period = work.Data();
    platform::CopyFloats(c, period, 2 * (middle + 1));
    // Bin r above M / 2 is the conjugate of bin M - r.
    ConjugateReversed<false>(c + 2 * (phaseSize - middle - 1), period + 2 * (middle + 1), phaseSize - middle - 1);
    // Half the FFT size is a multiple of M, so each run of M bins starts at bin 0 of the period.
    for (int32_t base = 0; base <= half; base += phaseSize)
    {
        const int32_t bins = std::min(phaseSize, half + 1 - base);
        YConvolutionKernels::MultiplySpectra(period, h + 2 * base, z + 2 * base, bins);
    }
    float* data = work.Data();
    fft.InverseUnpacked(z, data);
    OverlapAdd(state, data, fftSize / 2);
}

void YFIRFilter::DownsampleBlock(YFIRFilterState& state) noexcept
{
    if (state.resampling == -2 && phasePairSpectrum.Count() == fftSize)
    {
        DownsamplePhasePair(state);
        return;
    }
    // Only every factor-th output is kept: folding the product spectrum onto M = N / factor bins
    // (the sum of its bins k, k + M, k + 2M ...) and transforming back with M points gives exactly
    // those outputs.
    const int32_t factor = -state.resampling;
    const int32_t half = fftSize / 2;
    const int32_t phaseSize = fftSize / factor;
    float* z = fullSpectrum.Data();
    fft.ForwardUnpacked(state.inputQueue.Data(), fftSize, z);
    YConvolutionKernels::MultiplySpectra(z, kernelSpectrum.Data(), z, half + 1);
    // Bins 0 to N / 2 of the full spectrum are z; bin N / 2 + t above them is the conjugate of
    // z's bin N / 2 - t. Half the FFT size is a multiple of M, so both runs fold from bin 0 of M.
    float* folded = phaseSpectrum.Data();
    const int32_t middle = phaseSize / 2;
    platform::ZeroFloats(folded, phaseSize + 2);
    for (int32_t base = 0; base <= half; base += phaseSize)
    {
        const int32_t last = std::min(middle, half - base);
        platform::AddInPlace(z + 2 * base, folded, 2 * (last + 1));
    }
    for (int32_t base = 0; base < half; base += phaseSize)
    {
        // Bin r of the fold takes the conjugate of z's bin N / 2 - (base + r).
        const int32_t first = base == 0 ? 1 : 0;
        ConjugateReversed<true>(z + 2 * (half - base - first), folded + 2 * first, middle + 1 - first);
    }
    float* decimated = phaseWork.Data();
    phaseFFT.InverseUnpacked(folded, decimated);
    OverlapAdd(state, decimated, phaseSize / 2);
}

void YFIRFilter::ProcessUpsampling(YFIRFilterState& state, const float* input, int32_t count, int32_t factor,
                                   float gain, float* output)
{
    if (count <= 0)
        return;
    if (!CanResample(factor))
    {
        platform::ZeroFloats(output, count * factor);
        return;
    }
    LayOutFor(state, factor);
    if (state.reset)
    {
        ResetState(state);
        state.reset = false;
    }
    const int32_t half = fftSize / 2;
    const int32_t hostBlock = half / factor;
    float* queue = state.inputQueue.Data();
    // fill counts oversampled samples and stays a multiple of the factor.
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min(hostBlock - state.fill / factor, count - done);
        platform::MultiplyByConstant(input + done, gain, queue + state.fill / factor, n);
        platform::CopyFloats(state.outputQueue.Data() + state.fill, output + done * factor, n * factor);
        state.fill += n * factor;
        done += n;
        if (state.fill == half)
        {
            UpsampleBlock(state);
            state.fill = 0;
        }
    }
}

void YFIRFilter::ProcessDownsampling(YFIRFilterState& state, const float* input, int32_t count, int32_t factor,
                                     float* output, bool add)
{
    if (count <= 0)
        return;
    if (!CanResample(factor))
    {
        if (!add)
            platform::ZeroFloats(output, count);
        return;
    }
    LayOutFor(state, -factor);
    if (state.reset)
    {
        ResetState(state);
        state.reset = false;
    }
    const int32_t half = fftSize / 2;
    float* queue = state.inputQueue.Data();
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min((half - state.fill) / factor, count - done);
        platform::CopyFloats(input + done * factor, queue + state.fill, n * factor);
        const float* outputs = state.outputQueue.Data() + state.fill / factor;
        if (add)
            platform::AddInPlace(outputs, output + done, n);
        else
            platform::CopyFloats(outputs, output + done, n);
        state.fill += n * factor;
        done += n;
        if (state.fill == half)
        {
            DownsampleBlock(state);
            state.fill = 0;
        }
    }
}

void YFIRFilter::ConvolveBlock(YFIRFilterState& state) noexcept
{
    const int32_t half = fftSize / 2;
    float* data = work.Data();
    fft.ConvolveBlock(state.inputQueue.Data(), fftSize, kernelSpectrum.Data(), data);
    OverlapAdd(state, data, half);
}

void YFIRFilter::ConvolveQueued(YFIRFilterState& state, const float* input, float* output, int32_t count) noexcept
{
    const int32_t history = state.historySamples;
    const int32_t taps = reversedTaps.Count();
    const int32_t capacity = state.inputQueue.Count();
    float* queue = state.inputQueue.Data();
    for (int32_t done = 0; done < count;)
    {
        if (state.fill == capacity)
        {
            platform::MoveFloats(queue + capacity - history, queue, history);
            state.fill = history;
        }
        const int32_t n = std::min(count - done, capacity - state.fill);
        platform::CopyFloats(input + done, queue + state.fill, n);
        // Output i reads the inputs half an FFT and more before it.
        YConvolutionKernels::DirectConvolve(reversedTaps.Data(), taps, queue + state.fill - state.blockSamples,
                                            output + done, n);
        state.fill += n;
        done += n;
    }
}

void YFIRFilter::ConvolveDirectly(YFIRFilterState& state, const float* input, float* output, int32_t count) noexcept
{
    // Output n is the convolution at input n - half an FFT: the delay the FFT path has, so both
    // paths give the same output. The queue holds the inputs that delay and the taps reach back
    // to, zeros after a reset.
    const int32_t history = state.historySamples;
    if (count <= history || Overlap(input, output, count))
    {
        // Every output through the queue, which also lets the output be the input.
        ConvolveQueued(state, input, output, count);
    }
    else
    {
        // Outputs whose inputs all lie in this call read them where they are; only the first ones
        // reach back into the queue (whole groups of the direct kernel, so that the rest starts on
        // one and a block costs as many groups as one call over it would), and only the last
        // inputs are kept for the next call.
        const int32_t group =
            GetInstructionSetLevel() > kInstructionSetAVX2 ? kDirectGroupSamplesAVX512 : kDirectGroupSamples;
        const int32_t head = std::min(count, (history + group - 1) / group * group);
        ConvolveQueued(state, input, output, head);
        YConvolutionKernels::DirectConvolve(reversedTaps.Data(), reversedTaps.Count(),
                                            input + head - state.blockSamples, output + head, count - head);
        platform::CopyFloats(input + count - history, state.inputQueue.Data(), history);
        state.fill = history;
    }
    const float scale = fft.GetScale();
    if (std::fabs(scale - 1.0) >= kUnityTolerance)
        platform::MultiplyByConstantInPlace(scale, output, count);
}

void YFIRFilter::Process(YFIRFilterState& state, const float* input, float* output, int32_t count)
{
    if (count <= 0)
        return;
    if (fftSize < 2 || fft.GetSize() != fftSize)
    {
        platform::ZeroFloats(output, count);
        return;
    }
    const int32_t half = fftSize / 2;
    if (state.blockSamples != half || state.resampling != 0 ||
        state.historySamples != (direct ? DirectHistory() : 0) ||
        state.inputQueue.Count() != (direct ? DirectQueueCapacity(state.historySamples) : fftSize))
        PrepareState(state);
    if (state.reset)
    {
        // Half an FFT of zeros goes out before the first filtered sample: the block delay (on
        // the direct path, a history of zeros).
        ResetState(state);
        state.reset = false;
        if (direct)
            state.fill = state.historySamples;
    }
    if (direct)
    {
        ConvolveDirectly(state, input, output, count);
        return;
    }

    float* queue = state.inputQueue.Data();
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min(half - state.fill, count - done);
        // Input first: in place, the output overwrites the samples just queued.
        platform::CopyFloats(input + done, queue + state.fill, n);
        platform::CopyFloats(state.outputQueue.Data() + state.fill, output + done, n);
        state.fill += n;
        done += n;
        if (state.fill == half)
        {
            ConvolveBlock(state);
            state.fill = 0;
        }
    }
}

} // namespace corvale
