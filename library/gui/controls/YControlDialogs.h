#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/controls/YCaption.h"

namespace corvale
{

class YControl;

// The modal message boxes the control base opens: a question with "Yes" and "No", an error box
// and an information box, each owned by a control's window, and the one-item "Help" menu of a
// control. The control base knows no message box: these bodies are the stand-ins, which show
// nothing (a question answers "No", the menu is not chosen). The GUI module's start installs the
// framework's message boxes and popup menu (YGuiControlDialogs) where no others are installed;
// tests install their own to record. GUI thread.
class YControlDialogs
{
public:
    virtual ~YControlDialogs() = default;

    // True for "Yes".
    virtual bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title);
    virtual void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title);
    virtual void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title);
    // The modal "Help" menu of the control at the point (its window's coordinates); true when
    // "Help" was chosen.
    virtual bool ShowHelpMenu(YControl* owner, YPoint point);
};

// Installs the boxes (null: the stand-ins; the caller keeps ownership) and answers the ones
// installed before (null for the stand-ins).
YControlDialogs* SetControlDialogs(YControlDialogs* dialogs) noexcept;
YControlDialogs& GetControlDialogs() noexcept;

bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title);
// The title is "Error" when none is given.
void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title = YString());
void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title);
bool ShowControlHelpMenu(YControl* owner, YPoint point);

} // namespace corvale
