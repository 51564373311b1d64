/*
 * Tests the waveform item by filling a sample with a known shape, painting it over black and
 * looking at which rows, columns or colours come out. The plot is normally 80 rows high, so with
 * the full amplitude window a level a lies near row 40 - 40a: +0.5 at 20, -0.5 at 60. Painting
 * renders a bitmap when the view or size has changed and otherwise reuses the last one, so the
 * tests that change a colour call UpdateMapping before they paint.
 */
#include "gui/graphs/YWaveformGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "audiofiles/YSampleBuffer.h"
#include "dsp/colors/YColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace corvale
{
namespace waveform_graph_test
{

constexpr int32_t kWidth = 100;
constexpr int32_t kHeight = 80;

// The waveform item in a 100 x 80 plot, painted over black.
class YWaveformGraphTest : public test::YGraphItemFixture
{
protected:
    YWaveformGraphTest() : YGraphItemFixture(kWidth, kHeight) {}

    // length frames per channel, frame i of channel c = shape(c, i).
    template <typename Shape>
    void MakeSample(int32_t channels, int32_t length, Shape shape)
    {
        sample.Allocate(channels, length);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < length; ++i)
                sample.GetChannel(c)[i] = float(shape(c, i));
    }
    void Paint() { PaintItem(graph); }
    // The rows in which any pixel was painted.
    std::set<int32_t> PaintedRows() const
    {
        // The set is ordered, so begin() is the topmost painted row and rbegin() the lowest; a
        // blank picture gives an empty set, which has neither.
        std::set<int32_t> rows;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (At(x, y) != kBackground)
                    rows.insert(y);
        return rows;
    }

    YSampleBuffer sample;
    YWaveformGraph graph;
};

TEST_F(YWaveformGraphTest, TheFrameRangeIsTheViewsTimeWindowTruncatedAndHeldInsideTheSample)
{
    struct Case
    {
        int32_t length;
        double start, end;
        int32_t first, last;
    };
    // Positions are multiplied by the length and cut off: 0.15 * 10 = 1.5 gives 1, and 0.99 * 10 =
    // 9.9 gives 9. The end 1.0 would be frame 48000 and is held to 47999, the last one; an empty
    // sample gives 0 and 0.
    for (const Case c : {Case{48000, 0.25, 0.5, 12000, 24000}, Case{48000, 0.0, 1.0, 0, 47999},
                         Case{10, 0.05, 0.5, 0, 5}, Case{10, 0.15, 0.99, 1, 9}, Case{0, 0.0, 1.0, 0, 0}})
    {
        // Starting at -1, which no case expects, shows that both results are written even for an
        // empty sample.
        int32_t first = -1;
        int32_t last = -1;
        YWaveformGraph::GetFrameRange(c.length, c.start, c.end, first, last);
        EXPECT_EQ(first, c.first) << c.length << " " << c.start;
        EXPECT_EQ(last, c.last) << c.length << " " << c.end;
    }
}

TEST_F(YWaveformGraphTest, AViewShowsOnlyItsFramesAndItsAmplitudeWindow)
{
    // A ramp from -1 to 1 over 48,000 frames: frames 12,000 to 24,000 run from -0.5 to 0.
    MakeSample(1, 48000, [](int32_t, int32_t i) { return -1.0 + 2.0 * i / 48000.0; });
    graph.SetSample(&sample);
    editor->AddGraph(&graph, false);

    Paint();
    std::set<int32_t> rows = PaintedRows();
    EXPECT_EQ(*rows.begin(), 0);
    EXPECT_EQ(*rows.rbegin(), kHeight - 1);

    // Amplitude 0 maps to row 40, -0.5 to row 60.
    editor->SetView(0.25, 0.5, 0.0, 1.0);
    Paint();
    rows = PaintedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 39);
    EXPECT_LE(*rows.rbegin(), 61);
    EXPECT_GE(*rows.rbegin(), 59);

    // The amplitude window zooms into the upper half: -0.5 .. 0 now lies below the plot but for
    // the bottom row it touches.
    editor->SetView(0.25, 0.5, 0.5, 1.0);
    Paint();
    rows = PaintedRows();
    EXPECT_TRUE(rows.empty() || *rows.begin() >= kHeight - 2);
}

