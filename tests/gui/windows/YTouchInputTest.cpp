/*
 * Feeds hand-made touch records to HandleTouchRecord and checks which control events come out. The
 * fixture holds the two sides of that call: the window record, whose slots and last press carry
 * state from one touch to the next, and a recording target that stands in for the controls. The
 * order and the times of the Touch calls therefore matter, and a test that plays several rounds
 * calls Reset between them or spaces them out. Expected results are lists of event types, where a
 * contact gives 0 for its press, 9 for a move and 3 for its release.
 */
#include "gui/windows/YTouchInput.h"

#include "core/YException.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace touch_input_test
{

using namespace corvale;

// A window of two controls side by side: x below 500 is the left one, the rest the right one.
// Records every event with its addressee and whether it may be forwarded.
class TouchTestTarget : public YTouchTarget
{
public:
    struct Sent
    {
        YWindowClient* control;
        int32_t type;
        int32_t x, y;
        int32_t touchNumber;
        bool forward;
    };

    YWindowClient* FindTouchControl(YWindowClient*, YPoint point) override { return point.x < 500 ? left : right; }
    int32_t SendTouchEvent(YWindowClient* control, YControlEvent& event, bool forward) override
    {
        EXPECT_FALSE(warping) << "warping stays off while an event is handled";
        // Recorded before either throw below, so a refused event still shows up in the list.
        sent.push_back({control, event.kind, event.position.x, event.position.y, event.touch, forward});
        if (throwYException)
            throw YException(YString::Literal("refused"), kErrorGeneral);
        if (throwOther)
            throw std::runtime_error("broken");
        // A result of 1 tells the caller that the control used the event. The initial usedType of
        // -1 matches none of the expected types, so by default nothing is used.
        return event.kind == usedType ? 1 : 0;
    }
    uint8_t GetTouchKeyState() override { return 0; }
    double GetTouchDistanceScale(YWindowClient*) override { return scale; }
    void WarpToTouch(YWindowClient*, YPoint point) override { warps.push_back(point); }
    bool IsTouchSuppressed() override { return suppressed; }
    void SetTouchWarping(bool allowed) override { warping = allowed; }

    // The controls are two distinct addresses for comparing; nothing here dereferences them.
    YWindowClient* left = reinterpret_cast<YWindowClient*>(uintptr_t(0x100));
    YWindowClient* right = reinterpret_cast<YWindowClient*>(uintptr_t(0x200));
    std::vector<Sent> sent;
    std::vector<YPoint> warps;
    int32_t usedType = -1;
    double scale = 1.0;
    bool suppressed = false;
    bool warping = true;
    bool throwYException = false;
    bool throwOther = false;
};

class YTouchInputTest : public testing::Test
{
protected:
    int32_t Touch(YTouchRecord::Kind kind, int64_t pointer, int32_t x, int32_t y, uint32_t milliseconds,
                  bool inContact = true)
    {
        YTouchRecord touch;
        touch.kind = kind;
        touch.pointer = pointer;
        touch.inContact = inContact;
        touch.position = YPoint{x, y};
        touch.milliseconds = milliseconds;
        return HandleTouchRecord(record, window, touch, target);
    }
    // The touch state of a new window, and no events seen.
    void Reset()
    {
        // A pointer of -1 marks a free slot. The target's warps, usedType, scale and flags are
        // left as they are, so a test that changes those has to set them again itself.
        for (int32_t slot = 0; slot < YNativeWindow::kTouchSlots; ++slot)
        {
            record.touchPointers[slot] = -1;
            record.touchControls[slot] = nullptr;
        }
        record.lastTouchPosition = YPoint();
        record.lastTouchMilliseconds = 0;
        record.lastTouchPointer = -1;
        record.twoFingerPress = false;
        target.sent.clear();
    }
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> types;
        for (const auto& sent : target.sent)
            types.push_back(sent.type);
        return types;
    }

    using Kind = YTouchRecord::Kind;
    YNativeWindow record{1.0};
    YWindowClient* window = reinterpret_cast<YWindowClient*>(uintptr_t(0x10));
    TouchTestTarget target;
};

