#include "RatioBenchSupport.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/YDeviceContext.h"
#include "gui/fonts/YFont.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"
#include "platform/x11/GLFunctions.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

// The OpenGL drawer and the presentation of software frames on the X display that ./run.sh
// starts (Xvfb, Mesa's llvmpipe): a typical editor frame through OpenGL and through the software
// drawer with its presentation (the ratio of the two), a texture upload and the put of a back
// buffer, each beside a memcpy of the same bytes.

using namespace corvale;

namespace
{

constexpr int32_t kGLBenchFrameWidth = 1200;
constexpr int32_t kGLBenchFrameHeight = 800;

// The connection stays open for the whole run.
bool GLBenchDisplay()
{
    static const bool open = platform::AcquireDisplay();
    return open;
}

// A mapped window of the frame size.
platform::NativeWindow GLBenchCreateWindow(bool openGL)
{
    platform::WindowCreation creation;
    creation.width = kGLBenchFrameWidth;
    creation.height = kGLBenchFrameHeight;
    creation.openGLVisual = openGL;
    creation.mapped = true;
    return platform::CreateNativeWindow(creation);
}

std::unique_ptr<YFont> GLBenchFont()
{
    YFreeTypeLibrary::Start();
    try
    {
        YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
        auto font = std::make_unique<YFont>();
        font->LoadFromStream(file, false, false, 13.0, 0.0);
        return font;
    }
    catch (const YException&)
    {
        return nullptr;
    }
}

// A mapped window with its OpenGL drawer, or null without a display.
struct GLBenchWindow
{
    platform::NativeWindow window = 0;
    std::unique_ptr<YDrawerOpenGL> drawer;

