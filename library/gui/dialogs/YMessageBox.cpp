#include "gui/dialogs/YMessageBox.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YGuiModule.h"
#include "module/YEvent.h"

#include <algorithm>
#include <memory>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr uint8_t kMessagePlainCaption = kTextCentreVertically | kTextSingleLine;
constexpr uint8_t kMessageWrappingCaption = kTextCentreVertically;
constexpr uint8_t kMessagePlacementCentre = 0; // "center,center"
constexpr int32_t kMessageResultOk = 1;
constexpr int32_t kMessageResultYes = 3;
constexpr int32_t kMessageResultNo = 4;

YString TitleOr(const YString& title, const char* fallback)
{
    return title.IsEmpty() ? YString(kLiteral, fallback) : title;
}

void RefreshDialogForegroundCursor()
{
    YWindows* windows = YWindows::Get();
    YNativeWindowSystem* system = windows != nullptr ? windows->GetNativeWindowSystem() : nullptr;
    if (system == nullptr)
        return;
    if (YWindowClient* foreground = system->GetForegroundControl())
        foreground->UpdateMouseCursor();
}

// The width at which a message wraps: a readable line in the caption's font, at most the widest
// line the style allows.
int32_t ReadableTextWidth(const YSharedCaption& text, YDrawer& drawer, YLook* look)
{
    const int32_t widest =
        look != nullptr ? look->ScaleValue(YMessageBox::kMaximumTextWidth) : YMessageBox::kMaximumTextWidth;
    const YCaption* caption = text.Get();
    YFont* font = caption != nullptr ? drawer.GetFont(caption->fontIndex) : nullptr;
    if (font == nullptr || font->GetFace() == nullptr)
        return widest;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    constexpr int64_t kLetterCount = int64_t(sizeof(kLetters)) - 1;
    const int64_t letters = font->GetTextWidth(YString(kLiteral, kLetters));
    const int64_t readable = letters * YMessageBox::kReadableLineLetters / kLetterCount;
    return readable > 0 ? int32_t(std::min<int64_t>(readable, widest)) : widest;
}

// The box's "Info": its own size is the message's as the box shows it, so that the box's size
// pass makes room for every wrapped line: the caption's own size when it fits a readable line,
// else wrapped at that width (as wide as its widest line, as high as all its lines).
class YMessageText final : public YStaticText
{
public:
    using YStaticText::YStaticText;
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        YStaticText::ComputeOwnSize(width, height);
        const YSharedCaption shown = GetShownCaption();
        if (shown.Get() == nullptr)
            return;
        YControlPaintContext context(this);
        YDrawer& drawer = context.GetDrawer();
        const int32_t readable = ReadableTextWidth(shown, drawer, GetLook());
        if (width <= readable)
            return;
        int32_t used = 0;
        height = shown.GetHeightForWidth(drawer, readable, &used);
        width = std::min(used, readable);
    }
};

// Builds, guards and runs a box; answers the modal result.
int32_t RunBox(YMessageBox& box)
{
    YModalGuard guard(&box);
    return box.ShowModal();
}

} // namespace

YMessageBox::YMessageBox(YControl* parent, const YString& title, const YSharedCaption& text, int32_t count,
                         int32_t defaultIndex)
    : YControl(YPopupWindow::GetPopupParent(parent), YString())
{
    YControl* ownerWindow = parent != nullptr && !parent->HasFlag(cf::kWindowContainer) ? parent : nullptr;
    InitTopLevelWindow(ownerWindow, title, 1, YPoint{}, YSize{1, 1}, false);

    SetFlag(cf::kResizableX, false);
    SetFlag(cf::kResizableY, false);
    SetFlag(cf::kAutoSaveState, false);
    SetFlag(cf::kCollapseButton, false);
    SetFlag(cf::kCollapsable, false);
    // Over the window it answers, with an edge of its own.
    SetFlag(cf::kMessageBox, true);

    YSharedCaption shown = text;
    YCaption& own = shown.Edit();
    own.placement = kMessagePlacementCentre;
    if ((own.alignment & 0xFF) == kMessagePlainCaption)
        own.alignment = kMessageWrappingCaption;
    // A word wider than the line (a path) breaks after a "/" or "-", not between two letters.
    own.alignment = uint8_t(own.alignment | kTextBreakLongWords);
    textControl = new YMessageText(this, YString(kLiteral, "Info"), shown, true);
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    textControl->ComputeOwnSize(textWidth, textHeight);
    size.width = std::max(1, textWidth);
    textControl->layoutRatio = YPoint{100, 100};
    textControl->layoutBorder = YPoint{10, 10};
    textControl->minimalClientSize.width = 150;
    SetClientControl(this, textControl);

    YLayout* row = new YSideLayout(this, 3);
    buttonCount = std::clamp(count, 1, kMaximumButtons);
    for (int32_t i = 0; i < buttonCount; ++i)
    {
        YString name(kLiteral, "Button");
        name.Append(YString::FromInteger(i).GetRef());
        auto* button = new YButton(this, name, YSharedCaption());
        button->Initialize();
        button->modalValue = kMessageResultOk;
        button->minimalClientSize.height = 24;
        buttons[i] = button;
        row->Add(button);
    }
    if (defaultIndex >= 0 && defaultIndex < buttonCount)
    {
        buttons[defaultIndex]->MakeDefaultButton();
        buttons[defaultIndex]->SetFocus();
    }
    extraRow = new YSideLayout(this, 3);
}

