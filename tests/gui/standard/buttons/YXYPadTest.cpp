/*
 * Checks an XY pad in two ways: its editing through events and its picture through pixels. The
 * first fixture opens a pad over two numbers in a window, sends events through the window's
 * dispatch or straight to the pad, and logs changes and gestures in one list. The second fixture
 * needs no window: it gives a small pad a client rectangle by hand, paints it into a bitmap and
 * reads single pixels back. In both, the second value grows upwards, against the direction of
 * pixel rows.
 */
#include "gui/standard/buttons/YXYPad.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YNumberProperty.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace xy_pad_test
{

namespace cf = control_flags;
using Ev = YControlEvent;
using virtual_keys::kEscape;
using virtual_keys::kHome;
using virtual_keys::kEnd;
using virtual_keys::kLeft;
using virtual_keys::kUp;

// One fine unit of a [0, 1] number.
constexpr double kFine = 0.00025;

// A pad whose text-entry hook logs the value it was asked for.
class HookedPad : public YXYPad
{
public:
    using YXYPad::YXYPad;
    // No editor opens; the logged flag is false for the X value and true for the Y value.
    void EnterValueAsText(bool second) override { entries.push_back(second); }
    std::vector<bool> entries;
};

// A pad of 300 x 300 at (50, 50) in a 500 x 500 window, over [0, 1] numbers at 0.5 (defaults
// 0.25 and 0.75), logging changes ("c") and gestures ("0", "3").
class XYPadTest : public test::YControlBehaviourFixture
{
protected:
    XYPadTest()
    {
        window->size = YSize{500, 500};
        first.SetDefault(0.25);
        second.SetDefault(0.75);
        // Set after the defaults, and different from both, so a reset to 0.25 and 0.75 can be told
        // from no change.
        first.SetNormalized(0.5);
        second.SetNormalized(0.5);
        pad = new HookedPad(window, YString("Pad"), YString("X"), &first, YString("Y"), &second,
                            YValueControl::kTextEntryAllowed | YValueControl::kInterval, false, 4);
        pad->position = YPoint{50, 50};
        pad->size = YSize{300, 300};
        // Cleared before OpenWindow, since the drag tests divide by a side of exactly 300 pixels.
        pad->SetFlag(cf::kSizePassSetsSize, false);
        pad->onChange.Subscribe(&listener, [this](const YControlNotifyPayload&) { edits.push_back("c"); });
        pad->onEditGesture.Subscribe(&listener, [this](const YControlGesturePayload& payload) {
            edits.push_back(std::to_string(payload.gesture));
        });
        OpenWindow();
    }
    ~XYPadTest() override
    {
        // The settings are shared beyond this fixture, so a case that turned the flag on must not
        // leave it for the next test.
        GetGPUSettings().tabletMode = false;
        CloseWindow();
    }

    void Resize(int32_t side)
    {
        pad->size = YSize{side, side};
        // The layout has to run again for the pad to work with the new size.
        window->LayoutWindow();
    }
    // An event at a point of the pad (local coordinates) through the window's dispatch.
    int32_t At(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t touch = 0)
    {
        YControlEvent event = Event(window, kind, YPoint{50 + x, 50 + y}, 0, modifiers);
        event.touch = touch;
        return window->DispatchEvent(event);
    }
    int32_t Direct(int32_t kind, int32_t x, int32_t y, int32_t key = 0, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        // Bypasses the window's dispatch, so wheel and key tests depend on neither focus nor hit
        // testing.
        YControlEvent event = Event(pad, kind, YPoint{50 + x, 50 + y}, key, modifiers);
        event.wheel = wheel;
        return pad->HandleEvent(event);
    }
    void Reset(double x, double y)
    {
        first.SetNormalized(x);
        second.SetNormalized(y);
        // Cleared last, so the log is empty whatever the two sets may have caused.
        edits.clear();
    }

    YNumberProperty first;
    YNumberProperty second;
    HookedPad* pad = nullptr;
    YEventSubscriber listener;
    std::vector<std::string> edits;
};

TEST_F(XYPadTest, ConstructionSettingsBankColoursAndModes)
{
    EXPECT_EQ(pad->controlType, 5);
    EXPECT_EQ(pad->layoutPlacement, 0);
    EXPECT_TRUE(pad->HasFlag(cf::kLayoutSaveRatioX));
    EXPECT_TRUE(pad->HasFlag(cf::kLayoutSaveRatioY));
    // The constructor was also given kInterval; the pad drops it, as its two values are separate
    // axes and not the limits of a range.
    EXPECT_EQ(pad->valueFlags, YValueControl::kTextEntryAllowed);
    EXPECT_EQ(pad->displayFlags, 0x38);
    EXPECT_EQ(pad->layoutFlags, YXYPad::kAxes | YXYPad::kInvertY);
    EXPECT_EQ(*pad->exponent, 2.0);
    EXPECT_EQ(pad->GetAxisName(false), "X");
    EXPECT_EQ(pad->GetAxisName(true), "Y");
    EXPECT_EQ(pad->GetBankCount(), 4);

    // The same count changes nothing; five banks take the hues 0, 0.2, ... 0.8 and the circle.
    pad->GetBankCaption(0).SetText(YString("A"));
    pad->SetBankCount(4);
    EXPECT_EQ(pad->GetBankCaption(0).GetText(), "A");
    pad->SetBankCount(5);
    EXPECT_EQ(pad->layoutFlags & YXYPad::kCircle, YXYPad::kCircle);
    for (int32_t bank = 0; bank < 5; ++bank)
    {
        // HSVToRGBFloat works on an existing colour, so the opaque alpha is set first. Bank 2 of
        // 5, for example, has the hue 0.4.
        uint32_t expected = 0xFF000000u;
        HSVToRGBFloat(expected, float(bank) / 5.0f, 0.5f, 0.5f);
        EXPECT_EQ(pad->GetBankColor(bank), expected) << bank;
        EXPECT_NE(pad->GetBankCaption(bank).Get(), nullptr);
    }
    EXPECT_NE(pad->GetBankColor(0), pad->GetBankColor(1));

    // The banks display keeps the inversion.
    pad->SetMode(4);
    EXPECT_EQ(pad->displayFlags, YXYPad::kCornerCaptions);
    EXPECT_EQ(pad->layoutFlags, YXYPad::kInvertY);
}

// Travel is divided by the side: 30 / 300 = 0.1. Ctrl cuts it to a fifth, 0.02. In the 100 pixel
// pad 30 pixels give 0.15, as if the side were 200, so a small pad is not oversensitive. A move
// logs a change for each of the two values, even when one of them stays where it was.
TEST_F(XYPadTest, ADragMovesTheValuesByThePointersTravelInOneGesture)
{
    struct Case
    {
        const char* name;
        int32_t side;
        int32_t dx;
        int32_t dy;
        uint8_t modifiers;
        double x;
        double y;
    };
    const Case cases[] = {
        {"30 right in 300", 300, 30, 0, 0, 0.6, 0.5},
        {"with Ctrl", 300, 30, 0, Ev::kControlKey, 0.52, 0.5},
        {"in a 100-pixel pad", 100, 30, 0, 0, 0.65, 0.5},
        {"up raises the second value", 300, 0, -30, 0, 0.5, 0.6},
        {"no move", 300, 0, 0, 0, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Resize(c.side);
        Reset(0.5, 0.5);
        At(Ev::kLeftDown, 60, 40, c.modifiers);
        // The values do not jump to the pointer.
        EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.5);
        EXPECT_TRUE(pad->IsDragging());
        // A press and release without a move still open and close a gesture, but log no change.
        if (c.dx != 0 || c.dy != 0)
            At(Ev::kMouseMove, 60 + c.dx, 40 + c.dy, c.modifiers);
        // The pointer is counted from the anchor again after the move, yet a release 30 pixels
        // away adds nothing: a release ends the drag without editing.
        At(Ev::kLeftUp, 60 + c.dx, 40 + c.dy, c.modifiers);
        EXPECT_FALSE(pad->IsDragging());
        EXPECT_NEAR(first.GetNormalized(), c.x, 1e-12);
        EXPECT_NEAR(second.GetNormalized(), c.y, 1e-12);
        const std::vector<std::string> moved{"0", "c", "c", "3"};
        const std::vector<std::string> still{"0", "3"};
        EXPECT_EQ(edits, c.dx != 0 || c.dy != 0 ? moved : still);
    }
}

TEST_F(XYPadTest, ThePointerGoesBackToTheAnchorUnlessTouchOrTabletModeKeepItWhereItIs)
{
    struct Case
    {
        const char* name;
        bool tablet;
        int32_t touch;
        bool warped;
    };
    for (const Case c : {Case{"mouse", false, 0, true}, Case{"TabletMode", true, 0, false}, Case{"touch", false, 1, false}})
    {
        SCOPED_TRACE(c.name);
        GetGPUSettings().tabletMode = c.tablet;
        fake->pointerMovesTo.clear();
        Reset(0.5, 0.5);
        // The anchor is local (100, 100), window (150, 150). Put back there, the moves count 30
        // and 60 pixels, 0.1 + 0.2. Left in place, the second counts from the first: 30 and 30,
        // 0.1 + 0.1.
        At(Ev::kLeftDown, 100, 100, 0, c.touch);
        At(Ev::kMouseMove, 130, 100, 0, c.touch);
        At(Ev::kMouseMove, 160, 100, 0, c.touch);
        At(Ev::kLeftUp, 160, 100, 0, c.touch);
        if (c.warped)
        {
            // Both moves count from the anchor.
            EXPECT_EQ(fake->pointerMovesTo, (std::vector<YPoint>{{150, 150}, {150, 150}}));
            EXPECT_NEAR(first.GetNormalized(), 0.5 + 0.1 + 0.2, 1e-12);
        }
        else
        {
            EXPECT_TRUE(fake->pointerMovesTo.empty());
            EXPECT_NEAR(first.GetNormalized(), 0.5 + 0.1 + 0.1, 1e-12);
        }
    }
}

// The halves are split by the diagonal from the lower left to the upper right corner. The press
// picks the half, and crossing the diagonal later does not change the axis.
TEST_F(XYPadTest, AltLocksTheOtherHalfsAxisForTheWholeDragAndEscRestoresBothValues)
{
    // Upper-left half: only the second value changes, also across the diagonal.
    At(Ev::kLeftDown, 20, 20, Ev::kAltKey);
    // 270 pixels to the right are ignored; 30 pixels down lower the second value by 30 / 300. The
    // point (290, 50) is already in the other half.
    At(Ev::kMouseMove, 290, 50, Ev::kAltKey);
    EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.5);
    EXPECT_NEAR(second.GetNormalized(), 0.5 - 30.0 / 300.0, 1e-12);
    At(Ev::kLeftUp, 290, 50);
    // Lower-right half: only the first.
    Reset(0.5, 0.5);
    At(Ev::kLeftDown, 280, 280, Ev::kAltKey);
    // 30 pixels to the left give 0.5 - 0.1 = 0.4; the 80 pixels upwards are ignored.
    At(Ev::kMouseMove, 250, 200, Ev::kAltKey);
    EXPECT_NEAR(first.GetNormalized(), 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(second.GetNormalized(), 0.5);

    // Esc puts both back and the drag goes on from there.
    At(Ev::kMouseMove, 250, 200);
    EXPECT_EQ(Direct(Ev::kKeyDown, 250, 200, kEscape), 1);
    EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.5);
    EXPECT_DOUBLE_EQ(second.GetNormalized(), 0.5);
    EXPECT_TRUE(pad->IsDragging());
    EXPECT_EQ(Direct(Ev::kKeyUp, 250, 200, kEscape), 1);
    // 30 pixels right of the press point (280, 280) and level with it, so the first value goes
    // from the restored 0.5 to 0.6.
    At(Ev::kMouseMove, 310, 280);
    EXPECT_NEAR(first.GetNormalized(), 0.6, 1e-12);
    At(Ev::kLeftUp, 310, 280);
    EXPECT_EQ(edits.front(), "0");
    EXPECT_EQ(edits.back(), "3");
    // Reset emptied the log before this drag, so a single 0 means that Esc stayed inside the
    // running gesture.
    EXPECT_EQ(std::count(edits.begin(), edits.end(), "0"), 1);
    // Idle, Esc goes to the control base.
    edits.clear();
    Direct(Ev::kKeyDown, 250, 200, kEscape);
    EXPECT_TRUE(edits.empty());
}

