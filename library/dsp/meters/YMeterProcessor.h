#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "dsp/meters/YMeterElement.h"
#include "dsp/delay/YRingBuffer.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YMeterProcessor;
class YMeterSource;
class YTimeGraph;

// What the meter processors and items need of the meters panel that shows them: the samples per
// time step, the channels shown, the decibel range of gain displays, whether the panel takes the
// history position itself, and whether a source's data is wanted. The GUI's meters panel
// implements it; the getters may be called on the audio thread, so they read plain values.
class YMeterHost
{
public:
    YMeterHost();
    virtual ~YMeterHost();
    YMeterHost(const YMeterHost&) = delete;
    YMeterHost& operator=(const YMeterHost&) = delete;
    virtual int32_t GetSamplesPerStep() const noexcept = 0;
    virtual int32_t GetMaximumChannels() const noexcept = 0;
    virtual double GetDecibelRange() const noexcept = 0;
    // Set: CopyHistory hands the history position to the panel (SetHistoryPosition) and a history
    // length changes in place.
    virtual bool TakesHistoryPosition() const noexcept = 0;
    virtual void SetHistoryPosition(int32_t position) noexcept = 0;
    // The panel is shown, enabled and running and the source is on.
    virtual bool IsActive(const YMeterSource* source) const noexcept = 0;
    // As IsActive, or the panel processes hidden graphs, or the source asks for data.
    virtual bool NeedsData(const YMeterSource* source) const noexcept = 0;

    // The parts that meter items hand over when they register (GUI or set-up path): the data
    // objects the audio thread measures into, the stored time-graph entries and the level-meter
    // views. The meters own them from then on and delete them with themselves.
    void AddSource(std::unique_ptr<YMeterProcessor> source);
    void AddCurve(std::unique_ptr<YTimeGraph> curve);
    void AddMeterView(std::unique_ptr<YMeterSource> view);
    int32_t GetSourceCount() const noexcept { return int32_t(sources.size()); }
    int32_t GetCurveCount() const noexcept { return int32_t(curves.size()); }
    int32_t GetViewCount() const noexcept { return int32_t(views.size()); }
    YMeterProcessor& GetSource(int32_t index) const noexcept { return *sources[size_t(index)]; }
    YTimeGraph& GetCurve(int32_t index) const noexcept { return *curves[size_t(index)]; }
    YMeterSource& GetView(int32_t index) const noexcept { return *views[size_t(index)]; }

private:
    std::vector<std::unique_ptr<YMeterProcessor>> sources;
    std::vector<std::unique_ptr<YTimeGraph>> curves;
    std::vector<std::unique_ptr<YMeterSource>> views;
};

// One channel's meter values (and, in the processor's total record, the combined value): the
// smoothed squared value, the held value with its hold counter, the peak and a history of display
// values. The audio thread writes; the GUI reads the three values and the history, so those are
// relaxed atomics.
class YMeterChannel
{
public:
    virtual ~YMeterChannel();

    std::atomic<double> squaredValue{0.0};
    // 1 - c and c of the smoothing, c = e^(-1/256) until set-up.
    double oneMinusCoefficient = 0.0038986305298824853;
    double coefficient = 0.9961013694701175;
    std::atomic<double> heldValue{0.0};
    int32_t holdCounter = 0;
    int32_t holdLength = 256;
    std::atomic<double> peak{0.0};
    YRingBuffer history;
    int32_t stepCounter = 0;
};

// Measures the blocks a processing section feeds to its meter, in time steps of the panel's
// samples per step: per channel and for all channels together a smoothed current value, a held
// value, a peak and one history value per step. The base measures nothing; the gain-reduction and
// level kinds below fill the steps. Setup runs on the owner's set-up path; the feeders run on the
// audio thread and allocate only when a block is longer than maximumBlock or a step longer than
// the one set up; the GUI reads the values and CopyHistory at any time.
class YMeterProcessor : public YMeterElement
{
public:
    // The longest history the GUI may ask for. The histories' storage is made when a view asks
    // for a length (SetHistoryLength, on the reading thread) and taken over by the feeder, which
    // applies new lengths without allocating.
    static constexpr int32_t kMaxHistoryLength = 8192;

    explicit YMeterProcessor(YMeterHost* meters = nullptr, float resetValue = 0.0f);
    virtual ~YMeterProcessor();
    YMeterProcessor(const YMeterProcessor&) = delete;
    YMeterProcessor& operator=(const YMeterProcessor&) = delete;

