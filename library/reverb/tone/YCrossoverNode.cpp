/*
 * Turns the argument text into split frequencies, turns those into a band filter design once the
 * child count and sample rate are known, then splits, processes and sums audio chunk by chunk.
 * Arguments have to be read before values are assigned, because the assignment fills in the splits
 * still marked unset and keeps them. The channels share one design but hold separate filter
 * states, and a channel is split only when both exist.
 */
#include "reverb/tone/YCrossoverNode.h"

#include "core/strings/YStringArray.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog20000 = 4.301029995663981;

// The crossover's slope index for a slope in dB per octave.
int32_t SlopeIndex(int32_t slope) noexcept
{
    // Index 1 is not produced here. From 24 up, the integer division rounds down to a multiple of
    // 24: 24 and 47 give 3, 48 gives 4 and 120 gives 7.
    if (slope < 12)
        return 0;
    if (slope < 24)
        return 2;
    return slope / 24 + 2;
}

} // namespace

YCrossoverNode::YCrossoverNode()
{
    // A negative entry marks a split as unset. ReadFrequencies stores nothing below 20, so
    // DesignCrossover can tell given splits from missing ones.
    std::fill(frequencies, frequencies + kMaxBands, -1.0);
}

void YCrossoverNode::SetArguments(YString text)
{
    YStringArray fields;
    ReadSlope(text, 6, fields);
    ReadFrequencies(fields, 1);
}

void YCrossoverNode::ReadSlope(const YString& text, int32_t lowest, YStringArray& fields)
{
    const int32_t value = ReadIntegerArgument(text);
    slope = value > 120 ? 120 : (value <= lowest ? lowest : value);
    text.Split(u';', fields);
}

void YCrossoverNode::Reset()
{
    YSerialNode::Reset();
    for (int32_t c = 0; c < states.Count(); ++c)
        states[c]->Clear();
}

int32_t YCrossoverNode::BandCount() const noexcept
{
    const int32_t n = children.Count();
    return n < kMaxBands ? n : kMaxBands;
}

bool YCrossoverNode::DesignCrossover(YNodeValues& values, int32_t slopeIndex)
{
    const int32_t n = BandCount();
    for (int32_t i = 0; i < n - 1; ++i)
    {
        // The first unset split starts the fill, which spaces the rest evenly in log frequency
        // between the last given split and 20 kHz. With four bands and only 200 Hz given, c0 is
        // 2.301 and span is 2, so the other two splits become about 928 and 4309 Hz.
        if (frequencies[i] >= 0.0)
            continue;
        const double c0 = i == 0 ? kLog20 : std::log10(frequencies[i - 1]);
        const double span = kLog20000 - c0;
        for (int32_t j = 0; j <= n - 2 - i; ++j)
            frequencies[i + j] = std::pow(10.0, c0 + (j + 1) * span / (n - i));
        break;
    }
    const double rate = values.settings.sampleRate;
    // The flag is stored on failure too, so ReadyChannels answers 0 and states left from an
    // earlier design are not run.
    designed = IsUsableSampleRate(rate);
    if (!designed)
        return false;
    // Frequencies at or above half the rate would make unstable sections: they are held just
    // below it, which keeps their order.
    double limited[kMaxBands];
    // The limit goes into a copy, so a later call at a higher rate starts from the unreduced
    // frequencies. At 32 kHz the ceiling is 15968 Hz.
    for (int32_t i = 0; i < n - 1; ++i)
        limited[i] = std::min(frequencies[i], 0.499 * rate);
    design.Design(n, limited, rate, std::min(slopeIndex, 7));
    return true;
}

void YCrossoverNode::ReadFrequencies(const YStringArray& fields, int32_t first)
{
    int32_t given = 0;
    for (int32_t i = first; i < fields.Count() && given < kMaxBands; ++i)
    {
        // The index counts stored values, not fields: "24;;500;2000" puts 500 at index 0 and 2000
        // at index 1.
        if (!fields[i].IsEmpty())
            frequencies[given++] = ClampArgument(fields[i].ToDouble(), 20.0, 20000.0);
    }
}

