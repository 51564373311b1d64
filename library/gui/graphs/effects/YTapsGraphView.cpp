/*
 * Keeps one taps graph item in at most one graph editor at a time and passes range and repaint
 * requests on to that editor. Attach moves the item between editors; both requests do nothing
 * unless the item's own editor pointer agrees with the attached one.
 */
#include "gui/graphs/effects/YTapsGraphView.h"

#include "gui/graphs/YGraphEditor.h"

namespace corvale
{

YTapsGraphView::YTapsGraphView(YTapPoint* points, int32_t count, int32_t radius)
{
    graph.SetPoints(points, count);
    graph.baseHandleRadius = radius;
    graph.handleRadius = radius;
}

YTapsGraphView::~YTapsGraphView()
{
    // The editor must let go of the member graph before that graph is destroyed.
    Attach(nullptr);
}

void YTapsGraphView::Attach(YGraphEditor* editor)
{
    if (editor == attached)
        return;
    if (attached != nullptr)
        attached->RemoveGraph(&graph);
    attached = editor;
    if (attached != nullptr)
        attached->AddGraph(&graph, true);
}

void YTapsGraphView::SetTimeRange(double seconds)
{
    if (attached == nullptr || graph.editor != attached)
        return;
    attached->rangeX[0] = 0.0;
    attached->rangeX[1] = seconds;
    attached->Invalidate();
}

void YTapsGraphView::Invalidate()
{
    if (attached != nullptr && graph.editor == attached)
        attached->InvalidateGraph(&graph);
}

YTapsGraphDisplay* YTapsGraphView::Create(YTapPoint* points, int32_t count, int32_t radius)
{
    return new YTapsGraphView(points, count, radius);
}

void InstallTapsGraphViewFactory() noexcept
{
    SetTapsGraphDisplayFactory(&YTapsGraphView::Create);
}

} // namespace corvale
