#include "gui/standard/containers/YPiano.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/standard/containers/YZoomer.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "module/YGuiTimer.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace piano_test
{

using E = YControlEvent;

constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;

// A piano of the type placed at (0, 0) in the fixture's window with the size, laid out, and
// counters of its change and key events.
class YPianoTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    ~YPianoTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    YPiano* Make(int32_t type, int32_t width, int32_t height = 56)
    {
        piano = new YPiano(window, YString("Piano"), type);
        piano->position = YPoint{0, 0};
        piano->size = YSize{width, height};
        piano->SetFlag(control_flags::kSizePassSetsSize, false);
        piano->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        piano->keyClickedEvent.Subscribe(this, [this](const YControlNotifyPayload&) { ++keyClicks; });
        OpenWindow();
        return piano;
    }
    // Paints the piano into a bitmap of its size filled with the background.
    YBitmap Paint()
    {
        YBitmap bitmap(piano->size.width, piano->size.height);
        bitmap.Fill(kBackground);
        YControlDrawerToYBitmap drawer(piano, &bitmap);
        piano->Paint(drawer);
        return bitmap;
    }
    static uint32_t At(const YBitmap& bitmap, int32_t x, int32_t y)
    {
        return bitmap.GetPixels()[y * bitmap.GetWidth() + x];
    }
    // A press at a point of the piano (window coordinates: the piano sits at the origin), then the
    // deferred events.
    void Press(YPoint point)
    {
        Send(E::kLeftDown, point);
        Send(E::kLeftUp, point);
        RunGuiTick();
    }
    int32_t Left() const { return piano->clientRect.left; }

    YPiano* piano = nullptr;
    int32_t changes = 0;
    int32_t keyClicks = 0;
};

TEST_F(YPianoTest, OwnSizeFollowsKeysZoomScaleAndKeyboardHeight)
{
    Make(YPiano::kBorderButtons, 300);
    struct Case
    {
        double scale;
        int32_t zoom;
        int32_t keyboardHeight;
        int32_t keys;
        int32_t width;
        int32_t height;
    };
    // trunc(keys x S(112 x zoom) / 12) wide, S(56 + keyboardHeight) high.
    const Case cases[] = {
        {1.0, 1, 0, 128, 1194, 56}, {1.0, 2, 0, 128, 2389, 56}, {2.0, 1, 0, 128, 2389, 112},
        {1.0, 1, 10, 128, 1194, 66}, {1.5, 1, 0, 13, 182, 84},   {1.0, 16, 0, 128, 19114, 56},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale * 100 + c.zoom);
        style.scale = c.scale;
        piano->zoom.Set(c.zoom);
        piano->keyboardHeight = c.keyboardHeight;
        piano->keyCount = c.keys;
        int32_t width = 0;
        int32_t height = 0;
        piano->ComputeOwnSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // With a zoomer the piano asks for no width of its own, and it stretches only horizontally.
    YPiano zoomed(window, YString("Zoomed"), YPiano::kZoomer);
    int32_t width = 0;
    int32_t height = 0;
    zoomed.ComputeOwnSize(width, height);
    EXPECT_EQ(width, 1);
    uint8_t axes = 0;
    zoomed.GetResizableAxes(axes);
    EXPECT_EQ(axes, 1);
    EXPECT_TRUE(zoomed.IsDerivedQuery());
    EXPECT_TRUE(zoomed.HasFlag(control_flags::kTabStop));
    EXPECT_EQ(zoomed.pianoFlags, YPiano::kOctaveLabels | YPiano::kHasZoomer);
    EXPECT_EQ(zoomed.GetZoomer()->GetName(), "Zoomer");
    EXPECT_EQ(zoomed.GetZoomer()->GetZoomInButton(), nullptr);
    YPiano withButtons(window, YString("Buttons"), YPiano::kZoomerWithButtons);
    EXPECT_NE(withButtons.GetZoomer()->GetZoomInButton(), nullptr);
    EXPECT_NE(withButtons.GetZoomer()->GetZoomOutButton(), nullptr);
    EXPECT_EQ(withButtons.GetZoomer()->GetDefaultButton(), nullptr);
    YPiano fitted(window, YString("Fitted"), YPiano::kFitToWidth);
    EXPECT_EQ(fitted.pianoFlags, YPiano::kOctaveLabels | YPiano::kFitMode);
    EXPECT_EQ(fitted.GetZoomer(), nullptr);
    EXPECT_EQ(fitted.GetLeftButton(), nullptr);
}

