/*
 * Checks how YReverbEarlyGenerator sizes and empties its buffers, draws its modulation phases, and
 * stores and loads its taps through XML. The set-up tests call Setup and then read the generator's
 * members directly, twice on the same object where reuse matters. The storing tests fill two sets
 * of 64 taps with known patterns, write them with StoreTaps under a storing context and read them
 * back into another generator under a loading one. The last test damages the stored children in
 * between, to fix which taps a load may change.
 */
#include "processors/reverb/YReverbEarlyGenerator.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace corvale
{
namespace
{

constexpr uint64_t kPluginSeed = 0x27659335;

// Every line of the generator empty; with fresh, no line holds storage either.
void ExpectEmptyLines(YReverbEarlyGenerator& generator, int32_t channels, bool fresh = true)
{
    // The count is asserted because the loops below index up to channels. A failed assertion
    // leaves only this helper, so the calling test still runs on.
    ASSERT_EQ(generator.directRings.Count(), channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        EXPECT_EQ(generator.directRings[c].ring.GetLength(), 0);
        EXPECT_EQ(generator.directRings[c].spare.GetLength(), 0);
        if (fresh)
        {
            EXPECT_EQ(generator.directRings[c].ring.GetStorageCount(), 0);
            EXPECT_EQ(generator.directRings[c].spare.GetStorageCount(), 0);
        }
        // Capacity is checked even when fresh is false: unlike the rings and tap lines, a predelay
        // may not hold on to its storage over a set-up.
        EXPECT_EQ(generator.head.predelays[c].GetCapacity(), 0);
        EXPECT_EQ(generator.head.predelays[c].GetLength(), 0);
    }
    for (auto& lines : generator.tapLines)
    {
        ASSERT_EQ(lines.Count(), channels);
        for (int32_t c = 0; c < channels; ++c)
        {
            EXPECT_EQ(lines[c].GetLength(), 0);
            if (fresh)
            {
                EXPECT_EQ(lines[c].GetStorageCount(), 0);
            }
        }
    }
}

TEST(YReverbEarlyGeneratorTest, SetupSizesModulationBuffersFromTheSpan)
{
    // The sizes are powers of two that hold twice the span: 240 needs 480 and gets 512, 441 needs
    // 882 and gets 1024. Zero, negative and tiny spans end at 8, so a ring is never empty and an
    // index can be wrapped with size - 1.
    const struct
    {
        int32_t span;
        int32_t size;
    } cases[] = {{240, 512}, {441, 1024}, {0, 8}, {-3, 8}, {1, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.span);
        auto generator = std::make_unique<YReverbEarlyGenerator>();
        uint64_t seed = kPluginSeed;
        generator->Setup(2, c.span, seed);
        ASSERT_EQ(generator->head.modulation.Count(), 2);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            const YReverbModulationRecord& record = generator->head.modulation[channel];
            EXPECT_EQ(record.buffer.GetLength(), c.size);
            EXPECT_EQ(record.buffer.GetPosition(), 0);
            EXPECT_EQ(record.size, c.size);
            // For a ring of 512 the base is 509, which modulo the size lies three samples behind
            // the write position. A cubic read reaches two samples past its point, so at offset 0
            // its last tap is the newest sample written.
            EXPECT_EQ(record.baseReadOffset, c.size - 3);
            EXPECT_EQ(record.a, c.size - 5);
            EXPECT_EQ(record.b, 5);
            EXPECT_EQ(record.flag, 0);
            for (int32_t i = 0; i < c.size; ++i)
                ASSERT_EQ(record.buffer.GetData()[i], 0.0f);
        }
        ExpectEmptyLines(*generator, 2);
    }
}

TEST(YReverbEarlyGeneratorTest, FourGeneratorsDrawRepeatablePhasesFromOneSeed)
{
    // The phases belong to the order of the calls: Setup advances the seed it is given, so four
    // generators with equal arguments get four different values.
    const double expected[4] = {0.41715546637241624, 0.3166988173771414, 0.9845555366446627, 0.7046463044138267};
    auto generators = std::make_unique<YReverbEarlyGenerator[]>(4);
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // Starting the seed afresh in each pass must bring the same four phases back, although the
        // generators have already been set up once.
        uint64_t seed = kPluginSeed;
        for (int32_t i = 0; i < 4; ++i)
        {
            generators[i].Setup(2, 240, seed);
            EXPECT_DOUBLE_EQ(generators[i].head.modulationPhase, expected[i]) << i;
        }
    }
    EXPECT_EQ(generators[0].head.active, 0);
}

