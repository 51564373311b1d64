#include "platform/MessageBox.h"

#include "platform/TextConversion.h"

#include <cstdio>
#include <mutex>

namespace corvale::platform
{
namespace
{

std::mutex sinkMutex;

void WriteToStderr(const std::string& utf8Text)
{
    std::fprintf(stderr, "Warning: %s\n", utf8Text.c_str());
    std::fflush(stderr);
}

MessageBoxSink& CurrentSink()
{
    static MessageBoxSink sink = WriteToStderr;
    return sink;
}

} // namespace

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    MessageBoxSink previous = CurrentSink();
    CurrentSink() = sink ? std::move(sink) : MessageBoxSink(WriteToStderr);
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
