#include "modulators/YHistoryCurve.h"
#include "modulators/YHistoryMeterItem.h"
#include "modulators/YLFOMeters.h"
#include "modulators/YLevelCurve.h"
#include "modulators/YLevelMeterItem.h"
#include "modulators/YLevelValueGraph.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

// Meters that look at everything, set up for one channel at 48 kHz.
struct LookingMeters : YLFOMeters
{
    explicit LookingMeters(double seconds = 0.005)
    {
        secondsPerPixel = seconds;
        active.store(true);
    }
};

// A data object that records the block lengths it is fed.
struct RecordingCurve : YMeterProcessor
{
    void FeedChannel(int32_t, const float* samples, int32_t count) noexcept override
    {
        counts.push_back(count);
        first.push_back(samples != nullptr ? samples[0] : -1.0f);
    }
    std::vector<int32_t> counts;
    std::vector<float> first;
};

TEST(YModulatorMeterTest, TheLevelCurveMapsDecibelsOver80AndTheValueLinesTheirAxis)
{
    const YLevelCurve level;
    const YLinearCurve linear;
    struct Case
    {
        double level;
        double position;
    };
    for (const Case c : {Case{1.0, 1.0}, Case{0.01, 0.5}, Case{0.0001, 0.0}, Case{0.0, -4.0}})
    {
        EXPECT_NEAR(level.MapValue(c.level), c.position, 1e-12) << c.level;
        EXPECT_DOUBLE_EQ(linear.MapValue(c.level), c.level);
        EXPECT_DOUBLE_EQ(linear.MapDisplay(c.level), c.level);
    }
    EXPECT_DOUBLE_EQ(level.MapDisplay(0.25), 0.25) << "the history keeps the values";

    double decibels = -40.0;
    const YLevelValueGraph line(YString::Literal("Level Min"), &decibels);
    EXPECT_DOUBLE_EQ(line.GetPosition(), 0.5);
    EXPECT_DOUBLE_EQ(YLevelValueGraph::ValueToPosition(-80.0), 0.0);
    EXPECT_DOUBLE_EQ(YLevelValueGraph::ValueToPosition(0.0), 1.0);
    EXPECT_DOUBLE_EQ(YLevelValueGraph::PositionToValue(0.25), -60.0);
    EXPECT_DOUBLE_EQ(YLevelValueGraph().GetPosition(), 0.0);
}

TEST(YModulatorMeterTest, AccumulationDecaysHoldsForTwoSecondsAndKeepsThePeak)
{
    YLinearCurve curve;
    curve.Setup(1, 1000.0);
    const YMeterChannel& record = curve.GetChannel(0);
    ASSERT_EQ(record.holdLength, 2000);
    curve.Accumulate(0, 0.8, 100);
    EXPECT_DOUBLE_EQ(record.heldValue.load(), 0.8);
    EXPECT_DOUBLE_EQ(record.squaredValue.load(), 0.64);
    // A lower value decays the level towards it, and replaces the held value only after two
    // seconds of holding.
    curve.Accumulate(0, 0.1, 100);
    EXPECT_NEAR(record.squaredValue.load(), 0.64 * std::exp(-10.0 / 1000.0 * 100.0), 1e-12);
    EXPECT_DOUBLE_EQ(record.heldValue.load(), 0.8);
    curve.Accumulate(0, 0.1, 1899);
    EXPECT_DOUBLE_EQ(record.heldValue.load(), 0.8) << "one sample short of two seconds";
    curve.Accumulate(0, 0.1, 1);
    EXPECT_DOUBLE_EQ(record.heldValue.load(), 0.1) << "the counter reached twice the rate";
    EXPECT_DOUBLE_EQ(record.peak.load(), 0.8);
    curve.Accumulate(0, 0.3, 1);
    EXPECT_DOUBLE_EQ(record.heldValue.load(), 0.3) << "a higher value is taken at once";
    curve.Accumulate(0, std::nan(""), 10);
    EXPECT_TRUE(std::isfinite(record.squaredValue.load()));
}

