#pragma once

#include "dsp/filters/YMovingAverage.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

// "transient": changes the level while the short-term loudness rises. A detector follows how
// fast a running RMS level grows, and every sample is multiplied by a gain that moves from 1 (no
// rise) to the amount in dB (the strongest rise the detector admits). Arguments
// "log10 gain;release s;window s;link": the amount is 20 x the first number; link (default on,
// off when the field begins with '0') lets channel 0's detector drive every channel, which
// relies on the channels being processed in ascending order within a block.
class YTransientNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    // Channel by channel in pieces of the gain block, so that linked channels always find the
    // gains of the same piece.
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    double GetAmountDb() const noexcept { return amountDb; }
    double GetWindowTime() const noexcept { return windowTime; }
    double GetReleaseTime() const noexcept { return releaseTime; }
    bool IsLinked() const noexcept { return linked; }
    double GetCeiling(int32_t channel) const noexcept { return detectors[channel].ceiling; }
    int32_t GetMeanLength(int32_t channel, int32_t which) const noexcept
    {
        return (which == 0 ? detectors[channel].mean : detectors[channel].levelMean).GetLength();
    }

    // The ceiling of the detector's rise measure for a window of w seconds.
    static double Ceiling(double w) noexcept;

private:
    // The rise detector of one channel: a running mean of squared samples gives the RMS level, a
    // second running mean over that level shows how fast it grows.
    struct Detector
    {
        // The rise measure after the squared sample s: 0 while the level does not grow, else the
        // growth ratio - 1 scaled to the rate, at most the ceiling, held with the release.
        float Push(float s) noexcept;

        double riseScale = 0.0;
        double ceiling = 0.0;
        double rms = 0.0;
        YMovingAverage mean;      // squared samples
        YMovingAverage levelMean; // RMS values
        double releaseCoefficient = 0.0;
        double held = 0.0;
    };

    // Fills the gain block's first count samples from detector `which` and the input.
    void ComputeGains(Detector& detector, const float* input, int32_t count) noexcept;

    double amountDb = -6.0;
    double windowTime = 0.05;
    double releaseTime = 0.0;
    bool linked = true;
    YArray<Detector, 2> detectors;
    YFloatArray gains;     // kNodeBlockSamples, sized in AssignValues
    int32_t gainCount = 0; // samples of the last block channel 0 (or a lone channel) computed
};

} // namespace corvale
