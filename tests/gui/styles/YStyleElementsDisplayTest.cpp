#include "gui/YFakeFontFace.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YCaption.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YSplitter.h"
#include "gui/standard/lists/YTabSet.h"
#include "gui/styles/YStyle.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

#include <X11/extensions/Xfixes.h>

#include <cmath>
#include <memory>
#include <string>

namespace style_elements_display_test
{

using namespace corvale;
namespace cf = control_flags;

// A top-level window of 300 x 240 at (200, 150) of the X11 service (software drawing, the test
// style) holding a vertical scroll bar and a tab set; XTest drives them on the real display.
class YStyleElementsDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        service = test::StartX11Service(reason);
        if (service == nullptr)
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->windowLook = &style;
        window->SetFlag(cf::kSkipResizeQuery, true);
        window->SetFlag(cf::kAutoSaveState, false);
        window->SetFlag(cf::kMoveToScreenCenter, false);
        bar = new YScrollBar(window, YString("bar"), YScrollBar::kVertical, 0, 999, 100, 100);
        tabs = new YTabSet(window, YString("tabs"), true);
        for (const char* name : {"Early", "Late", "Tail"})
            tabs->AddTab(YSharedCaption(name, 0x18));
        splitter = new YSplitter(window, YString("split"), false);
        splitter->SetGridSize(2, 1);
        splitter->SetCell(0, 0, new YPanel(splitter, YString("left"), false));
        splitter->SetCell(1, 0, new YPanel(splitter, YString("right"), false));
        window->InitTopLevelWindow(nullptr, YString("Owner"), 0, YPoint{200, 150}, YSize{300, 240}, false);
        window->LayoutWindow();
        // Placed by hand over the laid-out window.
        Place(bar, YPoint{10, 20}, YSize{12, 200});
        Place(tabs, YPoint{40, 20}, YSize{240, 20});
        Place(splitter, YPoint{40, 60}, YSize{240, 160});
        splitter->clientArea = splitter->clientRect;
        splitter->UpdatePlacement();
        window->ShowWindow();
        ASSERT_TRUE(test::PumpX11Until(*service, [&] { return service->IsVisible(window); }, true));
        service->GetWindowRectangle(frame, window);
    }
    void TearDown() override
    {
        if (service == nullptr)
            return;
        delete window;
        window = nullptr;
        ResetGPUSettings();
    }
    static void Place(YControl* control, YPoint at, YSize size)
    {
        control->SetFlag(cf::kSizePassSetsSize, false);
        control->position = at;
        control->windowOrigin = at;
        control->size = size;
        control->clientRect = YRect{0, 0, size.width - 1, size.height - 1};
        control->visibleRect = control->clientRect;
    }
    // A point of a control (control coordinates) on the screen.
    YPoint OnScreen(const YControl* control, YPoint local) const
    {
        return YPoint{frame.left + control->windowOrigin.x + local.x, frame.top + control->windowOrigin.y + local.y};
    }
    void Pump()
    {
        test::PumpX11Until(*service, [] { return false; }, true);
    }

    std::unique_ptr<YFont> font;
    YWindowsModule module;
    test::YTestStyle style;
    YX11WindowSystem* service = nullptr;
    YControl* window = nullptr;
    YScrollBar* bar = nullptr;
    YTabSet* tabs = nullptr;
    YSplitter* splitter = nullptr;
    YRect frame;
};

TEST_F(YStyleElementsDisplayTest, AnXTestDragOfTheThumbScrollsByTheDistanceMoved)
{
    // The test style's bar has no arrows and an 8-pixel minimum thumb: units 100 .. 199 of 1000
    // over the 199-pixel track put the thumb at 20 .. 40; the press grabs it 10 pixels in.
    const YPoint grab = OnScreen(bar, YPoint{6, 30});
    test::MoveX11PointerTo(grab.x, grab.y);
    test::PressX11Button(true);
    ASSERT_TRUE(test::PumpX11Until(*service, [&] { return bar->IsDragging(); }, true));
    EXPECT_EQ(bar->GetThumbStart(), 20);
    // 60 pixels down: (90 - 10) x 1000 / 200 = 400.
    test::MoveX11PointerTo(grab.x, grab.y + 60);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return bar->GetPosition() == 400; }, true)) << bar->GetPosition();
    test::PressX11Button(false);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return !bar->IsDragging(); }, true));
    // A click on the track below the thumb pages down.
    bar->SetPosition(100, false);
    const YPoint below = OnScreen(bar, YPoint{6, 150});
    test::ClickX11At(below.x, below.y);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return bar->GetPosition() == 200; }, true)) << bar->GetPosition();
}

