// A whole dialog painted by the built-in style: a message box of three buttons (window frame,
// caption, text, button faces, focus mark) laid out under the built-in style and painted as a
// control tree, by the software drawer into a bitmap and by the OpenGL drawer into a window,
// each beside one plain fill of the same area by the same drawer.

#include "SkinEditorBenchSupport.h"

#include "RatioBenchSupport.h"
#include "StyleBenchSupport.h"
#include "WarningBenchSupport.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/styles/YStyle.h"
#include "gui/composition/YWindowsModule.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace style_dialog_paint_bench
{

using namespace corvale;

namespace
{

// The dialog under a GUI module with the built-in style (neutral window service), laid out once.
// Each benchmark makes its own and lets it go at its end: a module kept for the whole run would keep
// the process's window hub with its neutral service, and the X11 rows after these need a hub that
// takes their own. The font library's start, the standard pictures and the built-in library laid
// into the shared resources (emptied again when they held no library before) go with it too.
// failure says why the GUI did not start (a data root without fonts, say); the row then says so.
struct DialogScene
{
    DialogScene()
    {
        try
        {
            module.StartGUI(nullptr, nullptr, nullptr);
        }
        catch (const YException& error)
        {
            failure = bench::FailureText("the GUI did not start", error);
            return;
        }
        box = std::make_unique<YMessageBox>(
            module.GetRootControl(), YString("Question"),
            YSharedCaption("The preset was changed. Save the changes before loading another one?", 24), 3, 0);
        box->SetButton(0, YSharedCaption("Save", 24), 1);
        box->SetButton(1, YSharedCaption("Discard", 24), 2);
        box->SetButton(2, YSharedCaption("Cancel", 24), 3);
        box->LayoutWindow();
        // Painted as a shown window paints (no native window is made for it).
        box->SetFlag(control_flags::kVisible, true);
        box->GetButton(0)->SetFocus();
    }
    // Whether the dialog is there; the row is skipped with the reason when not.
    bool Ready(benchmark::State& state) const
    {
        if (box != nullptr)
            return true;
        state.SkipWithError(failure.c_str());
        return false;
    }
    YSize Size() const { return box->GetEffectiveSize(); }

    bench::BuiltInStyleHold hold;
    YWindowsModule module;
    std::unique_ptr<YMessageBox> box;
    std::string failure;
};

void BM_StyleDialogPaintSoftware(benchmark::State& state)
{
    DialogScene scene;
    if (!scene.Ready(state))
        return;
    const YSize size = scene.Size();
    YBitmap bitmap(size.width, size.height);
    YDrawerToYBitmap drawer(&bitmap);
    const auto paint = [&] { PaintControlTree(*scene.box, drawer, YPoint{}); };
    const auto fill = [&] { drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, 0xFF203040u, 1); };
    for (auto _ : state)
    {
        paint();
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(paint, 20), bench::TimedNanoseconds(fill, 20),
                                     "one fill of the dialog's area"));
}
BENCHMARK(BM_StyleDialogPaintSoftware);

void BM_StyleDialogPaintOpenGL(benchmark::State& state)
{
    DialogScene scene;
    if (!scene.Ready(state))
        return;
    const YSize size = scene.Size();
    bench::EditorGLWindow window(size.width, size.height);
    if (window.drawer == nullptr)
    {
        state.SkipWithError("no OpenGL window (no X display?)");
        return;
    }
    YDrawerOpenGL& drawer = *window.drawer;
    const auto frame = [&](const std::function<void()>& body) {
        drawer.BeginFrame(size.width, size.height);
        body();
        platform::GL().Finish();
        drawer.EndFrame();
    };
    const auto paint = [&] { frame([&] { PaintControlTree(*scene.box, drawer, YPoint{}); }); };
    const auto fill = [&] {
        frame([&] { drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, 0xFF203040u, 1); });
    };
    for (auto _ : state)
        paint();
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(paint, 10), bench::TimedNanoseconds(fill, 10),
                                     "one fill of the dialog's area"));
}
BENCHMARK(BM_StyleDialogPaintOpenGL);

} // namespace

} // namespace style_dialog_paint_bench
