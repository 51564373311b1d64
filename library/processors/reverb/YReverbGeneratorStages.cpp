#include "processors/reverb/YReverbGeneratorStages.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "dsp/kernels/stereo/YInterpolationKernels.h"
#include "platform/BlockCode.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr double kChanged = 1e-10;
constexpr float kHalfRoot = 0.70710677f;

// A processing value with NaN read as the fallback.
double ValueOf(const YPropertyParameter& parameter, double fallback) noexcept
{
    const double value = parameter.GetAppliedValue();
    return std::isnan(value) ? fallback : value;
}

// Where a moving value starts in this block and how far it steps per filter design; the value
// becomes the previous one for the next block.
bool TakeStep(YPropertyParameter& parameter, int32_t n, double& start, double& step) noexcept
{
    const double current = parameter.GetAppliedValue();
    const double last = parameter.GetLastValue();
    if (!(std::fabs(current - last) >= kChanged))
    {
        start = current;
        step = 0.0;
        return false;
    }
    parameter.SetLastValue(current);
    start = last;
    step = (current - last) * double(YReverbGeneratorStages::kFilterChunk) / double(n);
    return true;
}

void Design(YBiquadSection& section, int32_t type, double logFrequency, double quality, double sampleRate)
{
    double frequency = std::pow(10.0, logFrequency);
    if (!std::isfinite(frequency))
        frequency = 1000.0;
    frequency = std::clamp(frequency, 1e-3, 0.499 * sampleRate);
    // A Q of 0 or less has no design; the smallest positive one stands in.
    const double q = std::isfinite(quality) ? std::max(quality, 1e-3) : 0.70710678;
    section.SetFilter(type, 0.0, frequency, sampleRate, q);
}

// One section over samples offset .. offset + count of every channel, in place, each channel with
// its own state: two channels at a time through the pair kernel, whose two recurrences overlap
// (each channel's output and state are the ones a call of its own gives).
CORVALE_BLOCK_CODE void RunSection(YBiquadSection& section, YBiquadState* states, float* const* buffers,
                                   int32_t channelCount, int32_t offset, int32_t count) noexcept
{
    int32_t c = 0;
    for (; c + 1 < channelCount; c += 2)
        YCascadeKernels::BiquadProcessFloatPair(section, states[c], buffers[c] + offset, buffers[c] + offset, section,
                                                states[c + 1], buffers[c + 1] + offset, buffers[c + 1] + offset,
                                                count);
    if (c < channelCount)
        YCascadeKernels::BiquadProcessFloat(section, states[c], buffers[c] + offset, buffers[c] + offset, count);
}

// Samples per pass of the modulation read: the split read points of a pass live on the stack.
constexpr int32_t kModulationChunk = 256;

// The ring holds at least 2 x span + 5 samples, a power of two, so the read point stays inside it
// and every tap is a mask.
bool IsUsableModulationRing(const YReverbModulationRecord& record, int32_t span) noexcept
{
    const int32_t size = record.buffer.GetLength();
    return size >= 2 * std::max(span, 0) + 5 && (size & (size - 1)) == 0;
}

// The read points of one pass: each sample's whole samples and fraction, the least and largest
// whole part and k + whole, and the stretches of equal whole parts (stretch i from starts[i] to
// starts[i + 1]).
struct YModulationReadPoints
{
    alignas(32) int32_t wholes[kModulationChunk];
    alignas(32) float fractions[kModulationChunk];
    int32_t starts[kModulationChunk + 1];
    int32_t stretches = 0;
    int32_t leastWhole = 0;
    int32_t largestWhole = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
};

// Splits each sample's read point (offset plus base) into whole samples and a fraction.
CORVALE_BLOCK_CODE void SplitReadPoints(const double* offsets, double base, YModulationReadPoints& points,
                                        int32_t count) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const double point = offsets[k] + base;
        const int32_t whole = int32_t(point);
        points.wholes[k] = whole;
        points.fractions[k] = float(point - double(whole));
    }
    points.starts[0] = 0;
    points.stretches = 1;
    for (int32_t k = 1; k < count; ++k)
    {
        if (points.wholes[k] != points.wholes[k - 1])
            points.starts[points.stretches++] = k;
    }
    points.starts[points.stretches] = count;
    points.leastWhole = points.wholes[0];
    points.largestWhole = points.wholes[0];
    points.lowest = points.wholes[0];
    points.highest = points.wholes[0];
    for (int32_t i = 0; i < points.stretches; ++i)
    {
        // Within a stretch k + whole grows with k: its ends bound it.
        const int32_t start = points.starts[i];
        const int32_t last = points.starts[i + 1] - 1;
        const int32_t whole = points.wholes[start];
        points.leastWhole = std::min(points.leastWhole, whole);
        points.largestWhole = std::max(points.largestWhole, whole);
        points.lowest = std::min(points.lowest, start + whole);
        points.highest = std::max(points.highest, last + whole);
    }
}

