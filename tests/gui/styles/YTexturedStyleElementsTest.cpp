#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YDejaVuFontTest.h"
#include "gui/YTestDisplay.h"
#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/drawing/YOffsetDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YLookIds.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/XDisplay.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/buttons/YTracker.h"
#include "gui/standard/buttons/YVerticalSlider.h"
#include "plugin/parameters/YNumberProperty.h"
#include "gui/styles/YTexturedStyle.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace textured_style_elements_test
{

using namespace corvale;
namespace cf = control_flags;
namespace ps = paint_state;

// Main colours whose mixtures are easy to compute by hand: a grey background, a black frame, a
// white foreground and a green accent.
constexpr uint32_t kBackground = 0xFF404040u;
constexpr uint32_t kDark = 0xFF000000u;
constexpr uint32_t kAccent = 0xFF00FF00u;

std::unique_ptr<YTexturedStyle> StyleAt(double resize)
{
    std::string xml = "<style MainColor0='404040' MainColor1='000000' MainColor2='FFFFFF' MainColor3='00FF00' "
                      "NoColor2ForTextAndShapes='0' Resize='" +
                      std::to_string(resize) +
                      "'><fonts><normal height='11'/><bold/><italic/><small/><large1/><large2/><large3/></fonts>"
                      "<button borderx='4' bordery='2'/></style>";
    std::replace(xml.begin(), xml.end(), '\'', '"');
    auto library = std::make_unique<YResourceLibrary>();
    YMemoryStream text;
    text.AttachBuffer(static_cast<const void*>(xml.data()), int64_t(xml.size()));
    YXMLNode::LoadFromStream(*library, text);
    auto style = std::make_unique<YTexturedStyle>();
    style->SetResources(std::move(library));
    style->Load(nullptr);
    return style;
}

// A window served by the style, holding the controls under test.
class YTexturedStyleElementsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        YFreeTypeLibrary::Start();
        test::InstallDejaVuTestFonts();
    }
    void TearDown() override
    {
        delete window;
        window = nullptr;
        style.reset();
        YFreeTypeLibrary::Release();
    }
    // A fresh style at the resize and a window it serves (replacing earlier ones).
    void Use(double resize)
    {
        delete window;
        window = nullptr;
        style = StyleAt(resize);
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = style.get();
    }
    test::BuiltInStyleScope builtInStyle;
    std::unique_ptr<YTexturedStyle> style;
    YControl root;
    YControl* window = nullptr;
};

uint32_t At(const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[y * bitmap.GetWidth() + x]; }

TEST_F(YTexturedStyleElementsTest, ButtonFacesShowTheirStateInsideAFrameOneLineWideAtEveryScale)
{
    struct Case
    {
        const char* what;
        uint8_t state;
        bool isDefault;
        uint32_t frame;
        uint32_t face;
    };
    // Faces: the background 30 % of the way to the frame colour (normal), 18 % to the foreground
    // (hover), 85 % to the accent (pressed), 12 % to the frame (disabled, framed 45 % of the way).
    const Case cases[] = {
        {"normal", ps::kEnabled, false, kDark, 0xFF2D2D2Du},
        {"hover", ps::kEnabled | ps::kHover, false, kDark, 0xFF626262u},
        {"pressed", ps::kEnabled | ps::kPressed, false, kDark, 0xFF0AE20Au},
        {"disabled", 0, false, 0xFF232323u, 0xFF383838u},
        {"default", ps::kEnabled, true, kAccent, 0xFF2D2D2Du},
        {"pressed default", ps::kEnabled | ps::kPressed, true, kDark, 0xFF0AE20Au},
    };
    for (const double resize : {1.0, 1.5, 2.0})
    {
        Use(resize);
        YButton* button = new YButton(window, YString("b"), YSharedCaption("Ok", 0x18));
        const int32_t w = style->ScaleValue(1);
        ASSERT_EQ(style->GetLineWidth(), resize < 1.5 ? 1 : 2);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(resize));
            YBitmap bitmap(40, 24);
            bitmap.Fill(0xFFFF00FFu);
            YDrawerToYBitmap drawer(&bitmap);
            style->PaintButton(button, drawer, YRect{0, 0, 39, 23}, c.state, c.isDefault);
            for (int32_t x = 0; x < w; ++x)
            {
                EXPECT_EQ(At(bitmap, x, 12), c.frame);
                EXPECT_EQ(At(bitmap, 39 - x, 12), c.frame);
                EXPECT_EQ(At(bitmap, 20, x), c.frame);
            }
            // Inside the frame the bevel line, then the face.
            EXPECT_NE(At(bitmap, w, 12), c.frame);
            EXPECT_EQ(At(bitmap, 20, 12), c.face);
        }
    }
}