TEST_F(YTouchInputTest, AContactPressesMovesAndReleasesTheControlItLandedOn)
{
    EXPECT_EQ(Touch(Kind::Down, 7, 100, 50, 1000), 0);
    // A fresh lookup at x 700 would give the right control, so the left one in every event shows
    // that the control is chosen at the press and kept in the slot.
    Touch(Kind::Update, 7, 700, 60, 1010); // moves stay with the pressed control
    Touch(Kind::Up, 7, 700, 60, 1020);
    EXPECT_EQ(Types(), (std::vector<int32_t>{0, 9, 3}));
    for (const auto& sent : target.sent)
    {
        EXPECT_EQ(sent.control, target.left);
        EXPECT_EQ(sent.touchNumber, 1);
        EXPECT_TRUE(sent.forward);
    }
    // One warp for three records: the press moves the pointer, the later move and the release do
    // not.
    ASSERT_EQ(target.warps.size(), 1u);
    EXPECT_EQ(target.warps[0], (YPoint{100, 50}));
    EXPECT_TRUE(target.warping);
    EXPECT_EQ(record.touchPointers[0], -1);
}

TEST_F(YTouchInputTest, ADoubleTapIsADoubleClickAndAUsedOneSendsNoPress)
{
    for (const bool used : {false, true})
    {
        SCOPED_TRACE(used);
        // The second round starts again at 5000, before the last times of the first round, so the
        // remembered press must be cleared.
        Reset();
        target.usedType = used ? 6 : -1;
        Touch(Kind::Down, 1, 100, 100, 5000);
        Touch(Kind::Up, 1, 100, 100, 5050);
        // 399 ms after the first press and 10 by 8 pixels away, this still counts as a double tap.
        // Type 6 is sent first, and the ordinary press 0 follows when the control did not use it.
        Touch(Kind::Down, 2, 110, 108, 5399);
        Touch(Kind::Up, 2, 110, 108, 5420);
        EXPECT_EQ(Types(), used ? (std::vector<int32_t>{0, 3, 6, 3}) : (std::vector<int32_t>{0, 3, 6, 0, 3}));
        // The double tap cleared the last press: a third tap is an ordinary press.
        target.sent.clear();
        Touch(Kind::Down, 3, 110, 108, 5450);
        Touch(Kind::Up, 3, 110, 108, 5460);
        EXPECT_EQ(Types(), (std::vector<int32_t>{0, 3}));
    }
}

TEST_F(YTouchInputTest, TapsTooLateOrTooFarApartStayTwoPresses)
{
    struct Case
    {
        uint32_t second;
        int32_t x;
        double scale;
        std::vector<int32_t> expected;
    };
    // The limits themselves are outside: 1400 - 1000 = 400 ms is too late where 399 ms passes in
    // the test above, and 16 pixels is too far at scale 1.0. At scale 1.5 the distance limit grows
    // to 16 * 1.5 = 24.
    const Case cases[] = {
        {1400, 100, 1.0, {0, 3, 0, 3}}, // 400 ms
        {1100, 116, 1.0, {0, 3, 0, 3}}, // 16 pixels
        {1100, 116, 1.5, {0, 3, 6, 0, 3}}, // 16 pixels inside the scaled 24
    };
    for (const Case& c : cases)
    {
        Reset();
        target.scale = c.scale;
        Touch(Kind::Down, 1, 100, 100, 1000);
        Touch(Kind::Up, 1, 100, 100, 1010);
        Touch(Kind::Down, 2, c.x, 100, c.second);
        Touch(Kind::Up, 2, c.x, 100, c.second + 10);
        EXPECT_EQ(Types(), c.expected) << c.second << " " << c.x;
    }
}

