#include "gui/controls/YClipboard.h"

#include "core/YException.h"
#include "io/xml/YXMLNode.h"
#include "platform/TextConversion.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace corvale
{
namespace clipboard_test
{

// Another X client of the same server, with its own connection and window: it reads the
// CLIPBOARD selection, or owns it and serves the texts it was given (by target name) from a
// thread of its own until it is stopped.
class OtherClient
{
public:
    OtherClient()
    {
        display = XOpenDisplay(nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        property = XInternAtom(display, "OTHER_CLIPBOARD", False);
    }
    ~OtherClient()
    {
        Stop();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    // Asks for the selection in the target while our own connection is pumped (it serves).
    bool Read(const char* targetName, std::string& text)
    {
        const Atom target = XInternAtom(display, targetName, False);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        XEvent reply;
        while (!XCheckTypedWindowEvent(display, window, SelectionNotify, &reply))
        {
            platform::DrainEventsBare();
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (reply.xselection.property == None)
            return false;
        Atom type = None;
        int bits = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &bits, &count, &after,
                           &data);
        text.assign(reinterpret_cast<const char*>(data), count * (bits == 32 ? sizeof(long) : size_t(bits / 8)));
        XFree(data);
        return true;
    }

    // Owns the selection with the texts by target name and serves it until Stop.
    void Own(std::map<std::string, std::string> texts)
    {
        std::map<Atom, std::string> served;
        for (auto& [name, text] : texts)
            served[XInternAtom(display, name.c_str(), False)] = text;
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        running = true;
        server = std::thread([this, served] {
            while (running)
            {
                XEvent event;
                if (!XCheckTypedEvent(display, SelectionRequest, &event))
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                XSelectionRequestEvent& request = event.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                reply.property = None;
                const auto found = served.find(request.target);
                if (found != served.end())
                {
                    XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(found->second.data()),
                                    int(found->second.size()));
                    reply.property = request.property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                XFlush(display);
            }
        });
    }
    void Stop()
    {
        running = false;
        if (server.joinable())
            server.join();
    }
    // Gives the selection up: nobody owns it.
    void Disown()
    {
        Stop();
        XSetSelectionOwner(display, clipboard, None, CurrentTime);
        XSync(display, False);
    }

    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom property = 0;
    std::atomic<bool> running{false};
    std::thread server;
};

class YClipboardTest : public testing::Test
{
protected:
    YClipboardTest()
    {
        // The X server resets when its last client goes and refuses connections meanwhile: one
        // connection stays open for the tests' whole run.
        static Display* keeper = XOpenDisplay(nullptr);
        EXPECT_NE(keeper, nullptr);
        std::string error;
        EXPECT_TRUE(platform::AcquireDisplay(&error)) << error;
    }
    ~YClipboardTest() override { platform::ReleaseDisplay(); }
    static std::string Utf8(const YString& text) { return platform::Utf16ToUtf8(text.ToU16String()); }
};

TEST_F(YClipboardTest, CopiedTextIsServedToAnotherClientAndItsTextIsPastedBack)
{
    OtherClient other;
    CopyTextToClipboard(YString(u"Hall \u00e9 \u266b"));
    std::string served;
    ASSERT_TRUE(other.Read("UTF8_STRING", served));
    EXPECT_EQ(served, "Hall \xc3\xa9 \xe2\x99\xab");
    std::string targets;
    EXPECT_TRUE(other.Read("TARGETS", targets));
    EXPECT_EQ(targets.size(), 2 * sizeof(long));
    // Our own copy reads back without the server.
    EXPECT_EQ(Utf8(GetClipboardText()), "Hall \xc3\xa9 \xe2\x99\xab");

    // Line ends and control characters of another client's text.
    other.Own({{"UTF8_STRING", "a\rb\r\nc\td\fe"}});
    EXPECT_EQ(Utf8(GetClipboardText()), "a\nb\nc\tde");
    other.Stop();

    // Only 8-bit text: each byte is one character.
    other.Own({{"STRING", "caf\xe9 \xff"}});
    EXPECT_EQ(GetClipboardText().ToU16String(), u"caf\u00e9 \u00ff");
}

TEST_F(YClipboardTest, DocumentsTravelInBothFormsAndAnEmptyClipboardSaysSo)
{
    YXMLNode document("Preset");
    document.SetAttribute("Name", YVariant("Hall \u00e9"));
    document.AddSubItem("Band")->SetAttribute("Gain", YVariant(int32_t(-3)));
    for (const bool binary : {true, false})
    {
        SCOPED_TRACE(binary);
        OtherClient other;
        CopyDocumentToClipboard(document, binary);
        std::string text;
        ASSERT_TRUE(other.Read("UTF8_STRING", text));
        EXPECT_EQ(text[0] == '$', binary);
        other.Own({{"UTF8_STRING", text}});
        YXMLNode pasted;
        PasteDocumentFromClipboard(pasted);
        other.Stop();
        EXPECT_EQ(Utf8(pasted.GetName()), "Preset");
        EXPECT_EQ(pasted.GetAttributeString("Name", YString()), YString("Hall \u00e9"));
        ASSERT_NE(pasted.FindSubItem("Band"), nullptr);
        EXPECT_EQ(pasted.FindSubItem("Band")->GetAttributeString("Gain", YString()), YString("-3"));
    }

    // Text that is no document: the reader's error, the target unchanged.
    OtherClient other;
    other.Own({{"UTF8_STRING", "not a document"}});
    YXMLNode kept("Kept");
    EXPECT_THROW(PasteDocumentFromClipboard(kept), YException);
    EXPECT_EQ(Utf8(kept.GetName()), "Kept");

    // An empty clipboard says so, and only so: the thread's last error (here a poll's "Resource
    // temporarily unavailable") has nothing to do with it.
    other.Disown();
    errno = EAGAIN;
    try
    {
        PasteDocumentFromClipboard(kept);
        ADD_FAILURE() << "an empty clipboard pasted";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(Utf8(exception.GetMessage()), "No data present in clipboard.");
    }
    EXPECT_EQ(Utf8(kept.GetName()), "Kept");
}

TEST_F(YClipboardTest, AnEmptyBufferLeavesTheClipboardAndAnEmptyTextStillCopies)
{
    CopyTextToClipboard(YString("kept"));
    SetClipboardText(kClipboardUnicodeText, YBuffer());
    EXPECT_EQ(Utf8(GetClipboardText()), "kept");
    CopyTextToClipboard(YString());
    YBuffer bytes;
    GetClipboardBytes(kClipboardUnicodeText, bytes);
    EXPECT_EQ(bytes.GetSize(), 2);
}

} // namespace clipboard_test
} // namespace corvale
