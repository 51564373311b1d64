#include "gui/controls/YControlDialogs.h"

#include "core/YException.h"

#include <atomic>

namespace corvale
{

namespace
{
std::atomic<YControlDialogs*> installedControlDialogs{nullptr};
} // namespace

bool YControlDialogs::AskQuestion(YControl*, const YSharedCaption&, bool, const YString&) { return false; }

void YControlDialogs::ShowErrorMessage(YControl*, const YSharedCaption&, const YString&) {}

void YControlDialogs::ShowInformation(YControl*, const YSharedCaption&, const YString&) {}

bool YControlDialogs::ShowHelpMenu(YControl*, YPoint) { return false; }

YControlDialogs* SetControlDialogs(YControlDialogs* dialogs) noexcept
{
    return installedControlDialogs.exchange(dialogs, std::memory_order_acq_rel);
}

YControlDialogs& GetControlDialogs()
{
    YControlDialogs* dialogs = installedControlDialogs.load(std::memory_order_acquire);
    if (dialogs == nullptr)
        throw YException(YString(kLiteral, "The GUI message boxes are not installed."), kErrorGeneral);
    return *dialogs;
}

bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault, const YString& title)
{
    return GetControlDialogs().AskQuestion(owner, caption, yesIsDefault, title);
}

void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title)
{
    GetControlDialogs().ShowErrorMessage(owner, caption, title.IsEmpty() ? YString("Error") : title);
}

void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title)
{
    GetControlDialogs().ShowInformation(owner, caption, title);
}

bool ShowControlHelpMenu(YControl* owner, YPoint point) { return GetControlDialogs().ShowHelpMenu(owner, point); }

} // namespace corvale
