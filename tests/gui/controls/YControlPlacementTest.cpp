#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace control_placement_test
{

namespace cf = control_flags;
using test::YLoggingControl;

class YControlPlacementTest : public test::YControlBehaviourFixture
{
};

TEST_F(YControlPlacementTest, PlaceInRectByAspectFillAndAlignment)
{
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    struct Case
    {
        const char* name;
        bool keepX, keepY;
        YSize minimum;
        YPoint ratio;
        uint8_t placement;
        YPoint border;
        YSize own;
        YRect cell;
        YPoint position;
        YSize size;
    };
    const Case cases[] = {
        {"aspect", true, true, {40, 20}, {100, 100}, 1, {0, 0}, {1, 1}, {0, 0, 199, 49}, {49, 0}, {100, 50}},
        {"centred truncates", false, false, {0, 0}, {0, 0}, 0, {0, 0}, {50, 20}, {0, 0, 100, 39}, {25, 10}, {50, 20}},
        {"right and bottom", false, false, {0, 0}, {0, 0}, 2 | 8, {3, 2}, {50, 20}, {0, 0, 99, 39}, {47, 18}, {50, 20}},
        {"ratios fill", false, false, {0, 0}, {100, 100}, 1, {3, 2}, {5, 5}, {10, 10, 109, 49}, {13, 12}, {94, 36}},
        {"one keep-ratio flag fills", true, false, {40, 20}, {0, 0}, 1, {0, 0}, {5, 5}, {0, 0, 99, 49}, {0, 0}, {100, 50}},
        {"placement 16 fills", false, false, {0, 0}, {0, 0}, 16, {1, 1}, {5, 5}, {0, 0, 99, 49}, {1, 1}, {98, 48}},
        // Cells at the int32 limits: the same rules, without overflow; what does not fit is cut.
        {"centred at the top limit", false, false, {0, 0}, {0, 0}, 0, {0, 0}, {50, 20},
         {kMax - 99, kMax - 49, kMax, kMax}, {kMax - 74, kMax - 34}, {50, 20}},
        {"right and bottom at the top limit", false, false, {0, 0}, {0, 0}, 2 | 8, {3, 2}, {50, 20},
         {kMax - 99, kMax - 39, kMax, kMax}, {kMax - 52, kMax - 21}, {50, 20}},
        {"filling the whole range", false, false, {0, 0}, {100, 100}, 1, {0, 0}, {5, 5},
         {kMin, kMin, kMax, kMax}, {kMin, kMin}, {kMax, kMax}},
        {"aspect in the whole width", true, true, {40, 20}, {100, 100}, 1, {0, 0}, {1, 1},
         {kMin, 0, kMax, 99}, {-100, 0}, {200, 100}},
    };
    for (const Case& c : cases)
    {
        YControl* child = Child(window, c.name, {0, 0, c.own.width - 1, c.own.height - 1});
        child->SetFlag(cf::kKeepRatioX, c.keepX);
        child->SetFlag(cf::kKeepRatioY, c.keepY);
        child->minimalSize = c.minimum;
        child->layoutRatio = c.ratio;
        child->layoutPlacement = c.placement;
        child->effectiveLayoutBorder = c.border;
        child->PlaceInRect(c.cell);
        EXPECT_EQ(child->position, c.position) << c.name;
        EXPECT_EQ(child->size, c.size) << c.name;
    }
}

TEST_F(YControlPlacementTest, OriginsAndVisibleRectanglesByPlacementMode)
{
    YLoggingControl* panel = Child(window, "panel", {10, 20, 109, 69});
    YLoggingControl* ordinary = Child(panel, "ordinary", {90, 40, 119, 59});
    ordinary->layoutOffset = YPoint{1, 1};
    YLoggingControl* overlay = Child(panel, "overlay", {-5, -5, 14, 14});
    overlay->SetFlag(cf::kOverlay, true);
    OpenWindow();
    EXPECT_EQ(panel->windowOrigin, (YPoint{10, 20}));
    EXPECT_EQ(ordinary->windowOrigin, (YPoint{101, 61}));
    // Cut to the panel (100 x 50): 9 of 30 columns and 9 rows of 20... rows 61..69 of the window.
    EXPECT_EQ(ordinary->visibleRect, (YRect{0, 0, 8, 8}));
    EXPECT_EQ(overlay->windowOrigin, (YPoint{5, 15}));
    EXPECT_EQ(overlay->visibleRect, (YRect{5, 5, 19, 19}));
    // A hit test uses the visible rectangle.
    EXPECT_EQ(panel->FindChildAt(YPoint{105, 65}, true), ordinary);
    EXPECT_EQ(panel->FindChildAt(YPoint{111, 65}, true), nullptr);
    EXPECT_EQ(window->FindDeepestChildAt(YPoint{105, 65}, true), ordinary);
}

TEST_F(YControlPlacementTest, MoveNativeWindowBringsOnlyOversizedWindowsInside)
{
    OpenWindow();
    // Fits but partly off the screen: stays.
    window->position = YPoint{1800, 900};
    window->MoveNativeWindow();
    EXPECT_EQ(fake->Window(window).rectangle, (YRect{1800, 900, 2199, 1199}));
    // Wider and taller than the work area: moved to its left and top and cut to it.
    window->position = YPoint{100, 50};
    window->size = YSize{2500, 1200};
    window->MoveNativeWindow();
    EXPECT_EQ(fake->Window(window).rectangle, (YRect{0, 0, 1919, 1039}));
    EXPECT_EQ(window->size, (YSize{1920, 1040}));
}

// A style that hands the window another style the first time the window is prepared.
class SwitchingStyle : public test::YTestStyle
{
public:
    void PrepareControl(YControl* control) override
    {
        ++prepared;
        if (next != nullptr && control->IsTopLevelWindow())
        {
            control->windowLook = next;
            next = nullptr;
        }
    }
    YStyle* next = nullptr;
};

// Layouts place their controls in the parent's own coordinates: a control in a side band stands
// where the band is and stays visible there, although the band is no longer part of the client
// area left to the children positioned by hand.
TEST_F(YControlPlacementTest, ControlsPlacedByLayoutsStandInTheirBands)
{
    YLoggingControl* panel = Child(window, "panel", {10, 20, 109, 69});
    auto* left = new YSideLayout(panel, 0);
    YLoggingControl* button = Child(panel, "button", {0, 0, 24, 19});
    left->Add(button);
    auto* top = new YSideLayout(panel, 2);
    YLoggingControl* strip = Child(panel, "strip", {0, 0, 9, 9});
    top->Add(strip);
    YLoggingControl* byHand = Child(panel, "byHand", {0, 0, 9, 9});
    OpenWindow();
    ASSERT_GT(panel->clientArea.left, 0);
    ASSERT_GT(panel->clientArea.top, 0);
    EXPECT_EQ(button->windowOrigin, (YPoint{10, 20}));
    EXPECT_EQ(button->visibleRect, (YRect{0, 0, 24, 49}));
    EXPECT_EQ(strip->windowOrigin, (YPoint{10 + strip->position.x, 20}));
    EXPECT_FALSE(strip->visibleRect.IsEmpty());
    EXPECT_EQ(window->FindDeepestChildAt(YPoint{12, 60}, true), button);
    // A child positioned by hand stands on the client area the layouts left.
    EXPECT_EQ(byHand->windowOrigin, (YPoint{10 + panel->clientArea.left, 20 + panel->clientArea.top}));
}

TEST_F(YControlPlacementTest, LayoutWindowIgnoresReentryAndRestartsOnAStyleChange)
{
    SwitchingStyle first;
    test::YTestStyle second;
    first.next = &second;
    window->windowLook = &first;
    OpenWindow();
    EXPECT_EQ(window->windowLook, &second);
    EXPECT_GT(second.prepared, 0); // the layout ran again under the new style
    EXPECT_FALSE(window->HasFlag(cf::kLayoutRunning));
    // A layout during a layout does nothing.
    window->SetFlag(cf::kLayoutRunning, true);
    window->SetFlag(cf::kLaidOut, true);
    window->LayoutWindow();
    EXPECT_TRUE(window->HasFlag(cf::kLaidOut));
    window->SetFlag(cf::kLayoutRunning, false);
    window->windowLook = &style;
}

TEST_F(YControlPlacementTest, CentringHappensOnceAndNotOverARestoredPosition)
{
    window->SetFlag(cf::kMoveToScreenCenter, true);
    OpenWindow();
    EXPECT_EQ(window->position, (YPoint{(0 + 1919) / 2 - 200, (0 + 1039) / 2 - 150}));
    EXPECT_FALSE(window->HasFlag(cf::kMoveToScreenCenter));
    // A state that restored the position: no centring, the flag cleared all the same.
    window->position = YPoint{7, 8};
    window->SetFlag(cf::kMoveToScreenCenter, true);
    window->SetFlag(cf::kPositionFromState, true);
    window->SetFlag(cf::kAutoSaveState, true);
    window->SetFlag(cf::kStateLookedFor, false);
    window->SetName(YString("PlacementTestWindowWithoutStateFile"));
    window->LayoutWindow();
    EXPECT_FALSE(window->HasFlag(cf::kMoveToScreenCenter));
}

TEST_F(YControlPlacementTest, AMaximisedWindowThatMayNotBeIsRestoredByTheLayout)
{
    OpenWindow();
    window->SetFlag(cf::kResizableX, true);
    window->SetFlag(cf::kResizableY, false);
    fake->Maximize(window);
    window->LayoutWindow();
    EXPECT_FALSE(fake->Window(window).maximized);
    // Resizable both ways and allowed: it stays maximised.
    window->SetFlag(cf::kResizableY, true);
    window->helpFlags = uint8_t(window->helpFlags | cf::kHelpAllowsMaximize);
    fake->Maximize(window);
    window->LayoutWindow();
    EXPECT_TRUE(fake->Window(window).maximized);
}

TEST_F(YControlPlacementTest, WindowSizesMinimumWorkAreaAndScreen)
{
    OpenWindow();
    window->minimalSize = YSize{200, 100};
    window->SetWindowSize(YSize{0, 300});
    EXPECT_EQ(window->size, (YSize{200, 100}));
    window->SetWindowSize(YSize{50, 50});
    EXPECT_EQ(window->size, (YSize{200, 100}));
    window->SetWindowSize(YSize{500, 50});
    EXPECT_EQ(window->size, (YSize{500, 100}));
    // Larger than the work area: the work area's size.
    window->SetSize(YSize{3000, 2000});
    EXPECT_EQ(window->size, (YSize{1920, 1040}));

    fake->windowWorkAreas[window] = YRect{0, 0, 2559, 1399};
    fake->displayScale = 1.5;
    fake->Initialize(YWindows::Get());
    EXPECT_EQ(window->GetScreenSize(), (YSize{1707, 933}));
}

TEST_F(YControlPlacementTest, ResizeRectangleFollowsTheBordersWithinTheLimits)
{
    OpenWindow();
    window->position = YPoint{100, 100};
    window->size = YSize{400, 300};
    window->minimalSize = YSize{200, 150};
    window->SetFlag(cf::kResizableX, true);
    window->SetFlag(cf::kResizableY, true);
    fake->Window(window).rectangle = YRect{100, 100, 499, 399};
    // Left border: the right edge stays until the minimum width is reached.
    window->BeginWindowResize(YPoint{0, 50}, 1, 0);
    EXPECT_TRUE(window->HasFlag(cf::kWindowDragCapture));
    window->ComputeResizeRect(YPoint{50, 50});
    EXPECT_EQ(window->resizeRect, (YRect{150, 100, 499, 399}));
    window->ComputeResizeRect(YPoint{350, 50});
    EXPECT_EQ(window->resizeRect, (YRect{300, 100, 499, 399}));
    // Right and bottom borders follow the grab offset.
    window->BeginWindowResize(YPoint{395, 295}, 2 | 8, 0);
    window->ComputeResizeRect(YPoint{445, 345});
    EXPECT_EQ(window->resizeRect, (YRect{100, 100, 549, 449}));
    // Not resizable horizontally: the minimum width whatever the mouse does.
    window->SetFlag(cf::kResizableX, false);
    window->resizeBorders = 2;
    window->ComputeResizeRect(YPoint{600, 0});
    EXPECT_EQ(window->resizeRect.right - window->resizeRect.left + 1, 200);
}

// Needs h = 10000 / w; its own width is 80.
class PlasticControl : public YControl
{
public:
    using YControl::YControl;
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        width = std::max(width, 80);
        height = 0;
    }
    int32_t ComputePlasticControlSize(int32_t axis, int32_t extent) override
    {
        return 10000 / std::max(1, extent) + (axis == 0 ? 0 : 0);
    }
};

