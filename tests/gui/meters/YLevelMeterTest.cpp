#include "gui/meters/YLevelMeter.h"

#include "gui/YControlBehaviourFixture.h"
#include "dsp/meters/YMeters.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace level_meter_test
{

// A level source with readings set by the test: the total and per channel the value, the held
// value and the peak; texts name the value.
struct FakeSource : YMeterProcessor
{
    explicit FakeSource(int32_t channels) { channelCount = channels; }
    double CurrentValue() const noexcept override { return current; }
    double HeldValue() const noexcept override { return held; }
    double Peak() const noexcept override { return peak; }
    double ChannelValue(int32_t i) const noexcept override { return 0.1 * (i + 1); }
    double ChannelHeld(int32_t i) const noexcept override { return 0.1 * (i + 2); }
    double ChannelPeak(int32_t i) const noexcept override { return 0.1 * (i + 3); }
    YString ValueText(double value, bool decibels) const override
    {
        YString text = YString::FromDouble(value, 2);
        if (decibels)
            text += " dB";
        return text;
    }
    float ResetCurrentValues() noexcept override
    {
        ++resets;
        return 0.0f;
    }

    double current = 0.25;
    double held = 0.5;
    double peak = 0.75;
    int32_t resets = 0;
};

class YLevelMeterTest : public test::YControlBehaviourFixture
{
protected:
    YLevelMeterTest() : meters(48.0) {}
    ~YLevelMeterTest() override { CloseWindow(); }

    // A view of a source with the channel count, added to the meters, with its panel built.
    YLevelMeter& Build(int32_t channels, uint8_t options = YMeters::kContentButton)
    {
        meters.levelOptions = options;
        auto* source = new FakeSource(channels);
        sources.push_back(source);
        meters.AddSource(std::unique_ptr<YMeterProcessor>(source));
        auto record = std::make_unique<YMeterSource>(YString("Input"));
        record->dataSource = source;
        meters.AddMeterView(std::move(record));
        views.push_back(std::make_unique<YLevelMeter>(meters, meters.GetView(meters.GetViewCount() - 1)));
        YLevelMeter& view = *views.back();
        view.SetChannels(std::min(channels, 2));
        view.CreatePanel(window);
        return view;
    }

    YMeters meters;
    std::vector<FakeSource*> sources;
    std::vector<std::unique_ptr<YLevelMeter>> views;
};

TEST_F(YLevelMeterTest, BarsFollowTheSourcesChannelsAndTheOptions)
{
    // Mono: one bar and the "Content" button, whatever the per-channel option says.
    YLevelMeter& mono = Build(1, YMeters::kContentButton | YMeters::kChannelButtons);
    ASSERT_EQ(mono.GetBars().Count(), 1);
    EXPECT_EQ(mono.GetBars()[0]->GetName(), YString("Channel0"));
    EXPECT_EQ(mono.GetBars()[0]->GetTextButton(), nullptr);
    ASSERT_NE(mono.GetValueButton(), nullptr);
    EXPECT_EQ(mono.GetPanel()->GetName(), YString("Input"));

    // Stereo: the meters' eight bars, two of them visible, with a value button each when asked.
    YLevelMeter& stereo = Build(2, YMeters::kContentButton | YMeters::kChannelButtons | YMeters::kHorizontalBars);
    ASSERT_EQ(stereo.GetBars().Count(), 8);
    EXPECT_EQ(stereo.GetValueButton(), nullptr);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(stereo.GetBars()[i]->IsVisible(), i < 2) << i;
        EXPECT_NE(stereo.GetBars()[i]->GetTextButton(), nullptr);
        EXPECT_EQ(stereo.GetBars()[i]->orientation, 1);
    }
    YIndicatorControl* first = stereo.GetBars()[0];
    stereo.SetChannels(4);
    stereo.UpdateLayout();
    EXPECT_EQ(stereo.GetBars()[0], first);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(stereo.GetBars()[i]->IsVisible(), i < 4) << i;

    // The panel is 50 pixels per channel across the bars, at least 100; hidden while its source
    // is off.
    struct Case
    {
        int32_t channels;
        int32_t extent;
    };
    for (const Case c : {Case{1, 100}, Case{2, 100}, Case{3, 150}})
    {
        YLevelMeter& view = Build(c.channels, YMeters::kHorizontalBars);
        view.SetChannels(c.channels);
        view.UpdateLayout();
        EXPECT_EQ(view.GetPanel()->minimalClientSize.height, c.extent) << c.channels;
        EXPECT_EQ(view.GetValueButton(), nullptr);
    }
    views.back()->GetView().firstFlag = false;
    views.back()->UpdateLayout();
    EXPECT_FALSE(views.back()->GetPanel()->IsVisible());
}