TEST(YModulatorMeterTest, TheHistoryCurveDrawsTheBandBetweenLowerAndUpperLevels)
{
    struct Case
    {
        double minimum, maximum, lower, upper;
    };
    YHistoryCurve curve;
    for (const Case c : {Case{-0.8, -0.2, 0.2, 0.8}, Case{-0.5, 0.3, 0.0, 0.5}, Case{0.2, 0.9, 0.2, 0.9},
                         Case{-0.1, 0.7, 0.0, 0.7}})
    {
        curve.FeedMinMax(c.minimum, c.maximum, 16);
        EXPECT_NEAR(curve.CurrentValue(), c.lower, 1e-12) << c.minimum << " " << c.maximum;
        EXPECT_NEAR(curve.GetUpperLevel(), c.upper, 1e-12) << c.minimum << " " << c.maximum;
    }
    // Over all channels; a missing buffer counts as 0 and 0.
    const float a[] = {-0.3f, 0.1f};
    const float b[] = {0.6f, 0.4f};
    const float* both[] = {a, b};
    curve.FeedBlock(both, 2, 2);
    EXPECT_NEAR(curve.CurrentValue(), 0.0, 1e-7);
    EXPECT_NEAR(curve.GetUpperLevel(), 0.6, 1e-7);
    const float* onlyB[] = {nullptr, b};
    curve.FeedBlock(onlyB, 2, 2);
    EXPECT_NEAR(curve.GetUpperLevel(), 0.6, 1e-7);
    EXPECT_NEAR(curve.CurrentValue(), 0.0, 1e-7);
    curve.FeedBlock(both, 0, 2);
    EXPECT_DOUBLE_EQ(curve.GetUpperLevel(), 0.0);
}

