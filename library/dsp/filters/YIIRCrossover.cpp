/*
 * Splits a signal into bands with cascades of biquad sections, in float or double through shared
 * templates. Design fills the cascades of each crossover point; the band calls then meet in
 * ProcessBandOf, which lays out the channel's filter memory if needed and either takes one step of
 * a serial split (slopes 0 and 1) or gathers a band's sections into one list and runs that. The
 * coefficients sit in the crossover, the filter memory and carried signal in YIIRCrossoverState,
 * so one design can serve several channels. Design must come before the band calls, which index
 * the cascades it sizes.
 */
#include "dsp/filters/YIIRCrossover.h"

#include "core/YException.h"
#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace corvale
{

namespace
{

// Section qualities of Butterworth filters of order 2n, for n = 1 .. 5 sections:
// 1 / (2 sin((2k - 1) pi / (4n))), rounded to ten decimals.
constexpr double kButterworthQ[5][5] = {
    {0.7071067812},
    {1.3065629649, 0.5411961001},
    {1.9318516526, 0.7071067812, 0.5176380902},
    {2.5629154477, 0.8999762231, 0.6013448869, 0.5097955791},
    {3.1962266107, 1.1013446323, 0.7071067812, 0.5611631188, 0.5062325629},
};

// The longest section list of one band: both passes of one high-pass and of B - 1 low-passes.
constexpr int32_t kMaxListLength = 2 * YIIRCrossover::kMaxBands * YIIRCrossover::kMaxSections;

// The float and double overloads of RunCascade, RunList and Negate share their names so that the
// templates below select the routine by sample type.
void RunCascade(YIIRCrossover::Cascade& cascade, YBiquadState* states, const float* in, float* out, int32_t n)
{
    YIIRCascade::ProcessFloat(cascade.GetSections(), states, cascade.GetCount(), in, out, n, true);
}

void RunCascade(YIIRCrossover::Cascade& cascade, YBiquadState* states, const double* in, double* out, int32_t n)
{
    YIIRCascade::ProcessDouble(cascade.GetSections(), states, cascade.GetCount(), in, out, n, true);
}

void RunList(YBiquadSection* const* sections, YBiquadState* const* states, int32_t length, const float* in,
             float* out, int32_t n)
{
    YIIRCascade::ProcessFloatIndirect(sections, states, length, in, out, n, true);
}

void RunList(YBiquadSection* const* sections, YBiquadState* const* states, int32_t length, const double* in,
             double* out, int32_t n)
{
    YIIRCascade::ProcessDoubleIndirect(sections, states, length, in, out, n, true);
}

void Negate(float* data, int32_t n)
{
    YVectorKernels::NegateInPlace(data, n);
}

void Negate(double* data, int32_t n)
{
    YVectorKernels::NegateInPlaceDouble(data, n);
}

// Float and double use separate buffers, so a block must keep one precision from band to band; a
// switch midway would miss the signal the previous band left.
template <typename T>
T* Scratch(YIIRCrossoverState& state, int32_t n)
{
    if constexpr (std::is_same_v<T, float>)
        return state.GetScratch(n);
    else
        return state.GetScratchDouble(n);
}

} // namespace

void YIIRCrossoverState::Prepare(int32_t bandCount)
{
    if (bandCount == layoutBands)
        return;
    const int32_t count = 4 * bandCount * bandCount;
    if (count > kInlineSlots)
    {
        if (count > heapCapacity)
        {
            // Capacities double from 256: 7 bands need 196 slots and get 256, 9 need 324 and get
            // 512, 32 need exactly 4096.
            int32_t capacity = 256;
            while (capacity < count)
                capacity *= 2;
            // No member has changed yet, so if this allocation throws, the old layout stays valid.
            heapSlots = std::make_unique<Slot[]>(static_cast<size_t>(capacity));
            heapCapacity = capacity;
        }
        slots = heapSlots.get();
    }
    else
    {
        slots = inlineSlots;
    }
    // After a layout change an index belongs to a different filter, so old memory must not carry
    // over.
    std::fill(slots, slots + count, Slot{});
    slotCount = count;
    layoutBands = bandCount;
}

void YIIRCrossoverState::Silence() noexcept
{
    std::fill(slots, slots + slotCount, Slot{});
}

void YIIRCrossoverState::Clear() noexcept
{
    heapSlots.reset();
    heapCapacity = 0;
    // The pointer may have referred to the heap block just freed.
    slots = inlineSlots;
    slotCount = 0;
    // A count of 0 matches no designed crossover, so the next Prepare cannot return early and
    // zeroes the slots.
    layoutBands = 0;
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<float>().swap(scratch);
    std::vector<double>().swap(scratchDouble);
}

void YIIRCrossoverState::Reserve(int32_t count, bool doublePrecision)
{
    if (doublePrecision)
        GetScratchDouble(count);
    else
        GetScratch(count);
}

// Growing preserves the samples already held but may move the buffer, so a pointer from an earlier
// call must not be kept.
float* YIIRCrossoverState::GetScratch(int32_t count)
{
    if (scratch.size() < static_cast<size_t>(count))
        scratch.resize(static_cast<size_t>(count));
    return scratch.data();
}

double* YIIRCrossoverState::GetScratchDouble(int32_t count)
{
    if (scratchDouble.size() < static_cast<size_t>(count))
        scratchDouble.resize(static_cast<size_t>(count));
    return scratchDouble.data();
}

void YIIRCrossover::Design(int32_t bands, const double* frequencies, double sampleRate, int32_t slopeIndex)
{
    // Checked before any member changes, so a rejected design leaves the previous one intact.
    if (bands < 2 || bands > kMaxBands || slopeIndex < 0 || slopeIndex > 7)
        throw YException(YString::Literal("Invalid crossover design."), kErrorInvalidArgument);
    slope = slopeIndex;
    bandCount = bands;
    highPass.resize(static_cast<size_t>(bands - 1));
    lowPass.resize(static_cast<size_t>(bands - 1));
    allPass.resize(static_cast<size_t>(bands));
    for (int32_t j = 0; j < bands - 1; ++j)
    {
        const double f = frequencies[j];
        Cascade& hp = highPass[j];
        Cascade& lp = lowPass[j];
        Cascade& ap = allPass[j];
        if (slopeIndex <= 1)
        {
            hp[0].SetFilter(slopeIndex == 0 ? kBiquadHighPass1 : kBiquadHighPassZero, 0.0, f, sampleRate, 0.5);
            lp[0].SetFilter(slopeIndex == 0 ? kBiquadLowPass1 : kBiquadLowPassZero, 0.0, f, sampleRate, 0.5);
            hp.SetCount(1);
            lp.SetCount(1);
            ap.SetCount(0);
        }
        else if (slopeIndex == 2)
        {
            // A quality of 0.5 gives two equal real poles, the same as two first-order filters in
            // series; a first-order all-pass therefore matches the phase of the split.
            hp[0].SetFilter(kBiquadHighPass, 0.0, f, sampleRate, 0.5);
            lp[0].SetFilter(kBiquadLowPass, 0.0, f, sampleRate, 0.5);
            ap[0].SetFilter(kBiquadAllPass1, 0.0, f, sampleRate, 0.5);
            hp.SetCount(1);
            lp.SetCount(1);
            ap.SetCount(1);
        }
        else
        {
            // Slopes 3 to 7 give 1 to 5 sections. Slope 4 has n = 2 with qualities 1.3066 and
            // 0.5412, a fourth-order filter; run twice it falls at 48 dB per octave. The all-pass
            // runs once, because the squared low-pass and high-pass add up to an all-pass of the
            // unsquared order.
            const int32_t n = slopeIndex - 2;
            for (int32_t k = 0; k < n; ++k)
            {
                const double q = kButterworthQ[n - 1][k];
                hp[k].SetFilter(kBiquadHighPass, 0.0, f, sampleRate, q);
                lp[k].SetFilter(kBiquadLowPass, 0.0, f, sampleRate, q);
                ap[k].SetFilter(kBiquadAllPass, 0.0, f, sampleRate, q);
            }
            hp.SetCount(n);
            lp.SetCount(n);
            ap.SetCount(n);
        }
        hp.SetPairable(false);
        lp.SetPairable(false);
        ap.SetPairable(false);
    }
    // The last all-pass entry is never designed or run.
    allPass[bands - 1].SetCount(0);
}

// Gathers the band's high-pass at its lower edge and the low-passes of every point from its upper
// edge upwards. With B = 4, b = 1 and slope 4, the high-pass takes slots 16 and 17, the low-passes
// slots 25, 29, 26 and 30: 12 sections in all.
template <typename T>
void YIIRCrossover::RunSectionList(YIIRCrossoverState& state, int32_t b, const T* source, T* output, int32_t n)
{
    const int32_t B = bandCount;
    const bool squared = slope >= 3;
    YBiquadSection* sections[kMaxListLength];
    YBiquadState* states[kMaxListLength];
    int32_t length = 0;
    const auto add = [&](Cascade& cascade, int32_t slot) {
        YBiquadState* slotStates = state.GetSlot(slot);
        for (int32_t k = 0; k < cascade.GetCount(); ++k)
        {
            sections[length] = &cascade[k];
            states[length] = slotStates + k;
            ++length;
        }
    };
    if (b >= 1)
    {
        add(highPass[b - 1], 4 * b * B);
        // The second pass shares the coefficients but needs its own states, as it filters the
        // first pass's output.
        if (squared)
            add(highPass[b - 1], 4 * b * B + 1);
    }
    for (int32_t j = b; j <= B - 2; ++j)
    {
        add(lowPass[j], (4 * b + 2) * B + j);
        if (squared)
            add(lowPass[j], (4 * b + 3) * B + j);
    }
    RunList(sections, states, length, source, output, n);
    // At the crossover frequency the second-order low-pass and high-pass are in opposite phase and
    // would cancel when added; negating the odd bands gives neighbours opposite signs.
    if (slope == 2 && (b & 1) != 0)
        Negate(output, n);
}

template <typename T>
void YIIRCrossover::ProcessBandOf(YIIRCrossoverState& state, int32_t b, const T* input, T* output, int32_t n,
                                  bool allPassChain)
{
    if (n <= 0)
        return;
    const int32_t B = bandCount;
    state.Prepare(B);
    if (slope <= 1)
    {
        // Serial chain of complementary splits: the remainder above each point stays in the
        // scratch for the next band.
        if (b == 0)
        {
            RunCascade(lowPass[0], state.GetSlot(2 * B), input, output, n);
            return;
        }
        T* remainder = Scratch<T>(state, n);
        // Band 1 starts from the input, later bands filter the remainder in place. Skipping or
        // repeating a band would therefore feed the wrong signal to those after it.
        RunCascade(highPass[b - 1], state.GetSlot(4 * (b - 1) * B), b == 1 ? input : remainder, remainder, n);
        // The top band has no upper crossover point, so the remainder itself is its output.
        if (b < B - 1)
            RunCascade(lowPass[b], state.GetSlot((4 * b + 2) * B), remainder, output, n);
        else
            std::memcpy(output, remainder, sizeof(T) * static_cast<size_t>(n));
        return;
    }
    const T* source = input;
    // Bands 0 and 1 together already carry the all-pass of point 0, so band 2 needs it too before
    // they can add up. Each later band adds one stage to the chain: band 3 hears points 0 and 1.
    if (allPassChain && b >= 2)
    {
        T* chain = Scratch<T>(state, n);
        RunCascade(allPass[b - 2], state.GetSlot((4 * b + 1) * B + b - 2), b == 2 ? input : chain, chain, n);
        source = chain;
    }
    RunSectionList(state, b, source, output, n);
}

void YIIRCrossover::ProcessBand(YIIRCrossoverState& state, int32_t band, const float* input, float* output,
                                int32_t count)
{
    ProcessBandOf(state, band, input, output, count, true);
}

void YIIRCrossover::ProcessBandDouble(YIIRCrossoverState& state, int32_t band, const double* input,
                                      double* output, int32_t count)
{
    ProcessBandOf(state, band, input, output, count, true);
}

// For slopes 2 to 7 nothing passes through the scratch here, so the bands do not depend on each
// other's order. The slots are those ProcessBand uses, so alternating the two on one state mixes
// their filter memories.
void YIIRCrossover::RunBand(YIIRCrossoverState& state, int32_t band, const float* input, float* output,
                            int32_t count)
{
    ProcessBandOf(state, band, input, output, count, false);
}

void YIIRCrossover::RunBandDouble(YIIRCrossoverState& state, int32_t band, const double* input, double* output,
                                  int32_t count)
{
    ProcessBandOf(state, band, input, output, count, false);
}

void YIIRCrossover::ProcessAllPass(YIIRCrossoverState& state, const float* input, float* output, int32_t count)
{
    if (count <= 0)
        return;
    const int32_t B = bandCount;
    state.Prepare(B);
    if (input != output)
        std::memcpy(output, input, sizeof(float) * static_cast<size_t>(count));
    // Slopes 0 and 1 have empty all-pass cascades, which leaves the output a plain copy, matching
    // bands that add up to the input.
    for (int32_t j = 0; j <= B - 2; ++j)
    {
        if (allPass[j].GetCount() > 0)
            RunCascade(allPass[j], state.GetSlot(B + j), output, output, count);
    }
    // At 12 dB/oct each point's section is the negative of the low-pass minus high-pass that its
    // bands add up to; with an odd number of points the chain would come out inverted against
    // the sum of the bands, so it is turned back (a channel passed by keeps the processed
    // channels' polarity).
    if (slope == 2 && ((B - 1) & 1) != 0)
        Negate(output, count);
}

} // namespace corvale