TEST_F(YLevelMeterTest, ValuesReachTheRecordsAndTheValueButtons)
{
    YLevelMeter& mono = Build(1);
    mono.UpdateValues();
    EXPECT_DOUBLE_EQ(*mono.GetLevel(0).upper, 0.25);
    EXPECT_DOUBLE_EQ(*mono.GetPeak(0).lower, 0.5);
    EXPECT_DOUBLE_EQ(*mono.GetPeak(0).upper, 0.5 + YLevelMeter::kPeakWidth);
    EXPECT_DOUBLE_EQ(mono.GetLevel(0).split, 8.0 / 9.0);
    EXPECT_EQ(mono.GetValueButton()->GetCaptionCopy().GetText(), YString("0.25"));
    // The maximum instead of the reading, in the text form.
    mono.GetView().displayMaximum = true;
    meters.levelOptions |= YMeters::kTextForm;
    mono.UpdateValues();
    EXPECT_EQ(mono.GetValueButton()->GetCaptionCopy().GetText(), YString("0.75 dB"));

    YLevelMeter& stereo = Build(2, YMeters::kChannelButtons);
    stereo.threeZoneBars = false;
    stereo.UpdateValues();
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(*stereo.GetLevel(i).upper, 0.1 * (i + 1));
        EXPECT_DOUBLE_EQ(*stereo.GetPeak(i).lower, 0.1 * (i + 2));
        EXPECT_EQ(stereo.GetBars()[i]->GetTextButton()->GetCaptionCopy().GetText(),
                  YString::FromDouble(0.1 * (i + 1), 2));
    }
    // A peak of 1.0 spans 1.0 .. 1.0 + 1e-5; three-zone splits follow both thresholds.
    stereo.lowerThreshold = 0.25;
    stereo.SetValues(1, 0.5, 1.0);
    EXPECT_DOUBLE_EQ(*stereo.GetPeak(1).lower, 1.0);
    EXPECT_DOUBLE_EQ(*stereo.GetPeak(1).upper, 1.0 + 1e-5);
    EXPECT_DOUBLE_EQ(stereo.GetThreeZoneLevel(1).lowerSplit, 0.25);
    EXPECT_DOUBLE_EQ(stereo.GetThreeZoneLevel(1).upperSplit, 8.0 / 9.0);
}

