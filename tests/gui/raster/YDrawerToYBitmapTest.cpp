/*
 * Draws onto small bitmaps and checks the pixels against a copy taken beforehand, against a second
 * way of drawing, or against values worked out by hand. One helper issues a broad run of calls and
 * is shared by the tests for refused modes, a missing target and an empty clip, where nothing may
 * be drawn. The clip and the two current points are kept in the target bitmap while the line run
 * count is asked of the drawer, so the tests look at both objects. Rectangles include their right
 * and bottom edges throughout, which the expected numbers depend on.
 */
#include "gui/YBlendMode.h"
#include "gui/YFakeFontFace.h"
#include "gui/YRasterTestSupport.h"
#include "core/YException.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/raster/YBitmapScaling.h"
#include "gui/raster/YBitmapStretchBlt.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace corvale
{
namespace
{

using test::FillRasterPattern;
using test::RasterPixel;

// Calls every drawing operation of the drawer once with the blend mode, over sources that would
// draw something.
void DrawerCallEveryOperation(YDrawerToYBitmap& drawer, int32_t mode)
{
    // With inclusive edges the area {0, 0, 3, 3} used by the stretches below covers all 16 pixels
    // of this source.
    YBitmap source(4, 4);
    FillRasterPattern(source, 3);
    YAlphaMask mask;
    mask.SetSize(4, 4);
    mask.Fill(200);
    auto font = test::MakeFakeFont();
    const uint32_t color = RasterPixel(10, 200, 30, 180);
    const YPen pen{color, 1, mode};
    YRect rect{1, 1, 6, 6};
    drawer.PatBlt(rect, source, YRect{0, 0, 1, 1}, 200, mode);
    drawer.BitBlt(rect, source, YPoint{0, 0}, 200, mode);
    drawer.AlphaMask(rect, mask, YPoint{0, 0}, color, mode);
    drawer.AlignedTextOut(*font, rect, YString("Ab"), 0, color, mode);
    drawer.Line(YPoint{0, 0}, YPoint{7, 5}, pen);
    drawer.LineToF(YPointF{0.5, 0}, YPointF{7, 6.5}, pen);
    // The first LineTo of a run only stores its point, so a second one is needed before anything
    // can be drawn.
    drawer.LineTo(YPoint{1, 1}, pen);
    drawer.LineTo(YPoint{6, 2}, pen);
    // The run is already open, so even this first LineToF draws, starting from the target's float
    // current point, which the LineTo calls do not set.
    drawer.LineToF(YPointF{1.5, 1}, pen);
    drawer.LineToF(YPointF{6, 5.5}, pen);
    // Closes the run so that a later LineTo on the same drawer starts by storing again instead of
    // joining on to this one.
    drawer.EndLineTo();
    drawer.Rectangle(rect, color, mode);
    drawer.FillRectangle(rect, color, mode);
    drawer.FillRectangleGradient(rect, color, RasterPixel(1, 2, 3, 90), 1, mode);
    drawer.RoundRectangle(rect, 2, color, mode);
    drawer.FillRoundRectangle(rect, 2, color, mode);
    drawer.Circle(YPoint{4, 4}, 3, color, mode);
    drawer.FillCircle(YPoint{4, 4}, 3, color, mode);
    const YPoint corners[] = {{1, 0}, {7, 3}, {2, 7}};
    const YPointF cornersF[] = {{1.5, 0}, {7, 3.5}, {2, 7}};
    drawer.FillTriangle(corners[0], corners[1], corners[2], color, mode);
    drawer.FillPolygon(std::span<const YPoint>(corners), color, mode, YPoint{0, 0});
    drawer.FillPolygon(std::span<const YPointF>(cornersF), color, mode, YPoint{0, 0});
    drawer.PolyLine(std::span<const YPoint>(corners), pen, YPoint{0, 0});
    drawer.PolyLineF(std::span<const YPointF>(cornersF), pen, YPoint{0, 0});
    drawer.PaintHorizontalIntervalGraph(cornersF, cornersF, color, mode, YPoint{1, 0});
    drawer.StretchBlt(rect, source, YRect{0, 0, 3, 3}, 200, mode);
    drawer.StretchBltH(rect, source, YRect{0, 0, 3, 3}, 200, mode);
    drawer.StretchBltV(rect, source, YRect{0, 0, 3, 3}, 200, mode);
    drawer.RotatedBlt(rect, source, YRect{0, 0, 3, 3}, 0.5f, 200, mode);
    drawer.StretchBltArc(rect, source, YRect{0, 0, 3, 3}, 0.5, 5.0, 200, mode);
}

// 0 and 27 are the nearest values on either side of the accepted range, and -1 stands for the
// negative ones.
TEST(YDrawerToYBitmapTest, ModesOutsideOneToTwentySixDrawNothing)
{
    for (int32_t mode : {0, 27, -1})
    {
        YBitmap target(8, 8);
        FillRasterPattern(target);
        const YBitmap before(target);
        // Cleared after the pattern is in place, so the check at the end answers for the drawing
        // calls alone: a refused call must not mark the bitmap as changed either.
        target.SetChanged(false);
        YDrawerToYBitmap drawer(&target);
        DrawerCallEveryOperation(drawer, mode);
        test::ExpectSameRaster(target, before, "every operation", 0);
        EXPECT_FALSE(target.IsChanged());
    }
    // A valid mode does draw through the same calls.
    YBitmap target(8, 8);
    FillRasterPattern(target);
    const YBitmap before(target);
    YDrawerToYBitmap drawer(&target);
    DrawerCallEveryOperation(drawer, kBlendAlphaBlend);
    EXPECT_NE(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 64),
              std::vector<uint32_t>(before.GetPixels(), before.GetPixels() + 64));
}

// Only the 28 border pixels of the 8 x 8 target are compared, those outside the clip {1, 1, 6, 6}.
// What lands inside the clip is left open, since several of these shapes do cover it.
TEST(YDrawerToYBitmapTest, RectanglesAtTheThirtyTwoBitLimitsStayInsideTheClip)
{
    constexpr int32_t kLow = INT32_MIN;
    constexpr int32_t kHigh = INT32_MAX;
    // The third rectangle spans 4294967296 columns, one more than an unsigned 32-bit width can
    // hold. The others lie wholly off the target, some of them only one column or one pixel in
    // size, so that steps beyond an edge would pass the end of the integer range.
    const YRect extremes[] = {{kLow, kLow, kLow + 10, kLow + 10},
                              {kHigh - 10, kHigh - 10, kHigh, kHigh},
                              {kLow, kLow, kHigh, kHigh},
                              {kLow, 2, kLow, 5},
                              {kHigh, 2, kHigh, 2},
                              {kLow, kLow, kLow, kLow}};
    YBitmap source(4, 4);
    FillRasterPattern(source, 1);
    for (int32_t mode : {int32_t(kBlendAlphaBlend), int32_t(kBlendCopy), int32_t(kBlendDarken)})
        for (const YRect& rect : extremes)
        {
            YBitmap target(8, 8);
            FillRasterPattern(target);
            YDrawerToYBitmap drawer(&target);
            drawer.SetClipRect(YRect{1, 1, 6, 6});
            const YBitmap before(target);
            const uint32_t color = RasterPixel(1, 2, 3, 200);
            const YPen pen{color, 1, mode};
            drawer.Rectangle(rect, color, mode);
            drawer.FillRectangle(rect, color, mode);
            drawer.RoundRectangle(rect, 3, color, mode);
            // Twice this radius no longer fits in 32 bits, so the radius has to be cut down or
            // widened before it is doubled or added to a corner.
            drawer.RoundRectangle(rect, kHigh, color, mode);
            drawer.PatBlt(rect, source, YRect{0, 0, 3, 3}, 200, mode);
            // The loop's rectangle is const, so BitBlt is given a modifiable copy.
            YRect blit = rect;
            // The source origin lies at opposite ends of the range, so working out source
            // positions in plain 32-bit arithmetic could overflow in either direction.
            drawer.BitBlt(blit, source, YPoint{kLow, kHigh}, 200, mode);
            drawer.Line(YPoint{rect.left, rect.top}, YPoint{rect.right, rect.bottom}, pen);
            // 1e300 cannot be converted to an integer with a defined result, so the line has to be
            // clipped while it is still in floating point.
            drawer.LineToF(YPointF{double(rect.left), double(rect.top)}, YPointF{double(rect.right), 1e300},
                           pen);
            drawer.FillRectangleGradient(rect, color, RasterPixel(9, 9, 9, 9), 1, mode);
            drawer.FillRectangleGradient(rect, color, RasterPixel(9, 9, 9, 9), 0, mode);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    if (x == 0 || y == 0 || x == 7 || y == 7)
                    {
                        // ASSERT_EQ leaves the test body at the first wrong pixel, so one stray
                        // shape gives one message instead of a flood.
                        ASSERT_EQ(target.GetPixels()[x + y * 8], before.GetPixels()[x + y * 8])
                            << x << ", " << y;
                    }
        }
}

TEST(YDrawerToYBitmapTest, WithoutATargetItAnswersSizeZeroAndAnEmptyClipAndDrawsNothing)
{
    YDrawerToYBitmap drawer;
    EXPECT_EQ(drawer.GetWidth(), 0);
    EXPECT_EQ(drawer.GetHeight(), 0);
    // Starts out as a non-empty rectangle, so an empty answer can only come from the call itself.
    YRect clip{1, 2, 3, 4};
    EXPECT_TRUE(drawer.GetClipRect(clip).IsEmpty());
    // Setting a clip with no bitmap to hold it must be harmless.
    drawer.SetClipRect(YRect{0, 0, 9, 9});
    DrawerCallEveryOperation(drawer, kBlendAlphaBlend);
    EXPECT_EQ(drawer.GetLineRunCount(), 0);
}

TEST(YDrawerToYBitmapTest, SetClipRectClampsAndReplaces)
{
    YBitmap target(100, 100);
    YDrawerToYBitmap drawer(&target);
    YRect clip;
    // A 100 pixel wide target has columns 0 to 99, so the right edge 110 is cut to 99 and the left
    // edge -5 is raised to 0.
    drawer.SetClipRect(YRect{-5, -5, 110, 110});
    EXPECT_EQ(drawer.GetClipRect(clip), (YRect{0, 0, 99, 99}));
    drawer.SetClipRect(YRect{50, 50, 200, 200});
    EXPECT_EQ(drawer.GetClipRect(clip), (YRect{50, 50, 99, 99}));
    // Replaced, not intersected: a wider clip widens it again.
    drawer.SetClipRect(YRect{10, 10, 60, 60});
    EXPECT_EQ(drawer.GetClipRect(clip), (YRect{10, 10, 60, 60}));
    // Inverted corners are not ordered: the clip is empty and nothing draws.
    drawer.SetClipRect(YRect{10, 10, 5, 5});
    EXPECT_EQ(drawer.GetClipRect(clip), (YRect{10, 10, 5, 5}));
    FillRasterPattern(target);
    const YBitmap before(target);
    DrawerCallEveryOperation(drawer, kBlendCopy);
    test::ExpectSameRaster(target, before, "empty clip", kBlendCopy);
}

// The rectangle is 25 columns wide and reaches past the target, the clip and the 3 x 3 source, so
// any clipping written back into the caller's variable would show.
TEST(YDrawerToYBitmapTest, CallersRectanglesAreLeftAsTheyWere)
{
    YBitmap target(8, 8);
    YBitmap source(3, 3);
    YAlphaMask mask;
    mask.SetSize(3, 3);
    mask.Fill(255);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{2, 2, 5, 5});
    YRect rect{-4, -4, 20, 20};
    drawer.BitBlt(rect, source, YPoint{0, 0}, 255, kBlendAlphaBlend);
    EXPECT_EQ(rect, (YRect{-4, -4, 20, 20}));
    drawer.AlphaMask(rect, mask, YPoint{0, 0}, 0xFF000000u, kBlendAlphaBlend);
    EXPECT_EQ(rect, (YRect{-4, -4, 20, 20}));
    drawer.BitBlt(rect, source, YPoint{0, 0}, 255, kBlendCopy);
    EXPECT_EQ(rect, (YRect{-4, -4, 20, 20}));
}

