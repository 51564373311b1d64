#include "core/YErrorReporting.h"

#include "core/strings/YFormatter.h"
#include "platform/LastError.h"
#include "platform/MessageBox.h"
#include "platform/TextConversion.h"

#include <atomic>
#include <mutex>
#include <string>

namespace corvale
{

std::atomic<bool> MessageBoxOpen{false};

namespace
{

// Boxes may be open on two threads at once (two instances failing to load on different host
// threads); the flag stays set until the last of them closes.
std::mutex openBoxesMutex;
int openBoxes = 0;

class OpenBoxScope
{
public:
    OpenBoxScope()
    {
        std::lock_guard<std::mutex> lock(openBoxesMutex);
        ++openBoxes;
        MessageBoxOpen.store(true);
    }
    ~OpenBoxScope()
    {
        std::lock_guard<std::mutex> lock(openBoxesMutex);
        --openBoxes;
        MessageBoxOpen.store(openBoxes > 0);
    }
    OpenBoxScope(const OpenBoxScope&) = delete;
    OpenBoxScope& operator=(const OpenBoxScope&) = delete;
};

} // namespace

namespace
{
thread_local YFailureReasons* gatheredReasons = nullptr;
} // namespace

YFailureReasons::YFailureReasons() noexcept : outer(gatheredReasons) { gatheredReasons = this; }

YFailureReasons::~YFailureReasons() { gatheredReasons = outer; }

void YFailureReasons::Add(const YString& reason)
{
    // A text given twice in a row (the warning that shows an error, then the error) is kept once.
    if (reason == last)
        return;
    last = reason;
    // Runs of blanks and line breaks become one blank; none leads or trails.
    bool blankDue = !text.IsEmpty();
    for (int32_t i = 0; i < reason.GetLength(); ++i)
    {
        const char16_t unit = reason.GetAt(i);
        if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r')
        {
            blankDue = !text.IsEmpty();
            continue;
        }
        if (blankDue)
            text.Append(u' ');
        blankDue = false;
        text.Append(unit);
    }
}

void NoteFailureCause(const YString& cause)
{
    LogMessage(cause);
    if (gatheredReasons != nullptr)
        gatheredReasons->Add(cause);
}

void ShowWarningMessageBox(const YString& text)
{
    NoteFailureCause(text);
    OpenBoxScope open;
    platform::ShowWarningMessageBox(text.ToU16String());
}

void ShowWarningMessage(const YString& text)
{
    ShowWarningMessageBox(text);
}

YString GetLastErrorText()
{
    const std::string systemText = platform::GetLastErrorText();
    if (systemText.empty())
        return YString::Literal("No error description available.");
    return YString(std::u16string_view(platform::Utf8ToUtf16(systemText)));
}

namespace
{
std::atomic<YLogObserver> logObserver{nullptr};
} // namespace

void LogMessage(const YString& text)
{
    if (const YLogObserver observer = logObserver.load(std::memory_order_acquire))
        observer(text);
}

YLogObserver SetLogObserver(YLogObserver observer) noexcept
{
    return logObserver.exchange(observer, std::memory_order_acq_rel);
}

void LogDebugMessage([[maybe_unused]] const YString& text)
{
#ifndef NDEBUG
    LogMessage(text);
#endif
}

namespace detail
{

void HandleGuardedException(const YException& exception, YGuardHandling handling) noexcept
{
    if (handling != YGuardHandling::ShowMessage)
        return;
    try
    {
        ShowWarningMessage(exception.GetMessage());
    }
    catch (...)
    {
        // Showing failed (memory exhaustion); the guard's promise to its caller comes first.
    }
}

void LogUnexpectedException(const char* methodName) noexcept
{
    try
    {
        LogMessage(YFormatter("SYSTEM EXCEPTION! {0}").AddString(YString::Literal(methodName)).GetResult());
    }
    catch (...)
    {
        // Nothing may leave a guard, not even a failure to describe the failure.
    }
}

} // namespace detail

} // namespace corvale
