/*
 * Times the size pass over a tree of 1,011 controls and compares it with a bare recursive walk of
 * the same tree. Leaves report their own small sizes, and ComputeSizes has to combine them through
 * rows and panels up to the window, with the style adding fixed borders. The style and the leaves
 * answer with a little arithmetic, so they add little to the cost of the pass.
 */
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace control_sizes_bench
{

using namespace corvale;

namespace
{

// A style with fixed borders and no other answers, as cheap as a style can be.
class BenchStyle : public bench::YBenchStyle
{
public:
    // Adding and removing use the same 4, so one undoes the other: 20 becomes 24 and back.
    // GetWindowSize adds the same amount in both directions.
    int32_t AddBorders(YControl*, bool, int32_t size) override { return size + 4; }
    int32_t RemoveBorders(YControl*, bool, int32_t size) override { return size - 4; }
    YSize& GetMinimumControlSize(YSize& size, YControl*) override { return size = YSize{1, 1}; }
    YSize& GetWindowSize(YSize& size, YControl*, YSize client, int32_t) override
    {
        return size = YSize{client.width + 4, client.height + 4};
    }
};

class Leaf : public YControl
{
public:
    Leaf(YControl* parent, int32_t index) : YControl(parent, YString("leaf")), index(index) {}
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        // Sizes vary between neighbours, 20 to 26 wide and 12 to 14 high, so the leaves of a row
        // are not all alike; index 20 gives 26 x 14.
        width = 20 + index % 7;
        height = 12 + index % 3;
    }
    int32_t index;
};

// A window of 10 panels of 10 rows of 9 leaves: 1,011 controls.
struct Tree
{
    Tree()
    {
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
        int32_t index = 0;
        for (int p = 0; p < 10; ++p)
        {
            auto* panel = new YControl(window, YString("panel"));
            for (int r = 0; r < 10; ++r)
            {
                auto* row = new YControl(panel, YString("row"));
                row->position = YPoint{0, r * 20};
                for (int l = 0; l < 9; ++l)
                {
                    auto* leaf = new Leaf(row, index++);
                    leaf->position = YPoint{l * 30, 0};
                }
            }
        }
    }
    // Runs before the style and root are destroyed, both of which the window still refers to.
    ~Tree() { delete window; }

    BenchStyle style;
    YControl root;
    YControl* window = nullptr;
};

// The yardstick: the same tree walked with one virtual call per control.
int64_t WalkOwnSizes(YControl* control)
{
    // Zeroed so that the sum is defined even if ComputeOwnSize leaves one of them unset.
    int32_t width = 0;
    int32_t height = 0;
    control->ComputeOwnSize(width, height);
    int64_t sum = width + height;
    for (YControl* child : control->GetChildren())
        sum += WalkOwnSizes(child);
    return sum;
}

void BM_ComputeSizes_1000Controls(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
    {
        tree.window->ComputeSizes();
        benchmark::DoNotOptimize(tree.window->minimalSize);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (tree.window->CountDescendants() + 1));
    int64_t sink = 0;
    const double ours = bench::TimedNanoseconds([&] { tree.window->ComputeSizes(); }, 50);
    const double walk = bench::TimedNanoseconds([&] { sink += WalkOwnSizes(tree.window); }, 50);
    // Keeps the sums in use, so the compiler can't drop the walk.
    benchmark::DoNotOptimize(sink);
    state.SetLabel(bench::RatioLabel(ours, walk, "a walk with one virtual call per control"));
}

} // namespace

BENCHMARK(BM_ComputeSizes_1000Controls)->Unit(benchmark::kMicrosecond);

} // namespace control_sizes_bench
