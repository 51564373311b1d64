/*
 * Measures fed audio blocks and keeps the results as atomics and a ring of past values that a
 * display can read. Blocks enter through FeedChannel or FeedChannels, are cut into steps of the
 * host's size, and each step runs ProcessStep, which in the two derived kinds goes through
 * StepValue, UpdateChannel and SetTotal; EndStep then pushes one mapped value into the history.
 * The gain-reduction kind stores reciprocals of gains and turns them back on reading, while the
 * level kind stores levels directly. Setup has to run before feeding, because until then there are
 * no channels. History lengths are requested by SetHistoryLength and take effect inside the
 * feeder.
 */
#include "dsp/meters/YMeterProcessor.h"

#include "core/values/YValueText.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

namespace
{

// Each value is published on its own, with no ordering between them, so a reader may see the peak
// of one step beside the squared value of another.
constexpr auto kRelaxed = std::memory_order_relaxed;
// Also the size of the pointer arrays FeedChannels keeps on the stack, which is why Setup limits
// the channel count to it.
constexpr int32_t kMaxChannels = 64;
// Reduction factors are shown from 1 (no reduction) to this.
constexpr double kMaxFactor = 1e10;
// The decaying value stops at 40 dB of reduction; held value and peak go on to 100 dB.
constexpr double kMaxSmoothedFactor = 100.0;
// A gain of 0 is raised to this before the division, giving a factor of 100000, or 100 dB, instead
// of infinity.
constexpr double kSmallestGain = 1e-5;
// Channel gains above this count as exactly 1, so a rounding error of less than about 0.0001 dB
// does not show as reduction.
constexpr double kNoReduction = 0.99999;
// 20 / ln(10): multiplied by a natural logarithm it gives decibels.
constexpr double kDecibelsPerNeper = 8.685889638065037;

double Load(const std::atomic<double>& value) noexcept
{
    return value.load(kRelaxed);
}

// The peak updates are a Load followed by this store, not one atomic step, so they rely on a
// single feeding thread.
void StoreRelaxed(std::atomic<double>& value, double x) noexcept
{
    value.store(x, kRelaxed);
}

// 1 / clamp(x, 1, 1e10): a reduction factor back to a gain.
double GainOfFactor(double x) noexcept
{
    return 1.0 / std::clamp(x, 1.0, kMaxFactor);
}

// In the gain-reduction kind the zeros written here still read as a gain of 1, because
// GainOfFactor lifts factors below 1 to 1.
void ResetValues(YMeterChannel& record, float resetValue) noexcept
{
    StoreRelaxed(record.peak, resetValue);
    StoreRelaxed(record.squaredValue, 0.0);
    StoreRelaxed(record.heldValue, 0.0);
    record.holdCounter = 0;
}

} // namespace

// Turns the ring so that the cell at its present position lands on the new one. With length 8,
// present position 6 and new position 2 it rotates left by (8 + 6 - 2) % 8 = 4, and cell 6 moves
// to cell 2. An empty ring takes the Clear branch, which also keeps the modulo away from zero.
// Callers rule out negative positions first.
void YMeterProcessor::RealignHistory(YRingBuffer& history, int32_t position) noexcept
{
    const int32_t length = history.GetLength();
    if (position < length)
        history.RotateLeft((length + history.GetPosition() - position) % length);
    else
        history.Clear();
    history.SetPosition(position);
}

YMeterChannel::~YMeterChannel() = default;

YMeterProcessor::YMeterProcessor(YMeterHost* meters, float reset) : host(meters), resetValue(reset) {}

YMeterProcessor::~YMeterProcessor() = default;

// At least 1, so a step can be completed whatever the host answers; without a host each sample is
// its own step.
int32_t YMeterProcessor::GetSamplesPerStep() const noexcept
{
    return host != nullptr ? std::max(host->GetSamplesPerStep(), 1) : 1;
}

