#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_window_drag_test
{

namespace cf = control_flags;

// The fixture's 400 x 300 window at (100, 100), open, resizable both ways and movable, with the
// default grip width of 24.
class YControlWindowDragTest : public test::YControlBehaviourFixture
{
protected:
    YControlWindowDragTest()
    {
        window->position = YPoint{100, 100};
        window->SetFlag(cf::kResizableX, true);
        window->SetFlag(cf::kResizableY, true);
        window->SetFlag(cf::kMovable, true);
        window->baseDrag = true;
        OpenWindow();
        window->size = YSize{400, 300};
        fake->Window(window).rectangle = YRect{100, 100, 499, 399};
    }
};

TEST_F(YControlWindowDragTest, GripRulesAlongEdgesAndAtCorners)
{
    struct Case
    {
        YPoint point;
        int32_t borders;
    };
    const Case cases[] = {
        {{395, 100}, 2},  // 5 inside the right edge: the edge grip is 6
        {{390, 100}, 0},  // 10 inside: not a border
        {{380, 280}, 10}, // under 24 from right and bottom: the corner
        {{376, 280}, 8},  // exactly 24 from the right edge: bottom only
        {{2, 100}, 1},
        {{200, 2}, 4},
        {{200, 150}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(window->HitTestBorder(c.point), c.borders);
    }
    void* custom = nullptr;
    EXPECT_EQ(window->GetCursor(YPoint{380, 280}, custom), 10);
    EXPECT_EQ(window->GetCursor(YPoint{395, 100}, custom), 12);
    EXPECT_EQ(window->GetCursor(YPoint{200, 298}, custom), 11);

    // A fixed origin has no left or top border; a control under a border takes the press; a
    // maximised or collapsed window has no borders.
    window->SetFlag(cf::kFixedOrigin, true);
    EXPECT_EQ(window->HitTestBorder(YPoint{2, 100}), 0);
    EXPECT_EQ(window->HitTestBorder(YPoint{200, 2}), 0);
    window->SetFlag(cf::kFixedOrigin, false);
    test::YLoggingControl* edge = Child(window, "edge", {390, 0, 399, 299});
    edge->SetFlag(cf::kSizePassSetsSize, false);
    window->LayoutWindow();
    EXPECT_EQ(window->HitTestBorder(YPoint{395, 100}), 0);
    delete edge;
    fake->Window(window).maximized = true;
    EXPECT_EQ(window->HitTestBorder(YPoint{395, 100}), 0);
    fake->Window(window).maximized = false;
    window->SetFlag(cf::kResizableX, false);
    window->SetFlag(cf::kResizableY, false);
    EXPECT_EQ(window->HitTestBorder(YPoint{395, 100}), 0);
}

TEST_F(YControlWindowDragTest, APressOnTheBodyMovesTheWindowUntilTheRelease)
{
    fake->screenPointer = YPoint{300, 250};
    Send(YControlEvent::kLeftDown, YPoint{200, 150});
    EXPECT_TRUE(window->HasFlag(cf::kMoving));
    fake->screenPointer = YPoint{520, 330};
    EXPECT_EQ(Send(YControlEvent::kMouseMove, YPoint{420, 230}), 0); // handled in the preview
    EXPECT_EQ(fake->Window(window).rectangle.left, 320);
    EXPECT_EQ(fake->Window(window).rectangle.top, 180);
    Send(YControlEvent::kLeftUp, YPoint{420, 230});
    EXPECT_FALSE(window->HasFlag(cf::kMoving));
    EXPECT_FALSE(window->HasFlag(cf::kWindowDragCapture));
    EXPECT_EQ(fake->captures.back(), std::make_pair(static_cast<YControl*>(window), false));

    // Fixed origin, maximised and caption-only windows do not move from a body press.
    for (const auto set : {cf::kFixedOrigin, cf::kMovesOnlyByCaption})
    {
        window->SetFlag(set, true);
        Send(YControlEvent::kLeftDown, YPoint{200, 150});
        EXPECT_FALSE(window->HasFlag(cf::kMoving));
        Send(YControlEvent::kLeftUp, YPoint{200, 150});
        window->SetFlag(set, false);
    }
    fake->Window(window).maximized = true;
    Send(YControlEvent::kLeftDown, YPoint{200, 150});
    EXPECT_FALSE(window->HasFlag(cf::kMoving));
}

TEST_F(YControlWindowDragTest, ALeftBorderResizeStopsAtTheMinimum)
{
    window->minimalSize = YSize{150, 100};
    Send(YControlEvent::kLeftDown, YPoint{2, 150});
    EXPECT_EQ(window->resizeBorders, 1);
    Send(YControlEvent::kMouseMove, YPoint{-48, 150});
    EXPECT_EQ(window->position.x, 52); // the left edge follows the pointer
    EXPECT_EQ(window->size.width, 448);
    Send(YControlEvent::kLeftUp, YPoint{400, 150});
    EXPECT_EQ(window->position.x, 350);
    EXPECT_EQ(window->size.width, 150);
    EXPECT_EQ(window->size.height, 300);
    EXPECT_EQ(window->resizeBorders, 0);
    EXPECT_EQ(fake->Window(window).rectangle.left, 350);
    EXPECT_GT(fake->repaintNowCalls, 0);
}

} // namespace control_window_drag_test
} // namespace corvale