    virtual void Setup(int32_t channels, double rate);
    // The total's (and in the two kinds every channel's) peak to the reset value and the squared
    // and held values and the hold counter to 0; returns the reset value.
    virtual float ResetCurrentValues() noexcept;
    // Fills the histories with the reset value, positions 0.
    virtual void ResetHistory() noexcept;
    // Restarts the step; a position of 0 or more rotates the histories so that it becomes the
    // write position, or empties those not longer than it.
    virtual void Realign(int32_t position) noexcept;
    // Copies one channel's block for the step (samples null: the channel has no input); the last
    // channel's call measures all channels. Audio thread.
    virtual void FeedChannel(int32_t index, const float* samples, int32_t count) noexcept;
    // Collects the channels' blocks (pointers null: no input) into steps and measures each
    // completed step. Audio thread.
    virtual void FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept;
    // The value as decibels: with " dB" and "silence" when decibels is set, else the number alone.
    virtual YString ValueText(double value, bool decibels) const;
    // Asks for a history of count values, making the storage for it; the feeder applies it at its
    // next step once that storage is there. The thread that reads the histories (the GUI's).
    virtual void SetHistoryLength(int32_t count) noexcept;
    virtual double MapValue(double x) const noexcept { return x; }
    virtual double MapDisplay(double x) const noexcept { return x; }
    virtual double CurrentValue() const noexcept;
    virtual double HeldValue() const noexcept;
    virtual double Peak() const noexcept;
    // Copies the total's history into values (resized to its length) and answers its write
    // position; when the panel takes the position it goes there and 0 is answered. GUI thread.
    virtual int32_t CopyHistory(YFloatArray& values) const;
    virtual double ChannelValue(int32_t) const noexcept { return -1.0; }
    virtual double ChannelHeld(int32_t) const noexcept { return -1.0; }
    virtual double ChannelPeak(int32_t) const noexcept { return -1.0; }
    // Sets the combined value of a step; returns what the kind stores.
    virtual double SetTotal(double x) noexcept;
    // Measures one step of count samples per channel (buffers null: no input).
    virtual void ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept;
    // Closes a step: the display value of the current value goes into the history.
    virtual void EndStep() noexcept;
    // The channel's value of a step: the reset value without a buffer.
    virtual double StepValue(int32_t index, const float* buffer, int32_t count) const noexcept;
    virtual void UpdateChannel(int32_t, double, int32_t) noexcept {}

    int32_t GetChannelCount() const noexcept { return channelCount; }
    double GetSampleRate() const noexcept { return sampleRate; }
    float GetResetValue() const noexcept { return resetValue; }
    const YMeterChannel& GetTotal() const noexcept { return total; }
    const YMeterChannel& GetChannel(int32_t index) const noexcept { return *channelRecords[index]; }
    int32_t GetStepFill() const noexcept { return stepFill; }
    void SetHost(YMeterHost* meters) noexcept { host = meters; }
    YMeterHost* GetHost() const noexcept { return host; }

    // The longest block a feeder passes: Setup sizes the input buffers for it.
    int32_t maximumBlock = 1024;
    // Set by the panel at creation; their meaning is the panel's.
    int32_t panelValue1 = 2;
    int32_t panelValue2 = 1;

protected:
    int32_t GetSamplesPerStep() const noexcept;
    void ApplyHistoryLength() noexcept;
    // Gives the history rings a length asked for by SetHistoryLength (the feeder applies it; plain
    // as YRingBuffer::SetLength takes it). Within the reserved storage nothing allocates.
    virtual void SetRingLengths(int32_t length, bool plain);
    // Makes storage for histories of length values for the feeder to take (reading thread).
    virtual void StageRings(int32_t length);
    // Whether every history has room for length values, taking over the staged storage where it
    // has not (feeder; allocates nothing).
    virtual bool TakeStagedRings(int32_t length) noexcept;
    // Rotates a history so that its newest position values come first and position becomes its
    // write position; a history not longer than position is emptied.
    static void RealignHistory(YRingBuffer& history, int32_t position) noexcept;

    YMeterHost* host = nullptr;
    float resetValue = 0.0f;
    int32_t channelCount = 0;
    double sampleRate = 0.0;
    YMeterChannel total;
    YArray<const float*, 2> inputs;
    // FeedChannel's copies of the channels' blocks, apart from the steps they are collected into.
    YArray<YFloatArray> inputBuffers;
    YArray<YFloatArray> stepBuffers;
    int32_t stepFill = 0;
    YObjectArray<YMeterChannel> channelRecords;
    std::atomic<int32_t> requestedHistoryLength{-1};
};

// The meter of a gain stage: it stores reduction factors 1/g (at least 1) and reports gains; a
// step's value is its smallest gain.
class YGainReductionMeterProcessor : public YMeterProcessor
{
public:
    explicit YGainReductionMeterProcessor(YMeterHost* meters = nullptr) : YMeterProcessor(meters, 1.0f) {}

    float ResetCurrentValues() noexcept override;
    void ResetHistory() noexcept override;
    void Realign(int32_t position) noexcept override;
    double MapValue(double x) const noexcept override;
    double MapDisplay(double x) const noexcept override;
    double CurrentValue() const noexcept override;
    double HeldValue() const noexcept override;
    double Peak() const noexcept override;
    double ChannelValue(int32_t index) const noexcept override;
    double ChannelHeld(int32_t index) const noexcept override;
    double ChannelPeak(int32_t index) const noexcept override;
    double SetTotal(double x) noexcept override;
    void ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept override;
    double StepValue(int32_t index, const float* buffer, int32_t count) const noexcept override;
    void UpdateChannel(int32_t index, double value, int32_t count) noexcept override;
};

// The meter of a level: it stores levels as they come; a step's value is its largest sample.
class YLevelMeterProcessor : public YMeterProcessor
{
public:
    explicit YLevelMeterProcessor(YMeterHost* meters = nullptr, float reset = 0.0f) : YMeterProcessor(meters, reset) {}

    float ResetCurrentValues() noexcept override;
    void ResetHistory() noexcept override;
    void Realign(int32_t position) noexcept override;
    double HeldValue() const noexcept override;
    double ChannelValue(int32_t index) const noexcept override;
    double ChannelHeld(int32_t index) const noexcept override;
    double ChannelPeak(int32_t index) const noexcept override;
    void ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept override;
    double StepValue(int32_t index, const float* buffer, int32_t count) const noexcept override;
    void UpdateChannel(int32_t index, double value, int32_t count) noexcept override;
};

} // namespace corvale
