#include "gui/standard/edits/YOnScreenKeyboard.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/standard/edits/YEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace on_screen_keyboard_test
{

// A window under a started GUI module with an edit field and a keyboard typing into it.
class YOnScreenKeyboardTest : public test::YControlBehaviourFixture
{
protected:
    YOnScreenKeyboardTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        edit = new YEdit(window, YString("Field"), YString(), true);
        keyboard = YEdit::CreateKeyboard(edit, window);
        OpenWindow();
        edit->SetFocus();
    }
    ~YOnScreenKeyboardTest() override
    {
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }
    // The shown keys among a (small letter), 5, -, comma, point, Space, Shift and Backspace.
    std::string ShownKeys() const
    {
        std::string shown;
        for (const char c : std::string("a5-,."))
            shown += keyboard->FindKey(char16_t(c))->IsVisible() ? c : '_';
        for (const char* name : {"Space", "Shift", "Backspace"})
            shown += keyboard->FindKey(YString(name))->IsVisible() ? name[0] : '_';
        return shown;
    }

    std::unique_ptr<YFont> font;
    YEdit* edit = nullptr;
    YOnScreenKeyboard* keyboard = nullptr;
};

TEST_F(YOnScreenKeyboardTest, TheKeysFollowTheFieldsFilter)
{
    EXPECT_EQ(keyboard->GetName(), "Keyboard");
    EXPECT_EQ(keyboard->GetEdit(), edit);
    struct Case
    {
        const YCharacterFilter* filter;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "a5-,.SSB"},
        {&kAnyCharacterFilter, "a5-,.SSB"},
        {&kAlphanumericFilter, "a5___ SB"},
        {&kIntegerFilter, "_5-____B"},
        {&kFloatFilter, "_5-,.__B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        edit->SetFilter(c.filter);
        // The keyboard looks at the filter again whenever it is laid out.
        window->LayoutWindow();
        std::string expected = c.shown;
        std::replace(expected.begin(), expected.end(), ' ', '_');
        EXPECT_EQ(ShownKeys(), expected);
    }
    // Rows without a shown key take no room: the number filter leaves the number row and the
    // Backspace row, every character all five rows (keys 2 pixels apart).
    const int32_t side = keyboard->FindKey(u'5')->GetEffectiveSize().height;
    ASSERT_GT(side, 8);
    int32_t width = 0;
    int32_t height = 0;
    keyboard->ComputeOwnSize(width, height);
    EXPECT_EQ(height, 2 * side + 2);
    edit->SetFilter(nullptr);
    keyboard->ComputeOwnSize(width, height);
    EXPECT_EQ(height, 5 * side + 4 * 2);
}

TEST_F(YOnScreenKeyboardTest, KeysTypeIntoTheFieldAsTypingDoes)
{
    window->LayoutWindow();
    keyboard->FindKey(u'h')->Click();
    keyboard->FindKey(u'i')->Click();
    keyboard->FindKey(YString("Shift"))->Click();
    keyboard->FindKey(u'o')->Click();
    keyboard->FindKey(YString("Space"))->Click();
    keyboard->FindKey(u'7')->Click();
    EXPECT_EQ(edit->GetText(), "hiO 7");
    keyboard->FindKey(YString("Backspace"))->Click();
    keyboard->FindKey(YString("Backspace"))->Click();
    EXPECT_EQ(edit->GetText(), "hiO");
    // The field keeps the focus, so Enter still reaches the window's default button.
    EXPECT_TRUE(edit->IsFocused());
    // What the filter refuses stays out even when the key is pressed.
    edit->SetFilter(&kIntegerFilter);
    keyboard->PressCharacter(u'x');
    keyboard->PressCharacter(u'5');
    EXPECT_EQ(edit->GetText(), "hiO5");
    // A read-only field takes nothing.
    edit->SetReadOnly(true);
    keyboard->PressCharacter(u'6');
    EXPECT_EQ(edit->GetText(), "hiO5");
}

TEST_F(YOnScreenKeyboardTest, TheKeyButtonOpensAKeyboardThatTypesIntoTheField)
{
    edit->SetFilter(&kFloatFilter);
    YOnScreenKeyboard* opened = nullptr;
    fake->modalScript = [&](YControl* running) {
        ASSERT_NE(dynamic_cast<YPopupWindow*>(running), nullptr);
        for (YControl* child : running->GetChildren())
            if (auto* found = dynamic_cast<YOnScreenKeyboard*>(child))
                opened = found;
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetEdit(), edit);
        EXPECT_FALSE(opened->FindKey(u'a')->IsVisible());
        opened->FindKey(u'4')->Click();
        opened->FindKey(u'.')->Click();
        opened->FindKey(u'2')->Click();
        running->CloseWindow(2);
    };
    edit->GetKeyboardButton()->Click();
    ASSERT_EQ(fake->modalRuns.size(), 1u);
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(edit->GetText(), "4.2");
    // A read-only field opens none.
    edit->SetReadOnly(true);
    EXPECT_EQ(edit->OpenKeyboard(), 0);
    EXPECT_EQ(fake->modalRuns.size(), 1u);
}

} // namespace on_screen_keyboard_test
} // namespace corvale
