/*
 * Keeps the steps and the position in agreement through each change, so that the position stays
 * between 0 and the count. Recording cuts the list first, then adds and enforces the limit; undo
 * and redo only move the position and hand out references that hold until the step is removed.
 */
#include "plugin/undo/YUndoList.h"

#include "core/YException.h"
#include "io/xml/YXMLNodeCompare.h"

#include <algorithm>

namespace corvale
{

bool YUndoList::Push(std::unique_ptr<YUndoStep> step, bool mergeEqualSnapshots, int32_t maximumCount)
{
    // With five steps and position 3 this keeps steps 0 and 1, and the new step takes index 2. The
    // cut comes before the comparison, so it stands even when the snapshot is then dropped.
    if (position != GetCount())
        Truncate(std::max(position - 1, 0));
    if (mergeEqualSnapshots && !steps.empty() && step->kind == YUndoStep::kSnapshot &&
        steps.back()->kind == YUndoStep::kSnapshot && CompareXMLNodes(step->document, steps.back()->document) == 0)
    {
        position = GetCount();
        return false;
    }
    steps.push_back(std::move(step));
    // A limit below 1 counts as 1, so the step just added stays.
    while (GetCount() > std::max(maximumCount, 1))
        RemoveAt(0, false);
    position = GetCount();
    return true;
}

YUndoStep& YUndoList::StepBack()
{
    if (!IsUndoAvailable())
        throw YException(YString::Literal("Undo is not available."));
    --position;
    // With one step the position goes to 0 and that step is the one to apply.
    return *steps[static_cast<size_t>(std::max(position - 1, 0))];
}

YUndoStep& YUndoList::StepForward()
{
    if (!IsRedoAvailable())
        throw YException(YString::Literal("Redo is not available."));
    return *steps[static_cast<size_t>(position++)];
}

std::unique_ptr<YUndoStep> YUndoList::RemoveAt(int32_t index, bool shrink)
{
    if (index < 0 || index >= GetCount())
        throw YException(YString::Literal("Index out of range."), kErrorInvalidArgument);
    std::unique_ptr<YUndoStep> step = std::move(steps[static_cast<size_t>(index)]);
    steps.erase(steps.begin() + index);
    if (index < position)
        --position;
    if (shrink)
        steps.shrink_to_fit();
    return step;
}

void YUndoList::Truncate(int32_t from)
{
    from = std::clamp(from, 0, GetCount());
    steps.erase(steps.begin() + from, steps.end());
    position = std::min(position, GetCount());
}

void YUndoList::Clear(bool keep, bool freeStorage)
{
    // Released steps are not deleted by the clear below; the caller must already own them.
    if (keep)
        for (std::unique_ptr<YUndoStep>& step : steps)
            (void)step.release();
    steps.clear();
    if (freeStorage)
        steps.shrink_to_fit();
    position = 0;
}

} // namespace corvale
