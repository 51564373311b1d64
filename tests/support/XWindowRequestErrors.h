#pragma once

// The X errors of the requests that name one window, as a handler installed over the ones before
// sees them: a host may install its handler after the plug-in's, so the tests see through it what
// a plug-in still asks of a window the server has destroyed. The errors of every other resource go
// on to the handler that was there before, which is back when the recorder goes. One recorder at a
// time; the handler runs on whichever thread reads the error from its connection. Include it after
// the headers whose names Xlib's macros would rename.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/shmproto.h>

#include <mutex>
#include <utility>
#include <vector>

namespace corvale::test
{

class XWindowRequestErrors
{
public:
    // The request that failed: its major code and, for an extension's, its minor code.
    struct Request
    {
        int major = 0;
        int minor = 0;
    };

    // Installs the handler. display: a connection of the caller's, which names the MIT-SHM
    // extension's requests (IsImagePut).
    XWindowRequestErrors(Display* display, unsigned long window)
    {
        int event = 0, error = 0;
        if (XQueryExtension(display, "MIT-SHM", &sharedMemoryOpcode, &event, &error) == 0)
            sharedMemoryOpcode = -1;
        std::lock_guard<std::mutex> guard(State().lock);
        State().window = window;
        State().requests.clear();
        State().previous = XSetErrorHandler(Record);
    }
    ~XWindowRequestErrors()
    {
        std::lock_guard<std::mutex> guard(State().lock);
        XSetErrorHandler(State().previous);
        State().window = 0;
        State().previous = nullptr;
    }
    XWindowRequestErrors(const XWindowRequestErrors&) = delete;
    XWindowRequestErrors& operator=(const XWindowRequestErrors&) = delete;

    // The requests that failed since the last call, in their order.
    std::vector<Request> Take()
    {
        std::lock_guard<std::mutex> guard(State().lock);
        return std::exchange(State().requests, {});
    }
    // Whether the request put an image into the window (PutImage, or MIT-SHM's ShmPutImage).
    bool IsImagePut(const Request& request) const
    {
        return request.major == X_PutImage || (request.major == sharedMemoryOpcode && request.minor == X_ShmPutImage);
    }

private:
    struct Shared
    {
        std::mutex lock;
        unsigned long window = 0;
        XErrorHandler previous = nullptr;
        std::vector<Request> requests;
    };
    static Shared& State()
    {
        static Shared shared;
        return shared;
    }
    static int Record(Display* display, XErrorEvent* error)
    {
        XErrorHandler previous = nullptr;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            if (error->resourceid == State().window)
            {
                State().requests.push_back(Request{error->request_code, error->minor_code});
                return 0;
            }
            previous = State().previous;
        }
        return previous != nullptr ? previous(display, error) : 0;
    }

    int sharedMemoryOpcode = -1;
};

} // namespace corvale::test