TEST_F(YTexturedStyleElementsTest, CaptionBarButtonsStayFlatUntilThePointerIsOverThem)
{
    Use(1.0);
    YButton* button = new YButton(window, YString("Close"), YSharedCaption("", 0x18));
    button->controlType = control_types::kCaptionButton;
    for (const uint8_t state : {ps::kEnabled, uint8_t(ps::kEnabled | ps::kHover)})
    {
        YBitmap bitmap(20, 20);
        bitmap.Fill(0xFFFF00FFu);
        YDrawerToYBitmap drawer(&bitmap);
        style->PaintButton(button, drawer, YRect{0, 0, 19, 19}, state, false);
        EXPECT_EQ(At(bitmap, 10, 10), state == ps::kEnabled ? 0xFFFF00FFu : 0xFF626262u);
    }
}

TEST_F(YTexturedStyleElementsTest, CheckBoxControlsAndListRowsShareOnePainter)
{
    Use(1.0);
    // check state -> the box's centre and a pixel just inside the mark's reach from the top.
    struct Case
    {
        int32_t check;
        uint32_t centre;
        uint32_t nearTop;
    };
    const uint32_t well = 0xFF232323u; // the background 45 % of the way to the frame colour
    const Case cases[] = {{0, well, well}, {1, kAccent, kAccent}, {2, kAccent, well}};
    const YRect box{2, 2, 17, 17};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.check);
        YBitmap bitmap(20, 20);
        bitmap.Fill(0xFFFF00FFu);
        YDrawerToYBitmap drawer(&bitmap);
        style->PaintCheckBox(window, drawer, box, c.check, ps::kEnabled);
        EXPECT_EQ(At(bitmap, 2, 10), kDark);
        EXPECT_EQ(At(bitmap, 10, 10), c.centre);
        EXPECT_EQ(At(bitmap, 10, 6), c.nearTop);
        EXPECT_EQ(At(bitmap, 1, 1), 0xFFFF00FFu);
    }

    // A checked check-box control paints the same box as a checked list row.
    YCheckBox* control = new YCheckBox(window, YString("c"), YSharedCaption("Loop", 0x18), YBoolReference{});
    control->size = YSize{60, 16};
    control->clientRect = YRect{0, 0, 59, 15};
    control->SetChecked(true, false);
    YBitmap own(60, 16);
    own.Fill(0xFFFF00FFu);
    YControlDrawerToYBitmap controlDrawer(control, &own);
    control->Paint(controlDrawer);
    const YRect square = control->GetBoxRect();
    YBitmap row(60, 16);
    row.Fill(0xFFFF00FFu);
    YControlDrawerToYBitmap rowDrawer(control, &row);
    style->PaintItemCheckBox(control, rowDrawer, 1, square);
    for (int32_t y = square.top; y <= square.bottom; ++y)
        for (int32_t x = square.left; x <= square.right; ++x)
            ASSERT_EQ(At(own, x, y), At(row, x, y)) << x << "," << y;
    EXPECT_EQ(At(own, (square.left + square.right) / 2, (square.top + square.bottom) / 2), kAccent);
}

