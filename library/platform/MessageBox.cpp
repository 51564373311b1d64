#include "platform/MessageBox.h"

#include "platform/TextConversion.h"

#include <mutex>

namespace corvale::platform
{
namespace
{

std::mutex sinkMutex;

// Without a window to show it in, a box has no one to read it: the plug-in runs in a host's
// process, whose console is not its to write to. The text has already gone to the log.
void DropWithoutWindow(const std::string&) {}

MessageBoxSink& CurrentSink()
{
    static MessageBoxSink sink = DropWithoutWindow;
    return sink;
}

} // namespace

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    MessageBoxSink previous = CurrentSink();
    CurrentSink() = sink ? std::move(sink) : MessageBoxSink(DropWithoutWindow);
    return previous;
}

void ShowWarningMessageBox(std::u16string_view text)
{
    const std::string utf8Text = Utf16ToUtf8(text);
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sink = CurrentSink();
    }
    // Called outside the lock: a sink may take as long as a real modal box would.
    sink(utf8Text);
}

} // namespace corvale::platform
