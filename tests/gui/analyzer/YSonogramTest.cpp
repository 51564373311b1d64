#include "gui/analyzer/YSonogram.h"

#include "gui/YGraphItemTestSupport.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace corvale
{
namespace sonogram_test
{
namespace
{

constexpr uint32_t kColor0 = 0x00000000u;
constexpr uint32_t kColor1 = 0xFF143C78u;
constexpr uint32_t kColor2 = 0xFFBE6E00u;
constexpr uint32_t kColor3 = 0xFFFFBE00u;
constexpr uint32_t kColor4 = 0xFFFFFFFFu;
// The four opaque map colours by their level in dB over a range of -60 dB: at the fifths.
constexpr double kLevelOf[5] = {-60.0, -48.0, -36.0, -24.0, 0.0};

float Magnitude(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

// A sonogram whose frames are the curve set last: flat at a level, or a step between two levels
// at display point 512.
struct FedSonogram : YSonogram
{
    void GetSpectrum(float* output) override { std::copy(next.begin(), next.end(), output); }
    void Feed(double dB)
    {
        std::fill(next.begin(), next.end(), Magnitude(dB));
        OnFrame(source);
    }
    void FeedStep(double lowdB, double highdB)
    {
        std::fill(next.begin(), next.begin() + 512, Magnitude(lowdB));
        std::fill(next.begin() + 512, next.end(), Magnitude(highdB));
        OnFrame(source);
    }

    std::vector<float> next = std::vector<float>(1024, 0.0f);
    YSpectrumSource source;
};

// A sonogram over an analyzer with a level range of -60 dB in a plot of the fixture's width and
// the given height (the drawing bitmap is maxHeight tall).
class SonogramTest : public test::YGraphItemFixture
{
protected:
    explicit SonogramTest(int32_t plotWidth = 8, int32_t maxHeight = 150)
        : YGraphItemFixture(plotWidth, maxHeight), analyzer(std::make_unique<YSpectrumAnalyzer>())
    {
        analyzer->MinimumLevel = -60.0;
        sonogram.Analyzer = analyzer.get();
    }
    void SetPlotHeight(int32_t rows)
    {
        editor->clientRect = YRect{0, 0, width - 1, rows - 1};
        editor->UpdatePlotArea();
    }
    // The colour the fixture's target shows for a map colour drawn opaquely (colour 0 leaves the
    // background).
    static uint32_t Shown(uint32_t color) { return color == kColor0 ? kBackground : color; }

    std::unique_ptr<YSpectrumAnalyzer> analyzer;
    FedSonogram sonogram;
};

TEST_F(SonogramTest, EachLevelFifthBlendsItsTwoColoursAndTheTopFifthIsTheLast)
{
    SetPlotHeight(4);
    PaintItem(sonogram);
    struct Case
    {
        double dB;
        uint32_t color;
    };
    // -30 dB lies at s = 2.5: k = 128 of colour 3 over colour 2, every channel and alpha blended.
    const uint32_t half23 = (((255u * 128u + 255u * 127u) >> 8) << 24) | (((255u * 128u + 190u * 127u) >> 8) << 16) |
                            (((190u * 128u + 110u * 127u) >> 8) << 8);
    const Case cases[] = {{-90.0, kColor0}, {-60.0, kColor0}, {-48.0, kColor1}, {-36.0, kColor2}, {-30.0, half23},
                          {-24.0, kColor3}, {-12.0, kColor4}, {-6.0, kColor4},  {0.0, kColor4},   {12.0, kColor4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dB);
        sonogram.Feed(c.dB);
        PaintItem(sonogram);
        // The newest row: ring row (write row - 1), drawn in the plot's bottom row.
        const int32_t row = (sonogram.GetWriteRow() + 3) % 4;
        const uint32_t* pixels = sonogram.GetBitmap(0).GetPixels() + row * width;
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixels[x], c.color) << x;
        if ((c.color >> 24) == 0xFFu || c.color == kColor0)
        {
            EXPECT_EQ(At(3, 3), Shown(c.color));
        }
    }
}

TEST_F(SonogramTest, NothingIsCapturedBeforeTheFirstPaintOrAfterAClear)
{
    SetPlotHeight(4);
    sonogram.Feed(0.0);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    EXPECT_EQ(sonogram.GetRowCount(), 0);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetRowCount(), 4);
    EXPECT_EQ(sonogram.GetBitmapCount(), 1);
    // Rows of a fresh ring are silent: the plot shows the background.
    EXPECT_TRUE(IsBlank());
    sonogram.Feed(0.0);
    EXPECT_EQ(sonogram.GetPendingCount(), 1);
    sonogram.Clear();
    EXPECT_EQ(sonogram.GetRowCount(), 0);
    EXPECT_EQ(sonogram.GetBitmapCount(), 0);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    sonogram.Feed(0.0);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    EXPECT_EQ(sonogram.GetDroppedRows(), 0);
    // The next paint sizes a silent ring again and captures resume.
    PaintItem(sonogram);
    EXPECT_TRUE(IsBlank());
    sonogram.Feed(0.0);
    PaintItem(sonogram);
    EXPECT_EQ(At(0, 3), kColor4);
    EXPECT_EQ(At(0, 2), kBackground);
}

TEST_F(SonogramTest, TheNewestRowIsAtTheBottomAndTheOldestAtTheTop)
{
    SetPlotHeight(4);
    PaintItem(sonogram);
    auto expectRows = [&](std::vector<uint32_t> topToBottom) {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(At(x, y), Shown(topToBottom[size_t(y)])) << x << "," << y;
        // Below the plot nothing is drawn.
        EXPECT_EQ(At(0, 4), kBackground);
    };
    sonogram.Feed(kLevelOf[1]);
    sonogram.Feed(kLevelOf[2]);
    PaintItem(sonogram);
    expectRows({kColor0, kColor0, kColor1, kColor2});
    sonogram.Feed(kLevelOf[3]);
    PaintItem(sonogram);
    expectRows({kColor0, kColor1, kColor2, kColor3});
    // Past the ring's end the oldest rows go.
    sonogram.Feed(kLevelOf[4]);
    sonogram.Feed(kLevelOf[1]);
    sonogram.Feed(kLevelOf[2]);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetWriteRow(), 2);
    expectRows({kColor3, kColor4, kColor1, kColor2});
}

TEST_F(SonogramTest, ResizingKeepsTheStoredRowsInRingOrderAndRestartsTheRing)
{
    // 130 rows into a ring of 100: ring row r holds frame r + 100 for r < 30, else frame r.
    SetPlotHeight(100);
    PaintItem(sonogram);
    auto colorOf = [](int32_t frame) { return 1 + (frame / 10) % 4; };
    for (int32_t frame = 0; frame < 130; ++frame)
        sonogram.Feed(kLevelOf[colorOf(frame)]);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetWriteRow(), 30);
    const uint32_t colors[5] = {kColor0, kColor1, kColor2, kColor3, kColor4};
    auto frameAt = [](int32_t ring) { return ring < 30 ? ring + 100 : ring; };
    for (int32_t y = 0; y < 100; ++y)
        ASSERT_EQ(At(2, y), colors[colorOf(frameAt((y + 30) % 100))]) << y;

    // To 150 rows: the 100 rows stay at ring rows 0..99, 50 silent rows follow, all are drawn in
    // ring order from row 0; the next frame overwrites ring row 0 and is the bottom row.
    SetPlotHeight(150);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetRowCount(), 150);
    EXPECT_EQ(sonogram.GetBitmapCount(), 3);
    EXPECT_EQ(sonogram.GetWriteRow(), 0);
    for (int32_t y = 0; y < 150; ++y)
        ASSERT_EQ(At(2, y), y < 100 ? colors[colorOf(frameAt(y))] : kBackground) << y;
    sonogram.Feed(kLevelOf[4]);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetWriteRow(), 1);
    for (int32_t y = 0; y < 149; ++y)
        ASSERT_EQ(At(2, y), y < 99 ? colors[colorOf(frameAt(y + 1))] : kBackground) << y;
    EXPECT_EQ(At(2, 149), kColor4);

    // Shrinking to 40 keeps ring rows 0..39.
    SetPlotHeight(40);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetBitmapCount(), 1);
    EXPECT_EQ(At(2, 0), kColor4);
    for (int32_t y = 1; y < 40; ++y)
        ASSERT_EQ(At(2, y), colors[colorOf(frameAt(y))]) << y;
    EXPECT_EQ(At(2, 40), kBackground);
}