TEST_F(YWaveformGraphTest, TheBitmapHasOnePixelPerPlotPixelAndCoversOnlyThePlot)
{
    // Axis lines keep margins of 5 pixels around the plot.
    editor->flags = graph_editor_flags::kAxisLines;
    // The margins take effect when the plot is worked out again: 100 x 80 less 5 on each side
    // leaves 90 x 70.
    editor->UpdatePlotArea();
    const YRect plot = editor->plotRect;
    ASSERT_EQ(plot, (YRect{5, 5, kWidth - 6, kHeight - 6}));
    // Neighbouring frames jump between the extremes, and 4000 frames over 90 columns put about 44
    // in each, so a column holds both 1 and -1.
    MakeSample(1, 4000, [](int32_t, int32_t i) { return i % 2 == 0 ? 1.0 : -1.0; });
    graph.SetSample(&sample);
    editor->AddGraph(&graph, false);
    Paint();
    EXPECT_EQ(graph.GetBitmap().GetWidth(), plot.right - plot.left + 1);
    EXPECT_EQ(graph.GetBitmap().GetHeight(), plot.bottom - plot.top + 1);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom;
            if (!inside)
            {
                ASSERT_EQ(At(x, y), kBackground) << x << ", " << y;
            }
        }
    // A full-scale square wave fills every column from top to bottom.
    EXPECT_NE(At(plot.left, plot.top), kBackground);
    EXPECT_NE(At(plot.right, plot.bottom), kBackground);
}

TEST_F(YWaveformGraphTest, TheThreadedRendererGetsTheViewsFrames)
{
    // Silence but for a loud tone in frames 12,000 to 24,000; silence renders transparent.
    MakeSample(1, 48000, [](int32_t, int32_t i) { return i >= 12000 && i <= 24000 ? 0.8 * std::sin(i * 0.2) : 0.0; });
    graph.SetSample(&sample);
    graph.waveFlags |= YWaveformGraph::kWaveThreaded;
    editor->AddGraph(&graph, false);
    const auto paintedColumns = [&] {
        int32_t columns = 0;
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y)
                if (At(x, y) != kBackground)
                {
                    ++columns;
                    break;
                }
        return columns;
    };
    // These are the loud frames: 120 per column, nearly four periods of sin(0.2 i), so no column
    // is silent. Rendering the whole sample instead would paint only about a quarter of the
    // columns.
    editor->SetView(0.25, 0.5, 0.0, 1.0);
    Paint();
    EXPECT_EQ(paintedColumns(), kWidth);
    // The view now starts at frame 28,800, past the tone, so nothing may be painted.
    editor->SetView(0.6, 1.0, 0.0, 1.0);
    Paint();
    EXPECT_EQ(paintedColumns(), 0);
}

TEST_F(YWaveformGraphTest, EvenChannelsAreRedAndOddOnesHue96InTheStyleColourAndAnOwnColourTurnsBy40)
{
    // Left at +0.5 (row 20), right at -0.5 (row 60).
    MakeSample(2, 2000, [](int32_t c, int32_t) { return c == 0 ? 0.5 : -0.5; });
    graph.SetSample(&sample);
    editor->AddGraph(&graph, false);
    // Blending over black scales red, green and blue alike, so the hue survives the item's alpha.
    // Brightness does not, which is why saturation and value are checked on the result of
    // GetChannelColors instead of on a pixel.
    const auto hueAt = [&](int32_t y) {
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(At(kWidth / 2, y), h, s, v);
        return int32_t(h);
    };
    for (const uint32_t styleColor : {0xFFFFFFFFu, 0xFF101010u})
    {
        style.colors[1] = styleColor;
        // Makes the new style colour reach the bitmap; a plain paint could blit the one rendered
        // in the old colour.
        graph.UpdateMapping(*editor);
        Paint();
        EXPECT_NEAR(hueAt(20), 0, 2);
        EXPECT_NEAR(hueAt(60), 96, 2);
        // Painted with the item's alpha (0.75) over black.
        uint32_t even = 0, odd = 0;
        YWaveformGraph::GetChannelColors(styleColor & 0x00FFFFFFu, false, even, odd);
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(odd, h, s, v);
        EXPECT_EQ(s, 255);
        EXPECT_EQ(v, styleColor == 0xFFFFFFFFu ? 255 : 64) << "a dark style colour is brightened to 64";
    }

    graph.color = 0xFF2040C0u;
    graph.UpdateMapping(*editor);
    Paint();
    uint8_t h0 = 0, s0 = 0, v0 = 0, h1 = 0, s1 = 0, v1 = 0;
    RGBToHSV(0xFF2040C0u, h0, s0, v0);
    EXPECT_NEAR(hueAt(20), h0, 2);
    // Hues run over 256 steps and wrap around. This colour's hue is about 162, so the odd channel
    // lands near 202.
    EXPECT_NEAR(hueAt(60), (h0 + 40) % 256, 2);
    uint32_t even = 0, odd = 0;
    YWaveformGraph::GetChannelColors(0x802040C0u, true, even, odd);
    EXPECT_EQ(even, 0xFF2040C0u) << "alpha forced to 255";
    RGBToHSV(odd, h1, s1, v1);
    EXPECT_NEAR(s1, s0, 2);
    EXPECT_NEAR(v1, v0, 2);
}

