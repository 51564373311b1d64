/*
 * Moves 32-bit pixels between this process and the X server: an image is created, filled through
 * its raw pixel pointer and put on a window, and a window's pixels can be read back.
 * CreateSystemImage tries shared memory first and falls back to plain memory; the flag it leaves
 * in the image decides how PutSystemImage sends the pixels and how DestroySystemImage frees them.
 * Puts go through a DrawableContext, which pairs a window with a graphics context. Where memory is
 * shared, XSync marks the points after which this side may change or release it.
 */
#include "platform/x11/SystemImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace corvale::platform
{

struct SystemImage
{
    XImage* image = nullptr;
    // XShmCreateImage keeps a pointer to this member inside the image, so a SystemImage must stay
    // at its address and cannot be copied or moved.
    XShmSegmentInfo segment{};
    bool sharedMemory = false;
    int32_t width = 0;
    int32_t height = 0;
};

struct DrawableContext
{
    Drawable drawable = 0;
    GC gc = nullptr;
};

namespace
{

std::atomic<bool> systemImageSharedMemoryAllowed{true};

// Set by the error handler while an MIT-SHM attach is being tried.
bool systemImageAttachFailed = false;

// Xlib's default handler ends the process on a protocol error. With this one installed, a refused
// attach only sets the flag and the caller falls back to plain memory.
int SystemImageAttachError(Display*, XErrorEvent*)
{
    systemImageAttachFailed = true;
    return 0;
}

Display* SystemImageDisplay() { return static_cast<Display*>(GetNativeDisplay()); }

// Makes the image header, the segment, the local mapping and the server's attachment in that
// order. Each failure undoes what was made so far and leaves image null, so the plain path can
// start afresh.
bool SystemImageTrySharedMemory(Display* display, SystemImage& result, Visual* visual, int depth)
{
    result.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &result.segment,
                                   unsigned(result.width), unsigned(result.height));
    if (result.image == nullptr)
        return false;
    // Callers get the pixels as one uint32_t array with no stride, so padded rows or another pixel
    // size are refused: a width of 100 must give exactly 400 bytes per line.
    if (result.image->bytes_per_line != result.width * 4 || result.image->bits_per_pixel != 32)
    {
        XDestroyImage(result.image);
        result.image = nullptr;
        return false;
    }
    const size_t bytes = size_t(result.image->bytes_per_line) * size_t(result.height);
    result.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (result.segment.shmid < 0)
    {
        XDestroyImage(result.image);
        result.image = nullptr;
        return false;
    }
    result.segment.shmaddr = static_cast<char*>(shmat(result.segment.shmid, nullptr, 0));
    // shmat reports failure by the address -1, not by null. With nothing attached, marking the
    // segment for removal destroys it at once.
    if (result.segment.shmaddr == reinterpret_cast<char*>(-1))
    {
        shmctl(result.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(result.image);
        result.image = nullptr;
        return false;
    }
    result.image->data = result.segment.shmaddr;
    result.segment.readOnly = False;
    // Brings in the errors of earlier requests while the previous handler is still installed;
    // otherwise they would be taken for a failed attach.
    XSync(display, False);
    systemImageAttachFailed = false;
    auto previous = XSetErrorHandler(SystemImageAttachError);
    const Status attached = XShmAttach(display, &result.segment);
    // XShmAttach only queues its request. A refusal, for instance by a server on another machine,
    // arrives during this round trip, so the handler may be put back only afterwards.
    XSync(display, False);
    XSetErrorHandler(previous);
    // The segment goes away with its last detach.
    shmctl(result.segment.shmid, IPC_RMID, nullptr);
    if (attached == 0 || systemImageAttachFailed)
    {
        shmdt(result.segment.shmaddr);
        result.image->data = nullptr;
        XDestroyImage(result.image);
        result.image = nullptr;
        return false;
    }
    result.sharedMemory = true;
    return true;
}

} // namespace

SystemImage* CreateSystemImage(int32_t width, int32_t height)
{
    Display* display = SystemImageDisplay();
    if (display == nullptr || width < 1 || height < 1)
        return nullptr;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    auto* result = new SystemImage();
    result->width = width;
    result->height = height;
    if (systemImageSharedMemoryAllowed.load(std::memory_order_relaxed) && XShmQueryExtension(display) &&
        SystemImageTrySharedMemory(display, *result, visual, depth))
        return result;
    // Zero-filled, as a new shared segment is, so both kinds of image start with the same pixels.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    if (data == nullptr)
    {
        delete result;
        return nullptr;
    }
    result->image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, data, unsigned(width),
                                 unsigned(height), 32, width * 4);
    if (result->image == nullptr || result->image->bits_per_pixel != 32)
    {
        if (result->image != nullptr)
        {
            // XDestroyImage frees the data along with the image. Detaching it first leaves the
            // std::free below as its one release.
            result->image->data = nullptr;
            XDestroyImage(result->image);
        }
        std::free(data);
        delete result;
        return nullptr;
    }
    return result;
}

