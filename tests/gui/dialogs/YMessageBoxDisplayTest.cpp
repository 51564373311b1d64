#include "gui/dialogs/YMessageBox.h"

#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/edits/YOnScreenKeyboard.h"

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

#include <functional>
#include <memory>
#include <string>

namespace corvale
{
namespace message_box_display_test
{

// The owner window of 300 x 200; the dialogs open over it and XTest clicks their buttons.
class YMessageBoxDisplayTest : public test::YX11OwnerWindowFixture
{
protected:
    void SetUp() override { OpenOwner("Owner", YSize{300, 200}); }
    // Clicks the middle of a dialog's button on the screen.
    void ClickButton(YControl* dialog, YButton* button) { ClickOnScreen(dialog, button); }
};

TEST_F(YMessageBoxDisplayTest, AQuestionOnTheDisplayAnswersTheButtonThatXTestClicks)
{
    for (const bool clickYes : {true, false})
    {
        SCOPED_TRACE(clickYes);
        std::string title;
        test::ModalStep step(*service, nullptr, [&] {
            YMessageBox* box = Running<YMessageBox>();
            ASSERT_NE(box, nullptr);
            step.window = box;
            title = box->GetCaptionText() == YString("Question") ? "Question" : "?";
            ClickButton(box, box->GetButton(clickYes ? 0 : 1));
        });
        step.StartTimer(200);
        EXPECT_EQ(AskQuestionBox(window, YSharedCaption("Delete the take?", 0x18), false, YString()), clickYes);
        EXPECT_EQ(step.ticks, 1);
        EXPECT_EQ(title, "Question");
        EXPECT_EQ(Running<YMessageBox>(), nullptr);
    }
}

// A message opens centred over the window it answers, wherever the pointer is (kept on the
// screen). Before, it opened at the pointer, away from the window it answers.
TEST_F(YMessageBoxDisplayTest, AMessageOpensCentredOverTheWindowItAnswers)
{
    for (const auto& pointer : {std::pair<int32_t, int32_t>{1700, 950}, std::pair<int32_t, int32_t>{5, 5}})
    {
        SCOPED_TRACE(pointer.first);
        test::MoveX11PointerTo(pointer.first, pointer.second);
        YRect shown;
        test::ModalStep step(*service, nullptr, [&] {
            YMessageBox* box = Running<YMessageBox>();
            ASSERT_NE(box, nullptr);
            step.window = box;
            service->GetWindowRectangle(shown, box);
            ClickButton(box, box->GetButton(0));
        });
        step.StartTimer(200);
        ShowInformationBox(window, YSharedCaption("The take was saved.", 0x18), YString());
        EXPECT_EQ(step.ticks, 1);
        ASSERT_FALSE(shown.IsEmpty());
        // The owner's middle: (200 + 299 / 2, 150 + 199 / 2).
        EXPECT_NEAR((shown.left + shown.right) / 2.0, 349.5, 1.0) << shown.left << ", " << shown.top;
        EXPECT_NEAR((shown.top + shown.bottom) / 2.0, 249.5, 1.0) << shown.left << ", " << shown.top;
    }
}

TEST_F(YMessageBoxDisplayTest, AnEditDialogOnTheDisplayGivesItsTextOnlyForAnXTestClickOnOk)
{
    for (const bool clickOk : {true, false})
    {
        SCOPED_TRACE(clickOk);
        test::ModalStep step(*service, nullptr, [&] {
            YEditDialog* dialog = Running<YEditDialog>();
            ASSERT_NE(dialog, nullptr);
            step.window = dialog;
            dialog->GetEditor()->ReplaceSelection(YString("Loops"));
            ClickButton(dialog, clickOk ? dialog->GetOkButton() : dialog->GetCancelButton());
        });
        step.StartTimer(200);
        YString text("old");
        EXPECT_EQ(ShowEditDialog(window, YString("Enter new directory name"), text), clickOk);
        EXPECT_EQ(step.ticks, 1);
        EXPECT_EQ(text, clickOk ? "Loops" : "old");
    }
}

TEST_F(YMessageBoxDisplayTest, AnXTestClickOnAKeyOfTheEditDialogsKeyboardTypesIntoTheEditor)
{
    test::ModalStep step(*service, nullptr, [&] {
        YEditDialog* dialog = Running<YEditDialog>();
        ASSERT_NE(dialog, nullptr);
        step.window = dialog;
        YOnScreenKeyboard* keyboard = dialog->GetKeyboard();
        ASSERT_NE(keyboard, nullptr);
        // The selected "10" is replaced by the keys, in the order clicked; then Ok.
        ClickButton(dialog, keyboard->FindKey(u'7'));
        ClickButton(dialog, keyboard->FindKey(u'-'));
        ClickButton(dialog, keyboard->FindKey(u'5'));
        ClickButton(dialog, dialog->GetOkButton());
    });
    step.StartTimer(200);
    YString text("10");
    EXPECT_TRUE(ShowEditDialog(window, YString("Number of points"), text, true, &kIntegerFilter));
    EXPECT_EQ(step.ticks, 1);
    EXPECT_EQ(text, "7-5");
}

} // namespace message_box_display_test
} // namespace corvale