void YCrossoverNode::AssignValues(int32_t channel, YNodeValues& values)
{
    YSerialNode::AssignValues(channel, values);
    const int32_t n = BandCount();
    // With one child the processing methods hand over the whole signal, so fewer than two bands
    // need neither design nor states.
    if (n < 2 || !DesignCrossover(values, SlopeIndex(slope)))
        return;
    // Lower channels get a state object as well, which keeps the array index equal to the channel
    // number.
    while (states.Count() <= channel)
        states.Add(std::make_unique<YIIRCrossoverState>());
    YIIRCrossoverState& state = *states[channel];
    state.Prepare(n);
    state.Reserve(kNodeBlockSamples, true);
    if (jointChannels)
        jointBlocks.Reserve(channel, 2);
}

int32_t YCrossoverNode::ReadyChannels() const noexcept
{
    return designed ? states.Count() : 0;
}

void YCrossoverNode::ExtractBand(int32_t channel, int32_t band, const float* input, float* output, int32_t k) noexcept
{
    // These buffers hold one node block, so k must not exceed kNodeBlockSamples; both processing
    // methods cut their input to that size. The input itself stays unchanged for the next band.
    alignas(32) double x[kNodeBlockSamples];
    alignas(32) double y[kNodeBlockSamples];
    platform::FloatsToDoubles(input, x, k);
    design.ProcessBandDouble(*states[channel], band, x, y, k);
    platform::DoublesToFloats(y, output, k);
}

void YCrossoverNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (children.Count() == 1)
    {
        children[0]->ProcessChannel(channel, input, output, count);
        return;
    }
    if (children.IsEmpty() || channel >= ReadyChannels())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    const int32_t n = BandCount();
    alignas(32) float band[kNodeBlockSamples];
    alignas(32) float sum[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        for (int32_t v = 0; v < n; ++v)
        {
            ExtractBand(channel, v, input + done, band, k);
            // Band 0 initialises the sum by being written straight into it; the later bands are
            // processed in place and added.
            if (v == 0)
            {
                children[0]->ProcessChannel(channel, band, sum, k);
                continue;
            }
            children[v]->ProcessChannel(channel, band, band, k);
            platform::AddInPlace(band, sum, k);
        }
        // The output is written only after the last band has read this chunk's input, so input and
        // output may be the same buffer.
        platform::CopyFloats(sum, output + done, k);
    });
}

void YCrossoverNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                     int32_t channelCount) noexcept
{
    if (ProcessWithoutJointWork(inputs, outputs, count, channelCount))
        return;
    if (children.Count() == 1)
    {
        children[0]->ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    const int32_t assigned = ReadyChannels();
    const int32_t blocks = jointBlocks.GetChannelCount();
    // A jointly processed channel needs both a filter state and scratch blocks, hence the smaller
    // of the two counts.
    const int32_t served =
        ServeJointChannels(assigned < blocks ? assigned : blocks, inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    const int32_t n = BandCount();
    float* const* band = jointBlocks.Blocks(0);
    float* const* sum = jointBlocks.Blocks(1);
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        for (int32_t v = 0; v < n; ++v)
        {
            // The band is extracted for all served channels before the child runs, because the
            // child processes them together.
            for (int32_t c = 0; c < served; ++c)
                ExtractBand(c, v, inputs[c] + done, band[c], k);
            if (v == 0)
            {
                children[0]->ProcessChannels(band, sum, k, served);
                continue;
            }
            children[v]->ProcessChannels(band, band, k, served);
            for (int32_t c = 0; c < served; ++c)
                platform::AddInPlace(band[c], sum[c], k);
        }
        for (int32_t c = 0; c < served; ++c)
            platform::CopyFloats(sum[c], outputs[c] + done, k);
    });
}

} // namespace corvale
