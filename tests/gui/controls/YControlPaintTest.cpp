#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace corvale
{
namespace control_paint_test
{

namespace cf = control_flags;
using test::YLoggingControl;

// Paints each control with its colorize colour (opaque) and logs which controls painted with
// which clip (control coordinates), and which Paint ran.
class PaintLogStyle : public test::YTestStyle
{
public:
    bool PaintControl(YControl* control, YDrawer& drawer) override
    {
        YRect clip;
        drawer.GetClipRect(clip);
        painted.push_back(std::make_pair(control, clip));
        uint8_t state = 0;
        states[control] = drawer.GetState(state);
        const YSize size = control->GetEffectiveSize();
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, control->colorize | 0xFF000000u, 1);
        if (brighten)
            control->SetFlag(cf::kBackgroundBrightPaint, true);
        return true;
    }
    void PreparePaint(YControl* control) override { control->SetFlag(cf::kBackgroundBright, brightOnPrepare); }
    // The focus mark: the control's rectangle widened by 2, framed one pixel wide in magenta.
    void PaintFocusMark(YControl*, YDrawer& drawer, const YRect& rect) override
    {
        drawer.Rectangle(YRect{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2}, kMarkColor, 1);
    }
    int32_t GetFocusMarkExtent() override { return 2; }
    static constexpr uint32_t kMarkColor = 0xFFFF00FFu;
    std::vector<std::pair<YControl*, YRect>> painted;
    // The state byte each control's drawer carried.
    std::map<YControl*, uint8_t> states;
    bool brighten = false;
    bool brightOnPrepare = false;
};

class ContentControl : public YLoggingControl
{
public:
    using YLoggingControl::YLoggingControl;
    void Paint(YDrawer&) override { ++contentPaints; }
    int32_t contentPaints = 0;
};

class YControlPaintTest : public test::YControlBehaviourFixture
{
protected:
    YControlPaintTest()
    {
        window->windowLook = &paintStyle;
        window->colorize = 0x000010;
        a = Add("a", {10, 10, 49, 29}, 0x0000A0);
        b = Add("b", {60, 10, 99, 29}, 0x0000B0);
        inner = new ContentControl(b, "inner", &log);
        inner->position = YPoint{5, 5};
        inner->size = YSize{10, 10};
        inner->colorize = 0x0000C0;
        bitmap.SetSize(400, 300);
        bitmap.Fill(0xFF000000u);
        fake->drawers[window] = &drawer;
    }
    ~YControlPaintTest() override { CloseWindow(); }
    ContentControl* Add(const char* name, YRect rect, uint32_t color)
    {
        auto* control = new ContentControl(window, name, &log);
        control->position = YPoint{rect.left, rect.top};
        control->size = YSize{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        control->colorize = color;
        return control;
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return bitmap.GetPixels()[x + y * bitmap.GetWidth()] & 0xFFFFFFu; }
    // The painted controls in order, cleared for the next paint.
    std::vector<YControl*> Paint()
    {
        paintStyle.painted.clear();
        window->PerformPaintDispatch();
        std::vector<YControl*> order;
        for (const auto& [control, clip] : paintStyle.painted)
            order.push_back(control);
        return order;
    }

    PaintLogStyle paintStyle;
    ContentControl* a = nullptr;
    ContentControl* b = nullptr;
    ContentControl* inner = nullptr;
    YBitmap bitmap;
    YDrawerToYBitmap drawer{&bitmap};
};

TEST_F(YControlPaintTest, FullRepaintPaintsEveryVisibleControlAndInvalidatesTheWholeWindow)
{
    OpenWindow(false);
    fake->invalidations.clear();
    a->InvalidateRect(YRect{0, 0, 1, 1});
    YControl::GetRepaintLock().Lock(true, true, false);
    EXPECT_TRUE(window->nativeInvalidFlag);
    YControl::GetRepaintLock().Unlock(true);
    Tick();
    ASSERT_EQ(fake->invalidations.size(), 1u);
    EXPECT_EQ(fake->invalidations[0].rectangle, (YRect{0, 0, 400, 300})); // last column and row included
    Tick();
    EXPECT_EQ(fake->invalidations.size(), 1u);

    b->SetFlag(cf::kEnabled, false);
    a->SetFocus();
    EXPECT_EQ(Paint(), (std::vector<YControl*>{window, a, b, inner}));
    // Each drawer carries its control's state: enabled in the tree (1), focused (2).
    EXPECT_EQ(paintStyle.states[a], 3);
    EXPECT_EQ(paintStyle.states[b], 0);
    EXPECT_EQ(paintStyle.states[inner], 0);
    // Backgrounds at their places: parents first, children over them.
    EXPECT_EQ(Pixel(5, 5), 0x000010u);
    EXPECT_EQ(Pixel(10, 10), 0x0000A0u);
    EXPECT_EQ(Pixel(49, 29), 0x0000A0u);
    EXPECT_EQ(Pixel(50, 29), 0x000010u);
    EXPECT_EQ(Pixel(60, 10), 0x0000B0u);
    EXPECT_EQ(Pixel(65, 15), 0x0000C0u);
    EXPECT_EQ(Pixel(74, 24), 0x0000C0u);
    EXPECT_EQ(Pixel(75, 25), 0x0000B0u);
    EXPECT_EQ(a->contentPaints, 1);
}

TEST_F(YControlPaintTest, PartialModeRepaintsOnlyTheDirtyControlsClippedToTheirRectangles)
{
    OpenWindow(true);
    Paint(); // the layout left everything dirty
    Tick();
    fake->invalidations.clear();

    // Outside the visible rectangle: nothing added, nothing pending.
    a->InvalidateRect(YRect{100, 100, 120, 120});
    EXPECT_FALSE(a->dirtyFlag);
    EXPECT_FALSE(window->nativeInvalidFlag);

    // Two disjoint requests before a tick: one native invalidation of their bounding rectangle.
    a->InvalidateRect(YRect{0, 0, 4, 4});
    inner->InvalidateRect(YRect{0, 0, 1, 1});
    Tick();
    ASSERT_EQ(fake->invalidations.size(), 1u);
    EXPECT_EQ(fake->invalidations[0].rectangle, (YRect{10, 10, 67, 17})); // exclusive right and bottom

    bitmap.Fill(0xFF000000u);
    const std::vector<YControl*> order = Paint();
    // The window's dirty rectangle is the union (10, 10)-(66, 16); every control under it
    // repaints its part of it, children over parents.
    EXPECT_EQ(order, (std::vector<YControl*>{window, a, b, inner}));
    EXPECT_EQ(paintStyle.painted[0].second, (YRect{10, 10, 66, 16}));
    EXPECT_EQ(paintStyle.painted[1].second, (YRect{0, 0, 39, 6}));
    EXPECT_EQ(paintStyle.painted[2].second, (YRect{0, 0, 6, 6}));
    EXPECT_EQ(paintStyle.painted[3].second, (YRect{0, 0, 1, 1}));
    EXPECT_EQ(Pixel(10, 10), 0x0000A0u);
    EXPECT_EQ(Pixel(15, 16), 0x0000A0u);
    EXPECT_EQ(Pixel(15, 17), 0x000000u); // outside the dirty region: untouched
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
    EXPECT_EQ(Pixel(66, 16), 0x0000C0u);
    // Nothing dirty: nothing paints.
    EXPECT_TRUE(Paint().empty());
}

// The focus mark shows once the keyboard moves the focus (Tab): the window repaints the mark's
// area, paints the mark after its controls, around the focused one, takes it along with the focus
// and drops it at the next press.
TEST_F(YControlPaintTest, TheFocusMarkFollowsKeyboardNavigationAndGoesWithAPress)
{
    a->SetFlag(cf::kTabStop, true);
    b->SetFlag(cf::kTabStop, true);
    OpenWindow(true);
    a->SetFocus();
    Paint();
    Tick();
    EXPECT_EQ(Pixel(8, 20), 0x000010u);
    fake->invalidations.clear();
    const uint32_t mark = PaintLogStyle::kMarkColor & 0xFFFFFFu;

    // Tab takes the focus on to b, (60, 10)-(99, 29): its mark asks for (58, 8)-(101, 31).
    Send(YControlEvent::kKeyDown, {}, virtual_keys::kTab);
    ASSERT_TRUE(b->IsFocused());
    EXPECT_TRUE(window->focusMarkShown);
    Tick();
    ASSERT_FALSE(fake->invalidations.empty());
    const YRect& asked = fake->invalidations.back().rectangle;
    EXPECT_LE(asked.left, 58);
    EXPECT_LE(asked.top, 8);
    EXPECT_GE(asked.right, 102);
    EXPECT_GE(asked.bottom, 32);
    Paint();
    EXPECT_EQ(Pixel(58, 20), mark);
    EXPECT_EQ(Pixel(101, 20), mark);
    EXPECT_EQ(Pixel(60, 20), 0x0000B0u); // the control itself is left alone
    EXPECT_EQ(Pixel(8, 20), 0x000010u);

    // Back to a (Shift+Tab): the mark goes along, b's repainted without it.
    Send(YControlEvent::kKeyDown, {}, virtual_keys::kTab, YControlEvent::kShiftKey);
    ASSERT_TRUE(a->IsFocused());
    Tick();
    Paint();
    EXPECT_EQ(Pixel(58, 20), 0x000010u);
    EXPECT_EQ(Pixel(8, 20), mark);

    Send(YControlEvent::kLeftDown, {200, 200});
    Send(YControlEvent::kLeftUp, {200, 200});
    EXPECT_FALSE(window->focusMarkShown);
    Tick();
    Paint();
    EXPECT_EQ(Pixel(8, 20), 0x000010u);
}

TEST_F(YControlPaintTest, HiddenSizelessAndCollapsedControls)
{
    OpenWindow(true);
    Paint();
    b->InvalidateRect(YRect{0, 0, 39, 19});
    inner->InvalidateRect(YRect{0, 0, 1, 1});
    b->SetFlag(cf::kVisible, false); // hidden after the requests
    std::vector<YControl*> order = Paint();
    EXPECT_EQ(order, (std::vector<YControl*>{window}));
    EXPECT_FALSE(b->dirtyFlag);
    EXPECT_TRUE(inner->dirtyFlag); // not visited

    // A collapsed control paints its background at its collapsed height, but not its contents.
    b->SetFlag(cf::kVisible, true);
    window->SetFlag(cf::kFullRepaint, true);
    a->collapsedSize = YSize{40, 5};
    a->collapsed.value = 1;
    EXPECT_EQ(a->GetEffectiveSize(), (YSize{40, 5}));
    a->contentPaints = 0;
    Paint();
    EXPECT_EQ(a->contentPaints, 0);
    EXPECT_EQ(b->contentPaints, 2);
}

TEST_F(YControlPaintTest, TheBrightnessFlagCopySurvivesThePaint)
{
    OpenWindow(false);
    paintStyle.brightOnPrepare = false;
    paintStyle.brighten = true;
    Paint();
    EXPECT_TRUE(a->HasFlag(cf::kBackgroundBright));
    paintStyle.brighten = false;
    Paint(); // the copy equals the prepared flag when painting starts
    EXPECT_FALSE(a->HasFlag(cf::kBackgroundBright));
}

TEST_F(YControlPaintTest, RequestsFromTwoThreadsBetweenTicksGiveOneNativeInvalidation)
{
    OpenWindow(true);
    Paint();
    Tick();
    fake->invalidations.clear();
    std::thread other([this] {
        for (int i = 0; i < 100; ++i)
            inner->InvalidateRect(YRect{0, 0, 1, 1});
    });
    for (int i = 0; i < 100; ++i)
        a->InvalidateRect(YRect{0, 0, 1, 1});
    other.join();
    // The other thread only queued the control; the tick invalidates it on the GUI thread.
    EXPECT_FALSE(inner->dirtyFlag);
    Tick();
    ASSERT_EQ(fake->invalidations.size(), 1u);
    EXPECT_EQ(fake->invalidations[0].rectangle, (YRect{10, 10, 75, 25}));
    EXPECT_TRUE(inner->dirtyFlag);
    Tick();
    EXPECT_EQ(fake->invalidations.size(), 1u);
}

TEST_F(YControlPaintTest, RequestsBeforeTheLayoutAreDropped)
{
    window->SetFlag(cf::kNativeWindow, true);
    window->windowPainter = new YWindowPainter();
    a->InvalidateRect(YRect{0, 0, 4, 4});
    EXPECT_FALSE(window->nativeInvalidFlag);
    window->UpdateWindowNow();
    EXPECT_EQ(fake->repaintNowCalls, 0);
    OpenWindow(true);
    window->UpdateWindowNow();
    EXPECT_EQ(fake->repaintNowCalls, 1);
}

} // namespace control_paint_test
} // namespace corvale
