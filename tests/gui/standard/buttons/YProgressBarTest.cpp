/*
 * Checks how a progress bar reads its range and value from a definition, turns them into a
 * fraction, and paints that fraction as a filled width. One test loads three bars from XML and
 * then moves one bar's value and range past their limits. The other paints a bar into a small
 * bitmap and compares one row of pixels.
 */
#include "gui/standard/buttons/YProgressBar.h"

#include "gui/YDefinitionTestSupport.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvale
{
namespace progress_bar_test
{

TEST(YProgressBarTest, DefinitionsReadTheRangeAndValueAndKeepNumbersFinite)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition,
                              "<window><progressbar/><progressbar min=\"10\" max=\"20\" value=\"15\"/>"
                              "<progressbar min=\"nan\" max=\"inf\" value=\"-inf\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 3);
    // Children come in the order of the definition: no attributes, valid numbers, non-finite
    // numbers.
    auto* plain = dynamic_cast<YProgressBar*>(root.GetChild(0));
    auto* read = dynamic_cast<YProgressBar*>(root.GetChild(1));
    auto* bad = dynamic_cast<YProgressBar*>(root.GetChild(2));
    ASSERT_TRUE(plain != nullptr && read != nullptr && bad != nullptr);
    EXPECT_EQ(plain->GetMinimum(), 0.0);
    EXPECT_EQ(plain->GetMaximum(), 100.0);
    EXPECT_EQ(plain->GetValue(), 0.0);
    EXPECT_EQ(plain->controlType, YProgressBar::kControlTypeProgressBar);
    EXPECT_TRUE(plain->HasFlag(control_flags::kPassive));
    EXPECT_FALSE(plain->HasFlag(control_flags::kTabStop));
    EXPECT_EQ(plain->layoutRatio.y, 0);
    // (15 - 10) / (20 - 10) = 0.5.
    EXPECT_DOUBLE_EQ(read->GetFraction(), 0.5);
    // Each non-finite attribute is ignored on its own, so the bar keeps the defaults 0, 100 and 0.
    EXPECT_EQ(bad->GetMinimum(), 0.0);
    EXPECT_EQ(bad->GetMaximum(), 100.0);
    EXPECT_EQ(bad->GetValue(), 0.0);

    // Outside the range the share holds at its ends; an empty or reversed range shows nothing.
    read->SetValue(25);
    EXPECT_DOUBLE_EQ(read->GetFraction(), 1.0);
    read->SetValue(std::numeric_limits<double>::quiet_NaN());
    // NaN is refused and the former value stays. That value is 25 although the maximum is 20: only
    // the fraction is clamped, not the stored value.
    EXPECT_EQ(read->GetValue(), 25.0);
    // Minimum equal to maximum would divide by zero, so the fraction is defined as 0.
    read->SetRange(30, 30);
    EXPECT_DOUBLE_EQ(read->GetFraction(), 0.0);
    read->SetRange(40, 30);
    EXPECT_DOUBLE_EQ(read->GetFraction(), 0.0);
}

TEST(YProgressBarTest, TheValuesShareOfTheWidthIsFilled)
{
    test::YTestStyle style;
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    window->windowLook = &style;
    auto* bar = new YProgressBar(window, YString("P"));
    // The right and bottom edges are inclusive, so this is 40 by 4 pixels, the size of the bitmap.
    bar->clientRect = YRect{0, 0, 39, 3};
    bar->SetValue(25);
    YBitmap bitmap(40, 4);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(bar, &bitmap);
    bar->Paint(drawer);
    // A value of 25 in 0 to 100 fills a quarter of 40 pixels, so x = 0 to 9 are coloured and x =
    // 10 is the first left as background. Row 2 is sampled.
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(bitmap.GetPixels()[2 * 40 + x], x < 10 ? style.colors[2] : 0xFF000000u) << x;
    delete window;
}

} // namespace progress_bar_test
} // namespace corvale
