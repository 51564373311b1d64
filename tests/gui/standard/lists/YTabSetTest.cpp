#include "gui/standard/lists/YTabSet.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/standard/lists/YMenuList.h"
#include "gui/standard/buttons/YRepeaterButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace tab_set_test
{

// A tab set in the test window with a client rectangle of its own. The test style answers each
// metric with its index: margins lm = 12 and rm = 13, overlap ov = 14 (pad 25, step 11).
class YTabSetTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    static constexpr int32_t kPad = 25;
    static constexpr int32_t kStep = 11;
    static constexpr int32_t kOverlap = 14;

    YTabSetTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
    }
    ~YTabSetTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }
    // A tab set of the texts, measured, placed at (0, 0) with the size width x 20 by a layout of
    // the window.
    YTabSet* Make(std::initializer_list<const char*> texts, bool fitAll, int32_t width)
    {
        auto* tabs = new YTabSet(window, YString("tabs"), fitAll);
        for (const char* text : texts)
            tabs->AddTab(YSharedCaption(text, 0x18));
        int32_t w = 0;
        int32_t h = 20;
        tabs->ComputeOwnSize(w, h);
        Place(tabs, width);
        tabs->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        return tabs;
    }
    void Place(YTabSet* tabs, int32_t width)
    {
        tabs->position = YPoint{0, 0};
        tabs->size = YSize{width, 20};
        tabs->SetFlag(control_flags::kSizePassSetsSize, false);
        window->LayoutWindow();
    }
    int32_t Widths(YTabSet* tabs) const
    {
        int32_t sum = 0;
        for (int32_t k = 0; k < tabs->GetTabCount(); ++k)
            sum += tabs->GetTab(k).contentWidth;
        return sum;
    }
    int32_t Press(YTabSet* tabs, int32_t kind, YPoint at, int32_t key = 0)
    {
        YControlEvent event = Event(tabs, kind, YPoint{at.x + tabs->windowOrigin.x, at.y + tabs->windowOrigin.y}, key);
        return tabs->HandleEvent(event);
    }

    std::unique_ptr<YFont> font;
    int32_t changes = 0;
};

TEST_F(YTabSetTest, WithoutTabsEverythingIsANoOp)
{
    YTabSet* tabs = Make({}, false, 200);
    EXPECT_EQ(tabs->GetTabRect(0), tabs->clientRect);
    int32_t w = 7;
    int32_t h = 9;
    tabs->ComputeOwnSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    tabs->UpdateTabs();
    EXPECT_FALSE(tabs->GetLeftButton()->IsVisible());
    EXPECT_FALSE(tabs->GetRightButton()->IsVisible());
    tabs->SelectTab(3, true);
    tabs->ScrollRight();
    tabs->Actualise();
    Tick();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(tabs->GetSelection(), 0);
}

TEST_F(YTabSetTest, FitAllSharesTheSparePixelsLaterTabsTakingTheRest)
{
    YTabSet* tabs = Make({"one", "two", "three"}, true, 1);
    const int32_t widths = Widths(tabs);
    ASSERT_GT(widths, 0);
    // R - L = 10 spare pixels + the tabs' steps and widths.
    Place(tabs, 10 + 3 * kStep + widths + 1);
    ASSERT_EQ(tabs->clientRect.right - tabs->clientRect.left, 10 + 3 * kStep + widths);
    int32_t shares[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        const YRect rect = tabs->GetTabRect(k);
        shares[k] = rect.right - rect.left - kPad - tabs->GetTab(k).contentWidth;
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.bottom, tabs->clientRect.bottom);
        if (k > 0)
        {
            EXPECT_EQ(rect.left, tabs->GetTabRect(k - 1).right - kOverlap);
        }
    }
    EXPECT_EQ(shares[0], 3);
    EXPECT_EQ(shares[1], 3);
    EXPECT_EQ(shares[2], 4);
    EXPECT_EQ(tabs->GetTabRect(0).left, tabs->clientRect.left);
    // The last tab ends ov past the right edge (the neighbours' overlaps).
    EXPECT_EQ(tabs->GetTabRect(2).right, tabs->clientRect.right + kOverlap);

    // Fit all: the minimum width is every tab's pad and width less the overlaps; no resizing,
    // no scroll buttons, and scrolling does nothing.
    int32_t w = 0;
    int32_t h = 20;
    tabs->ComputeOwnSize(w, h);
    EXPECT_EQ(w, 3 * kPad + widths - 2 * kOverlap);
    uint8_t axes = 9;
    tabs->GetResizableAxes(axes);
    EXPECT_EQ(axes, 0);
    tabs->UpdateTabs();
    EXPECT_FALSE(tabs->GetLeftButton()->IsVisible());
    tabs->ScrollToTab(2);
    EXPECT_EQ(tabs->GetScroll(), 0);
}

