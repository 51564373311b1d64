#include "reverb/ReverbTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <algorithm>
#include <vector>

using namespace corvale;
using corvale::test::FixedClock;
using corvale::test::TreeFixture;

namespace
{

std::vector<int32_t> Delays(const YNodeValues& v)
{
    return std::vector<int32_t>(v.delays.begin(), v.delays.end());
}

std::vector<float> As(const YNodeValues& v)
{
    return std::vector<float>(v.aValues.begin(), v.aValues.end());
}

std::vector<float> Bs(const YNodeValues& v)
{
    return std::vector<float>(v.bValues.begin(), v.bValues.end());
}

bool IsPrime(int32_t n)
{
    if (n < 2)
        return false;
    for (int32_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

TEST(YNodeValues, PrimeTableAndSnapping)
{
    const int32_t* primes = GetNodePrimes();
    EXPECT_EQ(primes[0], 2);
    EXPECT_EQ(primes[1228], 9973);
    EXPECT_EQ(primes[1229], 10007);
    EXPECT_EQ(primes[kNodePrimeCount - 1], 104729);
    const int32_t cases[][2] = {{1, 2}, {-5, 2}, {3, 3}, {8, 11}, {9973, 9973}, {9980, 10007},
                            {12000, 12007}, {104729, 104729}, {104730, 104743}, {1000000, 1000003}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapDelayToPrime(c[0]), c[1]) << c[0];
    // Every delay within the table snaps to the first prime of the table at or above it.
    for (int32_t delay = 3; delay <= primes[kNodePrimeCount - 1]; ++delay)
    {
        const int32_t expected = *std::lower_bound(primes, primes + kNodePrimeCount, delay);
        ASSERT_EQ(SnapDelayToPrime(delay), expected) << delay;
    }
}

TEST(YNodeValues, RefreshCountsDrawsAndKeepsUnchangedLists)
{
    TreeFixture tree("8d;4l(in);2l(out)");
    YNodeValues& v = tree.values[0];
    EXPECT_EQ(v.counters.delays, 8);
    EXPECT_EQ(v.counters.aValues, 4);
    EXPECT_EQ(v.counters.bValues, 2);
    ASSERT_EQ(v.delays.Count(), 8);
    for (int32_t d : v.delays)
        EXPECT_TRUE(IsPrime(d) && d < 10000) << d;
    for (float a : v.aValues)
        EXPECT_TRUE(a >= -1.0f && a <= 1.0f);
    EXPECT_DOUBLE_EQ(v.decayCoefficient, -6.907755278982137 / 96000.0);
    EXPECT_EQ(v.delayCursor, 8);

    // Same settings: no redraw, cursors back at 0 and the state reseeded.
    const auto delays = Delays(v);
    const auto as = As(v);
    const uint64_t stateAfterFirst = (0u ^ 7u ^ 0x0AAAAAAAu);
    EXPECT_FALSE(YNodeValues::Refresh(v, tree.root.get(), tree.settings, 0, nullptr));
    EXPECT_EQ(v.delayCursor, 0);
    EXPECT_EQ(v.aCursor, 0);
    EXPECT_EQ(v.randomState, stateAfterFirst);
    EXPECT_EQ(Delays(v), delays);
    EXPECT_EQ(As(v), as);

    // The same seed draws the same lists in a new value set; another seed does not.
    YNodeValues same(&FixedClock);
    EXPECT_EQ(same.randomState, FixedClock());
    EXPECT_TRUE(YNodeValues::Refresh(same, tree.root.get(), tree.settings, 0, nullptr));
    EXPECT_EQ(Delays(same), delays);
    tree.settings.seed = 8;
    EXPECT_TRUE(YNodeValues::Refresh(same, tree.root.get(), tree.settings, 0, nullptr));
    EXPECT_NE(Delays(same), delays);

    // A tree that takes nothing leaves the lists empty and still gets its decay coefficient.
    TreeFixture empty("s");
    EXPECT_EQ(empty.values[0].delays.Count(), 0);
    EXPECT_LT(empty.values[0].decayCoefficient, 0.0);
}

// A value set refreshed after a change holds what a fresh set draws with the new settings: a
// change of what no draw reads (decay, shelving, pitch) keeps the lists (and allocates nothing),
// any other change redraws them.
TEST(YNodeValues, RefreshAfterAChangeMatchesAFreshDraw)
{
    const auto shelving = [](YNodeSettings& s) {
        s.lowShelfOn = true;
        s.highShelfOn = true;
        s.lowShelfFrequency = 180.0;
        s.highShelfFrequency = 5000.0;
        s.lowShelfQ = 0.5;
        s.highShelfQ = 0.9;
        s.lowShelfGainDb = -4.0;
        s.highShelfGainDb = -9.0;
        s.lowLineStep = 2;
        s.highLineStep = 3;
        s.pitchSemitones = 7.0;
    };
    // Shaped, reordered and varied lists (the second channel follows the first only partly).
    const auto shaped = [](YNodeSettings& s) {
        s.delayShape = 0.5;
        s.aShape = -1.5;
        s.bShape = 0.75;
        s.aOrder = 6;
        s.bOrder = 2;
        s.delayVariation = 0.4;
        s.aVariation = 0.3;
        s.bVariation = 0.6;
    };
    const struct
    {
        const char* name;
        double decay;
        double size;
        bool shelving;
        int32_t seed; // 0: the fixture's
        bool shaped;
        double bShape; // the B list's shape after the change, when shaped
    } cases[] = {{"decay only", 4.5, 0.5, false, 0, false, 0.0},
                 {"decay and size", 0.3, 0.8, false, 0, false, 0.0},
                 {"size only", 2.0, 0.9, false, 0, false, 0.0},
                 {"shelving and pitch only", 2.0, 0.5, true, 0, false, 0.0},
                 {"shelving, pitch and decay", 2.5, 0.5, true, 0, false, 0.0},
                 {"shelving and size", 2.0, 0.7, true, 0, false, 0.0},
                 {"shelving and seed", 2.0, 0.5, true, 17, false, 0.0},
                 {"size of shaped lists", 2.0, 0.9, false, 0, true, 0.75},
                 {"size and one list's shape", 2.0, 0.3, false, 0, true, -0.25},
                 {"seed of shaped lists", 2.0, 0.5, false, 17, true, 0.75}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeFixture tree("8d;4l(in);2l(out)");
        if (c.shaped)
        {
            shaped(tree.settings);
            tree.Refresh();
        }
        YNodeValues& first = tree.values[0];
        YNodeValues second(&FixedClock);
        ASSERT_TRUE(YNodeValues::Refresh(second, tree.root.get(), tree.settings, 1024, &first));
        YNodeSettings changed = tree.settings;
        changed.decayTimeSeconds = c.decay;
        changed.size = c.size;
        if (c.seed != 0)
            changed.seed = c.seed;
        if (c.shelving)
            shelving(changed);
        if (c.shaped)
            changed.bShape = c.bShape;
        {
            test::YRealtimeChecker checker;
            EXPECT_TRUE(YNodeValues::Refresh(first, tree.root.get(), changed, 0, nullptr));
            EXPECT_TRUE(YNodeValues::Refresh(second, tree.root.get(), changed, 1024, &first));
            EXPECT_REALTIME_CLEAN(checker);
        }
        YNodeValues freshFirst(&FixedClock);
        YNodeValues freshSecond(&FixedClock);
        ASSERT_TRUE(YNodeValues::Refresh(freshFirst, tree.root.get(), changed, 0, nullptr));
        ASSERT_TRUE(YNodeValues::Refresh(freshSecond, tree.root.get(), changed, 1024, &freshFirst));
        EXPECT_EQ(Delays(first), Delays(freshFirst));
        EXPECT_EQ(As(first), As(freshFirst));
        EXPECT_EQ(Bs(first), Bs(freshFirst));
        EXPECT_EQ(Delays(second), Delays(freshSecond));
        EXPECT_EQ(As(second), As(freshSecond));
        EXPECT_EQ(Bs(second), Bs(freshSecond));
        EXPECT_DOUBLE_EQ(first.decayCoefficient, freshFirst.decayCoefficient);
        EXPECT_DOUBLE_EQ(second.decayCoefficient, -6.907755278982137 / (c.decay * 48000.0));
        // The nodes read the new settings, and the same settings again redraw nothing.
        EXPECT_TRUE(second.settings.EqualForRefresh(changed));
        EXPECT_FALSE(YNodeValues::Refresh(first, tree.root.get(), changed, 0, nullptr));
        EXPECT_FALSE(YNodeValues::Refresh(second, tree.root.get(), changed, 1024, &first));
    }
}

// A value set that takes over another's complete draw reads like one refreshed with its settings
// (a refresh of the same settings then has nothing to draw), within the storage it has; a set
// without room for the lists, or a draw that did not complete, leaves it as it was.
TEST(YNodeValues, CopiedDrawsReadLikeARefreshWithinTheirStorage)
{
    TreeFixture tree("8d;4l(in);2l(out)", 2);
    YNodeSettings changed = tree.settings;
    changed.size = 0.9;
    changed.decayTimeSeconds = 3.0;
    YNodeValues drawn[2] = {YNodeValues(&FixedClock), YNodeValues(&FixedClock)};
    ASSERT_TRUE(YNodeValues::Refresh(drawn[0], tree.root.get(), changed, 0, nullptr));
    ASSERT_TRUE(YNodeValues::Refresh(drawn[1], tree.root.get(), changed, 1024, &drawn[0]));
    for (int32_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        YNodeValues& values = tree.values[size_t(c)];
        // The fixture assigned the values: cursors and random state moved on.
        ASSERT_GT(values.delayCursor, 0);
        {
            test::YRealtimeChecker checker;
            ASSERT_TRUE(values.CopyDrawOf(drawn[c]));
            EXPECT_REALTIME_CLEAN(checker);
        }
        YNodeValues fresh(&FixedClock);
        ASSERT_TRUE(YNodeValues::Refresh(fresh, tree.root.get(), changed, 1024 * c, c > 0 ? &tree.values[0] : nullptr));
        EXPECT_EQ(Delays(values), Delays(fresh));
        EXPECT_EQ(As(values), As(fresh));
        EXPECT_EQ(std::vector<float>(values.bValues.begin(), values.bValues.end()),
                  std::vector<float>(fresh.bValues.begin(), fresh.bValues.end()));
        EXPECT_EQ(values.decayCoefficient, fresh.decayCoefficient);
        EXPECT_EQ(values.randomState, fresh.randomState);
        EXPECT_EQ(values.delayCursor, 0);
        EXPECT_EQ(values.aCursor, 0);
        EXPECT_EQ(values.bCursor, 0);
        EXPECT_FALSE(YNodeValues::Refresh(values, tree.root.get(), changed, 1024 * c, c > 0 ? &tree.values[0] : nullptr));
    }

    YNodeValues small(&FixedClock);
    small.delays.SetCount(1);
    EXPECT_FALSE(small.CopyDrawOf(drawn[0]));
    EXPECT_EQ(small.delays.Count(), 1);
    YNodeValues unfilled(&FixedClock);
    EXPECT_FALSE(tree.values[0].CopyDrawOf(unfilled));
    EXPECT_EQ(Delays(tree.values[0]), Delays(drawn[0]));
}

TEST(YNodeValues, ChannelsFollowThePreviousChannelByVariation)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    auto channelOne = [&](double aVariation, double delayVariation, bool independent) {
        settings.aVariation = aVariation;
        settings.delayVariation = delayVariation;
        settings.independentDelays = independent;
        TreeFixture tree("6d;6l(in)", 2, settings);
        return std::make_pair(tree.values[0], tree.values[1]);
    };
    const auto [base0, same] = channelOne(0.0, 0.0, false);
    EXPECT_EQ(As(same), As(base0));
    EXPECT_EQ(Delays(same), Delays(base0));
    const auto [flagged0, flagged] = channelOne(0.0, 0.0, true);
    EXPECT_EQ(Delays(flagged), Delays(flagged0));

    const auto [own0, own] = channelOne(1.0, 1.0, false);
    EXPECT_NE(As(own), As(own0));
    EXPECT_NE(Delays(own), Delays(own0));
    const auto [half0, half] = channelOne(0.5, 1.0, false);
    for (int32_t i = 0; i < half.aValues.Count(); ++i)
        EXPECT_FLOAT_EQ(half.aValues[i], (own.aValues[i] - own0.aValues[i]) * 0.5f + own0.aValues[i]);
}

// Long delays (high rates, large sizes, the whole prime range) are primes too: no two lines of a
// network share a factor, whose common modes would ring.
TEST(YNodeValues, LongDelaysArePrime)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.size = 1.0;
    settings.delayRangeEnd = 1.0;
    for (double rate : {96000.0, 192000.0})
    {
        settings.sampleRate = rate;
        TreeFixture tree("16d", 1, settings);
        const auto delays = Delays(tree.values[0]);
        int32_t longOnes = 0;
        for (int32_t d : delays)
        {
            EXPECT_TRUE(IsPrime(d)) << d << " at " << rate;
            longOnes += d > 10006 ? 1 : 0;
        }
        EXPECT_GT(longOnes, 0) << rate;
    }
}

TEST(YNodeValues, DelaysScaleWithRateAndReorder)
{
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.size = 0.475; // scale exactly 1 at 48 kHz
    settings.seed = 12345; // draws no prime twice (a repeated prime moves up at 48 kHz only)
    TreeFixture plain("8d", 1, settings);
    settings.sampleRate = 96000.0;
    TreeFixture doubled("8d", 1, settings);
    const auto base = Delays(plain.values[0]);
    const auto twice = Delays(doubled.values[0]);
    for (size_t i = 0; i < base.size(); ++i)
    {
        EXPECT_TRUE(IsPrime(base[i]) && base[i] < 10000);
        EXPECT_EQ(twice[i], SnapDelayToPrime(2 * base[i]));
    }

    // Order 6 sorts downwards and deals into two groups: positions 0, 2, 4, 6 then 1, 3, 5, 7.
    settings.sampleRate = 48000.0;
    settings.delayOrder = 6;
    TreeFixture ordered("8d", 1, settings);
    auto sorted = base;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    const std::vector<int32_t> dealt = {sorted[0], sorted[2], sorted[4], sorted[6],
                                        sorted[1], sorted[3], sorted[5], sorted[7]};
    EXPECT_EQ(Delays(ordered.values[0]), dealt);

    // Range fractions beyond the table stay inside it.
    settings.delayOrder = 0;
    settings.delayRangeStart = 5.0;
    settings.delayRangeEnd = 20.0;
    TreeFixture beyond("3d", 1, settings);
    for (int32_t d : beyond.values[0].delays)
        EXPECT_LE(d, 104729);
}

TEST(YNodeValues, CrowdedDrawsTakeTheNextFreePrimesAndRedrawsAllocateNothing)
{
    // A range of one prime: every draw lands on it and moves on to the next prime not yet taken.
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.size = 0.475; // scale exactly 1 at 48 kHz
    settings.delayRangeStart = 0.1;
    settings.delayRangeEnd = 0.1;
    TreeFixture crowded("40d", 1, settings);
    YNodeValues& v = crowded.values[0];
    auto drawn = Delays(v);
    std::sort(drawn.begin(), drawn.end());
    const int32_t* primes = GetNodePrimes();
    const int32_t* start = std::find(primes, primes + kNodePrimeCount, drawn[0]);
    ASSERT_NE(start, primes + kNodePrimeCount);
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), start));

    // Redrawing as many delays for another decay or size (the reverb does it on the audio thread
    // when those are automated) allocates nothing.
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < 20; ++i)
    {
        settings.decayTimeSeconds = 1.0 + i;
        settings.size = 0.3 + 0.01 * i;
        EXPECT_TRUE(YNodeValues::Refresh(v, crowded.root.get(), settings, 0, nullptr));
    }
    EXPECT_REALTIME_CLEAN(checker);
}

