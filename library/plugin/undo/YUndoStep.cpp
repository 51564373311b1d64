/*
 * Builds a step around an "Undo" root and scans its values in order, the first duplicate winning.
 */
#include "plugin/undo/YUndoStep.h"

namespace corvale
{

YUndoStep::YUndoStep(int32_t kind) : kind(kind), document(YTextRef("Undo")) {}

const YUndoStep::YValue* YUndoStep::FindValue(int32_t index) const
{
    for (const YValue& entry : values)
        if (entry.index == index)
            return &entry;
    return nullptr;
}

} // namespace corvale
