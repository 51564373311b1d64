/*
 * Measures three jobs on a tree of about a thousand controls: painting after a small change,
 * finding the control under a point, and laying the window out. Tree builds the window, lays it
 * out and paints it once in its constructor, so the benchmarks start from a settled state with
 * window coordinates filled in. Each benchmark runs its job in the timed loop, then times it again
 * beside a yardstick and puts the ratio in the label. The style draws nothing, which leaves the
 * cost of the controls' own code.
 */
#include "gui/controls/YControl.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace control_behaviour_bench
{

using namespace corvale;

namespace
{

namespace cf = control_flags;

// A style that paints nothing and counts the controls it is asked to paint.
class CountingStyle : public bench::YBenchStyle
{
public:
    bool PaintControl(YControl*, YDrawer&) override
    {
        ++painted;
        return true;
    }
    int64_t painted = 0;
};

// A window service whose windows paint into a drawer that only measures.
class BenchWindowSystem : public YNativeWindowSystem
{
public:
    YDrawer* GetDrawer(YWindowClient*) override { return &drawer; }
    void GetWorkArea(YRect& area, const YPoint*) override { area = YRect{0, 0, 3839, 2159}; }
    void GetWindowWorkArea(YRect& area, YWindowClient*) override { area = YRect{0, 0, 3839, 2159}; }
    YDrawerToYBitmap drawer;
};

// A laid-out window of 10 panels of 10 rows of 9 leaves (1,011 controls) with a native window.
struct Tree
{
    // With partial set, kFullRepaint is off and a paint can be confined to the invalidated part;
    // otherwise a dispatch repaints the whole window.
    explicit Tree(bool partial)
    {
        hub = YWindows::Acquire();
        hub->EnsureNativeWindowSystem(new BenchWindowSystem());
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
        window->SetFlag(cf::kSkipResizeQuery, true);
        window->SetFlag(cf::kAutoSaveState, false);
        window->SetFlag(cf::kMoveToScreenCenter, false);
        window->size = YSize{300, 2100};
        for (int p = 0; p < 10; ++p)
        {
            // Panels are 200 high and start 210 apart, so ten of them fit the window's height of
            // 2100 with gaps of 10 between them.
            YControl* panel = Add(window, YRect{0, p * 210, 299, p * 210 + 199});
            for (int r = 0; r < 10; ++r)
            {
                YControl* row = Add(panel, YRect{0, r * 20, 299, r * 20 + 19});
                for (int l = 0; l < 9; ++l)
                    leaves.push_back(Add(row, YRect{l * 30, 0, l * 30 + 27, 17}));
            }
        }
        window->SetFlag(cf::kNativeWindow, true);
        window->windowPainter = new YWindowPainter();
        window->SetFlag(cf::kFullRepaint, !partial);
        // The layout comes before the first dispatch, which paints the tree once so that this
        // first paint stays out of the timings.
        window->LayoutWindow();
        window->PerformPaintDispatch();
    }
    // The window goes first, while the style and root it points to still exist; members are
    // destroyed after this body. The hub reference taken in the constructor is given back last.
    ~Tree()
    {
        delete window;
        YWindows::ReleaseReference();
    }
    static YControl* Add(YControl* parent, YRect rect)
    {
        // Rectangles include their right and bottom edges, hence the + 1 below: a leaf from 0 to
        // 27 is 28 wide.
        auto* control = new YControl(parent, YString("control"));
        control->position = YPoint{rect.left, rect.top};
        control->size = YSize{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        control->SetFlag(cf::kSizePassSetsSize, false);
        return control;
    }

    YWindows* hub = nullptr;
    CountingStyle style;
    YControl root;
    YControl* window = nullptr;
    std::vector<YControl*> leaves;
};

void BM_PaintDispatch_1000Controls(benchmark::State& state)
{
    Tree partial(true);
    // Leaf 450 is the first leaf of the sixth panel, since a panel holds 90 leaves; it lies about
    // halfway through the tree.
    YControl* dirty = partial.leaves[450];
    auto partialPaint = [&] {
        dirty->InvalidateRect(YRect{0, 0, 3, 3});
        partial.window->PerformPaintDispatch();
    };
    for (auto _ : state)
        partialPaint();
    state.SetItemsProcessed(int64_t(state.iterations()));
    const double ours = bench::TimedNanoseconds(partialPaint, 50);
    Tree full(false);
    const double whole = bench::TimedNanoseconds([&] { full.window->PerformPaintDispatch(); }, 50);
    state.SetLabel(bench::RatioLabel(ours, whole, "a full repaint of the tree"));
}

// The yardstick: every control's rectangle in window coordinates, scanned for the last one (in
// tree order, so the deepest) that holds the point.
void CollectRects(YControl* control, std::vector<YRect>& rects)
{
    // Needs a laid-out tree, as windowOrigin is read here. A control is stored before its
    // children, so a later index is never an ancestor of an earlier one.
    const YSize size = control->GetEffectiveSize();
    rects.push_back(YRect{control->windowOrigin.x, control->windowOrigin.y, control->windowOrigin.x + size.width - 1,
                          control->windowOrigin.y + size.height - 1});
    for (YControl* child : control->GetChildren())
        CollectRects(child, rects);
}

void BM_FindDeepestChildAt_1000Controls(benchmark::State& state)
{
    Tree tree(true);
    std::vector<YRect> rects;
    CollectRects(tree.window, rects);
    std::vector<YPoint> points;
    // The steps 37 and 331 spread the 64 points over the 300 x 2100 window in a fixed pattern;
    // point 10 is (70, 1210).
    for (int i = 0; i < 64; ++i)
        points.push_back(YPoint{(i * 37) % 300, (i * 331) % 2100});
    auto hitTests = [&] {
        for (YPoint point : points)
            benchmark::DoNotOptimize(tree.window->FindDeepestChildAt(point, true));
    };
    auto scan = [&] {
        for (YPoint point : points)
        {
            int32_t found = -1;
            // There is no early exit: a parent comes before its children, so stopping at the first
            // hit would return the window itself.
            for (int32_t i = 0; i < int32_t(rects.size()); ++i)
            {
                const YRect& r = rects[size_t(i)];
                if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom)
                    found = i;
            }
            benchmark::DoNotOptimize(found);
        }
    };
    for (auto _ : state)
        hitTests();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    const double ours = bench::TimedNanoseconds(hitTests, 50);
    const double linear = bench::TimedNanoseconds(scan, 50);
    state.SetLabel(bench::RatioLabel(ours, linear, "a linear scan of the same rectangles"));
}

void BM_LayoutWindow_1000Controls(benchmark::State& state)
{
    Tree tree(true);
    auto layout = [&] {
        // Clearing the mark makes each run compute the sizes again instead of reusing the last
        // result.
        tree.window->SetFlag(cf::kSizesCurrent, false);
        tree.window->LayoutWindow();
    };
    for (auto _ : state)
        layout();
    state.SetItemsProcessed(int64_t(state.iterations()) * (tree.window->CountDescendants() + 1));
    const double ours = bench::TimedNanoseconds(layout, 20);
    const double sizes = bench::TimedNanoseconds([&] { tree.window->ComputeSizes(); }, 20);
    state.SetLabel(bench::RatioLabel(ours, sizes, "its size pass alone"));
}

} // namespace

BENCHMARK(BM_PaintDispatch_1000Controls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindDeepestChildAt_1000Controls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutWindow_1000Controls)->Unit(benchmark::kMicrosecond);

} // namespace control_behaviour_bench