TEST_F(YTabSetTest, ScrollingStripsKeepTheSelectedTabInView)
{
    // One tab: the offset stays 0 whatever is asked.
    YTabSet* single = Make({"only"}, false, 10);
    single->ScrollRight();
    single->ScrollToTab(0);
    single->ScrollLeft();
    EXPECT_EQ(single->GetScroll(), 0);
    EXPECT_EQ(single->GetTabRect(0).left, single->clientRect.left);
    uint8_t axes = 0;
    single->GetResizableAxes(axes);
    EXPECT_EQ(axes, 3);

    // All tabs visible: Left does nothing at 0, Right leaves the offset.
    YTabSet* roomy = Make({"a", "b", "c"}, false, 1000);
    roomy->ScrollLeft();
    roomy->ScrollRight();
    EXPECT_EQ(roomy->GetScroll(), 0);
    roomy->UpdateTabs();
    EXPECT_TRUE(roomy->GetLeftButton()->IsVisible());
    EXPECT_FALSE(roomy->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(roomy->GetRightButton()->IsEnabled());

    // Natural widths: right(p) = left(p) + pad + w(p) - 1, neighbours overlap by ov - 1.
    YTabSet* narrow = Make({"first", "second", "third", "fourth", "fifth"}, false, 60);
    const YRect second = narrow->GetTabRect(1);
    EXPECT_EQ(second.left, narrow->GetTabRect(0).right - kOverlap + 1);
    EXPECT_EQ(second.right, second.left + kPad + narrow->GetTab(1).contentWidth - 1);
    narrow->UpdateTabs();
    EXPECT_FALSE(narrow->GetLeftButton()->IsEnabled());
    EXPECT_TRUE(narrow->GetRightButton()->IsEnabled());

    // Selecting the last tab scrolls it in: it ends at the client's right edge.
    narrow->SelectTab(4, false);
    EXPECT_GT(narrow->GetScroll(), 0);
    EXPECT_EQ(narrow->GetTabRect(4).right, narrow->clientRect.right);
    EXPECT_TRUE(narrow->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(narrow->GetRightButton()->IsEnabled());
    // Left steps back one tab at a time down to offset 0, never below.
    int32_t previous = narrow->GetScroll();
    for (int32_t i = 0; i < 10 && narrow->GetScroll() > 0; ++i)
    {
        narrow->ScrollLeft();
        EXPECT_LT(narrow->GetScroll(), previous);
        previous = narrow->GetScroll();
    }
    EXPECT_EQ(narrow->GetScroll(), 0);
    narrow->ScrollLeft();
    EXPECT_EQ(narrow->GetScroll(), 0);
    // Right brings the tab after the one at the right edge into view.
    narrow->ScrollRight();
    EXPECT_GT(narrow->GetScroll(), 0);
}

TEST_F(YTabSetTest, UserSelectionsPostOneChangeAndRepeatsPostNone)
{
    YTabSet* tabs = Make({"a", "b", "c"}, true, 300);
    const YRect third = tabs->GetTabRect(2);
    const int32_t x = (third.left + third.right) / 2;
    // A press on a tab selects it; the change arrives on the next tick.
    EXPECT_EQ(Press(tabs, YControlEvent::kLeftDown, YPoint{x, 5}), 1);
    EXPECT_EQ(tabs->GetSelection(), 2);
    EXPECT_EQ(changes, 0);
    Tick();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs->GetHover(), 2);
    // The selected tab again: nothing posted.
    Press(tabs, YControlEvent::kLeftDoubleClick, YPoint{x, 5});
    tabs->SelectTab(2, true);
    Tick();
    EXPECT_EQ(changes, 1);
    // Keys: Right at the last tab does nothing, Left moves back; key-ups are swallowed.
    EXPECT_EQ(Press(tabs, YControlEvent::kKeyDown, {}, virtual_keys::kRight), 1);
    EXPECT_EQ(tabs->GetSelection(), 2);
    EXPECT_EQ(Press(tabs, YControlEvent::kKeyDown, {}, virtual_keys::kLeft), 1);
    EXPECT_EQ(Press(tabs, YControlEvent::kKeyUp, {}, virtual_keys::kLeft), 1);
    EXPECT_EQ(tabs->GetSelection(), 1);
    Tick();
    EXPECT_EQ(changes, 2);
    // Indexes outside the tabs are clamped; without notify nothing is posted.
    tabs->SelectTab(99, false);
    EXPECT_EQ(tabs->GetSelection(), 2);
    tabs->SelectTab(-5, false);
    EXPECT_EQ(tabs->GetSelection(), 0);
    Tick();
    EXPECT_EQ(changes, 2);
    // A move off the tabs clears the hover; below the strip a press selects nothing.
    Press(tabs, YControlEvent::kMouseMove, YPoint{5, 50});
    EXPECT_EQ(tabs->GetHover(), -1);
    Press(tabs, YControlEvent::kLeftDown, YPoint{x, 50});
    EXPECT_EQ(tabs->GetSelection(), 0);
    // The cursor: the hand over a tab that is not selected only.
    void* custom = nullptr;
    EXPECT_EQ(tabs->GetCursor(YPoint{x, 5}, custom), 4);
    EXPECT_NE(tabs->GetCursor(YPoint{tabs->GetTabRect(0).left + 1, 5}, custom), 4);
}

TEST_F(YTabSetTest, TheContextMenuListsEveryTabAndAChoiceSelectsIt)
{
    YTabSet* tabs = Make({"a", "b", "c", "d"}, false, 60);
    // A right release off the tabs still opens the menu.
    EXPECT_EQ(Press(tabs, YControlEvent::kRightDown, YPoint{30, 50}), 1);
    EXPECT_EQ(Press(tabs, YControlEvent::kRightUp, YPoint{30, 50}), 1);
    YMenuList* menu = tabs->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetName(), "YTabSetContextMenu");
    ASSERT_EQ(menu->GetCount(), 4);
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(menu->GetListItem(k)->GetValue(), k);
        EXPECT_EQ(menu->GetListItem(k)->caption.GetText(), tabs->GetTab(k).caption.GetText());
    }
    EXPECT_TRUE(fake->Window(menu).visible);

    menu->SelectItem(3, false);
    menu->ActivateCurrent();
    Tick();
    Tick();
    EXPECT_EQ(tabs->GetSelection(), 3);
    EXPECT_EQ(changes, 1);

    // A new menu replaces the last one; closing it without a choice changes nothing.
    Press(tabs, YControlEvent::kRightUp, YPoint{5, 5});
    YMenuList* second = tabs->GetContextMenu();
    ASSERT_NE(second, nullptr);
    second->CloseWindow(2);
    Tick();
    Tick();
    EXPECT_EQ(tabs->GetSelection(), 3);
    EXPECT_EQ(changes, 1);

    // With fit all the right release goes to the control base: no tab menu.
    YTabSet* fitting = Make({"a", "b"}, true, 200);
    Press(fitting, YControlEvent::kRightUp, YPoint{5, 5});
    EXPECT_EQ(fitting->GetContextMenu(), nullptr);
}