// Resizes arrays the feeders work on, so it must not overlap with feeding. maximumBlock has to be
// set beforehand, since it sizes the buffers here.
void YMeterProcessor::Setup(int32_t channels, double rate)
{
    channelCount = std::clamp(channels, 0, kMaxChannels);
    sampleRate = rate;
    // Per-sample decay with a time constant of 0.1 s: at 48000 Hz c is exp(-10 / 48000), about
    // 0.99979, and reaches 1/e after 4800 samples. A rate of zero skips the division and leaves c
    // at 0, so nothing lingers.
    const bool smoothing = std::abs(0.1 * rate) >= 1e-10;
    const double c = smoothing ? std::exp(-10.0 / rate) : 0.0;
    // Two seconds in samples, 96000 at 48000 Hz. The limit comes before the cast because
    // converting a double beyond the int32_t range is undefined.
    const int32_t hold = static_cast<int32_t>(std::clamp(std::trunc(2.0 * rate), 0.0, 2147483647.0));
    total.oneMinusCoefficient = 1.0 - c;
    total.coefficient = c;
    total.holdLength = hold;
    total.history.Clear();
    stepFill = 0;
    const int32_t bufferLength = std::max({maximumBlock, GetSamplesPerStep(), 1});
    inputs.SetCount(channelCount);
    // The old pointers lead into inputBuffers, whose storage may move when the loop below grows
    // it.
    for (const float*& pointer : inputs)
        pointer = nullptr;
    for (YArray<YFloatArray>* buffers : {&stepBuffers, &inputBuffers})
    {
        buffers->SetCount(channelCount);
        for (YFloatArray& buffer : *buffers)
            if (buffer.Count() < bufferLength)
                buffer.SetCount(bufferLength);
    }
    while (channelRecords.Count() < channelCount)
        channelRecords.Add(new YMeterChannel());
    channelRecords.SetCount(channelCount);
    for (YMeterChannel* record : channelRecords)
    {
        record->oneMinusCoefficient = 1.0 - c;
        record->coefficient = c;
        record->holdLength = hold;
        record->history.Clear();
    }
}

float YMeterProcessor::ResetCurrentValues() noexcept
{
    ResetValues(total, resetValue);
    return resetValue;
}

void YMeterProcessor::ResetHistory() noexcept
{
    total.history.Fill(resetValue);
}

// A negative position just drops the partly gathered step and leaves the history as it is.
void YMeterProcessor::Realign(int32_t position) noexcept
{
    stepFill = 0;
    total.stepCounter = 0;
    if (position < 0)
        return;
    RealignHistory(total.history, position);
}

// Copies the block, so the caller's samples need to last only for this call. The last channel
// triggers the measurement with its own count, so the other channels must be fed before it with
// the same count.
void YMeterProcessor::FeedChannel(int32_t index, const float* samples, int32_t count) noexcept
{
    if (index < 0 || index >= channelCount || count <= 0)
        return;
    if (samples == nullptr)
        inputs[index] = nullptr;
    else
    {
        YFloatArray& buffer = inputBuffers[index];
        // Sized at set-up for maximumBlock; only a longer block grows it.
        if (buffer.Count() < count)
        {
            try
            {
                buffer.SetCount(count);
            }
            catch (...)
            {
                return;
            }
        }
        platform::CopyFloats(samples, buffer.Data(), count);
        inputs[index] = buffer.Data();
    }
    if (index == channelCount - 1)
        FeedChannels(samples != nullptr ? inputs.Data() : nullptr, count, channelCount);
}

void YMeterProcessor::ApplyHistoryLength() noexcept
{
    // Taking the request and leaving -1 in one atomic step means a length stored by
    // SetHistoryLength in the meantime is not lost.
    const int32_t length = requestedHistoryLength.exchange(-1, kRelaxed);
    if (length < 0)
        return;
    if (!TakeStagedRings(length))
    {
        // The storage is not there yet: asked again at the next step, unless a newer length came.
        int32_t none = -1;
        requestedHistoryLength.compare_exchange_strong(none, length, kRelaxed);
        return;
    }
    const bool inPlace = host != nullptr && host->TakesHistoryPosition();
    // The storage was reserved for every length SetHistoryLength lets through.
    try
    {
        SetRingLengths(length, inPlace);
    }
    catch (...)
    {
    }
}

void YMeterProcessor::SetRingLengths(int32_t length, bool plain)
{
    total.history.SetLength(length, plain, resetValue);
}

void YMeterProcessor::StageRings(int32_t length)
{
    total.history.StageCapacity(length);
}

