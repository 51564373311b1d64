#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"

namespace corvale
{

class YControl;

// The modal message boxes the control base opens: a question with "Yes" and "No", an error box
// and an information box, each owned by a control's window. The defaults are the framework's
// message boxes (gui/dialogs YMessageBox); SetControlDialogs installs others (tests record with
// them). GUI thread.
class YControlDialogs
{
public:
    virtual ~YControlDialogs() = default;

    // True for "Yes".
    virtual bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title);
    virtual void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title);
    virtual void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title);
};

// Installs the boxes (null: the stand-ins; the caller keeps ownership) and answers the ones
// installed before (null for the stand-ins).
YControlDialogs* SetControlDialogs(YControlDialogs* dialogs) noexcept;
YControlDialogs& GetControlDialogs() noexcept;

bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title);
// The title is "Error" when none is given.
void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title = YString());
void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title);

} // namespace corvale
