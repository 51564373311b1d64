#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YPitchDetectionSettings.h"

#include <cstdint>

namespace corvale
{

// Per-bin magnitudes and phase-vocoder frequency estimates of the frames of an overlapped FFT
// analyser, and the pitch selection that picks one frequency per frame. A plain member of the
// pitch detector, pitch follower, sample analysis and spectral pitch shifter: Setup and the
// Update calls run on their set-up path, the frame calls on the audio or analysis thread, where
// nothing allocates. The owner serialises both.
class YFFTSpectrum
{
public:
    YFFTSpectrum() noexcept : fft(true, 1.0f) {}

    // Stores size, rate and overlap, derives the hop and bin geometry, sizes the per-bin arrays
    // to N/2, prepares the transform of the autocorrelation seed and clears the carried state; with
    // a rate of at least 1 also refreshes the average frames, smoothing and bin range. Allocates.
    void Setup(double overlapFraction, double rate, int32_t size);
    // Recomputes the frames the stability test waits from the averaging time.
    void UpdateAverageFrames() noexcept;
    // Recomputes the smoothing range (decades per confirmation) from the smoothness.
    void UpdateSmoothing() noexcept;
    // Recomputes the first and last analysed bin from the minimum and maximum frequency.
    void UpdateBinRange() noexcept;
    // Copies the tuner settings' range and mode in and refreshes the bin range, and their
    // stabilisation into the averaging time, refreshing the average frames when it moved.
    void ApplyPitchSettings(const YPitchDetectionSettings& settings) noexcept;

    // Phases, frequency estimates for bins first .. min(end, N/2) - 1, magnitudes and product
    // levels of one packed spectrum of N values. Audio thread.
    void AnalyzeFrame(const float* spectrum, int32_t first, int32_t end) noexcept;

    // The per-frame pitch decision after AnalyzeFrame. Audio thread.
    void SelectPitch() noexcept;
    // Hill-climbs the magnitudes from the last peak bin within first .. last.
    int32_t WalkToPeak(int32_t first, int32_t last) noexcept;
    // The global peak refined by harmonic products and octave correction; -1 for none.
    int32_t PickPeak() noexcept;
    // Takes the harmonic median around bin, smooths and publishes it.
    void ConfirmPitch(int32_t bin) noexcept;

    // Runs the autocorrelation period search on a raw frame and stores its bin as the seed of the
    // next walk, unless that bin already lies at 500 Hz or above. Audio thread.
    void SeedFromAutocorrelation(int32_t n, const float* samples) noexcept;

    // Settings; each takes effect at the Update call named beside it.
    void SetMinimumFrequency(double hz) noexcept { minimumFrequency = hz; }   // UpdateBinRange
    void SetMaximumFrequency(double hz) noexcept { maximumFrequency = hz; }   // UpdateBinRange
    void SetAveragingTime(double seconds) noexcept { averagingTime = seconds; } // UpdateAverageFrames
    void SetSmoothness(double value) noexcept { smoothness = value; }         // UpdateSmoothing
    void SetMode(int32_t value) noexcept { mode = value; }
    void SetLevelThreshold(double value) noexcept { levelThreshold = value; }
    void SetProductLevels(int32_t levels) noexcept { productLevels = levels; }
    // Sizes the confirmation's harmonic list, so call it from the set-up path.
    void SetHarmonics(int32_t count);
    void SetSeeded(bool value) noexcept { seeded = value; }
    void SetLastPeakBin(int32_t bin) noexcept { lastPeakBin = bin; }

