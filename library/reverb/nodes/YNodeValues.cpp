#include "reverb/nodes/YNodeValues.h"

#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace corvale
{

namespace
{

constexpr double kLnThousandth = -6.907755278982137; // ln(0.001): a 60 dB decay
constexpr double kEqualTolerance = 1e-10;
constexpr double kFullVariation = 0.9999999999;
constexpr uint32_t kStateSalt = 0x0AAAAAAA;
constexpr uint32_t kASalt = 0x07777777;
constexpr uint32_t kBSalt = 0x03333333;
// Index of the first prime above 10,000 in the table: range fractions scale to it.
constexpr int32_t kPrimesBelowTenThousand = 1229;

bool Near(double a, double b) noexcept
{
    return std::fabs(a - b) <= kEqualTolerance;
}

// u to the power exponent. The exponent is 1 for an unshaped distribution (a shape of 0), the
// usual case: u as it is then, which is what pow answers, without its cold tables (a refresh runs
// rarely, on the audio thread, and every cache line it reads first costs there).
double ShapedUnit(double u, double exponent) noexcept
{
    return exponent == 1.0 ? u : std::pow(u, exponent);
}


int32_t PrimeIndexAt(double fraction) noexcept
{
    const double index = std::trunc(kPrimesBelowTenThousand * fraction);
    if (!(index > 0.0))
        return 0;
    return index > kNodePrimeCount - 1 ? kNodePrimeCount - 1 : static_cast<int32_t>(index);
}

// Dealing into groups: the first groups x width sorted values become group after group, group l
// holding sorted values l, l + groups, l + 2 groups ...; the rest stays at the end. room only
// grows, so that dealing as many values as before allocates nothing.
template <typename T>
void DealIntoGroups(T* values, int32_t n, int32_t groups, YArray<T, 0>& room)
{
    const int32_t width = n / groups;
    if (room.Count() < groups * width)
        room.SetCount(groups * width);
    T* sorted = room.Data();
    for (int32_t i = 0; i < groups * width; ++i)
        sorted[i] = values[i];
    int32_t out = 0;
    for (int32_t group = 0; group < groups; ++group)
        for (int32_t j = 0; j < width; ++j)
            values[out++] = sorted[group + j * groups];
}

// Reorders a list by mode: 0 or less keeps it, 1 to 4 sorts up, 5 and more sorts down, and
// modes 2 to 4 and from 6 on then deal the sorted list into groups spanning the whole range.
// Keys within tolerance of each other count as equal (the sort is stable).
template <typename Array, typename Key, typename T>
void Reorder(Array& list, int32_t mode, Key key, double tolerance, YArray<T, 0>& room)
{
    const int32_t n = list.Count();
    if (mode <= 0 || n < 2)
        return;
    const bool ascending = mode <= 4;
    list.Sort([&](const auto& a, const auto& b) {
        const double ka = key(a);
        const double kb = key(b);
        if (std::fabs(ka - kb) <= tolerance)
            return 0;
        return (ka < kb) == ascending ? -1 : 1;
    });
    const int32_t groups = ascending ? mode : mode - 4;
    if (groups >= 2 && n / groups >= 2)
        DealIntoGroups(list.Data(), n, groups, room);
}

template <typename Array>
void DrawCoefficients(YNodeValues& values, Array& list, const Array* previousList, double variation, double shape,
                      int32_t order, uint32_t salt, int32_t channelOffset)
{
    const int32_t n = list.Count();
    if (n <= 0)
        return;
    if (previousList && variation < kEqualTolerance)
    {
        for (int32_t i = 0; i < n; ++i)
            list[i] = (*previousList)[i];
        return;
    }
    uint64_t state = static_cast<uint32_t>(values.settings.seed) ^ static_cast<uint32_t>(channelOffset) ^ salt;
    const double exponent = std::exp2(shape);
    for (int32_t i = 0; i < n; ++i)
    {
        const double u = NodeSignedUnitValue(state);
        const double x = u > 0.0 ? ShapedUnit(u, exponent) : -ShapedUnit(-u, exponent);
        list[i] = x > 1.0 ? 1.0f : x < -1.0 ? -1.0f : std::isnan(x) ? 0.0f : static_cast<float>(x);
    }
    Reorder(list, order, [](float v) { return std::fabs(static_cast<double>(v)); }, kEqualTolerance,
            values.coefficientOrderRoom);
    if (previousList && variation < kFullVariation)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double previous = (*previousList)[i];
            list[i] = static_cast<float>((list[i] - previous) * variation + previous);
        }
    }
}

