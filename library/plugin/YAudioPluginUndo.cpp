// The undo history of YAudioPluginBase: recording parameter edits and snapshots, undo and redo.

#include "plugin/YAudioPluginBase.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "platform/MonotonicClock.h"
#include "plugin/YAudioPluginInterface.h"

#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

// Raises a counter for a scope.
class YCounterHold
{
public:
    // Raises the counter at once; the acquire loads in the recording methods then see it for as
    // long as this object lives.
    explicit YCounterHold(std::atomic<int32_t>& counter) : counter(counter) { counter.fetch_add(1, std::memory_order_acq_rel); }
    ~YCounterHold() { counter.fetch_sub(1, std::memory_order_acq_rel); }
    // A copy would lower the counter a second time on destruction and end the suppression early.
    YCounterHold(const YCounterHold&) = delete;
    YCounterHold& operator=(const YCounterHold&) = delete;

private:
    // Held by reference, so the counter must outlive the hold.
    std::atomic<int32_t>& counter;
};

} // namespace

void YAudioPluginBase::SetUndoButtons(YParameterControl* undo, YParameterControl* redo)
{
    undoButton = undo;
    redoButton = redo;
    // Newly attached buttons show the present history at once, without waiting for the next edit.
    UpdateUndoButtons();
}

void YAudioPluginBase::ClearUndoHistory()
{
    undoHistory.Clear(false, true);
    // This points into a step the history owned, so it must not survive the clearing.
    currentUndoStep = nullptr;
    lastUndoStoreMilliseconds = 0;
    UpdateUndoButtons();
}

// Records the value a parameter had before an edit. Calls close together share one step: a
// parameter already in it adds nothing, so its oldest value stays, and another parameter joins
// only within the shorter group time. A drag of parameter 5 from 0.2 through 0.3 to 0.6 thus
// leaves one entry, 0.2.
void YAudioPluginBase::UndoStore(int32_t index, double oldValue)
{
    GuardedCall("YAudioPluginBase::UndoStore", [&] {
        // Either counter, the plug-in's own or the process-wide one, stops recording;
        // ApplyUndoStep raises both, so restoring a step does not record new ones.
        if (undoSuppression.load(std::memory_order_acquire) >= 1 ||
            GetProcessUndoSuppression().load(std::memory_order_acquire) >= 1)
            return;
        const int64_t now = platform::GetMonotonicMilliseconds();
        bool newStep = true;
        if (currentUndoStep != nullptr && now < lastUndoStoreMilliseconds + kUndoStepMilliseconds)
        {
            const bool inStep = currentUndoStep->FindValue(index) != nullptr;
            // A parameter already in the step never opens a new one here, whereas one not yet in
            // it does once the group time has passed since the last call.
            newStep = !inStep && now >= lastUndoStoreMilliseconds + kUndoGroupMilliseconds;
            if (!inStep && !newStep)
                currentUndoStep->AddValue(index, oldValue);
        }
        if (newStep)
        {
            auto step = std::make_unique<YUndoStep>(YUndoStep::kParameterValues);
            step->selection = GetUndoSelection();
            const int32_t position = undoHistory.GetPosition();
            bool oldValueUsed = false;
            // Example: the previous step holds 0.2 for parameter 3, which now stands at 0.7, and
            // parameter 5 is edited from 0.4. The new step then holds 0.7 for parameter 3 and 0.4
            // for parameter 5, provided the move of 0.5 reaches kUndoThreshold.
            if (undoHistory.IsUndoAvailable() && position >= 1 &&
                undoHistory.GetStep(position - 1).kind == YUndoStep::kParameterValues)
            {
                // The values the previous step's parameters reached make a redo back here complete.
                for (const YUndoStep::YValue& entry : undoHistory.GetStep(position - 1).values)
                {
                    // For the edited parameter the caller's old value counts, not the present one,
                    // and the flag keeps it from being entered twice.
                    if (entry.index == index)
                    {
                        step->AddValue(index, oldValue);
                        oldValueUsed = true;
                    }
                    else if (const YParameter* parameter = GetParameter(entry.index))
                    {
                        const double reached = parameter->GetNormalizedValue();
                        if (std::fabs(reached - entry.value) >= kUndoThreshold)
                            step->AddValue(entry.index, reached);
                    }
                }
            }
            if (!oldValueUsed)
                step->AddValue(index, oldValue);
            // Taken before the move empties the pointer; the history owns the step from then on.
            YUndoStep* added = step.get();
            undoHistory.Push(std::move(step), false, kMaxUndoSteps);
            currentUndoStep = added;
        }
        // Renewed even when nothing was added, so a long drag stays one step while its calls keep
        // coming within kUndoStepMilliseconds of each other.
        lastUndoStoreMilliseconds = now;
        UpdateUndoButtons();
    });
}

// Records the whole state as a document, through the same Store that ApplyUndoStep later uses to
// load it.
void YAudioPluginBase::UndoStoreSettings(bool force)
{
    GuardedCall("YAudioPluginBase::UndoStoreSettings", [&] {
        if (undoSuppression.load(std::memory_order_acquire) >= 1 ||
            GetProcessUndoSuppression().load(std::memory_order_acquire) >= 1)
            return;
        auto step = std::make_unique<YUndoStep>(YUndoStep::kSnapshot);
        YStoreContext context(YStoreContext::kStoring, &step->document);
        Store(context);
        undoHistory.Push(std::move(step), !force, kMaxUndoSteps);
        // A snapshot takes no single values, so the next parameter edit has to open a step of its
        // own.
        currentUndoStep = nullptr;
        lastUndoStoreMilliseconds = 0;
        UpdateUndoButtons();
        RecordValuesAsHeld();
    });
}

