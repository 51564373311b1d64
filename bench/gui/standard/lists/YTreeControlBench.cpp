/*
 * Times a tree control rebuilding its rows against a bare depth-first walk over the same nodes.
 * The forest is built once and stays unchanged, so each rebuild does the same work. The ratio
 * tells what the control adds to visiting the nodes.
 */
#include "gui/standard/lists/YTreeControl.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tree_control_bench
{

using namespace corvale;

namespace
{

// A tree control over 100 open branches of 99 leaves under an open root: 10,000 nodes.
struct Forest
{
    Forest()
    {
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
        tree = new YTreeControl(window, YString("tree"));
        tree->fixedItemHeight = 16;
        tree->size = YSize{300, 400};
        tree->clientRect = YRect{0, 0, 299, 399};
        YTreeNode* top = tree->CreateRoot();
        for (int32_t b = 0; b < 100; ++b)
        {
            YTreeNode* branch = top->AddChild(new YTreeNode());
            for (int32_t l = 0; l < 99; ++l)
                branch->AddChild(new YTreeNode());
        }
        // One root plus 100 branches, each counted with its 99 leaves, makes 10,001.
        nodes = 1 + 100 * 100;
    }
    // Runs before the members are destroyed, so the window goes while its parent and its style
    // still exist.
    ~Forest() { delete window; }

    bench::YBenchStyle style;
    YControl root;
    YControl* window = nullptr;
    YTreeControl* tree = nullptr;
    int64_t nodes = 0;
};

// The yardstick: a plain depth-first walk that only collects the open nodes.
void WalkOpenNodes(YTreeNode* start, std::vector<YTreeNode*>& out, std::vector<YTreeNode*>& stack)
{
    // Clearing keeps the capacity, so the space reserved by the caller serves every repeat.
    out.clear();
    stack.clear();
    stack.push_back(start);
    while (!stack.empty())
    {
        YTreeNode* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        // A closed node is listed itself, but nothing below it is.
        if (!node->IsOpen())
            continue;
        // Pushed last to first, because the stack hands back the newest: with children A, B, C the
        // next one popped is A, which gives the order from top to bottom.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

void BM_TreeRebuildRows_10000Nodes(benchmark::State& state)
{
    Forest forest;
    for (auto _ : state)
    {
        forest.tree->RebuildRows();
        benchmark::DoNotOptimize(forest.tree->GetRowCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * forest.nodes);
    std::vector<YTreeNode*> rows;
    std::vector<YTreeNode*> stack;
    // Reserved up front so that no allocation for growth falls into the walk's time. The rows need
    // all 10,001 places; the stack peaks at 198, with 99 branches waiting and 99 leaves of the
    // first.
    rows.reserve(size_t(forest.nodes));
    stack.reserve(size_t(forest.nodes));
    const double ours = bench::TimedNanoseconds([&] { forest.tree->RebuildRows(); }, 50);
    const double walk = bench::TimedNanoseconds([&] { WalkOpenNodes(forest.tree->GetRoot(), rows, stack); }, 50);
    benchmark::DoNotOptimize(rows.data());
    state.SetLabel(bench::RatioLabel(ours, walk, "a plain depth-first walk"));
}

} // namespace

BENCHMARK(BM_TreeRebuildRows_10000Nodes)->Unit(benchmark::kMicrosecond);

} // namespace tree_control_bench
