#include "gui/YTestDisplay.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include "gui/YFakeFontFace.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/YDeviceContext.h"
#include "gui/analyzer/YSpectrumCurveGraph.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/opengl/YGPUSettings.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"
#include "platform/x11/GLFunctions.h"
#include "platform/x11/GLXContext.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace drawer_open_gl_display_test
{

using namespace corvale;
namespace p = corvale::platform;

namespace
{

// Windows drawn with OpenGL on the X display that ./test.sh starts (Xvfb with Mesa's software
// rasterizer). Without a display every test fails and says why.
class YDrawerOpenGLDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::KeepTestDisplay(reason) || !p::AcquireDisplay(&reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        displayAcquired = true;
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 2;
    }
    void TearDown() override
    {
        if (!displayAcquired)
            return;
        drawers.clear();
        for (p::NativeWindow window : windows)
            p::DestroyNativeWindow(window);
        YDrawerOpenGL::ReleaseGlobalGLResources();
        p::SetGLSetupFailure(p::GLSetupStep::NoFailure);
        YOpenGLShared& shared = GetOpenGLShared();
        shared.nonPowerOfTwoTextures = true;
        shared.maxTextureSize = 2147483647;
        ResetGPUSettings();
        p::ReleaseDisplay();
    }

    p::NativeWindow Window(int32_t width, int32_t height, bool openGL = true)
    {
        p::WindowCreation creation;
        creation.width = width;
        creation.height = height;
        creation.openGLVisual = openGL;
        creation.mapped = true;
        const p::NativeWindow window = p::CreateNativeWindow(creation);
        EXPECT_NE(window, 0u);
        windows.push_back(window);
        p::SyncDisplay();
        return window;
    }

    // A drawer set up and attached to a new window.
    YDrawerOpenGL& Drawer(int32_t width, int32_t height)
    {
        drawers.push_back(std::make_unique<YDrawerOpenGL>());
        YDrawerOpenGL& drawer = *drawers.back();
        const bool ready = drawer.Attach(Window(width, height));
        EXPECT_TRUE(ready) << drawer.GetErrorText().ToU16String().size();
        if (ready)
            drawer.StartOpenGL(nullptr);
        return drawer;
    }

    static uint32_t Pixel(const YBitmap& bitmap, int32_t x, int32_t y)
    {
        return bitmap.GetPixels()[size_t(y) * size_t(bitmap.GetWidth()) + size_t(x)];
    }

    bool displayAcquired = false;
    std::vector<p::NativeWindow> windows;
    std::vector<std::unique_ptr<YDrawerOpenGL>> drawers;
};

std::string DisplayTestText(const YString& text)
{
    std::string result;
    for (char16_t unit : text.ToU16String())
        result += char(unit);
    return result;
}

// A 4 x 4 bitmap of distinct opaque pixels.
YBitmap DisplayTestPattern()
{
    YBitmap bitmap(4, 4);
    for (int32_t i = 0; i < 16; ++i)
        bitmap.GetPixels()[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 8) << 8 | uint32_t(i * 4);
    bitmap.SetChanged(true);
    return bitmap;
}

void DisplayTestDraw(YDrawerOpenGL& drawer, YBitmap& pattern)
{
    drawer.FillRectangle(YRect{2, 3, 9, 7}, 0xFF112233u, 12);
    YRect destination{20, 10, 23, 13};
    drawer.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
}

void DisplayTestCheck(const YBitmap& shot, const YBitmap& pattern, const char* where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(shot.GetWidth(), 64);
    ASSERT_EQ(shot.GetHeight(), 32);
    auto at = [&](int32_t x, int32_t y) { return shot.GetPixels()[size_t(y) * 64 + size_t(x)]; };
    // The fill covers exactly its pixels, and row 0 of the shot is the window's top row.
    EXPECT_EQ(at(2, 3), 0xFF112233u);
    EXPECT_EQ(at(9, 7), 0xFF112233u);
    EXPECT_EQ(at(1, 3) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(at(2, 2) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(at(10, 7) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(at(9, 8) & 0x00FFFFFFu, 0u);
    // A 1:1 blit gives the bitmap's pixels exactly.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(20 + x, 10 + y), pattern.GetPixels()[y * 4 + x]) << x << "," << y;
    for (int32_t i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(shot.GetPixels()[i] >> 24, 255u);
}


TEST_F(YDrawerOpenGLDisplayTest, FrameWithoutOffscreenBufferDrawsExactPixels)
{
    YDrawerOpenGL& drawer = Drawer(64, 32);
    EXPECT_EQ(drawer.GetOffscreenBuffer(), 0u);
    YBitmap pattern = DisplayTestPattern();
    drawer.BeginFrame(64, 32);
    DisplayTestDraw(drawer, pattern);
    YBitmap shot;
    EXPECT_EQ(drawer.GetScreenShot(shot), 1);
    drawer.EndFrame();
    DisplayTestCheck(shot, pattern, "screenshot");
}

TEST_F(YDrawerOpenGLDisplayTest, OffscreenBufferKeepsItsContentAndIsPresentedToTheWindow)
{
    GetGPUSettings().enableOpenGL = 1;
    YDrawerOpenGL& drawer = Drawer(64, 32);
    ASSERT_NE(drawer.GetOffscreenBuffer(), 0u) << "Mesa offers frame-buffer objects";
    YBitmap pattern = DisplayTestPattern();
    drawer.BeginFrame(64, 32);
    EXPECT_TRUE(drawer.NeedsFullRepaint());
    drawer.ClearFullRepaint();
    drawer.FillRectangle(YRect{0, 0, 63, 31}, 0xFF000000u, 12);
    DisplayTestDraw(drawer, pattern);
    drawer.EndFrame();
    // The same size again keeps the buffer and its content: nothing needs repainting.
    drawer.BeginFrame(64, 32);
    EXPECT_FALSE(drawer.NeedsFullRepaint());
    YBitmap shot;
    EXPECT_EQ(drawer.GetScreenShot(shot), 1);
    drawer.EndFrame();
    DisplayTestCheck(shot, pattern, "off-screen buffer");
    // What the window shows.
    YBitmap shown(64, 32);
    ASSERT_TRUE(p::ReadNativeWindowPixels(drawer.GetWindowHandle(), 0, 0, 64, 32, shown.GetPixels()));
    DisplayTestCheck(shown, pattern, "window");

    // Without non-power-of-two textures the buffer's sides are powers of two of at least 64.
    GetOpenGLShared().nonPowerOfTwoTextures = false;
    struct Case
    {
        int32_t width, height, textureWidth, textureHeight;
    };
    for (const Case& c : {Case{100, 30, 128, 64}, Case{1, 1, 64, 64}, Case{200, 65, 256, 128}})
    {
        drawer.BeginFrame(c.width, c.height);
        EXPECT_EQ(drawer.GetOffscreenTextureWidth(), c.textureWidth);
        EXPECT_EQ(drawer.GetOffscreenTextureHeight(), c.textureHeight);
        EXPECT_EQ(drawer.UpdateOffscreenBuffer(), 1);
        drawer.EndFrame();
    }
}

// The real OpenGL table with the texture and frame-buffer names counted as they are made and
// deleted, and the completeness of frame buffers refused when the test asks.
struct NameLedger
{
    p::GLFunctions real{};
    std::set<uint32_t> textures;
    std::set<uint32_t> buffers;
    bool refuseBuffers = false;
};

NameLedger& Ledger()
{
    static NameLedger ledger;
    return ledger;
}

class CountedNames
{
public:
    explicit CountedNames(bool refuseBuffers)
    {
        Ledger() = NameLedger{};
        Ledger().real = p::GL();
        Ledger().refuseBuffers = refuseBuffers;
        table = Ledger().real;
        table.GenTextures = [](int32_t count, uint32_t* names) {
            Ledger().real.GenTextures(count, names);
            Ledger().textures.insert(names, names + count);
        };
        table.DeleteTextures = [](int32_t count, const uint32_t* names) {
            Ledger().real.DeleteTextures(count, names);
            for (int32_t i = 0; i < count; ++i)
                Ledger().textures.erase(names[i]);
        };
        table.GenFramebuffers = [](int32_t count, uint32_t* names) {
            Ledger().real.GenFramebuffers(count, names);
            Ledger().buffers.insert(names, names + count);
        };
        table.DeleteFramebuffers = [](int32_t count, const uint32_t* names) {
            Ledger().real.DeleteFramebuffers(count, names);
            for (int32_t i = 0; i < count; ++i)
                Ledger().buffers.erase(names[i]);
        };
        table.CheckFramebufferStatus = [](uint32_t target) {
            const uint32_t status = Ledger().real.CheckFramebufferStatus(target);
            return Ledger().refuseBuffers ? 0u : status;
        };
        p::SetGLFunctions(&table);
    }
    ~CountedNames() { p::SetGLFunctions(nullptr); }
    CountedNames(const CountedNames&) = delete;
    CountedNames& operator=(const CountedNames&) = delete;

private:
    p::GLFunctions table{};
};

// A window's off-screen buffer is window-sized: each window gives its frame buffer and texture
// back when it goes (the texture lives in the namespace shared with the global context, which
// outlives every window), also when the window itself is already gone, and at once when the
// driver refuses the frame buffer.
TEST_F(YDrawerOpenGLDisplayTest, OffscreenBufferAndTextureGoWithTheirWindow)
{
    GetGPUSettings().enableOpenGL = 1;
    struct Case
    {
        const char* name;
        bool refuseBuffers;
        bool windowGoneFirst;
    };
    for (const Case& c : {Case{"released", false, false}, Case{"window destroyed before the release", false, true},
                          Case{"frame buffer refused", true, false}})
    {
        SCOPED_TRACE(c.name);
        const CountedNames names(c.refuseBuffers);
        YDrawerOpenGL& drawer = Drawer(64, 32);
        drawer.BeginFrame(64, 32);
        drawer.FillRectangle(YRect{0, 0, 63, 31}, 0xFF336699u, 12);
        drawer.EndFrame();
        if (c.refuseBuffers)
        {
            EXPECT_EQ(drawer.GetOffscreenBuffer(), 0u);
            EXPECT_TRUE(Ledger().textures.empty());
            EXPECT_TRUE(Ledger().buffers.empty());
        }
        else
        {
            ASSERT_NE(drawer.GetOffscreenBuffer(), 0u) << "Mesa offers frame-buffer objects";
            EXPECT_EQ(Ledger().textures.size(), 1u);
            EXPECT_EQ(Ledger().buffers.size(), 1u);
        }
        if (c.windowGoneFirst)
        {
            p::DestroyNativeWindow(drawer.GetWindowHandle());
            windows.pop_back();
            p::SyncDisplay();
        }
        drawer.ReleaseContext();
        EXPECT_TRUE(Ledger().textures.empty());
        EXPECT_TRUE(Ledger().buffers.empty());
    }
}

TEST_F(YDrawerOpenGLDisplayTest, WindowsShareTexturesThroughTheGlobalContext)
{
    YDrawerOpenGL& first = Drawer(64, 32);
    const p::NativeWindow hidden = YDrawerOpenGL::GetGlobalWindow();
    const int32_t format = YDrawerOpenGL::GetGlobalPixelFormat();
    EXPECT_NE(hidden, 0u);
    EXPECT_GT(format, 0);
    YDrawerOpenGL& second = Drawer(64, 32);
    // The second set-up reuses the hidden window, its context and the pixel format.
    EXPECT_EQ(YDrawerOpenGL::GetGlobalWindow(), hidden);
    EXPECT_EQ(YDrawerOpenGL::GetGlobalPixelFormat(), format);
    YBitmap pattern = DisplayTestPattern();
    first.BeginFrame(64, 32);
    YRect destination{20, 10, 23, 13};
    first.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
    first.EndFrame();
    ASSERT_FALSE(pattern.IsChanged());
    // The second window draws the texture uploaded in the first one's context.
    second.BeginFrame(64, 32);
    DisplayTestDraw(second, pattern);
    YBitmap shot;
    EXPECT_EQ(second.GetScreenShot(shot), 1);
    second.EndFrame();
    EXPECT_FALSE(pattern.IsChanged());
    DisplayTestCheck(shot, pattern, "second window");
}

TEST_F(YDrawerOpenGLDisplayTest, EachFailedSetUpStepGivesItsText)
{
    struct Case
    {
        p::GLSetupStep step;
        const char* text;
    };
    const Case cases[] = {
        {p::GLSetupStep::LoadLibrary, "Error opening OpenGL library. "},
        {p::GLSetupStep::GlobalWindow, "Could not create temporary background window."},
        {p::GLSetupStep::ChoosePixelFormat, "Error retrieving OpenGL pixel format. "},
        {p::GLSetupStep::GlobalPixelFormat, "Error initializing global device context. "},
        {p::GLSetupStep::GlobalContext, "Error creating global OpenGL context. "},
        {p::GLSetupStep::WindowPixelFormat, "Error initializing OpenGL pixel format. "},
        {p::GLSetupStep::WindowContext, "Error creating OpenGL context. "},
        {p::GLSetupStep::ShareContext, "Error joining OpenGL context to global. "},
    };
    const p::NativeWindow window = Window(32, 32);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YDrawerOpenGL::ReleaseGlobalGLResources();
        p::SetGLSetupFailure(c.step);
        YDrawerOpenGL drawer;
        EXPECT_FALSE(drawer.SetupContext(window));
        EXPECT_EQ(DisplayTestText(drawer.GetErrorText()).rfind(c.text, 0), 0u) << DisplayTestText(drawer.GetErrorText());
        // Without OpenGL nothing else is made.
        if (c.step == p::GLSetupStep::LoadLibrary)
        {
            EXPECT_EQ(YDrawerOpenGL::GetGlobalWindow(), 0u);
        }
        p::SetGLSetupFailure(p::GLSetupStep::NoFailure);
    }
    // A window made without the OpenGL visual cannot take the pixel format.
    YDrawerOpenGL drawer;
    EXPECT_FALSE(drawer.SetupContext(Window(32, 32, false)));
    EXPECT_EQ(DisplayTestText(drawer.GetErrorText()).rfind("Error initializing OpenGL pixel format. ", 0), 0u);
    // And the same drawer sets up on a proper window afterwards.
    EXPECT_TRUE(drawer.SetupContext(window)) << DisplayTestText(drawer.GetErrorText());
}

TEST_F(YDrawerOpenGLDisplayTest, ScreenShotAnswersZeroWithoutAContext)
{
    YDrawerOpenGL drawer;
    YBitmap shot;
    EXPECT_EQ(drawer.GetScreenShot(shot), 0);
    YDrawerOpenGL& attached = Drawer(16, 16);
    attached.BeginFrame(16, 16);
    attached.EndFrame();
    attached.ReleaseContext();
    EXPECT_EQ(attached.GetScreenShot(shot), 0);
}

TEST_F(YDrawerOpenGLDisplayTest, PresentedSystemImagesReadBackEqual)
{
    const p::NativeWindow window = Window(40, 20, false);
    for (bool sharedMemory : {true, false})
    {
        SCOPED_TRACE(sharedMemory);
        p::SetSystemImageSharedMemoryAllowed(sharedMemory);
        p::SystemImage* image = p::CreateSystemImage(40, 20);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(p::SystemImageUsesSharedMemory(image), sharedMemory);
        uint32_t* pixels = p::GetSystemImagePixels(image);
        for (int32_t i = 0; i < 40 * 20; ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
        p::DrawableContext* context = p::CreateWindowDrawableContext(window);
        ASSERT_TRUE(p::PutSystemImage(context, image, 0, 0, 0, 0, 40, 20));
        std::vector<uint32_t> shown(40 * 20);
        ASSERT_TRUE(p::ReadNativeWindowPixels(window, 0, 0, 40, 20, shown.data()));
        for (int32_t i = 0; i < 40 * 20; ++i)
            ASSERT_EQ(shown[size_t(i)], pixels[i]) << i;
        p::DestroyDrawableContext(context);
        p::DestroySystemImage(image);
    }
    p::SetSystemImageSharedMemoryAllowed(true);
}

TEST_F(YDrawerOpenGLDisplayTest, DisplayGivesMonitorsScaleAndTheGuiThreadsQueue)
{
    const auto monitors = p::GetMonitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors[0].right - monitors[0].left + 1, 1920);
    EXPECT_EQ(monitors[0].bottom - monitors[0].top + 1, 1080);
    EXPECT_DOUBLE_EQ(p::GetDisplayScale(), 1.0);

    EXPECT_TRUE(p::IsGuiThread());
    bool ranOnGuiThread = false;
    std::thread poster([&] { p::PostToGuiThread([&] { ranOnGuiThread = p::IsGuiThread(); }); });
    poster.join();
    EXPECT_TRUE(p::WaitForGuiWork(2000));
    EXPECT_EQ(p::RunPostedTasks(), 1);
    EXPECT_TRUE(ranOnGuiThread);

    // Window changes come back as plain records.
    const p::NativeWindow window = Window(30, 20, false);
    p::ResizeNativeWindow(window, 50, 40);
    p::SyncDisplay();
    bool configured = false;
    p::WindowEvent event;
    while (p::PollWindowEvent(event))
        if (event.kind == p::WindowEventKind::Configure && event.window == window && event.width == 50)
            configured = event.height == 40;
    EXPECT_TRUE(configured);
}

// --- Device contexts and system bitmaps: the software drawer's presentation -----------------

TEST_F(YDrawerOpenGLDisplayTest, DirectSystemBitmapIsKeptForTheSameSizeAndPresentedExactly)
{
    YBitmap backBuffer;
    backBuffer.CreateSystemBitmap(40, 20);
    ASSERT_TRUE(backBuffer.HasDirectSystemBitmap());
    YSystemBitmap* first = backBuffer.GetSystemBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(backBuffer.GetPixels(), first->GetPixels());
    EXPECT_EQ(first->GetWidth(), 40);
    EXPECT_EQ(first->clip, (YRect{0, 0, 39, 19}));
    EXPECT_FALSE(backBuffer.IsChanged());
    for (int32_t i = 0; i < 40 * 20; ++i)
        backBuffer.GetPixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    backBuffer.CreateSystemBitmap(40, 20);
    EXPECT_EQ(backBuffer.GetSystemBitmap(), first);
    EXPECT_EQ(backBuffer.GetPixels()[5], 0xFF000000u | uint32_t(5 * 2654435761u) >> 8);

    // Present: memory context, select, transfer, restore.
    const p::NativeWindow window = Window(40, 20, false);
    YDeviceContext windowContext(window);
    {
        YDeviceContext memory;
        memory.CreateCompatible(windowContext);
        memory.SelectObject(*backBuffer.GetSystemBitmap());
        windowContext.BitBlt(0, 0, 40, 20, memory, 0, 0, 0x00CC0020u);
        memory.RestoreObject(*backBuffer.GetSystemBitmap());
    }
    YBitmap shown(40, 20);
    ASSERT_TRUE(p::ReadNativeWindowPixels(window, 0, 0, 40, 20, shown.GetPixels()));
    for (int32_t i = 0; i < 40 * 20; ++i)
        ASSERT_EQ(shown.GetPixels()[i], backBuffer.GetPixels()[i]) << i;

    // Another size replaces the system bitmap; the old memory goes with its system bitmap.
    backBuffer.CreateSystemBitmap(8, 8);
    EXPECT_EQ(backBuffer.GetPixels(), backBuffer.GetSystemBitmap()->GetPixels());
    EXPECT_EQ(backBuffer.GetSystemBitmap()->GetWidth(), 8);
    // Moving the pixels to another bitmap moves the system bitmap with them.
    YBitmap copy(backBuffer);
    EXPECT_FALSE(copy.HasDirectSystemBitmap());
    backBuffer.Free();
    EXPECT_EQ(backBuffer.GetSystemBitmap(), nullptr);
}

TEST_F(YDrawerOpenGLDisplayTest, DeviceContextsShareRecordsAndRefuseUninitialisedBitmaps)
{
    const p::NativeWindow window = Window(20, 20, false);
    auto first = std::make_unique<YDeviceContext>(window);
    const YSystemHandleRecord* record = first->GetRecord();
    ASSERT_NE(record->handle, nullptr);
    EXPECT_EQ(record->kind, 1);
    YDeviceContext second(*first);
    EXPECT_EQ(second.GetRecord(), record);
    EXPECT_EQ(record->references, 2);
    first.reset();
    EXPECT_EQ(second.GetRecord()->references, 1);
    EXPECT_NE(second.GetRecord()->handle, nullptr);

    YDeviceContext memory;
    memory.CreateCompatible(second);
    YSystemBitmap empty(nullptr);
    EXPECT_EQ(empty.clip, (YRect{0, 0, -1, -1}));
    try
    {
        memory.SelectObject(empty);
        ADD_FAILURE() << "selected an uninitialised bitmap";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(DisplayTestText(exception.GetMessage()), "Specified GDI object is not initialized.");
    }
    // Transfers need a memory context with a bitmap as source.
    EXPECT_THROW(second.BitBlt(0, 0, 5, 5, second, 0, 0, 0x00CC0020u), YException);
}

TEST_F(YDrawerOpenGLDisplayTest, SystemCopiesSnapshotAndPremultiply)
{
    YBitmap bitmap(2, 1);
    bitmap.GetPixels()[0] = 0xFF80FF40u; // red 128, green 255, blue 64, opaque
    bitmap.GetPixels()[1] = 0x80FFFFFFu; // white at alpha 128
    bitmap.CreateSystemCopyWithAlpha();
    ASSERT_NE(bitmap.GetSystemBitmapWithAlpha(), nullptr);
    const uint32_t* premultiplied = bitmap.GetSystemBitmapWithAlpha()->GetPixels();
    EXPECT_EQ(premultiplied[0], 0xFF7FFE3Fu);
    EXPECT_EQ(premultiplied[1], 0x807F7F7Fu);
    bitmap.DropSystemCopyWithAlpha();
    EXPECT_EQ(bitmap.GetSystemBitmapWithAlpha(), nullptr);

    bitmap.CreateSystemCopy();
    ASSERT_NE(bitmap.GetSystemBitmap(), nullptr);
    EXPECT_EQ(bitmap.GetSystemBitmap()->GetPixels()[0], 0xFF80FF40u);
    bitmap.GetPixels()[0] = 0xFF000000u;
    EXPECT_EQ(bitmap.GetSystemBitmap()->GetPixels()[0], 0xFF80FF40u); // a snapshot
    EXPECT_NE(bitmap.GetSystemBitmap()->GetPixels(), bitmap.GetPixels());

    uint32_t colours[256];
    for (int32_t i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(i);
    YBitmap indexed;
    indexed.CreateSystemBitmapPalette(3, 2, colours);
    ASSERT_TRUE(indexed.IsPalette());
    EXPECT_TRUE(indexed.IsChanged());
    EXPECT_EQ(indexed.GetPalette()[7], 0xFF000007u);
    indexed.GetPaletteIndices()[4] = 9;
    indexed.CreateSystemCopy();
    EXPECT_EQ(indexed.GetSystemBitmap()->GetPixels()[4], 0xFF000009u);
}

TEST_F(YDrawerOpenGLDisplayTest, FocusRectangleIsAnExclusiveOrFrameOnTheScreen)
{
    const p::NativeWindow window = Window(40, 40, false);
    YBitmap before(40, 40), during(40, 40), after(40, 40);
    ASSERT_TRUE(p::ReadNativeWindowPixels(window, 0, 0, 40, 40, before.GetPixels()));
    YDeviceContext context(window);
    context.DrawFocusRect(10, 10, 19, 19);
    ASSERT_TRUE(p::ReadNativeWindowPixels(window, 0, 0, 40, 40, during.GetPixels()));
    int32_t changedInside = 0, changedOutside = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
        {
            const bool changed = Pixel(before, x, y) != Pixel(during, x, y);
            const bool onFrame = (x >= 10 && x <= 19 && (y == 10 || y == 19)) || (y >= 10 && y <= 19 && (x == 10 || x == 19));
            (onFrame ? changedInside : changedOutside) += changed ? 1 : 0;
        }
    EXPECT_GT(changedInside, 10);
    EXPECT_EQ(changedOutside, 0);
    context.DrawFocusRect(10, 10, 19, 19);
    ASSERT_TRUE(p::ReadNativeWindowPixels(window, 0, 0, 40, 40, after.GetPixels()));
    for (int32_t i = 0; i < 40 * 40; ++i)
        ASSERT_EQ(after.GetPixels()[i], before.GetPixels()[i]) << i;
}

TEST_F(YDrawerOpenGLDisplayTest, ShapesCoverTheirPixelsOnScreen)
{
    YDrawerOpenGL& drawer = Drawer(64, 32);
    drawer.BeginFrame(64, 32);
    // Copy fills are exact; masked shapes are exact where their coverage is full.
    YRect rounded{2, 2, 21, 21};
    drawer.FillRoundRectangle(rounded, 6, 0xFF2040C0u, 1);
    drawer.FillCircle(YPoint{40, 12}, 8, 0xFFC08020u, 1);
    drawer.SetClipRect(YRect{50, 0, 63, 31});
    drawer.FillRectangle(YRect{40, 20, 60, 30}, 0xFF00FF00u, 12);
    YBitmap shot;
    ASSERT_EQ(drawer.GetScreenShot(shot), 1);
    drawer.EndFrame();
    EXPECT_EQ(Pixel(shot, 11, 11), 0xFF2040C0u);
    EXPECT_EQ(Pixel(shot, 2, 11), 0xFF2040C0u);  // the left edge's middle
    EXPECT_EQ(Pixel(shot, 11, 2), 0xFF2040C0u);  // the top edge's middle
    EXPECT_EQ(Pixel(shot, 2, 2), 0xFF000000u);   // the rounded corner stays clear
    EXPECT_EQ(Pixel(shot, 40, 12), 0xFFC08020u);
    EXPECT_EQ(Pixel(shot, 33, 12), 0xFFC08020u);
    EXPECT_EQ(Pixel(shot, 33, 5), 0xFF000000u);
    // The clip cuts the fill at column 50.
    EXPECT_EQ(Pixel(shot, 50, 25), 0xFF00FF00u);
    EXPECT_EQ(Pixel(shot, 60, 30), 0xFF00FF00u);
    EXPECT_EQ(Pixel(shot, 49, 25), 0xFF000000u);
}

TEST_F(YDrawerOpenGLDisplayTest, KeysButtonsAndWheelBecomePlainRecordsAndWindowsEmbed)
{
    const p::NativeWindow host = Window(80, 60, false);
    const p::NativeWindow window = Window(30, 20, false);
    p::ReparentNativeWindow(window, host, 5, 6);
    p::SyncDisplay();
    EXPECT_EQ(p::GetNativeWindowParent(window), host);
    p::WindowEvent drop;
    while (p::PollWindowEvent(drop))
    {
    }

    struct Case
    {
        p::WindowEvent sent;
        p::WindowEventKind kind;
        uint32_t keySym;
        char16_t character;
        int32_t button, wheel;
    };
    p::WindowEvent key;
    key.kind = p::WindowEventKind::KeyDown;
    key.keySym = 0x61; // "a"
    p::WindowEvent shifted = key;
    shifted.keySym = 0xFF0D; // Return
    p::WindowEvent button;
    button.kind = p::WindowEventKind::ButtonDown;
    button.button = 3;
    button.x = 7;
    button.y = 8;
    p::WindowEvent wheel;
    wheel.kind = p::WindowEventKind::Wheel;
    wheel.wheelSteps = -1;
    const Case cases[] = {
        {key, p::WindowEventKind::KeyDown, 0x61, u'a', 0, 0},
        {shifted, p::WindowEventKind::KeyDown, 0xFF0D, u'\r', 0, 0},
        {button, p::WindowEventKind::ButtonDown, 0, 0, 3, 0},
        {wheel, p::WindowEventKind::Wheel, 0, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.kind));
        ASSERT_TRUE(p::SendWindowEvent(window, c.sent));
        p::SyncDisplay();
        p::WindowEvent got;
        bool found = false;
        while (!found && p::PollWindowEvent(got))
            found = got.window == window && got.kind == c.kind;
        ASSERT_TRUE(found);
        EXPECT_EQ(got.keySym, c.keySym);
        EXPECT_EQ(got.character, c.character);
        EXPECT_EQ(got.button, c.button);
        EXPECT_EQ(got.wheelSteps, c.wheel);
        if (c.kind == p::WindowEventKind::ButtonDown)
        {
            EXPECT_EQ(got.x * 100 + got.y, 708);
        }
    }
}

TEST_F(YDrawerOpenGLDisplayTest, GlobalReleaseLetsEveryTextureGo)
{
    YDrawerOpenGL& drawer = Drawer(32, 32);
    YBitmap pattern = DisplayTestPattern();
    YAlphaMask mask;
    mask.SetSize(5, 5);
    mask.Fill(200);
    drawer.BeginFrame(32, 32);
    YRect destination{0, 0, 3, 3};
    drawer.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
    drawer.PatBlt(YRect{0, 0, 9, 9}, pattern, YRect{0, 0, 1, 1}, 255, 1);
    YRect maskDestination{10, 10, 14, 14};
    drawer.AlphaMask(maskDestination, mask, YPoint{0, 0}, 0xFFFFFFFFu, 1);
    drawer.EndFrame();
    ASSERT_NE(pattern.GetTexture(), nullptr);
    ASSERT_NE(mask.GetTexture(), nullptr);
    EXPECT_EQ(GetOpenGLShared().liveTextures.size(), 3u);
    drawers.clear();
    YDrawerOpenGL::ReleaseGlobalGLResources();
    EXPECT_EQ(pattern.GetTexture(), nullptr);
    EXPECT_EQ(mask.GetTexture(), nullptr);
    EXPECT_TRUE(GetOpenGLShared().liveTextures.empty());
    EXPECT_TRUE(GetOpenGLShared().deletionQueue.empty());
}

// --- The same scene through OpenGL and through the software drawer ----------------------------

// A bitmap of opaque pixels that differ in every channel, or with alpha varying across it.
YBitmap CrossCheckPicture(int32_t width, int32_t height, bool translucent)
{
    YBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t alpha = translucent ? uint32_t(40 + (x * 23 + y * 41) % 216) : 255u;
            bitmap.GetPixels()[y * width + x] = alpha << 24 | uint32_t(x * 29 + 20) % 256 << 16 |
                                                uint32_t(y * 37 + 60) % 256 << 8 |
                                                uint32_t((x + y) * 17 + 5) % 256;
        }
    bitmap.SetChanged(true);
    return bitmap;
}

// One scene drawn through both drawers. Where the two back-ends' rules for a shape differ (the
// OpenGL outline is a smoothed line loop, the software one its own anti-aliasing), only the areas
// where both rules give the same pixels are compared; without areas the whole frame is.
struct CrossCheckScene
{
    const char* name;
    // Largest difference of a channel allowed (0: exact).
    int32_t tolerance;
    std::function<void(YDrawer&)> draw;
    std::vector<YRect> areas = {};
    // What the software drawer draws instead, when it is not the same scene.
    std::function<void(YDrawer&)> reference = nullptr;
};

struct CrossCheckResources
{
    YBitmap picture = CrossCheckPicture(12, 10, false);
    YBitmap square = CrossCheckPicture(10, 10, false);
    YBitmap translucent = CrossCheckPicture(12, 10, true);
    YBitmap exact = CrossCheckPicture(12, 10, false);
    YBitmap solid = CrossCheckPicture(1, 1, false);
    YAlphaMask ramp;
    std::unique_ptr<YFont> font;

    CrossCheckResources()
    {
        exact.SetPixelExact(true);
        solid.SetSize(12, 10);
        solid.Fill(0xFF20C0E0u);
        ramp.SetSize(16, 8);
        for (int32_t i = 0; i < 16 * 8; ++i)
            ramp.GetCoverage()[i] = uint8_t((i % 16) * 17);
        YFreeTypeLibrary::Start();
        try
        {
            YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
            font = std::make_unique<YFont>();
            font->LoadFromStream(file, false, false, -14, 0);
        }
        catch (const YException&)
        {
            font = test::MakeFakeFont();
        }
    }
    ~CrossCheckResources()
    {
        font.reset();
        YFreeTypeLibrary::Release();
    }
};

struct CrossCheckDifference
{
    int32_t worst = 0;
    int32_t count = 0;
    std::string first;
};

void CrossCheckCompare(const YBitmap& shot, const YBitmap& reference, const YRect& area, int32_t tolerance,
                       CrossCheckDifference& difference)
{
    for (int32_t y = std::max(area.top, 0); y <= std::min(area.bottom, reference.GetHeight() - 1); ++y)
        for (int32_t x = std::max(area.left, 0); x <= std::min(area.right, reference.GetWidth() - 1); ++x)
        {
            const uint32_t a = shot.GetPixels()[y * shot.GetWidth() + x];
            const uint32_t b = reference.GetPixels()[y * reference.GetWidth() + x];
            int32_t worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t(a >> shift & 0xFFu) - int32_t(b >> shift & 0xFFu)));
            difference.worst = std::max(difference.worst, worst);
            if (worst > tolerance && difference.count++ < 6)
            {
                char text[96];
                std::snprintf(text, sizeof text, " (%d,%d) gl %06X sw %06X;", x, y, a & 0xFFFFFFu,
                              b & 0xFFFFFFu);
                difference.first += text;
            }
        }
}

// The picture repeated over the whole frame: a background that differs in every channel.
void CrossCheckBackground(YDrawer& drawer, YBitmap& picture)
{
    drawer.PatBlt(YRect{0, 0, 63, 47}, picture, YRect{0, 0, 11, 9}, 255, 12);
}

TEST_F(YDrawerOpenGLDisplayTest, ScenesMatchTheSoftwareDrawer)
{
    constexpr int32_t kWidth = 64, kHeight = 48;
    CrossCheckResources r;
    const YPen thin{0xFFE0C040u, 1, 1};
    const std::vector<YPointF> corner{{4.0, 10.0}, {40.0, 10.0}, {40.0, 44.0}};
    const std::vector<YPointF> graph = []
    {
        std::vector<YPointF> points;
        for (int32_t x = 4; x < 60; x += 2)
            points.push_back(YPointF{double(x), 20.0 + 10.0 * std::sin(x * 0.2)});
        return points;
    }();
    std::vector<YPointF> lower = graph;
    for (YPointF& point : lower)
        point.y += 12.0;
    struct Uniform : YColorSource
    {
        bool GetFlag() const override { return true; }
        uint32_t& GetColorAt(uint32_t& color, float) const override { return color = 0xA0308050u; }
        uint32_t& GetCurrentColor(uint32_t& color, float) const override { return color = 0xA0308050u; }
        void ScaleAlphas(float) override {}
    } uniform;
    // The analyzer's rainbow fill: nine colours across the curve, at four fifths of their alpha.
    YRainbowGraphBrush rainbow(RainbowColors, 0xFF808080u);
    rainbow.ScaleAlphas(0.8f);
    // A rectangle in the colour and mode over a background that differs in every channel.
    auto overBackground = [&r](uint32_t color, int32_t mode) {
        return [&r, color, mode](YDrawer& d) {
            CrossCheckBackground(d, r.picture);
            d.FillRectangle(YRect{3, 4, 60, 40}, color, mode);
        };
    };
    const CrossCheckScene scenes[] = {
        {"FillRectangle Copy", 0,
         [](YDrawer& d) {
             d.FillRectangle(YRect{3, 4, 40, 30}, 0x803070B0u, 12);
         }},
        {"FillRectangle AlphaBlend", 1,
         [](YDrawer& d)
         {
             d.FillRectangle(YRect{3, 4, 40, 30}, 0xFF3070B0u, 12);
             d.FillRectangle(YRect{20, 10, 60, 40}, 0x80F08020u, 1);
         }},
        {"BitBlt 1:1", 0,
         [&](YDrawer& d) {
             d.BitBlt(YRect{5, 6, 30, 30}, r.picture, YPoint{0, 0}, 255, 1);
         }},
        {"Clip rectangle", 0,
         [&](YDrawer& d)
         {
             d.SetClipRect(YRect{10, 8, 40, 30});
             d.FillRectangle(YRect{0, 0, 63, 47}, 0xFF3070B0u, 12);
             d.BitBlt(YRect{34, 25, 50, 40}, r.picture, YPoint{0, 0}, 255, 1);
             d.SetClipRect(YRect{0, 0, 20, 20});
             d.FillRectangle(YRect{5, 5, 30, 30}, 0xFF20E020u, 12);
         }},
        // Translucent blends: the software mixes with shifts by 8 that truncate, OpenGL rounds,
        // so the two may lie on either side of the exact value.
        {"BitBlt translucent", 2,
         [&](YDrawer& d)
         {
             d.FillRectangle(YRect{0, 0, 63, 47}, 0xFF808080u, 12);
             d.BitBlt(YRect{5, 6, 30, 30}, r.translucent, YPoint{1, 2}, 200, 1);
         }},
        {"PatBlt", 1,
         [&](YDrawer& d) {
             d.PatBlt(YRect{2, 3, 41, 22}, r.picture, YRect{2, 1, 9, 6}, 255, 1);
         }},
        {"StretchBlt 1:1", 1,
         [&](YDrawer& d) {
             d.StretchBlt(YRect{2, 3, 13, 12}, r.picture, YRect{0, 0, 11, 9}, 255, 1);
         }},
        {"StretchBlt rectangle of doubles 1:1", 1,
         [&](YDrawer& d) {
             d.StretchBlt(YRectF{2.0, 3.0, 13.0, 12.0}, r.picture, YRect{0, 0, 11, 9}, 255, 1);
         }},
        // Magnified twice in both directions a pixel-exact bitmap takes nearest pixels: each one
        // becomes a 2 x 2 block.
        {"StretchBlt pixel-exact twice",
         0,
         [&](YDrawer& d) {
             d.StretchBlt(YRect{2, 2, 25, 21}, r.exact, YRect{0, 0, 11, 9}, 255, 1);
         },
         {},
         [&](YDrawer& d)
         {
             for (int32_t y = 0; y < 10; ++y)
                 for (int32_t x = 0; x < 12; ++x)
                     d.FillRectangle(YRect{2 + 2 * x, 2 + 2 * y, 3 + 2 * x, 3 + 2 * y},
                                     r.exact.GetPixels()[y * 12 + x], 12);
         }},
        // The scaled axes unscaled: the other axis repeats the area.
        {"StretchBltH", 1,
         [&](YDrawer& d) {
             d.StretchBltH(YRect{2, 2, 9, 40}, r.picture, YRect{1, 1, 8, 4}, 255, 1);
         }},
        {"StretchBltV", 1,
         [&](YDrawer& d) {
             d.StretchBltV(YRect{2, 2, 50, 5}, r.picture, YRect{1, 1, 8, 4}, 255, 1);
         }},
        {"RotatedBlt angle 0", 1,
         [&](YDrawer& d) {
             d.RotatedBlt(YRect{5, 5, 16, 14}, r.picture, YRect{0, 0, 11, 9}, 0.0f, 255, 1);
         }},
        {"RotatedBlt quarter turn", 1,
         [&](YDrawer& d) {
             d.RotatedBlt(YRect{5, 5, 14, 14}, r.square, YRect{0, 0, 9, 9}, 1.5707964f, 255, 1);
         }},
        // The fan's points on the edges sit half a pixel from their texture positions (one offset
        // per edge), so the arc is compared on a picture of one colour: the pixels it covers.
        {"StretchBltArc left half", 1,
         [&](YDrawer& d) {
             d.StretchBltArc(YRect{4, 4, 15, 13}, r.solid, YRect{0, 0, 11, 9}, 0.0, 3.14159265, 255, 1);
         }},
        {"StretchBltArc upper half", 1,
         [&](YDrawer& d) {
             d.StretchBltArc(YRect{4, 4, 15, 13}, r.solid, YRect{0, 0, 11, 9}, 4.712389, 1.5707964, 255, 1);
         }},
        {"AlphaMask ramp", 2,
         [&](YDrawer& d)
         {
             YRect destination{4, 4, 40, 20};
             d.AlphaMask(destination, r.ramp, YPoint{0, 0}, 0xE0C0F040u, 1);
         }},
        {"Text", 2,
         [&](YDrawer& d) {
             d.AlignedTextOut(*r.font, YRect{2, 2, 62, 40}, YString("Reverb 42"), 0, 0xFFF0E0D0u, 1);
         }},
        // Smoothed OpenGL lines cover half of their end pixels; the software draws them whole.
        {"Line",
         1,
         [&](YDrawer& d)
         {
             d.Line(YPoint{2, 5}, YPoint{60, 5}, thin);
             d.Line(YPoint{5, 8}, YPoint{5, 40}, thin);
         },
         {YRect{3, 0, 59, 7}, YRect{0, 9, 10, 39}}},
        // The corners of a smoothed line loop are where two line ends overlap.
        {"Rectangle",
         1,
         [](YDrawer& d) {
             d.Rectangle(YRect{3, 4, 40, 30}, 0xFF40A0F0u, 1);
         },
         {YRect{4, 0, 39, 47}, YRect{0, 5, 63, 29}}},
        // OpenGL shades from the outer edges of the quad, the software from the first and the
        // last line, each line one byte low and mixed at weight 254 (alpha too): they agree within
        // 3 where the colour moves by about one step per pixel, within 5 with alpha.
        {"Gradient across", 3,
         [](YDrawer& d) {
             d.FillRectangleGradient(YRect{2, 3, 61, 20}, 0xFF102030u, 0xFF4C4C6Cu, 1, 1);
         }},
        {"Gradient down", 5,
         [](YDrawer& d) {
             d.FillRectangleGradient(YRect{2, 3, 61, 44}, 0xFF2040F0u, 0xE0304CD0u, 0, 1);
         }},
        {"RoundRectangle straight sides",
         1,
         [](YDrawer& d) {
             d.RoundRectangle(YRect{3, 4, 50, 40}, 8, 0xFFFFFFFFu, 1);
         },
         {YRect{12, 0, 41, 47}, YRect{0, 13, 63, 31}}},
        {"FillRoundRectangle",
         1,
         [](YDrawer& d)
         {
             YRect rect{3, 4, 50, 40};
             d.FillRoundRectangle(rect, 8, 0xFFC08040u, 1);
         },
         {YRect{11, 0, 42, 47}, YRect{0, 12, 63, 32}}},
        {"FillCircle", 1,
         [](YDrawer& d) {
             d.FillCircle(YPoint{30, 24}, 15, 0xFF40C080u, 1);
         }},
        // Above radius 64 OpenGL fades the rim from r - 0.5 to r + 0.5, the software (and the
        // masks of smaller discs) from r to r + 1: compared inside and outside the rim.
        {"FillCircle large", 1, [](YDrawer& d) { d.FillCircle(YPoint{30, 70}, 66, 0xFF40C080u, 1); },
         {YRect{10, 20, 50, 47}, YRect{0, 0, 3, 3}, YRect{60, 0, 63, 3}}},
        // The two scan conversions differ on the edges (OpenGL takes the pixels whose centres
        // lie inside); inside they fill the same pixels.
        {"FillPolygon inside",
         0,
         [](YDrawer& d)
         {
             const YPointF points[] = {{4.3, 10.2}, {30.2, 4.3}, {58.3, 20.4}, {40.2, 42.3}, {8.4, 36.2}};
             d.FillPolygon(std::span<const YPointF>(points), 0xFF60A0E0u, 12, YPoint{0, 0});
         },
         {YRect{14, 14, 40, 32}}},
        {"FillTriangle inside",
         1,
         [](YDrawer& d) {
             d.FillTriangle(YPoint{4, 40}, YPoint{30, 4}, YPoint{58, 36}, 0xFF60A0E0u, 1);
         },
         {YRect{22, 20, 40, 34}}},
        // The software draws poly-lines one pixel wide whatever the pen's width, so only thin
        // ones have a reference; inside their segments the two agree.
        {"PolyLineF thin",
         1,
         [&](YDrawer& d) {
             d.PolyLineF(corner, thin, YPoint{0, 0});
         },
         {YRect{6, 0, 38, 20}, YRect{30, 12, 63, 42}}},
        {"PaintHorizontalGraph",
         1,
         [&](YDrawer& d) {
             d.PaintHorizontalGraph(graph, 40, uniform, 1, YPoint{0, 0});
         },
         {YRect{5, 31, 57, 47}}},
        // The colours run across the fill as the vertex colours of OpenGL do.
        {"PaintHorizontalGraph rainbow",
         2,
         [&](YDrawer& d) {
             d.PaintHorizontalGraph(graph, 40, rainbow, 1, YPoint{0, 0});
         },
         {YRect{5, 31, 57, 47}}},
        {"PaintHorizontalIntervalGraph",
         1,
         [&](YDrawer& d) {
             d.PaintHorizontalIntervalGraph(graph, lower, 0xC0E04080u, 1, YPoint{0, 0});
         },
         {YRect{5, 31, 57, 31}}},
        // The blend modes that OpenGL has factors for, where their formulas meet the software's:
        // Modulate and Add everywhere, Invert with a white source, Subtract with channels of 0
        // or 255.
        {"Modulate", 1, overBackground(0xFFC080F0u, 3)},
        {"Invert", 1, overBackground(0xFFFFFFFFu, 14)},
        {"Add", 2, overBackground(0xA0406080u, 15)},
        {"Subtract", 1, overBackground(0xFFFF00FFu, 16)},
    };
    YDrawerOpenGL& drawer = Drawer(kWidth, kHeight);
    for (const CrossCheckScene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        drawer.BeginFrame(kWidth, kHeight);
        scene.draw(drawer);
        YBitmap shot;
        ASSERT_EQ(drawer.GetScreenShot(shot), 1);
        drawer.EndFrame();
        YBitmap reference(kWidth, kHeight);
        reference.Fill(0xFF000000u);
        YDrawerToYBitmap software(&reference);
        (scene.reference ? scene.reference : scene.draw)(software);
        CrossCheckDifference difference;
        for (const YRect& area :
             scene.areas.empty() ? std::vector<YRect>{YRect{0, 0, kWidth - 1, kHeight - 1}} : scene.areas)
            CrossCheckCompare(shot, reference, area, scene.tolerance, difference);
        EXPECT_EQ(difference.count, 0) << "worst " << difference.worst << ":" << difference.first;
    }
}

// A picture of static lifetime, made before the drawers' shared state (as the shared image map's
// skin pictures are), lets its texture go at the process's exit after that state's statics.
YBitmap& StaticTestPicture()
{
    static YBitmap picture = DisplayTestPattern();
    return picture;
}

TEST_F(YDrawerOpenGLDisplayTest, AStaticPicturesTextureGoesAtExitAfterTheSharedState)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            YBitmap& picture = StaticTestPicture();
            YDrawerOpenGL& drawer = Drawer(64, 32);
            drawer.BeginFrame(64, 32);
            DisplayTestDraw(drawer, picture);
            drawer.EndFrame();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace drawer_open_gl_display_test