TEST(YReverbEarlyGeneratorTest, SetupFollowsTheChannelCountAndEmptiesTheLines)
{
    auto generator = std::make_unique<YReverbEarlyGenerator>();
    uint64_t seed = kPluginSeed;
    generator->Setup(3, 240, seed);
    // Three channels reserve 4 slots. The later set-up for two channels must come down to 2, so
    // the containers shrink as well as grow.
    EXPECT_EQ(generator->head.modulation.Capacity(), 4);
    EXPECT_EQ(generator->head.predelays.Capacity(), 4);
    EXPECT_EQ(generator->head.highPassStates.Capacity(), 4);
    EXPECT_EQ(generator->directRings.Capacity(), 4);
    EXPECT_EQ(generator->tapLines[63].Capacity(), 4);

    // Lines that hold audio state lose it at the next set-up; a line kept keeps its storage for
    // the same size again and gives it back for another.
    generator->directRings[2].ring.SetLength(300);
    generator->directRings[1].ring.SetLength(200);
    generator->tapLines[5][1].SetLength(100);
    generator->head.predelays[0].SetLength(50);
    generator->head.highPassStates[1].y1 = 0.5;
    generator->lastMode = 3;
    // The address is taken before the second set-up, so that asking for 100 samples again can show
    // that the same block was reused.
    const float* kept = generator->tapLines[5][1].GetData();
    generator->Setup(2, 240, seed);
    EXPECT_EQ(generator->head.modulation.Count(), 2);
    EXPECT_EQ(generator->head.modulation.Capacity(), 2);
    EXPECT_EQ(generator->directRings.Capacity(), 2);
    EXPECT_EQ(generator->tapLines[0].Capacity(), 2);
    EXPECT_EQ(generator->head.highPassStates[1].y1, 0.0);
    // Setup clears the filter states but leaves lastMode alone, so a change that resets it there
    // fails here.
    EXPECT_EQ(generator->lastMode, 3);
    // Channel 1 survives the change from three channels to two and may still hold storage, so only
    // the lengths of its lines have to be 0.
    ExpectEmptyLines(*generator, 2, false);
    generator->tapLines[5][1].SetLength(100);
    EXPECT_EQ(generator->tapLines[5][1].GetData(), kept);
    // This ring held 200 samples before. The 120 now asked for would fit, yet the storage must be
    // exactly 120, so a different size gives the old block back.
    generator->directRings[1].ring.SetLength(120);
    EXPECT_EQ(generator->directRings[1].ring.GetStorageCount(), 120);
}

// Distinct bit patterns in every tap, including those a panel would not show.
void FillTaps(YReverbEarlyGenerator& generator, double offset)
{
    for (int32_t set = 0; set < 2; ++set)
    {
        for (int32_t tap = 0; tap < 64; ++tap)
        {
            // The square roots fill the low bits of the doubles, so a trip through text or float
            // would show. Times stay in 0 to 1: with offset 0.37, tap 0 of set 0 gets 0.47, and
            // tap 63 of set 1 gets 1.501 less 1, about 0.501.
            generator.Time(set, tap).property.Write(std::fmod(offset + 0.1 * std::sqrt(tap + 64.0 * set + 1.0), 1.0));
            // Levels run from -0.999 to just under 0.901, so a load has nothing to clamp in them.
            generator.Level(set, tap).property.Write(-0.999 + std::fmod(offset + tap * 0.0123 + set * 0.5, 1.9));
        }
    }
}

TEST(YReverbEarlyGeneratorTest, TapsRoundTripBitForBit)
{
    auto source = std::make_unique<YReverbEarlyGenerator>();
    FillTaps(*source, 0.37);
    // With this switched on, a setting stored beside the taps would show up as a fifth child.
    source->monophonic.SetNormalizedValue(1.0);
    YXMLNode element(YTextRef("ERTaps0"));
    YStoreContext storing(YStoreContext::kStoring, &element);
    source->StoreTaps(storing);
    ASSERT_EQ(element.GetSubItemCount(), 4);
    for (const char* name : {"c0Time", "c0Level", "c1Time", "c1Level"})
    {
        const YXMLNode* child = element.FindSubItem(YTextRef(name));
        ASSERT_NE(child, nullptr) << name;
        // 64 doubles of 8 bytes make 512. The larger buffer leaves room for a value that is too
        // long to be noticed.
        uint8_t bytes[600];
        EXPECT_EQ(child->GetValueData(bytes, sizeof bytes, false, 1), 512) << name;
    }
    // Storing again reuses the children.
    source->StoreTaps(storing);
    EXPECT_EQ(element.GetSubItemCount(), 4);

    auto target = std::make_unique<YReverbEarlyGenerator>();
    // Without the storing flag the same StoreTaps call reads the element into the generator.
    YStoreContext loading(0, &element);
    target->StoreTaps(loading);
    EXPECT_EQ(element.GetSubItemCount(), 4);
    for (int32_t set = 0; set < 2; ++set)
    {
        for (int32_t tap = 0; tap < 64; ++tap)
        {
            const double time = source->Time(set, tap).property.Get();
            const double level = source->Level(set, tap).property.Get();
            ASSERT_EQ(target->Time(set, tap).property.Get(), time) << set << " " << tap;
            ASSERT_EQ(target->Level(set, tap).property.Get(), level) << set << " " << tap;
            // A load has to move the applied value along with the property, or the two would
            // disagree after it.
            ASSERT_EQ(target->Time(set, tap).GetApplied(), time);
            ASSERT_EQ(target->Level(set, tap).GetApplied(), level);
        }
    }
    // Little-endian doubles, tap 0 first.
    uint8_t bytes[512];
    element.FindSubItem(YTextRef("c1Level"))->GetValueData(bytes, 512, false, 1);
    uint64_t bits = 0;
    // Bytes 8 to 15 are tap 1. Building the number by shifts, lowest byte first, tests the stored
    // order whatever the byte order of the machine.
    for (int32_t i = 0; i < 8; ++i)
        bits |= uint64_t(bytes[8 + i]) << (8 * i);
    double second = 0.0;
    std::memcpy(&second, &bits, 8);
    EXPECT_EQ(second, source->Level(1, 1).property.Get());
}

