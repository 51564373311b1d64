#pragma once

#include "dsp/kernels/filters/YCascadeKernels.h"

#include <cstdint>

namespace corvale
{

// A fixed array of sections run as one cascade, with the number of sections in use: the
// oversampler's anti-imaging filters, the side chain's weighting filters, the equalizer's
// cascades. The owner designs the sections on its set-up path and keeps one YBiquadState per
// section and channel; Process runs on the audio thread.
template <int32_t kCapacity>
class YBiquadCascade
{
public:
    static_assert(kCapacity >= 1, "A cascade holds at least one section.");

    YBiquadSection& operator[](int32_t index) noexcept { return sections[index]; }
    const YBiquadSection& operator[](int32_t index) const noexcept { return sections[index]; }
    YBiquadSection* GetSections() noexcept { return sections; }

    int32_t GetCount() const noexcept { return count; }
    // The number of sections in use, clamped into 0 .. kCapacity.
    void SetCount(int32_t n) noexcept { count = n < 0 ? 0 : (n > kCapacity ? kCapacity : n); }
    static constexpr int32_t GetCapacity() noexcept { return kCapacity; }

    // Lets the runners combine the sections in pairs (the double-precision fourth-order path).
    void SetPairable(bool enabled) noexcept { sections[0].pairable = enabled ? 1 : 0; }
    bool IsPairable() const noexcept { return sections[0].pairable != 0; }

    // Builds the pair tables of a pairable cascade and the look-ahead blocks now, on the set-up
    // path, so that the first run on the audio thread allocates nothing.
    void PreparePairs();

    // Runs the sections in use over count samples of one channel (states: one per section);
    // input and output may be the same buffer. Allocates only when a pairable cascade runs for
    // the first time without PreparePairs.
    void Process(YBiquadState* states, const float* input, float* output, int32_t n);

private:
    YBiquadSection sections[kCapacity];
    int32_t count = 0;
};

template <int32_t kCapacity>
void YBiquadCascade<kCapacity>::PreparePairs()
{
    if (!IsPairable())
        return;
    for (int32_t i = 1; i < count; i += 2)
    {
        YBiquadState first;
        YBiquadState second;
        YIIRCascade::PreparePairedSections(sections[i - 1], sections[i], first, second);
    }
}

template <int32_t kCapacity>
void YBiquadCascade<kCapacity>::Process(YBiquadState* states, const float* input, float* output,
                                        int32_t n)
{
    YIIRCascade::ProcessFloat(sections, states, count, input, output, n, true);
}

} // namespace corvale