TEST_F(YPianoTest, KeyRectanglesFollowTheOctaveTable)
{
    Make(YPiano::kZoomer, 400, 80);
    Paint();
    const YRect client = piano->clientRect;
    const int32_t l = client.left;
    // The keys from the top to two thirds of the way down to the label strip, the white keys on
    // below them down to the strip.
    const int32_t whiteBottom = client.bottom - 14;
    const int32_t blackBottom = client.top + 2 * (whiteBottom - client.top) / 3;
    struct Case
    {
        int32_t key;
        int32_t upperLeft, upperRight, lowerLeft, lowerRight;
    };
    const Case cases[] = {
        {0, 0, 9, 0, 14},        // C
        {1, 10, 19, 0, -1},      // C sharp: no lower part
        {2, 20, 27, 16, 30},     // D
        {4, 38, 45, 32, 45},     // E: its upper part stops a column short
        {5, 47, 55, 47, 61},     // F
        {10, 92, 101, 0, -1},    // A sharp
        {11, 102, 109, 95, 109}, // B
        {12, 112, 121, 112, 126},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const YRect upper = piano->GetUpperRects()[size_t(c.key)];
        EXPECT_EQ(upper, (YRect{l + c.upperLeft, client.top, l + c.upperRight, blackBottom}));
        const YRect lower = piano->GetLowerRects()[size_t(c.key)];
        if (c.lowerRight < 0)
        {
            EXPECT_EQ(lower, (YRect{0, 0, -1, -1}));
        }
        else
        {
            EXPECT_EQ(lower, (YRect{l + c.lowerLeft, blackBottom + 1, l + c.lowerRight, whiteBottom}));
        }
    }
    EXPECT_EQ(piano->GetUpperRects().size(), 128u);

    // Scrolled by 30 at zoom 2: every edge moves by -60 and the units double.
    piano->OnZoomIn();
    piano->SetScroll(30);
    Paint();
    EXPECT_EQ(piano->GetScrollInUse(), 30);
    EXPECT_EQ(piano->GetUpperRects()[2].left, l - 60 + 2 * 19 + 1);
    EXPECT_EQ(piano->GetLowerRects()[12].right, l - 60 + 224 + 2 * 15 - 1);
}

TEST_F(YPianoTest, FitModeSpreadsTheKeyboardOverTheWidth)
{
    // 597 pixels for 1194 units: an octave is 56 pixels wide.
    Make(YPiano::kFitToWidth, 597);
    Paint();
    EXPECT_EQ(piano->clientRect.left, 0);
    EXPECT_EQ(piano->GetUpperRects()[12].left, 56);
    EXPECT_EQ(piano->GetUpperRects()[120].left, 560);
    // Unit 9 of octave 1 at 121 x 0.5 = 60.5 rounds to 61 (away from zero); C sharp starts after it.
    EXPECT_EQ(piano->GetUpperRects()[12].right, 61);
    EXPECT_EQ(piano->GetUpperRects()[13].left, 62);
    // Scrolling does nothing in fit mode.
    piano->SetScroll(100);
    piano->ScrollToKey(127);
    EXPECT_EQ(piano->GetScrollInUse(), 0);
    EXPECT_EQ(piano->scroll.Get(), 0);
}

