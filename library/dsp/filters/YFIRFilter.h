#pragma once

#include "dsp/spectral/YFFT.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/spectral/YSignalWindow.h"

#include <cstdint>

namespace corvale
{

// The convolution state of one channel through one YFIRFilter: the input queue (half an FFT of
// samples being collected, followed by the zeros that pad them to the transform, which is then
// taken straight from the queue; for direct convolution the last half FFT + taps - 1 inputs and room
// for the next ones), the output queue (the outputs of the last finished block, handed out while
// the next block is collected; empty for direct convolution), the overlap tail of the last block
// and the reset flag that primes the output with half an FFT of zeros. Owned by the channel;
// sized by YFIRFilter::PrepareState on the set-up path, used on the audio thread.
struct YFIRFilterState
{
    YFloatArray inputQueue;
    YFloatArray outputQueue;
    YFloatArray overlap;
    // Samples collected in the input queue (and taken from the output queue) in this block; for
    // direct convolution the samples the input queue holds.
    int32_t fill = 0;
    // Half the FFT size the queues are laid out for; 0 before the first PrepareState.
    int32_t blockSamples = 0;
    // Past inputs the direct path keeps (half FFT + taps - 1), else 0.
    int32_t historySamples = 0;
    // The layout's use: 0 for Process, the factor for ProcessUpsampling (the input queue holds
    // the host samples, the output queue the oversampled outputs), minus the factor for
    // ProcessDownsampling (the input queue holds the oversampled inputs, the output queue and the
    // overlap only every factor-th value).
    int32_t resampling = 0;
    bool reset = true;
};

// A linear-phase FIR filter run by block convolution in blocks of half the FFT size: the
// oversampler's anti-imaging and anti-aliasing low-pass and the linear-phase crossover bands. Long
// kernels are convolved by FFT (overlap-add), short ones directly, where that is faster; both give
// the same output and delay. The design (DesignLowPass, ApplyWindow, UpdateSpectrum) allocates and
// plans the FFT and runs on the owner's set-up path; Process runs on the audio thread and
// allocates nothing once the state is prepared. One filter serves any number of channels, each
// with its own state, one channel at a time.
class YFIRFilter
{
public:
    YFIRFilter();

    // Designs an ideal low-pass of cutoffHz at sampleRateHz on length | 1 taps (odd), centred on
    // the middle tap: tap c = 2 cutoff / rate, taps c +- k = sin(2 pi cutoff k / rate) / (pi k).
    // A positive lengthLimitFrequency shortens the filled (effective) length to
    // trunc(180 rate / (14.357078426905355 lengthLimitFrequency)) | 1 taps when that is shorter;
    // the taps outside it are 0. With applyWindow the effective taps are shaped by a Kaiser window
    // whose attenuation is the window's setting. Call UpdateSpectrum before processing.
    void DesignLowPass(double cutoffHz, double sampleRateHz, int32_t length, double lengthLimitFrequency,
                       bool applyWindow);
    // Resizes the kernel: growing keeps the taps and clears the new ones, shrinking keeps the
    // first taps.
    void SetKernelSize(int32_t size);
    // Multiplies the effective taps, centred in the kernel, by a window of the type over the
    // effective length (rebuilt when its length or type differ).
    void ApplyWindow(int32_t windowType);
    // Sets the FFT size to the power of two at or above 2 x kernel size - 2 (at least 2),
    // transforms the zero-padded kernel once, chooses direct convolution for a kernel of at most
    // GetDirectTapLimit() taps (unless not allowed) and sizes the block work buffer. Throws YException when the FFT
    // cannot be set up; the filter keeps its previous spectrum then.
    void UpdateSpectrum();
    // The same; the name the oversampler's design uses.
    void PrepareConvolution() { UpdateSpectrum(); }
    // Whether UpdateSpectrum may choose direct convolution for a short kernel (the default).
    // Without it every kernel runs through the FFT blocks, which give the same output and delay;
    // the benchmark times that path beside the direct one.
    void AllowDirectConvolution(bool allowed) noexcept { directAllowed = allowed; }

    // Lays a state out for this filter's FFT size (allocates; the set-up path) and resets it: for
    // Process, or with a resampling use (see YFIRFilterState::resampling) for that path.
    void PrepareState(YFIRFilterState& state, int32_t resampling = 0) const;
    // Empties the queues, zeroes the overlap and sets the reset flag, keeping the storage.
    static void ResetState(YFIRFilterState& state) noexcept;

    // Filters count samples (input and output may be the same buffer). The output is the input
    // convolved with the kernel and delayed by a further half FFT: each pass delays by
    // GetLatencySamples(). A state laid out for another FFT size is laid out again and reset
    // (which allocates). Without a spectrum (before UpdateSpectrum) the output is silence.
    void Process(YFIRFilterState& state, const float* input, float* output, int32_t count);

