// The product's skin editor: one full repaint of the default editor at window scales 1 and 2
// through the software drawer and through OpenGL (on the display that ./run.sh starts), each
// beside a plain copy of a bitmap of the window's size (the ratio in the label); the build of the
// product's skin from its descriptor into a new editor window; a relayout of the built editor
// between its two sizes.
#include "RatioBenchSupport.h"
#include "SkinEditorBenchSupport.h"

#include "gui/composition/YWindowsModule.h"
#include "product/YProductEditorWindow.h"
#include "product/YProductPlugin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace corvale
{
namespace skin_editor_bench
{
namespace
{

// A copy of a window-sized bitmap: what a repaint costs at the least.
double BitmapCopyNanoseconds(YSize size)
{
    YBitmap source(size.width, size.height);
    source.Fill(0xFF336699u);
    YBitmap target(size.width, size.height);
    return bench::TimedNanoseconds([&] { target.CopyFrom(source); }, 20);
}

// Whether the rig has its editor; the row is skipped with the reason when not.
bool EditorReady(benchmark::State& state, const bench::ProductEditorRig& rig)
{
    if (rig.editor != nullptr)
        return true;
    state.SkipWithError(rig.failure.c_str());
    return false;
}

void BM_SkinEditorSoftwareRepaint(benchmark::State& state)
{
    bench::ProductEditorRig rig;
    if (!EditorReady(state, rig))
        return;
    rig.SetWindowScale(int32_t(state.range(0)));
    const YSize size = rig.editor->size;
    YBitmap bitmap(size.width, size.height);
    // The first repaint reads the skin's pictures.
    bench::RepaintBySoftware(*rig.editor, bitmap);
    for (auto _ : state)
        bench::RepaintBySoftware(*rig.editor, bitmap);
    const double repaint = bench::TimedNanoseconds([&] { bench::RepaintBySoftware(*rig.editor, bitmap); }, 5);
    state.SetLabel(bench::RatioLabel(repaint, BitmapCopyNanoseconds(size), "a copy of a window-sized bitmap"));
}
BENCHMARK(BM_SkinEditorSoftwareRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SkinEditorGLRepaint(benchmark::State& state)
{
    bench::ProductEditorRig rig;
    if (!EditorReady(state, rig))
        return;
    rig.SetWindowScale(int32_t(state.range(0)));
    const YSize size = rig.editor->size;
    bench::EditorGLWindow window(size.width, size.height);
    if (!window.drawer)
    {
        state.SkipWithError("needs an X display with OpenGL (./run.sh starts Xvfb)");
        return;
    }
    // The first frames upload the skin's textures.
    for (int32_t frame = 0; frame < 2; ++frame)
        window.Repaint(*rig.editor);
    for (auto _ : state)
        window.Repaint(*rig.editor);
    const double repaint = bench::TimedNanoseconds([&] { window.Repaint(*rig.editor); }, 5);
    state.SetLabel(bench::RatioLabel(repaint, BitmapCopyNanoseconds(size), "a copy of a window-sized bitmap"));
}
BENCHMARK(BM_SkinEditorGLRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new editor window built from the product's descriptor (the images registered before).
void BM_SkinEditorBuild(benchmark::State& state)
{
    bench::ProductEditorRig rig;
    if (!EditorReady(state, rig))
        return;
    auto& product = static_cast<YProductPlugin&>(*rig.plugin);
    // A hold of the GUI module of its own, given back at the end: a hold left behind keeps the
    // process's windows hub with its X11 service for the rows after this one.
    YControl* root = StartProductGUI(product.GetDefinition()).GetRootControl();
    int32_t elements = 0;
    for (auto _ : state)
    {
        auto editor = std::make_unique<YSkinEditor>(root, YString("Corvale"), rig.plugin, &product.GetDefinition());
        editor->Build(nullptr);
        elements = editor->GetChildCount();
    }
    ReleaseProductGUI();
    state.counters["elements"] = elements;
}
BENCHMARK(BM_SkinEditorBuild)->Unit(benchmark::kMillisecond);

// The built editor laid out again, between its sizes at window scales 1 and 2.
void BM_SkinEditorRelayout(benchmark::State& state)
{
    bench::ProductEditorRig rig;
    if (!EditorReady(state, rig))
        return;
    int32_t scale = 1;
    for (auto _ : state)
    {
        scale = 3 - scale;
        rig.SetWindowScale(scale);
    }
    state.counters["elements"] = double(rig.editor->GetElementRecords().size());
    state.counters["scale"] = rig.editor->GetElementScale();
}
BENCHMARK(BM_SkinEditorRelayout)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace skin_editor_bench
} // namespace corvale
