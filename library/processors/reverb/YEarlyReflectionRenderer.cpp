#include "processors/reverb/YEarlyReflectionRenderer.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

namespace
{

constexpr double kDecibelToNeper = 0.11512925464970228; // ln 10 / 20
// Samples per step of the coupled structures, whose lines are read and written together.
constexpr int32_t kCoupledChunk = 64;
// Taps of the "Direct" mode added in one pass over the output: all of them, up to a tap whose
// stretch wraps (a pass per tap costs more than the tap's own work at short blocks).
constexpr int32_t kDirectTapsPerPass = YEarlyReflectionRenderer::kMaxTaps;

int32_t CurrentMode(const YReverbEarlyGenerator& generator) noexcept
{
    return std::clamp(generator.mode.property.Get(), 0, 6);
}

// A finite processing value held to low..high (NaN to the fallback).
double Held(double value, double low, double high, double fallback) noexcept
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// The factor of the comb structures: 1 / sqrt(sum of 1 / (1 - g^2) - 1).
double CombFactor(const YEarlyReflectionRenderer::YTaps& taps) noexcept
{
    double sum = 0.0;
    for (int32_t i = 0; i < taps.count; ++i)
    {
        const double g = taps.gains[i];
        sum += 1.0 / (1.0 - g * g) - 1.0;
    }
    return 1.0 / std::sqrt(std::max(sum, 1e-10));
}

// Runs one line over a block in chunks no longer than the line, so that nothing written in a chunk
// is read in the same chunk. step(k, delayed) answers the value stored in place of the delayed one
// for sample k of the block.
template <typename Step>
void RunLine(YDelayLine& line, float* chunk, int32_t n, Step step) noexcept
{
    const int32_t length = line.GetLength();
    for (int32_t done = 0; done < n;)
    {
        const int32_t c = std::min(n - done, length);
        line.ReadBlock(chunk, c);
        for (int32_t k = 0; k < c; ++k)
            chunk[k] = step(done + k, chunk[k]);
        line.WriteBlock(chunk, c);
        done += c;
    }
}

// The multi-tap delay of the "Direct" mode over the ring: the block enters the ring, then every
// tap adds the ring's content its delay behind the block, scaled by its gain.
CORVALE_BLOCK_CODE void RenderDirect(YDelayLine& ring, const YEarlyReflectionRenderer::YTaps& taps,
                                     const float* x, float* y, int32_t n) noexcept
{
    const int32_t length = ring.GetLength();
    for (int32_t done = 0; done < n;)
    {
        const int32_t piece = std::min(n - done, YEarlyReflectionRenderer::kMaxBlock);
        ring.WriteBlock(x + done, piece);
        const int32_t end = ring.GetPosition();
        float* out = y + done;
        platform::ZeroFloats(out, piece);
        const float* const data = ring.GetData();
        // Tap i's stretch starts at back - delays[i], one ring length on when that is negative (a
        // tap reaches at most one ring length back: the ring is sized for the longest); a start
        // up to straightEnd reads without wrapping.
        const int32_t back = end - piece;
        const uint32_t straightEnd = uint32_t(length - piece);
        // Taps whose stretch does not wrap are added a group at a time in one pass over the
        // output, in tap order (the roundings of one addition per tap, however they are grouped).
        // A group is a run of consecutive taps, so its gains are read where the taps keep them.
        const float* sources[kDirectTapsPerPass];
        for (int32_t i = 0; i < taps.count;)
        {
            const int32_t group = i;
            const int32_t groupEnd = std::min(taps.count, i + kDirectTapsPerPass);
            for (; i < groupEnd; ++i)
            {
                int32_t start = back - taps.delays[i];
                if (start < 0)
                    start += length;
                if (uint32_t(start) > straightEnd)
                    break;
                sources[i - group] = data + start;
            }
            if (i > group)
                YVectorKernels::AddScaledSources(out, sources, taps.gains + group, i - group, piece);
            if (i == groupEnd)
                continue;
            // Tap i wraps, or lies beyond a ring that could not grow (a division finds it).
            int32_t start = (back - taps.delays[i]) % length;
            if (start < 0)
                start += length;
            const int32_t first = std::min(piece, length - start);
            YVectorKernels::AddScaled(out, data + start, first, taps.gains[i]);
            if (first < piece)
                YVectorKernels::AddScaled(out + first, data, piece - first, taps.gains[i]);
            ++i;
        }
        done += piece;
    }
}

// The coupled structures ("Reverb 2", "Canyon"): all lines in use advance together. Runs of at
// most the shortest line's length are read from every line into values, worked through by
// run(values, done, c) (samples done .. done + c of the block; it writes y and leaves in each line's
// row what that line stores) and written back. Within a run nothing stored is read again.
template <typename Run>
void ForEachCoupledRun(YArray<YDelayLine, 2>* lines, int32_t channel, int32_t count, int32_t n,
                       Run run) noexcept
{
    alignas(64) float values[YEarlyReflectionRenderer::kMaxTaps][kCoupledChunk];
    int32_t shortest = kCoupledChunk;
    for (int32_t i = 0; i < count; ++i)
        shortest = std::min(shortest, lines[i][channel].GetLength());
    for (int32_t done = 0; done < n;)
    {
        const int32_t c = std::min(n - done, shortest);
        for (int32_t i = 0; i < count; ++i)
            lines[i][channel].ReadBlock(values[i], c);
        run(values, done, c);
        for (int32_t i = 0; i < count; ++i)
            lines[i][channel].WriteBlock(values[i], c);
        done += c;
    }
}

// The coupled structures sample by sample: step(x, delayed, stored) answers the output of one
// sample from the T delayed values and fills the T values stored in their place.
template <typename Step>
void RunCoupled(YArray<YDelayLine, 2>* lines, int32_t channel, int32_t count, const float* x, float* y, int32_t n,
                Step step) noexcept
{
    ForEachCoupledRun(lines, channel, count, n, [&](auto& values, int32_t done, int32_t c) {
        float delayed[YEarlyReflectionRenderer::kMaxTaps];
        float stored[YEarlyReflectionRenderer::kMaxTaps];
        for (int32_t k = 0; k < c; ++k)
        {
            for (int32_t i = 0; i < count; ++i)
                delayed[i] = values[i][k];
            y[done + k] = step(x[done + k], delayed, stored);
            for (int32_t i = 0; i < count; ++i)
                values[i][k] = stored[i];
        }
    });
}

// "Reverb 2": T lines in a ring, each sample's output the sum of the T delayed values times their
// gains, line i storing the input plus line i - 1's product (line 0 the last's). A run is worked
// through line by line over all its samples rather than sample by sample over the lines: each
// sample sees the same operations in the same order (the sum from 0 over lines 0..T-1).
void RunReverb2(YArray<YDelayLine, 2>* lines, int32_t channel, int32_t count, const float* gains,
                const float* x, float* y, int32_t n) noexcept
{
    if (count <= 0)
    {
        platform::ZeroFloats(y, n);
        return;
    }
    const int32_t last = count - 1;
    ForEachCoupledRun(lines, channel, count, n, [&](auto& values, int32_t done, int32_t c) {
        // The last line's products; the line worked on and the one before it take the other two
        // in turn.
        alignas(64) float lastProducts[kCoupledChunk];
        alignas(64) float products[2][kCoupledChunk];
        alignas(64) float sum[kCoupledChunk];
        const float* in = x + done;
        // The last line's products first: line 0 stores them.
        for (int32_t k = 0; k < c; ++k)
            lastProducts[k] = gains[last] * values[last][k];
        for (int32_t k = 0; k < c; ++k)
            sum[k] = 0.0f;
        const float* previous = lastProducts;
        for (int32_t i = 0; i < count; ++i)
        {
            float* stored = values[i];
            const float* current = lastProducts;
            if (i < last)
            {
                float* lineProducts = products[i & 1];
                for (int32_t k = 0; k < c; ++k)
                    lineProducts[k] = gains[i] * stored[k];
                current = lineProducts;
            }
            for (int32_t k = 0; k < c; ++k)
                sum[k] += current[k];
            for (int32_t k = 0; k < c; ++k)
                stored[k] = in[k] + previous[k];
            previous = current;
        }
        // Written last: y may be the input.
        for (int32_t k = 0; k < c; ++k)
            y[done + k] = sum[k];
    });
}

} // namespace

