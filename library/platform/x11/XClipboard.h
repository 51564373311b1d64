#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::platform
{

// The system clipboard over the X CLIPBOARD selection, owned by a hidden window of the process
// whose requests the event loop hands to XClipboardServe. Two formats: Unicode text (the bytes
// are UTF-16 code units; on the selection UTF8_STRING) and 8-bit text (ISO-8859-1 bytes; on the
// selection STRING). GUI thread; each call takes the display for its duration.
enum class ClipboardFormat
{
    Unicode,
    Latin1,
};

enum class ClipboardStatus
{
    Done,
    // No display, or the selection could not be taken or asked for (or no reply within 2 s).
    AccessFailed,
    // Nobody owns the selection, or its owner has nothing in the format.
    NoData,
};

// Takes the selection and keeps the bytes to serve while the process owns it.
ClipboardStatus SetClipboardData(ClipboardFormat format, const std::vector<uint8_t>& bytes);
// Reads the selection in the format: UTF-16 code units (with a terminating zero) for Unicode,
// the bytes for 8-bit text.
ClipboardStatus GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& bytes);

// The event loop's part: a selection request or clear for the clipboard's window is answered
// and true returned; other events answer false. The argument is an XEvent.
bool XClipboardServe(void* xEvent);
// The connection closes: the window and the served bytes go.
void XClipboardForget() noexcept;

} // namespace corvale::platform