TEST_F(SonogramTest, AtMost256RowsWaitBetweenTwoPaints)
{
    SetPlotHeight(150);
    PaintItem(sonogram);
    for (int32_t frame = 0; frame < 300; ++frame)
        sonogram.Feed(frame < 256 ? kLevelOf[1] : kLevelOf[4]);
    EXPECT_EQ(sonogram.GetPendingCount(), 256);
    EXPECT_EQ(sonogram.GetDroppedRows(), 44);
    PaintItem(sonogram);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    EXPECT_EQ(sonogram.GetWriteRow(), 256 % 150);
    // The 44 later frames (0 dB, white) are lost: every row shows the first 256.
    for (int32_t y = 0; y < 150; ++y)
        ASSERT_EQ(At(0, y), kColor1) << y;
    sonogram.Feed(kLevelOf[4]);
    PaintItem(sonogram);
    EXPECT_EQ(At(0, 149), kColor4);
}

TEST_F(SonogramTest, AColourChangeReRendersEveryRow)
{
    SetPlotHeight(70);
    PaintItem(sonogram);
    for (int32_t frame = 0; frame < 70; ++frame)
        sonogram.Feed(kLevelOf[1 + frame % 4]);
    PaintItem(sonogram);
    const uint32_t colors[5] = {kColor0, kColor1, kColor2, kColor3, kColor4};
    for (int32_t y = 0; y < 70; ++y)
        ASSERT_EQ(At(5, y), colors[1 + y % 4]) << y;
    // Only colour 2 changes: its rows, old ones included, show the new colour.
    analyzer->Colors[2] = 0xFF00FF00u;
    PaintItem(sonogram);
    for (int32_t y = 0; y < 70; ++y)
        ASSERT_EQ(At(5, y), y % 4 == 1 ? 0xFF00FF00u : colors[1 + y % 4]) << y;
    // A new level range maps the stored curves anew: -48 dB is now the floor.
    analyzer->MinimumLevel = -48.0;
    PaintItem(sonogram);
    EXPECT_EQ(At(5, 0), kBackground);
    EXPECT_EQ(At(5, 3), kColor4);
}

