#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/lists/YOrderControl.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YToggleParameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace corvale
{
namespace order_control_test
{

using test::YControlBehaviourFixture;

constexpr int32_t kKeyLeft = 0x25;
constexpr int32_t kKeyRight = 0x27;

// Counts the events it is subscribed to.
struct Counter : YEventSubscriber
{
    void OnEvent(const YControlNotifyPayload&) { ++count; }
    void OnGesture(const YControlGesturePayload& payload) { gestures.push_back(payload.gesture); }
    int count = 0;
    std::vector<int32_t> gestures;
};

// Three opaque items (red, green, blue) in a 101 x 20 row at (10, 10) of the window, bound to a
// number property as its order value.
class YOrderControlTest : public YControlBehaviourFixture
{
protected:
    YOrderControlTest()
    {
        control = new YOrderControl(window, YString("Order"), &value);
        control->position = YPoint{10, 10};
        control->size = YSize{101, 20};
        control->SetFlag(control_flags::kSizePassSetsSize, false);
        control->AddItem(YSharedCaption("A", 0), 0xFFFF0000u);
        control->AddItem(YSharedCaption("B", 0), 0xFF00FF00u);
        control->AddItem(YSharedCaption("C", 0), 0xFF0000FFu);
        control->GetOrder().SetCount(3);
        control->ReadValue();
        control->onChange.Subscribe(&changes, &Counter::OnEvent);
        control->onOrderChanged.Subscribe(&moves, &Counter::OnEvent);
        control->onEditGesture.Subscribe(&moves, &Counter::OnGesture);
        OpenWindow();
    }
    ~YOrderControlTest() override { CloseWindow(); }

    // The control's local point in window coordinates.
    YPoint At(int32_t x, int32_t y) const { return YPoint{control->windowOrigin.x + x, control->windowOrigin.y + y}; }
    std::vector<int32_t> Order() { return {control->GetOrder().order, control->GetOrder().order + 3}; }
    void PaintInto(YBitmap& bitmap)
    {
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(control, &bitmap);
        control->Paint(drawer);
    }
    static uint32_t Pixel(const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; }

    YNumberProperty value;
    YOrderControl* control = nullptr;
    Counter changes;
    Counter moves;
};

TEST_F(YOrderControlTest, ItemsShareTheRowBetweenGapsAndTheCurrentOneIsFramed)
{
    // 101 pixels less two gaps of 2 give 97: shares 32, 32 and 33.
    YBitmap bitmap(101, 20);
    PaintInto(bitmap);
    EXPECT_EQ(control->GetItem(0).rect, (YRect{0, 0, 31, 19}));
    EXPECT_EQ(control->GetItem(1).rect, (YRect{34, 0, 65, 19}));
    EXPECT_EQ(control->GetItem(2).rect, (YRect{68, 0, 100, 19}));
    for (const int32_t gapX : {32, 33, 66, 67})
        EXPECT_EQ(Pixel(bitmap, gapX, 10), 0xFF000000u) << gapX;
    // Fills at alpha (255 + 1) * 160 / 256 = 160 over black.
    EXPECT_NEAR(double((Pixel(bitmap, 50, 10) >> 8) & 0xFF), 160.0, 1.0);
    EXPECT_NEAR(double(Pixel(bitmap, 84, 10) & 0xFF), 160.0, 1.0);
    // The current item (position 0, red) has a 4-pixel frame, its value brought down by 60.
    EXPECT_EQ(Pixel(bitmap, 0, 10), 0xFFC30000u);
    EXPECT_EQ(Pixel(bitmap, 3, 10), 0xFFC30000u);
    EXPECT_NEAR(double((Pixel(bitmap, 10, 10) >> 16) & 0xFF), 160.0, 1.0);

    // Painting follows the value: index 4 is the order 1, 2, 0.
    value.SetNormalized(4.0 / 479001599.0);
    PaintInto(bitmap);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(control->GetItem(1).rect, (YRect{0, 0, 31, 19}));
    EXPECT_EQ(control->GetItem(0).rect, (YRect{68, 0, 100, 19}));
}

TEST_F(YOrderControlTest, DraggingTheFirstItemOverTheThirdStoresIndexFour)
{
    Send(YControlEvent::kLeftDown, At(10, 10), 0, YControlEvent::kLeftButton);
    EXPECT_TRUE(control->IsDragging());
    EXPECT_EQ(control->GetDragCoordinate(), 0);
    Send(YControlEvent::kMouseMove, At(80, 10), 0, YControlEvent::kLeftButton);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(control->GetOrder().index, 4);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 4.0 / 479001599.0);
    EXPECT_EQ(control->GetCurrentPosition(), 2);
    EXPECT_EQ(moves.count, 1);
    // The grabbed item's start follows the pointer by the grab offset (pressed 10 into it).
    EXPECT_EQ(control->GetDragCoordinate(), 70);

    // Painted while dragging, the grabbed item is pulled back inside the client rectangle.
    YBitmap bitmap(101, 20);
    PaintInto(bitmap);
    EXPECT_EQ(Pixel(bitmap, 100, 10), 0xFFC30000u);

    Send(YControlEvent::kMouseMove, At(85, 10), 0, YControlEvent::kLeftButton); // same position
    EXPECT_EQ(moves.count, 1);
    EXPECT_EQ(moves.gestures, std::vector<int32_t>{YValueControl::kGestureBegin});
    Send(YControlEvent::kLeftUp, At(85, 10));
    EXPECT_FALSE(control->IsDragging());
    EXPECT_EQ(moves.gestures, (std::vector<int32_t>{YValueControl::kGestureBegin, YValueControl::kGestureEnd}));
    // A move without the button does nothing.
    Send(YControlEvent::kMouseMove, At(5, 10));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 0}));
    // The press hit the current position and the drag selects without notifying.
    Tick();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(YOrderControlTest, ArrowsStepTheCurrentPositionAndAreConsumedAtTheEnds)
{
    struct Step
    {
        int32_t key;
        int32_t position;
    };
    for (const Step step : {Step{kKeyLeft, 0}, Step{kKeyRight, 1}, Step{kKeyRight, 2}, Step{kKeyRight, 2},
                            Step{kKeyLeft, 1}})
    {
        EXPECT_EQ(Send(YControlEvent::kKeyDown, At(1, 1), step.key), 1);
        EXPECT_EQ(control->GetCurrentPosition(), step.position);
    }
    EXPECT_EQ(Send(YControlEvent::kKeyUp, At(1, 1), kKeyRight), 1);
    EXPECT_EQ(changes.count, 0); // deferred
    Tick();
    EXPECT_EQ(changes.count, 3);

    // Bound to another object's variable, the current position reads and writes it (held to the
    // item list on every read).
    int32_t shared = 7;
    control->SelectPosition(YBoundValue<int32_t>::Bind(&shared), false);
    EXPECT_EQ(control->GetCurrentPosition(), 2);
    EXPECT_EQ(shared, 2);
    Send(YControlEvent::kKeyDown, At(1, 1), kKeyLeft);
    EXPECT_EQ(shared, 1);
    control->SelectPosition(1, true); // the same position: nothing posted
    Tick();
    EXPECT_EQ(changes.count, 4);
}

