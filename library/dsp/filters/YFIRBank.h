#pragma once

#include "dsp/spectral/YFFT.h"
#include "dsp/filters/YFIRFilter.h"
#include "dsp/filters/YIIRCrossover.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The linear-phase crossover: one FIR filter per band, all centred on tap N / 2 of their kernels
// and convolved through FFT blocks of 2N, so that every band leaves with the same delay of
// 3N / 2 samples and the bands add up to the input (windowed-sinc designs, within 1e-3 of full
// scale: a band between two points is one low-pass times the complement of the other, which
// nest only as far as the windowed kernels allow) or keep the magnitudes
// of the IIR crossover without its phase (designs from the IIR crossover). Designing allocates
// and plans transforms: the owner's set-up path or a worker thread, never the audio thread.
class YFIRBank
{
public:
    // "Linear-phase" (hybrid off) and "Hybrid" (each crossover kernel shortened to about 12.5
    // periods of its frequency): low-passes of N / 2 + 1 taps at the bandCount - 1 frequencies
    // (Hz), Kaiser-windowed; the first band is the first low-pass, the last the complement of the
    // last low-pass, every band between the low-pass of its upper point times the complement of
    // its lower point. N is a power of two of at least 4.
    void DesignWindowedSinc(int32_t bandCount, const double* frequencies, double sampleRate, int32_t n, bool hybrid);
    // "Analog LP": each band's kernel is the zero-phase form of the first N samples of the IIR
    // crossover's band response (without its all-passes), centred on tap N / 2. The crossover
    // must be designed for the same band count, with a slope of 2 or more.
    void DesignFromIIR(int32_t bandCount, YIIRCrossover& crossover, int32_t n);

    int32_t GetBandCount() const noexcept { return bandCount; }
    int32_t GetFilterCount() const noexcept { return int32_t(filters.size()); }
    YFIRFilter& GetFilter(int32_t band) noexcept { return *filters[size_t(band)]; }
    const YFIRFilter& GetFilter(int32_t band) const noexcept { return *filters[size_t(band)]; }
    // (kernel size + FFT size) / 2 of the first filter: 3N / 2; 0 without filters.
    int32_t GetLatency() const noexcept;
    // The FFT size the filters convolve with (2N); 0 before a design.
    int32_t GetFFTSize() const noexcept { return filters.empty() ? 0 : filters[0]->GetFFTSize(); }

private:
    void SetFilterCount(int32_t count);

    int32_t bandCount = 0;
    std::vector<std::unique_ptr<YFIRFilter>> filters;
    // The transform of the IIR design's impulse responses (N points) and the plain low-passes of
    // the windowed-sinc design.
    YFFT fft;
    std::vector<std::vector<float>> lowPasses;
    YIIRCrossoverState iirState;
};

// The convolution states of one channel: one per band of the bank.
class YFIRBankState
{
public:
    // Appends fresh states (reset, laid out later) up to count; a smaller count removes the
    // surplus only with shrink.
    void SetCount(int32_t count, bool shrink);
    // Lays every state out for the bank's filters and resets it (allocates: the set-up path), so
    // that the audio thread never lays one out: a state laid out for another FFT size is laid out
    // again here, before use.
    void Prepare(const YFIRBank& bank);
    // Resets every state (queues emptied, overlap zeroed, output primed again), keeping storage.
    void Reset() noexcept;

    int32_t GetCount() const noexcept { return int32_t(states.size()); }
    YFIRFilterState& GetState(int32_t band) noexcept { return *states[size_t(band)]; }

private:
    std::vector<std::unique_ptr<YFIRFilterState>> states;
};

} // namespace corvale
