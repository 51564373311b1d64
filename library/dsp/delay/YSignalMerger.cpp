/*
 * Merges an input signal into a running sum, channel by channel, in the mode chosen by Setup.
 * Plain mixing goes straight to MixChannel; in the other modes Process cuts the block into chunks,
 * ComputeChunk derives a merged signal from input and sum into a stack buffer, and MixChannel then
 * blends that into the sum. Filter states, delay rings, convolution lines and sync counters are
 * kept per channel and carry on from chunk to chunk and call to call. Setup has to size them for a
 * mode before Process runs in it; a channel without state yields silence as its merged signal.
 */
#include "dsp/delay/YSignalMerger.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kAllpassRows = 4;
// The merging modes work in pieces of this many samples with their scratch on the stack.
constexpr int32_t kChunk = 1024;
// Tolerance within which a mix value counts as exactly 0, 1 or 2 and takes a shortcut in
// MixChannel.
constexpr double kEpsilon = 1e-10;
// Bounds the ring sizes as well: twice this delay plus the taps still rounds up to a power of two,
// 1 << 26, that fits an int32_t.
constexpr int32_t kMaxDelayLimit = 1 << 24;
// Samples per unit of depth of the convolution window at 1 Hz: 200 samples at 44,100 Hz.
constexpr double kConvolutionSecondsPerDepth = 0.0045351473922902496;
constexpr int32_t kHighQualityTaps = 39;
constexpr int32_t kStandardTaps = 5;

constexpr const char* kModeNames[YSignalMerger::kModeCount] = {
    "Mix", "Frequency modulation", "Frequency modulation (abs)", "Ring modulation", "Frequency shift",
    "Maximization", "Convolution", "Sync"};
constexpr int32_t kAllpassSections = 8;
// The rate the pair tables were laid out for; lower rates keep it.
constexpr double kAllpassDesignRate = 44100.0;

struct YAllpassPoint
{
    double frequency;
    double q;
};

constexpr YAllpassPoint kAllpassTable[kAllpassRows][kAllpassSections] = {
    {{11629.519168, 0.089854}, {13678.52373, 0.282245}, {10391.091572, 0.365443}, {72.411621, 0.289566},
     {14284.124297, 0.186869}, {16529.744963, 0.106929}, {15265.468762, 0.432385}, {222.787805, 0.342432}},
    {{3653.41648, 0.581283}, {14245.116716, 0.410442}, {90.659485, 0.26767}, {3269.131597, 0.781633},
     {5442.672761, 0.558864}, {18588.652068, 0.356319}, {313.151032, 0.308785}, {3217.662235, 0.936966}},
    {{3586.494248, 0.576997}, {13956.144219, 0.407778}, {88.003961, 0.278659}, {3450.337761, 0.764502},
     {5114.922844, 0.549216}, {18717.670741, 0.344937}, {296.397423, 0.332946}, {3492.548474, 0.966604}},
    {{3841.563842, 0.573919}, {13864.172427, 0.427956}, {202.512405, 0.237361}, {3045.122682, 0.791918},
     {4423.872157, 0.555974}, {18558.467804, 0.348683}, {592.129864, 0.440726}, {3797.800371, 0.986079}},
};

// The four-point cubic through the ring samples at index - 1 .. index + 2 (length a power of two).
float ReadCubic(const float* ring, int32_t mask, int32_t index, float f) noexcept
{
    // Masking wraps indexes on both sides, so index may be negative or beyond the ring's length.
    // The curve passes through the samples: f = 0 returns w1 and f = 1 would return w2, with w0
    // and w3 shaping the slopes.
    const float w0 = ring[(index - 1) & mask];
    const float w1 = ring[index & mask];
    const float w2 = ring[(index + 1) & mask];
    const float w3 = ring[(index + 2) & mask];
    return w1 + f * (0.5f * (w2 - w0) + f * (0.5f * (-5.0f * w1 - w3 + f * (3.0f * (w1 - w2) + w3 - w0)) + w0 + 2.0f * w2));
}

// Splits a read position into a whole index and its fraction.
void SplitPosition(double p, int32_t& whole, double& fraction) noexcept
{
    // Truncation equals rounding down only for positions of 0 or more. The callers limit their
    // offsets so that the position stays at or above taps / 2, which keeps the fraction in [0, 1).
    const double t = std::trunc(p);
    whole = static_cast<int32_t>(t);
    fraction = p - t;
}

} // namespace

