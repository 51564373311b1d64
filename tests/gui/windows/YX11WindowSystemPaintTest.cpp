#include "gui/windows/YX11WindowSystem.h"

#include "gui/controls/YControl.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11WindowSystemTestSupport.h"
#include "support/XWindowRequestErrors.h"
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace x11_window_system_test
{

using namespace corvale;
namespace p = corvale::platform;
using test::YX11ControlWindowTest;
using test::YX11WindowSystemTest;

TEST_F(YX11WindowSystemTest, SoftwarePaintsPresentTheUnitedAreaAndScreenshotsAreOpaque)
{
    YControl* window = Shown(200, 200, 64, 48);
    const p::NativeWindow handle = service->GetNativeHandle(window);
    std::vector<uint32_t> pixels(64 * 48);
    ASSERT_TRUE(p::ReadNativeWindowPixels(handle, 0, 0, 64, 48, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF336699u);
    EXPECT_EQ(pixels[47 * 64 + 63], 0xFF336699u);

    // Two invalid areas paint once, and only their united area reaches the window.
    service->paintColor = 0xFFCC2211u;
    const int32_t paints = service->paints;
    const YRect first{0, 0, 10, 10};
    const YRect second{20, 20, 30, 30};
    service->InvalidateArea(window, &first);
    service->InvalidateArea(window, &second);
    WaitFor([&] { return service->paints > paints; });
    Drain();
    EXPECT_EQ(service->paints, paints + 1);
    ASSERT_TRUE(p::ReadNativeWindowPixels(handle, 0, 0, 64, 48, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFFCC2211u);
    EXPECT_EQ(pixels[25 * 64 + 5], 0xFFCC2211u);  // inside the union, outside both areas
    EXPECT_EQ(pixels[29 * 64 + 29], 0xFFCC2211u);
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF336699u); // outside: the window keeps the old picture

    YDrawer* drawer = service->GetDrawer(window);
    ASSERT_NE(drawer, nullptr);
    drawer->SetClipRect(YRect{1, 1, 2, 2});
    YRect clip;
    EXPECT_EQ(service->GetDrawer(window)->GetClipRect(clip), (YRect{0, 0, 63, 47}));

    service->paintColor = 0x40123456u;
    YBitmap shot;
    ASSERT_TRUE(service->TakeScreenshot(window, shot));
    ASSERT_EQ(shot.GetWidth(), 64);
    EXPECT_EQ(shot.GetPixels()[0], 0xFF123456u);

    // A window that never painted anything gives no screenshot.
    YControl* empty = NewWindow(0, 0, 10, 10);
    empty->size = YSize{0, 0};
    YBitmap none;
    EXPECT_FALSE(service->TakeScreenshot(empty, none));
}

TEST_F(YX11WindowSystemTest, AnOpenGLWindowPaintsUnderTheSoftwareRasterizer)
{
    GetGPUSettings().enableOpenGL = 2;
    YControl* window = Shown(300, 300, 32, 24);
    ASSERT_TRUE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(window))->openGL);
    EXPECT_EQ(service->GetDrawer(window), static_cast<YDrawer*>(&YNativeWindowSystem::FindNativeWindow(window)->openGLDrawer));
    service->paintColor = 0xFF20A040u;
    YBitmap shot;
    ASSERT_TRUE(service->TakeScreenshot(window, shot));
    ASSERT_EQ(shot.GetWidth(), 32);
    EXPECT_EQ(shot.GetPixels()[0], 0xFF20A040u);
    EXPECT_EQ(shot.GetPixels()[23 * 32 + 31], 0xFF20A040u);
    std::vector<uint32_t> pixels(32 * 24);
    ASSERT_TRUE(p::ReadNativeWindowPixels(service->GetNativeHandle(window), 0, 0, 32, 24, pixels.data()));
    EXPECT_EQ(pixels[12 * 32 + 16], 0xFF20A040u);
}