// (250, 250) is in the lower right half and steps the first value, (20, 20) in the upper left and
// steps the second. A notch is a delta of 120 and worth 4 fine units; 30 still counts as a whole
// notch. Shift or a delta of 0 leaves both values alone.
TEST_F(XYPadTest, TheWheelStepsTheValueOfTheHalfUnderThePointer)
{
    struct Case
    {
        int32_t delta;
        int32_t x;
        int32_t y;
        uint8_t modifiers;
        double first;
        double second;
    };
    const Case cases[] = {
        {120, 250, 250, 0, 0.5 + 4 * kFine, 0.5},  {30, 250, 250, 0, 0.5 + 4 * kFine, 0.5},
        {240, 250, 250, 0, 0.5 + 8 * kFine, 0.5},  {-120, 20, 20, 0, 0.5, 0.5 - 4 * kFine},
        {120, 250, 250, Ev::kShiftKey, 0.5, 0.5}, {0, 250, 250, 0, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        Reset(0.5, 0.5);
        Direct(Ev::kWheel, c.x, c.y, 0, c.modifiers, c.delta);
        EXPECT_NEAR(first.GetNormalized(), c.first, 1e-12);
        EXPECT_NEAR(second.GetNormalized(), c.second, 1e-12);
    }
}

// Without modifiers a right click changes nothing and logs one change outside a gesture. With Ctrl
// both values go to their defaults under a single change. Alt limits the reset to the axis of the
// half, here the first value, so the second stays at 0.5.
TEST_F(XYPadTest, RightClicksRunTheChangeEventAndWithCtrlResetTheDefaults)
{
    Reset(0.5, 0.5);
    At(Ev::kRightDown, 250, 250);
    At(Ev::kRightUp, 250, 250);
    EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.5);
    EXPECT_EQ(edits, std::vector<std::string>{"c"});
    Reset(0.5, 0.5);
    At(Ev::kRightDown, 250, 250, Ev::kControlKey);
    At(Ev::kRightUp, 250, 250, Ev::kControlKey);
    EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(second.GetNormalized(), 0.75);
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
    Reset(0.5, 0.5);
    At(Ev::kRightDown, 250, 250, Ev::kControlKey | Ev::kAltKey);
    At(Ev::kRightUp, 250, 250, Ev::kControlKey | Ev::kAltKey);
    EXPECT_DOUBLE_EQ(first.GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(second.GetNormalized(), 0.5);
}

TEST_F(XYPadTest, KeysStepOrSetTheValues)
{
    struct Case
    {
        int32_t key;
        uint8_t modifiers;
        YPoint pointer;
        double first;
        double second;
    };
    const Case cases[] = {
        {kLeft, 0, {}, 0.5 - 10 * kFine, 0.5},
        {kUp, 0, {}, 0.5, 0.5 + 10 * kFine},
        {kUp, Ev::kControlKey, {}, 0.5, 0.5 + kFine},
        // Home and End take the half of the pointer's current place.
        {kHome, 0, {300, 300}, 0.0, 0.5},
        {kEnd, 0, {70, 70}, 0.5, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Reset(0.5, 0.5);
        fake->pointer = c.pointer;
        // The event itself is placed at the pad's upper left corner. Home still edits the first
        // value, so the half comes from the platform's pointer and not from the event.
        EXPECT_EQ(Direct(Ev::kKeyDown, 0, 0, c.key, c.modifiers), 1);
        EXPECT_NEAR(first.GetNormalized(), c.first, 1e-12);
        EXPECT_NEAR(second.GetNormalized(), c.second, 1e-12);
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
        EXPECT_EQ(Direct(Ev::kKeyUp, 0, 0, c.key), 1);
    }
}

// Six banks switch to the circle. 300 pixels right and down from the centre would leave it, so the
// point is brought back to its edge.
TEST_F(XYPadTest, TheCircleLayoutKeepsTheDraggedPointInsideTheCircle)
{
    pad->SetBankCount(6);
    At(Ev::kLeftDown, 150, 150);
    At(Ev::kMouseMove, 450, 450);
    At(Ev::kLeftUp, 450, 450);
    // Maps 0..1 to -1..1, which puts the centre 0.5 at zero and gives the circle a radius of 1.
    // The sum of squares is then 1 exactly on the edge.
    const double qx = 2.0 * first.GetNormalized() - 1.0;
    const double qy = 2.0 * second.GetNormalized() - 1.0;
    EXPECT_NEAR(qx * qx + qy * qy, 1.0, 1e-9);
    EXPECT_GT(first.GetNormalized(), 0.5);
    EXPECT_LT(second.GetNormalized(), 0.5);
}

TEST_F(XYPadTest, ShiftClicksEnterTheValueOfTheHalfAndTheHelpFollowsTheTextEntry)
{
    At(Ev::kLeftDown, 250, 250, Ev::kShiftKey);
    EXPECT_FALSE(pad->IsDragging());
    At(Ev::kLeftUp, 250, 250, Ev::kShiftKey);
    // Off the shifted path: a double click asks for the entry without a modifier. (20, 20) is in
    // the upper left half, so the Y value is asked for.
    At(Ev::kLeftDoubleClick, 20, 20);
    At(Ev::kLeftUp, 20, 20);
    EXPECT_EQ(pad->entries, (std::vector<bool>{false, true}));
    void* custom = nullptr;
    EXPECT_EQ(pad->GetCursor(YPoint{100, 100}, custom), YXYPad::kCursorMove);
    fake->inputFlags = Ev::kShiftKey;
    EXPECT_EQ(pad->GetCursor(YPoint{100, 100}, custom), YXYPad::kCursorHand);
    fake->inputFlags = 0;
    // Builds the help afresh on each call, so the second call sees the flag that is cleared in
    // between.
    const auto helpLines = [this] {
        YXMLNode help;
        pad->BuildHelp(help);
        std::vector<YString> lines;
        for (const YXMLNode* item = help.GetFirstSubItem(); item != nullptr; item = item->GetNext())
            lines.push_back(item->GetValue().GetString());
        return lines;
    };
    const std::vector<YString> withEntry = helpLines();
    ASSERT_EQ(withEntry.size(), 8u);
    EXPECT_EQ(withEntry[1], "<control>Hold Alt and click and drag using the left mouse button</control> to change only "
                            "one of the values. If the mouse cursor is in the lower/right half of the XY pad, only X "
                            "value will be edited. If it is in the upper/left half, only Y value will be edited.");

    // Without text entry Shift + click drags, and the help has seven lines.
    pad->valueFlags &= ~YValueControl::kTextEntryAllowed;
    pad->entries.clear();
    At(Ev::kLeftDown, 250, 250, Ev::kShiftKey);
    EXPECT_TRUE(pad->IsDragging());
    // The same point showed the move cursor while idle; during a drag the pointer is hidden.
    EXPECT_EQ(pad->GetCursor(YPoint{100, 100}, custom), YXYPad::kCursorNone);
    At(Ev::kLeftUp, 250, 250, Ev::kShiftKey);
    EXPECT_TRUE(pad->entries.empty());
    EXPECT_EQ(helpLines().size(), 7u);
}

// --- Painting ----------------------------------------------------------------------------------

// A pad of 41 x 41 pixels (client rectangle 0..40) painted in white on a black bitmap through the
// software drawer; the test style's font is a fixed-metrics face.
class XYPadPaintTest : public testing::Test
{
protected:
    XYPadPaintTest()
    {
        font = test::MakeFakeFont();
        // The style only borrows the font, which the fixture keeps alive through its own member.
        style.font = font.get();
        pad = new YXYPad(&root, YString("Pad"), YString(), &first, YString(), &second, 0, false, 4);
        // Set by hand in place of a layout pass. Both ends are inclusive, so 0..40 is 41 pixels,
        // the size of the bitmap.
        pad->clientRect = YRect{0, 0, 40, 40};
    }

    // Starts from black each time, so calls do not add up, and returns the pixel position of the
    // handle.
    YPoint Paint(double x, double y)
    {
        first.SetNormalized(x);
        second.SetNormalized(y);
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(pad, &style, 1, &bitmap);
        return pad->Paint(drawer, 0xFFFFFFFFu, false, true);
    }
    // White on black keeps the channels equal, so the lowest byte is enough and reads as the alpha
    // that was drawn.
    int32_t At(int32_t x, int32_t y) const { return int32_t(bitmap.GetPixels()[y * 41 + x] & 0xFF); }
    // Rows of the bitmap that hold a pixel of the read-out's alpha (text over black or a grid).
    std::vector<int32_t> ReadoutRows() const
    {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < 41; ++y)
        {
            // Column 0 is left out because the y axis and the first grid line run there.
            for (int32_t x = 1; x < 41; ++x)
            {
                const int32_t v = At(x, y);
                if (v >= 145 && v <= 170)
                {
                    rows.push_back(y);
                    // One match is enough for a row. The list is therefore free of duplicates and
                    // ascending: front() is the top row of the text and back() the bottom one.
                    break;
                }
            }
        }
        return rows;
    }

    YControl root;
    test::YTestStyle style;
    std::unique_ptr<YFont> font;
    YNumberProperty first;
    YNumberProperty second;
    YXYPad* pad = nullptr;
    YBitmap bitmap{41, 41};
};

// Two banks span no area: the handle is reported at the origin and no pixel is touched.
TEST_F(XYPadPaintTest, FewerThanThreeBanksPaintNothing)
{
    pad->SetBankCount(2);
    EXPECT_EQ(Paint(0.5, 0.5), (YPoint{0, 0}));
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x)
            ASSERT_EQ(At(x, y), 0) << x << "," << y;
}

