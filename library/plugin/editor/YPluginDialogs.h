#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YPluginEditorWindow;

// The modal dialogs that plug-in code opens for the user: help boxes, text windows and
// information viewers, owned by an editor window (or by none). The GUI installs its own dialogs
// with SetPluginDialogs; until it does, each text goes to ShowWarningMessage as the plug-in's
// other messages do. GUI thread.
class YPluginDialogs
{
public:
    virtual ~YPluginDialogs() = default;

    // A formatted text (its mark-up, the help style prefix included) in a modal information box
    // titled title, with a "Close" button.
    virtual void ShowInformation(YPluginEditorWindow* owner, const YString& title, const YString& formattedText);
    // A formatted text in a modal information window titled title. With a second caption it has
    // two buttons, "Ok" and "Cancel", each replaced by its caption when that is not empty; else
    // one "Close" button. Answers true when the first button closed it.
    virtual bool ShowInformationViewer(YPluginEditorWindow* owner, const YString& title, const YString& formattedText,
                                       bool modal, const YString& firstCaption, const YString& secondCaption);
    // A plain text in a modal read-only multi-line text window titled title.
    virtual void ShowTextDialog(YPluginEditorWindow* owner, const YString& title, const YString& text);
};

// Installs the dialogs (null goes back to the message-box stand-ins; the caller keeps ownership
// and removes them before they go) and answers the ones installed before (null for the stand-ins).
YPluginDialogs* SetPluginDialogs(YPluginDialogs* dialogs) noexcept;
// The installed dialogs, or the stand-ins.
YPluginDialogs& GetPluginDialogs() noexcept;

} // namespace corvale