TEST_F(YTexturedStyleElementsTest, ScrollBarShowsItsThumbWhereThePageSaysAndClicksHitWhatIsShown)
{
    Use(1.0);
    YScrollBar* bar = new YScrollBar(window, YString("bar"), YScrollBar::kVertical, 0, 99, 45, 10);
    int32_t width = 0;
    int32_t height = 0;
    bar->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 16);
    bar->size = YSize{16, 200};
    // Arrows as long as the bar is thick; the track 200 - 2 x 16 - 1 = 167 pixels: units 45 .. 55
    // of 100 cover 75.15 .. 91.85, so the thumb runs from 16 + 75 to 16 + 92.
    EXPECT_EQ(style->GetScrollBarArrowSize(bar), 16);
    YBitmap bitmap(16, 200);
    bitmap.Fill(0xFFFF00FFu);
    YControlDrawerToYBitmap drawer(bar, &bitmap);
    bar->Paint(drawer);
    EXPECT_EQ(bar->GetThumbStart(), 91);
    EXPECT_EQ(bar->GetThumbEnd(), 108);
    const uint32_t track = 0xFF232323u;
    const uint32_t thumb = 0xFF969696u; // the background 45 % of the way to the foreground
    EXPECT_EQ(At(bitmap, 6, 90), track);
    EXPECT_EQ(At(bitmap, 6, 91), kDark); // the thumb's frame
    EXPECT_EQ(At(bitmap, 6, 100), thumb);
    EXPECT_EQ(At(bitmap, 6, 108), kDark);
    EXPECT_EQ(At(bitmap, 6, 109), track);
    EXPECT_EQ(At(bitmap, 0, 100), kDark); // the bar's frame
    EXPECT_EQ(At(bitmap, 3, 4), 0xFF2D2D2Du); // the upper arrow's face

    // Cursor and clicks use the thumb that shows: arrows step a line, the track pages, the thumb
    // drags.
    void* custom = nullptr;
    struct Case
    {
        int32_t along;
        int32_t cursor;
        int32_t positionAfterPress;
    };
    const Case cases[] = {{5, std_cursors::kLink, 44},  {50, std_cursors::kArrow, 35}, {100, std_cursors::kMove, 45},
                          {150, std_cursors::kArrow, 55}, {195, std_cursors::kLink, 46}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.along);
        bar->SetPosition(45, false);
        EXPECT_EQ(bar->GetCursor(YPoint{6, c.along}, custom), c.cursor);
        YControlEvent press;
        press.kind = YControlEvent::kLeftDown;
        press.position = YPoint{6, c.along};
        bar->HandleEvent(press);
        EXPECT_EQ(bar->GetPosition(), c.positionAfterPress);
        YControlEvent release = press;
        release.kind = YControlEvent::kLeftUp;
        bar->HandleEvent(release);
    }
    // A drag of the thumb grabbed 9 pixels below its start: (135 - (9 + 16)) x 100 / 168.
    bar->SetPosition(45, false);
    YControlEvent press;
    press.kind = YControlEvent::kLeftDown;
    press.position = YPoint{6, 100};
    bar->HandleEvent(press);
    ASSERT_TRUE(bar->IsDragging());
    bar->SetFlag(cf::kLeftPressed, true);
    YControlEvent move = press;
    move.kind = YControlEvent::kMouseMove;
    move.position = YPoint{6, 135};
    bar->HandleEvent(move);
    EXPECT_EQ(bar->GetPosition(), 65);
    bitmap.Fill(0xFFFF00FFu);
    bar->Paint(drawer);
    EXPECT_EQ(At(bitmap, 6, bar->GetThumbStart() + 4), kAccent); // dragged: the accent

    // An inactive bar shows its track and no thumb.
    bar->SetRange(0, 9, 0, 10, false);
    bitmap.Fill(0xFFFF00FFu);
    bar->Paint(drawer);
    EXPECT_EQ(At(bitmap, 6, 100), track);
}

// The focus mark shows only after keyboard navigation (Tab or an arrow key moved the focus last;
// a click hides it): an accent frame one line wide, one line outside the focused control, so that
// it leaves the control's own edge alone, at every scale.
TEST_F(YTexturedStyleElementsTest, TheFocusMarkShowsAfterKeyboardNavigationOutsideTheControl)
{
    for (const double resize : {1.0, 2.0})
    {
        SCOPED_TRACE(resize);
        Use(resize);
        window->size = YSize{100, 40};
        YButton* first = new YButton(window, YString("first"), YSharedCaption("One", 0x18));
        YButton* second = new YButton(window, YString("second"), YSharedCaption("Two", 0x18));
        for (YButton* button : {first, second})
        {
            button->size = YSize{40, 20};
            button->clientRect = YRect{0, 0, 39, 19};
        }
        first->position = first->windowOrigin = YPoint{5, 10};
        second->position = second->windowOrigin = YPoint{55, 10};
        window->visibleRect = YRect{0, 0, 99, 39};
        const int32_t w = style->GetLineWidth();
        const auto paint = [&] {
            YBitmap bitmap(100, 40);
            PaintControlTree(*window, *std::make_unique<YDrawerToYBitmap>(&bitmap), YPoint{});
            return bitmap;
        };
        const auto send = [&](int32_t kind, int32_t key) {
            YControlEvent event;
            event.target = window;
            event.kind = kind;
            event.key = key;
            event.position = YPoint{20, 20};
            window->DispatchEvent(event);
        };
        // The frame w pixels wide with a gap of w around the button at left: the columns
        // left - 2w .. left - w - 1 and right + w + 1 .. right + 2w, the rows above it alike.
        const auto marked = [&](const YBitmap& shown, int32_t left) {
            bool all = true;
            for (int32_t k = 0; k < w; ++k)
                all = all && At(shown, left - 2 * w + k, 20) == kAccent && At(shown, left + 39 + w + 1 + k, 20) == kAccent &&
                      At(shown, left + 20, 10 - 2 * w + k) == kAccent;
            return all;
        };
        // A click's focus shows no mark.
        send(YControlEvent::kLeftDown, 0);
        first->SetFocus();
        YBitmap shown = paint();
        EXPECT_FALSE(marked(shown, 5));
        EXPECT_EQ(At(shown, 5, 20), kDark); // the button's own frame
        // Tab shows it around the focused control, outside its frame.
        send(YControlEvent::kKeyDown, virtual_keys::kTab);
        send(YControlEvent::kKeyUp, virtual_keys::kTab);
        ASSERT_TRUE(window->focusMarkShown);
        first->SetFocus();
        shown = paint();
        EXPECT_TRUE(marked(shown, 5));
        EXPECT_FALSE(marked(shown, 55));
        EXPECT_EQ(At(shown, 5, 20), kDark);
        EXPECT_EQ(At(shown, 5 - w, 20), kBackground); // the gap
        // The focus moving on takes the mark along; a press hides it again.
        second->SetFocus();
        shown = paint();
        EXPECT_FALSE(marked(shown, 5));
        EXPECT_TRUE(marked(shown, 55));
        send(YControlEvent::kLeftDown, 0);
        send(YControlEvent::kLeftUp, 0);
        EXPECT_FALSE(window->focusMarkShown);
        EXPECT_FALSE(marked(paint(), 55));
        // An arrow key shows it as Tab does.
        send(YControlEvent::kKeyDown, virtual_keys::kRight);
        EXPECT_TRUE(window->focusMarkShown);
    }
}

