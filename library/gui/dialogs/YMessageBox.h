#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"

namespace corvale
{

class YButton;
class YLayout;
class YStaticText;

// The framework's modal message window: a wrapping text "Info" over a bottom row of up to 8
// buttons "Button0".."Button7" (empty captions, result 1 until the entry points set them), fixed
// in size, without saved state. A text wider than a readable line wraps at that width, and the
// box is as wide as its widest line and as high as all its lines. GUI thread.
class YMessageBox : public YControl
{
public:
    static constexpr int32_t kMaximumButtons = 8;
    // The widest a text line may be, in pixels before the style's scale.
    static constexpr int32_t kMaximumTextWidth = 800;
    // A readable line, as wide as this many average lower-case letters of the text's font (with
    // the narrower spaces, some 65 to 70 characters of running text), and never wider than
    // kMaximumTextWidth.
    static constexpr int32_t kReadableLineLetters = 60;
    // The standard icon "close" of the style's icon list.
    static constexpr int32_t kCloseIcon = 26;

    // count 1..8 (clamped); a default index outside 0..count-1 selects no default button.
    YMessageBox(YControl* parent, const YString& title, const YSharedCaption& text, int32_t count,
                int32_t defaultIndex);
    ~YMessageBox() override;

    YStaticText* GetTextControl() const noexcept { return textControl; }
    YButton* GetButton(int32_t index) const noexcept
    {
        return index >= 0 && index < buttonCount ? buttons[index] : nullptr;
    }
    int32_t GetButtonCount() const noexcept { return buttonCount; }
    YLayout* GetExtraRow() const noexcept { return extraRow; }
    // Sets a button's caption and result.
    void SetButton(int32_t index, const YSharedCaption& caption, int32_t result);

private:
    YStaticText* textControl = nullptr;
    YButton* buttons[kMaximumButtons] = {};
    int32_t buttonCount = 0;
    YLayout* extraRow = nullptr;
};

// Brackets a modal run: the forced mouse cursor of YWindows is cleared for the dialog and put back
// afterwards; both refresh the foreground window's cursor.
class YModalGuard
{
public:
    explicit YModalGuard(YControl* window);
    ~YModalGuard();
    YModalGuard(const YModalGuard&) = delete;
    YModalGuard& operator=(const YModalGuard&) = delete;

private:
    YControl* window;
    int32_t savedCursor;
};

// The control the dialogs are built under: the GUI module's root control of the parent, or null
// when there is none (the entry points then answer as if closed without a choice).
YControl* GetDialogParent(YControl* parent) noexcept;

// AskChoice's answer when its box was closed without a button (Escape, the close command).
inline constexpr int32_t kNoChoice = 0;

// The message boxes (an empty title selects "Error", "Information" or "Question").
void ShowErrorMessageBox(YControl* parent, const YSharedCaption& text, const YString& title);
void ShowInformationBox(YControl* parent, const YSharedCaption& text, const YString& title);
bool AskQuestionBox(YControl* parent, const YSharedCaption& text, bool yesIsDefault, const YString& title);
// 1, 2 or 3 for the buttons; kNoChoice when closed otherwise.
int32_t AskChoice(YControl* parent, const YSharedCaption& text, const YSharedCaption& first,
                  const YSharedCaption& second, const YSharedCaption& third, int32_t defaultIndex,
                  const YString& title);

} // namespace corvale
