/*
 * Checks the helpers that add a row of dialog buttons to a control: where the row goes among its
 * layouts, which button is the default and which captions are used.
 */
#include "gui/definitions/YDialogButtons.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionLayouts.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace dialog_buttons_test
{

TEST(YDialogButtonsTest, RowsGoToTheFrontWithTheirDefaultsAndCaptions)
{
    YControl root;
    auto* dialog = new YControl(&root, YString("dialog"));
    new YStackLayout(dialog, 1);
    YButton* ok = nullptr;
    // The second argument picks the default button: 0 makes it OK, whereas 2 further down does
    // not. An empty caption falls back to the built-in "Ok", and a given one such as "Dismiss" is
    // used as it is.
    YButton* cancel = AddOkCancelButtons(*dialog, 0, &ok, YSharedCaption(), YSharedCaption("Dismiss", 24));
    ASSERT_NE(ok, nullptr);
    // The stack layout created above plus the new row.
    ASSERT_EQ(dialog->GetLayouts().Count(), 2);
    // The button row moved to the front, so it takes its band before the client layout.
    auto* row = dynamic_cast<YSideLayout*>(dialog->GetLayouts()[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->side, 3);
    ASSERT_EQ(row->GetControls().Count(), 2);
    EXPECT_EQ(ok->modalValue, 1);
    EXPECT_EQ(cancel->modalValue, 2);
    EXPECT_TRUE(ok->IsDefaultButton());
    EXPECT_FALSE(cancel->IsDefaultButton());
    EXPECT_EQ(ok->GetFontIndex(), 1);
    EXPECT_EQ(ok->minimalClientSize.height, 24);
    EXPECT_EQ(ok->GetCaptionCopy().GetText(), "Ok");
    EXPECT_EQ(cancel->GetCaptionCopy().GetText(), "Dismiss");

    YControl* plain = new YControl(&root, YString("plain"));
    // Takes no choice of default: the single button always becomes it.
    YButton* close = AddCloseButton(*plain, YSharedCaption());
    EXPECT_TRUE(close->IsDefaultButton());
    EXPECT_EQ(close->GetCaptionCopy().GetText(), "Close");

    YButton* neither = nullptr;
    YControl* third = new YControl(&root, YString("third"));
    AddOkCancelButtons(*third, 2, &neither, YSharedCaption(), YSharedCaption());
    EXPECT_FALSE(neither->IsDefaultButton());
}

} // namespace dialog_buttons_test
} // namespace corvale
