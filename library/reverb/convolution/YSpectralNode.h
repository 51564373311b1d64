#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFT.h"
#include "reverb/nodes/YAlgorithmNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The per-bin rates of "spectral", one record per bin, shared by all channels: per-frame factors
// of the smoothed magnitude while it rises (attack) and falls (release), and of the held peak.
struct YSpectralBinCoefficients
{
    double attack = 0.0;
    double release = 0.0;
    double hold = 0.0;
};

// One channel's short-time Fourier processor of "spectral" (overlap 0.75, the processor's window
// and scaling): every frame it holds each bin's power with a decaying peak, smooths the bin's
// magnitude and rebuilds the bin with that magnitude and a random phase. Its node sizes it on the
// set-up path; Process runs on the audio thread and allocates nothing.
class YSpectralNodeWorker : public YSpectralProcessor
{
public:
    // Sizes the bin states and work blocks for the current frame size and zeroes the states; the
    // coefficients are the node's and must outlive the worker. Set-up path.
    void SizeBins(const YArray<YSpectralBinCoefficients, 0, YHeapKind::Aligned32>* binCoefficients);
    // Zeroes the held peaks and smoothed magnitudes and starts the phases' sequence again.
    void ClearBins() noexcept;
    // The start of the random phases' sequence (48 bits kept), from the next ClearBins on.
    void SetPhaseSeed(uint64_t seed) noexcept;

    // A bin's held peak (power) and smoothed magnitude, for inspection.
    double GetPeak(int32_t bin) const noexcept { return bins[bin].peak; }
    double GetSmoothed(int32_t bin) const noexcept { return bins[bin].smooth; }

protected:
    void ProcessSpectrum(int32_t count, float* spectrum) override;

private:
    struct BinState
    {
        double peak = 0.0;
        double smooth = 0.0;
    };

    const YArray<YSpectralBinCoefficients, 0, YHeapKind::Aligned32>* coefficients = nullptr;
    // The phases are drawn from a sequence of the worker's own, so that two instances with the
    // same settings and input give the same output.
    uint64_t phaseSeed = 0;
    uint64_t phaseState = 0;
    YArray<BinState, 0, YHeapKind::Aligned32> bins;
    YArray<float, 0, YHeapKind::Aligned32> magnitudes;
    YArray<float, 0, YHeapKind::Aligned32> phases;
    YArray<float, 0, YHeapKind::Aligned32> sines;
    YArray<float, 0, YHeapKind::Aligned32> cosines;
};

// "spectral": smears each channel in the frequency domain. Every bin's magnitude rises with the
// attack time and falls with the value set's decay time, lengthened or shortened per frequency by
// the generator's low and high shelving, after a peak hold; the phases are drawn at random from
// the process-wide random sequence. The frame follows the rate (the size argument is the frame at
// 48 kHz); its framing delay is not reported. No children; same threading rules as
// YAlgorithmNode.
class YSpectralNode : public YAlgorithmNode
{
public:
    // "size;attack;hold": the frame size at 48 kHz (64 .. 16384, a power of two, default 1024),
    // then attack and hold times, each limited to 0 .. 10 and multiplied by 10 (seconds).
    void SetArguments(YString text) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    int32_t GetFrameSizeSetting() const noexcept { return frameSizeSetting; }
    double GetAttackSeconds() const noexcept { return attackSeconds; }
    double GetHoldSeconds() const noexcept { return holdSeconds; }
    // The frame a channel runs with; 0 while it passes its input through (no usable rate).
    int32_t GetFrameSize(int32_t channel) const noexcept;
    const YArray<YSpectralBinCoefficients, 0, YHeapKind::Aligned32>& GetCoefficients() const noexcept
    {
        return coefficients;
    }
    YSpectralNodeWorker& GetWorker(int32_t channel) noexcept { return *workers[channel]; }

private:
    void ComputeCoefficients(const YNodeValues& values, int32_t frameSize, int32_t hop);

    YArray<YSpectralBinCoefficients, 0, YHeapKind::Aligned32> coefficients;
    double attackSeconds = 0.1;
    double holdSeconds = 0.0;
    std::vector<std::unique_ptr<YSpectralNodeWorker>> workers;
    std::vector<bool> active;
    int32_t frameSizeSetting = 1024;
};

} // namespace corvale