TEST_F(YControlPlacementTest, PlasticSizeNeverShrinksAndGivesTheFlagBack)
{
    auto* plastic = new PlasticControl(window, YString("plastic"));
    for (YSize given : {YSize{10, 10}, YSize{5000, 5000}})
    {
        int32_t w = given.width;
        int32_t h = given.height;
        plastic->ComputePlasticSize(w, h);
        EXPECT_GE(w, given.width);
        EXPECT_GE(h, given.height);
        EXPECT_FALSE(plastic->HasFlag(cf::kPlastic));
    }
    plastic->SetFlag(cf::kPlastic, true);
    int32_t w = 10;
    int32_t h = 10;
    plastic->ComputePlasticSize(w, h);
    EXPECT_TRUE(plastic->HasFlag(cf::kPlastic));
}

TEST_F(YControlPlacementTest, TopLevelWindowsTakeTheirTypeSizeAndOwner)
{
    OpenWindow();
    YWindows::Get()->AddWindow(window);
    auto* dialog = new YControl(&root, YString("dialog"));
    dialog->controlType = 8; // "button"
    dialog->size = YSize{123, 45};
    dialog->SetFlag(cf::kSizePassSetsSize, false);
    dialog->InitTopLevelWindow(window, YString("Dialog"), 0, YPoint{0, 0}, YSize{400, 300}, false);
    EXPECT_EQ(dialog->controlType, 2);
    EXPECT_EQ(dialog->captionType, 3);
    EXPECT_EQ(dialog->size, (YSize{123, 45})); // a size without a position is ignored
    EXPECT_EQ(dialog->ownerWindow, window);
    EXPECT_EQ(window->ownedWindows.Count(), 1);
    EXPECT_TRUE(dialog->HasFlag(cf::kNativeWindow));
    EXPECT_TRUE(dialog->HasFlag(cf::kFullRepaint));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(YWindows::Get()->ContainsWindow(dialog));

    auto* menu = new YControl(&root, YString("menu"));
    menu->controlType = 23;
    menu->InitTopLevelWindow(nullptr, YString(), 0, YPoint{10, 10}, YSize{5, 100}, false);
    EXPECT_EQ(menu->controlType, 23);
    ASSERT_FALSE(fake->created.empty());
    EXPECT_EQ(fake->created.back().size, (YPoint{16, 100}));
    delete menu;
    delete dialog;
    EXPECT_EQ(window->ownedWindows.Count(), 0);
}