// Cubic Hermite interpolation between y0 and y1 at the fraction f, from the taps around them.
inline float Hermite(float ym1, float y0, float y1, float y2, float f) noexcept
{
    return y0 + f * ((y1 - ym1) * 0.5f +
                     f * (2.0f * y1 + ym1 + (-5.0f * y0 - y2 + f * (y2 - ym1 + 3.0f * (y0 - y1))) * 0.5f));
}

// The shortest stretch of equal whole parts that the vector kernel interpolates.
constexpr int32_t kHermiteKernelRun = 8;

// Room of the straight copy of the taps one channel's pass reads: the pass and the spread of its
// read points (wider spreads, at very fast rates, read the ring tap by tap).
constexpr int32_t kModulationTapRoom = 2048;

// platform::CopyFloats without its call: a pass copies three or four short runs.
inline void CopyRun(const float* source, float* destination, int32_t count) noexcept
{
    if (count > 0)
        std::memcpy(destination, source, sizeof(float) * size_t(count));
}

// count samples of a ring of size samples from position at on, wrapping at its end.
void CopyFromRing(const float* ring, int32_t size, uint32_t at, float* destination, int32_t count) noexcept
{
    const int32_t part = std::min(count, size - int32_t(at));
    CopyRun(ring + at, destination, part);
    if (part < count)
        CopyRun(ring, destination + part, count - part);
}

// count samples into a ring of size samples from position at on, wrapping at its end.
void CopyIntoRing(const float* source, float* ring, int32_t size, uint32_t at, int32_t count) noexcept
{
    const int32_t part = std::min(count, size - int32_t(at));
    CopyRun(source, ring + at, part);
    if (part < count)
        CopyRun(source + part, ring, count - part);
}

// Reads one channel through its ring at the split read points by cubic Hermite interpolation,
// each input sample entering the ring after its own read; x and y may be the same. Every tap lies
// at least one sample behind the sample being written, so the taps of a whole pass are copied
// into one straight run first (older samples from the ring, the pass's own from x): the reads then
// need no masks, and a stretch of equal whole parts reads neighbouring taps.
CORVALE_BLOCK_CODE void ReadModulationRing(YReverbModulationRecord& record, const float* x, float* y,
                                           const YModulationReadPoints& points, int32_t count) noexcept
{
    const int32_t size = record.buffer.GetLength();
    float* ring = record.buffer.GetData();
    const uint32_t mask = uint32_t(size - 1);
    const uint32_t write = uint32_t(record.buffer.GetPosition()) & mask;
    const int32_t* wholes = points.wholes;
    const float* fractions = points.fractions;
    // Tap k + wholes[k] - size + t (t = -1 .. 2) of the pass, counted from its first sample.
    const int32_t lowest = points.lowest;
    const int32_t highest = points.highest;
    const int32_t first = lowest - size - 1;
    const int32_t length = highest - size + 3 - first;
    // Taps behind the sample being written (as the base of size - 3 and offsets of at most 0 give)
    // and within one ring of it; any other read point reads the ring tap by tap.
    if (length <= kModulationTapRoom && points.largestWhole <= size - 3 && points.leastWhole >= 1)
    {
        // The taps before the pass (first is at most -4) from the ring, the pass's own from x.
        alignas(32) float taps[kModulationTapRoom];
        const int32_t older = std::min(length, -first);
        CopyFromRing(ring, size, (write + uint32_t(first)) & mask, taps, older);
        CopyRun(x, taps + older, length - older);
        CopyIntoRing(x, ring, size, write, count);
        // x is read no more: the results go straight to y, also where it is x.
        for (int32_t i = 0; i < points.stretches; ++i)
        {
            // A stretch of one whole part reads neighbouring taps. Its base is its first tap
            // (start + whole - lowest, never negative): counted from the start of the copy, a
            // stretch whose read points fall faster than the pass moves would begin before it.
            const int32_t start = points.starts[i];
            const int32_t end = points.starts[i + 1];
            const float* t = taps + (start + wholes[start] - lowest);
            // Stretches of a vector and more take the kernel (the same steps, a vector at a
            // time); the short ones of fast, deep modulation stay here, below its call's cost.
            if (end - start >= kHermiteKernelRun)
            {
                YInterpolationKernels::HermiteTaps(y + start, t, fractions + start, end - start);
                continue;
            }
            for (int32_t k = 0; k < end - start; ++k)
                y[start + k] = Hermite(t[k], t[k + 1], t[k + 2], t[k + 3], fractions[start + k]);
        }
    }
    else
    {
        uint32_t at = write;
        for (int32_t k = 0; k < count; ++k)
        {
            const uint32_t point = uint32_t(size) + at + uint32_t(wholes[k]);
            const float sample = x[k];
            y[k] = Hermite(ring[(point - 1) & mask], ring[point & mask], ring[(point + 1) & mask],
                           ring[(point + 2) & mask], fractions[k]);
            ring[at] = sample;
            at = (at + 1) & mask;
        }
    }
    record.buffer.SetPosition(int32_t((write + uint32_t(count)) & mask));
}

} // namespace