// Fills eight sections, two interleaved chains of four. The row is clamped to the table, and a
// rate below the design rate, 0 included, is treated as 44,100 Hz.
void DesignAllpassPair(YBiquadSection* sections, int32_t row, double sampleRate)
{
    const YAllpassPoint* points = kAllpassTable[std::clamp(row, 0, kAllpassRows - 1)];
    const double rate = sampleRate >= kAllpassDesignRate ? sampleRate : kAllpassDesignRate;
    // The table's frequencies are those of a 44,100 Hz design; at a higher rate each is moved to
    // where the same analogue section lands (bilinear pre-warping), so the phase split keeps its
    // band in Hz instead of breaking up.
    auto warped = [rate](double frequency)
    {
        if (rate == kAllpassDesignRate)
            return frequency;
        // Maps the frequency to its analogue equivalent at the design rate and back at the new
        // one. At 88,200 Hz, 18,717.67 Hz moves to about 31,400 Hz, while low frequencies hardly
        // move.
        const double analogue = std::tan(M_PI * frequency / kAllpassDesignRate) * kAllpassDesignRate;
        return rate / M_PI * std::atan(analogue / rate);
    };
    for (int32_t i = 0; i < kAllpassSections / 2; ++i)
    {
        const YAllpassPoint& first = points[i];
        const YAllpassPoint& second = points[i + kAllpassSections / 2];
        // The first four points of a row go to the even sections and the last four to the odd
        // ones; FrequencyShift relies on this interleaving to run the two chains apart.
        sections[2 * i].SetFilter(kBiquadAllPass, 0.0, warped(first.frequency), rate, first.q);
        sections[2 * i + 1].SetFilter(kBiquadAllPass, 0.0, warped(second.frequency), rate, second.q);
    }
}

int32_t SignalMergerMaxDelay(double rate) noexcept
{
    // Written as a negation so that NaN gives 0 too. An infinite rate ends at the cap below.
    if (!(rate > 0.0))
        return 0;
    // Ten milliseconds, rounded up to whole samples: 441 at 44,100 Hz.
    return static_cast<int32_t>(std::min(std::ceil(rate * 0.01), double(kMaxDelayLimit)));
}

const char* YSignalMerger::GetModeName(int32_t index) noexcept
{
    return index >= 0 && index < kModeCount ? kModeNames[index] : "";
}

namespace
{

// Sets a value array to n zeroed elements, inside the storage it has when that is enough, so
// that a mode change of a reserved merger allocates nothing.
template <typename Array>
void ResetToZeros(Array& values, int32_t n)
{
    if (values.Capacity() >= n)
    {
        values.SetCountWithinCapacity(0);
        values.SetCountWithinCapacity(n);
        return;
    }
    values.Clear();
    values.SetCount(n);
}

// Sets an array of objects that own storage to n elements; elements that stay keep theirs.
template <typename Array>
void ResizeKeeping(Array& objects, int32_t n)
{
    if (objects.Count() != n)
        objects.SetCount(n);
}

} // namespace

// Prepares one mode and clears its history; state belonging to other modes is left as it is. It
// may allocate when the storage held is too small, which calling Reserve beforehand with the same
// settings is there to avoid.
void YSignalMerger::Setup(int32_t channels, double rate, int32_t mergeMode, int32_t maxDelay, bool quality)
{
    channelCount = std::clamp(channels, 0, kMaxChannels);
    sampleRate = std::isfinite(rate) && rate > 0.0 ? rate : 0.0;
    mode = mergeMode;
    maximumDelay = std::clamp(maxDelay, 0, kMaxDelayLimit);
    highQualityOption = highQuality = quality;
    const int32_t n = channelCount;
    if (mode == kFrequencyShift)
    {
        DesignAllpassPair(allpass, 0, sampleRate);
        ResetToZeros(sumStates, n);
        ResetToZeros(inputStates, n);
    }
    else if (mode == kConvolution)
    {
        ResizeKeeping(inputLines, n);
        ResizeKeeping(sumLines, n);
        // Room for depth 1, so that depths up to 1 never allocate while processing.
        convolutionCapacity = static_cast<int32_t>(sampleRate * kConvolutionSecondsPerDepth) + 1;
        for (int32_t c = 0; c < n; ++c)
        {
            inputLines[c].Empty();
            inputLines[c].SetLength(convolutionCapacity);
            sumLines[c].Empty();
            sumLines[c].SetLength(convolutionCapacity);
        }
    }
    else if (mode == kSync)
    {
        ResetToZeros(previousSum, n);
        ResetToZeros(previousInput, n);
        ResetToZeros(syncCounters, n);
        ResetToZeros(syncOffsets, n);
    }
    // Separate from the chain above because sync needs both its counters and a delay ring.
    if (mode == kFrequencyModulation || mode == kFrequencyModulationAbsolute || mode == kSync)
    {
        ResizeKeeping(delays, n);
        const int32_t taps = highQuality ? kHighQualityTaps : kStandardTaps;
        const int32_t needed = std::max(2 * maximumDelay, 1) + taps - 1;
        int32_t length = 1;
        // The length ends strictly above needed, so length - taps is at least twice the maximum
        // delay and the farthest read stays inside the ring. With a maximum delay of 441 and 5
        // taps, needed is 886 and the length 1024.
        while (length <= needed)
            length <<= 1;
        for (ModulationDelay& d : delays)
        {
            d.ring.SetLength(length);
            d.ring.SetPosition(0);
            platform::ZeroFloats(d.ring.GetData(), length);
            d.taps = taps;
            d.lengthMinusTaps = length - taps;
            d.highQuality = highQuality;
            d.length = length;
            // Added to the write position after a sample is stored, this points taps / 2 samples
            // behind the newest one, leaving the interpolator the newer samples it needs. With
            // length 1024 and 5 taps it is 1021, which wraps to 3 slots before the position, 2
            // behind the newest sample.
            d.baseOffset = taps / 2 + length - taps;
        }
    }
}