TEST_F(YLevelMeterTest, ATopDownMeterHangsFromTheTopAndShowsOverAsOnePointZeroOne)
{
    Build(1);
    YTopDownLevelMeter view(meters, meters.GetView(0));
    view.CreatePanel(window);
    view.SetValues(0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(*view.GetLevel(0).lower, 1.01);
    EXPECT_DOUBLE_EQ(*view.GetPeak(0).lower, 1.01);
    view.SetValues(0, 0.4, 0.3);
    EXPECT_DOUBLE_EQ(*view.GetLevel(0).lower, 0.4);
    EXPECT_DOUBLE_EQ(*view.GetLevel(0).upper, 1.01);
    EXPECT_DOUBLE_EQ(*view.GetPeak(0).upper, 0.3 + YLevelMeter::kPeakWidth);
    EXPECT_DOUBLE_EQ(view.GetLevel(0).split, 0.5);
}

TEST_F(YLevelMeterTest, ALevelBarShowsTheLevelAndThePeakMark)
{
    YLevelMeter& view = Build(1, YMeters::kHorizontalBars);
    YIndicatorControl* bar = view.GetBars()[0];
    bar->clientRect = YRect{0, 0, 40, 3};
    bar->segmentSize = 1;
    style.colors[1] = 0x00FFFFFFu;
    for (YValueIndicator* record : {&view.GetLevel(0), &view.GetPeak(0)})
    {
        record->colorIndices[0] = 2;
        record->colorIndices[1] = 3;
    }
    view.SetValues(0, 0.5, 0.95);
    YBitmap bitmap(41, 4);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(bar, &bitmap);
    bar->Paint(drawer);
    // At 40 steps: the level over 0 .. 20, the mark above the split at 38; the bar alpha is the
    // style's metric 30 of the test style.
    const uint32_t* row = bitmap.GetPixels() + 41;
    for (int32_t x = 0; x <= 40; ++x)
    {
        const uint32_t pixel = row[x];
        const bool level = x <= 20;
        const bool mark = x == 38;
        EXPECT_EQ(pixel != 0xFF000000u, level || mark) << x;
        if (mark)
        {
            EXPECT_GT(pixel & 0x0000FF00u, 0u) << x;
        }
        else if (level)
        {
            EXPECT_GT(pixel & 0x00FF0000u, 0u) << x;
        }
    }
}

TEST_F(YLevelMeterTest, ATopDownBarPaintsItsDeepPartInTheWarningColourAndTheTopInTheValueColour)
{
    meters.levelOptions = YMeters::kHorizontalBars;
    Build(1, YMeters::kHorizontalBars);
    YTopDownLevelMeter view(meters, meters.GetView(0));
    view.threeZoneBars = true;
    view.CreatePanel(window);
    YIndicatorControl* bar = view.GetBars()[0];
    bar->clientRect = YRect{0, 0, 40, 3};
    bar->segmentSize = 1;
    // The reversed colours come with the built panel, before any reading, and stay after one.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(view.GetThreeZoneLevel(0).zoneIndices[0], 2) << round;
        EXPECT_EQ(view.GetThreeZoneLevel(0).zoneIndices[1], 4) << round;
        EXPECT_EQ(view.GetThreeZoneLevel(0).zoneIndices[2], 1) << round;
        EXPECT_EQ(view.GetLevel(0).colorIndices[0], 2) << round;
        EXPECT_EQ(view.GetPeak(0).colorIndices[1], 1) << round;
        // Only the level record paints: the peak sits below the range.
        view.SetValues(0, 0.25, -1.0);
    }
    view.GetThreeZoneLevel(0).enabled = false;
    style.colors[1] = 0xFF0000FFu;
    YBitmap bitmap(41, 4);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(bar, &bitmap);
    bar->Paint(drawer);
    // At 40 steps the bar runs from 10 up to the top over the dim blue track: the style's red
    // (index 2) up to the split at 20, then the value colour (from the style's blue).
    const uint32_t* row = bitmap.GetPixels() + 41;
    const uint32_t track = row[5];
    const uint32_t deep = row[12];
    const uint32_t top = row[30];
    EXPECT_GT(deep & 0x00FF0000u, 0u);
    EXPECT_EQ(deep & 0x0000FF00u, 0u);
    EXPECT_GT(top & 0x000000FFu, track & 0x000000FFu);
    EXPECT_EQ(top & 0x00FF0000u, 0u);
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(row[x], track) << x;
    for (int32_t x = 10; x < 20; ++x)
        EXPECT_EQ(row[x], deep) << x;
    for (int32_t x = 21; x <= 40; ++x)
        EXPECT_EQ(row[x], top) << x;
}

TEST_F(YLevelMeterTest, TheValueButtonResetsEveryMeterOrWithControlOnlyItsOwn)
{
    YLevelMeter& first = Build(1);
    Build(1);
    first.GetValueButton()->Click();
    EXPECT_EQ(sources[0]->resets, 1);
    EXPECT_EQ(sources[1]->resets, 1);
    first.OnValueButton(true);
    EXPECT_EQ(sources[0]->resets, 2);
    EXPECT_EQ(sources[1]->resets, 1);
}

} // namespace level_meter_test
} // namespace corvale
