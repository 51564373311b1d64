#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/controls/YCaption.h"

namespace corvale
{

class YControl;

// The modal message boxes the control base opens: a question with "Yes" and "No", an error box
// and an information box, each owned by a control's window, and the one-item "Help" menu of a
// control. The control base knows no message box: the GUI's start-up installs the framework's
// message boxes and popup menu (YGuiControlDialogs, through InstallGuiComposition), and tests
// install their own to record. These bodies show nothing (a question answers "No", the menu is not
// chosen), for boxes that take over only some of them. GUI thread.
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

// Installs the boxes (null: none; the caller keeps ownership) and answers the ones installed
// before.
YControlDialogs* SetControlDialogs(YControlDialogs* dialogs) noexcept;
// The installed boxes; raises "The GUI message boxes are not installed." without them.
YControlDialogs& GetControlDialogs();

bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title);
// The title is "Error" when none is given.
void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title = YString());
void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title);
bool ShowControlHelpMenu(YControl* owner, YPoint point);

} // namespace corvale
