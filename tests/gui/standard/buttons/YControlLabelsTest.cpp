/*
 * Checks that AddLabel creates a label, puts it beside its control in a two-column grid and ties
 * the two together. The panel starts with no layout, so the first call has to make the grid and
 * the second has to reuse it.
 */
#include "gui/standard/buttons/YControlLabels.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YLabel.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_labels_test
{

class YControlLabelsTest : public test::YControlBehaviourFixture
{
};

TEST_F(YControlLabelsTest, ALabelGoesBesideItsControlInAGridMadeWhenThereIsNoLayout)
{
    auto* panel = new YControl(window, YString("panel"));
    auto* gain = new YControl(panel, YString("Gain"));
    ASSERT_TRUE(panel->GetLayouts().IsEmpty());
    YLabel* label = AddLabel(*panel, YSharedCaption("Gain:", 0x18), gain);
    ASSERT_NE(label, nullptr);
    // The name is built from the control's name, Gain plus Label, and not from the caption
    // "Gain:".
    EXPECT_EQ(label->GetName(), YString("GainLabel"));
    EXPECT_EQ(label->GetParent(), panel);
    EXPECT_EQ(label->GetShownCaption().GetText(), YString("Gain:"));
    ASSERT_EQ(panel->GetLayouts().Count(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(panel->GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    EXPECT_EQ(grid->GetCell(0, 0), label);
    EXPECT_EQ(grid->GetCell(0, 1), gain);
    // The label has no share of spare space, while the control's horizontal ratio of 100 lets it
    // take the width that is left.
    EXPECT_EQ(label->layoutRatio, (YPoint{0, 0}));
    EXPECT_EQ(gain->layoutRatio.x, 100);

    // The label is the control's twin: hiding and disabling the control reach it.
    gain->SetVisible(false);
    EXPECT_FALSE(label->IsVisible());
    gain->SetVisible(true);
    gain->SetEnabled(false);
    EXPECT_FALSE(label->IsEnabled());

    // A second label joins the last layout: the next row of the same grid.
    auto* mix = new YControl(panel, YString("Mix"));
    YLabel* second = AddLabel(*panel, YSharedCaption("Mix:", 0x18), mix);
    // The count stays at one, which shows that no second grid was made.
    EXPECT_EQ(panel->GetLayouts().Count(), 1);
    EXPECT_EQ(grid->GetCell(1, 0), second);
    EXPECT_EQ(grid->GetCell(1, 1), mix);
}

} // namespace control_labels_test
} // namespace corvale