TEST_F(YControlPlacementTest, PlacingWindowsNearAnchorsAndOnTheScreen)
{
    OpenWindow();
    YControl* anchor = Child(window, "anchor", {500, 40, 599, 59});
    window->UpdatePlacementTree();
    fake->screenPointer = YPoint{1000, 600};
    fake->pointer = YPoint{400, 300}; // the window's client origin is at (600, 300)
    auto* popup = new YControl(&root, YString("near"));
    popup->windowLook = &style;
    popup->SetFlag(cf::kSkipResizeQuery, true);
    popup->size = YSize{300, 100};
    popup->SetFlag(cf::kNativeWindow, true);
    popup->PlaceWindowNear(anchor, true);
    EXPECT_EQ(popup->position, (YPoint{600 + 500 + 50 - 150, 300 + 40 + 20}));
    EXPECT_EQ(popup->size, (YSize{301, 101}));

    // Ten pixels from the right edge: its last column is the work area's.
    popup->size = YSize{200, 100};
    popup->MoveWindowOnScreen(YPoint{1910, 100});
    EXPECT_EQ(popup->position, (YPoint{1720, 100}));
    // Larger than the work area: its top-left corner.
    popup->size = YSize{3000, 2000};
    popup->MoveWindowOnScreen(YPoint{500, 500});
    EXPECT_EQ(popup->position, (YPoint{0, 0}));
    delete popup;
}

