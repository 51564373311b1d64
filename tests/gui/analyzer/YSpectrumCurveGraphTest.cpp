#include "gui/YGraphItemTestSupport.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/analyzer/YSpectrumCurveGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvale
{
namespace spectrum_curve_graph_test
{

constexpr int32_t kPoints = YAnalyzerGraph::kPoints;

// A linear magnitude of the level in dB.
float FromDecibels(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

uint32_t Blend(uint32_t upper, uint32_t lower, uint32_t w)
{
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        result |= (((((upper >> shift) & 0xFFu) * w) + (((lower >> shift) & 0xFFu) * (255u - w))) >> 8)
                  << shift;
    return result;
}

// A comparison item over a stored curve on a plot of the given size; no analyzer unless a test
// gives it one, nothing drawn but what a test switches on.
class YSpectrumCurveGraphTest : public test::YGraphItemFixture
{
protected:
    YSpectrumCurveGraphTest(int32_t w = 101, int32_t h = 101) : YGraphItemFixture(w, h)
    {
        item.StoredCurve = stored;
        item.color = 0xFFFF0000u;
        item.alphaFactor = 1.0f;
        item.FillAlpha = 1.0f;
        item.LineAlpha = 0.0f;
        item.flags = graph_flags::kVisible | graph_flags::kFollowViewX;
        editor->AddGraph(&item, false);
    }
    ~YSpectrumCurveGraphTest() override { CloseWindow(); }
    void Fill(float value) { std::fill(stored, stored + kPoints, value); }
    void RefreshAndPaint()
    {
        item.Refresh();
        PaintItem(item);
    }
    // Columns of the row that are painted, as runs (bars).
    int32_t PaintedRuns(int32_t y) const
    {
        int32_t runs = 0;
        bool inside = false;
        for (int32_t x = 0; x < width; ++x)
        {
            const bool painted = At(x, y) != kBackground;
            runs += painted && !inside ? 1 : 0;
            inside = painted;
        }
        return runs;
    }

    float stored[kPoints] = {};
    YComparisonCurveGraph item;
};

class YSpectrumCurveGraphWideTest : public YSpectrumCurveGraphTest
{
protected:
    YSpectrumCurveGraphWideTest() : YSpectrumCurveGraphTest(1024, 101) {}
};

TEST(YSpectrumCurveGraphSamplersTest, TheSamplerFollowsThePointsPerPixelAndReadsTheLevels)
{
    struct Case
    {
        int32_t plotWidth;
        YLevelSampler sampler;
        int32_t halfWidth;
    };
    const Case cases[] = {{2048, SampleLinear, -1}, {1024, SampleLinear, -1},  {512, SampleMaxPair, 0},
                          {342, SampleMaxPair, 0},  {128, SampleMaxWindow, 4}, {100, SampleMaxWindow, 5}};
    YComparisonCurveGraph item;
    for (const Case& c : cases)
    {
        item.ChooseSampler(0.0, 1.0, c.plotWidth);
        EXPECT_EQ(item.Sampler, c.sampler) << c.plotWidth;
        EXPECT_EQ(item.SampleHalfWidth, c.halfWidth) << c.plotWidth;
    }
    // A zoomed view of a quarter over 256 pixels is one point per pixel again.
    item.ChooseSampler(0.25, 0.5, 256);
    EXPECT_EQ(item.Sampler, SampleLinear);

    item.LevelCurve[10] = 1.0f;
    item.LevelCurve[1023] = 0.5f;
    const double at = 1.0 / 1023.0;
    EXPECT_NEAR(SampleLinear(item, 10.5 * at), 0.5, 1e-6);
    EXPECT_NEAR(SampleLinear(item, 9.0 * at), 0.0, 1e-6);
    EXPECT_EQ(SampleMaxPair(item, 9.5 * at), 1.0);
    EXPECT_EQ(SampleMaxPair(item, 10.5 * at), 1.0);
    EXPECT_EQ(SampleMaxPair(item, 11.0 * at), 0.0);
    item.SampleHalfWidth = 4;
    EXPECT_EQ(SampleMaxWindow(item, 6.0 * at), 1.0);
    EXPECT_EQ(SampleMaxWindow(item, 5.0 * at), 0.0);
    EXPECT_EQ(SampleMaxWindow(item, 15.0 * at), 0.0);
    // The ends: the last pair and the window stop at the curve's ends.
    EXPECT_NEAR(SampleLinear(item, 1.0), 0.5, 1e-6);
    EXPECT_EQ(SampleMaxPair(item, 2.0), 0.5);
    EXPECT_EQ(SampleMaxWindow(item, -1.0), 0.0);
}

TEST(YSpectrumCurveGraphNormalizeTest, TheReferenceIsThePeakMaximumOrTheCurvesOwn)
{
    struct Case
    {
        const char* name;
        bool normalize;
        int above0;     // -1: no pointer
        int usePeakMax; // -1: no pointer
        float curveMaximum;
        float ownMaximum;
        double factor;
    };
    const Case cases[] = {
        {"normalised to the shown maximum", true, 1, 1, 4.0f, 2.0f, 0.25},
        {"normalised to the own maximum", true, 1, 0, 4.0f, 2.0f, 0.5},
        {"above 0 dB only: a reference below 1 stays", false, 1, 1, 0.5f, 2.0f, 1.0},
        {"above 0 dB only: a reference above 1 scales", false, 1, 1, 2.0f, 0.5f, 0.5},
        {"a reference of 0 scales by 1 / 0.0001", true, 1, -1, 0.0f, 2.0f, 1e4},
        {"both off: nothing", false, 0, 1, 4.0f, 8.0f, 1.0},
        {"no above-0 pointer counts as on", false, -1, -1, 3.0f, 2.0f, 1.0 / 3.0},
    };
    for (const Case& c : cases)
    {
        YComparisonCurveGraph item;
        bool normalize = c.normalize;
        bool above0 = c.above0 == 1;
        bool usePeakMax = c.usePeakMax == 1;
        float curveMaximum = c.curveMaximum;
        item.Processing.Normalize = &normalize;
        item.Processing.NormalizeAbove0 = c.above0 >= 0 ? &above0 : nullptr;
        item.Processing.UsePeakMax = c.usePeakMax >= 0 ? &usePeakMax : nullptr;
        item.Processing.CurveMaximum = &curveMaximum;
        std::fill(item.DisplayCurve, item.DisplayCurve + kPoints, 0.25f);
        item.DisplayCurve[0] = c.ownMaximum;
        item.Normalize();
        EXPECT_NEAR(item.DisplayCurve[5], 0.25 * c.factor, 1e-6 * c.factor) << c.name;
    }
}

TEST_F(YSpectrumCurveGraphTest, LevelsMapOverTheAnalyzersRangeHalfTheRangeAtHalfTheHeight)
{
    YSpectrumAnalyzer analyzer;
    analyzer.MinimumLevel = -60.0;
    item.Analyzer = &analyzer;
    item.ShowColorValues = false;
    Fill(FromDecibels(-30.0));
    stored[100] = FromDecibels(-90.0);
    stored[200] = 1.0f;
    RefreshAndPaint();
    EXPECT_NEAR(item.LevelCurve[500], 0.5, 1e-5);
    EXPECT_EQ(item.LevelCurve[100], 0.0f);
    EXPECT_NEAR(item.LevelCurve[200], 1.0, 1e-6);
    // The fill reaches from the bottom up to half the plot's height (row 50 of 0..100).
    EXPECT_EQ(At(50, 52), 0xFFFF0000u);
    EXPECT_EQ(At(50, 100), 0xFFFF0000u);
    EXPECT_EQ(At(50, 48), kBackground);

    // Without an analyzer the floor is -80 dB: -30 dB lies at 5/8 of the height.
    item.Analyzer = nullptr;
    RefreshAndPaint();
    EXPECT_NEAR(item.LevelCurve[500], 50.0 / 80.0, 1e-5);
    EXPECT_EQ(At(50, 40), 0xFFFF0000u);
    EXPECT_EQ(At(50, 35), kBackground);
}

TEST_F(YSpectrumCurveGraphTest, TheDecayHoldsPeaksAndAValueOutsideZeroToOneIsUsedWithinIt)
{
    struct Case
    {
        double decay;
        float afterOne;
        float afterTwo;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.81 falls by 0.9 per refresh; below 0 (or not a number) shows the newest spectrum only;
    // above 1 holds as 1 does.
    const Case cases[] = {{0.81, 0.9f, 0.81f}, {0.0, 0.0f, 0.0f}, {-1.0, 0.0f, 0.0f},
                          {nan, 0.0f, 0.0f},   {1.0, 1.0f, 1.0f}, {4.0, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        YComparisonCurveGraph held;
        double decay = c.decay;
        held.Decay = &decay;
        held.StoredCurve = stored;
        Fill(1.0f);
        held.Refresh();
        Fill(0.0f);
        EXPECT_NEAR(held.Refresh(), c.afterOne, 1e-6) << c.decay;
        EXPECT_NEAR(held.Refresh(), c.afterTwo, 1e-6) << c.decay;
        for (float value : held.HoldCurve)
            ASSERT_TRUE(std::isfinite(value)) << c.decay;
    }
}

TEST_F(YSpectrumCurveGraphTest, BandViewsDrawTenOrThirtyBarsWithOnePixelGapsAndAFadingGradient)
{
    int32_t viewType = 2;
    item.Processing.ViewType = &viewType;
    YSpectrumAnalyzer analyzer;
    item.Analyzer = &analyzer;
    item.ShowColorValues = true;
    item.color = 0xFF00FF00u;
    Fill(1.0f);
    RefreshAndPaint();
    // Bar i ends at column 10 i; the next starts two further on.
    EXPECT_EQ(PaintedRuns(99), 10);
    for (int32_t i = 1; i <= 9; ++i)
    {
        EXPECT_NE(At(10 * i, 99), kBackground) << i;
        EXPECT_EQ(At(10 * i + 1, 99), kBackground) << i;
        EXPECT_NE(At(10 * i + 2, 99), kBackground) << i;
    }
    // Full colour at the top, alpha (255 * 100 + 100) >> 8 = 100 at the base line; no strip.
    EXPECT_EQ(At(5, 0), 0xFF00FF00u);
    const uint32_t bottom = (At(5, 100) >> 8) & 0xFFu;
    EXPECT_NEAR(double(bottom), 100.0, 3.0);

    viewType = 1;
    RefreshAndPaint();
    EXPECT_EQ(PaintedRuns(99), 30);
    viewType = 0;
    RefreshAndPaint();
    EXPECT_EQ(PaintedRuns(99), 1);
}

TEST_F(YSpectrumCurveGraphTest, TheColourStripTakesItsRowOrFillsUpToTheTopAtHalfOpacity)
{
    YSpectrumAnalyzer analyzer;
    analyzer.MinimumLevel = -60.0;
    item.Analyzer = &analyzer;
    item.FillAlpha = 0.0f;
    item.LineAlpha = 0.0f;
    item.ShowColorValues = true;
    item.StripRow = 1;
    Fill(1.0f);
    RefreshAndPaint();
    // 0 dB is colour 4 (white); row 1 of 10 pixels: from 100 - 10 - 10 to 100 - 10.
    for (int32_t y = 80; y <= 90; ++y)
        EXPECT_EQ(At(30, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(At(30, 79), kBackground);
    EXPECT_EQ(At(30, 91), kBackground);

    item.ShowColorValuesFill = true;
    item.StripRow = 0;
    RefreshAndPaint();
    const uint32_t top = At(30, 0);
    EXPECT_EQ(top, At(30, 100));
    EXPECT_NEAR(double(top & 0xFFu), 127.0, 3.0);

    // The map: fifths blend neighbouring colours (alpha included), the top fifth is colour 4.
    const uint32_t* c = analyzer.Colors;
    struct Case
    {
        double level;
        uint32_t color;
    };
    const Case cases[] = {{0.0, c[0]},
                          {-1.0, c[0]},
                          {std::nan(""), c[0]},
                          {0.1, Blend(c[1], c[0], 128)},
                          {0.5, Blend(c[3], c[2], 128)},
                          {0.6, c[3]},
                          {0.8, c[4]},
                          {1.0, c[4]},
                          {0.9, c[4]}};
    for (const Case& k : cases)
        EXPECT_EQ(YAnalyzerGraph::MapLevelColor(c, k.level), k.color) << k.level;
}

TEST(YSpectrumCurveGraphPeaksTest, TheFourHighestPeaksInsideTheCurveAreFoundHighestFirst)
{
    YComparisonCurveGraph item;
    float* level = item.LevelCurve;
    std::fill(level, level + kPoints, 0.01f);
    // At the first and last two points, and below a tenth of the highest: never candidates.
    level[1] = 0.99f;
    level[1022] = 0.99f;
    level[700] = 0.09f;
    level[100] = 0.5f;
    level[200] = 0.6f;
    level[300] = 0.7f;
    level[400] = 0.8f;
    level[500] = 0.9f;
    // A plateau of two points is no peak (each must exceed both neighbours on each side).
    level[600] = 0.95f;
    level[601] = 0.95f;
    YSpectrumPeak peaks[4];
    ASSERT_EQ(item.FindPeaks(peaks, 4), 4);
    const int32_t expected[4] = {500, 400, 300, 200};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(peaks[i].point, expected[i]) << i;

    // The sort keeps (nearly) equal levels in their order.
    YSpectrumPeak list[4] = {{1, 0.5f}, {2, 0.7f}, {3, 0.5f}, {4, 0.5f + 1e-12f}};
    SortPeaksByLevel(list, 4);
    const int32_t order[4] = {2, 1, 3, 4};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list[i].point, order[i]) << i;

    // A symmetric peak lies on its own point's frequency; a higher right neighbour moves it up.
    EXPECT_NEAR(item.PeakFrequency(500), 20.0 * std::pow(1000.0, 500.0 / 1023.0), 1e-6);
    level[501] = 0.5f;
    EXPECT_GT(item.PeakFrequency(500), 20.0 * std::pow(1000.0, 500.0 / 1023.0));
}

TEST_F(YSpectrumCurveGraphWideTest, APeakLabelHasAMarkerInTheContrastGreyAtThePeak)
{
    test::YGraphTestFont font;
    if (!font.loaded)
        GTEST_SKIP() << "needs DejaVu Sans (fonts-dejavu-core)";
    style.font = &font.font;
    YSpectrumAnalyzer analyzer;
    analyzer.MinimumLevel = -60.0;
    item.Analyzer = &analyzer;
    item.FillAlpha = 0.0f;
    item.LineAlpha = 0.0f;
    item.ShowColorValues = false;
    *item.PeaksFlag = true;
    // A dark curve: white markers (a bright one would get black).
    item.color = 0xFF000040u;
    Fill(FromDecibels(-50.0));
    stored[600] = 1.0f;
    RefreshAndPaint();
    // The disc of radius 2 at the peak: point 600 at column 600, 0 dB at the top row.
    for (int32_t x = 598; x <= 602; ++x)
        EXPECT_EQ(At(x, 0), 0xFFFFFFFFu) << x;
    EXPECT_GE(At(600, 1) & 0xFFu, 0xF0u);
    EXPECT_EQ(At(594, 0), kBackground);
    // Its box (the text drawn in black on a translucent box) lies to the right of the peak.
    bool boxed = false;
    for (int32_t x = 610; x < 700 && !boxed; ++x)
        boxed = At(x, 30) != kBackground;
    EXPECT_TRUE(boxed);

    // Zoomed in on the upper part of the range the peak (at 600 / 1023 of it) lies outside the
    // plot: no label.
    editor->SetView(0.7, 1.0, 0.0, 1.0);
    RefreshAndPaint();
    int32_t white = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            white += At(x, y) == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_EQ(white, 0);
    style.font = nullptr;
}

TEST(YSpectrumCurveGraphBrushTest, TheRainbowBlendsItsNineColoursAndTheSolidBrushIsUniform)
{
    YRainbowGraphBrush rainbow(RainbowColors, 0xFF123456u);
    uint32_t color = 0;
    EXPECT_TRUE(rainbow.GetFlag());
    EXPECT_EQ(rainbow.GetColorAt(color, 0.0f), RainbowColors[0]);
    EXPECT_EQ(rainbow.GetColorAt(color, 1.0f), RainbowColors[8]);
    EXPECT_EQ(rainbow.GetColorAt(color, -3.0f), RainbowColors[0]);
    EXPECT_EQ(rainbow.GetColorAt(color, 0.5f), Blend(RainbowColors[5], RainbowColors[4], 128));
    EXPECT_EQ(rainbow.GetColorAt(color, 8.0f / 9.0f), RainbowColors[8]);
    EXPECT_EQ(rainbow.GetCurrentColor(color, 0.3f), 0xFF123456u);
    rainbow.ScaleAlphas(0.5f);
    EXPECT_EQ(rainbow.GetColorAt(color, 0.0f), 0x7F500000u);

    YSolidGraphBrush solid(0xFF102030u, 0xFF102030u);
    EXPECT_TRUE(solid.GetFlag());
    solid.ScaleAlphas(3.0f);
    EXPECT_EQ(solid.GetColorAt(color, 0.7f), 0xFF102030u);
    EXPECT_FALSE(YSolidGraphBrush(1u, 2u).GetFlag());
    EXPECT_EQ(YSolidGraphBrush(1u, 2u).GetCurrentColor(color, 0.0f), 2u);
}

TEST_F(YSpectrumCurveGraphTest, TheCurveColourIsTheOwnColourOrTheStylesScaledByTheAlphaFactor)
{
    struct Case
    {
        uint32_t own;
        float factor;
        uint32_t expected;
    };
    // Style colour 1 of the test style is opaque white.
    const Case cases[] = {{0xFF112233u, 0.75f, 0xBF112233u},
                          {0x80112233u, 1.0f, 0x80112233u},
                          {0x00112233u, 0.5f, 0x7FFFFFFFu},
                          {0x00112233u, 0.0f, 0x01FFFFFFu}};
    for (const Case& c : cases)
    {
        item.color = c.own;
        item.alphaFactor = c.factor;
        EXPECT_EQ(item.ComputeCurveColor(drawer), c.expected) << std::hex << c.own;
    }
}

} // namespace spectrum_curve_graph_test
} // namespace corvale