// The sampling stretch of every mode, as the drawer ran it for every size before unscaled
// stretches became blits.
void SamplingStretch(YBitmap& target, int32_t mode, YRect rect, const YBitmap& source, const YRect& area,
                     const uint32_t& color)
{
    const float x0 = float(area.left), y0 = float(area.top), x1 = float(area.right), y1 = float(area.bottom);
    // Copy goes to a worker of its own that takes the colour by pointer, so it is dealt with
    // before the switch over the generated workers.
    if (mode == kBlendCopy)
    {
        StretchCopy(target, rect, source, x0, y0, x1, y1, &color, 1);
        return;
    }
    switch (mode)
    {
#define CORVALE_SAMPLING_STRETCH_CASE(value, name)                                                           \
    case value:                                                                                              \
        StretchBlt_##name(target, rect, source, x0, y0, x1, y1, color, 1);                                  \
        break;
        // Expands the macro once for each value and name in the mode list, which gives one case
        // per mode calling StretchBlt_ followed by that name. A mode added to the list is picked
        // up here, but the loop in the test stops at 26.
        CORVALE_BLEND_MODES(CORVALE_SAMPLING_STRETCH_CASE)
#undef CORVALE_SAMPLING_STRETCH_CASE
    default:
        break;
    }
}

TEST(YDrawerToYBitmapTest, AStretchToTheSourcesOwnSizeDrawsWhatTheSamplingStretchDraws)
{
    YBitmap source(23, 17);
    FillRasterPattern(source, 7);
    // Destination and area must be the same size in each case, or the stretch is no longer
    // unscaled. In the second case columns 5 to 14 and 6 to 15 are both 10 wide, and rows 3 to 10
    // and 4 to 11 are both 8 high.
    struct Case
    {
        YRect destination;
        YRect area;
        YRect clip;
        uint8_t alpha;
    };
    // Whole and part sources, destinations reaching past the target and its clip, global alphas.
    const Case cases[] = {{{0, 0, 22, 16}, {0, 0, 22, 16}, {0, 0, 31, 23}, 255},
                          {{5, 3, 14, 10}, {6, 4, 15, 11}, {7, 0, 12, 23}, 200},
                          {{-6, -2, 16, 14}, {0, 0, 22, 16}, {0, 0, 31, 23}, 128},
                          {{20, 15, 42, 31}, {0, 0, 22, 16}, {2, 2, 29, 20}, 255},
                          {{3, 3, 3, 3}, {22, 16, 22, 16}, {0, 0, 31, 23}, 90}};
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " destination " << c.destination.left << ","
                                            << c.destination.top);
            YBitmap drawn(32, 24);
            FillRasterPattern(drawn, 11);
            // Copied before either side draws, so both start from the same pixels.
            YBitmap expected(drawn);
            YDrawerToYBitmap drawer(&drawn);
            drawer.SetClipRect(c.clip);
            drawer.StretchBlt(c.destination, source, c.area, c.alpha, mode);
            // The workers are called without a drawer, so the clip is set on the bitmap directly.
            expected.SetClipRect(c.clip);
            // The workers take a colour where the drawer takes an alpha, so the alpha goes into
            // the top byte above white: 200 is 0xC8 and gives 0xC8FFFFFF.
            const uint32_t color = (uint32_t(c.alpha) << 24) | 0x00FFFFFFu;
            SamplingStretch(expected, mode, c.destination, source, c.area, color);
            test::ExpectSameRaster(drawn, expected, "unscaled stretch", mode);
        }
    }
}