TEST_F(SonogramTest, ColumnsSampleTheViewAndAZoomReRendersTheStoredRows)
{
    // Eight columns over 1,024 points, 128 points a column: each column takes the largest level
    // of a window of half width 64, and the step at point 512 falls between columns 3 and 4.
    SetPlotHeight(4);
    PaintItem(sonogram);
    sonogram.FeedStep(-60.0, 0.0);
    sonogram.FeedStep(kLevelOf[1], kLevelOf[3]);
    PaintItem(sonogram);
    for (int32_t x = 0; x < width; ++x)
    {
        EXPECT_EQ(At(x, 3), x < 4 ? kColor1 : kColor3) << x;
        EXPECT_EQ(At(x, 2), x < 4 ? kBackground : kColor4) << x;
    }
    // View 0..0.5: 64 points a column, half width 32; only the last column (x = 0.5, point 511)
    // reaches the step. Both stored rows are drawn at the new zoom.
    editor->SetView(0.0, 0.5, 0.0, 1.0);
    PaintItem(sonogram);
    for (int32_t x = 0; x < width; ++x)
    {
        EXPECT_EQ(At(x, 3), x < 7 ? kColor1 : kColor3) << x;
        EXPECT_EQ(At(x, 2), x < 7 ? kBackground : kColor4) << x;
    }
}

TEST_F(SonogramTest, OpacityIsTheAlphaFactorOfTheStyleColour)
{
    SetPlotHeight(2);
    PaintItem(sonogram);
    sonogram.Feed(0.0);
    // Factor 0.5: ((127 & 0xFF) + 1) x 255 >> 8 = 127 over black leaves about half of white.
    sonogram.alphaFactor = 0.5f;
    PaintItem(sonogram);
    for (int32_t shift : {0, 8, 16})
        EXPECT_NEAR(int32_t((At(0, 1) >> shift) & 0xFFu), 127, 1) << shift;
    sonogram.alphaFactor = 0.0f;
    PaintItem(sonogram);
    EXPECT_EQ(At(0, 1), kBackground);
}

