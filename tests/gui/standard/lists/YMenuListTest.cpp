/*
 * Checks how XML menu definitions turn into entries, nested sub-menus, separators, icons and menu
 * bar drop-downs. Tests mostly load a definition text into a menu list and inspect the resulting
 * tree in memory; the separator test also shows the menu and sends it mouse events. The fixture
 * keeps the loaded menus alive until the end of the test and releases them before their window
 * closes.
 */
#include "gui/standard/lists/YMenuList.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/standard/lists/YMenuBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace menu_list_test
{

// Menu lists for the test window (400 x 300) of a started GUI module, rows of 20 pixels.
class YMenuListTest : public test::YControlBehaviourFixture
{
protected:
    YMenuListTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        // The style gets a plain pointer; the fixture's font member keeps ownership.
        style.font = font.get();
        OpenWindow();
    }
    ~YMenuListTest() override
    {
        // Members are destroyed only after this body, so without the explicit clear the menus
        // would outlive the closing of the window they were created for.
        menus.clear();
        CloseWindow();
    }
    YMenuList* Load(const std::string& text)
    {
        auto menu = std::make_unique<YMenuList>(window, YString("menu"));
        // Height and flags are set before loading because sub-menus are created during the load
        // and are expected to carry their parent's values.
        menu->fixedItemHeight = 20;
        menu->listFlags = YListControl::kPhysicalItemHeight;
        YXMLNode definition;
        test::ParseDefinitionText(definition, text);
        menu->LoadDefinition(definition);
        menus.push_back(std::move(menu));
        // The vector may move its unique_ptrs when it grows, but the menus stay where they are, so
        // earlier returned pointers remain valid.
        return menus.back().get();
    }
    static std::string Value(YPopupMenu* menu, int32_t index)
    {
        return std::to_string(menu->GetListItem(index)->GetValue());
    }

    std::unique_ptr<YFont> font;
    std::vector<std::unique_ptr<YMenuList>> menus;
};

TEST_F(YMenuListTest, NestedItemsBecomeSubMenusOwnedByTheirEntries)
{
    YMenuList* menu = Load("<menu itemheight=\"20\" columncount=\"1\">"
                           "<item text=\"A\" id=\"1\"/>"
                           "<item text=\"B\" id=\"2\"><item text=\"B1\" id=\"21\"/>"
                           "<item text=\"B2\" id=\"22\"><item text=\"B2a\" id=\"221\"/></item></item>"
                           "<item text=\"C\" id=\"3\"/><other text=\"X\"/></menu>");
    // The root has four child elements, but "other" is not an item and adds no entry.
    ASSERT_EQ(menu->GetCount(), 3);
    // These are strings, so the sum joins "1", "2" and "3" and checks the order as well as the
    // values.
    EXPECT_EQ(Value(menu, 0) + Value(menu, 1) + Value(menu, 2), "123");
    EXPECT_EQ(menu->GetListItem(0)->GetSubmenu(), nullptr);
    EXPECT_EQ(menu->GetListItem(2)->GetSubmenu(), nullptr);

    auto* sub = dynamic_cast<YMenuList*>(menu->GetListItem(1)->GetSubmenu());
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetCount(), 2);
    EXPECT_EQ(Value(sub, 0) + "," + Value(sub, 1), "21,22");
    // Any depth: B2 has a sub-menu of its own.
    auto* deeper = dynamic_cast<YMenuList*>(sub->GetListItem(1)->GetSubmenu());
    ASSERT_NE(deeper, nullptr);
    ASSERT_EQ(deeper->GetCount(), 1);
    EXPECT_EQ(Value(deeper, 0), "221");
    // Sub-menus are menu lists of the same owner with the parent's settings and empty events.
    EXPECT_EQ(sub->GetMenuOwner(), window);
    EXPECT_EQ(sub->fixedItemHeight, menu->fixedItemHeight);
    EXPECT_EQ(sub->listFlags, menu->listFlags);
    EXPECT_EQ(sub->boxFlags, menu->boxFlags);
    EXPECT_EQ(sub->controlType, YPopupMenu::kControlTypeMenu);
    EXPECT_EQ(sub->windowOptions, menu->windowOptions);
    // The link to the parent is still null because loading alone does not open the sub-menu.
    EXPECT_EQ(sub->parentMenu, nullptr);

    // Reading again appends.
    YXMLNode more;
    test::ParseDefinitionText(more, "<menu><item/></menu>");
    menu->LoadDefinition(more);
    // The three entries from the first load stay, and the new one lands at index 3.
    ASSERT_EQ(menu->GetCount(), 4);
    // An item with neither text nor icon is an empty, enabled entry with value 0.
    EXPECT_EQ(Value(menu, 3), "0");
    EXPECT_TRUE(menu->GetListItem(3)->IsEnabled());
}

