/*
 * Tests how note length, type, count and modifier combine into a rate in cycles per whole note,
 * and how that rate and the tempo give a period in samples, a phase and a phase increment.
 * DefinedSync prepares the object: parameters are defined first, then written, and UpdateLength
 * works out the rate from them. Periods and Synchronize also depend on the switch, which is off at
 * first. The remaining tests cover storing, loading with range checks, and the phase texts.
 */
#include "plugin/transport/YTempoSync.h"

#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace corvale
{
namespace tempo_sync_test
{
namespace
{

// A tempo sync as the modulators set it up: phase and count options, defined and updated.
struct DefinedSync
{
    explicit DefinedSync(uint8_t options = YTempoSync::kPhaseOption | YTempoSync::kCountOption)
    {
        sync.options = options;
        sync.DefineParameters(nullptr);
        sync.UpdateLength();
    }
    // Writing the properties doesn't refresh the rate, so UpdateLength has to come last. The
    // modifier also has an applied value, which SyncAppliedValue brings up to date before that.
    void Set(int32_t length, int32_t type, int32_t count = 1, double modify = 1.0)
    {
        sync.length.property.Write(length);
        sync.type.property.Write(type);
        sync.count.property.Write(count);
        sync.modify.property.Write(modify);
        sync.modify.SyncAppliedValue();
        sync.UpdateLength();
    }
    YTempoSync sync;
};

TEST(YTempoSyncTest, FreshObjectHasRateOfQuarterNote)
{
    DefinedSync defined;
    EXPECT_DOUBLE_EQ(defined.sync.synchronisedRate, 4.0);
    EXPECT_EQ(defined.sync.length.GetValueText(), YString::Literal("1 / 4"));
    // The phase offset starts at a quarter cycle, not at 0, and shows up in the phase Synchronize
    // computes.
    EXPECT_DOUBLE_EQ(defined.sync.GetPhaseOffset(), 0.25);
    EXPECT_FALSE(defined.sync.IsOn());
    EXPECT_EQ(defined.sync.layoutValue, 2);
}

struct PeriodCase
{
    int32_t length;
    int32_t type;
    int32_t count;
    double modify;
    uint8_t options;
    double tempo;
    double rate;
    int32_t period;
};

TEST(YTempoSyncTest, RatesAndPeriods)
{
    constexpr uint8_t kCount = YTempoSync::kPhaseOption | YTempoSync::kCountOption;
    constexpr uint8_t kModify = YTempoSync::kCountOption | YTempoSync::kModifyOption;
    // Length index L stands for 2^(L - 7) cycles per whole note: 9 gives 4, 14 gives 128. Types 1,
    // 2 and 3 multiply this by 3/2, 4/3 and 5/4; count and modifier divide it. At 120 a whole note
    // lasts 2 s, so the first period is 2 * 48000 / 4 = 24000.
    const PeriodCase cases[] = {
        {9, 0, 1, 1.0, kCount, 120.0, 4.0, 24000},
        {9, 2, 1, 1.0, kCount, 160.0, 16.0 / 3.0, 13500},   // 281.25 ms
        {9, 1, 1, 1.0, kCount, 160.0, 6.0, 12000},          // 250 ms
        {14, 1, 1, 1.0, kCount, 120.0, 192.0, 500},
        {0, 0, 64, 1.0, kCount, 120.0, 1.0 / 8192.0, 786432000}, // 16384 s
        {9, 0, 1, 1.5, kModify, 120.0, 4.0 / 1.5, 36000},
        {9, 0, 1, 0.5, kModify, 120.0, 8.0, 12000},
        {9, 3, 1, 1.0, kCount, 120.0, 5.0, 19200},
    };
    for (const PeriodCase& c : cases)
    {
        DefinedSync defined(c.options);
        defined.Set(c.length, c.type, c.count, c.modify);
        defined.sync.synchronization.Write(true);
        EXPECT_NEAR(defined.sync.synchronisedRate, c.rate, 1e-12) << c.length << " " << c.type;
        EXPECT_EQ(defined.sync.GetPeriodSamples(c.tempo, 48000.0), c.period) << c.length << " " << c.type;
    }
    // 16384 seconds at 192 kHz is beyond the 32-bit range: the period is capped.
    DefinedSync slow;
    slow.Set(0, 0, 64);
    slow.sync.synchronization.Write(true);
    // 16384 * 192000 is about 3.1e9, above the 32-bit limit of about 2.1e9; a plain conversion
    // would not fit.
    EXPECT_EQ(slow.sync.GetPeriodSamples(120.0, 192000.0), std::numeric_limits<int32_t>::max());
}

TEST(YTempoSyncTest, PeriodIsZeroWithoutSyncOrTempo)
{
    DefinedSync defined;
    EXPECT_EQ(defined.sync.GetPeriodSamples(120.0, 48000.0), 0);
    defined.sync.synchronization.Write(true);
    // NaN belongs with the missing tempos although it is neither negative nor zero.
    for (const double tempo : {-1.0, 0.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(defined.sync.GetPeriodSamples(tempo, 48000.0), 0) << tempo;
    // A tiny positive tempo is still a tempo, so the result is the cap, not 0.
    EXPECT_EQ(defined.sync.GetPeriodSamples(1e-300, 48000.0), std::numeric_limits<int32_t>::max());
}

TEST(YTempoSyncTest, SynchronizeFollowsTempoAndPosition)
{
    DefinedSync defined;
    YTransportInfo transport;
    transport.tempo = 120.0;
    transport.musicalPosition = 6.0;
    transport.flags = YTransportInfo::kPlaying;
    double phase = 0.7;
    double increment = 0.001;

    // Switch off: untouched.
    defined.sync.Synchronize(transport, phase, increment, 48000.0);
    EXPECT_EQ(phase, 0.7);
    EXPECT_EQ(increment, 0.001);

    defined.sync.synchronization.Write(true);
    defined.sync.Synchronize(transport, phase, increment, 48000.0);
    EXPECT_DOUBLE_EQ(increment, 1.0 / 24000.0);
    // Position 6.0 is in quarter notes and the rate is one cycle per quarter, so 6 cycles plus the
    // offset 0.25. Whole cycles are left in; a caller that needs 0..1 has to wrap the phase.
    EXPECT_DOUBLE_EQ(phase, 6.25);

    // Stopped: the increment follows, the phase stays the caller's.
    phase = 0.7;
    increment = 0.001;
    transport.flags = 0;
    defined.sync.Synchronize(transport, phase, increment, 48000.0);
    EXPECT_DOUBLE_EQ(increment, 1.0 / 24000.0);
    EXPECT_EQ(phase, 0.7);

    // No tempo: untouched.
    increment = 0.001;
    transport.tempo = -1.0;
    transport.flags = YTransportInfo::kPlaying;
    defined.sync.Synchronize(transport, phase, increment, 48000.0);
    EXPECT_EQ(increment, 0.001);
    EXPECT_EQ(phase, 0.7);

    // Negative position: the increment only.
    transport.tempo = 120.0;
    transport.musicalPosition = -1.0;
    defined.sync.Synchronize(transport, phase, increment, 48000.0);
    EXPECT_DOUBLE_EQ(increment, 1.0 / 24000.0);
    EXPECT_EQ(phase, 0.7);
}

TEST(YTempoSyncTest, StoresOnlyWhatDiffersFromTheStoredDefaults)
{
    DefinedSync defined;
    YStoreContext storing(YTextRef("Sync"));
    defined.sync.Store(storing);
    YXMLNode* element = storing.node;
    // Length is stored as index - 7, so the quarter note at 9 becomes 2. An absent attribute loads
    // as index 7, which is why an untouched object still has to write this one.
    ASSERT_EQ(element->GetAttributeCount(), 1);
    EXPECT_EQ(element->FindAttribute(YHashedName("Length"))->GetValue().GetInt(), 2);

    // Every setting changed survives a round trip.
    defined.sync.synchronization.Write(true);
    defined.Set(13, 2, 5);
    defined.sync.phase.property.Write(0.6);
    YStoreContext changed(YTextRef("Sync"));
    defined.sync.Store(changed);
    DefinedSync loaded;
    YStoreContext loading(0, changed.node);
    loaded.sync.Store(loading);
    EXPECT_TRUE(loaded.sync.IsOn());
    EXPECT_EQ(loaded.sync.length.property.Get(), 13);
    EXPECT_EQ(loaded.sync.type.property.Get(), 2);
    EXPECT_EQ(loaded.sync.count.property.Get(), 5);
    EXPECT_DOUBLE_EQ(loaded.sync.GetPhaseOffset(), 0.6);
    // Index 13 is 64, type 2 multiplies by 4/3 and a count of 5 divides.
    EXPECT_DOUBLE_EQ(loaded.sync.synchronisedRate, 64.0 * 4.0 / 3.0 / 5.0);
}

struct LoadCase
{
    const char* name;
    const char* value;
    int32_t length;
    int32_t type;
    int32_t count;
    double phase;
    double modify;
};

TEST(YTempoSyncTest, LoadHoldsValuesInsideTheirRanges)
{
    // Absent values load the stored defaults, so the length becomes 7 rather than 9. A length of
    // 20 means index 27 and is held to 14. Count, phase and modifier also go to the nearest limit,
    // but a type out of range becomes 0, since types have no order, and a NaN phase takes its
    // default.
    const LoadCase cases[] = {
        {nullptr, nullptr, 7, 0, 1, 0.25, 1.0},
        {"Length", "20", 14, 0, 1, 0.25, 1.0},
        {"Length", "-20", 0, 0, 1, 0.25, 1.0},
        {"Type", "7", 7, 0, 1, 0.25, 1.0},
        {"Type", "-1", 7, 0, 1, 0.25, 1.0},
        {"Type", "3", 7, 3, 1, 0.25, 1.0},
        {"Count", "0", 7, 0, 1, 0.25, 1.0},
        {"Count", "1000", 7, 0, 64, 0.25, 1.0},
        {"Phase", "-3", 7, 0, 1, 0.0, 1.0},
        {"Phase", "2", 7, 0, 1, 1.0, 1.0},
        {"Phase", "nan", 7, 0, 1, 0.25, 1.0},
        {"Modify", "0", 7, 0, 1, 0.25, 0.5},
        {"Modify", "-4", 7, 0, 1, 0.25, 0.5},
        {"Modify", "9", 7, 0, 1, 0.25, 1.5},
    };
    for (const LoadCase& c : cases)
    {
        DefinedSync defined(YTempoSync::kPhaseOption | YTempoSync::kCountOption | YTempoSync::kModifyOption);
        // None of these equals an expected result, so a setting that loading skips would show up
        // in each row.
        defined.Set(3, 2, 9, 0.7);
        YXMLNode element(YTextRef("Sync"));
        if (c.name != nullptr)
            element.SetAttribute(YHashedName(c.name), YVariant(YString(c.value)));
        YStoreContext loading(0, &element);
        defined.sync.Store(loading);
        const char* label = c.name != nullptr ? c.name : "empty";
        EXPECT_FALSE(defined.sync.IsOn()) << label;
        EXPECT_EQ(defined.sync.length.property.Get(), c.length) << label;
        EXPECT_EQ(defined.sync.type.property.Get(), c.type) << label;
        EXPECT_EQ(defined.sync.count.property.Get(), c.count) << label;
        EXPECT_DOUBLE_EQ(defined.sync.GetPhaseOffset(), c.phase) << label;
        EXPECT_DOUBLE_EQ(defined.sync.modify.GetApplied(), c.modify) << label;
        // The rate is a divisor when the period is worked out, so no loaded value may bring it to
        // 0.
        EXPECT_GT(defined.sync.synchronisedRate, 0.0) << label;
    }
}

TEST(YTempoSyncTest, PhaseTexts)
{
    DefinedSync defined;
    const YString text = defined.sync.phase.NormalizedToText(0.25);
    // A quarter cycle reads as 90 of 360, at the very start of the text, with the percentage after
    // it. Typed numbers use the same scale: 180 / 360 = 0.5.
    EXPECT_EQ(text.FindNoCase(YString::Literal("90")), 0);
    EXPECT_GT(text.FindNoCase(YString::Literal("(25.0%)")), 0);
    EXPECT_DOUBLE_EQ(defined.sync.phase.TextToNormalized(YString::Literal("180")), 0.5);
    EXPECT_TRUE(defined.sync.phase.property.SetText(YString::Literal("180")));
    EXPECT_DOUBLE_EQ(defined.sync.phase.property.Get(), 0.5);
}

} // namespace
} // namespace tempo_sync_test
} // namespace corvale
