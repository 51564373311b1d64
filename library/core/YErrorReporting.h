#pragma once

#include "core/YException.h"
#include "core/strings/YString.h"

#include <atomic>
#include <concepts>
#include <type_traits>

namespace corvale
{

// Error reporting towards the user and the guard that every host-facing method wraps its body in,
// so that no exception ever reaches a host or the operating system. Callable from any thread.

// True while a warning message box is open. The GUI timer skips its tick while it is set, so that
// nothing paints or runs queued events under the modal box.
extern std::atomic<bool> MessageBoxOpen;

// Hands the text to the log, then shows it in a warning message box without owner window and
// returns when it is closed (without a window service nothing is shown: see platform/MessageBox.h).
void ShowWarningMessageBox(const YString& text);
// The name the plug-in's error paths use; the same operation.
void ShowWarningMessage(const YString& text);

// Gathers the texts of the warnings shown and of the causes noted on the calling thread while it
// lives (the innermost one when they nest), so that an operation that failed can say why in one
// line where a user looks. Lives on one thread, inside one call.
class YFailureReasons
{
public:
    YFailureReasons() noexcept;
    ~YFailureReasons();
    YFailureReasons(const YFailureReasons&) = delete;
    YFailureReasons& operator=(const YFailureReasons&) = delete;

    // The texts in the order they came, joined by a blank, each line break a blank; empty for none.
    const YString& GetText() const noexcept { return text; }

private:
    friend void NoteFailureCause(const YString& cause);
    void Add(const YString& reason);

    YFailureReasons* outer;
    YString text;
    YString last; // the last text added
};

// Hands the cause of a failure that no warning names (the error behind a general warning) to the
// log and to the reasons gathered on this thread.
void NoteFailureCause(const YString& cause);

// The system's sentence for the calling thread's last error, or "No error description
// available." when the system has none. Call it before any other system call can change the error.
YString GetLastErrorText();

// Receives the descriptions of unexpected exceptions caught by guards. This product discards them.
void LogMessage(const YString& text);
// A function that sees every text handed to LogMessage (diagnostics and tests); null for none.
// Answers the one it replaces. Any thread may log while it is set.
using YLogObserver = void (*)(const YString& text);
YLogObserver SetLogObserver(YLogObserver observer) noexcept;
// Diagnostics of debug level, such as the warnings of the image libraries: handed to LogMessage
// in debug builds, dropped otherwise. Never writes to the host's console.
void LogDebugMessage(const YString& text);

// What a guard does with a YException that leaves the body.
enum class YGuardHandling
{
    Swallow, // return the neutral result, show nothing
    ShowMessage, // show the exception's message with ShowWarningMessage, then return the neutral result
};

namespace detail
{
void HandleGuardedException(const YException& exception, YGuardHandling handling) noexcept;
// Builds "SYSTEM EXCEPTION! <method>" and hands it to LogMessage.
void LogUnexpectedException(const char* methodName) noexcept;
} // namespace detail

// Runs the body of a host-facing method and returns its result. A YException is handled as asked;
// any other exception is described with the method's "Class::Method" name to LogMessage. In both
// cases the neutral result is returned; nothing escapes. A body that wants to show the message
// inside a sentence of its own catches the YException itself, shows it and rethrows.
// Always inlined: each instantiation serves the one call site whose lambda it takes, so the guard
// costs no code of its own, and a guard on the audio path is no call of its own per block.
template <typename Result, typename Body>
    requires std::invocable<Body&>
[[gnu::always_inline]] inline Result GuardedCall(const char* methodName, Result neutralResult, Body&& body,
                   YGuardHandling handling = YGuardHandling::Swallow) noexcept
{
    static_assert(std::is_nothrow_move_constructible_v<Result>,
                  "the neutral result is returned after an exception and must not throw itself");
    try
    {
        return static_cast<Result>(body());
    }
    catch (const YException& exception)
    {
        detail::HandleGuardedException(exception, handling);
    }
    catch (...)
    {
        detail::LogUnexpectedException(methodName);
    }
    return neutralResult;
}

// The same for methods without a result.
template <typename Body>
    requires std::invocable<Body&>
[[gnu::always_inline]] inline void GuardedCall(const char* methodName, Body&& body, YGuardHandling handling = YGuardHandling::Swallow) noexcept
{
    try
    {
        body();
    }
    catch (const YException& exception)
    {
        detail::HandleGuardedException(exception, handling);
    }
    catch (...)
    {
        detail::LogUnexpectedException(methodName);
    }
}

} // namespace corvale