TEST_F(YControlPlacementTest, AHostedWindowKeepsAFixedOrigin)
{
    window->size = YSize{5, 5};
    EXPECT_TRUE(window->InitHostedWindow(0, false));
    EXPECT_FALSE(window->InitHostedWindow(0, false));
    ASSERT_EQ(fake->created.size(), 1u);
    EXPECT_TRUE(fake->created[0].hosted);
    EXPECT_EQ(window->size, (YSize{16, 16}));
    EXPECT_EQ(window->ownerWindow, nullptr);
    window->SetHostWindow(0x1234, 0);
    EXPECT_EQ(fake->hosts[window], 0x1234u);
    EXPECT_TRUE(window->HasFlag(cf::kFixedOrigin));
    // A window with a fixed origin is never minimised.
    window->MinimizeWindow();
    EXPECT_TRUE(fake->minimized.empty());
    window->SetHostWindow(0, 0);
    EXPECT_FALSE(window->HasFlag(cf::kFixedOrigin));
}

TEST_F(YControlPlacementTest, APopupIsAMenuWindowOwnedByTheControlsWindow)
{
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr); // the module's own style
    OpenWindow();
    YControl* button = Child(window, "button", {0, 0, 9, 9});
    auto* popup = new YPopupWindow(button, YString("popup"));
    EXPECT_TRUE(popup->IsTopLevelWindow());
    EXPECT_EQ(popup->controlType, 23);
    EXPECT_EQ(popup->captionType, 0);
    EXPECT_EQ(popup->ownerWindow, window);
    EXPECT_TRUE(popup->HasFlag(cf::kCloseWhenDeactivated));
    EXPECT_TRUE(popup->HasFlag(cf::kInputWhileInactive));
    EXPECT_FALSE(popup->HasFlag(cf::kMoveToScreenCenter));
    delete popup;
}

TEST_F(YControlPlacementTest, FitToContentsGrowsOnlyAndKeepsTheWindowFromRelayingOut)
{
    YLoggingControl* panel = Child(window, "panel", {0, 0, 49, 49});
    Child(panel, "wide", {0, 0, 119, 9});
    panel->SetFlag(cf::kMinimalCoversFreeChildren, true);
    OpenWindow();
    panel->SetFlag(cf::kSizePassSetsSize, true); // automatic size
    panel->FitToContents(true);
    EXPECT_EQ(panel->minimalSize, (YSize{120, 10}));
    EXPECT_EQ(panel->size, (YSize{120, 50})); // the larger of the old and the needed size
    EXPECT_TRUE(window->HasFlag(cf::kLaidOut)); // given back on the way out
    fake->repaintNowCalls = 0;
    panel->InvalidateAndFlush();
    EXPECT_EQ(fake->repaintNowCalls, 1);
}

} // namespace control_placement_test
} // namespace corvale