bool YMeterProcessor::TakeStagedRings(int32_t length) noexcept
{
    return total.history.TakeStaged(length);
}

void YMeterProcessor::FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept
{
    // Runs before the count check and the ring test, so even an empty block applies a waiting
    // length and the rest of the call sees one settled length.
    ApplyHistoryLength();
    channels = std::clamp(channels, 0, channelCount);
    if (count <= 0)
        return;
    // Without a history there is nothing to line up with columns, so the whole block is measured
    // as one step and nothing is pushed.
    if (total.history.GetLength() < 1)
    {
        ProcessStep(pointers, count, channels);
        return;
    }
    const int32_t step = GetSamplesPerStep();
    // The host may ask for longer steps than at Setup. If the storage cannot be had, the block is
    // dropped.
    for (int32_t c = 0; c < channels; ++c)
        if (stepBuffers[c].Count() < step)
        {
            try
            {
                stepBuffers[c].SetCount(step);
            }
            catch (...)
            {
                return;
            }
        }
    const float* piecePointers[kMaxChannels];
    const float* stepPointers[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c)
        stepPointers[c] = stepBuffers[c].Data();
    for (int32_t offset = 0; offset < count;)
    {
        // With a step of 512 and blocks of 700, the first block gives one direct step and leaves
        // 188 samples; the second adds 324 to complete a step and leaves 376. The lower bound of 1
        // keeps the loop moving when the host's step has shrunk below stepFill, where the
        // difference would be zero or negative.
        const int32_t piece = std::max(1, std::min(count - offset, step - stepFill));
        // A whole step inside the block is measured in place, without copying.
        if (stepFill == 0 && piece == step)
        {
            for (int32_t c = 0; c < channels; ++c)
                piecePointers[c] = pointers != nullptr && pointers[c] != nullptr ? pointers[c] + offset : nullptr;
            ProcessStep(piecePointers, step, channels);
            EndStep();
        }
        else
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                float* destination = stepBuffers[c].Data() + stepFill;
                // A missing channel is filled with resetValue, matching what StepValue returns for
                // a null buffer on the direct path.
                if (pointers != nullptr && pointers[c] != nullptr)
                    platform::CopyFloats(pointers[c] + offset, destination, piece);
                else
                    platform::FillFloats(resetValue, destination, piece);
            }
            stepFill += piece;
            if (stepFill >= step)
            {
                ProcessStep(stepPointers, step, channels);
                EndStep();
                stepFill = 0;
            }
        }
        offset += piece;
    }
}

YString YMeterProcessor::ValueText(double value, bool decibels) const
{
    return decibels ? FormatDecibels(value) : FormatDecibelsValue(value);
}

// Storage is staged here so that the feeder can take it over instead of allocating. The request is
// stored last, and a later call replaces one not yet applied.
void YMeterProcessor::SetHistoryLength(int32_t count) noexcept
{
    const int32_t length = std::clamp(count, 0, kMaxHistoryLength);
    try
    {
        StageRings(length);
    }
    catch (...)
    {
        // Without the storage the feeder keeps the length it has.
    }
    requestedHistoryLength.store(length, kRelaxed);
}

double YMeterProcessor::CurrentValue() const noexcept
{
    return std::sqrt(Load(total.squaredValue));
}

double YMeterProcessor::HeldValue() const noexcept
{
    return Load(total.heldValue);
}

double YMeterProcessor::Peak() const noexcept
{
    return Load(total.peak);
}

// The ring position goes either to the host, with 0 returned, or back to the caller, who needs it
// to find where the history starts.
int32_t YMeterProcessor::CopyHistory(YFloatArray& values) const
{
    // Length and position are read once: the feeder may move on while the cells are copied.
    const int32_t length = total.history.GetLength();
    const int32_t position = total.history.GetPosition();
    values.SetCount(length);
    for (int32_t i = 0; i < length; ++i)
        values[i] = total.history.Get(i);
    if (host != nullptr && host->TakesHistoryPosition())
    {
        host->SetHistoryPosition(position);
        return 0;
    }
    return position;
}

