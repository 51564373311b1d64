/*
 * Copies text to and from other X clients through the CLIPBOARD selection. SetClipboardData only
 * stores the text as UTF-8 and makes a hidden window the selection's owner; the text leaves the
 * process when another client asks and XClipboardServe, which must be handed the X events,
 * answers. GetClipboardData takes the stored text when that window is the owner, and otherwise
 * asks the owner to convert and waits for its reply. They share one state, whose window id holds
 * for a single connection, so XClipboardForget has to clear it before another is used.
 */
#include "platform/x11/XClipboard.h"

#include "platform/TextConversion.h"
#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstring>

namespace corvale::platform
{

namespace
{

// What the process serves while it owns the selection: UTF-8 text for UTF8_STRING.
struct XClipboardState
{
    Window owner = 0;
    // What the server last said, as far as this process has read: another client may have taken
    // the selection since. GetClipboardData therefore compares the server's present owner as well.
    bool owned = false;
    std::string text;
};

XClipboardState& XClipboardGlobals()
{
    static XClipboardState state;
    return state;
}

struct XClipboardAtoms
{
    // The last one names the property on the hidden window into which other owners put their
    // converted data.
    Atom clipboard, utf8, targets, property;
};

XClipboardAtoms XClipboardAtomsOf(Display* display)
{
    return XClipboardAtoms{XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
                           XInternAtom(display, "TARGETS", False), XInternAtom(display, "CORVALE_CLIPBOARD", False)};
}

// The hidden window that owns the selection and receives replies, made on first use.
Window XClipboardWindow(Display* display)
{
    XClipboardState& state = XClipboardGlobals();
    if (state.owner == 0)
    {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        // An InputOnly window cannot be drawn into, but it can own a selection and carry
        // properties. The protocol demands depth 0 and border 0 for this class.
        state.owner = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                                    CopyFromParent, CWEventMask, &attributes);
    }
    return state.owner;
}

// Holds a display reference for one clipboard call.
struct XClipboardDisplay
{
    XClipboardDisplay() : open(AcquireDisplay()) {}
    // Releases only what was acquired, so a failed AcquireDisplay is not answered with an
    // unmatched release.
    ~XClipboardDisplay()
    {
        if (open)
            ReleaseDisplay();
    }
    Display* Get() const { return open ? static_cast<Display*>(GetNativeDisplay()) : nullptr; }
    bool open;
};

// Reads 16-bit units in the machine's byte order up to the first zero unit: on a little-endian
// machine 41 00 42 00 00 00 gives "AB". Data without a zero is taken whole, and an odd last byte
// is dropped.
std::u16string UnitsOf(const std::vector<uint8_t>& bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    const size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    return units;
}

// Waits up to the deadline for the selection's reply to the window.
bool XClipboardAwaitReply(Display* display, Window window, XEvent& reply)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;)
    {
        // Checked before sleeping, because the reply may already have been read from the socket,
        // which would then stay silent. Only this event is taken out; others stay queued for their
        // own readers.
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &reply))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        // Sleeps 50 ms at most, so queue and deadline are looked at again even when nothing
        // arrives; with 30 ms left it sleeps 30.
        poll(&descriptor, 1, int(std::min<int64_t>(left.count(), 50)));
        // Moves what has arrived into Xlib's queue without blocking, where the next check finds
        // it.
        XEventsQueued(display, QueuedAfterReading);
    }
}

} // namespace

ClipboardStatus SetClipboardData(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    XClipboardDisplay connection;
    Display* display = connection.Get();
    if (display == nullptr)
        return ClipboardStatus::AccessFailed;
    XClipboardState& state = XClipboardGlobals();
    if (format == ClipboardFormat::Unicode)
        state.text = Utf16ToUtf8(UnitsOf(bytes));
    else
    {
        std::u16string widened;
        // A Latin-1 byte equals its code point: E9 widens to U+00E9, which is C3 A9 in UTF-8. Zero
        // bytes are skipped wherever they stand, whereas the Unicode branch stops at the first
        // zero unit.
        for (uint8_t byte : bytes)
            if (byte != 0)
                widened.push_back(char16_t(byte));
        state.text = Utf16ToUtf8(widened);
    }
    const XClipboardAtoms atoms = XClipboardAtomsOf(display);
    const Window window = XClipboardWindow(display);
    XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
    // XSetSelectionOwner reports no result, so the server is asked who owns the selection now.
    state.owned = XGetSelectionOwner(display, atoms.clipboard) == window;
    XFlush(display);
    return state.owned ? ClipboardStatus::Done : ClipboardStatus::AccessFailed;
}

