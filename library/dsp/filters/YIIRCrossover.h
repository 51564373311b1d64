#pragma once

#include "dsp/filters/YBiquadCascade.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The filter states of one channel of an IIR crossover, laid out for a band count B: 4 x B x B
// slots of five section states each. Band b owns the slots (4b + g) x B + i: group 0 the two
// passes of its high-pass (i = 0, 1), group 1 its all-pass stage (i = crossover point), groups 2
// and 3 the first and second pass of the low-pass at point i. Up to six bands (144 slots) the
// slots live inside the record; more bands take them from the heap. Also carries the signal that
// one band's call leaves for the next band of the same channel (the scratch). Owned by one
// channel; used by the thread that processes audio only.
class YIIRCrossoverState
{
public:
    static constexpr int32_t kSectionsPerSlot = 5;
    static constexpr int32_t kInlineSlots = 144;
    using Slot = std::array<YBiquadState, kSectionsPerSlot>;

    YIIRCrossoverState() = default;
    YIIRCrossoverState(const YIIRCrossoverState&) = delete;
    YIIRCrossoverState& operator=(const YIIRCrossoverState&) = delete;

    // Lays the slots out for bandCount bands and zeroes them all; nothing happens when the layout
    // is already for that count, so a redesign with the same band count continues from the old
    // filter memory. Allocates above six bands (std::bad_alloc when that fails).
    void Prepare(int32_t bandCount);
    // Frees the heap slots and the scratch and forgets the layout: the next Prepare starts every
    // filter of the channel from silence.
    void Clear() noexcept;
    // Zeroes every slot of the layout in force (a filter restart that keeps the memory).
    void Silence() noexcept;
    // Makes room in the scratch for count samples of the given precision, so that the band calls
    // of blocks up to that length allocate nothing.
    void Reserve(int32_t count, bool doublePrecision);

    int32_t GetLayoutBands() const noexcept { return layoutBands; }
    int32_t GetSlotCount() const noexcept { return slotCount; }
    // The five section states of slot index (0 <= index < 4 x B x B).
    YBiquadState* GetSlot(int32_t index) noexcept { return slots[index].data(); }

    // The scratch for count samples, grown when it is smaller.
    float* GetScratch(int32_t count);
    double* GetScratchDouble(int32_t count);

private:
    Slot inlineSlots[kInlineSlots];
    std::unique_ptr<Slot[]> heapSlots;
    int32_t heapCapacity = 0;
    Slot* slots = inlineSlots;
    int32_t slotCount = 0;
    int32_t layoutBands = 0;
    std::vector<float> scratch;
    std::vector<double> scratchDouble;
};

// The IIR ("Analog") crossover: at each of the B - 1 crossover points a high-pass, a low-pass and
// an all-pass cascade, designed for one of eight slopes, and the band rule that says which of them
// each band passes through. Slopes 0 and 1 are complementary first-order splits taken in a serial
// chain (the bands add up to the input); slope 2 is a second-order Linkwitz-Riley split (odd bands
// negated) and slopes 3 to 7 square Butterworth high- and low-passes of order 2 to 10 (24 to
// 120 dB per octave); with the all-pass chain the bands of slopes 2 to 7 add up to the input
// passed through the all-passes of all points. Designed on the set-up path; the band calls run
// on the audio thread, bands 0 .. B - 1 in ascending order for every channel and block, because
// each band continues from what the previous one left in the channel's scratch.
class YIIRCrossover
{
public:
    static constexpr int32_t kMaxBands = 32;
    static constexpr int32_t kMaxSections = 5;
    using Cascade = YBiquadCascade<kMaxSections>;

    // Designs every cascade for bandCount bands (2 .. 32), the bandCount - 1 crossover
    // frequencies in Hz (already limited by the caller), the sample rate and the slope index
    // (0 "6dB/oct A", 1 "6dB/oct B", 2 "12dB/oct", 3 to 7 "24dB/oct" to "120dB/oct"). Throws
    // YException for a band count or slope index out of range.
    void Design(int32_t bandCount, const double* frequencies, double sampleRate, int32_t slopeIndex);

    // Band b of one channel's block by the band rule, with the all-pass chain of slopes 2 to 7.
    // The output must not be the input. Allocates only when the state's scratch must grow.
    void ProcessBand(YIIRCrossoverState& state, int32_t band, const float* input, float* output, int32_t count);
    void ProcessBandDouble(YIIRCrossoverState& state, int32_t band, const double* input, double* output,
                           int32_t count);
    // The band rule without the all-pass chain (slopes 2 to 7 only): the band's high- and
    // low-passes straight from the input, negated like the band.
    void RunBand(YIIRCrossoverState& state, int32_t band, const float* input, float* output, int32_t count);
    void RunBandDouble(YIIRCrossoverState& state, int32_t band, const double* input, double* output,
                       int32_t count);
    // Runs one channel through the all-passes of all crossover points, in place or not; the
    // states are the group-1 slots of band 0, which the band rule leaves unused.
    void ProcessAllPass(YIIRCrossoverState& state, const float* input, float* output, int32_t count);

    int32_t GetBandCount() const noexcept { return bandCount; }
    int32_t GetSlope() const noexcept { return slope; }
    Cascade& GetHighPass(int32_t point) noexcept { return highPass[point]; }
    Cascade& GetLowPass(int32_t point) noexcept { return lowPass[point]; }
    Cascade& GetAllPass(int32_t point) noexcept { return allPass[point]; }
    const Cascade& GetHighPass(int32_t point) const noexcept { return highPass[point]; }
    const Cascade& GetLowPass(int32_t point) const noexcept { return lowPass[point]; }

private:
    template <typename T>
    void ProcessBandOf(YIIRCrossoverState& state, int32_t band, const T* input, T* output, int32_t count,
                       bool allPassChain);
    template <typename T>
    void RunSectionList(YIIRCrossoverState& state, int32_t band, const T* source, T* output, int32_t count);

    int32_t bandCount = 0;
    int32_t slope = 0;
    std::vector<Cascade> highPass;
    std::vector<Cascade> lowPass;
    std::vector<Cascade> allPass;
};

} // namespace corvale
