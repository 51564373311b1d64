#pragma once

#include "processors/reverb/YReverbEarlyGenerator.h"

#include <cstdint>

namespace corvale
{

// Turns an early-reflection generator's input into its output through the generator's taps: the
// taps in use become delays in samples and gains, which run through the structure the generator's
// mode names (a multi-tap delay, allpass chains or banks, comb banks, a feedback ring, a
// cross-coupled allpass chain or a comb chain). Each channel keeps its own lines in the generator;
// even channels use tap set 0 and odd ones set 1 unless the generator is monophonic. Audio thread.
// After a set-up for real time the blocks never allocate: a new mode's lines (see YEarlyModeLines)
// and the longer storage of a line that must grow (see YEarlyLineGrowth) are made off the audio
// thread. Offline, or before any set-up, a line grows in the block.
class YEarlyReflectionRenderer
{
public:
    enum Mode : int32_t
    {
        kDirect = 0,
        kDiffuser = 1,
        kRoom = 2,
        kReverb1 = 3,
        kReverb2 = 4,
        kCanyon = 5,
        kRinger = 6,
    };

    static constexpr int32_t kMaxTaps = YReverbEarlyGenerator::kTapsPerSet;
    // The longest block the direct ring leaves room for; longer blocks run in pieces.
    static constexpr int32_t kMaxBlock = 1024;

    // The taps in use of one set for one block: count, delays (at least 1 sample) and gains.
    using YTaps = YReverbEarlyGenerator::YTaps;

    // The taps of set 0 or 1 at the generator's processing values and the sample rate: the first
    // min(ceil(complexity), 64) taps, times shaped by the deform (t to the power 4^-deform), the
    // last one faded by the fraction of the complexity, levels weighted by the decay over time;
    // and the "Direct" mode's ring length for the length.
    static void ComputeTaps(const YReverbEarlyGenerator& generator, int32_t set, double sampleRate, YTaps& taps) noexcept;
    // The same through the generator's tap cache: computed only when a value it depends on moved.
    // The answer is the cache's own record, valid until the next call for the set.
    static const YTaps& CurrentTaps(YReverbEarlyGenerator& generator, int32_t set, double sampleRate) noexcept;

    // When the mode differs from the one whose lines are in place (lastMode): every channel's
    // direct ring, its spare line and all tap lines start afresh and the mode is kept. After a
    // set-up for real time the fresh lines, the ones the new mode uses sized for the taps (or the
    // ring length) of channels 0..channelCount-1 now, are made on the task scheduler, and the
    // old ones freed there: this block plans them, a later one swaps them in, and the blocks in
    // between render the mode in place. Otherwise the old storage is released here and the block
    // grows the lines. Audio thread.
    static void ApplyModeChange(YReverbEarlyGenerator& generator, int32_t channelCount,
                                double sampleRate) noexcept;

    // Renders channels 0..channelCount-1 of inputs into outputs (n samples each; the outputs are
    // other buffers than the inputs). chunk holds at least min(n, kMaxBlock) floats of scratch. Answers the
    // normalisation factor of the generator: the smallest channel factor of the mode, 1 when that
    // exceeds 10,000. In real time a line whose storage is too short for its length keeps the
    // longest length its storage holds until its storage comes: a tap line waiting for its first
    // storage ends the channel's taps in use there, and the "Direct" taps reaching past a short
    // ring are left out.
    static double Render(YReverbEarlyGenerator& generator, const float* const* inputs, float* const* outputs,
                         int32_t channelCount, int32_t n, double sampleRate, float* chunk) noexcept;

    // Gives every line the current parameters use its length now (set-up path; may allocate), so
    // that the blocks after a set-up allocate nothing, and computes the taps into the cache. A
    // mode change takes its lines here; realTime chooses how the blocks after it meet the next
    // one (see ApplyModeChange).
    static void SizeLines(YReverbEarlyGenerator& generator, int32_t channelCount, double sampleRate,
                          bool realTime = true);

    // The direct ring's length for the generator's length in seconds.
    static int32_t DirectRingLength(double lengthSeconds, double sampleRate) noexcept;
};

} // namespace corvale