    // Prepares the resampling paths for a factor, a power of two up to half the FFT size: the
    // FFT of the FFT size / factor that stands for the zeros of the up-sampled signal and the
    // discarded samples of the down-sampled one. Plans and allocates: the set-up path, after
    // UpdateSpectrum. Any other factor, or a filter that convolves directly, leaves the
    // resampling paths unprepared.
    void PrepareResampling(int32_t factor);
    // Whether PrepareResampling prepared the paths for this factor (for the current spectrum).
    bool CanResample(int32_t factor) const noexcept;
    // The output of Process for the input stuffed with zeros to factor times its rate (each
    // sample times gain, then factor - 1 zeros): count x factor samples of output, computed
    // without transforming the zeros. Needs CanResample(factor); the state is laid out for it
    // on demand (allocates) and serves only this direction. Audio thread.
    void ProcessUpsampling(YFIRFilterState& state, const float* input, int32_t count, int32_t factor, float gain,
                           float* output);
    // Every factor-th output of Process (the first of each group) over count x factor samples of
    // input: count samples, written or, with add, added to output, computed without the
    // discarded ones. Needs CanResample(factor); the state as above. Audio thread.
    void ProcessDownsampling(YFIRFilterState& state, const float* input, int32_t count, int32_t factor,
                             float* output, bool add);

    const float* GetKernel() const noexcept { return kernel.Data(); }
    // The taps for a design of the owner's own; UpdateSpectrum makes them take effect.
    float* EditKernel() noexcept { return kernel.Data(); }
    int32_t GetKernelSize() const noexcept { return kernel.Count(); }
    int32_t GetEffectiveLength() const noexcept { return effectiveLength; }
    int32_t GetFFTSize() const noexcept { return fftSize; }
    const float* GetSpectrum() const noexcept { return spectrum.Data(); }
    YSignalWindow& GetWindow() noexcept { return window; }
    const YSignalWindow& GetWindow() const noexcept { return window; }
    YFFT& GetFFT() noexcept { return fft; }
    // FFT size / 2 + (kernel size - 1) / 2: the delay of one pass for a kernel centred in its taps.
    int32_t GetLatencySamples() const noexcept;
    // Whether the last UpdateSpectrum chose direct convolution.
    bool IsDirect() const noexcept { return direct; }
    // The longest kernel convolved directly on this processor: below it direct convolution is
    // faster than the FFT blocks.
    static int32_t GetDirectTapLimit() noexcept;

    // 180 / 14.357078426905355: the length limit covers about 12.54 periods of its frequency.
    static constexpr double kLengthLimitPeriods = 14.357078426905355;
    // The window a new filter starts with and the attenuation of its Kaiser shape.
    static constexpr double kDefaultWindowAttenuationDb = 170.0;

private:
    // Turns the full input queue into the next block of outputs by FFT. Audio thread.
    void ConvolveBlock(YFIRFilterState& state) noexcept;
    // Filters count samples by direct convolution, delayed by reading the inputs half an FFT
    // back. Audio thread.
    void ConvolveDirectly(YFIRFilterState& state, const float* input, float* output, int32_t count) noexcept;
    // The same for samples that pass through the input queue. Audio thread.
    void ConvolveQueued(YFIRFilterState& state, const float* input, float* output, int32_t count) noexcept;
    // The inputs the direct path reaches back to: half an FFT of delay and taps - 1.
    int32_t DirectHistory() const noexcept { return fftSize / 2 + reversedTaps.Count() - 1; }
    // Lays the state out for a use (see YFIRFilterState::resampling) unless it is already.
    void LayOutFor(YFIRFilterState& state, int32_t resampling) const;
    // One block of each resampling path. Audio thread.
    void UpsampleBlock(YFIRFilterState& state) noexcept;
    void DownsampleBlock(YFIRFilterState& state) noexcept;
    // The same blocks for factor 2 through the kernel's phases. Audio thread.
    void UpsamplePhasePair(YFIRFilterState& state) noexcept;
    void DownsamplePhasePair(YFIRFilterState& state) noexcept;
    // Computes the phase spectra of factor 2 (set-up path, after the resampling FFT is set up).
    void PreparePhasePair();
    // Applies the output gain of the FFT to the block's 2 x count values, adds the first half to
    // the overlap into the output queue and keeps the second half as the next overlap. Audio
    // thread.
    void OverlapAdd(YFIRFilterState& state, float* block, int32_t count) const noexcept;

    YFloatArray kernel;
    int32_t effectiveLength = 0;
    YSignalWindow window;
    YFloatArray spectrum;
    int32_t fftSize = 0;
    YFFT fft;
    // The kernel's spectrum in FFTW's layout, divided by the FFT size when the inverse is scaled:
    // what the FFT path multiplies by.
    YFloatArray kernelSpectrum;
    // The block buffer of the FFT path, sized by UpdateSpectrum.
    YFloatArray work;
    // The kernel back to front, as the direct path reads it.
    YFloatArray reversedTaps;
    bool direct = false;
    bool directAllowed = true;
    // The resampling paths: their factor (0 when unprepared), the FFT of fftSize / factor points
    // and its buffers (values of that size and a spectrum in FFTW's layout), and a spectrum of the
    // full size.
    int32_t resamplingFactor = 0;
    YFFT phaseFFT;
    YFloatArray phaseWork;
    YFloatArray phaseSpectrum;
    YFloatArray fullSpectrum;
    // Factor 2 runs on the kernel's two phases (even and odd taps) through the complex transform
    // of N/2 points that underlies the real one of N: the up-sampled block is the two phases'
    // outputs interleaved, the down-sampled one the sum of both phases' products with the even
    // and the odd inputs. For up-sampling the spectra of the phases as one complex spectrum
    // (even + i odd, N/2 bins); for down-sampling the weights of bin k and of the mirrored bin
    // N/2 - k (N/4 + 1 bins each). Empty for other factors.
    YFloatArray phasePairSpectrum;
    YFloatArray foldDirectSpectrum;
    YFloatArray foldMirrorSpectrum;
};

} // namespace corvale