// A set of delays over open-addressed slots owned by the caller: sized to a power of two at least
// twice the expected count (grown only when that count grows) and cleared. Delays are stored
// shifted by one past zero so that 0 marks a free slot for any delay value.
class TakenDelays
{
public:
    TakenDelays(YArray<int32_t, 0>& storage, int32_t expected) : slots(storage)
    {
        int32_t size = 16;
        while (size < 2 * expected)
            size *= 2;
        if (slots.Count() < size)
            slots.SetCount(size);
        mask = slots.Count() - 1;
        for (int32_t i = 0; i < slots.Count(); ++i)
            slots[i] = 0;
    }

    bool Contains(int32_t delay) const noexcept
    {
        const int32_t key = Key(delay);
        for (int32_t i = Hash(key);; i = (i + 1) & mask)
        {
            if (slots[i] == 0)
                return false;
            if (slots[i] == key)
                return true;
        }
    }

    void Insert(int32_t delay) noexcept
    {
        const int32_t key = Key(delay);
        int32_t i = Hash(key);
        while (slots[i] != 0 && slots[i] != key)
            i = (i + 1) & mask;
        slots[i] = key;
    }

private:
    // Any delay but INT32_MAX maps to a non-zero key; INT32_MAX shares its key with INT32_MIN,
    // neither of which a snapped delay reaches.
    static int32_t Key(int32_t delay) noexcept
    {
        const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(delay) + 1u);
        return key != 0 ? key : INT32_MIN;
    }
    int32_t Hash(int32_t key) const noexcept
    {
        return static_cast<int32_t>((static_cast<uint32_t>(key) * 2654435761u) >> 7) & mask;
    }

    YArray<int32_t, 0>& slots;
    int32_t mask = 0;
};

// The next delay above one that is taken: the next prime, as every drawn delay is snapped to.
int32_t NextFreeDelayCandidate(int32_t delay) noexcept
{
    return delay < INT32_MAX - 1 ? SnapDelayToPrime(delay + 1) : delay;
}

// Two lines of one channel with the same delay ring as one: taken in ascending order (ties in
// list order), a delay not above the one before moves up to the next delay above it (within the
// room below). Scaling to
// the sample rate and size, and the small variations of a channel that follows the one before,
// can make draws meet. Sorting keeps this O(n log n) however crowded the draws; the order lives
// in the record's slots, so that a refresh of as many delays allocates nothing.
void KeepDelaysDistinct(YNodeValues& values)
{
    auto& list = values.delays;
    const int32_t n = list.Count();
    if (n < 2)
        return;
    YArray<int32_t, 0>& order = values.takenDelays;
    if (order.Count() < n)
        order.SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.begin() + n, [&list](int32_t a, int32_t b) {
        return list[a] != list[b] ? list[a] < list[b] : a < b;
    });
    // The moves together add at most as many samples as the draws hold, plus a million: the
    // delay lines are sized by their delays, and a crowd of thousands of very short draws (a tiny
    // size at a low rate) would otherwise climb to gigabytes of lines. Beyond that a repeat stays.
    int64_t room = int64_t(1) << 20;
    for (int32_t i = 0; i < n; ++i)
        room += std::max(list[i], 0);
    int32_t last = INT32_MIN;
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i = order[k];
        int32_t delay = list[i];
        if (delay <= last)
        {
            const int32_t next = NextFreeDelayCandidate(last);
            if (int64_t(next) - delay <= room)
            {
                room -= int64_t(next) - delay;
                delay = next;
            }
        }
        list[i] = delay;
        last = std::max(last, delay);
    }
}