// Returns the square, whereas the gain-reduction override returns the reduction factor.
double YMeterProcessor::SetTotal(double x) noexcept
{
    StoreRelaxed(total.squaredValue, x * x);
    StoreRelaxed(total.peak, std::max(Load(total.peak), x));
    return x * x;
}

void YMeterProcessor::ProcessStep(const float* const*, int32_t, int32_t) noexcept {}

// Has to follow ProcessStep, because it records the total that step has just set.
void YMeterProcessor::EndStep() noexcept
{
    total.history.Push(static_cast<float>(MapDisplay(CurrentValue())));
    total.stepCounter = 0;
}

double YMeterProcessor::StepValue(int32_t, const float* buffer, int32_t) const noexcept
{
    return buffer == nullptr ? resetValue : 0.0;
}

// ---- gain-reduction kind ----

float YGainReductionMeterProcessor::ResetCurrentValues() noexcept
{
    for (YMeterChannel* record : channelRecords)
        ResetValues(*record, resetValue);
    return YMeterProcessor::ResetCurrentValues();
}

void YGainReductionMeterProcessor::ResetHistory() noexcept
{
    YMeterProcessor::ResetHistory();
    for (YMeterChannel* record : channelRecords)
        record->history.Fill(resetValue);
}

// The channel rings move to the same position as the total's, so equal cells keep standing for the
// same step.
void YGainReductionMeterProcessor::Realign(int32_t position) noexcept
{
    YMeterProcessor::Realign(position);
    if (position >= 0)
        for (YMeterChannel* record : channelRecords)
            RealignHistory(record->history, position);
}

// One decade per unit: 1 gives 1, 0.1 gives 0 and 0.01 gives -1. The floor of 1e-20 keeps the
// logarithm finite at zero.
double YGainReductionMeterProcessor::MapValue(double x) const noexcept
{
    return 1.0 + std::log10(std::max(x, 1e-20));
}

// Decibels as a share of the host's range, with x = 1 mapping to 1 for any range. The negated test
// also sends a range that is not a number down the unscaled path.
double YGainReductionMeterProcessor::MapDisplay(double x) const noexcept
{
    const double range = host != nullptr ? host->GetDecibelRange() : 0.0;
    if (!(range > 0.0))
        return x;
    return (range - kDecibelsPerNeper * std::log(std::max(x, 1e-20))) / range;
}

double YGainReductionMeterProcessor::CurrentValue() const noexcept
{
    return GainOfFactor(std::sqrt(Load(total.squaredValue)));
}

// The largest held factor is the deepest reduction, so factors of 2 and 4 give a gain of 0.25.
double YGainReductionMeterProcessor::HeldValue() const noexcept
{
    if (channelRecords.Count() == 0)
        return 1.0;
    double held = 0.0;
    for (const YMeterChannel* record : channelRecords)
        held = std::max(held, Load(record->heldValue));
    return GainOfFactor(held);
}

double YGainReductionMeterProcessor::Peak() const noexcept
{
    return GainOfFactor(Load(total.peak));
}

// -1 marks an index without a channel; it cannot be mistaken for a gain, which is above 0 here.
double YGainReductionMeterProcessor::ChannelValue(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return GainOfFactor(std::sqrt(Load(channelRecords[index]->squaredValue)));
}

double YGainReductionMeterProcessor::ChannelHeld(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return GainOfFactor(Load(channelRecords[index]->heldValue));
}

double YGainReductionMeterProcessor::ChannelPeak(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return GainOfFactor(Load(channelRecords[index]->peak));
}

double YGainReductionMeterProcessor::SetTotal(double x) noexcept
{
    x = std::min(x, 1.0);
    x = 1.0 / std::max(x, kSmallestGain);
    StoreRelaxed(total.squaredValue, x * x);
    StoreRelaxed(total.peak, std::max(Load(total.peak), x));
    return x;
}

void YGainReductionMeterProcessor::ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept
{
    if (channels <= 0)
        return;
    // The total follows the most reduced channel. A value that is not a number loses the
    // comparison in std::min, and if no channel supplies a number the infinity left over becomes a
    // gain of 1 in SetTotal.
    double smallest = std::numeric_limits<double>::infinity();
    for (int32_t c = 0; c < channels; ++c)
    {
        const double v = StepValue(c, buffers != nullptr ? buffers[c] : nullptr, count);
        UpdateChannel(c, v, count);
        smallest = std::min(smallest, v);
    }
    SetTotal(smallest);
}

