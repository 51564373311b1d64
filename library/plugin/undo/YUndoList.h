#pragma once

#include "plugin/undo/YUndoStep.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// A plug-in's undo history: owned steps, oldest first, and a position. The step at position - 1
// describes the state the plug-in is in after an undo or redo; after a new step the position is
// the count. Takes no lock: used by the thread that records or undoes.
class YUndoList
{
public:
    // Adds a step after cutting off every step from the one that describes the current state on
    // (when an undo left the position below the count). With mergeEqualSnapshots a snapshot equal
    // to the newest step, itself a snapshot, is dropped instead and the answer is false. The
    // oldest steps fall off while more than maximumCount remain.
    bool Push(std::unique_ptr<YUndoStep> step, bool mergeEqualSnapshots, int32_t maximumCount);

    // Moves back and answers the step to apply; raises "Undo is not available." without one.
    YUndoStep& StepBack();
    // Answers the step to apply and moves forward; raises "Redo is not available." without one.
    YUndoStep& StepForward();

    // Takes the step out of the list and hands it to the caller, who keeps it or lets it go;
    // shrink frees spare storage. Raises "Index out of range." for an index outside the list.
    std::unique_ptr<YUndoStep> RemoveAt(int32_t index, bool shrink);
    // Deletes the steps from index from on.
    void Truncate(int32_t from);
    // Deletes every step (unless keep: the caller took them over), empties the list and, with
    // freeStorage, gives back its storage.
    void Clear(bool keep, bool freeStorage);

    bool IsUndoAvailable() const { return position >= 2 || (position == 1 && GetCount() == 1); }
    bool IsRedoAvailable() const { return position < GetCount(); }
    int32_t GetCount() const { return static_cast<int32_t>(steps.size()); }
    int32_t GetPosition() const { return position; }
    YUndoStep& GetStep(int32_t index) { return *steps.at(static_cast<size_t>(index)); }
    const YUndoStep& GetStep(int32_t index) const { return *steps.at(static_cast<size_t>(index)); }

private:
    std::vector<std::unique_ptr<YUndoStep>> steps;
    int32_t position = 0;
};

} // namespace corvale