CORVALE_BLOCK_CODE bool
YReverbGeneratorStages::MixInput(const YPropertyParameter* input, const YPropertyParameter& cross,
                                 const float* const* source, const float* const* outputs,
                                 float* const* destination, int32_t channelCount, int32_t n) noexcept
{
    const float x = input != nullptr ? float(std::clamp(ValueOf(*input, 0.0), 0.0, 2.0)) : 0.0f;
    const float c = float(std::clamp(ValueOf(cross, 0.0), 0.0, 2.0));
    if (!(x > 1e-10f || (channelCount >= 2 && c > 1e-10f)))
        return false;
    const float h = std::fabs(x - 1.0f);
    const float m = kHalfRoot - kHalfRoot * h + h;
    const float sourceGain = m * std::min(2.0f - x, 1.0f);
    const float outputGain = m * std::min(x, 1.0f);
    const float p = std::min(c, 1.0f);
    const float q = std::min(2.0f - c, 1.0f);
    const float crossWeight = p / (p + q);
    const float straightWeight = q / (p + q);
    int32_t channel = 0;
    for (; channel + 1 < channelCount; channel += 2)
    {
        const float* sourceLeft = source[channel];
        const float* sourceRight = source[channel + 1];
        const float* outputLeft = outputs[channel];
        const float* outputRight = outputs[channel + 1];
        float* left = destination[channel];
        float* right = destination[channel + 1];
        for (int32_t k = 0; k < n; ++k)
        {
            const float l = sourceLeft[k], r = sourceRight[k];
            const float ol = outputLeft[k], orr = outputRight[k];
            left[k] = sourceGain * (straightWeight * l + crossWeight * r) + outputGain * ol;
            right[k] = sourceGain * (crossWeight * l + straightWeight * r) + outputGain * orr;
        }
    }
    if (channel < channelCount)
    {
        // The last channel of an odd count has no partner to cross with.
        const float* s = source[channel];
        const float* o = outputs[channel];
        float* d = destination[channel];
        for (int32_t k = 0; k < n; ++k)
            d[k] = sourceGain * s[k] + outputGain * o[k];
    }
    return true;
}

CORVALE_BLOCK_CODE bool
YReverbGeneratorStages::Modulate(YReverbGeneratorHead& head, int32_t span, const YPropertyParameter& depth,
                                 const YPropertyParameter& rate, double sampleRate, const float* const* in,
                                 float* const* out, double* offsets, int32_t channelCount, int32_t n) noexcept
{
    if (n <= 0)
        return false;
    const double swing = double(std::max(span, 0)) * std::clamp(ValueOf(depth, 0.0), 0.0, 1.0);
    if (!(swing > 1e-10) || !(sampleRate > 0.0))
    {
        std::fill_n(offsets, n, 0.0);
        return false;
    }
    const double step = ValueOf(rate, 0.0) * kTwoPi / sampleRate;
    const double phase = head.modulationPhase;
    if (std::fabs(step) >= 1e-10 && std::isfinite(step))
    {
        // sin(phase + k step) by a rotation from the block's exact start: two sines and two
        // cosines per block in place of a sine per sample; over a block the rotation drifts by
        // a few units in the last place of a double.
        if (step != head.modulationStep)
        {
            head.modulationTurnCos = std::cos(step);
            head.modulationTurnSin = std::sin(step);
            head.modulationStep = step;
        }
        const double turnCos = head.modulationTurnCos;
        const double turnSin = head.modulationTurnSin;
        double sine = std::sin(phase);
        double cosine = std::cos(phase);
        for (int32_t k = 0; k < n; ++k)
        {
            offsets[k] = swing * (sine - 1.0);
            const double nextSine = sine * turnCos + cosine * turnSin;
            cosine = cosine * turnCos - sine * turnSin;
            sine = nextSine;
        }
        head.modulationPhase = std::fmod(phase + double(n) * step, kTwoPi);
    }
    else
    {
        std::fill_n(offsets, n, swing * (std::sin(phase) - 1.0));
        head.modulationPhase = std::fmod(phase, kTwoPi);
    }

    const int32_t channels = std::min(channelCount, head.modulation.Count());
    // The read point of each sample, split into its whole samples and fraction once for every
    // channel whose ring has the first usable channel's size and base (all of them after Setup).
    int32_t model = -1;
    for (int32_t c = 0; c < channels && model < 0; ++c)
        if (IsUsableModulationRing(head.modulation[c], span))
            model = c;
    YModulationReadPoints shared;
    YModulationReadPoints own;
    for (int32_t done = 0; done < n; done += kModulationChunk)
    {
        const int32_t count = std::min(kModulationChunk, n - done);
        if (model >= 0)
            SplitReadPoints(offsets + done, head.modulation[model].baseReadOffset, shared, count);
        for (int32_t c = 0; c < channels; ++c)
        {
            YReverbModulationRecord& record = head.modulation[c];
            const float* x = in[c] + done;
            float* y = out[c] + done;
            if (!IsUsableModulationRing(record, span))
            {
                if (x != y)
                    platform::CopyFloats(x, y, count);
                continue;
            }
            const YReverbModulationRecord& first = head.modulation[model];
            if (record.baseReadOffset == first.baseReadOffset && record.buffer.GetLength() == first.buffer.GetLength())
            {
                ReadModulationRing(record, x, y, shared, count);
            }
            else
            {
                SplitReadPoints(offsets + done, record.baseReadOffset, own, count);
                ReadModulationRing(record, x, y, own, count);
            }
        }
    }
    for (int32_t c = channels; c < channelCount; ++c)
        if (in[c] != out[c])
            platform::CopyFloats(in[c], out[c], n);
    return true;
}

