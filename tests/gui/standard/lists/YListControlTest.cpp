#include "gui/standard/lists/YListControl.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YControlBehaviourFixture.h"
#include "core/containers/YAttachedObject.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/buttons/YProgressBar.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YSwitcher.h"
#include "gui/standard/lists/YListBox.h"
#include "gui/standard/lists/YTextListItem.h"
#include "gui/standard/buttons/YTracker.h"
#include "gui/standard/buttons/YValueButton.h"
#include "plugin/properties/YFloatProperty.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace list_control_test
{

using YListControlTest = test::YControlBehaviourFixture;

TEST_F(YListControlTest, ANewListHasItsBarInTheRightBandAndNoRowHeightYet)
{
    YListControl list(window, YString("list"));
    EXPECT_EQ(list.rowHeight, 0);
    EXPECT_EQ(list.checkBoxSize, 0);
    EXPECT_EQ(list.checkBoxMargin, 4);
    EXPECT_EQ(list.minVisibleRows, 2);
    EXPECT_EQ(list.fixedItemHeight, 0);
    EXPECT_FALSE(list.ShowsCheckBoxes());
    ASSERT_NE(list.scrollBar, nullptr);
    EXPECT_EQ(list.scrollBar->GetName(), "VScrollBar");
    EXPECT_EQ(list.scrollBar->GetMinimum(), 0);
    EXPECT_EQ(list.scrollBar->GetMaximum(), 100);
    EXPECT_EQ(list.scrollBar->GetPosition(), 0);
    EXPECT_EQ(list.scrollBar->GetPage(), 10);
    ASSERT_EQ(list.GetLayouts().Count(), 1);
    auto* band = dynamic_cast<YSideLayout*>(list.GetLayouts()[0]);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->side, 1);
    ASSERT_EQ(band->GetControls().Count(), 1);
    EXPECT_EQ(band->GetControls()[0], list.scrollBar);
}

// Lists and multi-line edits stretch both ways; single-line edits, knobs, value buttons, progress
// bars, switchers and trackers only horizontally, whatever their layouts say.
TEST_F(YListControlTest, StretchDirectionsOfListsEditsAndValueControls)
{
    auto* list = new YListControl(window, YString("list"));
    auto* single = new YEdit(window, YString("single"), YString(), false);
    auto* multi = new YEdit(window, YString("multi"), YString(), false);
    multi->SetMultiline(true);
    auto* knob = new YKnob(window, YString("knob"), new YFloatProperty(), true);
    auto* button = new YValueButton(window, YString("button"), new YFloatProperty(), true);
    auto* bar = new YProgressBar(window, YString("bar"));
    auto* switcher = new YSwitcher(window, YString("switcher"), new YFloatProperty(), true, false);
    auto* tracker = new YTracker(window, YString("tracker"), new YFloatProperty(), true, nullptr, false);
    const struct
    {
        YControl* control;
        uint8_t axes;
    } cases[] = {{list, 3}, {single, 1}, {multi, 3}, {knob, 1}, {button, 1}, {bar, 1}, {switcher, 1}, {tracker, 1}};
    for (const auto& c : cases)
    {
        new YSideLayout(c.control, 2); // a layout that would report vertical stretch
        uint8_t axes = 0xFF;
        c.control->GetResizableAxes(axes);
        EXPECT_EQ(axes, c.axes) << c.control->GetName().ToU16String().size();
    }
}

struct FlagHolder : YAttachedObject
{
    explicit FlagHolder(int32_t* deletions) : deletions(deletions) {}
    ~FlagHolder() override { ++*deletions; }
    bool flag = false;
    int32_t* deletions;
};

TEST(YTextListItemTest, SetFlagsMirrorsTheCheckIntoTheBoundFlagAndTheItemDeletesItsHolder)
{
    int32_t deletions = 0;
    {
        YTextListItem item(YString("Bass"));
        auto* holder = new FlagHolder(&deletions);
        item.BindCheckFlag(&holder->flag, holder);
        EXPECT_FALSE(item.changed);
        EXPECT_TRUE(item.SetFlags(2));
        EXPECT_TRUE(holder->flag);
        EXPECT_EQ(item.GetCheck(), 2);
        EXPECT_TRUE(item.changed);
        EXPECT_FALSE(item.SetFlags(0));
        EXPECT_FALSE(holder->flag);
        // The list's check changes go the same way.
        item.SetCheck(1);
        EXPECT_TRUE(holder->flag);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);

    // A flag held elsewhere stays with its owner.
    bool outside = true;
    auto item = std::make_unique<YTextListItem>(YString("Lead"));
    item->BindCheckFlag(&outside);
    item->SetFlags(0);
    EXPECT_FALSE(outside);
    item.reset();
    EXPECT_EQ(deletions, 1);
}

// A band the owner adds to a list (a row of buttons below it, as the presets popup's) goes around
// the rows and their bar: with the built-in style the bar stands beside the rows, above the
// buttons, and the rows end where the buttons begin.
TEST(YListControlLookTest, TheScrollBarStandsBesideTheRowsNotBesideABandAddedToTheList)
{
    test::BuiltInStyleRig rig;
    auto* list = new YListBox(rig.window, YString("list"));
    list->position = YPoint{10, 10};
    list->size = YSize{200, 150};
    list->SetFlag(control_flags::kSizePassSetsSize, false);
    auto* items = new YItemPointerList<YTextListItem>(true);
    for (int32_t i = 0; i < 30; ++i)
        items->Add(new YTextListItem(YString("row")));
    list->SetModel(items, true);
    auto* buttons = new YSideLayout(list, 3);
    auto* add = new YButton(list, YString("New"), YSharedCaption("New", 0x18));
    buttons->Add(add);
    rig.OpenWindow();
    const YScrollBar* bar = list->scrollBar;
    ASSERT_GT(add->size.height, 0);
    ASSERT_GT(bar->size.height, 0);
    const int32_t buttonTop = add->windowOrigin.y;
    EXPECT_LT(bar->windowOrigin.y + bar->size.height - 1, buttonTop);
    EXPECT_LT(list->windowOrigin.y + list->clientRect.bottom, buttonTop);
    // The bar's page is the rows' height, so that the last row shows whole at the end.
    EXPECT_EQ(bar->GetPage(), list->clientRect.bottom - list->clientRect.top + 1);
}

} // namespace list_control_test
} // namespace corvale