void DrawDelays(YNodeValues& values, const YNodeValues* previous, int32_t channelOffset)
{
    auto& list = values.delays;
    const int32_t n = list.Count();
    if (n <= 0)
        return;
    const YNodeSettings& settings = values.settings;
    const double weight = settings.delayVariation * settings.delayVariation;
    uint64_t state = static_cast<uint32_t>(settings.seed) ^ static_cast<uint32_t>(channelOffset);
    if (previous && !settings.independentDelays && weight < kFullVariation)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double u = NodeSignedUnitValue(state);
            list[i] = SnapDelayToPrime(RoundSamples(std::exp2(u * weight) * previous->delays[i]));
        }
        return;
    }
    const int32_t* primes = GetNodePrimes();
    const double scale = (settings.fixedReferenceRate ? 1.0 : settings.sampleRate / 48000.0) * (2.0 * settings.size + 0.05);
    const bool scaled = !(std::fabs(scale - 1.0) < kEqualTolerance);
    const int32_t first = PrimeIndexAt(settings.delayRangeStart);
    const int32_t span = PrimeIndexAt(settings.delayRangeEnd) - first;
    const double exponent = std::exp2(settings.delayShape);
    // The delays drawn so far: a drawn prime already in the list moves on to the next prime that
    // is not (the last prime of the table stays). A hash set keeps this linear in the list's
    // length where drawn primes crowd together; its slots live in the record, so that a refresh
    // of as many delays as before allocates nothing on the audio thread.
    TakenDelays taken(values.takenDelays, n);
    for (int32_t k = 0; k < n; ++k)
    {
        const double u = NodeUnitValue(state);
        const double offset = std::nearbyint(ShapedUnit(u, exponent) * span);
        int32_t j = first + (std::isfinite(offset) ? static_cast<int32_t>(offset) : 0);
        j = j < 0 ? 0 : j > kNodePrimeCount - 1 ? kNodePrimeCount - 1 : j;
        while (j < kNodePrimeCount - 1 && taken.Contains(primes[j]))
            ++j;
        int32_t delay = primes[j];
        if (scaled)
            delay = SnapDelayToPrime(RoundSamples(delay * scale));
        list[k] = delay;
        taken.Insert(delay);
    }
    Reorder(list, settings.delayOrder, [](int32_t v) { return static_cast<double>(v); }, 0.0,
            values.delayOrderRoom);
    if (previous && weight < kFullVariation)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double before = previous->delays[i];
            list[i] = SnapDelayToPrime(RoundSamples((list[i] - before) * weight + before));
        }
    }
}

} // namespace

uint64_t NodeFixedSeedClock() { return 0x2F6B3A1C5D97ULL; }

uint64_t NodeMillisecondClock()
{
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(milliseconds.count());
}

bool YNodeSettings::EqualForDraw(const YNodeSettings& o) const noexcept
{
    return independentDelays == o.independentDelays && channelSeedOffset == o.channelSeedOffset &&
           fixedReferenceRate == o.fixedReferenceRate && blockCount == o.blockCount &&
           Near(sampleRate, o.sampleRate) && Near(size, o.size) && seed == o.seed &&
           Near(delayShape, o.delayShape) && Near(aShape, o.aShape) && Near(bShape, o.bShape) &&
           Near(delayVariation, o.delayVariation) && Near(aVariation, o.aVariation) &&
           Near(bVariation, o.bVariation) && Near(delayRangeStart, o.delayRangeStart) &&
           Near(delayRangeEnd, o.delayRangeEnd) && delayOrder == o.delayOrder && aOrder == o.aOrder &&
           bOrder == o.bOrder;
}

bool YNodeSettings::EqualForRefresh(const YNodeSettings& o) const noexcept
{
    return EqualForDraw(o) && Near(decayTimeSeconds, o.decayTimeSeconds) && lowShelfOn == o.lowShelfOn &&
           highShelfOn == o.highShelfOn && Near(lowShelfFrequency, o.lowShelfFrequency) &&
           Near(highShelfFrequency, o.highShelfFrequency) && Near(lowShelfQ, o.lowShelfQ) &&
           Near(highShelfQ, o.highShelfQ) && Near(lowShelfGainDb, o.lowShelfGainDb) &&
           Near(highShelfGainDb, o.highShelfGainDb) && lowLineStep == o.lowLineStep &&
           highLineStep == o.highLineStep && Near(pitchSemitones, o.pitchSemitones);
}

YNodeValues::YNodeValues(YNodeClock clock) : randomState((clock ? clock() : 0) & YRandomGenerator::kStateMask)
{
}

namespace
{

enum class CoefficientList
{
    A,
    B,
};

// Whether a draw of one coefficient list reads the same inputs from both settings (exactly: the
// draw is kept only where it would come out the same to the bit). The rates must agree too,
// though the draw does not read them: a record whose owner reset its settings to the defaults
// (rate 0) to have everything drawn again keeps nothing.
bool SameCoefficientInputs(const YNodeSettings& a, const YNodeSettings& b, CoefficientList list) noexcept
{
    if (a.seed != b.seed || !(a.sampleRate == b.sampleRate) || !(a.sampleRate > 0.0))
        return false;
    if (list == CoefficientList::A)
        return a.aShape == b.aShape && a.aVariation == b.aVariation && a.aOrder == b.aOrder;
    return a.bShape == b.bShape && a.bVariation == b.bVariation && a.bOrder == b.bOrder;
}

// The natural-log gain per sample of a 60 dB decay over the settings' decay time.
double DecayCoefficient(const YNodeSettings& settings) noexcept
{
    const double samples = settings.sampleRate * settings.decayTimeSeconds;
    return kLnThousandth / (samples > 1.0 ? samples : 1.0);
}

} // namespace

