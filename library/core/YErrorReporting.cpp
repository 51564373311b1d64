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

void ShowWarningMessageBox(const YString& text)
{
    LogMessage(text);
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