void DestroySystemImage(SystemImage* image) noexcept
{
    if (image == nullptr)
        return;
    Display* display = SystemImageDisplay();
    if (image->image != nullptr)
    {
        if (image->sharedMemory)
        {
            // Without a display there is no server to tell, but the local mapping and the
            // structures are still released.
            if (display != nullptr)
            {
                XShmDetach(display, &image->segment);
                // Lets the server finish with the segment before the mapping goes away here.
                XSync(display, False);
            }
            shmdt(image->segment.shmaddr);
        }
        else
            std::free(image->image->data);
        // The pixels are already released at this point; for a plain image XDestroyImage would
        // free them a second time.
        image->image->data = nullptr;
        XDestroyImage(image->image);
    }
    delete image;
}

uint32_t* GetSystemImagePixels(SystemImage* image) noexcept
{
    return image != nullptr && image->image != nullptr ? reinterpret_cast<uint32_t*>(image->image->data) : nullptr;
}

int32_t GetSystemImageWidth(const SystemImage* image) noexcept { return image != nullptr ? image->width : 0; }

int32_t GetSystemImageHeight(const SystemImage* image) noexcept { return image != nullptr ? image->height : 0; }

bool SystemImageUsesSharedMemory(const SystemImage* image) noexcept { return image != nullptr && image->sharedMemory; }

// Looked at only when an image is created: existing images keep the kind of memory they have.
void SetSystemImageSharedMemoryAllowed(bool allowed) noexcept
{
    systemImageSharedMemoryAllowed.store(allowed, std::memory_order_relaxed);
}

DrawableContext* CreateWindowDrawableContext(NativeWindow window)
{
    Display* display = SystemImageDisplay();
    if (display == nullptr || window == 0)
        return nullptr;
    GC gc = XCreateGC(display, Drawable(window), 0, nullptr);
    if (gc == nullptr)
        return nullptr;
    return new DrawableContext{Drawable(window), gc};
}

// Frees the graphics context and the pair, and leaves the window itself alone.
void DestroyDrawableContext(DrawableContext* context) noexcept
{
    if (context == nullptr)
        return;
    if (Display* display = SystemImageDisplay())
        XFreeGC(display, context->gc);
    delete context;
}

bool PutSystemImage(DrawableContext* target, SystemImage* image, int32_t sourceX, int32_t sourceY, int32_t x,
                    int32_t y, int32_t width, int32_t height)
{
    Display* display = SystemImageDisplay();
    if (display == nullptr || target == nullptr || image == nullptr || image->image == nullptr)
        return false;
    // An empty rectangle succeeds with nothing sent. The test also protects the casts below, which
    // would turn a width of -1 into a huge one.
    if (width <= 0 || height <= 0)
        return true;
    if (image->sharedMemory)
    {
        // The final False declines the completion event; the XSync below does the waiting instead.
        if (!XShmPutImage(display, target->drawable, target->gc, image->image, sourceX, sourceY, x, y,
                          unsigned(width), unsigned(height), False))
            return false;
    }
    else
        XPutImage(display, target->drawable, target->gc, image->image, sourceX, sourceY, x, y, unsigned(width),
                  unsigned(height));
    // The caller may draw into the pixels at once: the server must have read them.
    XSync(display, False);
    return true;
}

bool DrawFocusRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Display* display = SystemImageDisplay();
    if (display == nullptr)
        return false;
    const Window root = DefaultRootWindow(display);
    XGCValues values{};
    // With black as 0 and white as 0xFFFFFF the foreground is 0xFFFFFF, so each touched pixel is
    // inverted: 0x123456 becomes 0xEDCBA9, and a second drawing brings 0x123456 back.
    values.function = GXxor;
    values.foreground = WhitePixel(display, DefaultScreen(display)) ^ BlackPixel(display, DefaultScreen(display));
    // Without this mode the windows on top of the root would clip the drawing away.
    values.subwindow_mode = IncludeInferiors;
    values.line_style = LineOnOffDash;
    // One pixel drawn, one skipped: the outline is dotted.
    values.dashes = 1;
    GC gc = XCreateGC(display, root, GCFunction | GCForeground | GCSubwindowMode | GCLineStyle | GCDashList, &values);
    if (gc == nullptr)
        return false;
    // XDrawRectangle touches one column and one row more than the size it is given, hence the -1:
    // left 10 and right 20 pass a width of 9 and cover columns 10 to 19. An empty rectangle draws
    // nothing and still answers true.
    if (right > left && bottom > top)
        XDrawRectangle(display, root, gc, left, top, unsigned(right - left - 1), unsigned(bottom - top - 1));
    XFreeGC(display, gc);
    XFlush(display);
    return true;
}

// The caller's array must hold width * height values, packed without padding: in a read 5 pixels
// wide, column 2 of row 3 lands at 3 * 5 + 2 = 17. On failure the array is left untouched.
bool ReadNativeWindowPixels(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint32_t* pixels)
{
    Display* display = SystemImageDisplay();
    if (display == nullptr || window == 0 || width <= 0 || height <= 0)
        return false;
    XSync(display, False);
    XImage* image = XGetImage(display, Drawable(window), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    // XGetPixel takes care of the image's byte order and row padding. The mask drops whatever lies
    // above the 24 colour bits before alpha is set: 0x00336699 is stored as 0xFF336699.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            pixels[size_t(row) * size_t(width) + size_t(column)] =
                uint32_t(XGetPixel(image, column, row) & 0xFFFFFFu) | 0xFF000000u;
    XDestroyImage(image);
    return true;
}

} // namespace corvale::platform
