#include "gui/standard/buttons/YKnob.h"
#include "plugin/parameters/YNumberProperty.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

namespace knob_bench
{

using namespace corvale;

namespace
{

// A knob in the middle of a drag over a number value, its change event subscribed.
struct KnobFixture : YEventSubscriber
{
    KnobFixture()
    {
        root.windowLook = &style;
        knob = new YKnob(&root, YString("Knob"), &value, false);
        knob->size = YSize{40, 40};
        knob->clientRect = YRect{0, 0, 39, 39};
        knob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        value.SetNormalized(0.5);
        YControlEvent press;
        press.kind = YControlEvent::kLeftDown;
        press.position = YPoint{20, 100};
        press.modifiers = YControlEvent::kLeftButton;
        knob->HandleEvent(press);
    }
    ~KnobFixture() override { UnsubscribeAll(); }

    // One pixel up or down, so that every move changes the value: the event, the value, the
    // change event and the repaint request.
    void Move()
    {
        YControlEvent move;
        move.kind = YControlEvent::kMouseMove;
        move.position = YPoint{20, (moves++ & 1) != 0 ? 100 : 99};
        move.modifiers = YControlEvent::kLeftButton;
        knob->HandleEvent(move);
    }

    bench::YBenchStyle style;
    YControl root;
    YNumberProperty value;
    YKnob* knob = nullptr;
    int64_t moves = 0;
    int64_t changes = 0;
};

void BM_KnobDragMove(benchmark::State& state)
{
    KnobFixture fixture;
    for (auto _ : state)
        fixture.Move();
    YNumberProperty alone;
    int64_t flips = 0;
    const auto set = [&] { alone.SetNormalized((flips++ & 1) != 0 ? 0.5 : 0.505); };
    const double ours = bench::TimedNanoseconds([&] { fixture.Move(); }, 20000);
    const double yardstick = bench::TimedNanoseconds(set, 20000);
    benchmark::DoNotOptimize(fixture.changes);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "the value's set alone"));
}
BENCHMARK(BM_KnobDragMove);

} // namespace

} // namespace knob_bench
