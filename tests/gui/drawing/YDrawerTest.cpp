/*
 * Runs drawing calls through a recording drawer that logs each forwarded call as text, then
 * compares the log, the clip and the rectangles handed back. The tests follow one path: a paint
 * context asks its style, an offset drawer moves coordinates and passes them to its delegate, and
 * aligned text and clip scopes work on top of a drawer. Rectangles have inclusive edges, so a 20
 * by 20 drawer spans 0 to 19. The log grows with every call, so tests that index into it first
 * clear it or start with a fresh drawer.
 */
#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyle.h"
#include "gui/drawing/YOffsetDrawer.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

using test::YRecordingDrawer;

// A style that answers every question with the arguments it was given, so the paint context's
// forwarding can be read back.
class YEchoStyle : public test::YTestStyle
{
public:
    // Starts at a value no test asks for, so a font request that never reaches the style cannot
    // pass as index 0 or 3.
    int32_t lastFontIndex = -100;
    YControl* lastControl = nullptr;
    uint8_t lastState = 0;

    YStyle* GetStyleForWindow(YControl*) override { return this; }
    YAlphaMask* GetStdIcon(int32_t, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(int32_t index, YControl* control, uint8_t state) override
    {
        lastFontIndex = index;
        lastControl = control;
        lastState = state;
        return nullptr;
    }
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t state) override
    {
        // Packs both arguments into one number: index 2 in state 4 gives 0x204, so a lost or
        // swapped argument shows in the result.
        return color = uint32_t(index) * 0x100u + state;
    }
    uint32_t GetWindowTint() override { return 0; }
    uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl*, uint8_t state) override
    {
        return color = source + state;
    }
    int32_t GetMetric(int32_t index) override { return index * 10; }
    uint8_t GetControlKindFlag(int32_t) override { return 0; }
    // The factor differs from the one in ScaleSize, so a context that mixes up the two calls is
    // caught: 7 becomes 14 here and 21 there.
    int32_t ScaleValue(int32_t pixels) override { return pixels * 2; }
    int32_t ScaleSize(int32_t pixels) override { return pixels * 3; }
    double GetScaleFactor() override { return 2.0; }
};

TEST(YDrawerTest, PaintContextAsksItsStyleWithControlAndState)
{
    YEchoStyle style;
    YRecordingDrawer context;
    context.paintContext = true;
    context.style = &style;
    context.state = 4;

    // Without a control, font -1 is the style's font 0.
    context.GetFont(-1);
    EXPECT_EQ(style.lastFontIndex, 0);
    EXPECT_EQ(style.lastState, 4);

    context.control = reinterpret_cast<YControl*>(&style); // any non-null control will do
    // Once a control is set, font -1 stands for the control's own font index, so the style must
    // now be asked for 3 instead of 0.
    context.controlFontIndex = 3;
    context.GetFont(-1);
    EXPECT_EQ(style.lastFontIndex, 3);
    EXPECT_EQ(style.lastControl, context.control);

    uint32_t color = 0;
    EXPECT_EQ(context.GetColor(color, 2), 0x204u);
    color = 0x10;
    EXPECT_EQ(context.ApplyStateToColor(color, color), 0x14u); // the out value may be the source
    EXPECT_EQ(context.GetMetric(5), 50);
    EXPECT_EQ(context.ScaleValue(7), 14);
    EXPECT_EQ(context.ScaleSize(7), 21);
    context.SetState(9);
    uint8_t state = 0;
    EXPECT_EQ(context.GetState(state), 9);

    // A drawer that is not a context asks its delegate; one without either answers neutrally.
    YOffsetDrawer offset(context, YPoint{1, 1});
    // The question takes two hops, from the offset drawer to the context and on to the style,
    // which answers 2 * 10.
    EXPECT_EQ(offset.GetMetric(2), 20);
    YRecordingDrawer lonely;
    EXPECT_EQ(lonely.GetFont(1), nullptr);
    EXPECT_EQ(lonely.ScaleValue(7), 7);
}