// The first OpenGL frame at a new size is followed by one more, since the driver may learn the
// size only at the swap: for a window of ours in the same pass, for an editor in the host's window
// at the host's next pass, so that the pass of its first paint draws one frame. Then nothing is
// owed.
TEST_F(YX11WindowSystemTest, TheFrameAfterTheFirstAtANewSizeComesAtTheHostsNextPassForAHostedWindow)
{
    GetGPUSettings().enableOpenGL = 2;
    for (const bool hosted : {true, false})
    {
        SCOPED_TRACE(hosted);
        YControl* window = NewWindow(0, 0, 40, 30, hosted);
        ASSERT_TRUE(dynamic_cast<YX11NativeWindow*>(YNativeWindowSystem::FindNativeWindow(window))->openGL);
        Drain();
        service->paints = 0;
        service->InvalidateArea(window, nullptr);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, hosted ? 1 : 2);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 2);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 2);
        // The same size again owes nothing.
        service->InvalidateArea(window, nullptr);
        service->ProcessPendingMessages(0);
        service->ProcessPendingMessages(0);
        EXPECT_EQ(service->paints, 3);
    }
}

// A window that another client destroys with its parent (a host its window with the editor inside)
// is never painted, swapped or named in a request again, through OpenGL (with and without frame
// buffers) and in software: a frame that comes before the notice is read is drawn but not swapped
// into it (the software rasterizer would copy the frame out at the size the window has now,
// none), and from the notice on the window's record holds no window. Before, the record stayed
// paintable: every paint swapped a frame into the destroyed window, and closing the window
// destroyed it once more.
TEST_F(YX11WindowSystemTest, AWindowDestroyedWithItsHostsWindowIsNeverPaintedOrNamedAgain)
{
    // The host, on a connection of its own; its windows go with it.
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    Display* const host = connection.get();
    ASSERT_NE(host, nullptr);
    for (const int32_t openGL : {2, 1, 0})
    {
        SCOPED_TRACE(testing::Message() << "enableOpenGL " << openGL);
        GetGPUSettings().enableOpenGL = openGL;
        const Window hostWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), 50, 50, 200, 150, 0, 0, 0);
        XMapWindow(host, hostWindow);
        XSync(host, False);
        YControl* window = NewWindow(0, 0, 160, 120, true);
        service->EmbedInHostWindow(window, hostWindow);
        const int32_t shown = service->paints;
        service->Show(window);
        ASSERT_TRUE(WaitFor([&] { return service->paints > shown; }));
        Drain();
        test::XWindowRequestErrors errors(X11TestDisplay(), service->GetNativeHandle(window));
        XDestroyWindow(host, hostWindow);
        XSync(host, False);

        const int32_t paints = service->paints;
        service->InvalidateArea(window, nullptr);
        EXPECT_TRUE(service->PaintPending(window));
        p::SyncDisplay();
        for (const test::XWindowRequestErrors::Request& request : errors.Take())
            EXPECT_FALSE(openGL != 0 && errors.IsImagePut(request)) << "a frame was swapped into the destroyed window";

        Drain();
        EXPECT_EQ(service->GetNativeHandle(window), 0u);
        service->InvalidateArea(window, nullptr);
        Drain();
        EXPECT_FALSE(service->PaintPending(window));
        EXPECT_EQ(service->paints, paints + 1);
        EXPECT_FALSE(service->IsVisible(window));
        YBitmap shot;
        EXPECT_FALSE(service->TakeScreenshot(window, shot));
        service->DestroyNativeWindow(window);
        p::SyncDisplay();
        for (const test::XWindowRequestErrors::Request& request : errors.Take())
            ADD_FAILURE() << "request " << request.major << "." << request.minor << " named the destroyed window";
    }
}

