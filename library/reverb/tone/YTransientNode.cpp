/*
 * Turns the growth of a channel's RMS level into a gain per sample. AssignValues has to run first:
 * it tunes the detector and sizes the shared gain block. ProcessChannel then works in pieces:
 * ComputeGains pushes the squared input through the detector and fills the gain block, by which
 * the piece is multiplied. When linked, only channel 0's detector is tuned and run, and the higher
 * channels reuse the gains it left behind.
 */
#include "reverb/tone/YTransientNode.h"

#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

namespace
{

// ln(10) / 20: dB to the natural logarithm of the gain.
constexpr double kDecibelToLog = 0.11512925464970228;

} // namespace

double YTransientNode::Ceiling(double w) noexcept
{
    // A sixth-degree polynomial in w, split into even powers, which need only f, and odd powers,
    // which share one factor w. A window of 0.05 s gives about 0.0404 - 0.0365 = 0.0039.
    const double f = w * w;
    return ((6571.60321045 * f + 1110.73858786) * f + 9.19609538838) * f + 0.010402976880000026 +
           w * ((-4340.17949486 * f - 139.423931897) * f - 0.354776623542);
}

float YTransientNode::Detector::Push(float s) noexcept
{
    mean.Feed(&s, 1);
    const double meanSquare = mean.GetSum() * (1.0 / mean.GetLength());
    rms = std::sqrt(meanSquare > 0.0 ? meanSquare : 0.0);
    const double inverseLength = 1.0 / levelMean.GetLength();
    const double before = levelMean.GetSum() * inverseLength;
    const float level = static_cast<float>(rms);
    levelMean.Feed(&level, 1);
    const double after = levelMean.GetSum() * inverseLength;
    // Both means are floored at 1e-8, so silence gives the ratio 1 and no rise instead of 0 / 0.
    const double ratio = (after > 1e-8 ? after : 1e-8) / (before > 1e-8 ? before : 1e-8);
    double rise = 0.0;
    if (ratio > 1.0)
    {
        const double scaled = (ratio - 1.0) * riseScale;
        rise = static_cast<float>(scaled < ceiling ? scaled : ceiling);
    }
    // A larger rise takes over at once; otherwise the held value decays by the release coefficient
    // per sample.
    const double released = held * releaseCoefficient;
    held = released > rise ? released : rise;
    return static_cast<float>(held);
}

void YTransientNode::SetArguments(YString text)
{
    // Limited so that the strongest gain (10^(amount / 20)) stays a finite float.
    amountDb = ClampArgument(text.ToDouble(), -10.0, 10.0) * 20.0;
    if (text.DeleteThroughSemicolon())
        return;
    releaseTime = ClampArgument(text.ToDouble(), 0.0, 1.0e6);
    if (text.DeleteThroughSemicolon())
        return;
    // At most 10 s, so that no text can ask for histories of arbitrary size.
    const double window = ClampArgument(text.ToDouble(), 0.0, 10.0);
    windowTime = window > 0.001 ? window : 0.001;
    if (text.DeleteThroughSemicolon())
        return;
    linked = text.IsEmpty() || text[0] != u'0';
}

void YTransientNode::Reset()
{
    for (int32_t c = 0; c < detectors.Count(); ++c)
    {
        detectors[c].mean.Clear();
        detectors[c].levelMean.Clear();
        detectors[c].rms = 0.0;
        detectors[c].held = 0.0;
    }
    // With no gains counted, a linked channel that runs before channel 0 is multiplied by 1, not
    // by stale gains.
    gainCount = 0;
}

void YTransientNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowForChannel(detectors, channel);
    if (gains.Count() < kNodeBlockSamples)
        gains.SetCount(kNodeBlockSamples);
    if (linked && channel > 0)
        return;
    Detector& detector = detectors[channel];
    const double rate = values.settings.sampleRate;
    // At a higher rate the level grows less per sample, so the growth is scaled up: 88200 Hz
    // doubles it.
    detector.riseScale = rate / 44100.0;
    // The RMS window is at least 10 ms even when the level window is shorter: 0.005 s at 48000 Hz
    // asks for 480 and 240 samples.
    detector.mean.SetLength((windowTime > 0.01 ? windowTime : 0.01) * rate);
    detector.levelMean.SetLength(windowTime * rate);
    detector.ceiling = Ceiling(windowTime);
    const double releaseSamples = rate * releaseTime;
    detector.releaseCoefficient = std::fabs(releaseSamples) >= 1e-10 ? std::exp(-1.0 / releaseSamples) : 0.0;
}

void YTransientNode::ComputeGains(Detector& detector, const float* input, int32_t count) noexcept
{
    // Chosen so that a rise at the ceiling gives exactly the amount: (ceiling + 1) ^ exponent = 10
    // ^ (amountDb / 20), about 0.5 for -6 dB. No rise gives 1 ^ exponent = 1.
    const double exponent = amountDb * kDecibelToLog / std::log(detector.ceiling + 1.0);
    float* g = gains.Data();
    for (int32_t i = 0; i < count; ++i)
    {
        const float v = detector.Push(input[i] * input[i]);
        g[i] = static_cast<float>(std::pow(static_cast<double>(v + 1.0f), exponent));
    }
    gainCount = count;
}

void YTransientNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                    int32_t count) noexcept
{
    const int32_t source = linked ? 0 : channel;
    if (channel < 0 || channel >= detectors.Count() || detectors[source].mean.GetLength() == 0 ||
        detectors[source].levelMean.GetLength() == 0 || gains.Count() < kNodeBlockSamples)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        // A linked channel above 0 takes the gains channel 0 computed for this piece.
        if (channel == source)
            ComputeGains(detectors[channel], input + done, k);
        if (gainCount < k)
            platform::FillFloats(1.0f, gains.Data() + gainCount, k - gainCount);
        platform::Multiply(input + done, gains.Data(), output + done, k);
    });
}

void YTransientNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                     int32_t channelCount) noexcept
{
    // Pieces outside, channels inside: the other way round, channel 0 would overwrite the first
    // piece's gains before channel 1 read them.
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < channelCount; ++c)
            ProcessChannel(c, inputs[c] + done, outputs[c] + done, k);
    });
}

} // namespace corvale