ClipboardStatus GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& bytes)
{
    XClipboardDisplay connection;
    Display* display = connection.Get();
    if (display == nullptr)
        return ClipboardStatus::AccessFailed;
    const XClipboardAtoms atoms = XClipboardAtomsOf(display);
    const Window owner = XGetSelectionOwner(display, atoms.clipboard);
    if (owner == None)
        return ClipboardStatus::NoData;
    XClipboardState& state = XClipboardGlobals();
    std::string received;
    // Asking ourselves through the server would wait in vain: the request is answered by
    // XClipboardServe, which does not run while this call blocks.
    if (state.owned && owner == state.owner)
    {
        received = state.text;
    }
    else
    {
        const Window window = XClipboardWindow(display);
        const Atom target = format == ClipboardFormat::Unicode ? atoms.utf8 : XA_STRING;
        // Removes what an earlier transfer may have left, so that it is not read as this reply.
        XDeleteProperty(display, window, atoms.property);
        XConvertSelection(display, atoms.clipboard, target, atoms.property, window, CurrentTime);
        XFlush(display);
        XEvent reply;
        if (!XClipboardAwaitReply(display, window, reply))
            return ClipboardStatus::AccessFailed;
        // With None as the property the owner refuses: it cannot deliver the target asked for.
        if (reply.xselection.property == None)
            return ClipboardStatus::NoData;
        Atom type = None;
        int unitBits = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 64 MiB are read. True deletes the property once
        // it has been read to its end.
        if (XGetWindowProperty(display, window, atoms.property, 0, 1 << 24, True, AnyPropertyType, &type, &unitBits,
                               &count, &after, &data) != Success)
            return ClipboardStatus::AccessFailed;
        if (data != nullptr && unitBits == 8)
            received.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        // A reply of another type, such as the INCR notice of a transfer in pieces, counts as no
        // data.
        if (type != target)
            return ClipboardStatus::NoData;
        // STRING data is Latin-1 already and passes unchanged. It has to leave here, because the
        // code below decodes its text as UTF-8.
        if (format == ClipboardFormat::Latin1)
        {
            bytes.assign(received.begin(), received.end());
            return ClipboardStatus::Done;
        }
    }
    if (format == ClipboardFormat::Latin1)
    {
        // Our own text as 8-bit: characters above 255 have no byte.
        bytes.clear();
        // U+00E9 gives the byte E9 and U+20AC gives '?'. A character stored as a surrogate pair
        // gives two question marks, as each unit is judged alone.
        for (char16_t unit : Utf8ToUtf16(received))
            bytes.push_back(unit <= 0xFF ? uint8_t(unit) : uint8_t('?'));
        return ClipboardStatus::Done;
    }
    const std::u16string units = Utf8ToUtf16(received);
    // Unicode data ends with a zero unit, which the Latin-1 results lack: "AB" fills 6 bytes and
    // empty text 2.
    bytes.resize((units.size() + 1) * 2);
    std::memcpy(bytes.data(), units.data(), units.size() * 2);
    bytes[bytes.size() - 2] = 0;
    bytes[bytes.size() - 1] = 0;
    return ClipboardStatus::Done;
}

// Answers true when the event concerned the hidden window's selection and is dealt with, false
// when the caller should handle it elsewhere.
bool XClipboardServe(void* xEvent)
{
    XEvent& event = *static_cast<XEvent*>(xEvent);
    XClipboardState& state = XClipboardGlobals();
    if (state.owner == 0)
        return false;
    if (event.type == SelectionClear && event.xselectionclear.window == state.owner)
    {
        // A clear read late can follow a newer copy: only a selection owned elsewhere now counts.
        Display* display = event.xselectionclear.display;
        if (XGetSelectionOwner(display, event.xselectionclear.selection) != state.owner)
        {
            state.owned = false;
            state.text.clear();
        }
        return true;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.owner != state.owner)
        return false;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Display* display = request.display;
    const XClipboardAtoms atoms = XClipboardAtomsOf(display);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None means refusal and stands unless a branch below stores data. The requestor is answered
    // either way, so it need not wait for a time-out.
    reply.property = None;
    // Old clients name no property: the target serves as the property.
    const Atom property = request.property != None ? request.property : request.target;
    if (state.owned && request.selection == atoms.clipboard)
    {
        if (request.target == atoms.targets)
        {
            // Xlib takes format 32 data as an array of C longs, even where a long has 64 bits;
            // Atom is such a type, so the array can be passed directly.
            const Atom offered[] = {atoms.targets, atoms.utf8};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.property = property;
        }
        else if (request.target == atoms.utf8)
        {
            XChangeProperty(display, request.requestor, property, atoms.utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state.text.data()), int(state.text.size()));
            reply.property = property;
        }
    }
    // Sent after the property is written: the requestor reads the property as soon as it sees this
    // event.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
    return true;
}

// Drops the text and the window's id without destroying the window; the next use makes a new one.
void XClipboardForget() noexcept
{
    XClipboardGlobals() = XClipboardState();
}

} // namespace corvale::platform