TEST_F(YTexturedStyleElementsTest, MenuSeparatorsAndSelectedRows)
{
    Use(2.0);
    YBitmap bitmap(40, 12);
    bitmap.Fill(0xFFFF00FFu);
    YDrawerToYBitmap drawer(&bitmap);
    style->PaintMenuSeparator(window, drawer, YRect{0, 0, 39, 11});
    // Two pixels high at scale 2 across the middle, inset by 8: the background 60 % of the way
    // to the frame colour.
    for (const int32_t y : {5, 6})
        EXPECT_EQ(At(bitmap, 20, y), 0xFF1A1A1Au);
    EXPECT_EQ(At(bitmap, 20, 4), 0xFFFF00FFu);
    EXPECT_EQ(At(bitmap, 20, 7), 0xFFFF00FFu);
    EXPECT_EQ(At(bitmap, 7, 5), 0xFFFF00FFu);
    EXPECT_EQ(At(bitmap, 8, 5), 0xFF1A1A1Au);

    window->controlType = control_types::kMenu;
    bitmap.Fill(0xFFFF00FFu);
    YControlDrawerToYBitmap menuDrawer(window, &bitmap);
    style->PaintItemSelection(window, menuDrawer, YRect{0, 0, 39, 11}, 0x08, true);
    // A selected row: the background 40 % of the way to black inside an accent frame two pixels
    // wide at scale 2; its texts keep the normal colours over the dark fill.
    EXPECT_EQ(At(bitmap, 0, 0), kAccent);
    EXPECT_EQ(At(bitmap, 1, 6), kAccent);
    EXPECT_EQ(At(bitmap, 2, 6), 0xFF262626u);
    EXPECT_EQ(At(bitmap, 20, 6), 0xFF262626u);
    EXPECT_FALSE(style->UsesAlternateColors(window, ps::kEnabled));
}

TEST_F(YTexturedStyleElementsTest, SplitterBarsTabsAndProgressBars)
{
    Use(1.0);
    const uint32_t well = 0xFF232323u; // the background 45 % of the way to the frame colour
    const uint32_t grip = 0xFFB3B3B3u; // the background 60 % of the way to the foreground
    YBitmap bitmap(30, 30);
    YDrawerToYBitmap drawer(&bitmap);
    // An upright bar: its grip dots run down the middle, three pixels apart; dragged, the accent.
    for (const bool pressed : {false, true})
    {
        bitmap.Fill(0xFFFF00FFu);
        style->PaintSplitter(window, drawer, YRect{10, 0, 15, 29}, 2, pressed);
        EXPECT_EQ(At(bitmap, 10, 2), pressed ? kAccent : well);
        EXPECT_EQ(At(bitmap, 9, 2), 0xFFFF00FFu);
        for (const int32_t y : {12, 15, 18})
            EXPECT_EQ(At(bitmap, 13, y), grip) << y;
        EXPECT_NE(At(bitmap, 13, 14), grip);
    }
    // Tabs: the selected one in the background with the accent along its top and no line below;
    // the others darker and closed below.
    for (const bool selected : {false, true})
    {
        bitmap.Fill(0xFFFF00FFu);
        style->PaintTab(window, drawer, YRect{0, 0, 29, 19}, selected, ps::kEnabled);
        EXPECT_EQ(At(bitmap, 15, 0), kDark);
        EXPECT_EQ(At(bitmap, 15, 1), selected ? kAccent : 0xFF2D2D2Du);
        EXPECT_EQ(At(bitmap, 15, 10), selected ? kBackground : 0xFF2D2D2Du);
        EXPECT_EQ(At(bitmap, 15, 19), selected ? kBackground : kDark);
    }
    // A progress bar 30 % full: of the 28 inner pixels the first 8 in the accent.
    bitmap.Fill(0xFFFF00FFu);
    style->PaintProgressBar(window, drawer, YRect{0, 0, 29, 9}, 0.3, ps::kEnabled);
    EXPECT_EQ(At(bitmap, 0, 5), kDark);
    EXPECT_EQ(At(bitmap, 8, 5), kAccent);
    EXPECT_EQ(At(bitmap, 9, 5), well);
    EXPECT_EQ(At(bitmap, 28, 5), well);
}

