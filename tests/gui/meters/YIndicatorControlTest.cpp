#include "gui/meters/YIndicatorControl.h"

#include "gui/YTestStyle.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <map>

namespace corvale
{
namespace indicator_control_test
{

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Colour 1 (the track) is fully transparent and the bar alpha opaque, so that the painted records
// show in their own colours on black.
struct MeterStyle : test::YTestStyle
{
    MeterStyle()
    {
        colors[1] = 0x00FFFFFFu;
        metrics[29] = 1;
        metrics[30] = 255;
        metrics[31] = 1;
    }
    int32_t GetMetric(int32_t index) override { return metrics.count(index) != 0 ? metrics[index] : 0; }
    std::map<int32_t, int32_t> metrics;
};

// A bar of the size in a window of the style, painted into a black bitmap of the same size.
struct Fixture
{
    explicit Fixture(int32_t barWidth, int32_t barHeight) : width(barWidth), height(barHeight), bitmap(barWidth, barHeight)
    {
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("W"));
        window->windowLook = &style;
        bar = new YIndicatorControl(window, YString("Bar"), false, true, 0, 40, 16);
        bar->clientRect = YRect{0, 0, width - 1, height - 1};
        bar->indicators.Add(&record);
        record.colorIndices[0] = 2;
        record.colorIndices[1] = 3;
    }
    ~Fixture() { delete window; }

    void Paint()
    {
        bitmap.Fill(kBlack);
        YControlDrawerToYBitmap drawer(bar, &bitmap);
        bar->Paint(drawer);
    }
    uint32_t At(int32_t x, int32_t y) const { return bitmap.GetPixels()[y * width + x]; }

    int32_t width;
    int32_t height;
    MeterStyle style;
    YControl root;
    YControl* window = nullptr;
    YIndicatorControl* bar = nullptr;
    YValueIndicator record;
    YBitmap bitmap;
};

TEST(YIndicatorControlTest, ZonesPaintInTheirColoursAndDegenerateRangesPaintNothing)
{
    Fixture f(40, 4);
    f.bar->segmentSize = 1;
    f.record.ownUpper = 0.75;
    f.Paint();
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(f.At(x, 2), x < 20 ? kRed : x < 30 ? kGreen : kBlack) << x;

    // An own colour with alpha keeps its red, green and blue; alpha 0 leaves the style colour.
    f.record.ownColors[0] = 0xFF0000FFu;
    f.record.ownColors[1] = 0x00123456u;
    f.Paint();
    EXPECT_EQ(f.At(5, 0), 0xFF0000FFu);
    EXPECT_EQ(f.At(25, 0), kGreen);
    f.record.ownColors[0] = 0x00FFFFFFu;

    // A peak mark as narrow as 1e-5 of the range still lights one pixel (above the split: colour 2).
    f.record.ownLower = 0.5;
    f.record.ownUpper = 0.5 + 1e-5;
    f.Paint();
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(f.At(x, 2), x == 20 ? kGreen : kBlack) << x;
    f.record.ownLower = 0.0;
    f.record.ownUpper = 0.75;
    f.Paint();

    // Three zones, with the third zone in colour 2.
    YThreeZoneIndicator three;
    three.zoneIndices[0] = 3;
    three.zoneIndices[1] = 2;
    three.zoneIndices[2] = 3;
    three.ownLower = 0.25;
    three.ownUpper = 1.0;
    f.record.enabled = false;
    f.bar->indicators.Add(&three);
    three.lowerSplit = 0.5;
    three.upperSplit = 0.75;
    f.Paint();
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(f.At(x, 1), x < 10 ? kBlack : x < 20 ? kGreen : x < 29 ? kRed : kGreen) << x;

    // A disabled record keeps its drawn values (not latched) and paints nothing.
    f.record.ownUpper = 0.1;
    EXPECT_DOUBLE_EQ(f.record.drawnUpper, 0.75);

    // Nothing at all: a record whose upper value does not exceed its lower one, and a range whose
    // high equals its low (it would divide by zero).
    three.ownUpper = three.ownLower + 1e-7;
    f.Paint();
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(f.At(x, 1), kBlack) << x;
    three.ownUpper = 1.0;
    f.bar->low = 0.5;
    f.bar->high = 0.5;
    f.style.colors[1] = kRed;
    f.Paint();
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(f.At(x, 1), kBlack) << x;
}

TEST(YIndicatorControlTest, SegmentsStartEveryPitchWithAOnePixelGapInBothOrientations)
{
    struct Case
    {
        int32_t size;
        double scale;
        int32_t pitch;
    };
    for (const Case c : {Case{1, 1.0, 1}, Case{2, 1.0, 2}, Case{3, 1.0, 3}, Case{4, 1.0, 4}, Case{5, 1.0, 5},
                         Case{3, 2.0, 6}})
        for (const bool horizontal : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "size " << c.size << " scale " << c.scale << " horizontal " << horizontal);
            const int32_t length = 32;
            Fixture f(horizontal ? length : 3, horizontal ? 3 : length);
            f.style.scale = c.scale;
            f.bar->segmentSize = c.size;
            f.bar->orientation = horizontal ? 1 : 2;
            f.record.split = 2.0;
            f.record.ownUpper = 1.0;
            f.Paint();
            for (int32_t i = 0; i < length; ++i)
            {
                // Along the fill direction: from the left, or upwards from the bottom.
                const uint32_t pixel = horizontal ? f.At(i, 1) : f.At(1, length - 1 - i);
                const bool lit = c.pitch == 1 || i % c.pitch != c.pitch - 1;
                EXPECT_EQ(pixel != kBlack, lit) << i;
                // A segment starts in the colour; the rest of it is shaded towards the shifted one.
                if (lit && horizontal && i % c.pitch == 0)
                {
                    EXPECT_EQ(pixel, kRed) << i;
                }
            }
        }
}

TEST(YIndicatorControlTest, TheShiftedColourKeepsTheHue)
{
    EXPECT_EQ(YIndicatorControl::ShiftColor(0xFFC86400u), 0xFFA85400u);
    EXPECT_EQ(YIndicatorControl::ShiftColor(0x80643200u), 0x80844200u);
    EXPECT_EQ(YIndicatorControl::ShiftColor(0xFF000000u), 0xFF202020u);
}

TEST(YIndicatorControlTest, TheValueTextButtonSitsInASideLayoutAndRunsTheControlsEvent)
{
    YControl root;
    auto* plain = new YIndicatorControl(&root, YString("Plain"), false, true, 0, 40, 16);
    EXPECT_EQ(plain->GetTextButton(), nullptr);
    EXPECT_EQ(plain->GetLayouts().Count(), 0);
    int32_t w = 0;
    int32_t h = 0;
    plain->ComputeOwnSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);

    for (const bool horizontal : {true, false})
    {
        auto* bar = new YIndicatorControl(&root, YString("Bar"), true, horizontal, 0, 40, 16);
        YButton* text = bar->GetTextButton();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetName(), YString("text"));
        ASSERT_EQ(bar->GetLayouts().Count(), 1);
        EXPECT_EQ(horizontal ? text->minimalClientSize.width : text->minimalClientSize.height, horizontal ? 40 : 16);
        EXPECT_FALSE(text->HasFlag(control_flags::kTabStop));
        struct Counter : YEventSubscriber
        {
            int32_t presses = 0;
        } counter;
        bar->event.Subscribe(&counter, [c = &counter](const YIndicatorPayload&) { ++c->presses; });
        text->Click();
        EXPECT_EQ(counter.presses, 1);
    }
}

} // namespace indicator_control_test
} // namespace corvale