bool YNodeValues::Refresh(YNodeValues& values, YAlgorithmNode* root, const YNodeSettings& settings,
                          int32_t channelOffset, const YNodeValues* previous)
{
    values.delayCursor = 0;
    values.aCursor = 0;
    values.bCursor = 0;
    const uint32_t stateOffset = settings.channelSeedOffset ? static_cast<uint32_t>(channelOffset) : 0;
    values.randomState = stateOffset ^ static_cast<uint32_t>(settings.seed) ^ kStateSalt;

    if (previous)
        values.counters = previous->counters;
    else
    {
        values.counters = YNodeCounters();
        if (root)
            root->Prepare(settings, values.counters);
    }
    const YNodeCounters& counts = values.counters;
    // The A and B lists depend on the seed, their own shape, variation and order, their length and
    // the previous channel's list, not on the size, the rate or the delays: a list whose inputs
    // stayed is the list a draw would give again (the previous channel's, refreshed first with the
    // same settings, stayed too), and a size change redraws the delays only.
    const bool keepA = values.filled && values.aValues.Count() == counts.aValues &&
                       SameCoefficientInputs(values.settings, settings, CoefficientList::A) &&
                       (previous == nullptr || previous->filled);
    const bool keepB = values.filled && values.bValues.Count() == counts.bValues &&
                       SameCoefficientInputs(values.settings, settings, CoefficientList::B) &&
                       (previous == nullptr || previous->filled);
    if (values.filled && values.delays.Count() == counts.delays && values.aValues.Count() == counts.aValues &&
        values.bValues.Count() == counts.bValues)
    {
        if (values.settings.EqualForRefresh(settings))
            return false;
        // No draw depends on the decay time, the shelving or the pitch: when only they moved, the
        // lists stay as they are and the nodes take the new settings with the same values (a host
        // automating the decay or the dampening redraws nothing).
        if (values.settings.EqualForDraw(settings))
        {
            values.settings = settings;
            values.decayCoefficient = DecayCoefficient(settings);
            return true;
        }
    }

    // Sized first, so that a failed allocation leaves a record the next refresh redraws.
    values.filled = false;
    values.delays.SetCount(counts.delays);
    values.aValues.SetCount(counts.aValues);
    values.bValues.SetCount(counts.bValues);
    // The reordering's work room for the longest list, whatever mode a later refresh takes.
    if (values.delayOrderRoom.Count() < counts.delays)
        values.delayOrderRoom.SetCount(counts.delays);
    const int32_t coefficients = counts.aValues > counts.bValues ? counts.aValues : counts.bValues;
    if (values.coefficientOrderRoom.Count() < coefficients)
        values.coefficientOrderRoom.SetCount(coefficients);
    values.settings = settings;

    if (!keepA)
        DrawCoefficients(values, values.aValues, previous ? &previous->aValues : nullptr, settings.aVariation,
                         settings.aShape, settings.aOrder, kASalt, channelOffset);
    if (!keepB)
        DrawCoefficients(values, values.bValues, previous ? &previous->bValues : nullptr, settings.bVariation,
                         settings.bShape, settings.bOrder, kBSalt, channelOffset);
    DrawDelays(values, previous, channelOffset);
    KeepDelaysDistinct(values);
    values.decayCoefficient = DecayCoefficient(settings);
    values.filled = true;
    return true;
}

namespace
{

template <typename List>
bool CopyListWithinCapacity(List& destination, const List& source) noexcept
{
    if (!destination.SetCountWithinCapacity(source.Count()))
        return false;
    std::copy(source.begin(), source.end(), destination.begin());
    return true;
}

} // namespace

bool YNodeValues::CopyDrawOf(const YNodeValues& drawn) noexcept
{
    if (!drawn.filled || drawn.delays.Count() > delays.Capacity() || drawn.aValues.Count() > aValues.Capacity() ||
        drawn.bValues.Count() > bValues.Capacity())
        return false;
    CopyListWithinCapacity(delays, drawn.delays);
    CopyListWithinCapacity(aValues, drawn.aValues);
    CopyListWithinCapacity(bValues, drawn.bValues);
    settings = drawn.settings;
    counters = drawn.counters;
    decayCoefficient = drawn.decayCoefficient;
    // A refresh leaves the random state at its seed and the cursors at the start, whatever it drew.
    randomState = drawn.randomState;
    delayCursor = 0;
    aCursor = 0;
    bCursor = 0;
    filled = true;
    return true;
}