// Records the text entries instead of opening the entry field.
class EntryTracker : public YTracker
{
public:
    using YTracker::YTracker;
    void EnterValueAsText(bool second) override { entries.push_back(second); }
    std::vector<bool> entries;
};

TEST_F(YTexturedStyleElementsTest, TrackersKeepTheirValueTextApartFromTheTrack)
{
    Use(1.0);
    YNumberProperty value;
    value.SetDefault(0.5);
    auto* tracker = new EntryTracker(window, YString("t"), &value, false, nullptr, false);
    tracker->size = YSize{120, 16};
    tracker->clientRect = YRect{0, 0, 119, 15};
    // A third of 120 pixels for the text; the track ends 4 pixels before it, at x = 75.
    YRect text;
    style->GetTrackerRect(text, tracker);
    EXPECT_EQ(text.left, 80);
    EXPECT_EQ(text.right, 119);
    EXPECT_DOUBLE_EQ(style->GetTrackerPosition(tracker, 0), 0.0);
    EXPECT_DOUBLE_EQ(style->GetTrackerPosition(tracker, 30), 0.4);
    EXPECT_DOUBLE_EQ(style->GetTrackerPosition(tracker, 75), 1.0);
    // A press on the value text leaves the value and a double click there enters it as text;
    // a press on the track sets the value where it lands.
    YControlEvent press;
    press.kind = YControlEvent::kLeftDown;
    press.position = YPoint{100, 8};
    tracker->HandleEvent(press);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.5);
    press.kind = YControlEvent::kLeftDoubleClick;
    tracker->HandleEvent(press);
    EXPECT_EQ(tracker->entries.size(), 1u);
    YControlEvent release = press;
    release.kind = YControlEvent::kLeftUp;
    tracker->HandleEvent(release);
    press.kind = YControlEvent::kLeftDown;
    press.position = YPoint{30, 8};
    tracker->HandleEvent(press);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.4);
    tracker->HandleEvent(release);

    // Its background is a framed well.
    YBitmap well(120, 16);
    well.Fill(0xFFFF00FFu);
    YDrawerToYBitmap wellDrawer(&well);
    EXPECT_TRUE(style->PaintControl(tracker, wellDrawer));
    EXPECT_EQ(At(well, 0, 8), kDark);
    EXPECT_EQ(At(well, 60, 8), 0xFF232323u);

    // A vertical slider's value text is a band along its bottom, one text line high.
    auto* slider = new YVerticalSlider(window, YString("v"), &value, false);
    slider->size = YSize{30, 100};
    slider->clientRect = YRect{0, 0, 29, 99};
    const YRect band = slider->GetTextRect();
    EXPECT_EQ(band.bottom, 99);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 29);
    EXPECT_GT(band.top, 70);
    EXPECT_LT(band.top, 95);
    EXPECT_TRUE(slider->IsOnValueText(YPoint{15, 98}));
    EXPECT_FALSE(slider->IsOnValueText(YPoint{15, 40}));
}

TEST_F(YTexturedStyleElementsTest, TheColorSettingsPanelPutsItsValuesIntoTheStyle)
{
    Use(1.0);
    std::unique_ptr<YControl> made(style->CreateSettingsWindow(window));
    auto* panel = dynamic_cast<YBaseStyleConfiguration*>(made.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetCaptionText() == YString("Color settings"));
    // The panel starts from the style's configured colours.
    EXPECT_EQ(panel->GetColorButton(3)->GetColor(), kAccent);
    panel->GetColorButton(0)->SetColor(0xFF102030u);
    panel->GetUpperCaseBox()->SetChecked(true, false);
    panel->GetSize().SetNormalized(1.0);
    panel->ApplyToStyle();
    EXPECT_EQ(style->GetMainColor(0), 0xFF102030u);
    EXPECT_EQ(style->GetMainColor(3), kAccent);
    EXPECT_TRUE(style->GetEnableUpperCase());
    EXPECT_DOUBLE_EQ(style->GetResize(), YBaseStyleConfiguration::kMaximumSize);
    // Inverted, the configured colours stay and the effective ones turn.
    panel->GetInvertBox()->SetChecked(true, false);
    panel->ApplyToStyle();
    EXPECT_TRUE(style->GetInvertColors());
    EXPECT_EQ(style->GetConfiguredMainColor(0), 0xFF102030u);
    EXPECT_NE(style->GetMainColor(0), 0xFF102030u);
}