TEST_F(XYPadPaintTest, FourBanksDrawAxesGridAndTheLinesOfTheirWeights)
{
    // The read-out would cover pixels tested below. The cast is needed because the bit operators
    // work in int.
    pad->displayFlags = uint8_t(pad->displayFlags & ~YXYPad::kReadout);
    // (0, 0) with y inverted: the handle sits on bank 2's point, the only bank with weight.
    EXPECT_EQ(Paint(0.0, 0.0), (YPoint{0, 41}));
    EXPECT_NEAR(At(0, 15), 255, 2);     // the y axis, under the grid
    EXPECT_NEAR(At(15, 40), 255, 2);    // the x axis
    EXPECT_NEAR(At(10, 15), 40, 1);     // a grid line at the grid alpha
    EXPECT_NEAR(At(15, 30), 40, 1);
    // This pixel is on the diagonal between the handle and the opposite corner, where a line would
    // run if that bank had weight.
    EXPECT_EQ(At(15, 26), 0);           // bank 1's line is not drawn
    EXPECT_EQ(At(5, 5), 0);
    // Value 1 maps one pixel past the inclusive rectangle.
    EXPECT_EQ(Paint(1.0, 1.0), (YPoint{41, 0}));

    // At the centre all four weights scale to 1: full-alpha lines from the corners.
    EXPECT_EQ(Paint(0.5, 0.5), (YPoint{20, 20}));
    EXPECT_EQ(At(5, 5), 255);
    EXPECT_EQ(At(25, 25), 255);
    EXPECT_EQ(At(20, 20), 255); // the handle
}

