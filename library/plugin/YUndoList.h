#pragma once

#include "core/YArray.h"

#include <cstdint>

namespace corvale
{

// One step of a plug-in's undo history: a list of parameter values or a snapshot of the state.
class YUndoStep
{
public:
    enum Kind : int32_t
    {
        kSnapshot = 0,
        kParameterValues = 1,
    };

    explicit YUndoStep(int32_t stepKind) : kind(stepKind) {}
    virtual ~YUndoStep() = default;

    int32_t kind = kParameterValues;
};

// A plug-in's undo history: the steps, oldest first, and the position of the state the plug-in is
// in. GUI thread.
class YUndoList
{
public:
    int32_t GetCount() const noexcept { return steps.Count(); }
    int32_t GetPosition() const noexcept { return position; }
    bool IsUndoAvailable() const noexcept { return position >= 2 || (position == 1 && steps.Count() == 1); }
    bool IsRedoAvailable() const noexcept { return position < steps.Count(); }

    // Deletes every step (unless keep: the caller took them), empties the list and frees its
    // storage when asked.
    void Clear(bool keep, bool freeStorage);

protected:
    YObjectArray<YUndoStep> steps;
    int32_t position = 0;
};

} // namespace corvale