// Two lines of one channel never share a delay, at any rate and size: a scaled draw that lands on
// a delay already taken moves up to the next free prime. Crowded ranges (every draw near one
// prime) and channels following the one before by a small variation are the likeliest to meet.
TEST(YNodeValues, DelaysStayDistinctAtEveryRate)
{
    struct Range
    {
        double start;
        double end;
    };
    const Range ranges[] = {{0.0, 1.0}, {0.1, 0.1}, {0.02, 0.03}, {0.9, 1.0}};
    int32_t checked = 0;
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        for (const double size : {0.0, 0.2, 0.475, 0.7, 1.0})
        {
            for (const Range& range : ranges)
            {
                for (const double variation : {0.05, 1.0})
                {
                    YNodeSettings settings = TreeFixture::DefaultSettings();
                    settings.sampleRate = rate;
                    settings.size = size;
                    settings.delayRangeStart = range.start;
                    settings.delayRangeEnd = range.end;
                    settings.delayVariation = variation;
                    TreeFixture tree("40d", 2, settings);
                    for (int32_t c = 0; c < 2; ++c)
                    {
                        auto drawn = Delays(tree.values[size_t(c)]);
                        ASSERT_EQ(drawn.size(), 40u);
                        std::sort(drawn.begin(), drawn.end());
                        EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end())
                            << rate << " Hz, size " << size << ", range " << range.start << ".." << range.end
                            << ", variation " << variation << ", channel " << c;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 5 * 5 * 4 * 2 * 2);
}

TEST(YNodeValues, ReadingPastAListIsCaught)
{
    YNodeValues v(&FixedClock);
#ifdef NDEBUG
    EXPECT_EQ(v.TakeDelay(), 1);
    EXPECT_EQ(v.TakeA(), 0.0f);
    EXPECT_EQ(v.TakeB(), 0.0f);
#else
    EXPECT_DEATH(v.TakeDelay(), "more delays");
#endif
}