void YSignalMerger::Reserve(int32_t channels, double rate, int32_t maxDelay, bool quality)
{
    // Entering each mode once sizes its state; Setup reuses that storage from then on.
    for (const int32_t each : {kFrequencyModulation, kFrequencyShift, kConvolution, kSync})
        Setup(channels, rate, each, maxDelay, quality);
    // Leaves the merger in plain mixing, so the mode wanted needs its own Setup before processing.
    Setup(channels, rate, kMix, maxDelay, quality);
}

// The mix value controls two gains. From 0 to 1 the source fades in over an untouched sum; from 1
// to 2 the source stays full while the sum fades out, so 1.5 gives half the sum plus the whole
// source. Negative values do the same with the source inverted.
void YSignalMerger::MixChannel(const float* source, float* sum, int32_t n, double v, double step, bool ramp) noexcept
{
    if (n <= 0)
        return;
    if (ramp)
    {
        for (int32_t i = 0; i < n; ++i, v += step)
        {
            const double keep = std::min(2.0 - std::abs(v), 1.0);
            const double add = std::clamp(v, -1.0, 1.0);
            sum[i] = static_cast<float>(keep * sum[i] + add * source[i]);
        }
        return;
    }
    if (std::abs(v) < kEpsilon)
        return;
    if (std::abs(v - 1.0) < kEpsilon)
    {
        platform::AddInPlace(source, sum, n);
        return;
    }
    if (std::abs(v - 2.0) < kEpsilon)
    {
        platform::CopyFloats(source, sum, n);
        return;
    }
    const double keep = std::min(2.0 - std::abs(v), 1.0);
    // Within -1 to 1 the sum keeps its full gain and needs no scaling. Beyond that it has to be
    // scaled before the source is added, or the source would be scaled too.
    if (std::abs(keep - 1.0) >= kEpsilon)
        platform::MultiplyByConstantInPlace(static_cast<float>(keep), sum, n);
    YVectorKernels::AddScaled(sum, source, n, static_cast<float>(std::clamp(v, -1.0, 1.0)));
}

void YSignalMerger::Mix(const float* const* source, float* const* sum, int32_t n, int32_t offset, double value,
                        double step, bool ramp) noexcept
{
    for (int32_t c = 0; c < channelCount; ++c)
        MixChannel(source[c], sum[c] + offset, n, value, step, ramp);
}

void YSignalMerger::Process(float* const* input, float* const* sum, int32_t n, double mix, double mixStep,
                            bool mixRamp, double depth, double depthStep, bool depthRamp) noexcept
{
    if (n <= 0 || channelCount <= 0)
        return;
    if (mode == kMix)
    {
        Mix(input, sum, n, 0, mix, mixStep, mixRamp);
        return;
    }
    // One buffer serves all channels, since each channel's result is mixed before the next is
    // computed.
    alignas(32) float t[kChunk];
    for (int32_t offset = 0; offset < n; offset += kChunk)
    {
        const int32_t chunk = std::min(kChunk, n - offset);
        for (int32_t c = 0; c < channelCount; ++c)
        {
            // Has to come before the mix, because the modes read the sum as it was before this
            // chunk changed it.
            ComputeChunk(c, input[c] + offset, sum[c] + offset, t, chunk, depth, depthStep, depthRamp);
            MixChannel(t, sum[c] + offset, chunk, mix, mixStep, mixRamp);
        }
        // MixChannel and the modes advance their own copies, so the start of the next chunk is
        // worked out here. This happens whatever the ramp flags say: a constant value needs a step
        // of 0.
        mix += mixStep * chunk;
        depth += depthStep * chunk;
    }
}

