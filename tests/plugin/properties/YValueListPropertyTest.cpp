/*
 * Tests a list property whose options come from a string array handed in by pointer. Typed text is
 * matched against the items without regard to case and moves the selected index; positions are
 * mapped to items for display. An array without items, or no array at all, has to give empty texts
 * and no match.
 */
#include "plugin/properties/YValueListProperty.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace
{

YStringArray MakeItems(std::initializer_list<const char*> texts)
{
    YStringArray items;
    for (const char* text : texts)
        items.Add(YString(text));
    return items;
}

TEST(YValueListPropertyTest, SetTextSelectsAMatchingItemOnly)
{
    const YStringArray items = MakeItems({"Low", "Mid", "High"});
    YValueListProperty list(&items);
    EXPECT_EQ(list.GetKey(), YString::Literal("value"));
    EXPECT_EQ(list.GetText(), YString::Literal("Low"));

    EXPECT_TRUE(list.SetText(YString("high")));
    EXPECT_EQ(list.Get(), 2);
    EXPECT_EQ(list.GetText(), YString::Literal("High"));

    // The selected item again: marked set, nothing changed.
    list.holder.changed = false;
    // The result tells whether the selection moved, the mark whether a text was accepted.
    EXPECT_FALSE(list.SetText(YString("HIGH")));
    EXPECT_TRUE(list.holder.changed);

    // No match keeps the selection and the mark.
    list.holder.changed = false;
    EXPECT_FALSE(list.SetText(YString("Max")));
    EXPECT_EQ(list.Get(), 2);
    EXPECT_FALSE(list.holder.changed);
}

TEST(YValueListPropertyTest, PositionsAndTextsOfItems)
{
    const YStringArray items = MakeItems({"1", "2", "3", "4"});
    YValueListProperty list(&items);
    struct Case
    {
        double x;
        const char* text;
    };
    // rint(count * x - 0.5) with halves to even, limited to the items.
    const Case cases[] = {{0.0, "1"}, {0.2, "1"}, {0.3, "2"}, {0.5, "3"}, {0.7, "3"}, {1.0, "4"}, {1.5, "4"}, {-1.0, "1"}};
    // For example 0.5 gives 4 * 0.5 - 0.5 = 1.5, which rounds to 2, the text "3"; 1.0 gives 3.5,
    // rounds to 4 and is held to index 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(list.FormatNormalized(c.x), YString(c.text));
    }
    // The way back divides the index by count - 1, so it isn't the inverse formula, but 2/3 still
    // selects "3" again.
    EXPECT_DOUBLE_EQ(list.ParseNormalized(YString("3")), 2.0 / 3.0);
    EXPECT_TRUE(std::isnan(list.ParseNormalized(YString("9"))));
    EXPECT_EQ(list.GetStepCaption(1), YString::Literal("2"));
    EXPECT_EQ(list.GetStepCount(), 4);
}

TEST(YValueListPropertyTest, AnEmptyListAnswersEmptyTexts)
{
    const YStringArray items;
    YValueListProperty list(&items);
    EXPECT_TRUE(list.GetText().IsEmpty());
    EXPECT_FALSE(list.SetText(YString("x")));
    EXPECT_TRUE(std::isnan(list.ParseNormalized(YString("x"))));
    YValueListProperty none(nullptr);
    EXPECT_TRUE(none.FormatNormalized(0.5).IsEmpty());
}

} // namespace
} // namespace corvale
