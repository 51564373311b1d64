#pragma once
// What a row that cannot run says: the warnings the framework showed meanwhile (message boxes
// without an owner window) and a failure's text on one line for the row's skip reason.

#include "core/YException.h"
#include "platform/MessageBox.h"

#include <string>
#include <vector>

namespace corvale::bench
{

// A YException's message in 8-bit text (the framework's messages are ASCII).
inline std::string ExceptionText(const YException& error)
{
    const std::u16string message = error.GetMessage().ToU16String();
    return std::string(message.begin(), message.end());
}

// What failed, a colon and the message, on one line.
inline std::string FailureText(const char* what, const std::string& message)
{
    std::string text = std::string(what) + ": ";
    for (const char c : message)
    {
        if (c != '\n')
            text.push_back(c);
        else if (text.back() != ' ')
            text.push_back(' ');
    }
    return text;
}

inline std::string FailureText(const char* what, const YException& error)
{
    return FailureText(what, ExceptionText(error));
}

// The warnings shown while it lives, in order; each still reaches the sink installed before.
// GUI thread.
class WarningCapture
{
public:
    WarningCapture()
    {
        previous = platform::SetMessageBoxSink([this](const std::string& text) {
            shown.push_back(text);
            if (previous)
                previous(text);
        });
    }
    ~WarningCapture() { platform::SetMessageBoxSink(previous); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    // The first warning shown (the first is the cause; later ones report what it stopped), or
    // the fallback when there was none.
    std::string First(const char* fallback) const { return shown.empty() ? std::string(fallback) : shown.front(); }

    std::vector<std::string> shown;

private:
    platform::MessageBoxSink previous;
};

} // namespace corvale::bench