int32_t YEarlyReflectionRenderer::DirectRingLength(double lengthSeconds, double sampleRate) noexcept
{
    const double samples = std::floor(Held(lengthSeconds * sampleRate, 0.0, 1e8, 0.0));
    return int32_t(samples) + kMaxBlock + 1;
}

void YEarlyReflectionRenderer::ComputeTaps(const YReverbEarlyGenerator& generator, int32_t set, double sampleRate,
                                           YTaps& taps) noexcept
{
    const double complexity = Held(generator.complexity.GetAppliedValue(), 1.0, double(kMaxTaps), 1.0);
    const double length = Held(generator.length.GetAppliedValue(), 0.0, 1e3, 0.0);
    const double decay = Held(generator.decay.GetAppliedValue(), -1e3, 1e3, 0.0);
    const double deform = Held(generator.deform.GetAppliedValue(), -1.0, 1.0, 0.0);
    const double rate = Held(sampleRate, 0.0, 1e7, 0.0);
    const int32_t count = std::min(int32_t(std::ceil(complexity)), kMaxTaps);
    const double power = std::exp(-1.3862943611198906 * deform);
    const bool deformed = std::fabs(deform) >= 1e-10;
    const int32_t base = std::clamp(set, 0, YReverbEarlyGenerator::kTapSets - 1) * kMaxTaps;
    taps.count = count;
    for (int32_t i = 0; i < count; ++i)
    {
        double t = Held(generator.taps.times[base + i].GetAppliedValue(), 0.0, 1.0, 0.0);
        if (deformed)
            t = std::pow(t, power);
        const double level = Held(generator.taps.levels[base + i].GetAppliedValue(), -1.0, 1.0, 0.0);
        double weight = 1.0;
        if (decay < -1e-10)
            weight = std::exp(kDecibelToNeper * decay * t);
        else if (decay > 1e-10)
            weight = std::exp(-kDecibelToNeper * decay * (1.0 - t));
        taps.delays[i] = std::max(int32_t(std::lround(t * length * rate)), 1);
        taps.gains[i] = float(std::clamp(complexity - i, 0.0, 1.0) * level * weight);
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        sum += taps.gains[i] * taps.gains[i];
    taps.directFactor = 1.0 / std::sqrt(std::max(double(sum), 1e-10));
    taps.directRingLength = DirectRingLength(length, sampleRate);
}

namespace
{

// The taps of the set computed again into its cache, with what they were computed from. A call of
// its own: most blocks find the cache as it is and need none of its registers.
[[gnu::noinline]] void RefreshTaps(YReverbEarlyGenerator& generator, int32_t set, double sampleRate,
                                   uint32_t tapWrites, double complexity, double length, double decay,
                                   double deform) noexcept
{
    YReverbEarlyGenerator::YTapCache& cache = generator.tapCache[set];
    YEarlyReflectionRenderer::ComputeTaps(generator, set, sampleRate, cache.taps);
    cache.tapWrites = tapWrites;
    cache.complexity = complexity;
    cache.length = length;
    cache.decay = decay;
    cache.deform = deform;
    cache.sampleRate = sampleRate;
    cache.valid = true;
}

} // namespace

CORVALE_BLOCK_CODE const YEarlyReflectionRenderer::YTaps&
YEarlyReflectionRenderer::CurrentTaps(YReverbEarlyGenerator& generator, int32_t set,
                                      double sampleRate) noexcept
{
    set = std::clamp(set, 0, YReverbEarlyGenerator::kTapSets - 1);
    YReverbEarlyGenerator::YTapCache& cache = generator.tapCache[set];
    // The count before the values: a write between the two is computed again next time.
    const uint32_t tapWrites = generator.taps.writes[set].load(std::memory_order_acquire);
    const double complexity = generator.complexity.GetAppliedValue();
    const double length = generator.length.GetAppliedValue();
    const double decay = generator.decay.GetAppliedValue();
    const double deform = generator.deform.GetAppliedValue();
    // A NaN never equals itself: such a value is computed every block, as it was before.
    const bool same = cache.valid && cache.tapWrites == tapWrites && cache.complexity == complexity &&
                      cache.length == length && cache.decay == decay && cache.deform == deform &&
                      cache.sampleRate == sampleRate;
    if (!same)
        RefreshTaps(generator, set, sampleRate, tapWrites, complexity, length, decay, deform);
    return cache.taps;
}

namespace
{

// Every line back to a fresh one, its storage given back; the block grows the new mode's lines.
void StartLinesAfresh(YReverbEarlyGenerator& generator) noexcept
{
    for (int32_t c = 0; c < generator.directRings.Count(); ++c)
    {
        generator.directRings[c].ring = YDelayLine();
        generator.directRings[c].spare = YDelayLine();
    }
    for (auto& lines : generator.tapLines)
        for (int32_t c = 0; c < lines.Count(); ++c)
            lines[c] = YDelayLine();
}

// The channels the generator keeps lines for, when every kind of line has them all (a set-up
// gives each the same count), else -1, as Setup kept it.
int32_t LineChannels(const YReverbEarlyGenerator& generator) noexcept
{
    return generator.lineChannels;
}

// The channels of channelCount that every kind of line has.
int32_t RenderedChannels(const YReverbEarlyGenerator& generator, int32_t channelCount) noexcept
{
    int32_t channels = std::min(channelCount, generator.directRings.Count());
    if (generator.lineChannels >= 0)
        return channels;
    for (const auto& lines : generator.tapLines)
        channels = std::min(channels, lines.Count());
    return channels;
}

// Swaps the built lines in for the generator's, which the record then holds.
void SwapLinesIn(YReverbEarlyGenerator& generator, YEarlyModeLines::YLines& lines) noexcept
{
    for (int32_t c = 0; c < lines.channels; ++c)
    {
        std::swap(generator.directRings[c].ring, lines.rings[c]);
        std::swap(generator.directRings[c].spare, lines.spares[c]);
    }
    for (int32_t i = 0; i < YEarlyModeLines::kTaps; ++i)
        for (int32_t c = 0; c < lines.channels; ++c)
            std::swap(generator.tapLines[i][c], lines.tapLines[i][c]);
}

// The growth slot of tap line tap of channel c, or of channel c's direct ring (tap kMaxTaps); -1
// for a channel the slots were not made for.
int32_t GrowthSlot(const YReverbEarlyGenerator& generator, int32_t tap, int32_t channel) noexcept
{
    const int32_t channels = generator.lineGrowthChannels;
    return channel < channels ? tap * channels + channel : -1;
}

// Gives a line the length it needs now. In real time a line whose storage is too short keeps the
// longest length its storage holds, up to the one it needs, while the storage is made off the
// audio thread; answers false when it holds none, so the block cannot use it. Otherwise (offline,
// or before a set-up) the line grows here.
bool FitLine(YReverbEarlyGenerator& generator, YDelayLine& line, int32_t slot, int32_t length) noexcept
{
    // A line at its length already (the steady block) has nothing to fit nor to wait for.
    if (length >= 2 && line.GetLength() == length)
        return true;
    YEarlyLineGrowth& growth = generator.lineGrowth;
    if (!growth.IsRealTime())
    {
        line.SetLength(length);
        return true;
    }
    if (growth.Fit(line, slot, length))
    {
        line.SetLengthWithinStorage(length);
        return true;
    }
    const int32_t room = line.GetStorageCount();
    if (room <= 0)
        return false;
    line.SetLengthWithinStorage(std::min(length, room));
    return true;
}

// Gives tap lines 0..count-1 of channel c their delays and answers how many of them, from tap 0
// on, the block can use: in real time a line still waiting for its first storage ends the taps
// in use there (the coupled structures need every line up to the last), and the lines after it
// only ask for their storage, so that every line that must grow is made in the same run.
int32_t FitTapLines(YReverbEarlyGenerator& generator, const YEarlyReflectionRenderer::YTaps& taps,
                    int32_t channel) noexcept
{
    int32_t usable = taps.count;
    for (int32_t i = 0; i < taps.count; ++i)
    {
        YDelayLine& line = generator.tapLines[i][channel];
        const int32_t slot = GrowthSlot(generator, i, channel);
        if (i < usable)
        {
            if (!FitLine(generator, line, slot, taps.delays[i]))
                usable = i;
        }
        else
            generator.lineGrowth.Fit(line, slot, taps.delays[i]);
    }
    return usable;
}

} // namespace

void YEarlyReflectionRenderer::ApplyModeChange(YReverbEarlyGenerator& generator, int32_t channelCount,
                                               double sampleRate) noexcept
{
    const int32_t mode = CurrentMode(generator);
    YEarlyModeLines& builder = generator.modeLines;
    if (!builder.IsRealTime())
    {
        if (mode != generator.lastMode)
        {
            StartLinesAfresh(generator);
            generator.lastMode = mode;
        }
        return;
    }
    YEarlyModeLines::YLines* lines = builder.HasLines() ? builder.TakeLines() : nullptr;
    // The steady block: the mode in place and nothing built for it to take.
    if (lines == nullptr && mode == generator.lastMode)
        return;
    if (lines != nullptr)
    {
        // Lines built for a mode since left again, or for other channels, are only handed back.
        if (lines->mode == mode && mode != generator.lastMode && lines->channels == LineChannels(generator))
        {
            SwapLinesIn(generator, *lines);
            generator.lastMode = mode;
        }
        builder.Retire(lines);
    }
    if (mode == generator.lastMode)
        return;
    const int32_t channels = LineChannels(generator);
    if (channels < 0 || !builder.CanPlan())
        return;
    // The lengths the block would give the fresh lines now, through the tap cache the block reads.
    YEarlyModeLines::YPlan& plan = builder.GetPlan();
    plan.mode = mode;
    plan.channels = channels;
    plan.sizedChannels = std::clamp(channelCount, 0, channels);
    plan.directRing = mode == kDirect;
    plan.ringLength = DirectRingLength(Held(generator.length.GetAppliedValue(), 0.0, 1e3, 0.0), sampleRate);
    plan.monophonic = generator.monophonic.IsOn();
    for (int32_t set = 0; set < YEarlyModeLines::kTapSets; ++set)
    {
        plan.counts[set] = 0;
        if (plan.directRing || (set > 0 && plan.monophonic) || set >= plan.sizedChannels)
            continue;
        const YTaps& taps = CurrentTaps(generator, set, sampleRate);
        plan.counts[set] = taps.count;
        for (int32_t i = 0; i < taps.count; ++i)
            plan.delays[set][i] = taps.delays[i];
    }
    builder.Request();
}

CORVALE_BLOCK_CODE double YEarlyReflectionRenderer::Render(YReverbEarlyGenerator& generator,
                                                           const float* const* inputs, float* const* outputs,
                                                           int32_t channelCount, int32_t n, double sampleRate,
                                                           float* chunk) noexcept
{
    ApplyModeChange(generator, channelCount, sampleRate);
    // The mode whose lines are in place: in real time a new one is heard once its lines are made.
    const int32_t mode = generator.lastMode;
    const bool monophonic = generator.monophonic.IsOn();
    const int32_t channels = RenderedChannels(generator, channelCount);
    double factor = 1.7e308;
    for (int32_t c = 0; c < channels && n > 0; ++c)
    {
        // The cached taps as they are; the modes that reshape the gains work on a copy.
        const YTaps& taps = CurrentTaps(generator, monophonic ? 0 : (c & 1), sampleRate);
        const float* x = inputs[c];
        float* y = outputs[c];
        int32_t count = taps.count;
        double channelFactor = 1.0;
        if (mode != kDirect)
        {
            count = FitTapLines(generator, taps, c);
            if (count == 0)
            {
                // No line has storage yet (real time): silence until it comes.
                platform::ZeroFloats(y, n);
                factor = std::min(factor, channelFactor);
                continue;
            }
        }
        switch (mode)
        {
        case kDirect:
        {
            YDelayLine& ring = generator.directRings[c].ring;
            const int32_t ringLength = taps.directRingLength;
            // A ring needs room for a block besides its taps (a ring still without storage has none).
            if (!FitLine(generator, ring, GrowthSlot(generator, kMaxTaps, c), ringLength) ||
                ring.GetLength() <= kMaxBlock)
            {
                platform::ZeroFloats(y, n);
                break;
            }
            if (ring.GetLength() < ringLength)
            {
                // A ring still waiting for its storage (real time): the taps reaching past it are
                // left out until it comes.
                YTaps reachable = taps;
                for (int32_t i = 0; i < reachable.count; ++i)
                    if (reachable.delays[i] > ring.GetLength() - kMaxBlock)
                        reachable.gains[i] = 0.0f;
                RenderDirect(ring, reachable, x, y, n);
            }
            else
                RenderDirect(ring, taps, x, y, n);
            channelFactor = taps.directFactor;
            break;
        }
        case kDiffuser:
            if (y != x)
                platform::CopyFloats(x, y, n);
            for (int32_t i = 0; i < count; ++i)
            {
                const float a = 0.5f * taps.gains[i];
                RunLine(generator.tapLines[i][c], chunk, n, [&](int32_t k, float delayed) {
                    const float v = y[k] - a * delayed;
                    y[k] = a * v + delayed;
                    return v;
                });
            }
            break;
        case kRoom:
        case kReverb1:
        {
            // Parallel sections: every line reads the block's input and adds into y.
            const bool comb = mode == kReverb1;
            YTaps shaped;
            shaped.count = count;
            for (int32_t i = 0; i < count; ++i)
                shaped.gains[i] = comb ? taps.gains[i] * 0.9f : taps.gains[i];
            for (int32_t i = 0; i < count; ++i)
            {
                const float gain = shaped.gains[i];
                const float a = 0.5f * gain;
                YDelayLine& line = generator.tapLines[i][c];
                const int32_t length = line.GetLength();
                for (int32_t done = 0; done < n;)
                {
                    const int32_t piece = std::min(n - done, length);
                    line.ReadBlock(chunk, piece);
                    for (int32_t k = 0; k < piece; ++k)
                    {
                        const float in = x[done + k];
                        const float delayed = chunk[k];
                        float contribution;
                        if (comb)
                        {
                            contribution = gain * delayed;
                            chunk[k] = in + contribution;
                        }
                        else
                        {
                            const float v = in - a * delayed;
                            contribution = a * v + delayed;
                            chunk[k] = v;
                        }
                        // The first tap starts the sum.
                        y[done + k] = i == 0 ? contribution : y[done + k] + contribution;
                    }
                    line.WriteBlock(chunk, piece);
                    done += piece;
                }
            }
            channelFactor = comb ? CombFactor(shaped) : 1.0 / std::sqrt(double(count));
            break;
        }
        case kReverb2:
        {
            YTaps shaped;
            shaped.count = count;
            for (int32_t i = 0; i < count; ++i)
                shaped.gains[i] = taps.gains[i] * 0.9f;
            RunReverb2(generator.tapLines, c, count, shaped.gains, x, y, n);
            channelFactor = CombFactor(shaped);
            break;
        }
        case kCanyon:
        {
            float gains[kMaxTaps];
            for (int32_t i = 0; i < count; ++i)
                gains[i] = taps.gains[i] < 0.0f ? -0.5f : 0.5f;
            RunCoupled(generator.tapLines, c, count, x, y, n, [&](float in, const float* delayed, float* stored) {
                float feed[kMaxTaps];
                float a = in;
                for (int32_t i = 0; i < count; ++i)
                {
                    a = a - gains[i] * delayed[i];
                    feed[i] = a;
                    a = gains[i] * a + delayed[i];
                }
                // Line 0 keeps its feed, lines 1..T-2 take the next one's and the last takes
                // line 1's.
                stored[0] = feed[0];
                for (int32_t i = 1; i + 1 < count; ++i)
                    stored[i] = feed[i + 1];
                if (count >= 2)
                    stored[count - 1] = feed[1];
                return a;
            });
            break;
        }
        case kRinger:
        default:
        {
            const float a0 = 0.5f * taps.gains[0];
            const double a0d = a0;
            const float norm = float(1.0 / std::max(std::sqrt(1.0 / (1.0 - a0d * a0d) - 1.0), 1e-10));
            RunLine(generator.tapLines[0][c], chunk, n, [&](int32_t k, float delayed) {
                const float o = a0 * delayed;
                const float v = x[k] + o;
                y[k] = o * norm;
                return v;
            });
            for (int32_t i = 1; i < count; ++i)
            {
                const float a = 0.5f * taps.gains[i];
                const float s = float(std::sqrt(1.0 - double(a) * double(a)));
                RunLine(generator.tapLines[i][c], chunk, n, [&](int32_t k, float delayed) {
                    const float v = a * delayed + y[k];
                    y[k] = v * s;
                    return v;
                });
            }
            break;
        }
        }
        factor = std::min(factor, channelFactor);
    }
    return factor > 10000.0 ? 1.0 : factor;
}

void YEarlyReflectionRenderer::SizeLines(YReverbEarlyGenerator& generator, int32_t channelCount,
                                         double sampleRate, bool realTime)
{
    // Lines a build made or was handed back are dropped; a new mode takes its lines here.
    generator.modeLines.Prepare(realTime);
    generator.lineGrowthChannels = std::max(LineChannels(generator), 0);
    generator.lineGrowth.Prepare(realTime, (kMaxTaps + 1) * generator.lineGrowthChannels);
    const int32_t mode = CurrentMode(generator);
    if (mode != generator.lastMode)
    {
        StartLinesAfresh(generator);
        generator.lastMode = mode;
    }
    const bool monophonic = generator.monophonic.IsOn();
    const int32_t channels = RenderedChannels(generator, channelCount);
    for (int32_t c = 0; c < channels; ++c)
    {
        // Through the cache, so that the first block after the set-up finds its taps computed.
        const YTaps& taps = CurrentTaps(generator, monophonic ? 0 : (c & 1), sampleRate);
        if (mode == kDirect)
        {
            generator.directRings[c].ring.SetLength(
                DirectRingLength(Held(generator.length.GetAppliedValue(), 0.0, 1e3, 0.0), sampleRate));
            continue;
        }
        for (int32_t i = 0; i < taps.count; ++i)
            generator.tapLines[i][c].SetLength(taps.delays[i]);
    }
}

} // namespace corvale