CORVALE_BLOCK_CODE void
YReverbGeneratorStages::ProcessOutput(const YAudioPluginBase& plugin, YPropertyParameter& panorama,
                                      YPropertyParameter& widening, const YPropertyParameter& predelay,
                                      bool invert, YChannelDelay* predelays, float* const* buffers,
                                      int32_t channelCount, int32_t n, double sampleRate)
{
    if (n <= 0)
        return;
    if (channelCount >= 2)
    {
        YAudioPluginBase::ApplyBalance(panorama, buffers[0], buffers[1], buffers[0], buffers[1], uint32_t(n));
        plugin.ApplyStereoMix(widening, buffers, uint32_t(n), true);
    }
    const double samples = std::nearbyint(ValueOf(predelay, 0.0) * sampleRate);
    if (samples > 0.0 && predelays != nullptr)
    {
        const int32_t length = int32_t(std::min(samples, 1e8));
        for (int32_t c = 0; c < channelCount; ++c)
        {
            predelays[c].SetLength(length);
            predelays[c].Process(buffers[c], n);
        }
    }
    if (invert)
        for (int32_t c = 0; c < channelCount; ++c)
            YVectorKernels::NegateInPlace(buffers[c], n);
}

CORVALE_BLOCK_CODE void YReverbGeneratorStages::ProcessFilter(YPropertyParameter& frequency,
                                                              YPropertyParameter& quality, int32_t type,
                                                              float* const* buffers, int32_t channelCount,
                                                              int32_t n, double sampleRate,
                                                              YBiquadState* states,
                                                              YReverbFilterDesign& design) noexcept
{
    if (n <= 0 || type < 0 || type > 15 || !(sampleRate > 0.0))
        return;
    double frequencyValue = 0.0, frequencyStep = 0.0, qualityValue = 0.0, qualityStep = 0.0;
    const bool frequencyMoves = TakeStep(frequency, n, frequencyValue, frequencyStep);
    const bool qualityMoves = TakeStep(quality, n, qualityValue, qualityStep);
    if (!frequencyMoves && !qualityMoves)
    {
        // The same values give the same design (a NaN never compares equal: designed again).
        if (!(design.type == type && design.logFrequency == frequencyValue && design.quality == qualityValue &&
              design.sampleRate == sampleRate))
        {
            Design(design.section, type, frequencyValue, qualityValue, sampleRate);
            design.type = type;
            design.logFrequency = frequencyValue;
            design.quality = qualityValue;
            design.sampleRate = sampleRate;
        }
        RunSection(design.section, states, buffers, channelCount, 0, n);
        return;
    }
    design.type = -1;
    YBiquadSection section;
    for (int32_t done = 0; done < n; done += kFilterChunk)
    {
        const int32_t count = std::min(kFilterChunk, n - done);
        Design(section, type, frequencyValue, qualityValue, sampleRate);
        frequencyValue += frequencyStep;
        qualityValue += qualityStep;
        RunSection(section, states, buffers, channelCount, done, count);
    }
}

} // namespace corvale
