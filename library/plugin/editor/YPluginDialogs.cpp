/*
 * Routes dialog requests through one process-wide atomic pointer, falling back to a shared
 * base-class object whose methods reduce each dialog to a warning message, without owner, title or
 * captions.
 */
#include "plugin/editor/YPluginDialogs.h"

#include "core/YErrorReporting.h"

#include <atomic>

namespace corvale
{
namespace
{

std::atomic<YPluginDialogs*> installedDialogs{nullptr};

} // namespace

void YPluginDialogs::ShowInformation(YPluginEditorWindow*, const YString&, const YString& formattedText)
{
    ShowWarningMessage(formattedText);
}

bool YPluginDialogs::ShowInformationViewer(YPluginEditorWindow*, const YString&, const YString& formattedText, bool,
                                           const YString&, const YString&)
{
    // The message box has one button, the first.
    ShowWarningMessage(formattedText);
    return true;
}

void YPluginDialogs::ShowTextDialog(YPluginEditorWindow*, const YString&, const YString& text)
{
    ShowWarningMessage(text);
}

YPluginDialogs* SetPluginDialogs(YPluginDialogs* dialogs) noexcept
{
    // The release half publishes the dialogs' prior set-up to the acquire load in
    // GetPluginDialogs.
    return installedDialogs.exchange(dialogs, std::memory_order_acq_rel);
}

YPluginDialogs& GetPluginDialogs() noexcept
{
    // Built once, on the first call, even when other dialogs are installed.
    static YPluginDialogs standIns;
    YPluginDialogs* dialogs = installedDialogs.load(std::memory_order_acquire);
    return dialogs != nullptr ? *dialogs : standIns;
}

} // namespace corvale