TEST(YDrawerTest, BaseBodiesCopyTheDestinationAndRoundHalvesToEven)
{
    YRecordingDrawer drawer(20, 20);
    YBitmap bitmap(4, 4);
    // Not const on purpose: the blit writes the part inside the drawer back into this rectangle,
    // while the const one below has to stay as it was.
    YRect cut{-5, -5, 50, 50};
    drawer.BitBlt(cut, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(cut, (YRect{0, 0, 19, 19}));
    const YRect kept{-5, -5, 50, 50};
    drawer.BitBlt(kept, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(kept, (YRect{-5, -5, 50, 50}));

    drawer.calls.clear();
    // All four edges lie on a half. Rounding to even gives 10 and 20, where rounding halves up
    // would give 11 for the first.
    drawer.StretchBlt(YRectF{10.5, 10.5, 20.5, 20.5}, bitmap, YRect{0, 0, 3, 3}, 255, 1);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0], "StretchBlt(10,10,20,20)(0,0,3,3)");
}

TEST(YOffsetDrawerTest, SizeFollowsTheDelegateUnlessFixed)
{
    YRecordingDrawer delegate(100, 50);
    YOffsetDrawer loose(delegate, YPoint{-10, -20});
    // The size is the delegate's minus the offset: 100 - (-10) = 110 and 50 - (-20) = 70.
    EXPECT_EQ(loose.GetWidth(), 110);
    EXPECT_EQ(loose.GetHeight(), 70);
    YOffsetDrawer fixed(delegate, YPoint{-10, -20}, 30, 40);
    EXPECT_EQ(fixed.GetWidth(), 30);
    EXPECT_EQ(fixed.GetHeight(), 40);
}

TEST(YOffsetDrawerTest, MovesCoordinatesButNotPointLists)
{
    YRecordingDrawer delegate(100, 50);
    YOffsetDrawer drawer(delegate, YPoint{5, 7});
    drawer.SetClipRect(YRect{0, 0, 9, 9});
    // Setting the clip adds the offset (9 + 5 = 14, 9 + 7 = 16), and reading it back subtracts it,
    // so a caller stays in its own coordinates.
    EXPECT_EQ(delegate.clip, (YRect{5, 7, 14, 16}));
    YRect back;
    EXPECT_EQ(drawer.GetClipRect(back), (YRect{0, 0, 9, 9}));

    delegate.calls.clear();
    const YPoint points[] = {{1, 2}, {3, 4}};
    YOffsetDrawer polygonDrawer(delegate, YPoint{3, 4});
    // The points go through untouched and only the separate offset moves, (1,1) + (3,4) = (4,5).
    // Moving the points as well would shift the polygon twice.
    polygonDrawer.FillPolygon(std::span<const YPoint>(points), 0xFF000000u, 1, YPoint{1, 1});
    polygonDrawer.FillRectangle(YRect{0, 0, 1, 1}, 0xFF000000u, 1);
    polygonDrawer.Line(YPoint{0, 0}, YPoint{1, 1}, YPen{});
    polygonDrawer.SetPixel(YPoint{2, 2}, 0xFF112233u);
    ASSERT_EQ(delegate.calls.size(), 4u);
    EXPECT_EQ(delegate.calls[0], "FillPolygon(1,2)(3,4)FF000000+(4,5)");
    EXPECT_EQ(delegate.calls[1], "Fill(3,4,4,5)FF000000");
    EXPECT_EQ(delegate.calls[2], "Line(3,4)(4,5)");
    EXPECT_EQ(delegate.calls[3], "SetPixel(5,6)FF112233");
}

TEST(YOffsetDrawerTest, CuttingBlitsGiveBackTheMovedRectangleNotTheCut)
{
    YRecordingDrawer delegate(20, 20);
    YOffsetDrawer drawer(delegate, YPoint{5, 5});
    YBitmap bitmap(4, 4);
    YRect destination{0, 0, 30, 30};
    drawer.BitBlt(destination, bitmap, YPoint{1, 2}, 255, 1);
    // The delegate is only 20 wide, so a cut rectangle would end at 19. The caller gets the moved
    // one in the delegate's coordinates, and the source point (1,2) is not moved.
    EXPECT_EQ(destination, (YRect{5, 5, 35, 35}));
    EXPECT_EQ(delegate.calls.back(), "BitBlt(5,5,35,35)(1,2)");
}