TEST_F(YStyleElementsDisplayTest, AnXTestClickOnATabHeaderSelectsIt)
{
    ASSERT_EQ(tabs->GetSelection(), 0);
    const YRect late = tabs->GetTabRect(1);
    ASSERT_FALSE(late.IsEmpty());
    const YPoint at = OnScreen(tabs, YPoint{(late.left + late.right) / 2, (late.top + late.bottom) / 2});
    test::ClickX11At(at.x, at.y);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return tabs->GetSelection() == 1; }, true));
}

TEST_F(YStyleElementsDisplayTest, AnXTestDragOfASplitterBarMovesTheColumnsBoundary)
{
    // The bar's first pixel along a row of the splitter.
    int32_t barStart = -1;
    for (int32_t x = 0; x < 240 && barStart < 0; ++x)
    {
        int32_t column = -1;
        int32_t row = -1;
        splitter->HitTestBars(YPoint{x, 80}, column, row, false);
        if (column == 0)
            barStart = x;
    }
    ASSERT_GE(barStart, 0);
    const double before = splitter->GetColumnSize(0).size;
    const YPoint grab = OnScreen(splitter, YPoint{barStart + 2, 80});
    test::MoveX11PointerTo(grab.x, grab.y);
    test::PressX11Button(true);
    ASSERT_TRUE(test::PumpX11Until(*service, [&] { return splitter->GetDraggedColumnBar() == 0; }, true));
    test::MoveX11PointerTo(grab.x + 30, grab.y);
    // The boundary follows the pointer in whole pixels (the laid-out size may have a fraction).
    EXPECT_TRUE(test::PumpX11Until(
        *service, [&] { return std::abs(splitter->GetColumnSize(0).size - (before + 30)) <= 1.0; }, true))
        << splitter->GetColumnSize(0).size << " from " << before;
    test::PressX11Button(false);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return splitter->GetDraggedColumnBar() == -1; }, true));
}

TEST_F(YStyleElementsDisplayTest, AShapeWithoutASystemCursorShowsTheStylesPictureAtTheDisplayScale)
{
    // A 16 x 16 picture drawn for divisor 2: opaque red in its left half, in its right half an
    // alpha below the picture's threshold; the hot spot at (8, 4).
    YStyleCursor cursor;
    cursor.image = std::make_unique<YBitmap>(16, 16);
    uint32_t* pixels = cursor.image->GetPixels();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            pixels[y * 16 + x] = x < 8 ? 0xFFFF0000u : 0x20FFFFFFu;
    cursor.image->SetDisplayDivisor(2);
    cursor.hotSpotX = 8;
    cursor.hotSpotY = 4;
    cursor.maskAlphaThreshold = 50;
    const YPoint inside = OnScreen(window, YPoint{150, 150});
    test::MoveX11PointerTo(inside.x, inside.y);
    Pump();
    service->SetMouseCursor(window, &cursor, 16);
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    XSync(display, False);
    XFixesCursorImage* shown = XFixesGetCursorImage(display);
    ASSERT_NE(shown, nullptr);
    // At scale 1 the picture shows at half its size: 8 x 8, hot spot (4, 2).
    const double scale = service->GetDefaultScale();
    const int32_t side = int32_t(std::lround(16 * scale / 2));
    EXPECT_EQ(int32_t(shown->width), side);
    EXPECT_EQ(int32_t(shown->height), side);
    EXPECT_EQ(int32_t(shown->xhot), int32_t(std::lround(8 * scale / 2)));
    EXPECT_EQ(int32_t(shown->yhot), int32_t(std::lround(4 * scale / 2)));
    EXPECT_EQ(uint32_t(shown->pixels[0]), 0xFFFF0000u);
    EXPECT_EQ(uint32_t(shown->pixels[side - 1]), 0u);
    XFree(shown);
    // The same picture again reuses its cursor.
    service->SetMouseCursor(window, &cursor, 16);
}

} // namespace style_elements_display_test