// The circle drops the grid and the axes, so pixels between the bank lines stay black.
TEST_F(XYPadPaintTest, SixBanksInTheCircleShowTheOutlineDotsAndLinesOnly)
{
    pad->SetBankCount(6);
    pad->displayFlags = uint8_t(pad->displayFlags & ~YXYPad::kReadout);
    EXPECT_EQ(Paint(0.5, 0.5), (YPoint{20, 20}));
    EXPECT_NEAR(At(20, 0), 50, 2);  // the outline at its alpha
    EXPECT_EQ(At(10, 30), 0);       // no grid
    EXPECT_EQ(At(0, 35), 0);        // no axis
    // 0.25 x 41 = 10.25 and 0.067 x 41 = 2.7, so the dot is around pixel (10, 3).
    EXPECT_NEAR(At(10, 3), 255, 2);  // bank 4's dot at (0.25, 0.067)
    EXPECT_EQ(At(20, 20), 255);     // the handle
    // Bank 3's line, from (0, 21) at full weight, shared between two rows.
    EXPECT_NEAR(At(10, 20) + At(10, 21), 255, 4);
}

TEST_F(XYPadPaintTest, AMarkerCrossesAQuarterFromTheLeftAndFromTheTopWithYInverted)
{
    pad->displayFlags = uint8_t(pad->displayFlags & ~YXYPad::kReadout);
    // With a marker set, the axis lines cross at the marker instead of running along the left and
    // bottom edges.
    pad->markerX = 0.25;
    pad->markerY = 0.75;
    Paint(0.0, 0.0);
    // M = (round(0.25 x 41), 40 - round(0.75 x 41)) = (10, 9).
    EXPECT_NEAR(At(10, 25), 255, 2);
    EXPECT_NEAR(At(25, 9), 255, 2);
    EXPECT_NEAR(At(0, 25), 40, 1); // no plain axis: only the grid's first line
    EXPECT_NEAR(At(25, 40), 40, 1);
}