    int32_t GetSize() const noexcept { return size; }
    double GetSampleRate() const noexcept { return sampleRate; }
    double GetOverlap() const noexcept { return overlap; }
    int32_t GetOverlapCount() const noexcept { return overlapCount; }
    int32_t GetHop() const noexcept { return size - overlapCount; }
    double GetPhaseAdvance() const noexcept { return phaseAdvance; }
    double GetBinWidth() const noexcept { return binWidth; }
    double GetInverseBinWidth() const noexcept { return inverseBinWidth; }
    int32_t GetFirstBin() const noexcept { return firstBin; }
    int32_t GetLastBin() const noexcept { return lastBin; }
    int32_t GetLastPeakBin() const noexcept { return lastPeakBin; }
    bool IsSeeded() const noexcept { return seeded; }
    double GetMinimumFrequency() const noexcept { return minimumFrequency; }
    double GetMaximumFrequency() const noexcept { return maximumFrequency; }
    double GetAveragingTime() const noexcept { return averagingTime; }
    double GetSmoothness() const noexcept { return smoothness; }
    double GetLevelThreshold() const noexcept { return levelThreshold; }
    int32_t GetAverageFrames() const noexcept { return averageFrames; }
    bool IsSmoothing() const noexcept { return smoothing; }
    double GetSmoothingRange() const noexcept { return smoothingRange; }
    int32_t GetMode() const noexcept { return mode; }
    int32_t GetHarmonics() const noexcept { return harmonics; }
    float GetMaximumMagnitude() const noexcept { return maximumMagnitude; }
    double GetHeldFrequency() const noexcept { return heldFrequency; }
    int32_t GetHoldCounter() const noexcept { return holdCounter; }
    // The published result: -1 and -1.0 until the first confirmation.
    int32_t GetDetectedBin() const noexcept { return detectedBin; }
    double GetDetectedFrequency() const noexcept { return detectedFrequency; }

    // The N/2 per-bin results of the last frame.
    const float* GetMagnitudes() const noexcept { return magnitudes.Data(); }
    const float* GetPhases() const noexcept { return phases.Data(); }
    const double* GetFrequencies() const noexcept { return frequencies.Data(); }
    float* GetMagnitudes() noexcept { return magnitudes.Data(); }
    double* GetFrequencies() noexcept { return frequencies.Data(); }

    YFFT& GetFFT() noexcept { return fft; }

    // Wraps a phase difference into [-pi, pi] by whole turns.
    static double WrapPhase(double d) noexcept;

private:
    int32_t size = 0;
    double overlap = 0.875;
    int32_t overlapCount = 0;
    double sampleRate = 0.0;
    int32_t firstBin = 0;
    int32_t lastBin = 0;
    double phaseAdvance = 0.0;
    double binWidth = 0.0;
    double inverseBinWidth = 0.0;
    int32_t lastPeakBin = -1;
    YFFT fft;
    bool seeded = false;
    YArray<float, 0, YHeapKind::Aligned32> magnitudes;
    YArray<float, 0, YHeapKind::Aligned32> phases;
    YArray<float, 0, YHeapKind::Aligned32> work;
    YArray<double, 0, YHeapKind::Aligned32> frequencies;
    YArray<double, 0, YHeapKind::Aligned32> previousPhases;
    // The autocorrelation seed's work area for a frame of size samples, sized by Setup.
    YArray<float, 0, YHeapKind::Aligned32> autocorrelation;
    float maximumMagnitude = 0.0f;
    double heldFrequency = 0.0;
    double averagingTime = 0.0;
    int32_t averageFrames = 0;
    int32_t holdCounter = 0;
    double smoothness = 1.0;
    double smoothingRange = 0.0;
    bool smoothing = false;
    int32_t mode = YPitchDetectionSettings::kModeRobust;
    double levelThreshold = -1.0;
    double minimumFrequency = 20.0;
    double maximumFrequency = 1000.0;
    int32_t detectedBin = -1;
    double detectedFrequency = -1.0;
    int32_t harmonics = 0;
    int32_t productLevels = 0;
    // The confirmation's list of harmonic estimates, sized by SetHarmonics.
    YArray<double, 8> harmonicList;
};

// An FFT analyser that frames and transforms a signal and hands each frame to its YFFTSpectrum:
// the raw frame seeds the pitch search, the spectrum is analysed and a pitch selected. Owned by
// the pitch detector and pitch follower; Setup on the set-up path, Push on the audio or analysis
// thread.
class YFFTSpectrumAnalyzer : public YFFTFrameBuffer
{
public:
    YFFTSpectrumAnalyzer() noexcept { overlap = 0.875; }

    // The framer's set-up, then, at a stored rate of at least 1, the spectrum's for the same size
    // and overlap and a reset of the framer's history.
    void Setup() override;
    // Stores the rate; takes effect at the next Setup.
    void SetSampleRate(double rate) noexcept { sampleRate = rate; }
    double GetSampleRate() const noexcept { return sampleRate; }

    YFFTSpectrum& GetSpectrum() noexcept { return spectrum; }
    const YFFTSpectrum& GetSpectrum() const noexcept { return spectrum; }

protected:
    void ProcessFrame(int32_t count, const float* frame) override;
    void ProcessSpectrum(int32_t count, const float* data) override;

private:
    YFFTSpectrum spectrum;
    double sampleRate = 48000.0;
};

} // namespace corvale