    GLBenchWindow()
    {
        if (!GLBenchDisplay())
            return;
        window = GLBenchCreateWindow(true);
        drawer = std::make_unique<YDrawerOpenGL>();
        if (window == 0 || !drawer->Attach(window))
        {
            drawer.reset();
            return;
        }
        drawer->StartOpenGL(nullptr);
    }
    ~GLBenchWindow()
    {
        drawer.reset();
        if (window != 0)
            platform::DestroyNativeWindow(window);
    }
};

// 300 blits of 32 x 32 icons, 60 text lines and 200 rectangles: an editor's frame.
void GLBenchDrawFrame(YDrawer& drawer, YBitmap& icon, YFont* font)
{
    for (int32_t i = 0; i < 300; ++i)
    {
        YRect destination{(i * 37) % 1160, (i * 53) % 760, 0, 0};
        destination.right = destination.left + 31;
        destination.bottom = destination.top + 31;
        drawer.BitBlt(destination, icon, YPoint{0, 0}, 255, 1);
    }
    if (font != nullptr)
    {
        const YString line("Decay 2.40 s  Pre-delay 18 ms  Diffusion 72 %");
        for (int32_t i = 0; i < 60; ++i)
        {
            YRect rect{10 + (i % 3) * 390, 10 + (i / 3) * 38, 390 + (i % 3) * 390, 40 + (i / 3) * 38};
            drawer.AlignedTextOut(*font, rect, line, 0x10, 0xFFE0E0E0u, 1);
        }
    }
    for (int32_t i = 0; i < 200; ++i)
    {
        const int32_t x = (i * 61) % 1100, y = (i * 29) % 740;
        drawer.FillRectangle(YRect{x, y, x + 60, y + 24}, 0x80203040u + uint32_t(i), 1);
    }
}

YBitmap GLBenchIcon()
{
    YBitmap icon(32, 32);
    for (int32_t i = 0; i < 32 * 32; ++i)
        icon.GetPixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    return icon;
}

// One whole frame through OpenGL, waiting until the driver has drawn it.
void GLBenchOpenGLFrame(YDrawerOpenGL& drawer, YBitmap& icon, YFont* font)
{
    drawer.BeginFrame(kGLBenchFrameWidth, kGLBenchFrameHeight);
    GLBenchDrawFrame(drawer, icon, font);
    platform::GL().Finish();
    drawer.EndFrame();
}

void BM_GLFrame(benchmark::State& state)
{
    GLBenchWindow bench;
    if (!bench.drawer)
    {
        state.SkipWithError("needs an X display with OpenGL (./run.sh starts Xvfb)");
        return;
    }
    YBitmap icon = GLBenchIcon();
    auto font = GLBenchFont();
    // The first frames upload the icon and the glyphs and let the driver compile its states.
    for (int32_t frame = 0; frame < 3; ++frame)
        GLBenchOpenGLFrame(*bench.drawer, icon, font.get());
    for (auto _ : state)
        GLBenchOpenGLFrame(*bench.drawer, icon, font.get());
}
BENCHMARK(BM_GLFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame drawn by the software drawer into the window's back buffer (a direct system
// bitmap) and presented as a software window does, through a memory device context; the label
// gives its time against the OpenGL frame's.
void BM_SoftwareFrame(benchmark::State& state)
{
    GLBenchWindow bench;
    const platform::NativeWindow window = bench.drawer ? GLBenchCreateWindow(false) : 0;
    if (window == 0)
    {
        state.SkipWithError("needs an X display with OpenGL (./run.sh starts Xvfb)");
        return;
    }
    YBitmap icon = GLBenchIcon();
    auto font = GLBenchFont();
    YBitmap backBuffer;
    backBuffer.CreateSystemBitmap(kGLBenchFrameWidth, kGLBenchFrameHeight);
    YDrawerToYBitmap software(&backBuffer);
    {
        YDeviceContext windowContext(window);
        auto softwareFrame = [&] {
            backBuffer.Fill(0xFF000000u);
            GLBenchDrawFrame(software, icon, font.get());
            YDeviceContext memory;
            memory.CreateCompatible(windowContext);
            memory.SelectObject(*backBuffer.GetSystemBitmap());
            windowContext.BitBlt(0, 0, kGLBenchFrameWidth, kGLBenchFrameHeight, memory, 0, 0, 0x00CC0020u);
            memory.RestoreObject(*backBuffer.GetSystemBitmap());
        };
        const double glNanoseconds =
            bench::TimedNanoseconds([&] { GLBenchOpenGLFrame(*bench.drawer, icon, font.get()); }, 10);
        softwareFrame();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            softwareFrame();
        const double softwareNanoseconds =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
            double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.SetLabel(bench::RatioLabel(softwareNanoseconds, glNanoseconds, "the OpenGL frame"));
    }
    platform::DestroyNativeWindow(window);
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GLTextureUpload1024(benchmark::State& state)
{
    GLBenchWindow bench;
    if (!bench.drawer)
    {
        state.SkipWithError("needs an X display with OpenGL (./run.sh starts Xvfb)");
        return;
    }
    YBitmap bitmap(1024, 1024);
    bitmap.Fill(0xFF336699u);
    bench.drawer->BeginFrame(64, 64);
    for (auto _ : state)
    {
        bitmap.SetChanged(true);
        benchmark::DoNotOptimize(YOpenGLTexture::Get(bitmap, *bench.drawer, false));
        platform::GL().Finish();
    }
    bench.drawer->EndFrame();
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_GLTextureUpload1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GLMemcpy1024(benchmark::State& state)
{
    std::vector<uint32_t> from(1024 * 1024, 0xFF336699u), to(1024 * 1024);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_GLMemcpy1024)->Unit(benchmark::kMillisecond);

// Presenting a whole software back buffer of the frame size (arg 1: MIT-SHM, 0: plain put).
void BM_PresentBackBuffer(benchmark::State& state)
{
    if (!GLBenchDisplay())
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return;
    }
    platform::SetSystemImageSharedMemoryAllowed(state.range(0) != 0);
    const platform::NativeWindow window = GLBenchCreateWindow(false);
    platform::SystemImage* image = platform::CreateSystemImage(kGLBenchFrameWidth, kGLBenchFrameHeight);
    platform::DrawableContext* context = platform::CreateWindowDrawableContext(window);
    platform::SetSystemImageSharedMemoryAllowed(true);
    if (image == nullptr || context == nullptr)
        state.SkipWithError("no system image");
    else
    {
        std::memset(platform::GetSystemImagePixels(image), 0x40, size_t(kGLBenchFrameWidth) * kGLBenchFrameHeight * 4);
        state.SetLabel(platform::SystemImageUsesSharedMemory(image) ? "XShmPutImage" : "XPutImage");
        for (auto _ : state)
            platform::PutSystemImage(context, image, 0, 0, 0, 0, kGLBenchFrameWidth, kGLBenchFrameHeight);
        state.SetBytesProcessed(int64_t(state.iterations()) * kGLBenchFrameWidth * kGLBenchFrameHeight * 4);
    }
    platform::DestroyDrawableContext(context);
    platform::DestroySystemImage(image);
    platform::DestroyNativeWindow(window);
}
BENCHMARK(BM_PresentBackBuffer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentMemcpy(benchmark::State& state)
{
    const size_t count = size_t(kGLBenchFrameWidth) * kGLBenchFrameHeight;
    std::vector<uint32_t> from(count, 0x40404040u), to(count);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), count * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count) * 4);
}
BENCHMARK(BM_PresentMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