// Closes the running step without touching the history: the next UndoStore opens a new one however
// soon it comes.
void YAudioPluginBase::EndUndoStep() noexcept
{
    currentUndoStep = nullptr;
    lastUndoStoreMilliseconds = 0;
}

// Records the present values of several parameters as one step, so it has to run before they are
// changed. UndoStore calls that follow shortly for the same indices find them in this step and add
// nothing.
void YAudioPluginBase::UndoStoreValues(const std::vector<int32_t>& indices)
{
    GuardedCall("YAudioPluginBase::UndoStoreValues", [&] {
        if (undoSuppression.load(std::memory_order_acquire) >= 1 ||
            GetProcessUndoSuppression().load(std::memory_order_acquire) >= 1)
            return;
        auto step = std::make_unique<YUndoStep>(YUndoStep::kParameterValues);
        step->selection = GetUndoSelection();
        for (const int32_t index : indices)
        {
            if (const YParameter* parameter = GetParameter(index))
                step->AddValue(index, parameter->GetNormalizedValue());
        }
        YUndoStep* added = step.get();
        undoHistory.Push(std::move(step), false, kMaxUndoSteps);
        currentUndoStep = added;
        lastUndoStoreMilliseconds = platform::GetMonotonicMilliseconds();
        UpdateUndoButtons();
    });
}

void YAudioPluginBase::ApplyUndoStep(YUndoStep& step)
{
    if (undoSuppression.load(std::memory_order_acquire) >= 1 ||
        GetProcessUndoSuppression().load(std::memory_order_acquire) >= 1)
        return;
    // Raised only after the check above, which would otherwise see this call's own holds; both are
    // lowered on every way out, including the snapshot's early return and an exception.
    YCounterHold processHold(GetProcessUndoSuppression());
    YCounterHold pluginHold(undoSuppression);
    if (step.kind == YUndoStep::kSnapshot)
    {
        step.document.DocumentFlags |= YStoreContext::kPresetMark;
        {
            YScopedLock tableHold(GetLeadingTableLock());
            YScopedLock processingHold(GetProcessingLock());
            YScopedLock parameterHold(GetParameterLock());
            // Without kStoring the same Store call reads the document back into the plug-in.
            YStoreContext context(0, &step.document);
            Store(context);
            RefreshEditor();
        }
        // The host holds what the snapshot brought back.
        SendAllAutomation();
        return;
    }
    for (const YUndoStep::YValue& entry : step.values)
    {
        // An index without a parameter in the present table is skipped, and the rest of the step
        // still applies.
        YParameter* parameter = GetParameter(entry.index);
        if (parameter == nullptr)
            continue;
        hostValues.Hold(entry.index, entry.value);
        // Sent below, the step is newer than a host change waiting for the next block.
        hostValues.Drop(entry.index);
        {
            // Written under the parameter lock, as an editor's edit, a host's change and the block
            // write it: a block that meets the lock waits for it briefly, and plays on.
            YScopedLock parameterHold(GetParameterLock());
            if (parameter->SetNormalizedValue(entry.value))
                parameter->ApplyNormalizedValue(entry.value);
        }
        // Sent after the parameter lock is given back, so the call to the host does not run under
        // it.
        if (pluginInterface != nullptr)
            pluginInterface->SendAutomation(entry.index, entry.value);
    }
    // A negative selection means there is none to restore.
    if (step.selection >= 0)
        ApplyUndoSelection(step.selection);
}

void YAudioPluginBase::Undo()
{
    GuardedCall("YAudioPluginBase::Undo", [&] {
        if (!undoHistory.IsUndoAvailable())
            return;
        // The present state recorded below, and the step's values, start from what the host holds.
        ApplyKeptHostChanges();
        const int32_t position = undoHistory.GetPosition();
        // Further back in the history the later steps already hold what redo needs, so nothing is
        // recorded.
        if (position == undoHistory.GetCount())
        {
            // At the newest step the present state is recorded first, so that redo comes back.
            const YUndoStep& newest = undoHistory.GetStep(position - 1);
            if (newest.kind == YUndoStep::kSnapshot)
            {
                UndoStoreSettings(true);
            }
            else
            {
                // Only the parameters of the newest step are recorded: if it holds 0.2 for
                // parameter 5, now at 0.8, this step holds 0.8 and the undo brings back 0.2.
                auto present = std::make_unique<YUndoStep>(YUndoStep::kParameterValues);
                present->selection = GetUndoSelection();
                for (const YUndoStep::YValue& entry : newest.values)
                {
                    const YParameter* parameter = GetParameter(entry.index);
                    // A missing parameter gets 0.0 as a filler, which ApplyUndoStep skips if the
                    // parameter is still missing then.
                    present->AddValue(entry.index, parameter != nullptr ? parameter->GetNormalizedValue() : 0.0);
                }
                undoHistory.Push(std::move(present), true, kMaxUndoSteps);
            }
        }
        ApplyUndoStep(undoHistory.StepBack());
        // An edit right after the undo must open its own step, not join one recorded before it.
        currentUndoStep = nullptr;
        lastUndoStoreMilliseconds = 0;
        UpdateUndoButtons();
    });
}

// Records nothing itself: it relies on the state Undo stored when it left the newest step.
void YAudioPluginBase::Redo()
{
    GuardedCall("YAudioPluginBase::Redo", [&] {
        if (!undoHistory.IsRedoAvailable())
            return;
        ApplyKeptHostChanges();
        ApplyUndoStep(undoHistory.StepForward());
        currentUndoStep = nullptr;
        lastUndoStoreMilliseconds = 0;
        UpdateUndoButtons();
    });
}

} // namespace corvale