// A face whose glyphs cannot be made: the text worker throws from inside the layout.
template <typename Failure> class YDrawerFailingFace : public test::YFakeFontFace
{
public:
    YDrawerFailingFace() : YFakeFontFace(8, 2, 5, 3) {}

protected:
    // The exception type is a template parameter so that one face can throw the framework's own
    // exception and another a standard one.
    void LoadGlyph(char16_t, YGlyph&) override { throw Failure("no glyph"); }
};

TEST(YDrawerToYBitmapTest, GuardKeepsEveryExceptionInsideTheCall)
{
    YBitmap target(16, 16);
    FillRasterPattern(target);
    const YBitmap before(target);
    YDrawerToYBitmap drawer(&target);
    YFont framework;
    framework.AttachFace(std::make_unique<YDrawerFailingFace<YException>>());
    YFont other;
    other.AttachFace(std::make_unique<YDrawerFailingFace<std::runtime_error>>());
    // The failure is reported only through the return value 0, as no exception reaches the caller.
    EXPECT_EQ(drawer.AlignedTextOut(framework, YRect{0, 0, 15, 15}, YString("A"), 0, 0xFF000000u, 1), 0);
    EXPECT_EQ(drawer.AlignedTextOut(other, YRect{0, 0, 15, 15}, YString("A"), 0, 0xFF000000u, 1), 0);
    test::ExpectSameRaster(target, before, "failed text", 1);
    // The drawer goes on drawing afterwards.
    drawer.FillRectangle(YRect{0, 0, 0, 0}, 0xFF0000FFu, kBlendCopy);
    // With inclusive edges {0, 0, 0, 0} is one pixel, the one at index 0.
    EXPECT_EQ(target.GetPixels()[0], 0xFF0000FFu);
}

