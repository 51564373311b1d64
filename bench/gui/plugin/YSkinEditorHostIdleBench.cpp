// The product's idle editor as hosts drive it: one VST2 effEditIdle call, and one call of the
// timer that the VST3 view registers with the host's run loop, each with the editor open in a
// host window (on the display that ./run.sh starts) and nothing changing; each beside the bare
// GUI tick (RunGuiTick: the due timers and the deferred events) with the same editor open (the
// ratio in the label). The difference is the adapter's path: the message lock, the window
// system's pending messages and the plug-in's update pass.
#include "HostWindowBenchSupport.h"
#include "PluginBenchSupport.h"
#include "RatioBenchSupport.h"
#include "WarningBenchSupport.h"

#include "hosts/vst2/YVST2Dispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "module/YGuiTimer.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "platform/x11/XDisplay.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace corvale
{
namespace skin_editor_host_idle_bench
{
namespace
{

namespace vst2 = platform::vst2;
namespace vst3 = platform::vst3;

constexpr int kTimedCalls = 2000;

using bench::HostParentWindow;

// Calls the body for a while with short pauses, so that the editor has shown and painted and
// its first timers have run before the timing starts.
void LetTheEditorSettle(const std::function<void()>& body)
{
    for (int i = 0; i < 40; ++i)
    {
        body();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Whether the host's window exists (the row is skipped with the reason when not); enters the
// product's kinds.
bool HostReady(benchmark::State& state, const HostParentWindow& parent)
{
    if (parent.window == 0)
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return false;
    }
    RegisterProductKinds();
    return true;
}

void BM_SkinEditorVST2EditIdle(benchmark::State& state)
{
    HostParentWindow parent;
    if (!HostReady(state, parent))
        return;
    const bench::WarningCapture warnings;
    vst2::Effect* effect =
        CreateVST2Effect(&bench::Vst2HostCallback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
    if (effect == nullptr)
    {
        state.SkipWithError(bench::FailureText("the product could not be created", warnings.First("no reason given")).c_str());
        return;
    }
    effect->dispatcher(effect, vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, vst2::kEffSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 1, nullptr, 0.0f);
    vst2::EditorRect* rect = nullptr;
    effect->dispatcher(effect, vst2::kEffEditGetRect, 0, 0, &rect, 0.0f);
    if (effect->dispatcher(effect, vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window), 0.0f) ==
        0)
    {
        state.SkipWithError(bench::FailureText("the editor did not open", warnings.First("no reason given")).c_str());
        effect->dispatcher(effect, vst2::kEffClose, 0, 0, nullptr, 0.0f);
        return;
    }
    const auto idle = [effect] { effect->dispatcher(effect, vst2::kEffEditIdle, 0, 0, nullptr, 0.0f); };
    LetTheEditorSettle(idle);
    for (auto _ : state)
        idle();
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(idle, kTimedCalls),
                                     bench::TimedNanoseconds([] { RunGuiTick(); }, kTimedCalls),
                                     "the bare GUI tick"));
    effect->dispatcher(effect, vst2::kEffEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_SkinEditorVST2EditIdle)->Unit(benchmark::kMicrosecond);

// The host's run loop: it keeps the timer and the descriptor handler the view registers.
class IdleRunLoop final : public bench::StackObject<vst3::IRunLoop>
{
public:
    vst3::tresult registerEventHandler(vst3::IEventHandler* newHandler, vst3::FileDescriptor fd) override
    {
        handler = newHandler;
        descriptor = fd;
        return vst3::kResultOk;
    }
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* oldHandler) override
    {
        if (oldHandler == handler)
            handler = nullptr;
        return vst3::kResultOk;
    }
    vst3::tresult registerTimer(vst3::ITimerHandler* newTimer, vst3::TimerInterval) override
    {
        timer = newTimer;
        return vst3::kResultOk;
    }
    vst3::tresult unregisterTimer(vst3::ITimerHandler* oldTimer) override
    {
        if (oldTimer == timer)
            timer = nullptr;
        return vst3::kResultOk;
    }

    vst3::IEventHandler* handler = nullptr;
    vst3::ITimerHandler* timer = nullptr;
    vst3::FileDescriptor descriptor = -1;
};

// The plug frame: it offers the run loop and grants every resize.
class IdlePlugFrame final : public bench::StackObject<vst3::IPlugFrame>
{
public:
    explicit IdlePlugFrame(IdleRunLoop& runLoop) : runLoop(runLoop) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        if (vst3::IsSameId(iid, vst3::kIRunLoopIid))
        {
            *obj = static_cast<vst3::IRunLoop*>(&runLoop);
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::tresult resizeView(vst3::IPlugView*, vst3::ViewRect*) override { return vst3::kResultOk; }

private:
    IdleRunLoop& runLoop;
};

void BM_SkinEditorVST3RunLoopTimer(benchmark::State& state)
{
    HostParentWindow parent;
    if (!HostReady(state, parent))
        return;
    const bench::WarningCapture warnings;
    vst3::FUnknown* instance = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
    if (instance == nullptr)
    {
        state.SkipWithError(bench::FailureText("the product could not be created", warnings.First("no reason given")).c_str());
        return;
    }
    void* found = nullptr;
    instance->queryInterface(vst3::kIEditControllerIid.bytes, &found);
    auto* controller = static_cast<vst3::IEditController*>(found);
    {
        bench::Vst3Instance adapted(instance, 256, 48000.0);
        IdleRunLoop runLoop;
        IdlePlugFrame frame(runLoop);
        vst3::IPlugView* view = controller != nullptr ? controller->createView("editor") : nullptr;
        vst3::ViewRect rect{};
        if (view != nullptr)
        {
            view->getSize(&rect);
            view->setFrame(&frame);
        }
        if (view == nullptr ||
            view->attached(reinterpret_cast<void*>(parent.window), "X11EmbedWindowID") != vst3::kResultOk ||
            runLoop.timer == nullptr)
            state.SkipWithError(
                bench::FailureText("the editor view did not attach", warnings.First("no reason given")).c_str());
        else
        {
            // A host calls the descriptor handler when the display's connection has input and the
            // timer at its interval; while nothing changes the timer is the editor's only call.
            const auto pump = [&runLoop]
            {
                if (runLoop.handler != nullptr)
                    runLoop.handler->onFDIsSet(runLoop.descriptor);
                runLoop.timer->onTimer();
            };
            LetTheEditorSettle(pump);
            const auto timer = [&runLoop] { runLoop.timer->onTimer(); };
            for (auto _ : state)
                timer();
            state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(timer, kTimedCalls),
                                             bench::TimedNanoseconds([] { RunGuiTick(); }, kTimedCalls),
                                             "the bare GUI tick"));
            view->removed();
        }
        if (view != nullptr)
        {
            view->setFrame(nullptr);
            view->release();
        }
        if (controller != nullptr)
            controller->release();
    }
}
BENCHMARK(BM_SkinEditorVST3RunLoopTimer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace skin_editor_host_idle_bench
} // namespace corvale