TEST_F(YWaveformGraphTest, ABitmapIsRenderedOnlyAfterAViewOrSizeChange)
{
    MakeSample(1, 4000, [](int32_t, int32_t) { return 0.5; });
    graph.SetSample(&sample);
    editor->AddGraph(&graph, false);
    Paint();
    const std::set<int32_t> before = PaintedRows();

    // New samples behind the item's back: a plain repaint blits the old bitmap.
    for (int32_t i = 0; i < 4000; ++i)
        sample.GetChannel(0)[i] = -0.5f;
    // The new level belongs at row 60, so unchanged rows near 20 prove that the samples were not
    // read again.
    Paint();
    EXPECT_EQ(PaintedRows(), before);

    // A plot of another size renders again.
    editor->plotRect.bottom -= 1;
    Paint();
    EXPECT_EQ(graph.GetBitmap().GetHeight(), kHeight - 1);
    EXPECT_NE(PaintedRows(), before);

    // So does a view change.
    for (int32_t i = 0; i < 4000; ++i)
        sample.GetChannel(0)[i] = 0.5f;
    // The samples are back at 0.5, so a new render gives the first picture again, while the old
    // bitmap would still show -0.5.
    editor->SetView(0.0, 1.0, 0.0, 1.0);
    Paint();
    EXPECT_EQ(PaintedRows(), before);
}

TEST_F(YWaveformGraphTest, AMissingSampleChannelOrPlotLeavesAnEmptyBitmapAndPaintsNothing)
{
    MakeSample(1, 1000, [](int32_t, int32_t) { return 0.25; });
    editor->AddGraph(&graph, false);
    Paint();
    EXPECT_TRUE(PaintedRows().empty()) << "no sample";

    graph.SetSample(&sample);
    graph.channel = 1;
    Paint();
    EXPECT_TRUE(graph.GetBitmap().IsEmpty()) << "channel 1 of a mono sample";
    EXPECT_TRUE(PaintedRows().empty());
    graph.channel = 0;
    // With neither the view nor the size changed, the empty bitmap could be kept, so the update
    // asks for a new render.
    graph.UpdateMapping(*editor);
    Paint();
    EXPECT_FALSE(PaintedRows().empty());

    // A plot without columns (or rows) has nothing to render into: no exception leaves the paint.
    for (const YRect plot : {YRect{0, 0, -1, kHeight - 1}, YRect{0, 10, kWidth - 1, 9}})
    {
        // Inclusive edges make these plots empty: right = -1 gives -1 - 0 + 1 = 0 columns, and
        // bottom 9 with top 10 gives 0 rows.
        editor->plotRect = plot;
        EXPECT_NO_THROW(Paint());
        EXPECT_TRUE(graph.GetBitmap().IsEmpty());
        EXPECT_TRUE(PaintedRows().empty());
    }
}

TEST_F(YWaveformGraphTest, TheLengthLabelIsSecondsAndMillisecondsInTheOpaqueItemColour)
{
    struct Case
    {
        int32_t length;
        double rate;
        const char* text;
    };
    // Seconds are not split into minutes: 8640000 / 48000 is 180.000. Digits past the milliseconds
    // fall away, as in 100 / 48000 = 0.00208, and a length and rate of 0 give an empty text.
    for (const Case c : {Case{44100, 44100.0, "1.000"}, Case{100, 48000.0, "0.002"},
                         Case{8640000, 48000.0, "180.000"}, Case{1234, 1000.0, "1.234"}, Case{0, 0.0, ""}})
        EXPECT_EQ(YWaveformGraph::FormatLength(c.length, c.rate), YString(c.text)) << c.length;

    test::YGraphTestFont label;
    if (!label.loaded)
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    style.font = &label.font;
    style.colors[1] = 0xFF20C040u;
    // An empty sample draws no waveform, only its label.
    sample.Allocate(1, 0);
    graph.SetSample(&sample);
    graph.waveFlags |= YWaveformGraph::kWaveTimeLabel;
    editor->AddGraph(&graph, false);
    Paint();
    // The font is a local of this test, so the style lets go of it before the test ends.
    style.font = nullptr;
    int32_t exact = 0;
    // Stays at kWidth if nothing is painted, which would pass the alignment check; the count above
    // zero is what proves that a label is there.
    int32_t leftmost = kWidth;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (At(x, y) != kBackground)
            {
                exact += At(x, y) == 0xFF20C040u ? 1 : 0;
                leftmost = std::min(leftmost, x);
            }
    EXPECT_GT(exact, 0) << "full-coverage pixels carry the item colour at alpha 255, not 0.75";
    EXPECT_GT(leftmost, kWidth / 2) << "right-aligned";
}

} // namespace waveform_graph_test
} // namespace corvale
