/*
 * Measures what one repaint of an equalizer graph editor costs at scales 1 and 2, and reports it
 * in microseconds and as a share of a GUI tick. The fixture owns the equalizer, the graph items,
 * the editor and the target bitmap, and is built once before the timed loop. The curves, handles
 * and listen probe all refer to that one equalizer, so a flag set on it before a frame makes the
 * paint include the recalculation. Without the font the benchmark is skipped before anything is
 * built.
 */
#include "ControlBenchSupport.h"
#include "FontBenchSupport.h"
#include "GraphBenchSupport.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/equalizer/EqListenGraph.h"
#include "gui/graphs/equalizer/EqMarkerGraph.h"
#include "gui/graphs/YGraphAreasGraph.h"
#include "gui/graphs/equalizer/EqShapeCurve.h"
#include "gui/graphs/equalizer/YEqualizerGraph.h"
#include "gui/graphs/YGraphEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace equalizer_graph_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kEditorWidth = 600;
constexpr int32_t kEditorHeight = 300;
// The tick a frame is weighed against: a frame of 500 microseconds is 2 percent of it.
constexpr double kGuiTickMicroseconds = 25000.0;

using EqualizerBenchStyle = bench::YGraphBenchStyle;

// The reverb's dynamic equalizer (5 bands, two of them selected, a high-pass on) in a 600 x 300
// editor with labels: both overall curves, every band's curve, the band handles, three areas,
// the listen probe and both pass-filter markers, painted through the software drawer.
struct EditorFixture
{
    EditorFixture(int32_t scale, YFont* font)
        : equalizer(YEqualizerConfiguration::Dynamic), bitmap(kEditorWidth * scale, kEditorHeight * scale)
    {
        style.font = font;
        style.scale = scale;
        root.windowLook = &style;
        equalizer.bandCount = 5;
        equalizer.SetBandCount(true);
        // The equalizer is given addresses of this fixture's own members, as the markers are
        // below, so a fixture must not be copied or moved once built.
        equalizer.highPassSource = {&highPassX, &highPassType};
        equalizer.Setup(2, 48000.0);
        for (int32_t i = 0; i < 5; ++i)
        {
            YEqualizerBand& band = *equalizer.bands[i];
            band.Enabled = true;
            // The bands sit evenly at X 1.6, 2.2, 2.8, 3.4 and 4.0, and the sine spreads their Y
            // between -8 and 8. Bands 0, 2 and 4 get dynamics.
            band.X = 1.6 + 0.6 * i;
            band.Y = 8.0 * std::sin(i * 1.7);
            band.Dynamics.Enabled = i % 2 == 0;
            band.Dynamics.Depth = 6.0;
            band.Selected = i < 2;
        }
        for (int32_t i = 0; i < 3; ++i)
        {
            YGraphArea& area = areas.AddArea();
            // Each area starts a decade above the one before: 30 to 120, 300 to 1200, 3000 to
            // 12000. They do not overlap, and each has its own row.
            area.Min.Write(30.0 * std::pow(10.0, i));
            area.Max.Write(120.0 * std::pow(10.0, i));
            area.Row = i;
            area.Name = YString(i == 1 ? "Low mids" : "Area");
        }
        editor = new YGraphEditor(&root, YString("Graph"));
        editor->size = YSize{kEditorWidth * scale, kEditorHeight * scale};
        // Right and bottom are inclusive, hence the minus one: at scale 2 the size is 1200 x 600
        // and the rectangle ends at 1199, 599.
        editor->clientRect = YRect{0, 0, kEditorWidth * scale - 1, kEditorHeight * scale - 1};
        highMarker.value = &highPassX;
        lowMarker.value = &lowPassX;
        for (int32_t i = 0; i < 5; ++i)
            bandCurves[i] = std::make_unique<EqShapeCurve>(equalizer, 0, equalizer.bands[i]);
        editor->AddGraph(&listen, false);
        editor->AddGraph(&highMarker, false);
        editor->AddGraph(&lowMarker, false);
        editor->AddGraph(&points, false);
        editor->AddGraph(&areasItem, false);
        editor->AddGraph(&left, true);
        editor->AddGraph(&right, false);
        for (auto& curve : bandCurves)
            editor->AddGraph(curve.get(), false);
        editor->UpdatePlotArea();
    }
    // The destructor body runs before the members are destroyed, so the editor goes while the
    // graph items, the root and the style it was given still exist.
    ~EditorFixture() { delete editor; }

    void Paint()
    {
        // Every frame redesigns the sections, as a dragged band does.
        equalizer.needsUpdate = true;
        YControlDrawerToYBitmap drawer(editor, &style, 0, &bitmap);
        editor->Paint(drawer);
    }

    EqualizerBenchStyle style;
    YControl root;
    YIntegratedEqualizer equalizer;
    double highPassX = 1.6;
    int32_t highPassType = 3;
    double lowPassX = 4.2;
    // Members are initialized in declaration order, and the items below bind to earlier ones:
    // areas must precede areasItem, equalizer must precede points and the curves, and points must
    // precede listen.
    YGraphAreas areas;
    YGraphAreasGraph areasItem{areas};
    YEqualizerGraph points{equalizer};
    EqListenGraph listen{equalizer, &points};
    EqMarkerGraph highMarker;
    EqMarkerGraph lowMarker;
    EqShapeCurve left{equalizer, 0};
    EqShapeCurve right{equalizer, 1};
    std::unique_ptr<EqShapeCurve> bandCurves[5];
    YGraphEditor* editor = nullptr;
    YBitmap bitmap;
};

void BM_EqualizerGraphPaint(benchmark::State& state)
{
    // The font grows with the scale, 12 at scale 1 and 24 at scale 2. It is declared before the
    // fixture and so outlives it, which matters because the style holds only a plain pointer.
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(12.0 * double(state.range(0)));
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    EditorFixture fixture(int32_t(state.range(0)), font.get());
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state)
    {
        fixture.Paint();
        ++frames;
    }
    const double microseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // A run without frames reports zero instead of dividing by zero.
    const double perFrame = frames > 0 ? microseconds / double(frames) : 0.0;
    state.counters["us_per_frame"] = perFrame;
    state.counters["tick_percent"] = 100.0 * perFrame / kGuiTickMicroseconds;
}
BENCHMARK(BM_EqualizerGraphPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace equalizer_graph_bench
