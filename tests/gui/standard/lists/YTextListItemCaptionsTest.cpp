#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyleAnswers.h"
#include "gui/YTestStyle.h"
#include "core/containers/YArray.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YTextListItem.h"
#include "gui/text/YFormattedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace text_list_item_captions_test
{

TEST(YTextListItemCaptionsTest, IconItemMarkupEncodesTheTextBesideTheIconCell)
{
    const YString row = BuildIconItemMarkup(YString("a<b"), 13, false);
    EXPECT_EQ(row, YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                           "fillalpha=50 padding=3><center><img icon=delete align=center valign=center></center></td>"
                           "<td valign=center><left>a&lt;b</td></tr>"));
    // Icon -1 keeps both cells with the first one empty; bold opens a tag it never closes.
    EXPECT_EQ(BuildIconItemMarkup(YString("x'\"&>\n"), -1, true),
              YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                      "fillalpha=50 padding=3><center></center></td><td valign=center><left><b>x&apos;&quot;&amp;"
                      "&gt;&#10;</td></tr>"));
    // Drawn, the row shows the style's icon 13 and the three characters: one mask each.
    const auto masksDrawn = [&](int32_t iconInStyle) {
        auto font = test::MakeFakeFont(8, 2, 5, 3);
        auto icon = test::MakeSolidMask(7, 7);
        test::YAnsweringDrawer<test::YRecordingDrawer> drawer(200, 100);
        drawer.answers.fonts[0] = font.get();
        drawer.answers.colors[0] = 0xFFFFFFFFu;
        drawer.answers.icons[iconInStyle] = icon.get();
        YFormattedText document;
        document.SetText(row);
        document.DrawInRect(drawer, YRect{0, 0, 199, 39}, 0, 0xFFFFFFFFu);
        return std::count_if(drawer.calls.begin(), drawer.calls.end(),
                             [](const std::string& call) { return call.rfind("AlphaMask", 0) == 0; });
    };
    EXPECT_EQ(masksDrawn(13), 4);
    EXPECT_EQ(masksDrawn(12), 3);
    // A list item made from a text, an icon and flags carries the row, bold from the flags' low byte.
    YListItem item(YString("a<b"), 13, 5, 0x101u);
    ASSERT_NE(item.GetCaption().Get()->formatted, nullptr);
    EXPECT_EQ(item.GetValue(), 5);
    YListItem plain(YString("a<b"), 13, 0, 0x100u);
    // The bold font (standard font 1) is wider than the plain one: the bold row measures wider.
    test::YAnsweringDrawer<test::YRecordingDrawer> drawer(200, 100);
    auto font = test::MakeFakeFont(8, 2, 5, 3);
    auto boldFont = test::MakeFakeFont(8, 2, 9, 3);
    drawer.answers.fonts[0] = font.get();
    drawer.answers.fonts[1] = boldFont.get();
    int32_t boldWidth = 0;
    int32_t plainWidth = 0;
    int32_t height = 0;
    item.GetCaption().Get()->formatted->GetSize(drawer, 0, boldWidth, height);
    plain.GetCaption().Get()->formatted->GetSize(drawer, 0, plainWidth, height);
    EXPECT_EQ(boldWidth - plainWidth, 3 * (9 - 5));
    // The last icon name and the first.
    EXPECT_NE(BuildIconItemMarkup(YString(), 138, false).FindNoCase(YString("icon=controlitem ")), -1);
    EXPECT_NE(BuildIconItemMarkup(YString(), 0, false).FindNoCase(YString("icon=left ")), -1);
}

// A list window with the test style: one fake font (advance 5, lines of 10), spacings 2 and 3.
struct ListFixture
{
    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    test::YTestStyle style;
    YControl root;
    // The list becomes a window of its own when its parent already holds windows.
    bool rootHoldsWindows = (root.SetFlag(control_flags::kWindowContainer, true), true);
    YControl list{&root, YString("List")};

    ListFixture()
    {
        style.font = font.get();
        list.SetLook(&style);
    }
};

TEST(YTextListItemCaptionsTest, CaptionsMeasureWholeBelowWidthOneElseWrapped)
{
    ListFixture fixture;
    YTextListItem item(YString("aa bb cc"));
    auto document = std::make_unique<YFormattedText>();
    document->SetText(YString("aa bb cc"));
    item.caption.Edit().SetFormattedText(document.release());
    // One line of 10 with the vertical spacing 3 on both sides; wrapped to 20 (inner 16) one word
    // of 10 pixels per line: three lines.
    const int32_t whole = item.MeasureCaption(&fixture.list, 0);
    const int32_t wrapped = item.MeasureCaption(&fixture.list, 20);
    EXPECT_EQ(whole, 16);
    EXPECT_EQ(item.MeasureCaption(&fixture.list, -5), whole);
    EXPECT_EQ(item.GetCaptionHeight(&fixture.list, 0, false), whole);
    EXPECT_EQ(wrapped, 36);
    EXPECT_EQ(item.GetCaptionHeight(&fixture.list, 20, true), wrapped);
    // Wide enough, the wrapped caption is one line again.
    EXPECT_EQ(item.MeasureCaption(&fixture.list, 200), whole);
}

TEST(YTextListItemCaptionsTest, TextsCompareWholeIgnoringCaseAndAccents)
{
    struct Case
    {
        const char16_t* item;
        const char16_t* text;
        int sign;
    };
    const Case cases[] = {
        {u"Hall", u"hall", 0},
        {u"\u00C9t\u00E9", u"ete", 0},
        {u"Alpha", u"beta", -1},
        {u"file10", u"file2", -1}, // letters by letters, not in natural order
        {u"Room", u"Ro", 1},       // over the whole length
        {u"", u"a", -1},
    };
    for (const Case& c : cases)
    {
        YTextListItem item{YString(c.item)};
        YTextListItem other{YString(c.text)};
        const int32_t compared = item.CompareText(YString(c.text));
        EXPECT_EQ((compared > 0) - (compared < 0), c.sign) << std::u16string(c.item).size();
        const int32_t items = item.CompareItems(other);
        EXPECT_EQ((items > 0) - (items < 0), c.sign);
    }
}

TEST(YTextListItemCaptionsTest, FormattedCaptionsSortByTheirTextNotTheirMarkup)
{
    // By mark-up "icon=add" would come before "icon=delete"; by text Alpha comes first.
    const struct
    {
        const char* text;
        int32_t icon;
    } entries[] = {{"beta", 12}, {"Alpha", 13}, {"gamma", 12}, {"alpha", 14}};
    std::vector<std::unique_ptr<YTextListItem>> owned;
    YArray<YTextListItem*> items;
    for (const auto& entry : entries)
    {
        auto item = std::make_unique<YTextListItem>(YString(entry.text));
        auto document = std::make_unique<YFormattedText>();
        document->SetText(BuildIconItemMarkup(YString(entry.text), entry.icon, true));
        YCaption& caption = item->caption.Edit();
        caption.SetFormattedText(document.release());
        caption.text = YString(entry.text); // the text beside the mark-up
        items.Add(item.get());
        owned.push_back(std::move(item));
    }
    ASSERT_EQ(items[0]->GetText(), YString("beta"));
    items.Sort([](YTextListItem* a, YTextListItem* b) { return a->CompareItems(*b); });
    // Stable: the two equal texts keep their order.
    EXPECT_EQ(items[0], owned[1].get());
    EXPECT_EQ(items[1], owned[3].get());
    EXPECT_EQ(items[2], owned[0].get());
    EXPECT_EQ(items[3], owned[2].get());
}

} // namespace text_list_item_captions_test
} // namespace corvale