TEST_F(YPianoTest, FacesGradientsHoverAndSeparatorsPaintTheirColours)
{
    Make(YPiano::kZoomer, 400, 80);
    piano->highlightColor.color = 0xFF0000FFu; // blue; the style's red marks, green both
    uint8_t highlighted[128] = {};
    highlighted[4] = 1; // E
    highlighted[2] = 1; // D, also marked
    highlighted[3] = 1; // D sharp
    piano->SetHighlightedKeys(highlighted, false);
    piano->SetSelectedKeys(YBoundValue<int32_t>(2), false);
    piano->hoverKey = 5; // F
    YBitmap bitmap = Paint();
    const auto& upper = piano->GetUpperRects();
    const auto& lower = piano->GetLowerRects();
    const auto lowerTop = [&](int32_t key) { return At(bitmap, lower[size_t(key)].left + 2, lower[size_t(key)].top); };
    const auto lowerBottom = [&](int32_t key)
    { return At(bitmap, lower[size_t(key)].left + 2, lower[size_t(key)].bottom); };
    const auto upperTop = [&](int32_t key) { return At(bitmap, upper[size_t(key)].left + 2, upper[size_t(key)].top); };
    const auto upperBottom = [&](int32_t key)
    { return At(bitmap, upper[size_t(key)].left + 2, upper[size_t(key)].bottom); };

    struct Case
    {
        int32_t key;
        uint32_t lowerTop, lowerBottom, upperTop, upperBottom;
    };
    const Case cases[] = {
        // C: grey, darkened by 40 at the bottom, the largest channel raised by 20 at the top.
        {0, 0xFFB4B4B4u, 0xFF8C8C8Cu, 0xFFC8C8C8u, 0xFFB4B4B4u},
        // D: marked and highlighted: the style's colour 3.
        {2, 0xFF00FF00u, 0xFF00D700u, 0xFF00FF00u, 0xFF00FF00u},
        // E: highlighted.
        {4, 0xFF0000FFu, 0xFF0000D7u, 0xFF0000FFu, 0xFF0000FFu},
        // F: white brightened under the mouse.
        {5, 0xFFFFFFFFu, 0xFFD7D7D7u, 0xFFFFFFFFu, 0xFFFFFFFFu},
        // G: plain white.
        {7, 0xFFF0F0F0u, 0xFFC8C8C8u, 0xFFFFFFFFu, 0xFFF0F0F0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(lowerTop(c.key), c.lowerTop);
        EXPECT_EQ(lowerBottom(c.key), c.lowerBottom);
        EXPECT_EQ(upperTop(c.key), c.upperTop);
        EXPECT_EQ(upperBottom(c.key), c.upperBottom);
    }
    // Black keys: 0x141414 (lit to 0x282828 at the top); highlighted ones at 0.6 of their colour.
    EXPECT_EQ(upperBottom(1), 0xFF141414u);
    EXPECT_EQ(upperTop(1), 0xFF282828u);
    EXPECT_EQ(upperBottom(3), 0xFF000099u);

    // The separator columns between white keys show the background, below the black keys too.
    const int32_t l = Left();
    const int32_t row = lower[0].top + 3;
    EXPECT_EQ(At(bitmap, l + 15, row), kBackground);
    EXPECT_EQ(At(bitmap, l + 46, row), kBackground);
    EXPECT_EQ(At(bitmap, l + 110, row), kBackground);
    EXPECT_EQ(At(bitmap, l + 111, row), kBackground);
    EXPECT_EQ(At(bitmap, l + 46, upper[0].top + 2), kBackground); // E | F in the upper row

    // The label strip is black from the octave's start to its B.
    const int32_t stripRow = piano->clientRect.bottom - 5;
    EXPECT_EQ(At(bitmap, l + 1, stripRow), 0xFF141414u);
    EXPECT_EQ(At(bitmap, l + 108, stripRow), 0xFF141414u);

    // Without labels the white keys reach the bottom.
    piano->pianoFlags &= uint8_t(~YPiano::kOctaveLabels);
    bitmap = Paint();
    EXPECT_EQ(lower[7].bottom, piano->clientRect.bottom);
    EXPECT_EQ(lowerBottom(7), 0xFFC8C8C8u);
}

TEST_F(YPianoTest, TheStylesAlphaScalesEveryGradientColour)
{
    Make(YPiano::kZoomer, 400, 80);
    style.colors[1] = 0x80FFFFFFu;
    piano->SetSelectedKeys(YBoundValue<int32_t>(2), false);
    test::YRecordingDrawer drawer(400, 80);
    drawer.control = piano;
    drawer.paintContext = true;
    drawer.style = &style;
    piano->Paint(drawer);
    const auto has = [&](const std::string& call)
    { return std::find(drawer.calls.begin(), drawer.calls.end(), call) != drawer.calls.end(); };
    const auto& upper = piano->GetUpperRects();
    const auto& lower = piano->GetLowerRects();
    // The key colours carry the style's alpha (0x80) and each gradient colour gets
    // ((alpha + 1) x 0x80) >> 8 again: 0x40 for grey, white and black, 0x80 for the opaque mark.
    EXPECT_TRUE(has("Gradient" + test::RectText(upper[0]) + "40C8C8C8" + "40B4B4B4/2"));
    EXPECT_TRUE(has("Gradient" + test::RectText(lower[0]) + "40B4B4B4" + "408C8C8C/2"));
    EXPECT_TRUE(has("Gradient" + test::RectText(upper[1]) + "40282828" + "40141414/2"));
    EXPECT_TRUE(has("Gradient" + test::RectText(upper[2]) + "80FF0000" + "80FF0000/2"));
    EXPECT_TRUE(has("Gradient" + test::RectText(lower[2]) + "80FF0000" + "80D70000/2"));
    const YRect client = piano->clientRect;
    EXPECT_TRUE(has("Fill" + test::RectText(YRect{client.left, client.bottom - 13, client.left + 109, client.bottom}) +
                    "80141414"));
}

TEST_F(YPianoTest, SmallKeyboardsAndMarkedSetsChooseTheirFaces)
{
    Make(YPiano::kZoomer, 200, 80);
    // Below 13 keys no C is grey; a set of marked keys replaces the single key.
    piano->keyCount = 12;
    uint8_t marked[12] = {};
    marked[0] = 1;
    marked[9] = 1;
    piano->SetMarkedKeys(marked, false);
    YBitmap bitmap = Paint();
    const auto face = [&](int32_t key)
    {
        const YRect rect = piano->GetLowerRects()[size_t(key)];
        return At(bitmap, rect.left + 1, rect.top);
    };
    EXPECT_EQ(face(0), kRed);
    EXPECT_EQ(face(9), kRed);
    EXPECT_EQ(face(2), 0xFFF0F0F0u);
    piano->SetMarkedKeys(nullptr, false);
    bitmap = Paint();
    EXPECT_EQ(face(0), kRed); // selectedKey 0 again
    EXPECT_EQ(face(9), 0xFFF0F0F0u);
}

// Records the texts drawn, with their rectangles and flags.
struct TextRecordingDrawer : test::YRecordingDrawer
{
    using YRecordingDrawer::YRecordingDrawer;
    int32_t AlignedTextOut(YFont&, const YRect& rect, const YString& text, int32_t flags, const uint32_t& color,
                           int32_t) override
    {
        texts.push_back(platform::Utf16ToUtf8(text.ToU16String()) + test::RectText(rect) + test::ColorText(color) + "/" + std::to_string(flags));
        return 1;
    }
    std::vector<std::string> texts;
};

TEST_F(YPianoTest, OctaveLabelsRunFromCMinusOneToCNineOrUseTheGivenNames)
{
    Make(YPiano::kFitToWidth, 1194, 70);
    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    style.font = font.get();
    TextRecordingDrawer drawer(1194, 70);
    drawer.control = piano;
    drawer.paintContext = true;
    drawer.style = &style;
    piano->Paint(drawer);
    ASSERT_EQ(drawer.texts.size(), 11u);
    // Left-aligned in the strip from the octave's C to its B (the last octave ends at its G).
    EXPECT_EQ(drawer.texts[0], "C-1(0,56,109,69)FFFFFFFF/8");
    EXPECT_EQ(drawer.texts[4], "C3(448,56,557,69)FFFFFFFF/8");
    EXPECT_EQ(drawer.texts[10], "C9(1120,56,1197,69)FFFFFFFF/8");

    piano->keyCount = 24;
    piano->octaveNames = {YString("low"), YString("high")};
    drawer.texts.clear();
    piano->Paint(drawer);
    ASSERT_EQ(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[1].substr(0, 4), "high");
    EXPECT_EQ(drawer.texts[1].back(), '9'); // centred
    style.font = nullptr;
}

TEST_F(YPianoTest, PressesMarkKeysAndFireTheirEvents)
{
    Make(YPiano::kZoomer, 400, 80);
    // Before the first paint nothing is hit.
    EXPECT_EQ(piano->HitTest(YPoint{Left() + 5, 60}), -1);
    Paint();
    const YRect lowerD = piano->GetLowerRects()[2];
    const YRect upperD = piano->GetUpperRects()[2];

    // The lower part and the narrow upper strip of D select D.
    Press(YPoint{lowerD.left + 3, lowerD.bottom});
    EXPECT_EQ(piano->GetSelectedKey(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keyClicks, 1);
    piano->SetSelectedKeys(YBoundValue<int32_t>(0), false);
    Press(YPoint{upperD.left, upperD.top});
    EXPECT_EQ(piano->GetSelectedKey(), 2);
    EXPECT_EQ(changes, 2);

    // The marked key again: only the key event.
    Press(YPoint{upperD.right, upperD.bottom});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(keyClicks, 3);

    // A separator column selects nothing but still fires the key event.
    Press(YPoint{Left() + 15, lowerD.top + 2});
    EXPECT_EQ(piano->GetSelectedKey(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(keyClicks, 4);

    // With a set of marked keys a press toggles the key.
    uint8_t marked[128] = {};
    piano->SetMarkedKeys(marked, false);
    Press(YPoint{lowerD.left + 3, lowerD.top});
    EXPECT_EQ(marked[2], 1);
    Press(YPoint{lowerD.left + 3, lowerD.top});
    EXPECT_EQ(marked[2], 0);
    EXPECT_EQ(changes, 4);
    piano->SetMarkedKeys(nullptr, false);

    // The pointer over a key hovers it; leaving clears it.
    Send(E::kMouseMove, YPoint{lowerD.left + 3, lowerD.top});
    EXPECT_EQ(piano->hoverKey, 2);
    Send(E::kMouseMove, YPoint{Left() + 15, lowerD.top + 2});
    EXPECT_EQ(piano->hoverKey, -1);
    Send(E::kMouseMove, YPoint{upperD.left, upperD.top});
    EXPECT_EQ(piano->hoverKey, 2);
    YControlEvent leave = Event(piano, E::kMouseLeave);
    piano->HandleEvent(leave);
    EXPECT_EQ(piano->hoverKey, -1);
}

TEST_F(YPianoTest, TheWheelScrollsAndCtrlWithTheWheelZooms)
{
    Make(YPiano::kBorderButtons, 400);
    const int32_t total = piano->GetKeyboardWidth();
    const int32_t visible = piano->GetVisibleWidth();
    ASSERT_EQ(total, 1194);
    ASSERT_GT(visible, 100);
    struct Case
    {
        int32_t delta;
        int32_t scroll;
    };
    // 20 per step of 120, at least one step; beyond either end it stops.
    const Case cases[] = {{240, 40}, {30, 60}, {-30, 40}, {-360, 0}, {-120, 0}, {0, 0}, {12000, total - visible}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        YControlEvent wheel = Event(piano, E::kWheel);
        wheel.wheel = c.delta;
        EXPECT_EQ(piano->HandleEvent(wheel), 1);
        EXPECT_EQ(piano->scroll.Get(), c.scroll);
    }
    piano->SetScroll(-5);
    EXPECT_EQ(piano->scroll.Get(), 0);

    // With Alt held the wheel goes to the control base.
    fake->inputFlags = E::kAltKey;
    YControlEvent wheel = Event(piano, E::kWheel);
    wheel.wheel = 240;
    piano->HandleEvent(wheel);
    EXPECT_EQ(piano->scroll.Get(), 0);
    fake->inputFlags = 0;
}

TEST_F(YPianoTest, ZoomStaysWithinOneAndSixteenAndTheZoomerShowsTheWindow)
{
    Make(YPiano::kZoomerWithButtons, 400, 80);
    YZoomer* zoomer = piano->GetZoomer();
    const int32_t visible = piano->GetVisibleWidth();
    EXPECT_EQ(zoomer->GetMaximum(), 1194.0);
    EXPECT_EQ(zoomer->GetSize(), double(visible));

    // Ctrl with the wheel zooms through the zoomer's requests; the view keeps its centre.
    piano->SetScroll(300);
    fake->inputFlags = E::kControlKey;
    YControlEvent wheel = Event(piano, E::kWheel);
    wheel.wheel = 120;
    piano->HandleEvent(wheel);
    EXPECT_EQ(piano->GetZoom(), 2);
    EXPECT_EQ(zoomer->GetSize(), double(visible / 2));
    EXPECT_DOUBLE_EQ(zoomer->GetPosition() + zoomer->GetSize() / 2, 300.0 + visible / 2.0);
    wheel.wheel = -30;
    piano->HandleEvent(wheel);
    EXPECT_EQ(piano->GetZoom(), 1);
    fake->inputFlags = 0;

    // The zoomer's own buttons zoom too.
    zoomer->GetZoomInButton()->Click();
    EXPECT_EQ(piano->GetZoom(), 2);
    zoomer->GetZoomOutButton()->Click();
    EXPECT_EQ(piano->GetZoom(), 1);

    piano->OnZoomOut();
    EXPECT_EQ(piano->GetZoom(), 1);
    for (int32_t i = 0; i < 20; ++i)
        piano->OnZoomIn();
    EXPECT_EQ(piano->GetZoom(), 16);
    piano->OnZoomOut();
    piano->OnZoomOut();
    EXPECT_EQ(piano->GetZoom(), 14);

    // The scroll in use is the zoomer's position, rounded.
    piano->zoom.Set(1);
    piano->SetScroll(0);
    zoomer->SetView(0.0, 1194.0, 100.4, double(visible), false);
    EXPECT_EQ(piano->GetScrollInUse(), 100);
    EXPECT_EQ(piano->scroll.Get(), 100);
}

TEST_F(YPianoTest, BorderButtonsScrollByTheirStep)
{
    style.scale = 2.0;
    Make(YPiano::kBorderButtons, 600);
    YRepeaterButton* right = piano->GetRightButton();
    YRepeaterButton* left = piano->GetLeftButton();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(right->GetAttached().GetValue(YPiano::kScrollStepKey), 110);
    EXPECT_EQ(left->GetAttached().GetValue(YPiano::kScrollStepKey), -110);
    EXPECT_TRUE(right->HasFlag(control_flags::kUseParentHelp));
    ASSERT_NE(right->GetShownCaption().Get(), nullptr);
    EXPECT_EQ(right->GetShownCaption().Get()->imageType, YCaption::kImageStdIcon);
    EXPECT_EQ(right->GetShownCaption().Get()->imageIndex, 8);
    EXPECT_EQ(left->GetShownCaption().Get()->imageIndex, 9);
    // The buttons stand in side layouts left and right of the keys.
    ASSERT_EQ(piano->GetLayouts().Count(), 2);
    const auto* leftSide = dynamic_cast<const YSideLayout*>(piano->GetLayouts()[0]);
    const auto* rightSide = dynamic_cast<const YSideLayout*>(piano->GetLayouts()[1]);
    ASSERT_NE(leftSide, nullptr);
    ASSERT_NE(rightSide, nullptr);
    EXPECT_EQ(leftSide->side, 0);
    EXPECT_EQ(rightSide->side, 1);
    EXPECT_EQ(left->GetOwnerLayout(), piano->GetLayouts()[0]);
    EXPECT_EQ(right->GetOwnerLayout(), piano->GetLayouts()[1]);

    right->Click();
    right->Click();
    EXPECT_EQ(piano->scroll.Get(), 220);
    left->Click();
    EXPECT_EQ(piano->scroll.Get(), 110);
    left->Click();
    left->Click();
    EXPECT_EQ(piano->scroll.Get(), 0);
}

TEST_F(YPianoTest, ScrollToKeyCentresAKeyOutOfViewOnly)
{
    Make(YPiano::kBorderButtons, 400);
    const int32_t visible = piano->GetVisibleWidth();
    piano->ScrollToKey(3); // in view
    EXPECT_EQ(piano->scroll.Get(), 0);
    // Key 60 lies at 560: centred.
    piano->ScrollToKey(60);
    EXPECT_EQ(piano->scroll.Get(), 560 - visible / 2);
    const int32_t scrolled = piano->scroll.Get();
    piano->ScrollToKey(61);
    EXPECT_EQ(piano->scroll.Get(), scrolled);
    // At zoom 2 positions count in unzoomed pixels.
    piano->zoom.Set(2);
    piano->ScrollToKey(0);
    EXPECT_EQ(piano->scroll.Get(), 0);
    piano->ScrollToKey(24);
    EXPECT_EQ(piano->scroll.Get(), (448 - visible / 2) / 2);
}

TEST_F(YPianoTest, SetSelectedKeysTakesValuesSharedVariablesAndTheOwnValueAgain)
{
    Make(YPiano::kBorderButtons, 400);
    // A value that changes nothing does not scroll, even when asked to.
    piano->SetSelectedKeys(YBoundValue<int32_t>(0), true);
    piano->SetScroll(600);
    piano->SetSelectedKeys(YBoundValue<int32_t>(0), true);
    EXPECT_EQ(piano->scroll.Get(), 600);
    // A new key is written and scrolled to.
    piano->SetSelectedKeys(YBoundValue<int32_t>(1), true);
    EXPECT_EQ(piano->GetSelectedKey(), 1);
    EXPECT_EQ(piano->scroll.Get(), 0);

    // A shared variable: the piano follows it and writes into it.
    int32_t shared = 64;
    piano->SetSelectedKeys(YBoundValue<int32_t>::Bind(&shared), false);
    EXPECT_EQ(piano->GetSelectedKey(), 64);
    piano->SetSelectedKeys(YBoundValue<int32_t>(70), false);
    EXPECT_EQ(shared, 70);
    shared = 5;
    EXPECT_EQ(piano->GetSelectedKey(), 5);
    // An empty value goes back to the own one (still 1).
    piano->SetSelectedKeys(YBoundValue<int32_t>(), false);
    EXPECT_EQ(piano->GetSelectedKey(), 1);
    EXPECT_EQ(shared, 5);

    // Keeping the marked key in view after each placement.
    piano->SetSelectedKeys(YBoundValue<int32_t>(100), false);
    EXPECT_EQ(piano->scroll.Get(), 0);
    piano->pianoFlags |= YPiano::kScrollToMarkedKey;
    piano->UpdatePlacement();
    EXPECT_GT(piano->scroll.Get(), 0);
    const int32_t x = int32_t(100.0 / 12.0 * 112.0);
    EXPECT_LE(piano->scroll.Get(), x);
    EXPECT_GT(piano->scroll.Get() + piano->GetVisibleWidth(), x);
}

TEST_F(YPianoTest, HelpNamesThePianoAndItsGestures)
{
    Make(YPiano::kBorderButtons, 400);
    YXMLNode help(YTextRef("help"));
    piano->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString(YHashedName("controlname"), YString()), "Piano");
    EXPECT_EQ(help.GetAttributeString(YHashedName("control"), YString()),
              "Piano provides an easy way to mark a set of keys for some purpose.");
    ASSERT_EQ(help.GetSubItemCount(), 2);
    EXPECT_EQ(help.GetFirstSubItem()->GetName(), "controlitem");
    EXPECT_EQ(help.GetFirstSubItem()->GetValue().GetString(),
              "<control>Left mouse button</control> marks or unmarks a particular key.");
    EXPECT_EQ(help.GetLastSubItem()->GetValue().GetString(),
              "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the display "
              "does not fit in the available space.");
}

} // namespace piano_test
} // namespace corvale