// Here a is the input, b the sum and t the merged result, which is written for all n samples. The
// input is not const because frequency modulation clamps it in place.
void YSignalMerger::ComputeChunk(int32_t c, float* a, const float* b, float* t, int32_t n, double depth,
                                 double depthStep, bool depthRamp) noexcept
{
    switch (mode)
    {
    case kFrequencyModulation:
    case kFrequencyModulationAbsolute:
        FrequencyModulate(c, a, b, t, n, depth, depthStep, depthRamp);
        break;
    case kRingModulation:
        platform::Multiply(b, a, t, n);
        break;
    case kFrequencyShift:
        FrequencyShift(c, a, b, t, n);
        break;
    case kMaximization:
        platform::CopyFloats(b, t, n);
        platform::MaximumInPlace(a, t, n);
        break;
    case kConvolution:
        // The convolution takes the depth at the start of the chunk and holds it, so a depth ramp
        // moves its window in steps of up to kChunk samples.
        Convolve(c, a, b, t, n, depth);
        break;
    case kSync:
        Sync(c, a, b, t, n);
        break;
    default:
        // An unknown mode merges nothing.
        platform::ZeroFloats(t, n);
        break;
    }
}

void YSignalMerger::FrequencyModulate(int32_t c, float* a, const float* b, float* t, int32_t n, double d,
                                      double depthStep, bool depthRamp) noexcept
{
    if (c >= delays.Count())
    {
        platform::ZeroFloats(t, n);
        return;
    }
    // Limits the modulator in the caller's own buffer, so the input is changed after this call.
    YVectorKernels::Clamp(a, a, n, -1.0f, 1.0f);
    ModulationDelay& delay = delays[c];
    float* ring = delay.ring.GetData();
    const int32_t length = delay.ring.GetLength();
    const int32_t mask = length - 1;
    int32_t position = delay.ring.GetPosition();
    const bool absolute = mode == kFrequencyModulationAbsolute;
    const double p = absolute ? 2.0 * maximumDelay : maximumDelay;
    // Reads stay inside the ring whatever the depth.
    const double farthest = -static_cast<double>(delay.lengthMinusTaps);
    for (int32_t i = 0; i < n; ++i)
    {
        ring[position] = b[i];
        position = (position + 1) & mask;
        // Turns the modulator into an offset back in time. With a maximum delay of 441 and depth
        // 0.5, an input of 0 gives -220.5 samples in the plain mode and 0 in the absolute one; an
        // input of -1 gives -441 in both.
        double x = absolute ? -p * d * std::abs(a[i]) : p * d * (a[i] - 1.0);
        // Positive offsets, as from a negative depth, would read ahead of the written samples and
        // become 0. A NaN fails the comparison and lands on farthest, so the conversion to an
        // index stays defined.
        x = x >= farthest ? std::min(x, 0.0) : farthest;
        int32_t whole = 0;
        double fraction = 0.0;
        SplitPosition(delay.baseOffset + x, whole, fraction);
        const int32_t index = whole + position;
        t[i] = delay.highQuality ? delay.ring.ReadInterpolated(index, fraction)
                                 : ReadCubic(ring, mask, index, static_cast<float>(fraction));
        if (depthRamp)
            d += depthStep;
    }
    delay.ring.SetPosition(position);
}

void YSignalMerger::FrequencyShift(int32_t c, const float* a, const float* b, float* t, int32_t n) noexcept
{
    if (c >= sumStates.Count() || c >= inputStates.Count())
    {
        platform::ZeroFloats(t, n);
        return;
    }
    alignas(32) float ax[kChunk];
    alignas(32) float ay[kChunk];
    alignas(32) float bx[kChunk];
    // Input and sum pass through the same filter sections but need separate histories, one state
    // per section and signal.
    YBiquadState* sa = inputStates[c].sections;
    YBiquadState* sb = sumStates[c].sections;
    // Chain Y is sections 0, 2, 4, 6 of the network, chain X sections 1, 3, 5, 7.
    YCascadeKernels::RunBiquadSection(allpass[0], sa[0], a, ay, n);
    YCascadeKernels::RunBiquadSection(allpass[1], sa[1], a, ax, n);
    YCascadeKernels::RunBiquadSection(allpass[0], sb[0], b, t, n);
    YCascadeKernels::RunBiquadSection(allpass[1], sb[1], b, bx, n);
    for (int32_t i = 2; i < 8; i += 2)
    {
        YCascadeKernels::RunBiquadSection(allpass[i], sa[i], ay, ay, n);
        YCascadeKernels::RunBiquadSection(allpass[i + 1], sa[i + 1], ax, ax, n);
        YCascadeKernels::RunBiquadSection(allpass[i], sb[i], t, t, n);
        YCascadeKernels::RunBiquadSection(allpass[i + 1], sb[i + 1], bx, bx, n);
    }
    // t holds B through chain Y: the upper sideband A_Y B_X + A_X B_Y.
    platform::MultiplyInPlace(ax, t, n);
    platform::MultiplyInPlace(ay, bx, n);
    platform::AddInPlace(bx, t, n);
}