TEST_F(YOrderControlTest, DoubleClicksSwitchItemsThroughTheirEnableParameters)
{
    YToggleParameter enable;
    enable.Write(true);
    control->itemEnableParameters = {nullptr, &enable}; // item 2 lies beyond the array
    control->GetOrder().index = 0;

    // A null entry: the change event, nothing switched.
    Send(YControlEvent::kLeftDoubleClick, At(10, 10), 0, YControlEvent::kLeftButton);
    EXPECT_FALSE(control->IsDragging());
    Tick();
    EXPECT_EQ(changes.count, 1);

    // An item with a parameter switches off and paints at (80 * 255 + 80) / 256 = 80, filled at
    // (80 + 1) * 160 / 256 = 50.
    Send(YControlEvent::kLeftDoubleClick, At(50, 10), 0, YControlEvent::kLeftButton);
    EXPECT_FALSE(enable.IsOn());
    EXPECT_FALSE(control->IsItemEnabled(1));
    Tick();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(control->GetCurrentPosition(), 0); // switched, not pressed
    YBitmap bitmap(101, 20);
    PaintInto(bitmap);
    EXPECT_NEAR(double((Pixel(bitmap, 50, 10) >> 8) & 0xFF), 50.0, 1.0);

    // Beyond the array: a press on it, which selects it and starts a drag.
    Send(YControlEvent::kLeftDoubleClick, At(80, 10), 0, YControlEvent::kLeftButton);
    EXPECT_EQ(control->GetCurrentPosition(), 2);
    EXPECT_TRUE(control->IsDragging());
}

TEST_F(YOrderControlTest, OwnSizeFromTheLargestCaption)
{
    // Characters 5 wide on 10-pixel lines, captions spaced by the metrics 2 across and 3 down:
    // "BBB" measures 19 x 16, the other two 9 x 16.
    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    style.font = font.get();
    control->GetItem(1).caption.SetText(YString("BBB"));
    int32_t width = 0;
    int32_t height = 0;
    control->ComputeOwnSize(width, height);
    // n * (W + 3 * 4) + (n - 1) * 8 across, H + 3 * 4 + 8 down.
    EXPECT_EQ(width, 3 * (19 + 12) + 2 * 8);
    EXPECT_EQ(height, 16 + 20);
    uint8_t axes = 0;
    control->GetResizableAxes(axes);
    EXPECT_EQ(axes, 1);
    control->orderFlags |= YOrderControl::kVertical;
    control->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 19 + 20);
    EXPECT_EQ(height, 3 * (16 + 12) + 2 * 8);
    control->GetResizableAxes(axes);
    EXPECT_EQ(axes, 2);
    style.font = nullptr;
}

} // namespace order_control_test
} // namespace corvale