TEST_F(YTabSetTest, DefinitionsFitAllUnlessToldAndReadTheItems)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><tabset id=\"t\"><items><item text=\"One\"/><item text=\"Two\"/>"
                                          "<other/></items></tabset>"
                                          "<tabset id=\"s\" fitallbuttons=\"0\"/></window>");
    window->LoadDefinition(definition);
    ASSERT_EQ(window->GetChildCount(), 2);
    auto* fitting = dynamic_cast<YTabSet*>(window->GetChild(0));
    auto* scrolling = dynamic_cast<YTabSet*>(window->GetChild(1));
    ASSERT_TRUE(fitting != nullptr && scrolling != nullptr);
    EXPECT_TRUE(fitting->IsFitAll());
    ASSERT_EQ(fitting->GetTabCount(), 2);
    EXPECT_EQ(fitting->GetTab(1).caption.GetText(), "Two");
    EXPECT_EQ(fitting->controlType, YTabSet::kControlTypeTabSet);
    EXPECT_FALSE(scrolling->IsFitAll());
    EXPECT_EQ(scrolling->GetTabCount(), 0);
    EXPECT_EQ(scrolling->GetLeftButton()->GetName(), "Left");
    EXPECT_FALSE(scrolling->GetLeftButton()->HasFlag(control_flags::kTabStop));
}

TEST_F(YTabSetTest, WindowStateKeepsTheSelectionInRange)
{
    YTabSet* tabs = Make({"a", "b", "c"}, true, 300);
    tabs->SelectTab(2, false);
    YXMLNode saved;
    EXPECT_TRUE(tabs->SaveWindowState(saved));
    YTabSet* restored = Make({"a", "b", "c"}, true, 300);
    restored->LoadWindowState(saved);
    EXPECT_EQ(restored->GetSelection(), 2);

    const struct
    {
        const char* state;
        int32_t selection;
    } cases[] = {
        {"<state selected=\"1\"/>", 1},       {"<state selected=\"-7\"/>", 0},
        {"<state selected=\"99999999999\"/>", 2}, {"<state selected=\"nan\"/>", 2},
        {"<state selected=\"x\"/>", 0},       {"<state/>", 0},
    };
    for (const auto& each : cases)
    {
        YXMLNode state;
        test::ParseDefinitionText(state, each.state);
        restored->LoadWindowState(state);
        EXPECT_EQ(restored->GetSelection(), each.selection) << each.state;
    }
    Tick();
    EXPECT_EQ(changes, 0);
}

} // namespace tab_set_test
} // namespace corvale