TEST_F(SonogramTest, AClearFromTheSetUpSideWaitsForAPaintInProgress)
{
    // The analyzer clears a switched-off sonogram from its set-up, which may run on a host thread
    // while the GUI paints: the paint must never see the rows freed under it.
    SetPlotHeight(150);
    std::atomic<bool> stop{false};
    std::thread setup([&] {
        while (!stop)
        {
            sonogram.Clear();
            std::this_thread::yield();
        }
    });
    for (int32_t i = 0; i < 300; ++i)
    {
        for (int32_t frame = 0; frame < 20; ++frame)
            sonogram.Feed(kLevelOf[4]);
        editor->SetView(0.0, i % 2 == 0 ? 1.0 : 0.9, 0.0, 1.0);
        PaintItem(sonogram);
    }
    stop = true;
    setup.join();
}

// The analyzer's own sonogram fed by its source on a thread marked as an audio thread.
struct SonogramAnalyzer : YSpectrumAnalyzer
{
    using YSpectrumAnalyzerCore::RenderLock;
};

std::vector<float> Sine(double frequency, int32_t count)
{
    std::vector<float> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)] = float(std::sin(6.283185307179586 * frequency * i / 48000.0));
    return out;
}

class YAnalyzerSonogramTest : public test::YGraphItemFixture
{
protected:
    YAnalyzerSonogramTest() : YGraphItemFixture(16, 8), analyzer(std::make_unique<SonogramAnalyzer>())
    {
        analyzer->SonogramEnabled = true;
        analyzer->Setup(48000.0, true);
        analyzer->ViewCount = 1;
        sonogram = std::make_unique<YAnalyzerSonogram>(*analyzer, analyzer->GetSource(0), 0);
        analyzer->GetSource(0).AddListener(sonogram.get());
    }
    // A second of a 1 kHz tone in blocks of 512 samples: 46 frames of the default analysis.
    void FeedTone()
    {
        for (int32_t at = 0; at + 512 <= 48000; at += 512)
        {
            const float* channels[1] = {tone.data() + at};
            analyzer->Feed(channels, 512, 1);
        }
    }

    const std::vector<float> tone = Sine(1000.0, 48000);
    std::unique_ptr<SonogramAnalyzer> analyzer;
    std::unique_ptr<YAnalyzerSonogram> sonogram;
};

TEST_F(YAnalyzerSonogramTest, FramesBecomeRowsWithoutAllocatingOrWaitingOnTheAudioThread)
{
    PaintItem(*sonogram);
    ASSERT_EQ(sonogram->GetRowCount(), 8);
    {
        test::YRealtimeChecker checker;
        FeedTone();
        EXPECT_REALTIME_CLEAN(checker);
    }
    const int32_t pending = sonogram->GetPendingCount();
    EXPECT_GE(pending, 40);
    EXPECT_EQ(sonogram->GetDroppedRows(), 0);
    PaintItem(*sonogram);
    EXPECT_EQ(sonogram->GetWriteRow(), pending % 8);
    // The newest row is the analyzer's render of the last frame.
    std::vector<float> expected(1024);
    analyzer->RenderCurve(analyzer->GetSource(0), expected.data(), 0, 0.0);
    const float* newest = sonogram->GetRow((sonogram->GetWriteRow() + 7) % 8);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), newest));
    // The tone's columns (1 kHz lies at 0.57 of the width) are coloured, the plot's left end
    // (20 Hz) is not.
    bool toneShown = false;
    for (int32_t x = 7; x <= 10; ++x)
        toneShown = toneShown || At(x, 7) != kBackground;
    EXPECT_TRUE(toneShown);
    EXPECT_EQ(At(0, 7), kBackground);
}

TEST_F(YAnalyzerSonogramTest, ARenderBusyOnTheGuiSideDropsAndCountsTheFrame)
{
    PaintItem(*sonogram);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread gui([&] {
        analyzer->RenderLock.Lock(true, true, false);
        held = true;
        while (!release)
            std::this_thread::yield();
        analyzer->RenderLock.Unlock(true);
    });
    while (!held)
        std::this_thread::yield();
    {
        test::YRealtimeChecker checker;
        FeedTone();
        EXPECT_REALTIME_CLEAN(checker);
    }
    release = true;
    gui.join();
    EXPECT_EQ(sonogram->GetPendingCount(), 0);
    EXPECT_GE(sonogram->GetDroppedRows(), 40);
}

} // namespace
} // namespace sonogram_test
} // namespace corvale
