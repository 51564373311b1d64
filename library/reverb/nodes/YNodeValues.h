#pragma once

#include "core/containers/YArray.h"
#include "core/numbers/YRandomGenerator.h"

#include <cassert>
#include <cstdint>

namespace corvale
{

class YAlgorithmNode;

// The settings a late generator hands to its node tree: how the per-channel value lists are
// drawn and the values the nodes read directly (rates, shelving, pitch). Built by the reverb
// processor on its set-up path; every YNodeValues keeps a copy of the settings it was filled from.
struct YNodeSettings
{
    bool independentDelays = false; // every channel draws its delays afresh
    bool channelSeedOffset = false; // the channel's random state includes its channel offset
    bool fixedReferenceRate = false; // times and drawn delays use 48 kHz instead of the sample rate
    int32_t blockCount = 4; // blocks of the network nodes; the value of '#' in the text
    double decayTimeSeconds = 1.0; // time for a 60 dB decay
    double sampleRate = 0.0;
    int32_t channelCount = 1;
    double size = 0.5; // scale of the drawn delays
    int32_t seed = -1;
    double delayShape = 0.0; // distribution exponents, base-2 logarithms
    double aShape = 0.0;
    double bShape = 0.0;
    double delayVariation = 0.0; // how far a channel's list departs from the previous channel's
    double aVariation = 0.0;
    double bVariation = 0.0;
    double delayRangeStart = 0.0; // fractions of the prime table the delays come from
    double delayRangeEnd = 1.0;
    int32_t delayOrder = 0; // reordering modes of the lists
    int32_t aOrder = 0;
    int32_t bOrder = 0;
    bool lowShelfOn = false;
    bool highShelfOn = false;
    double lowShelfFrequency = 0.0;
    double highShelfFrequency = 0.0;
    double lowShelfQ = 0.0;
    double highShelfQ = 0.0;
    double lowShelfGainDb = 0.0;
    double highShelfGainDb = 0.0;
    int32_t lowLineStep = 1; // shelving applies to lines whose index is a multiple of the step
    int32_t highLineStep = 1;
    double pitchSemitones = 12.0;

    // Equal for a refresh: every field but the channel count, doubles within 1e-10.
    bool EqualForRefresh(const YNodeSettings& other) const noexcept;
    // Equal in every field a draw reads: all but the channel count, the decay time, the shelving
    // and the pitch, which the nodes take with the same values.
    bool EqualForDraw(const YNodeSettings& other) const noexcept;
};

// How many values a tree takes from each list of a value set in one AssignValues pass; the
// nodes' Prepare adds to them.
struct YNodeCounters
{
    int32_t aValues = 0;
    int32_t bValues = 0;
    int32_t delays = 0;
};

// The clock that seeds a value set before its first refresh (milliseconds); replaceable so that
// tests see the same state every run.
using YNodeClock = uint64_t (*)();
uint64_t NodeMillisecondClock();
// A clock that always reads the same: the seed of the random sources on the audio path that no
// stored setting seeds, so that two instances with the same state sound the same.
uint64_t NodeFixedSeedClock();

// One channel's value set of a node tree: the delay, A and B lists the nodes take their values
// from (in tree order, through the cursors), the decay coefficient and the random state all their
// draws advance. Filled by Refresh and read by the nodes' AssignValues on the owner's set-up
// path; never touched while the tree processes.
class YNodeValues
{
public:
    explicit YNodeValues(YNodeClock clock = &NodeMillisecondClock);

    // Fills values for one channel from settings (see the .cpp for the steps). channelOffset is
    // 1024 x the channel index; previous is the value set of the channel before, null for channel
    // 0, whose refresh lets root count what the tree needs. Answers true when the lists were
    // drawn again. May throw std::bad_alloc; the record then stays usable for a later refresh.
    static bool Refresh(YNodeValues& values, YAlgorithmNode* root, const YNodeSettings& settings,
                        int32_t channelOffset, const YNodeValues* previous);

    // Takes over the lists another value set of the same tree and channel drew in a complete
    // refresh (with the set before it of the same kind as previous), as if this set were
    // refreshed with its settings: the lists are copied within the storage this set has, so
    // nothing is allocated. False, and nothing changed, when drawn holds no complete draw or its
    // lists do not fit this set's storage; a Refresh is needed then.
    bool CopyDrawOf(const YNodeValues& drawn) noexcept;

    // The next value of each list. A tree whose Prepare miscounted would read past a list: that
    // is a programming error, caught in debug builds; release builds hand out a neutral value
    // (delay 1, coefficient 0) instead of reading out of bounds.
    int32_t TakeDelay() noexcept;
    float TakeA() noexcept;
    float TakeB() noexcept;

    // The random source: each draw advances the state one step of the 48-bit sequence.
    // Upper 32 bits of the new state.
    uint32_t DrawBits() noexcept
    {
        randomState = YRandomGenerator::Step(randomState);
        return static_cast<uint32_t>(randomState >> 16);
    }
    // In [0, 1); 0 for the largest draw.
    double DrawUnit() noexcept;
    // In [-1, 1); -1 for the largest draw.
    double DrawSignedUnit() noexcept;
    // One step; true (negative) when bit 16 of the new state is set.
    bool DrawNegativeSign() noexcept
    {
        randomState = YRandomGenerator::Step(randomState);
        return (randomState >> 16) & 1;
    }

    YNodeSettings settings;
    YArray<int32_t, 0, YHeapKind::Aligned32> delays;
    YArray<float, 0, YHeapKind::Aligned32> aValues;
    YArray<float, 0, YHeapKind::Aligned32> bValues;
    int32_t delayCursor = 0;
    int32_t aCursor = 0;
    int32_t bCursor = 0;
    double decayCoefficient = 0.0; // natural-log gain per sample of a 60 dB decay
    uint64_t randomState = 0;
    YNodeCounters counters;
    // Open-addressed slots of the delays drawn so far in a refresh (0 = free), a power of two at
    // least twice the delay count; kept between refreshes so that redrawing the same number of
    // delays allocates nothing.
    YArray<int32_t, 0> takenDelays;
    // Work room of the reordering modes that deal a sorted list into groups, kept between
    // refreshes for the same reason.
    YArray<int32_t, 0> delayOrderRoom;
    YArray<float, 0> coefficientOrderRoom;

private:
    bool filled = false; // the first refresh always draws
};

// The random-source forms on a bare 48-bit state, for lists drawn from a state of their own.
double NodeUnitValue(uint64_t& state) noexcept;
double NodeSignedUnitValue(uint64_t& state) noexcept;

// The first 10,000 primes, 2 to 104729.
constexpr int32_t kNodePrimeCount = 10000;
const int32_t* GetNodePrimes() noexcept;
// Rounds a delay up to the next prime (2 or less gives 2), so that no two delays of a network share
// a factor and ring together: from the table up to 104729, by trial division past it.
int32_t SnapDelayToPrime(int32_t delay) noexcept;

} // namespace corvale