YMessageBox::~YMessageBox() = default;

void YMessageBox::SetButton(int32_t index, const YSharedCaption& caption, int32_t result)
{
    YButton* button = GetButton(index);
    if (button == nullptr)
        return;
    button->YStatic::SetCaption(caption);
    button->modalValue = result;
}

YControl* GetDialogParent(YControl* parent) noexcept
{
    YGuiModule* module = parent != nullptr ? parent->GetModule() : nullptr;
    return module != nullptr ? module->GetRootControl() : nullptr;
}

YModalGuard::YModalGuard(YControl* guarded) : window(guarded), savedCursor(-1)
{
    YWindows* windows = YWindows::Get();
    savedCursor = windows->GetForcedCursor();
    if (savedCursor != -1)
        windows->ClearForcedCursor();
    else
        RefreshDialogForegroundCursor();
}

YModalGuard::~YModalGuard()
{
    YWindows* windows = YWindows::Get();
    // ForceCursor is the one way a cursor is forced (the wait cursor).
    if (savedCursor != -1)
        windows->ForceCursor();
    else
        RefreshDialogForegroundCursor();
    (void)window;
}

void ShowErrorMessageBox(YControl* parent, const YSharedCaption& text, const YString& title)
{
    if (GetDialogParent(parent) == nullptr)
        return;
    YMessageBox box(parent, TitleOr(title, "Error"), text, 1, 0);
    YSharedCaption close(YString(kLiteral, "Close"), kMessagePlainCaption);
    close.Edit().SetIcon(YMessageBox::kCloseIcon);
    close.Edit().imagePosition = YCaption::kImageLeft;
    box.SetButton(0, close, kMessageResultOk);
    RunBox(box);
}

void ShowInformationBox(YControl* parent, const YSharedCaption& text, const YString& title)
{
    if (GetDialogParent(parent) == nullptr)
        return;
    YMessageBox box(parent, TitleOr(title, "Information"), text, 1, 0);
    box.SetButton(0, YSharedCaption(YString(kLiteral, "Close"), kMessagePlainCaption), kMessageResultOk);
    RunBox(box);
}

bool AskQuestionBox(YControl* parent, const YSharedCaption& text, bool yesIsDefault, const YString& title)
{
    if (GetDialogParent(parent) == nullptr)
        return false;
    YMessageBox box(parent, TitleOr(title, "Question"), text, 2, yesIsDefault ? 0 : 1);
    box.SetButton(0, YSharedCaption(YString(kLiteral, "Yes"), kMessagePlainCaption), kMessageResultYes);
    box.SetButton(1, YSharedCaption(YString(kLiteral, "No"), kMessagePlainCaption), kMessageResultNo);
    // Escape closes the question as the close command does: the answer is No.
    return RunBox(box) == kMessageResultYes;
}

int32_t AskChoice(YControl* parent, const YSharedCaption& text, const YSharedCaption& first,
                  const YSharedCaption& second, const YSharedCaption& third, int32_t defaultIndex,
                  const YString& title)
{
    if (GetDialogParent(parent) == nullptr)
        return kNoChoice;
    YMessageBox box(parent, TitleOr(title, "Question"), text, 3, defaultIndex);
    box.SetButton(0, first, 1);
    box.SetButton(1, second, 2);
    box.SetButton(2, third, 3);
    // Escape and the close command also end the run with 2, the second button's result: the
    // answer is the result of the button that was clicked, if any.
    struct ClickWatcher : YEventSubscriber
    {
        ~ClickWatcher() { UnsubscribeAll(); }
        int32_t pressed = kNoChoice;
    } watcher;
    for (int32_t i = 0; i < 3; ++i)
    {
        YButton* button = box.GetButton(i);
        button->onClick.Subscribe(&watcher, [&watcher, button](const YButtonValuePayload&)
                                  { watcher.pressed = button->modalValue; });
    }
    const int32_t result = RunBox(box);
    const int32_t pressed = watcher.pressed == result ? result : kNoChoice;
    return pressed;
}

} // namespace corvale