// In a pad this small the 25 pixel minimum height decides both rectangles: max(4, 25) = 25 is the
// lower end of the upper one, and min(36, 15) = 15 the start of the lower one.
TEST_F(XYPadPaintTest, TheReadoutSitsInTheHalfAwayFromTheHandleAtItsAlpha)
{
    pad->displayFlags = uint8_t(pad->displayFlags & ~YXYPad::kReadoutNames);
    // Handle in the lower half: the read-out lies above the middle, aligned to the bottom of
    // (left, top, right, max(20 - 16, 25)).
    Paint(0.5, 0.0);
    std::vector<int32_t> rows = ReadoutRows();
    // Checked first, as front() and back() need at least one row.
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.back(), 25);
    EXPECT_GE(rows.back(), 20);
    // Handle in the upper half: below, from min(20 + 16, 40 - 25) = 15 down.
    Paint(0.5, 1.0);
    rows = ReadoutRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 15);
    EXPECT_LE(rows.front(), 20);
}

// Both layouts are covered, the square with 4 banks and a larger count with 16.
TEST_F(XYPadPaintTest, PaintingWithoutTheReadoutAllocatesNothing)
{
    pad->displayFlags = uint8_t(pad->displayFlags & ~YXYPad::kReadout);
    for (const int32_t banks : {4, 16})
    {
        SCOPED_TRACE(banks);
        pad->SetBankCount(banks);
        first.SetNormalized(0.3);
        second.SetNormalized(0.6);
        YControlDrawerToYBitmap drawer(pad, &style, 1, &bitmap);
        // The same paint runs once before the checker exists, so allocations made on first use are
        // not counted and just the repeated paint is measured.
        pad->Paint(drawer, 0xFFFFFFFFu, true, true);
        test::YRealtimeChecker checker;
        pad->Paint(drawer, 0xFFFFFFFFu, true, true);
        EXPECT_REALTIME_CLEAN(checker);
    }
}

} // namespace xy_pad_test
} // namespace corvale