// No frame of a window is black: from its map until its first paint (held here: nothing is
// pumped) it shows its look's panel colour; a size step keeps what it showed and shows the panel
// colour in what it adds until the next paint; a look that paints another panel colour later is
// what the next size step shows. Before, the server cleared every new window and every resized
// one whole to black.
TEST_F(YX11ControlWindowTest, AWindowShowsItsPanelColourBeforeItPaintsAndKeepsItsPictureOnASizeStep)
{
    style.fillColor = 0xFF224466u;
    window->InitTopLevelWindow(nullptr, YString("Ground"), 0, YPoint{300, 200}, YSize{200, 120}, false);
    window->LayoutWindow();
    window->ShowWindow();
    p::SyncDisplay();
    ASSERT_TRUE(service->IsVisible(window));
    EXPECT_EQ(Pixel(5, 5), 0xFF224466u);
    EXPECT_EQ(Pixel(199, 119), 0xFF224466u);
    // Painted: the window's own fill over the look's.
    ASSERT_TRUE(Pump([&] { return Pixel(5, 5) == 0xFF0000FFu; }));

    window->SetWindowSize(YSize{260, 150});
    p::SyncDisplay();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu) << "the size step lost the picture";
    EXPECT_EQ(Pixel(30, 30), 0xFFFF0000u);
    EXPECT_EQ(Pixel(250, 140), 0xFF224466u);
    ASSERT_TRUE(Pump([&] { return Pixel(250, 140) == 0xFF0000FFu; }));

    style.fillColor = 0xFF446622u;
    const int32_t paintedBefore = style.painted;
    window->Invalidate();
    ASSERT_TRUE(Pump([&] { return style.painted > paintedBefore; }));
    window->SetWindowSize(YSize{300, 170});
    p::SyncDisplay();
    EXPECT_EQ(Pixel(290, 160), 0xFF446622u);
}

} // namespace x11_window_system_test

namespace x11_window_system_test
{

// The screen's pixel at the point (0xFFRRGGBB), read from the root window.
uint32_t ScreenPixel(int32_t x, int32_t y)
{
    Display* display = test::X11TestDisplay();
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const uint32_t pixel = 0xFF000000u | (uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixel;
}

// A window of ours that closes over another (a menu over the editor) leaves its picture on what it
// uncovered until the window under it has painted that area, which it does in the same pass of
// events; the server never fills the area with the window's ground colour meanwhile (held here:
// nothing is pumped between the close and the read). Before, every close showed the area in the
// flat ground colour for a frame, the editor's nearly black, until the repaint came. The ground
// colour is the window's background again after that paint: a window of another client closing
// over it shows it.
TEST_F(YX11ControlWindowTest, AClosingWindowLeavesItsPictureOnTheWindowUnderItUntilThatWindowPaintsIt)
{
    style.fillColor = 0xFF224466u;
    Open();
    ASSERT_TRUE(Pump([&] { return ScreenPixel(600 + 90, 500 + 70) == 0xFF0000FFu; }));

    auto popup = std::make_unique<X11TestPaintedControl>(&root, "popup", 0xFF00FF00u, &log);
    popup->windowLook = &style;
    popup->SetFlag(control_flags::kSkipResizeQuery, true);
    popup->SetFlag(control_flags::kAutoSaveState, false);
    popup->SetFlag(control_flags::kMoveToScreenCenter, false);
    popup->InitTopLevelWindow(nullptr, YString("Popup"), 0, YPoint{620, 520}, YSize{80, 60}, false);
    popup->LayoutWindow();
    popup->ShowWindow();
    ASSERT_TRUE(Pump([&] { return ScreenPixel(620 + 70, 520 + 50) == 0xFF00FF00u; }));

    popup->HideWindow();
    EXPECT_EQ(ScreenPixel(620 + 70, 520 + 50), 0xFF00FF00u)
        << "the closed window's place showed the ground colour of the window under it before its paint";
    ASSERT_TRUE(Pump([&] { return ScreenPixel(620 + 70, 520 + 50) == 0xFF0000FFu; }))
        << "the window under the closed one did not paint what it uncovered";
    service->DestroyNativeWindow(popup.get());

    Display* display = test::X11TestDisplay();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window other = XCreateWindow(display, DefaultRootWindow(display), 620, 520, 80, 60, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, other);
    XSync(display, False);
    XUnmapWindow(display, other);
    XSync(display, False);
    EXPECT_EQ(ScreenPixel(620 + 70, 520 + 50), 0xFF224466u) << "the window's ground colour did not come back";
    XDestroyWindow(display, other);
    XSync(display, False);
}

} // namespace x11_window_system_test
