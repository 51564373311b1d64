#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <cmath>
#include <cstdint>

namespace corvale
{

// Longest block a node works on at once: its stack work blocks hold this many samples and longer
// calls run in pieces.
constexpr int32_t kNodeBlockSamples = 1024;

// Runs chunk(offset, k) over count samples in chunks of at most longest samples (> 0). The
// feedback nodes pass the shorter of their line and a work block, so that within a chunk every
// line is read before it is written.
template <typename Chunk>
void ForEachChunk(int32_t count, int32_t longest, Chunk&& chunk) noexcept
{
    for (int32_t done = 0; done < count;)
    {
        const int32_t k = count - done < longest ? count - done : longest;
        chunk(done, k);
        done += k;
    }
}

// The chunk limit of a line of length samples.
inline int32_t ChunkLimit(int32_t length) noexcept
{
    return length < kNodeBlockSamples ? length : kNodeBlockSamples;
}

// The chunk limit of a joint call over the first channels lines: the shortest of them and a work
// block; 0 when one of them has no length.
template <typename Lines>
int32_t ShortestLine(const Lines& lines, int32_t channels) noexcept
{
    int32_t shortest = kNodeBlockSamples;
    for (int32_t c = 0; c < channels; ++c)
        shortest = lines[c].GetLength() < shortest ? lines[c].GetLength() : shortest;
    return shortest;
}

// 1 / sqrt(powerSum), at most 1e4: the gain that normalises a sum of branches.
inline float NormalisingGain(double powerSum) noexcept
{
    const double root = std::sqrt(powerSum);
    return static_cast<float>(1.0 / (root > 1e-4 ? root : 1e-4));
}

// Per-channel floats of a node (gains, coefficients), with room for two channels inside the node.
using YChannelFloats = YAlignedBuffer<float, 2>;

// A number read from an argument text, limited to [low, high]; a NaN reads as 0 (then limited)
// so that no argument can put a NaN on the audio path.
inline double ClampArgument(double value, double low, double high) noexcept
{
    if (std::isnan(value))
        value = 0.0;
    return value < low ? low : value > high ? high : value;
}

// Grows a per-channel array to hold channel + 1 values (new ones 0). Set-up path.
template <typename Array>
void GrowForChannel(Array& values, int32_t channel)
{
    if (values.Count() <= channel)
        values.SetCount(channel + 1);
}

// Reads a delay time argument in milliseconds: seconds = ms x 0.001 in float, at most 60 s; the
// time counts (fixed) only when above 1e-10 s.
void ReadDelayTime(const YString& text, float& delaySeconds, bool& fixedDelay);

// An integer argument: an optional '-' followed by decimal digits, read up to the first other
// character; no digits read as 0. Saturates at +-1e9.
int32_t ReadIntegerArgument(const YString& text) noexcept;

// The feedback gain of a loop of delay samples (its line and the loop delays of the nodes a trip
// passes) that decays by 60 dB over the value set's decay time: exp(delay x coefficient) rounded
// to float, at most 1. A NaN (from a broken setting) counts as no decay rather than reaching the
// audio.
float LineFeedbackGain(double delay, double decayCoefficient) noexcept;
// The output factor that compensates a loop gain g: 1 - g for the linear ("x") forms, else
// sqrt(1 - g^2) as 1 / sqrt(max(1 / (1 - g^2), 0.01)), in double.
double LoopCompensation(float g, bool linear) noexcept;
// Scales n line input gains by 1 / sqrt(max(aPower, 1e-10)) and output gains by
// sqrt(n / max(bPower, 1e-10)), each factor rounded to float.
void NormaliseLineGains(float* inputGains, float* outputGains, int32_t n, double aPower, double bPower) noexcept;

// Radians per sample of a sine of hz at the sample rate; 0 while the rate is not a positive number
// (a generator not set up yet), so that no phase turns into a NaN.
double PhaseIncrement(double hz, double sampleRate) noexcept;
// Whether a sample rate can take a filter design: positive and finite.
inline bool IsUsableSampleRate(double sampleRate) noexcept
{
    return sampleRate > 0.0 && sampleRate < 1.0e9;
}

// Reads ';'-separated weights, each limited to [-100, 100], appending them to weights.
void ReadWeightList(YString text, YFloatArray& weights);

// Sets c when the text is "c" or begins with "c;" and answers the text after that prefix (the
// whole text without the prefix); "c" alone answers an empty text.
bool ReadCFlag(YString& text);

// Takes one weight per child into weights (an A value with the c flag, else the i-th given
// weight, else a random weight sign(s) |s|^0.3 for a signed unit draw s) and answers the gain that
// normalises the weighted sum: 1 / sqrt(sum of w^2 x the child's power gain).
class YNodeValues;
class YNodeChildren;
float TakeChildWeights(YNodeValues& values, bool cFlag, const YFloatArray& given, YNodeChildren& children,
                       YFloatArray& weights);

// Work blocks of kNodeBlockSamples per channel for the joint-channel paths, with the channel
// pointer tables those calls pass on. Sized on the set-up path (AssignValues) for every channel
// seen; processing only reads them.
class YJointBlocks
{
public:
    // Makes room for channel + 1 channels of blocksPerChannel blocks each.
    void Reserve(int32_t channel, int32_t blocksPerChannel);
    int32_t GetChannelCount() const noexcept { return channels; }
    // Pointer table of block `which` over the channels.
    float* const* Blocks(int32_t which) noexcept { return pointers.Data() + which * channels; }
    // A table for offset views of a call's input buffers.
    const float** Inputs() noexcept { return inputs.Data(); }

private:
    YFloatArray samples;
    YArray<float*> pointers;
    YArray<const float*> inputs;
    int32_t channels = 0;
    int32_t blocks = 0;
};

// The channels a joint path serves: the first min(available, channelCount), which have their
// blocks and values; the others (never assigned) pass their input through.
int32_t ServeJointChannels(int32_t available, const float* const* inputs, float* const* outputs, int32_t count,
                           int32_t channelCount) noexcept;

// Round half to even into a sample count of 0 to 1e9 (a NaN gives 0).
int32_t RoundSamples(double value) noexcept;

// Frames of the short-time Fourier nodes ("spectral", "pitch"): the size argument is the frame at
// 48 kHz; the frame actually used follows the rate and never passes kMaxFrameSamples (16,384 at
// 192 kHz), so that an absurd rate cannot ask for gigabytes on the set-up path.
constexpr int32_t kMaxFrameSamples = 65536;
// The frame size argument: the leading integer; above 2 rounded up to a power of two, then
// limited to 64 .. 16384.
int32_t ReadFrameSizeArgument(const YString& text) noexcept;
// The power-of-two frame nearest a wanted length b (already rounded): p = b below 3, else the
// smallest power of two not below b; p when |p - b| < |p/2 - b|, else p/2 (a tie takes the
// smaller). At most kMaxFrameSamples; 0 for b below 1.
int32_t NearestFrameSize(double b) noexcept;

} // namespace corvale
