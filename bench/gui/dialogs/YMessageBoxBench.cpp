/*
 * Times the whole life of a three-button message box, from construction through layout and
 * painting to destruction. The module, bitmap and drawer live in a fixture made once, so a round
 * pays only for the box itself. The same round runs first under the benchmark's loop and then 200
 * times under a steady clock, whose average becomes the counter.
 */
#include "gui/controls/YButton.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/composition/YWindowsModule.h"
#include "ControlBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace message_box_bench
{

using namespace corvale;

namespace
{

// A question box of three buttons under a GUI module over the neutral window service: built,
// laid out, its text and buttons painted into a bitmap, destroyed.
struct BoxFixture
{
    BoxFixture()
    {
        // The GUI must be started before the first round, which asks the module for its root
        // control.
        module.StartGUI(nullptr, new bench::YBenchStyle(), nullptr);
        bitmap.SetSize(800, 200);
    }

    void BuildLayOutAndPaint()
    {
        // A local object, so its destructor runs at the end of each round and is timed too.
        YMessageBox box(module.GetRootControl(), YString("Question"),
                        YSharedCaption("The preset was changed. Save the changes before loading another one?", 24), 3,
                        0);
        box.SetButton(0, YSharedCaption("Save", 24), 1);
        box.SetButton(1, YSharedCaption("Discard", 24), 2);
        box.SetButton(2, YSharedCaption("Cancel", 24), 3);
        box.LayoutWindow();
        box.GetTextControl()->Paint(drawer);
        for (int32_t i = 0; i < box.GetButtonCount(); ++i)
            box.GetButton(i)->Paint(drawer);
        benchmark::DoNotOptimize(box.size);
    }

    YWindowsModule module;
    YBitmap bitmap;
    // Takes the bitmap's address before the constructor body gives the bitmap its size.
    YDrawerToYBitmap drawer{&bitmap};
};

void BM_MessageBoxBuildLayoutPaint(benchmark::State& state)
{
    BoxFixture fixture;
    for (auto _ : state)
        fixture.BuildLayOutAndPaint();
    const auto start = std::chrono::steady_clock::now();
    constexpr int32_t kRounds = 200;
    for (int32_t i = 0; i < kRounds; ++i)
        fixture.BuildLayOutAndPaint();
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
    state.counters["us_per_box"] = micros;
}
BENCHMARK(BM_MessageBoxBuildLayoutPaint);

} // namespace

} // namespace message_box_bench
