#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyle.h"
#include "gui/YTestStyleAnswers.h"
#include "core/containers/YAttachedObject.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YListItem.h"
#include "gui/text/YFormattedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvale
{
namespace list_item_test
{

// Counts its deletions.
struct CountedObject : YAttachedObject
{
    explicit CountedObject(int* deleted) : deleted(deleted) {}
    ~CountedObject() override { ++*deleted; }
    int* deleted;
};

struct CountedItem : YListItem
{
    CountedItem(const char* text, int* deleted) : YListItem(YString(text), YString(), -1, 0), deleted(deleted) {}
    ~CountedItem() override { ++*deleted; }
    int* deleted;
};

TEST(YListItemTest, MarkupEncodesTextAndDescription)
{
    EXPECT_EQ(YListItem::BuildMarkup(YString("a<b"), YString("x&y"), 17, true),
              YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center><img icon=eye align=center valign=center></center></td><td valign=center "
                      "autosize=1><left><b><b>a&lt;b</b></b><p><alpha value=192>x&amp;y</td></tr>"));

    // Built with icon -1, the first cell is empty and "<" and "&" show as characters: one glyph
    // each, the title at full alpha and the description at three quarters.
    YListItem item(YString("a<b & c"), YString("<x>"), -1, 7);
    auto font = test::MakeFakeFont(8, 2, 5, 3);
    test::YAnsweringDrawer<test::YRecordingDrawer> drawer(200, 100);
    drawer.answers.fonts[0] = font.get();
    drawer.answers.colors[0] = 0xFFFFFFFFu;
    const YSharedCaption caption = item.GetCaption();
    ASSERT_NE(caption.Get(), nullptr);
    ASSERT_NE(caption.Get()->formatted, nullptr);
    caption.Draw(drawer, YRect{0, 0, 199, 39});
    const auto count = [&](const char* colour) {
        return std::count_if(drawer.calls.begin(), drawer.calls.end(), [&](const std::string& call) {
            return call.rfind("AlphaMask", 0) == 0 && call.find(colour) != std::string::npos;
        });
    };
    EXPECT_EQ(count(")FFFFFFFF"), 5); // a < b & c
    EXPECT_EQ(count(")C0FFFFFF"), 3); // < x >
    EXPECT_EQ(item.GetValue(), 7);
}

TEST(YListItemTest, StateAndOwnership)
{
    int deleted = 0;
    {
        YListItem item(YString("Hall"), YString("Large"), 17, 0);
        uint8_t state = 0;
        item.GetState(state);
        EXPECT_EQ(state, 0x24);
        item.SetCheck(1);
        item.SetEnabled(false);
        item.SetFlag08(true);
        item.GetState(state);
        EXPECT_EQ(state, 0x09 | 0x20);
        EXPECT_EQ(item.GetStateImage(0), -1);
        item.SetStateImage(2, 4, new CountedObject(&deleted), 2);
        item.SetStateImage(3, 5, nullptr, 0);
        EXPECT_EQ(item.GetStateImage(2), 4);
        // Replacing an owned object deletes it.
        item.SetStateImage(2, 6, new CountedObject(&deleted), 2);
        EXPECT_EQ(deleted, 1);
        item.SetSubmenu(new YControl(), true);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(YListItemTest, ListsMoveCountAndOwnTheirItems)
{
    int deleted = 0;
    {
        YOwnedItemList list;
        YListItem* items[3];
        for (int i = 0; i < 3; ++i)
        {
            items[i] = new CountedItem("x", &deleted);
            list.Add(items[i]);
        }
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.IndexOf(items[2]), 2);
        EXPECT_TRUE(list.Move(5, 0)); // the last item to the front
        EXPECT_EQ(list.GetItem(0), static_cast<YItemInterface*>(items[2]));
        EXPECT_EQ(list.GetItem(1), static_cast<YItemInterface*>(items[0]));
        EXPECT_TRUE(list.Move(-3, 10)); // the first to the end
        EXPECT_EQ(list.GetItem(2), static_cast<YItemInterface*>(items[2]));
        YListItem outsider(YString("y"), YString(), -1, 0);
        EXPECT_EQ(list.IndexOf(&outsider), -1);
        EXPECT_FALSE(YOwnedItemList().Move(0, 0));
    }
    EXPECT_EQ(deleted, 3);

    // A list of interfaces that does not own them leaves them alone.
    CountedItem kept("k", &deleted);
    {
        YInterfaceItemList list(false);
        list.Add(&kept);
        EXPECT_EQ(list.IndexOf(&kept), 0);
        EXPECT_EQ(list.GetItem(0), static_cast<YItemInterface*>(&kept));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(YListItemTest, CaptionHeightIsMeasuredWithTheListsStyle)
{
    // The test style answers one font for every index and metric i for index i: spacings 2 and 3.
    auto font = test::MakeFakeFont(8, 2, 5, 3);
    test::YTestStyle style;
    style.font = font.get();
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    YControl list(&root, YString("List"));
    ASSERT_TRUE(list.IsTopLevelWindow());
    list.SetLook(&style);
    ASSERT_EQ(list.GetLook(), &style);
    // Title and description on two lines of 10 pixels.
    YListItem item(YString("Hall"), YString("Large"), -1, 0);
    EXPECT_EQ(item.GetCaptionHeight(&list, 100, false), 20 + 2 * 3);
    YListItem untitled(YString(""), YString(""), -1, 0);
    // Empty, the row keeps its icon cell's padding.
    EXPECT_EQ(untitled.GetCaptionHeight(&list, 100, false), 2 * 3 + 2 * 3);
}

TEST(YListItemTest, ACheckTextItemMirrorsItsCheckIntoTheBoundFlagAndComparesItsPlainText)
{
    int deleted = 0;
    {
        bool flag = false;
        YCheckTextItem item(YString(u"\u00C9t\u00E9 <b>"), 7);
        item.BindCheckFlag(&flag, new CountedObject(&deleted));
        EXPECT_EQ(item.GetValue(), 7);
        // A plain single-line caption, vertically centred: the mark-up characters are text.
        EXPECT_EQ(item.GetCaption().GetText(), YString(u"\u00C9t\u00E9 <b>"));
        EXPECT_EQ(item.GetCaption().Get()->alignment, 0x18);

        EXPECT_TRUE(item.SetFlags(2));
        EXPECT_TRUE(flag);
        EXPECT_EQ(item.GetCheck(), 2);
        EXPECT_TRUE(item.changed);
        item.SetCheck(0);
        EXPECT_FALSE(flag);
        EXPECT_EQ(item.GetFlags(), 0);

        YCheckTextItem plain(YString("ete <B>"));
        YCheckTextItem later(YString("f"));
        EXPECT_EQ(item.CompareItems(plain), 0);
        EXPECT_LT(item.CompareItems(later), 0);
        EXPECT_GT(later.CompareText(YString("ETE")), 0);
        EXPECT_EQ(deleted, 0);
    }
    // The flag's holder goes with the item.
    EXPECT_EQ(deleted, 1);
}

} // namespace list_item_test
} // namespace corvale