TEST(YModulatorMeterTest, TheHistoryRingsStepRealignAndReset)
{
    LookingMeters meters(0.001); // 48 samples per step at 48 kHz
    YHistoryCurve* curve = new YHistoryCurve();
    meters.AddSource(std::unique_ptr<YMeterProcessor>(curve));
    meters.Setup(1, 48000.0);
    curve->SetHistoryLength(8);
    // Eight steps whose band grows: step i holds -i/10 .. i/10 + 0.05.
    std::vector<float> block(48 * 8);
    for (size_t i = 0; i < block.size(); ++i)
    {
        const float step = float(i / 48);
        block[i] = (i % 2 == 0) ? -step / 10.0f : step / 10.0f + 0.05f;
    }
    const float* pointers[] = {block.data()};
    curve->FeedChannels(pointers, int32_t(block.size()) - 48 * 3, 1);
    curve->FeedChannels(pointers, 0, 1);
    const float* rest[] = {block.data() + 48 * 5};
    curve->FeedChannels(rest, 48 * 3, 1);
    YFloatArray lower;
    YFloatArray upper;
    ASSERT_EQ(curve->GetHistory(0, lower), 0) << "eight steps wrapped to position 0";
    ASSERT_EQ(curve->GetHistory(1, upper), 0);
    ASSERT_EQ(lower.Count(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(lower[i], 0.0, 1e-6) << i;
        EXPECT_NEAR(upper[i], i / 10.0 + 0.05, 1e-6) << i;
    }

    // Realigning to 3 with the write position at 5: the values at 2, 3 and 4 move to 0, 1, 2.
    meters.timeGraphStatic.store(false);
    curve->FeedChannels(pointers, 48 * 5, 1);
    ASSERT_EQ(curve->GetHistory(1, upper), 5);
    curve->Realign(3);
    ASSERT_EQ(curve->GetHistory(1, upper), 3);
    EXPECT_NEAR(upper[0], 0.25, 1e-6);
    EXPECT_NEAR(upper[1], 0.35, 1e-6);
    EXPECT_NEAR(upper[2], 0.45, 1e-6);
    EXPECT_EQ(curve->GetHistory(0, lower), 3);

    // The meters take the position when their graph sweeps.
    meters.timeGraphStatic.store(true);
    EXPECT_EQ(curve->GetHistory(1, upper), 0);
    EXPECT_EQ(meters.GetSweepPosition(), 3);

    meters.Reset();
    EXPECT_DOUBLE_EQ(curve->CurrentValue(), 0.0);
    EXPECT_DOUBLE_EQ(curve->GetUpperLevel(), 0.0);
    curve->GetHistory(1, upper);
    for (float value : upper)
        EXPECT_EQ(value, 0.0f);
}

TEST(YModulatorMeterTest, ItemsForwardOnlyWhileRegisteredAndFeedOnlyWhileLookedAt)
{
    LookingMeters meters;
    YLevelMeterItem item;
    item.SetName(YString::Literal("Ignored"));
    item.FeedConstant(0, 0.5f, 64);
    EXPECT_EQ(item.GetCurve(), nullptr);
    item.CreateParts(YString::Literal("View"), YString::Literal("Level"));
    ASSERT_NE(item.GetCurve(), nullptr);
    EXPECT_EQ(item.GetSource()->dataSource, item.GetCurve());
    EXPECT_EQ(item.GetView()->dataSource, item.GetCurve());
    item.SetIndex(7);
    EXPECT_EQ(item.GetSource()->index, 0) << "not registered yet";

    item.Register(meters);
    ASSERT_TRUE(item.IsRegistered());
    EXPECT_EQ(meters.GetSourceCount(), 1);
    EXPECT_EQ(meters.GetCurveCount(), 1);
    EXPECT_EQ(meters.GetViewCount(), 1);
    item.SetIndex(7);
    item.SetStyle(3);
    item.SetMode(2);
    item.SetName(YString::Literal("Follower"));
    item.SetDescription(YString::Literal("dB"));
    YTimeGraph& source = *item.GetSource();
    EXPECT_EQ(source.index, 7);
    EXPECT_EQ(source.resetIndex, 7);
    EXPECT_EQ(source.style, 3);
    EXPECT_EQ(source.mode, 2);
    EXPECT_EQ(source.name, YString("Follower"));
    EXPECT_EQ(item.GetView()->name, YString("Follower"));
    EXPECT_EQ(item.GetView()->displayTexts[1], YString("dB"));

    meters.Setup(1, 48000.0);
    item.FeedConstant(0, 0.25f, 480);
    EXPECT_NEAR(item.GetCurve()->ChannelPeak(0), 0.25, 1e-7);

    // Hidden: neither the view nor the entry wants data.
    item.SetShown(false);
    EXPECT_FALSE(source.visible);
    item.FeedConstant(0, 0.75f, 480);
    EXPECT_NEAR(item.GetCurve()->ChannelPeak(0), 0.25, 1e-7);
    item.SetShown(true);
    meters.paused.store(true);
    const float loud[] = {0.9f, 0.9f};
    item.Feed(0, loud, 2);
    EXPECT_NEAR(item.GetCurve()->ChannelPeak(0), 0.25, 1e-7);
    meters.paused.store(false);
    item.Feed(0, loud, 2);
    EXPECT_NEAR(item.GetCurve()->ChannelPeak(0), 0.9, 1e-7);

    item.Detach();
    EXPECT_FALSE(item.IsRegistered());
    EXPECT_EQ(item.GetCurve(), nullptr);
    item.FeedConstant(0, 1.0f, 64);
    item.SetName(YString::Literal("Gone"));
    EXPECT_EQ(meters.GetSourceCount(), 1) << "the meters keep the parts";
}

TEST(YModulatorMeterTest, ConstantsGoInPiecesOf64AndLongBlocksInTheCurvesBlockLength)
{
    RecordingCurve curve;
    FeedConstantValue(curve, 0, 0.5f, 150);
    EXPECT_EQ(curve.counts, (std::vector<int32_t>{64, 64, 22}));

    // An item hands a block longer than its data object's longest block over in pieces.
    LookingMeters meters;
    YLinearMeterItem item;
    item.CreateParts(YString::Literal("View"), YString::Literal("Value"));
    item.Register(meters);
    meters.Setup(1, 48000.0);
    item.GetCurve()->maximumBlock = 100;
    std::vector<float> samples(250, 0.1f);
    samples[240] = 0.6f;
    item.Feed(0, samples.data(), 250);
    EXPECT_NEAR(item.GetCurve()->ChannelPeak(0), 0.6, 1e-7);
}

TEST(YModulatorMeterTest, TheHistoryItemHasNoViewAndItsEntryCopiesBothHistories)
{
    LookingMeters meters(0.001);
    YHistoryMeterItem item;
    item.CreateParts(YString::Literal("Unused"), YString::Literal("Input"));
    EXPECT_EQ(item.GetView(), nullptr);
    YTimeGraph& source = *item.GetSource();
    EXPECT_DOUBLE_EQ(source.displayFactors[0], 0.8);
    EXPECT_DOUBLE_EQ(source.displayFactors[1], 1.0);
    EXPECT_TRUE(source.displayFactorsSet);
    EXPECT_EQ(source.name, YString("Input"));
    item.Register(meters);
    EXPECT_EQ(meters.GetViewCount(), 0);
    meters.Setup(3, 48000.0);
    meters.timeGraphStatic.store(false);
    meters.historyLength = 4;
    meters.Update(); // asks for the length; the feeder applies it
    std::vector<float> a(48 * 6);
    std::vector<float> b(48 * 6, 0.9f);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (i % 2 == 0 ? -0.1f : 0.1f) * float(1 + i / 48);
    const float* pointers[] = {a.data(), b.data()};
    item.FeedChannels(pointers, int32_t(a.size()), 1);
    meters.Update();
    ASSERT_EQ(source.values.Count(), 4);
    ASSERT_EQ(source.secondValues.Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(source.values[i], 0.0, 1e-6);
        EXPECT_NEAR(source.secondValues[i], 0.1 * (3 + i), 1e-6) << "oldest first, only channel 0";
    }
}

TEST(YModulatorMeterTest, MetersLookOnlyWhileActiveEnabledShownAndNotPaused)
{
    YLFOMeters meters;
    YMeterSource on(YString::Literal("On"));
    YMeterSource off(YString::Literal("Off"));
    off.firstFlag = false;
    YMeterSource hidden(YString::Literal("Hidden"));
    hidden.visible = false;
    EXPECT_FALSE(meters.IsActive(&on)) << "no displays yet";
    EXPECT_FALSE(meters.NeedsData(&on));
    meters.active.store(true);
    EXPECT_TRUE(meters.IsActive(&on));
    EXPECT_TRUE(meters.NeedsData(&on));
    EXPECT_FALSE(meters.IsActive(&off));
    EXPECT_TRUE(meters.IsActive(&hidden));
    EXPECT_FALSE(meters.NeedsData(&hidden));
    meters.processHiddenGraphs.store(true);
    EXPECT_TRUE(meters.NeedsData(&hidden));
    EXPECT_TRUE(meters.NeedsData(&off));
    for (std::atomic<bool>* flag : {&meters.paused, &meters.enabled, &meters.shown})
    {
        const bool look = flag != &meters.paused;
        flag->store(!look);
        EXPECT_FALSE(meters.IsActive(&on));
        EXPECT_FALSE(meters.NeedsData(&on));
        flag->store(look);
    }
}

TEST(YModulatorMeterTest, SetUpShowsAtMostEightChannelsAndStepsBySecondsPerPixel)
{
    struct Case
    {
        int32_t channels;
        double rate;
        double seconds;
        int32_t shown;
        int32_t step;
    };
    for (const Case c : {Case{12, 48000.0, 0.005, 8, 240}, Case{2, 48000.0, 0.00001, 2, 1}, Case{1, 44100.0, 0.01, 1, 441}})
    {
        YLFOMeters meters;
        meters.secondsPerPixel = c.seconds;
        auto* curve = new YLevelCurve();
        meters.AddSource(std::unique_ptr<YMeterProcessor>(curve));
        // Shown meters set their data objects up with the meters.
        meters.Activate();
        meters.Setup(c.channels, c.rate);
        EXPECT_EQ(meters.GetMaximumChannels(), c.shown);
        EXPECT_EQ(meters.GetSamplesPerStep(), c.step);
        EXPECT_EQ(curve->GetChannelCount(), c.shown);
        EXPECT_DOUBLE_EQ(curve->GetSampleRate(), c.rate);
    }
    // A rate of 0 leaves the data objects as they are.
    YLFOMeters meters;
    auto* curve = new YLevelCurve();
    meters.AddSource(std::unique_ptr<YMeterProcessor>(curve));
    meters.Setup(2, 0.0);
    EXPECT_EQ(curve->GetChannelCount(), 0);
}

TEST(YModulatorMeterTest, SettingsAreKeptAsLoadedWithoutDisplaysAndStoredSparselyWithThem)
{
    // Without displays: whatever was loaded goes back unchanged.
    YXMLNode loaded("Meters2");
    loaded.SetAttribute(YHashedName("SecondsPerPixel"), YVariant(0.02));
    loaded.SetAttribute(YHashedName("Custom"), YVariant(int32_t(5)));
    loaded.GetOrAddSubItem(YString::Literal("InputT").GetRef())->SetAttribute(YHashedName("Alpha"), YVariant(0.25));
    YLFOMeters meters;
    YStoreContext load(0, &loaded);
    meters.Store(load);
    EXPECT_TRUE(meters.HasPendingSettings());
    YXMLNode stored("Meters2");
    YStoreContext save(YStoreContext::kStoring, &stored);
    meters.Store(save);
    EXPECT_DOUBLE_EQ(FindStoredValue(&stored, "SecondsPerPixel")->GetDouble(), 0.02);
    EXPECT_EQ(FindStoredValue(&stored, "Custom")->GetInt(), 5);
    YXMLNode* curve = stored.FindSubItem(YString::Literal("InputT").GetRef());
    ASSERT_NE(curve, nullptr);
    EXPECT_DOUBLE_EQ(FindStoredValue(curve, "Alpha")->GetDouble(), 0.25);
    YXMLNode nothing("Meters2");
    YStoreContext saveFresh(YStoreContext::kStoring, &nothing);
    YLFOMeters fresh;
    fresh.Store(saveFresh);
    EXPECT_EQ(nothing.GetAttributeCount(), 0);

    // With displays: the settings and each entry's "T" child, sparse.
    LookingMeters shown;
    YHistoryMeterItem item;
    item.CreateParts(YString(), YString::Literal("Input"));
    item.Register(shown);
    shown.secondsPerPixel = 0.01;
    shown.enabled.store(false);
    shown.guides[2] = 0.5;
    item.GetSource()->alphaFactor = 0.75;
    YXMLNode written("Meters2");
    YStoreContext write(YStoreContext::kStoring, &written);
    shown.Store(write);
    EXPECT_DOUBLE_EQ(FindStoredValue(&written, "SecondsPerPixel")->GetDouble(), 0.01);
    EXPECT_FALSE(FindStoredValue(&written, "Enabled")->GetBool());
    EXPECT_EQ(FindStoredValue(&written, "ProcessHiddenGraphs"), nullptr);
    EXPECT_EQ(FindStoredValue(&written, "Guide0"), nullptr);
    EXPECT_DOUBLE_EQ(FindStoredValue(&written, "Guide2")->GetDouble(), 0.5);
    ASSERT_NE(written.FindSubItem(YString::Literal("InputT").GetRef()), nullptr);

    LookingMeters back;
    YHistoryMeterItem backItem;
    backItem.CreateParts(YString(), YString::Literal("Input"));
    backItem.Register(back);
    YStoreContext read(0, &written);
    back.Store(read);
    EXPECT_DOUBLE_EQ(back.secondsPerPixel, 0.01);
    EXPECT_FALSE(back.enabled.load());
    EXPECT_DOUBLE_EQ(back.guides[2], 0.5);
    EXPECT_DOUBLE_EQ(backItem.GetSource()->alphaFactor, 0.75);

    // A state without the entry's child gives the entry its defaults back.
    YXMLNode bare("Meters2");
    YStoreContext readBare(0, &bare);
    back.Store(readBare);
    EXPECT_DOUBLE_EQ(backItem.GetSource()->alphaFactor, backItem.GetSource()->defaultAlphaFactor);
    EXPECT_TRUE(back.enabled.load());
}

} // namespace
} // namespace corvale