TEST_F(YTouchInputTest, ASecondFingerBesideAFirstIsARightClickAtTheFirstFingersPoint)
{
    Touch(Kind::Down, 1, 100, 100, 1000);
    // 150 ms after the first press, the second finger takes the left press back with a release (3)
    // and sends a right press (1). The right release (4) comes when the first finger lifts.
    EXPECT_EQ(Touch(Kind::Down, 2, 200, 150, 1150), 1);
    Touch(Kind::Update, 2, 210, 150, 1160); // the second finger's moves and release send nothing
    Touch(Kind::Up, 1, 100, 100, 1200);
    Touch(Kind::Up, 2, 210, 150, 1210);
    EXPECT_EQ(Types(), (std::vector<int32_t>{0, 3, 1, 4}));
    ASSERT_EQ(target.sent.size(), 4u);
    // Indexes 1 and 2 are the two events caused by the second finger. It landed at (200, 150), yet
    // both carry the first finger's point.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(target.sent[i].x, 100);
        EXPECT_EQ(target.sent[i].y, 100);
        EXPECT_FALSE(target.sent[i].forward);
    }
    EXPECT_EQ(target.sent[2].touchNumber, 2);
    // Only the first finger of a single contact moves the pointer.
    EXPECT_EQ(target.warps.size(), 1u);
}

TEST_F(YTouchInputTest, ALateSecondFingerIsAnOrdinaryPressThatIsNotForwarded)
{
    Touch(Kind::Down, 1, 100, 100, 1000);
    // 300 ms is too late for a right click, so the finger presses the control under its own
    // position, here the right one.
    Touch(Kind::Down, 2, 700, 100, 1300);
    ASSERT_EQ(target.sent.size(), 2u);
    EXPECT_EQ(target.sent[1].type, 0);
    EXPECT_EQ(target.sent[1].control, target.right);
    EXPECT_EQ(target.sent[1].touchNumber, 2);
    EXPECT_FALSE(target.sent[1].forward);
}

TEST_F(YTouchInputTest, ASixteenthContactStartsTheTableAfresh)
{
    // The contacts stay down and fill the slots. They come 500 ms apart, so none pairs with the
    // one before it as a double tap or a right click.
    for (int64_t pointer = 0; pointer < 15; ++pointer)
        Touch(Kind::Down, 100 + pointer, int32_t(pointer) * 30, 0, uint32_t(1000 + pointer * 500));
    // With no slot free, the table is emptied and this contact takes slot 0. The touch number is
    // the slot plus one, so the next contact gets 2.
    Touch(Kind::Down, 200, 10, 0, 20000);
    EXPECT_EQ(record.touchPointers[0], 200);
    for (int32_t slot = 1; slot < YNativeWindow::kTouchSlots; ++slot)
        EXPECT_EQ(record.touchPointers[slot], -1);
    EXPECT_EQ(target.sent.back().touchNumber, 1);
    Touch(Kind::Down, 201, 10, 0, 21000);
    EXPECT_EQ(target.sent.back().touchNumber, 2);
}

TEST_F(YTouchInputTest, HoveringPensSuppressedClicksAndExceptionsChangeNothing)
{
    EXPECT_EQ(Touch(Kind::Down, 5, 10, 10, 1000, false), 0);
    EXPECT_EQ(Touch(Kind::Update, 5, 10, 10, 1010, false), 0);
    EXPECT_EQ(Touch(Kind::Up, 5, 10, 10, 1020, false), 0);
    target.suppressed = true;
    EXPECT_EQ(Touch(Kind::Down, 6, 10, 10, 1030), 0);
    EXPECT_TRUE(target.sent.empty());
    for (const int64_t pointer : record.touchPointers)
        EXPECT_EQ(pointer, -1);

    target.suppressed = false;
    // The press would count as used and answer 1 if the handler returned, so the 0 below comes
    // from the exception.
    target.usedType = 0;
    for (const bool yException : {true, false})
    {
        target.throwYException = yException;
        target.throwOther = !yException;
        EXPECT_EQ(Touch(Kind::Down, 7, 10, 10, uint32_t(yException ? 3000 : 6000)), 0);
        EXPECT_TRUE(target.warping) << "warping is back on after an exception";
        // The throw flags are still set, so an exception must not escape from the release either.
        Touch(Kind::Up, 7, 10, 10, 7000);
    }
}

} // namespace touch_input_test
