#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTSpectrum.h"

#include <cstdint>

namespace corvale
{

// The synthesis phases of a phase-vocoder resynthesis carried from frame to frame, with the
// pending phase reset after silence. Owned by a spectral pitch shifter; Reset on the set-up path.
struct YPhaseState
{
    // Sizes the phases to fftSize / 2, zeroes them and clears both flags. Allocates.
    void Reset(int32_t fftSize);

    YArray<double, 0, YHeapKind::Aligned32> phases;
    bool resetPending = false;
    bool copyMode = false;
};

// Finds the bins in 2 .. n - 3 that rise above their two neighbours on each side (at most
// maxPeaks, ascending) and, with bounds, the region each peak owns: peak i owns bounds[i] ..
// bounds[i + 1] - 1, split at the lowest magnitude between neighbouring peaks. bounds needs room
// for count + 1 values. Any thread.
int32_t FindSpectrumPeaks(const float* mag, int32_t n, int32_t* peaks, int32_t* bounds, int32_t maxPeaks) noexcept;
// A smooth spectral envelope of n magnitudes: three backward-forward one-pole passes whose width
// follows the rate. Only its ratios are meaningful. Any thread.
void SmoothSpectrumEnvelope(const float* mag, float* envelope, int32_t n, double rate) noexcept;

// Shifts the pitch of a signal in the frequency domain: peak-locked phase-vocoder resynthesis
// with optional formant preservation. The reverb's pitch node keeps one per channel; it sets the
// ratio, formant controls and flags, calls SetSampleRate on its set-up path and Process on the
// audio thread, which allocates nothing. Output lags input by one frame.
class YSpectralPitchShifter : public YSpectralProcessor
{
public:
    YSpectralPitchShifter();
    ~YSpectralPitchShifter() override = default;

    // The framer's reset, then the spectrum and per-bin arrays for the current size.
    void Reset() override;
    // The framer's set-up, then the spectrum for the new rate. Allocates.
    virtual void SetSampleRate(double rate);
    // Sets the spectrum up and sizes the N/2 arrays and synthesis phases. Allocates.
    void SetupSpectrum(double overlapFraction, double rate, int32_t fftSize);

    void SetPitchRatio(double ratio) noexcept { pitchRatio = ratio; }
    // Formant amount 0 lets the envelope move with the partials, 1 keeps it in place.
    void SetFormantAmount(double amount) noexcept { formantAmount = amount; }
    // Scales where the envelope is read.
    void SetFormantShift(double shift) noexcept { formantShift = shift; }
    void SetPitchAware(bool enabled) noexcept { pitchAware = enabled; }
    void SetKeepBelow(bool enabled) noexcept { keepBelow = enabled; }
    void SetDropBelow(bool enabled) noexcept { dropBelow = enabled; }

    double GetPitchRatio() const noexcept { return pitchRatio; }
    double GetFormantAmount() const noexcept { return formantAmount; }
    double GetFormantShift() const noexcept { return formantShift; }
    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetPeakCount() const noexcept { return peakCount; }
    const int32_t* GetPeaks() const noexcept { return peaks.Data(); }
    YFFTSpectrum& GetSpectrum() noexcept { return spectrum; }
    YPhaseState& GetPhaseState() noexcept { return phaseState; }

protected:
    void ProcessFrame(int32_t count, const float* frame) override;
    void ProcessSpectrum(int32_t count, float* data) override;
    // Zeroes n values of the spectrum before the synthesis adds into it.
    virtual void ClearSpectrum(int32_t n, float* data) noexcept;
    // Called after the synthesis with the finished spectrum.
    virtual void AfterSynthesis(int32_t n, float* data) noexcept;
    // Adds the shifted partials of the analysed frame into the spectrum.
    virtual void Synthesize(float* data) noexcept;

private:
    void ShiftPeaks(bool preserveFormants) noexcept;
    void ShiftRegion(int32_t k, int32_t lo, int32_t hi, double ratio, bool compress, bool preserveFormants,
                     double* target) noexcept;
    void BuildSpectrum(float* data) noexcept;

    YFFTSpectrum spectrum;
    YArray<float, 0, YHeapKind::Aligned32> envelope;
    YArray<double, 0, YHeapKind::Aligned32> outputMagnitudes;
    YArray<double, 0, YHeapKind::Aligned32> cosines;
    YArray<double, 0, YHeapKind::Aligned32> sines;
    YArray<double, 0, YHeapKind::Aligned32> phaseCopy;
    int32_t peakCount = 0;
    YArray<int32_t, 0, YHeapKind::Aligned32> peaks;
    YArray<int32_t, 0, YHeapKind::Aligned32> bounds;
    bool pitchAware = false;
    bool keepBelow = true;
    bool dropBelow = false;
    YPhaseState phaseState;
    double pitchRatio = 1.0;
    double formantAmount = 1.0;
    double formantShift = 1.0;
    double sampleRate = 48000.0;
};

} // namespace corvale