// LineTo and LineToF share one run count, but each has its own current point in the target, so
// mixing them in a run does not join the lines up.
TEST(YDrawerToYBitmapTest, LineRunsStoreTheFirstPointAndCountEveryCall)
{
    YBitmap target(12, 12);
    target.Fill(0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    const YPen pen{0xFFFFFFFFu, 5, kBlendCopy};
    // Both current points start at (0, 0).
    EXPECT_EQ(target.currentPoint, (YPoint{0, 0}));
    EXPECT_EQ(target.currentPointF, (YPointF{0, 0}));

    drawer.LineTo(YPoint{5, 5}, YPen{pen.color, 1, 0}); // first call: stored, mode not looked at
    EXPECT_EQ(drawer.GetLineRunCount(), 1);
    EXPECT_EQ(target.currentPoint, (YPoint{5, 5}));
    EXPECT_EQ(target.GetPixels()[5 + 5 * 12], 0xFF000000u);

    drawer.LineTo(YPoint{8, 5}, YPen{pen.color, 1, 27}); // mode 27: counted, point stays
    // The call counts although its mode is refused. As the point stays at (5, 5), the line drawn
    // further down still starts there.
    EXPECT_EQ(drawer.GetLineRunCount(), 2);
    EXPECT_EQ(target.currentPoint, (YPoint{5, 5}));
    drawer.LineTo(YPoint{5, 5}, pen); // equal point: counted, nothing drawn
    EXPECT_EQ(drawer.GetLineRunCount(), 3);
    EXPECT_EQ(target.GetPixels()[5 + 5 * 12], 0xFF000000u);
    drawer.LineTo(YPoint{8, 5}, pen);
    EXPECT_EQ(target.currentPoint, (YPoint{8, 5}));
    for (int32_t x = 5; x <= 8; ++x)
        EXPECT_EQ(target.GetPixels()[x + 5 * 12], 0xFFFFFFFFu);

    // A LineToF in the same run draws from the float current point, which nothing set: (0, 0).
    drawer.LineToF(YPointF{0, 3}, pen);
    EXPECT_EQ(target.currentPointF, (YPointF{0, 3}));
    // The line from (0, 0) to (0, 3) passes through (0, 1). Had it started at the integer point
    // (8, 5), this pixel would have stayed black.
    EXPECT_EQ(target.GetPixels()[0 + 1 * 12], 0xFFFFFFFFu);
    EXPECT_EQ(drawer.GetLineRunCount(), 5);

    drawer.EndLineTo();
    EXPECT_EQ(drawer.GetLineRunCount(), 0);
    drawer.LineToF(YPointF{11, 11}, pen); // a new run only stores
    EXPECT_EQ(target.GetPixels()[11 + 11 * 12], 0xFF000000u);
    // Doubles near 11 are about 2e-15 apart, so this y really differs from 11 and it is the
    // tolerance, not rounding, that drops the line.
    drawer.LineToF(YPointF{11, 11 + 1e-11}, pen); // within 1e-10: nothing drawn, point stays
    EXPECT_EQ(target.currentPointF, (YPointF{11, 11}));
    EXPECT_EQ(drawer.GetLineRunCount(), 2);
}

TEST(YDrawerToYBitmapTest, GradientOrdersItsCornersAndStepsByColumn)
{
    YBitmap target(4, 2);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    const uint32_t first = RasterPixel(0, 0, 0, 255);
    const uint32_t second = RasterPixel(255, 255, 255, 255);
    // The corners are given in reverse and become {0, 0, 2, 1}. The colours are not swapped with
    // them: the first one still belongs to the left column.
    drawer.FillRectangleGradient(YRect{2, 1, 0, 0}, first, second, 1, kBlendCopy);
    EXPECT_EQ(target.GetPixels()[0], first);
    EXPECT_EQ(target.GetPixels()[1],
              RasterPixel(126, 126, 126, 254)); // t = 127: (255 x 127) >> 8, alpha 255 x 255 >> 8
    // The end column holds the given colour exactly. The mixing formula alone would give (255 x
    // 255) >> 8 = 254 here.
    EXPECT_EQ(target.GetPixels()[2], second);
    EXPECT_EQ(target.GetPixels()[3], 0u);
    // Index 4 + 2 is column 2 of the second row, which shows that the fill reaches both rows.
    EXPECT_EQ(target.GetPixels()[4 + 2], second);

    // Two equal opaque colours in AlphaBlend: only the end columns take the Copy path; the middle
    // one carries each byte one lower (alpha 254), is mixed with weight 254 and keeps the alpha.
    YBitmap equal(3, 1);
    // The odd alpha 7 tells the two paths apart: the end columns replace it with 255, while the
    // mixed column keeps it.
    equal.Fill(RasterPixel(0, 0, 0, 7));
    YDrawerToYBitmap equalDrawer(&equal);
    const uint32_t grey = RasterPixel(100, 100, 100, 255);
    equalDrawer.FillRectangleGradient(YRect{0, 0, 2, 0}, grey, grey, 1, kBlendAlphaBlend);
    EXPECT_EQ(equal.GetPixels()[0], grey);
    // The 99 comes from (100 x 255) >> 8 in the gradient step, and the black background adds
    // nothing to the mix.
    EXPECT_EQ(equal.GetPixels()[1], RasterPixel(98, 98, 98, 7)); // (99 x 254) >> 8
    EXPECT_EQ(equal.GetPixels()[2], grey);
}

} // namespace
} // namespace corvale
