#include "RatioBenchSupport.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "platform/x11/XDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

// The X11 window service on the display that ./run.sh starts (Xvfb): 10,000 motion events
// through the pump beside a bare XNextEvent loop, and a full paint of a 1200 x 800 window of 500
// controls through the software drawer (with the put to the window) and through OpenGL.

using namespace corvale;

namespace
{

constexpr int32_t kX11BenchMotions = 10000;

// A control that fills itself with one colour.
class X11BenchControl : public YControl
{
public:
    X11BenchControl(YControl* parent, uint32_t fill) : YControl(parent, YString("c")), color(fill) {}
    void Paint(YDrawer& drawer) override
    {
        ++painted;
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, color, 12);
    }
    uint32_t color;
    static inline int64_t painted = 0;
};

// The connection stays open for the whole run (Mesa keeps blocks when the last one closes).
bool X11BenchDisplay()
{
    static const bool open = platform::AcquireDisplay();
    return open;
}

// A window of the service, shown; 500 controls of 40 x 30 in rows when filled.
struct X11BenchWindow
{
    // The control base reaches the service through the module's hub, which owns it. A hub that
    // another benchmark's module keeps alive has its service already and deletes the one given:
    // the window uses the hub's own.
    YWindowsModule module;
    YWindows* hub = YWindows::Get();
    // The process's OpenGL switch before the row's, put back at its end.
    const int32_t previousOpenGL = GetGPUSettings().enableOpenGL.load();
    YX11WindowSystem* service = nullptr;
    YControl root;
    X11BenchControl* window = nullptr;
    bool ready = false;

    X11BenchWindow(bool openGL, bool filled)
    {
        GetGPUSettings().enableOpenGL = openGL ? 2 : 0;
        hub->Stop();
        if (!X11BenchDisplay())
            return;
        try
        {
            hub->EnsureNativeWindowSystem(new YX11WindowSystem);
        }
        catch (...)
        {
            return;
        }
        service = dynamic_cast<YX11WindowSystem*>(hub->GetNativeWindowSystem());
        if (service == nullptr)
            return;
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new X11BenchControl(&root, 0xFF202020u);
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->size = YSize{1200, 800};
        for (int32_t i = 0; filled && i < 500; ++i)
        {
            auto* child = new X11BenchControl(window, 0xFF000000u | uint32_t(i * 2654435761u >> 8));
            child->position = YPoint{(i % 25) * 48, (i / 25) * 40};
            child->size = YSize{40, 30};
        }
        service->CreateNativeWindow(window, YString("Bench"), true, YPoint{0, 0}, YPoint{1200, 800}, false);
        window->SetFlag(control_flags::kNativeWindow, true);
        if (window->windowPainter == nullptr)
            window->windowPainter = new YWindowPainter();
        window->SetFlag(control_flags::kFullRepaint, true);
        hub->AddWindow(window);
        window->LayoutWindow();
        window->ShowWindow();
        Drain();
        ready = service->GetNativeHandle(window) != 0;
    }
    ~X11BenchWindow()
    {
        if (window != nullptr)
        {
            service->DestroyNativeWindow(window);
            hub->RemoveFromWindowList(window);
            delete window;
        }
        GetGPUSettings().enableOpenGL = previousOpenGL;
    }
    void Drain()
    {
        platform::SyncDisplay();
        do
            service->ProcessPendingMessages(0);
        while (service->GetLastPumpCount() > 0);
    }
};

void BM_X11PumpMotion(benchmark::State& state)
{
    X11BenchWindow bench(false, false);
    if (!bench.ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    const platform::NativeWindow handle = bench.service->GetNativeHandle(bench.window);
    // Only the taking of the queued events is timed; queuing them is the same for both.
    auto drainTime = [&](const std::function<void()>& drain) {
        double total = 0.0;
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            platform::SendSyntheticMotionEvents(handle, kX11BenchMotions);
            const auto start = std::chrono::steady_clock::now();
            drain();
            total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        }
        return total;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        platform::SendSyntheticMotionEvents(handle, kX11BenchMotions);
        state.ResumeTiming();
        bench.Drain();
    }
    const double ours = drainTime([&] { bench.Drain(); });
    const double yardstick = drainTime([] { benchmark::DoNotOptimize(platform::DrainEventsBare()); });
    state.SetLabel(bench::RatioLabel(ours, yardstick, "a bare XNextEvent loop"));
    state.SetItemsProcessed(state.iterations() * kX11BenchMotions);
}
BENCHMARK(BM_X11PumpMotion)->Unit(benchmark::kMillisecond);

void X11BenchPaint(benchmark::State& state, bool openGL)
{
    X11BenchWindow bench(openGL, true);
    if (!bench.ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    X11BenchControl::painted = 0;
    for (auto _ : state)
    {
        bench.service->InvalidateArea(bench.window, nullptr);
        bench.service->RepaintNow(bench.window);
        platform::SyncDisplay();
    }
    state.counters["controls_per_paint"] = double(X11BenchControl::painted) / double(state.iterations());
}

void BM_X11PaintSoftware(benchmark::State& state) { X11BenchPaint(state, false); }
void BM_X11PaintOpenGL(benchmark::State& state) { X11BenchPaint(state, true); }
BENCHMARK(BM_X11PaintSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11PaintOpenGL)->Unit(benchmark::kMillisecond);

} // namespace
