/*
 * Compares the mean-square power of the unprocessed and the processed signal over two moving
 * windows and scales the processed block by the square root of their ratio. Setup comes first;
 * then, for each block, ProcessInput or a preset power has to come before ProcessOutput, which
 * measures, forms the gain and applies it. MeasurePiece does the measuring, except for an
 * unfiltered output of up to 64 channels. The gain a block ends on starts the next block's ramp.
 */
#include "dsp/dynamics/YAGC.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kHighShelf = 3;
constexpr int32_t kHighPass = 5;
// Brings the K-weighting high-pass to unity gain in its pass band.
constexpr double kHighPassNormalisation = 1.0049859725991726;
constexpr double kMaximumGain = 100.0;
constexpr double kMinimumGain = 0.01;
// Channel tables of the plain (unfiltered) power sum live on the stack up to this many channels.
constexpr int32_t kMaxPlainChannels = 64;

} // namespace

YAGC::YAGC()
{
    inputDetector.SetLength(1.0);
    inputDetector.Reset();
    outputDetector.SetLength(1.0);
    outputDetector.Reset();
}

int32_t YAGC::Setup(int32_t channels, double rate, bool measuring, YStorageGrowth growth)
{
    sampleRate = rate;
    channelCount = std::max(channels, 0);
    const double window = windowSeconds * rate;
    // A window of 0.4 s at 48,000 Hz makes 19,200 samples. An infinite or NaN product falls back
    // to 1, which still divides the sums in ProcessOutput.
    windowLength = std::isfinite(window) ? std::clamp(window, 1.0, double(YMovingAverage::kMaxLength)) : 1.0;
    // Neither Process method reads this flag, so a caller that set up without measuring has to
    // wait until Engage answers true.
    measured = measuring;
    // Without measuring, a length of 1 fits inside the records and frees a longer history.
    const double length = measuring ? windowLength : 1.0;
    inputDetector.SetLength(length);
    inputDetector.Reset();
    outputDetector.SetLength(length);
    outputDetector.Reset();
    if (!measuring)
    {
        inputDetector.SetGrowth(growth);
        outputDetector.SetGrowth(growth);
        if (growth == YStorageGrowth::Spares)
            YMovingAverage::KeepSparesFor(windowLength);
    }
    if (preFilter && rate > 0.0)
    {
        sections[0].SetFilter(kHighShelf, 4.0, 1501.5, rate, 0.7072);
        sections[1].SetFilter(kHighPass, 0.0, 38.05, rate, 0.5);
        sections[1].b0 *= kHighPassNormalisation;
        sections[1].b1 *= kHighPassNormalisation;
        sections[1].b2 *= kHighPassNormalisation;
        inputStates.SetCount(channelCount);
        outputStates.SetCount(channelCount);
        for (int32_t c = 0; c < channelCount; ++c)
            inputStates[c] = outputStates[c] = ChannelFilterState();
    }
    if (delayLength > 0)
    {
        delayLines.SetCount(channelCount);
        for (int32_t c = 0; c < channelCount; ++c)
        {
            delayLines[c] = YDelayLine();
            delayLines[c].SetLength(delayLength);
        }
    }
    // The first block after Setup fades in from silence, because its ramp starts at this gain.
    previousGain = 0.0;
    presetInputPower = -1.0;
    warmUp = static_cast<int32_t>(std::min(2.0 * rate, 2147483647.0));
    return warmUp;
}

bool YAGC::Engage() noexcept
{
    // The output window is tried only once the input window has its length. If either fails,
    // measured stays false and the next call tries both again.
    if (!measured)
        measured = inputDetector.SetLengthWithinReserve(windowLength) &&
                   outputDetector.SetLengthWithinReserve(windowLength);
    return measured;
}