double YGainReductionMeterProcessor::StepValue(int32_t, const float* buffer, int32_t count) const noexcept
{
    if (buffer == nullptr || count <= 0)
        return resetValue;
    return platform::FindMinimum(buffer, count, nullptr);
}

void YGainReductionMeterProcessor::UpdateChannel(int32_t index, double x, int32_t count) noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return;
    YMeterChannel& record = *channelRecords[index];
    // A gain that is not a number shows as no reduction.
    if (!(x == x) || x > kNoReduction)
        x = 1.0;
    x = std::min(x, 1.0);
    const double r = 1.0 / std::max(x, kSmallestGain);
    // The squared value jumps up at once and falls slowly. A gain of 0.5 stores 4; after 4800
    // samples of no reduction at 48000 Hz it has decayed to about 1.47, read back as a gain of
    // about 0.82. Raising the coefficient to count makes the decay independent of the step size.
    const double d = std::min(r, kMaxSmoothedFactor);
    const double decayed = std::pow(record.coefficient, count) * Load(record.squaredValue);
    StoreRelaxed(record.squaredValue, std::max(d * d, decayed));
    record.holdCounter += count;
    // A deeper reduction replaces the held value immediately; otherwise it stays for holdLength
    // samples and then drops to the present factor, not to zero.
    if (r > Load(record.heldValue) || record.holdCounter >= record.holdLength)
    {
        StoreRelaxed(record.heldValue, r);
        record.holdCounter = 0;
    }
    StoreRelaxed(record.peak, std::max(Load(record.peak), r));
}

// ---- level kind ----

float YLevelMeterProcessor::ResetCurrentValues() noexcept
{
    for (YMeterChannel* record : channelRecords)
        ResetValues(*record, resetValue);
    return YMeterProcessor::ResetCurrentValues();
}

void YLevelMeterProcessor::ResetHistory() noexcept
{
    YMeterProcessor::ResetHistory();
    for (YMeterChannel* record : channelRecords)
        record->history.Fill(resetValue);
}

void YLevelMeterProcessor::Realign(int32_t position) noexcept
{
    YMeterProcessor::Realign(position);
    if (position >= 0)
        for (YMeterChannel* record : channelRecords)
            RealignHistory(record->history, position);
}

// Uses the channels' current values, so in this kind nothing is held over time; without channels
// the result is 0.
double YLevelMeterProcessor::HeldValue() const noexcept
{
    double held = 0.0;
    for (int32_t c = 0; c < channelRecords.Count(); ++c)
        held = std::max(held, ChannelValue(c));
    return held;
}

double YLevelMeterProcessor::ChannelValue(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return std::sqrt(Load(channelRecords[index]->squaredValue));
}

double YLevelMeterProcessor::ChannelHeld(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return Load(channelRecords[index]->heldValue);
}

double YLevelMeterProcessor::ChannelPeak(int32_t index) const noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return -1.0;
    return Load(channelRecords[index]->peak);
}

void YLevelMeterProcessor::ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept
{
    if (channels <= 0)
        return;
    double largest = -std::numeric_limits<double>::infinity();
    for (int32_t c = 0; c < channels; ++c)
    {
        const double v = StepValue(c, buffers != nullptr ? buffers[c] : nullptr, count);
        UpdateChannel(c, v, count);
        largest = std::max(largest, v);
    }
    SetTotal(largest);
}

double YLevelMeterProcessor::StepValue(int32_t, const float* buffer, int32_t count) const noexcept
{
    if (buffer == nullptr || count <= 0)
        return resetValue;
    return platform::FindMaximum(buffer, count, nullptr);
}

// No decay here: each step replaces the channel's squared value, and the peak is gathered in the
// total shared by all channels.
void YLevelMeterProcessor::UpdateChannel(int32_t index, double x, int32_t) noexcept
{
    if (index < 0 || index >= channelRecords.Count())
        return;
    StoreRelaxed(channelRecords[index]->squaredValue, x * x);
    StoreRelaxed(total.peak, std::max(Load(total.peak), x));
}

} // namespace corvale