TEST_F(YMenuListTest, EntryIconsFollowTheStandardNames)
{
    const int32_t triangle = YStandardNames::FindIcon(YString("lefttriangle"));
    // Must be above 0, since 0 is also the answer for an unknown name and the match below would
    // prove nothing.
    ASSERT_GT(triangle, 0);
    // A missing icon attribute gives -1, while an attribute with an unknown name gives 0.
    // "LeftTriangle" finds the entry looked up as "lefttriangle", so case does not matter. The
    // last case names icon 0 itself and so also gives 0.
    const struct
    {
        std::string element;
        int32_t icon;
    } cases[] = {
        {"<item text=\"a\"/>", -1},
        {"<item icon=\"\"/>", 0},
        {"<item icon=\"no such icon\"/>", 0},
        {"<item icon=\"LeftTriangle\"/>", triangle},
        {std::string("<item icon=\"") + YStandardNames::GetIconName(0) + "\"/>", 0},
    };
    for (const auto& each : cases)
    {
        YXMLNode element;
        test::ParseDefinitionText(element, each.element);
        EXPECT_EQ(YMenuList::ReadEntryIcon(element), each.icon) << each.element;
    }
}

TEST_F(YMenuListTest, SeparatorsFollowEntriesAndAreNeverSelected)
{
    YMenuList* menu = Load("<menu/>");
    menu->AddSeparator();
    // With no entry before it, the separator is dropped.
    EXPECT_EQ(menu->GetCount(), 0);

    YXMLNode entries;
    test::ParseDefinitionText(entries, "<menu><item text=\"A\" id=\"1\"/></menu>");
    menu->LoadDefinition(entries);
    menu->AddSeparator();
    menu->AddSeparator();
    YXMLNode last;
    test::ParseDefinitionText(last, "<menu><item text=\"B\" id=\"2\"/></menu>");
    menu->LoadDefinition(last);
    // One entry, two separators in a row and one more entry make 4: repeated separators are not
    // merged, and they take indexes 1 and 2.
    ASSERT_EQ(menu->GetCount(), 4);
    for (int32_t index : {1, 2})
    {
        YListItem* separator = menu->GetListItem(index);
        EXPECT_FALSE(separator->IsEnabled());
        EXPECT_EQ(separator->GetValue(), 0);
        ASSERT_NE(separator->caption.Get(), nullptr);
        EXPECT_NE(separator->caption.Get()->formatted, nullptr);
    }

    // Hovering a separator row leaves the current entry where it was.
    menu->ShowPopup(YPoint{10, 10});
    // Starts from a known selection on "A", directly above the separator that is hovered next.
    menu->SelectItem(0, false);
    const YRect row = menu->GetItemRect(1);
    ASSERT_FALSE(row.IsEmpty());
    // A point 2 pixels inside the row's left edge at half its height, moved by the menu's origin
    // into window coordinates.
    const YPoint over{row.left + 2 + menu->windowOrigin.x, (row.top + row.bottom) / 2 + menu->windowOrigin.y};
    YControlEvent move = Event(menu, YControlEvent::kMouseMove, over);
    menu->DispatchEvent(move);
    EXPECT_NE(menu->GetSelection(), 1);
    // A press is tried as well as a hover, since either could select a row.
    YControlEvent press = Event(menu, YControlEvent::kLeftDown, over);
    menu->DispatchEvent(press);
    EXPECT_NE(menu->GetSelection(), 1);
}

TEST_F(YMenuListTest, MenuBarDefinitionsGiveItemsWithDropDownMenuLists)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><menubar id=\"bar\">"
                                          "<item text=\"File\"><item text=\"Open\" id=\"7\"/><item text=\"Save\"/></item>"
                                          "<item text=\"Help\"/><item/></menubar></window>");
    // Loading through the window makes the menubar element a child control, so the bar is found as
    // child 0.
    window->LoadDefinition(definition);
    ASSERT_EQ(window->GetChildCount(), 1);
    auto* bar = dynamic_cast<YMenuBar*>(window->GetChild(0));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "bar");
    // The bare item at the end counts too, giving a third entry with an empty caption.
    ASSERT_EQ(bar->GetItemCount(), 3);
    EXPECT_EQ(bar->GetItem(0)->caption.GetText(), "File");
    auto* drop = dynamic_cast<YMenuList*>(bar->GetItem(0)->GetSubmenu());
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->GetName(), "");
    ASSERT_EQ(drop->GetCount(), 2);
    EXPECT_EQ(drop->GetListItem(0)->GetValue(), 7);
    // The drop-down belongs to its bar item, so the test does not delete it.
    EXPECT_NE(bar->GetItem(0)->itemFlags & YMenuBarItem::kOwnsSubmenu, 0);
    // Only an item with nested items gets a drop-down; "Help" has none.
    EXPECT_EQ(bar->GetItem(1)->GetSubmenu(), nullptr);
    EXPECT_EQ(bar->GetItem(1)->caption.GetText(), "Help");
    EXPECT_EQ(bar->GetItem(2)->caption.GetText(), "");
}

} // namespace menu_list_test
} // namespace corvale