// Needs n of at most kChunkSamples, the size of work, and a count of at least 1. The delay runs
// before the filter, which then works in place on work. The first channel overwrites power, so the
// buffer needs no clearing.
void YAGC::MeasurePiece(const float* const* channels, int32_t offset, int32_t n, int32_t count,
                        YArray<ChannelFilterState, 2>& states, bool delayed, float* power) noexcept
{
    float work[kChunkSamples];
    const bool filtered = preFilter && states.Count() >= count;
    for (int32_t c = 0; c < count; ++c)
    {
        const float* source = channels[c] + offset;
        if (delayed)
        {
            delayLines[c].Process(source, work, n);
            source = work;
        }
        if (filtered)
        {
            YCascadeKernels::RunBiquadCascade(sections, states[c].sections, sectionCount, source, work, n, false);
            source = work;
        }
        if (c == 0)
            platform::Square(source, power, n);
        else
            platform::AddProduct(source, source, power, n);
    }
    platform::MultiplyByConstantInPlace(1.0f / static_cast<float>(count), power, n);
}

void YAGC::ProcessInput(const float* const* channels, int32_t n, int32_t count) noexcept
{
    presetInputPower = -1.0;
    count = std::min(count, channelCount);
    if (n <= 0 || count <= 0)
        return;
    const bool delayed = delayLength > 0 && delayLines.Count() >= count;
    float power[kChunkSamples];
    for (int32_t offset = 0; offset < n; offset += kChunkSamples)
    {
        const int32_t piece = std::min(kChunkSamples, n - offset);
        MeasurePiece(channels, offset, piece, count, inputStates, delayed, power);
        inputDetector.Feed(power, piece);
    }
}

// The output is measured before it is scaled, so the gain does not feed back into its own
// measurement.
void YAGC::ProcessOutput(float* const* channels, int32_t n, int32_t count) noexcept
{
    count = std::min(count, channelCount);
    if (n <= 0 || count <= 0)
        return;
    float power[kChunkSamples];
    const float* const* sources = channels;
    for (int32_t offset = 0; offset < n; offset += kChunkSamples)
    {
        const int32_t piece = std::min(kChunkSamples, n - offset);
        if (preFilter || count > kMaxPlainChannels)
        {
            MeasurePiece(sources, offset, piece, count, outputStates, false, power);
        }
        else
        {
            const float* pieceChannels[kMaxPlainChannels];
            for (int32_t c = 0; c < count; ++c)
                pieceChannels[c] = channels[c] + offset;
            YVectorKernels::ChannelPowerSumScaled(power, pieceChannels, count, piece, 1.0f / static_cast<float>(count));
        }
        outputDetector.Feed(power, piece);
    }

    // The lower limit of 0 keeps a sum that rounding left slightly negative out of the square
    // root.
    const double in = presetInputPower >= 0.0
                          ? presetInputPower
                          : std::max(inputDetector.GetSum() / inputDetector.GetLength(), 0.0);
    const double out = std::max(outputDetector.GetSum() / outputDetector.GetLength(), 0.0);
    // A mean input power of 0.04 against an output of 0.01 gives sqrt(4) = 2. A nearly silent
    // output gets gain 1 instead of a huge ratio.
    double gain = out < 1e-10 ? 1.0 : std::sqrt(in / out);
    gain = std::max(std::min(gain, kMaximumGain), kMinimumGain);
    // The count drops by whole blocks, so the block in which it runs out is still held to 1, and
    // it may end below zero.
    if (warmUp > 0)
    {
        gain = std::min(gain, 1.0);
        warmUp -= n;
    }
    // Going from 1.0 to 1.5 over 500 samples takes steps of 0.001, so the new gain is reached at
    // the end of the block it was measured on.
    const float step = static_cast<float>((gain - previousGain) / n);
    const float start = static_cast<float>(previousGain);
    for (int32_t c = 0; c < count; ++c)
    {
        if (std::abs(step) >= 1e-10f)
            YVectorKernels::MultiplyByRamp(channels[c], channels[c], n, start, step);
        else if (std::abs(start - 1.0f) >= 1e-10f)
            platform::MultiplyByConstantInPlace(start, channels[c], n);
    }
    previousGain = gain;
}

} // namespace corvale