void YSignalMerger::Convolve(int32_t c, const float* a, const float* b, float* t, int32_t n, double depth) noexcept
{
    if (c >= inputLines.Count() || c >= sumLines.Count())
    {
        platform::ZeroFloats(t, n);
        return;
    }
    const double window = sampleRate * depth * kConvolutionSecondsPerDepth;
    // Windows beyond the reserved depth-1 length would allocate here: they keep the reserved one.
    const int32_t length = window >= 0.0 ? static_cast<int32_t>(std::min(window, double(convolutionCapacity - 1))) + 1
                         : (window > -1.0 ? 1 : 0);
    YDelayLine& inputLine = inputLines[c];
    YDelayLine& sumLine = sumLines[c];
    inputLine.SetLength(length);
    sumLine.SetLength(length);
    const int32_t used = inputLine.GetLength();
    // Scales by the whole part of the root of the length, so that longer windows do not grow
    // louder in proportion: length 109 gives 1 / 10.
    const float k = length >= 1 ? static_cast<float>(1.0 / std::trunc(std::sqrt(double(length)))) : 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        float delayed = 0.0f;
        const float magnitude = std::abs(a[i]);
        // Both lines take one sample per step and get the same length, so that the dot product
        // over their raw data pairs matching samples. The delayed output is not used.
        inputLine.Process(&magnitude, &delayed, 1);
        sumLine.Process(b + i, &delayed, 1);
        t[i] = length >= 1 ? k * platform::DotProduct(inputLine.GetData(), sumLine.GetData(), used) : 0.0f;
    }
}

// Restarts the input from its latest upward zero crossing whenever the sum crosses zero upwards,
// so the result follows the sum's period. The counter j runs downwards from the input's crossing,
// and r is the read offset held until the next crossing of the sum.
void YSignalMerger::Sync(int32_t c, const float* a, const float* b, float* t, int32_t n) noexcept
{
    if (c >= delays.Count() || c >= syncCounters.Count())
    {
        platform::ZeroFloats(t, n);
        return;
    }
    ModulationDelay& delay = delays[c];
    float* ring = delay.ring.GetData();
    const int32_t mask = delay.ring.GetLength() - 1;
    int32_t position = delay.ring.GetPosition();
    float pa = previousInput[c];
    float pb = previousSum[c];
    double j = syncCounters[c];
    double r = syncOffsets[c];
    const double farthest = -2.0 * maximumDelay;
    for (int32_t i = 0; i < n; ++i)
    {
        double s = j;
        // A crossing needs a value below 0 followed by one of 0 or more, so a run of zeros counts
        // once.
        if (pa < 0.0f && a[i] >= 0.0f)
            s = j = 0.0;
        j -= 1.0;
        if (pb < 0.0f && b[i] >= 0.0f)
        {
            // If the input crosses at sample 10 and the sum at sample 13, s is -3 and reading
            // moves back 3 samples, to the input's crossing. Older crossings are limited to
            // farthest, which the ring is sized to hold.
            r = std::max(s, farthest);
            j = s;
        }
        ring[position] = a[i];
        position = (position + 1) & mask;
        int32_t whole = 0;
        double fraction = 0.0;
        SplitPosition(delay.baseOffset + r, whole, fraction);
        t[i] = ReadCubic(ring, mask, whole + position, static_cast<float>(fraction));
        pa = a[i];
        pb = b[i];
    }
    delay.ring.SetPosition(position);
    // The last samples are saved with the counters so that a crossing between two chunks is still
    // found.
    previousInput[c] = pa;
    previousSum[c] = pb;
    syncCounters[c] = j;
    syncOffsets[c] = r;
}

} // namespace corvale