// Every element kind drawn by the OpenGL drawer on the private display gives the software drawer's
// pixels (the arrows' triangles, smoothed by each drawer's own rule, are left out).
TEST_F(YTexturedStyleElementsTest, TheOpenGLDrawerPaintsTheElementsAsTheSoftwareDrawerDoes)
{
    std::string reason;
    if (!test::KeepTestDisplay(reason) || !platform::AcquireDisplay(&reason))
        FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason << ")";
    ResetGPUSettings();
    GetGPUSettings().enableOpenGL = 2;
    Use(2.0);
    YScrollBar* bar = new YScrollBar(window, YString("bar"), YScrollBar::kVertical, 0, 99, 30, 20);
    bar->size = YSize{24, 120};
    constexpr int32_t kWidth = 160, kHeight = 120;
    const auto scene = [&](YDrawer& d) {
        d.FillRectangle(YRect{0, 0, kWidth - 1, kHeight - 1}, kBackground, 1);
        const uint8_t states[] = {ps::kEnabled, ps::kEnabled | ps::kHover, ps::kEnabled | ps::kPressed, 0};
        for (int32_t k = 0; k < 4; ++k)
            style->PaintButton(window, d, YRect{30 + k * 32, 0, 59 + k * 32, 19}, states[k], k == 0);
        for (int32_t check = 0; check < 3; ++check)
            style->PaintCheckBox(window, d, YRect{30 + check * 20, 24, 45 + check * 20, 39}, check, ps::kEnabled);
        style->PaintFocusMark(window, d, YRect{100, 24, 150, 39});
        style->PaintMenuSeparator(window, d, YRect{30, 44, 150, 51});
        style->PaintTab(window, d, YRect{30, 56, 80, 75}, true, ps::kEnabled);
        style->PaintTab(window, d, YRect{81, 56, 130, 75}, false, ps::kEnabled);
        style->PaintSplitter(window, d, YRect{134, 56, 145, 119}, 2, false);
        style->PaintProgressBar(window, d, YRect{30, 80, 130, 95}, 0.6, ps::kEnabled);
        YOffsetDrawer barDrawer(d, YPoint{0, 0}, 24, 120);
        style->PaintScrollBar(*bar, barDrawer);
    };
    platform::WindowCreation creation;
    creation.width = kWidth;
    creation.height = kHeight;
    creation.openGLVisual = true;
    creation.mapped = true;
    const platform::NativeWindow native = platform::CreateNativeWindow(creation);
    ASSERT_NE(native, 0u);
    platform::SyncDisplay();
    YBitmap shot;
    {
        YDrawerOpenGL drawer;
        ASSERT_TRUE(drawer.Attach(native));
        drawer.StartOpenGL(nullptr);
        drawer.BeginFrame(kWidth, kHeight);
        scene(drawer);
        EXPECT_EQ(drawer.GetScreenShot(shot), 1);
        drawer.EndFrame();
    }
    platform::DestroyNativeWindow(native);
    YDrawerOpenGL::ReleaseGlobalGLResources();
    ResetGPUSettings();
    platform::ReleaseDisplay();
    ASSERT_EQ(shot.GetWidth(), kWidth);
    YBitmap reference(kWidth, kHeight);
    YDrawerToYBitmap software(&reference);
    scene(software);
    // The arrow boxes of the bar: 24 pixels at each end.
    const auto onArrow = [](int32_t x, int32_t y) { return x < 24 && (y < 24 || y >= 96); };
    int32_t differences = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            if (onArrow(x, y))
                continue;
            const uint32_t a = At(shot, x, y);
            const uint32_t b = At(reference, x, y);
            for (int32_t shift = 0; shift < 24; shift += 8)
                if (std::abs(int32_t(a >> shift & 0xFFu) - int32_t(b >> shift & 0xFFu)) > 1 && differences++ < 5)
                    ADD_FAILURE() << x << "," << y << ": gl " << std::hex << a << " sw " << b;
        }
    EXPECT_EQ(differences, 0);
}

