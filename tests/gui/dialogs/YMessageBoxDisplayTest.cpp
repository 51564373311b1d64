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

// A top-level window of 300 x 200 at (200, 150) of the X11 service (software drawing, the test
// style with a fake font) under a started GUI module; the dialogs open over it and XTest clicks
// their buttons on the real display.
class YMessageBoxDisplayTest : public testing::Test, public YEventSubscriber
{
protected:
    void SetUp() override
    {
        std::string reason;
        service = test::StartX11Service(reason);
        if (service == nullptr)
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        font = test::MakeFakeFont(8, 2, 5, 3);
        dialogStyle = new test::YTestStyle();
        dialogStyle->font = font.get();
        style.font = font.get();
        module.StartGUI(nullptr, dialogStyle, nullptr);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->InitTopLevelWindow(nullptr, YString("Owner"), 0, YPoint{200, 150}, YSize{300, 200}, false);
        window->LayoutWindow();
        window->ShowWindow();
        ASSERT_TRUE(test::PumpX11Until(*service, [&] { return service->IsVisible(window); }, true));
    }
    void TearDown() override
    {
        if (service == nullptr)
            return;
        UnsubscribeAll();
        delete window;
        window = nullptr;
        ResetGPUSettings();
    }
    // The dialog of a type among the windows of the hub, or null.
    template <typename Dialog>
    static Dialog* Running()
    {
        const YArray<YWindowClient*>& windows = YWindows::Get()->GetWindows();
        for (int32_t i = 0; i < windows.Count(); ++i)
            if (auto* dialog = dynamic_cast<Dialog*>(windows[i]))
                return dialog;
        return nullptr;
    }
    // Clicks the middle of a dialog's button on the screen.
    void ClickButton(YControl* dialog, YButton* button)
    {
        YRect frame;
        service->GetWindowRectangle(frame, dialog);
        const YSize size = button->GetEffectiveSize();
        test::ClickX11At(frame.left + button->windowOrigin.x + size.width / 2,
                         frame.top + button->windowOrigin.y + size.height / 2);
    }

    std::unique_ptr<YFont> font;
    YWindowsModule module;
    test::YTestStyle style;
    test::YTestStyle* dialogStyle = nullptr;
    YX11WindowSystem* service = nullptr;
    YControl* window = nullptr;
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
