/*
 * Times a full save and load of a window's state: SaveWindowState fills an XML document, the
 * document goes to a file and back, and LoadWindowState applies it to the same window. The
 * yardstick writes and reads an already built document of that state, so the ratio shows what the
 * control side adds to the XML and file work. Scene holds the window, the hub reference and the
 * file, and gives them up in its destructor.
 */
#include "gui/controls/YControl.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "io/xml/YXMLNode.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace control_window_state_bench
{

using namespace corvale;

namespace
{

namespace cf = control_flags;

// A window service with one large work area, so that loading the state moves nothing far.
class BenchWindowSystem : public YNativeWindowSystem
{
public:
    void GetWorkArea(YRect& area, const YPoint*) override { area = YRect{0, 0, 3839, 2159}; }
    void GetWindowWorkArea(YRect& area, YWindowClient*) override { area = YRect{0, 0, 3839, 2159}; }
};

// A window saving position, size and its 500 named, collapsible children, every second one
// collapsed. The state file lies in the temporary folder.
struct Scene
{
    Scene()
    {
        hub = YWindows::Acquire();
        hub->EnsureNativeWindowSystem(new BenchWindowSystem());
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("StateBench"));
        window->windowLook = &style;
        window->SetFlag(cf::kSkipResizeQuery, true);
        window->SetFlag(cf::kSizesCurrent, true);
        window->SetFlag(cf::kSaveWindowPos, true);
        window->SetFlag(cf::kSaveWindowSize, true);
        window->SetFlag(cf::kSaveSubControlState, true);
        window->position = YPoint{100, 80};
        window->size = YSize{800, 600};
        for (int i = 0; i < 500; ++i)
        {
            // The number makes each name unique, from Panel0 to Panel499, so a child's saved entry
            // can be told from the others.
            auto* child = new YControl(window, YString(("Panel" + std::to_string(i)).c_str()));
            child->SetFlag(cf::kEnableSaveState, true);
            child->SetFlag(cf::kCollapsable, true);
            // Even numbers are collapsed: Panel0 is, Panel1 is not, which gives 250 of each.
            child->SetCollapsed(i % 2 == 0);
        }
        path = YString((std::filesystem::temp_directory_path() / "corvale-window-state-bench.winstate").u16string().c_str());
    }
    ~Scene()
    {
        delete window;
        // If the file was never written, remove just returns false.
        std::filesystem::remove(std::filesystem::path(path.ToU16String()));
        YWindows::ReleaseReference();
    }

    YWindows* hub = nullptr;
    bench::YBenchStyle style;
    YControl root;
    YControl* window = nullptr;
    YString path;
};

void BM_WindowStateSaveAndLoad_500Children(benchmark::State& state)
{
    Scene scene;
    auto roundTrip = [&] {
        // Both nodes are new in each pass, so nothing from the pass before is saved or loaded
        // again.
        YXMLNode saved("ControlState");
        scene.window->SaveWindowState(saved);
        YXMLNode::SaveToFile(saved, scene.path, true);
        YXMLNode loaded;
        YXMLNode::LoadFromFile(loaded, scene.path);
        scene.window->LoadWindowState(loaded);
    };
    for (auto _ : state)
        roundTrip();
    state.SetItemsProcessed(int64_t(state.iterations()) * 500);
    // Built once, outside the timed part, so documentAlone has the XML and file work without any
    // control calls.
    YXMLNode document("ControlState");
    scene.window->SaveWindowState(document);
    auto documentAlone = [&] {
        YXMLNode::SaveToFile(document, scene.path, true);
        YXMLNode loaded;
        YXMLNode::LoadFromFile(loaded, scene.path);
        benchmark::DoNotOptimize(loaded.GetSubItemCount());
    };
    const double ours = bench::TimedNanoseconds(roundTrip, 20);
    const double alone = bench::TimedNanoseconds(documentAlone, 20);
    state.SetLabel(bench::RatioLabel(ours, alone, "writing and reading the document alone"));
}
BENCHMARK(BM_WindowStateSaveAndLoad_500Children)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace control_window_state_bench