TEST(YReverbEarlyGeneratorTest, LoadKeepsTapsWhereValuesAreMissingShortOrNotFinite)
{
    auto source = std::make_unique<YReverbEarlyGenerator>();
    FillTaps(*source, 0.11);
    YXMLNode element(YTextRef("ERTaps1"));
    YStoreContext storing(YStoreContext::kStoring, &element);
    source->StoreTaps(storing);

    // No Level child of set 1; set 1's times hold 3.5 doubles; set 0's times 520 bytes with a NaN,
    // an infinity and values outside the ranges.
    element.FindSubItem(YTextRef("c1Level"))->Delete();
    std::vector<double> shortTimes = {0.25, 0.5, 0.75};
    // The four filler bytes are half of a fourth double. Tap 3 must keep its old time and not be
    // built from them.
    std::vector<uint8_t> shortBytes(3 * 8 + 4, 0xAB);
    std::memcpy(shortBytes.data(), shortTimes.data(), 24);
    element.FindSubItem(YTextRef("c1Time"))->SetValueData(shortBytes.data(), int64_t(shortBytes.size()), false);
    // The 65th value has no tap to go to. It differs from the others, so tap 63 still reading 0.5
    // shows that the surplus was dropped.
    std::vector<double> longTimes(65, 0.5);
    longTimes[0] = std::numeric_limits<double>::quiet_NaN();
    longTimes[1] = std::numeric_limits<double>::infinity();
    longTimes[2] = 1.5;
    longTimes[3] = -0.25;
    longTimes[64] = 0.125;
    // The name is stored as c0Time, so this lookup also relies on names being matched without
    // regard to case.
    element.FindSubItem(YTextRef("C0TIME"))->SetValueData(longTimes.data(), 65 * 8, false);
    std::vector<double> levels(64, -3.0);
    levels[1] = 0.5;
    element.FindSubItem(YTextRef("c0Level"))->SetValueData(levels.data(), 64 * 8, false);

    auto target = std::make_unique<YReverbEarlyGenerator>();
    // Target and before start from the same pattern, so an untouched tap equals its twin. The
    // offset differs from the source's 0.11, which makes a value wrongly taken from there visible.
    FillTaps(*target, 0.77);
    auto before = std::make_unique<YReverbEarlyGenerator>();
    FillTaps(*before, 0.77);
    YStoreContext loading(0, &element);
    target->StoreTaps(loading);
    // Loading must not put back the child that was deleted.
    EXPECT_EQ(element.GetSubItemCount(), 3);

    // NaN and infinity leave the old tap as it was, while finite values outside the range are
    // clamped: 1.5 becomes 1, -0.25 becomes 0 and a level of -3 becomes -1.
    EXPECT_EQ(target->Time(0, 0).property.Get(), before->Time(0, 0).property.Get());
    EXPECT_EQ(target->Time(0, 1).property.Get(), before->Time(0, 1).property.Get());
    EXPECT_EQ(target->Time(0, 2).property.Get(), 1.0);
    EXPECT_EQ(target->Time(0, 3).property.Get(), 0.0);
    EXPECT_EQ(target->Time(0, 63).property.Get(), 0.5);
    EXPECT_EQ(target->Level(0, 0).property.Get(), -1.0);
    EXPECT_EQ(target->Level(0, 1).property.Get(), 0.5);
    EXPECT_EQ(target->Time(1, 0).property.Get(), 0.25);
    EXPECT_EQ(target->Time(1, 2).property.Get(), 0.75);
    EXPECT_EQ(target->Time(1, 2).GetApplied(), 0.75);
    EXPECT_EQ(target->Time(1, 3).property.Get(), before->Time(1, 3).property.Get());
    for (int32_t tap = 0; tap < 64; ++tap)
        ASSERT_EQ(target->Level(1, tap).property.Get(), before->Level(1, tap).property.Get()) << tap;

    // An element without children leaves every tap and adds nothing.
    YXMLNode empty(YTextRef("ERTaps2"));
    YStoreContext loadingEmpty(0, &empty);
    target->StoreTaps(loadingEmpty);
    EXPECT_EQ(empty.GetSubItemCount(), 0);
    EXPECT_EQ(target->Level(1, 5).property.Get(), before->Level(1, 5).property.Get());
}

} // namespace
} // namespace corvale