// The look's painters over their parts paint what the style's painters in the controls' terms
// paint, for the parts a control fills from the same arguments.
TEST_F(YTexturedStyleElementsTest, TheLookPaintersOverPartsPaintWhatTheControlFormsPaint)
{
    Use(2.0);
    struct Case
    {
        const char* what;
        std::function<void(YDrawer&)> controlForm;
        std::function<void(YDrawer&)> lookForm;
    };
    YControl* w = window;
    YTexturedStyle& s = *style;
    const YRect r{4, 3, 35, 20};
    const uint8_t hover = ps::kEnabled | ps::kHover;
    // A caption-bar picture is what a plain button showing the action's standard icon paints (in
    // an enabled context); the look form paints in the part's state and gives the drawer's context
    // its own state back.
    const auto inContext = [&](YDrawer& d, uint8_t state) {
        d.paintContext = true;
        d.style = &s;
        d.control = w;
        d.state = state;
    };
    const auto buttonShowing = [&](YDrawer& d, const char* icon) {
        inContext(d, ps::kEnabled);
        const YSharedCaption caption(YStandardNames::FindIcon(YString(icon)), uint8_t(24));
        auto* button = new YButton(w, YString(icon), caption);
        button->clientRect = r;
        button->Paint(d);
    };
    const auto picture = [&](YDrawer& d, int32_t action) {
        inContext(d, 0);
        s.PaintCaptionPicture(d, YCaptionPicture{w, r, action, ps::kEnabled});
        uint8_t left = 0xFF;
        EXPECT_EQ(d.GetState(left), 0) << "the drawer keeps its own state";
    };
    const Case cases[] = {
        {"button", [&](YDrawer& d) { s.PaintButton(w, d, r, hover, true); },
         [&](YDrawer& d) { s.PaintButtonFace(d, YButtonFace{w, r, hover, true, false}); }},
        {"check box, third state", [&](YDrawer& d) { s.PaintCheckBox(w, d, r, 2, ps::kEnabled); },
         [&](YDrawer& d) { s.PaintCheckMark(d, YCheckMark{w, r, 2, ps::kEnabled}); }},
        {"row check box", [&](YDrawer& d) { s.PaintItemCheckBox(w, d, 1, r); },
         [&](YDrawer& d) {
             uint8_t state = 0;
             s.PaintCheckMark(d, YCheckMark{w, r, 1, d.GetState(state), true});
         }},
        {"focus mark", [&](YDrawer& d) { s.PaintFocusMark(w, d, r); },
         [&](YDrawer& d) { s.PaintFocusMark(d, YFocusMark{w, r}); }},
        {"menu separator", [&](YDrawer& d) { s.PaintMenuSeparator(w, d, r); },
         [&](YDrawer& d) { s.PaintMenuSeparator(d, YMenuSeparator{w, r}); }},
        {"menu bar item without a menu", [&](YDrawer& d) { s.PaintMenuBarItem(w, d, r, 1, 0); },
         [&](YDrawer& d) { s.PaintMenuRow(d, YMenuRow{w, r, true, false}); }},
        {"upright pressed splitter", [&](YDrawer& d) { s.PaintSplitter(w, d, r, 2, true); },
         [&](YDrawer& d) { s.PaintSplitter(d, YSplitterBar{w, r, true, true}); }},
        {"level splitter", [&](YDrawer& d) { s.PaintSplitter(w, d, r, 1, false); },
         [&](YDrawer& d) { s.PaintSplitter(d, YSplitterBar{w, r, false, false}); }},
        {"selected tab", [&](YDrawer& d) { s.PaintTab(w, d, r, true, hover); },
         [&](YDrawer& d) { s.PaintTab(d, YTabFace{w, r, true, hover}); }},
        {"progress", [&](YDrawer& d) { s.PaintProgressBar(w, d, r, 0.6, ps::kEnabled); },
         [&](YDrawer& d) { s.PaintProgressBar(d, YProgressFill{w, r, 0.6, ps::kEnabled}); }},
        {"closed tree expander", [&](YDrawer& d) { s.PaintTreeExpander(w, d, YRect{4, 4, 12, 12}, 8, 8, false); },
         [&](YDrawer& d) { s.PaintTreeExpander(d, YTreeExpander{w, YRect{4, 4, 12, 12}, YPoint{8, 8}, false}); }},
        {"tree line", [&](YDrawer& d) { s.PaintTreeLine(w, d, 3, 5, 30, 5); },
         [&](YDrawer& d) { s.PaintTreeLine(d, YTreeLine{w, YPoint{3, 5}, YPoint{30, 5}}); }},
        {"unfocused text selection", [&](YDrawer& d) { s.PaintTextSelection(w, d, r, false); },
         [&](YDrawer& d) {
             YTextSelection selection{w, r, false};
             s.PaintTextSelection(d, selection);
         }},
        {"close picture", [&](YDrawer& d) { buttonShowing(d, "close"); },
         [&](YDrawer& d) { picture(d, caption_pictures::kClose); }},
        {"restore picture", [&](YDrawer& d) { buttonShowing(d, "unmaximize"); },
         [&](YDrawer& d) { picture(d, caption_pictures::kRestore); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YBitmap expected(40, 24);
        YBitmap painted(40, 24);
        expected.Fill(0xFFFF00FFu);
        painted.Fill(0xFFFF00FFu);
        YDrawerToYBitmap first(&expected);
        YDrawerToYBitmap second(&painted);
        c.controlForm(first);
        c.lookForm(second);
        EXPECT_TRUE(std::equal(expected.GetPixels(), expected.GetPixels() + 40 * 24, painted.GetPixels()));
        EXPECT_NE(std::count(painted.GetPixels(), painted.GetPixels() + 40 * 24, 0xFFFF00FFu), 40 * 24);
    }
}

// A scroll bar laid out and painted from its part alone, without a scroll-bar control: the arrows
// as long as the bar is thick give way on a short bar so that the shortest thumb fits, and the
// thumb shows where the caller placed it.
TEST_F(YTexturedStyleElementsTest, AScrollBarIsLaidOutAndPaintedFromItsPartAlone)
{
    Use(1.0);
    struct Case
    {
        YSize size;
        bool horizontal;
        int32_t arrow;
    };
    // Thickness and shortest thumb 16: arrows of 16, or (length - 16) / 2 when shorter.
    const Case cases[] = {{{16, 200}, false, 16}, {{200, 16}, true, 16}, {{16, 30}, false, 7}, {{16, 10}, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        YScrollBarParts bar;
        bar.size = c.size;
        bar.horizontal = c.horizontal;
        style->LayoutScrollBar(bar);
        EXPECT_EQ(bar.thickness, 16);
        EXPECT_EQ(bar.minimumThumb, 16);
        EXPECT_EQ(bar.arrow, c.arrow);
    }
    YScrollBarParts bar;
    bar.size = YSize{16, 200};
    bar.active = true;
    bar.state = ps::kEnabled;
    bar.thumbStart = 91;
    bar.thumbEnd = 108;
    style->LayoutScrollBar(bar);
    YBitmap bitmap(16, 200);
    bitmap.Fill(0xFFFF00FFu);
    YDrawerToYBitmap drawer(&bitmap);
    style->PaintScrollBar(drawer, bar);
    // The thumb's face (the background 45 % of the way to the foreground) inside its frame, the
    // track (45 % of the way to the frame colour) beside it.
    EXPECT_EQ(At(bitmap, 6, 100), 0xFF969696u);
    EXPECT_EQ(At(bitmap, 6, 80), 0xFF232323u);
    bar.dragging = true;
    style->PaintScrollBar(drawer, bar);
    EXPECT_EQ(At(bitmap, 6, 100), kAccent);
}

// Rows and text selections answer the colours of the texts over them and leave the control's
// flags alone; the painters in the controls' terms set the paint copy of the
// background-brightness flag from the answer.
TEST_F(YTexturedStyleElementsTest, RowsAndSelectionsAnswerTheirTextColoursWithoutTouchingTheControl)
{
    Use(1.0);
    for (const bool bright : {false, true})
    {
        SCOPED_TRACE(bright);
        window->SetFlag(cf::kBackgroundBright, bright);
        window->SetFlag(cf::kBackgroundBrightPaint, bright);
        YBitmap bitmap(40, 12);
        YDrawerToYBitmap drawer(&bitmap);
        for (const bool focused : {false, true})
        {
            YTextSelection selection{window, YRect{0, 0, 39, 11}, focused};
            style->PaintTextSelection(drawer, selection);
            EXPECT_EQ(selection.textInAlternateColors, style->ReadsBetterInAlternateColors(At(bitmap, 20, 6)));
            EXPECT_EQ(window->HasFlag(cf::kBackgroundBrightPaint), bright);
            style->PaintTextSelection(window, drawer, YRect{0, 0, 39, 11}, focused);
            EXPECT_EQ(window->HasFlag(cf::kBackgroundBrightPaint), bright != selection.textInAlternateColors);
            window->SetFlag(cf::kBackgroundBrightPaint, bright);
        }
        YListRow row{window, YRect{0, 0, 39, 11}, ps::kEnabled, 0x08, false};
        style->PaintListRow(drawer, row);
        EXPECT_EQ(row.textInAlternateColors, style->ReadsBetterInAlternateColors(At(bitmap, 20, 6)));
        EXPECT_EQ(window->HasFlag(cf::kBackgroundBrightPaint), bright);
        // An unmarked row draws nothing under its texts.
        YListRow plain{window, YRect{0, 0, 39, 11}, ps::kEnabled, 0, false, false, true};
        style->PaintListRow(drawer, plain);
        EXPECT_FALSE(plain.textInAlternateColors);
    }
}


} // namespace textured_style_elements_test