namespace
{

// The next value of a list, or neutral past its end (a miscounting Prepare).
template <typename T, typename List>
T TakeNext(const List& list, int32_t& cursor, T neutral) noexcept
{
    if (cursor >= list.Count())
        return neutral;
    return list[cursor++];
}

} // namespace

int32_t YNodeValues::TakeDelay() noexcept
{
    assert(delayCursor < delays.Count() && "a node took more delays than its Prepare counted");
    return TakeNext(delays, delayCursor, 1);
}

float YNodeValues::TakeA() noexcept
{
    assert(aCursor < aValues.Count() && "a node took more A values than its Prepare counted");
    return TakeNext(aValues, aCursor, 0.0f);
}

float YNodeValues::TakeB() noexcept
{
    assert(bCursor < bValues.Count() && "a node took more B values than its Prepare counted");
    return TakeNext(bValues, bCursor, 0.0f);
}

double YNodeValues::DrawUnit() noexcept
{
    return NodeUnitValue(randomState);
}

double YNodeValues::DrawSignedUnit() noexcept
{
    return NodeSignedUnitValue(randomState);
}

double NodeUnitValue(uint64_t& state) noexcept
{
    state = YRandomGenerator::Step(state);
    const uint32_t v = static_cast<uint32_t>(state >> 16);
    return v == 0xFFFFFFFFu ? 0.0 : v * 2.3283064370807974e-10;
}

double NodeSignedUnitValue(uint64_t& state) noexcept
{
    state = YRandomGenerator::Step(state);
    const uint32_t v = static_cast<uint32_t>(state >> 16);
    return v == 0xFFFFFFFFu ? -1.0 : v * 4.656612874161595e-10 - 1.0;
}

namespace
{

// The table's last prime, the 10,000th.
constexpr int32_t kLastNodePrime = 104729;

} // namespace

const int32_t* GetNodePrimes() noexcept
{
    static const std::array<int32_t, kNodePrimeCount> primes = [] {
        std::array<int32_t, kNodePrimeCount> table{};
        constexpr int32_t kLimit = kLastNodePrime + 1;
        std::vector<bool> composite(kLimit);
        int32_t found = 0;
        for (int32_t n = 2; n < kLimit && found < kNodePrimeCount; ++n)
        {
            if (composite[n])
                continue;
            table[found++] = n;
            for (int64_t m = int64_t(n) * n; m < kLimit; m += n)
                composite[m] = true;
        }
        return table;
    }();
    return primes.data();
}

namespace
{

// The odd numbers up to the table's last prime, one bit each: bit b of word w says whether
// 2 x (64 w + b) + 1 is prime. Snapping scans it from the delay on (the gaps between these primes
// are short), so a refresh that snaps hundreds of delays reads a few cache lines of it instead of
// a binary search's path through the table each.
constexpr int32_t kOddPrimeWords = (kLastNodePrime / 2) / 64 + 1;

const uint64_t* GetOddPrimeBits() noexcept
{
    static const std::array<uint64_t, kOddPrimeWords> bits = [] {
        std::array<uint64_t, kOddPrimeWords> words{};
        const int32_t* primes = GetNodePrimes();
        for (int32_t i = 1; i < kNodePrimeCount; ++i)
        {
            const int32_t index = primes[i] >> 1;
            words[size_t(index >> 6)] |= uint64_t(1) << (index & 63);
        }
        return words;
    }();
    return bits.data();
}

} // namespace

int32_t SnapDelayToPrime(int32_t delay) noexcept
{
    if (delay <= 2)
        return 2;
    if (delay <= kLastNodePrime)
    {
        // The first odd prime at or above the delay (the table's last prime ends the scan).
        const uint64_t* bits = GetOddPrimeBits();
        const int32_t index = delay >> 1; // an even delay starts at the odd number above it
        int32_t word = index >> 6;
        uint64_t found = bits[word] & (~uint64_t(0) << (index & 63));
        while (found == 0)
            found = bits[++word];
        return 2 * (word * 64 + std::countr_zero(found)) + 1;
    }
    // Past the table: the next prime by trial division (set-up path; the gaps between primes of
    // this size are short).
    for (int32_t candidate = delay | 1;; candidate += 2)
    {
        if (candidate < 0)
            return delay; // past the 32-bit range: never reached by a delay of at most 1e9
        bool prime = true;
        for (int32_t divisor = 3; int64_t(divisor) * divisor <= candidate && prime; divisor += 2)
            prime = candidate % divisor != 0;
        if (prime)
            return candidate;
    }
}

} // namespace corvale