TEST(YDrawerAlignedTextTest, MovesTheRectangleAndDrawsTheContrastShadow)
{
    struct Case
    {
        int32_t lineHeight;
        uint8_t kind;
        // The shadow inverts the colour part, 0x102030 to 0xEFDFCF, and its alpha falls with the
        // kind: 129 * 128 / 256 is 64 after truncation, or 0x40.
        uint32_t color;
        const char* shadow; // null: no shadow call
    };
    // The second and third rows each change one field of the first: kind 0 or a line height of 10
    // is enough to drop the shadow.
    const Case cases[] = {
        {12, 255, 0xFFFFFFFFu, "Text(6,8,105,27)FF000000/1"},
        {12, 0, 0xFFFFFFFFu, nullptr},
        {10, 255, 0xFFFFFFFFu, nullptr},
        // d = 129 x 128 gives a shadow of alpha 64 in the inverted colour.
        {12, 128, 0x80102030u, "Text(6,8,105,27)40EFDFCF/1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lineHeight * 1000 + c.kind);
        auto font = test::MakeFakeFont(c.lineHeight - 2, 2);
        YRecordingDrawer drawer;
        // The origin is added to the caller's rectangle, which is passed by reference and comes
        // back moved: 0,0,99,19 becomes 5,7,104,26.
        drawer.origin = YPoint{5, 7};
        drawer.kindFlag = c.kind;
        YRect rect{0, 0, 99, 19};
        const uint32_t color = c.color;
        EXPECT_EQ(drawer.AlignedTextOut(*font, rect, YString("Hi"), uint8_t(1), &color, 1), 7);
        EXPECT_EQ(rect, (YRect{5, 7, 104, 26}));
        ASSERT_EQ(drawer.calls.size(), c.shadow != nullptr ? 2u : 1u);
        if (c.shadow != nullptr)
        {
            // The shadow comes first, one pixel right and down of the text, so that the text is
            // painted over it.
            EXPECT_EQ(drawer.calls[0], c.shadow);
        }
        EXPECT_EQ(drawer.calls.back(), "Text(5,7,104,26)" + test::ColorText(c.color) + "/1");
    }
}

TEST(YDrawerAlignedTextTest, TransparentTextOrNoFaceDrawsNothing)
{
    YRecordingDrawer drawer;
    auto font = test::MakeFakeFont();
    YRect rect{0, 0, 9, 9};
    const uint32_t clear = 0x00FFFFFFu;
    EXPECT_EQ(drawer.AlignedTextOut(*font, rect, YString("x"), uint8_t(0), &clear, 1), 0);
    // A font without a face is tried with an opaque colour, so that transparency cannot be the
    // reason for the 0.
    YFont empty;
    const uint32_t opaque = 0xFF000000u;
    EXPECT_EQ(drawer.AlignedTextOut(empty, rect, YString("x"), uint8_t(0), &opaque, 1), 0);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(YClipScopeTest, NarrowsAndRestoresOrLeavesAnEmptyClipAlone)
{
    YRecordingDrawer drawer(100, 50);
    {
        YClipScope scope(drawer, YRect{10, 10, 200, 20}, true);
        EXPECT_FALSE(scope.IsEmpty());
        // The requested right edge 200 is cut to the drawer's 99: a scope intersects with the clip
        // in force and cannot widen it.
        EXPECT_EQ(drawer.clip, (YRect{10, 10, 99, 20}));
    }
    EXPECT_EQ(drawer.clip, (YRect{0, 0, 99, 49}));
    drawer.calls.clear();
    {
        YClipScope scope(drawer, YRect{200, 200, 300, 300}, true);
        EXPECT_TRUE(scope.IsEmpty());
    }
    // Checked after the scope has ended, so neither entering nor leaving an empty scope may touch
    // the drawer.
    EXPECT_TRUE(drawer.calls.empty());
}

} // namespace
} // namespace corvale
