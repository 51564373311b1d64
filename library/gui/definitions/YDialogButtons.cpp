#include "gui/definitions/YDialogButtons.h"

#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"
#include "gui/definitions/YDefinitionLayouts.h"

namespace corvale
{
namespace
{

// Captions made from plain text: centred vertically on one line.
constexpr uint8_t kPlainCaptionAlignment = 24;

// A caption with something to show replaces the button's name.
bool HasContent(const YSharedCaption& caption)
{
    const YCaption* content = caption.Get();
    if (content == nullptr)
        return false;
    if ((content->flags & (YCaption::kImage | YCaption::kFormatted | YCaption::kCustom)) != 0)
        return true;
    return !caption.GetText().IsEmpty();
}

// Moves the control's newest layout to the front of its list, so that the button row takes its
// band before the other layouts share out the rest.
void MoveLastLayoutToFront(YControl& control)
{
    YArray<YLayout*>& layouts = control.layouts;
    if (layouts.Count() < 2)
        return;
    YLayout* last = layouts[layouts.Count() - 1];
    layouts.RemoveAt(layouts.Count() - 1);
    layouts.InsertAt(0, last);
}

} // namespace

YButton* AddDialogButton(YControl& dialog, const YSharedCaption& buttonCaption, int32_t result,
                         bool isDefault)
{
    const YArray<YLayout*>& layouts = dialog.GetLayouts();
    if (layouts.IsEmpty())
        throw YException(YString(kLiteral, "A dialog button needs a layout to go to."), kErrorGeneral);
    auto* button = new YButton(&dialog, YString(), buttonCaption);
    button->Initialize();
    button->minimalClientSize.height = 24;
    button->modalValue = result;
    if (isDefault)
        button->MakeDefaultButton();
    layouts[layouts.Count() - 1]->Add(button);
    return button;
}

YButton* AddOkCancelButtons(YControl& dialog, int32_t defaultButton, YButton** okButton,
                            const YSharedCaption& okCaption, const YSharedCaption& cancelCaption)
{
    new YSideLayout(&dialog, 3);
    YButton* ok =
        AddDialogButton(dialog, YSharedCaption("Ok", kPlainCaptionAlignment), 1, defaultButton == 0);
    if (okButton != nullptr)
        *okButton = ok;
    if (HasContent(okCaption))
        ok->YStatic::SetCaption(okCaption);
    YButton* cancel =
        AddDialogButton(dialog, YSharedCaption("Cancel", kPlainCaptionAlignment), 2, defaultButton == 1);
    if (HasContent(cancelCaption))
        cancel->YStatic::SetCaption(cancelCaption);
    MoveLastLayoutToFront(dialog);
    return cancel;
}

YButton* AddCloseButton(YControl& dialog, const YSharedCaption& closeCaption)
{
    new YSideLayout(&dialog, 3);
    YButton* close = AddDialogButton(dialog, YSharedCaption("Close", kPlainCaptionAlignment), 1, true);
    if (HasContent(closeCaption))
        close->YStatic::SetCaption(closeCaption);
    MoveLastLayoutToFront(dialog);
    return close;
}

} // namespace corvale
