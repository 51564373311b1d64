#pragma once

#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/convolution/YNoiseConvolver.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YTaskScheduler;

// "convonoise": convolves each channel with its own generated noise response (a YNoiseConvolver
// per channel index). Arguments: shape; length in seconds (0 to 60, the decay time when 0 or not
// given); low-pass curve, Q and end frequency; high-pass curve, Q and end frequency. The sweeps
// follow the value set's shelves: with a shelf off its filter is left out. A parameter change is
// rebuilt in the background and crossfaded in; no latency.
class YConvoNoiseNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    // Whether the convolvers build and convolve on the scheduler's workers (the default) or at
    // once on the calling thread (offline rendering, tests); and the scheduler, null for the
    // process's main one. Apply to present and future convolvers.
    void SetThreaded(bool enabled);
    void SetScheduler(YTaskScheduler* taskScheduler);

    int32_t GetConvolverCount() const noexcept { return convolvers.Count(); }
    YNoiseConvolver& GetConvolver(int32_t channel) const noexcept { return *convolvers[channel]; }

    double GetShape() const noexcept { return shape; }
    double GetLengthSeconds() const noexcept { return lengthSeconds; }
    bool IsLengthGiven() const noexcept { return lengthGiven; }

private:
    YArray<std::unique_ptr<YNoiseConvolver>> convolvers;
    bool lengthGiven = false;
    double lengthSeconds = 1.0;
    double shape = 0.0;
    double lowPassFrequency = 20000.0;
    double lowPassQ = 0.4;
    double lowPassCurve = 0.0;
    double highPassFrequency = 20.0;
    double highPassQ = 0.4;
    double highPassCurve = 0.0;
    bool lowPassFrequencyGiven = false;
    bool lowPassQGiven = false;
    bool lowPassCurveGiven = false;
    bool highPassFrequencyGiven = false;
    bool highPassQGiven = false;
    bool highPassCurveGiven = false;
    int32_t lengthSamples = 0;
    bool threaded = true;
    YTaskScheduler* scheduler = nullptr;
};

} // namespace corvale
