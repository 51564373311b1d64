// Edits, automation, gestures and the interpolation of YAudioPluginBase.

#include "plugin/YAudioPluginBase.h"
#include "plugin/YSleepInputs.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "platform/MonotonicClock.h"
#include "plugin/YAudioPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace corvale
{

namespace
{

// The interpolation's values go to the parameters of the table.
class YTableAutomationTarget final : public YAutomationTarget
{
public:
    explicit YTableAutomationTarget(YAudioPluginBase& plugin) : plugin(plugin) {}
    void ApplyAutomationValue(int32_t index, double value) override
    {
        YParameter* parameter = plugin.GetParameter(index);
        if (parameter == nullptr)
            return;
        // A processor set aside hears nothing until it is back: its latest value is kept for a
        // later block.
        if (parameter->Owner != nullptr && parameter->Owner != &plugin && parameter->Owner->IsSetAside())
            plugin.KeepValueForLater(index, value);
        else
            parameter->ApplyNormalizedValue(value);
    }

private:
    YAudioPluginBase& plugin;
};

} // namespace

std::atomic<bool>& GetContextClickModifierMode() noexcept
{
    static std::atomic<bool> mode{false};
    return mode;
}

// --- Queue and free list ---------------------------------------------------------------------------

void YAudioPluginBase::ClearQueuedAutomation(bool forgetHostChanges)
{
    YScopedLock parameterHold(GetParameterLock());
    automation.Clear();
    // A few spare records exist from here on and more are added off the audio thread as they
    // are taken, so queuing never allocates there; host changes kept for the old table mean
    // nothing to the new one. Kept over a set-up (they met its locks), they apply with the next
    // block.
    automation.Reserve(std::min(records.Count(), kAutomationRoomRecords));
    automationRoom.Prepare();
    automationReserved.store(records.Count() > 0, std::memory_order_relaxed);
    if (!forgetHostChanges)
        hostValues.Grow(records.Count());
    else if (hostValues.GetCount() != records.Count())
        hostValues.Resize(records.Count());
    else
        hostValues.TakeAll([](int32_t, double) {});
}

void YAudioPluginBase::ReleaseAutomationSpares() { automation.ReleaseSpares(); }

void YAudioPluginBase::ReserveAutomationSpares()
{
    if (automationReserved.load(std::memory_order_relaxed))
        automation.Reserve(std::min(records.Count(), kAutomationRoomRecords));
}

void YAudioPluginBase::DropQueuedAutomation(int32_t index)
{
    YScopedLock parameterHold(GetParameterLock());
    automation.Drop(index);
}

// --- Edits ----------------------------------------------------------------------------------------

void YAudioPluginBase::SetParameterEdited(int32_t position, int32_t index, double value)
{
    GuardedCall("YAudioPluginBase::SetParameterEdited", [&] {
        // The block loop already holds the parameter lock; its thread must not wait for it again.
        YScopedLock parameterHold(IsInBlockLoop() ? nullptr : &GetParameterLock());
        QueueEdit(position, index, value);
    });
}

void YAudioPluginBase::QueueEdit(int32_t position, int32_t index, double value)
{
    YParameter* parameter = GetParameter(index);
    if (parameter == nullptr)
        return;
    const double current = parameter->GetAppliedNormalizedValue();
    if (position < 1 || !sampleAccurateEvents || firstBlockPending)
    {
        if (std::fabs(current - value) >= kChangeThreshold)
            parameter->ApplyNormalizedValue(value);
        return;
    }
    GuardedCall("ScheduleAutomationEvent", [&] {
        const int32_t scaled =
            position == YAutomationQueue::kEndOfBlock ? position : position * eventPositionFactor + eventPositionOffset;
        // The audio thread takes spare records only; any other thread, or an offline render, may
        // make one.
        const bool audioThread =
            IsInBlockLoop() || lastBlockThread.load(std::memory_order_acquire) == std::this_thread::get_id();
        const bool mayAllocate = !audioThread || IsRenderingOffline();
        if (!automation.AddPoint(index, scaled, current, value, (parameter->Flags & YParameter::kSmoothed) != 0,
                                 mayAllocate))
        {
            // No spare record yet: the value applies at once, as a change without a position does.
            if (std::fabs(current - value) >= kChangeThreshold)
                parameter->ApplyNormalizedValue(value);
        }
        const int32_t spare = automation.GetSpareCount();
        if (spare < std::min(records.Count(), kAutomationRoomRecords) / 2)
        {
            const int32_t wanted = automation.GetRecordCount() - spare + kAutomationRoomRecords;
            if (wanted > automationRoomWanted.load(std::memory_order_relaxed))
                automationRoomWanted.store(wanted, std::memory_order_relaxed);
            automationRoom.Request();
        }
    });
}

void YAudioPluginBase::AddAutomationRoom()
{
    const int32_t missing = automationRoomWanted.load(std::memory_order_relaxed) - automation.GetRecordCount();
    if (missing > 0)
        automation.AddRoom(missing);
}

void YAudioPluginBase::SetParameterFromGUI(int32_t index, double value)
{
    // A host value still waiting for the next block is older than this edit: applied after it, it
    // would play while the host holds the edit.
    hostValues.Drop(index);
    const int64_t now = platform::GetMonotonicMilliseconds();
    const int64_t since = now - lastBlockMilliseconds.load(std::memory_order_acquire);
    // Inside the block loop (MIDI controllers, the arpeggiator's notes) the edit is always queued:
    // that path neither waits nor reaches the host from the audio thread.
    if (IsInBlockLoop() || (since < kAudioRunningMilliseconds && since > -kAudioRunningMilliseconds))
    {
        if (!IsInBlockLoop() && !IsRenderingOffline())
            PrepareForComingValue(index, value);
        SetParameterEdited(guiRampSamples, index, value);
        return;
    }
    // Applied under the parameter lock, as a queued edit, a host's change and the block apply: a
    // host thread may be applying a change of its own to the same parameter meanwhile.
    YScopedLock parameterHold(GetParameterLock());
    DropQueuedAutomation(index);
    if (YParameter* parameter = GetParameter(index))
        parameter->ApplyNormalizedValue(value);
}

void YAudioPluginBase::SetParameterFromHost(int32_t position, int32_t index, double value)
{
    GuardedCall("YAudioPluginBase::SetParameterFromHost", [&] {
        if (pluginInterface != nullptr && (index < 0 || index >= GetAutomatableCount()))
            return;
        // What the host held before is what the plug-in plays while a change kept below waits.
        const double played = hostValues.GetHeld(index, YHostValues::kNone);
        // The host holds its change from the moment it arrives, however the change then reaches
        // the parameter (at once, at its offset, with the next block or when its owner is back):
        // an edit that differs from it is news to the host, and the edit's undo step restores it.
        hostValues.Hold(index, value);
        // From another thread while blocks run, the change is kept for the next block, which
        // applies it under the locks it holds anyway: taking the processing lock here would make a
        // block that meets it pass its input through. An offline render waits for its locks, and
        // a host's own audio thread (changes at their offsets) applies them here. When no block
        // comes, the GUI tick applies it once the audio no longer counts as running
        // (ApplyKeptHostChangesWithoutBlocks).
        if (IsAudioRunningElsewhere())
        {
            if (!IsRenderingOffline())
                PrepareForComingValue(index, value);
            if (hostValues.Keep(index, value, played))
                return;
        }
        YTriedLock tableHold(tableLock, true);
        if (!tableHold.IsHeld())
        {
            hostValues.Keep(index, value, played);
            return;
        }
        YTriedLock processingHold(GetProcessingLock(), false);
        // Queuing needs the parameter lock as well; waiting for it is not allowed here.
        YTriedLock parameterHold(GetParameterLock(), true);
        if (!processingHold.IsHeld() || !parameterHold.IsHeld())
        {
            hostValues.Keep(index, value, played);
            return;
        }
        hostValues.Drop(index);
        ApplyHostChange(position, index, value);
    });
}

bool YAudioPluginBase::IsAudioRunningElsewhere() const
{
    const std::thread::id thread = lastBlockThread.load(std::memory_order_acquire);
    if (thread == std::thread::id() || thread == std::this_thread::get_id() || IsInBlockLoop() || IsRenderingOffline())
        return false;
    const int64_t since = platform::GetMonotonicMilliseconds() - lastBlockMilliseconds.load(std::memory_order_acquire);
    return since < kAudioRunningMilliseconds && since > -kAudioRunningMilliseconds;
}

YAudioPluginBase::YApplyingHostChange::YApplyingHostChange(YAudioPluginBase& plugin, int32_t index) noexcept
    : plugin(plugin), outerThread(plugin.applyingHostThread.load(std::memory_order_relaxed)),
      outerIndex(plugin.applyingHostIndex.load(std::memory_order_relaxed))
{
    plugin.applyingHostIndex.store(index, std::memory_order_relaxed);
    plugin.applyingHostThread.store(std::this_thread::get_id(), std::memory_order_release);
}

YAudioPluginBase::YApplyingHostChange::~YApplyingHostChange()
{
    plugin.applyingHostIndex.store(outerIndex, std::memory_order_relaxed);
    plugin.applyingHostThread.store(outerThread, std::memory_order_release);
}

void YAudioPluginBase::ApplyKeptHostChanges()
{
    if (!hostValues.HasKept())
        return;
    GuardedCall("YAudioPluginBase::ApplyKeptHostChanges", [&] {
        YScopedLock tableHold(tableLock);
        YScopedLock processingHold(GetProcessingLock());
        YScopedLock parameterHold(GetParameterLock());
        hostValues.TakeAll([this](int32_t index, double value) { ApplyHostChange(0, index, value); });
    });
}

bool YAudioPluginBase::ApplyKeptHostChangesWithoutBlocks()
{
    if (!hostValues.HasKept())
        return false;
    // While blocks run on another thread the next one applies them under the locks it holds.
    if (IsInBlockLoop() || IsAudioRunningElsewhere())
        return true;
    ApplyKeptHostChanges();
    return hostValues.HasKept();
}

void YAudioPluginBase::ApplyHostChange(int32_t position, int32_t index, double value)
{
    if (pluginInterface != nullptr && (index < 0 || index >= GetAutomatableCount()))
        return;
    YParameter* parameter = GetParameter(index);
    if (parameter == nullptr)
        return;
    if (records[index]->borrowed && parameter->Owner != this)
    {
        // The owner set aside takes it once it is back.
        if (parameter->Owner != nullptr && parameter->Owner->IsSetAside())
            hostValues.Keep(index, value);
        else if (auto* owner = dynamic_cast<YAudioPluginBase*>(parameter->Owner))
            owner->SetParameterFromHost(position, int32_t(parameter->Index), value);
        return;
    }
    // The change is the host's own: applied, it is no news to the host, and a newer change the
    // host made meanwhile stays kept for the next block.
    const YApplyingHostChange applying(*this, index);
    if (!parameter->SetNormalizedValue(value))
        return;
    // A sleeping plug-in's meters may follow the parameter.
    NoteSleepInputChanged();
    if (!IsInBlockLoop() && !IsRenderingOffline())
        PrepareForComingValue(index, value);
    if ((parameter->Flags & YParameter::kImmediate) == 0 && !notProcessedSinceSetup)
    {
        QueueEdit(position, index, value);
        return;
    }
    parameter->ApplyNormalizedValue(parameter->GetNormalizedValue());
    parameter->PostChangedLater();
}

// --- Changes inside the plug-in ------------------------------------------------------------------

void YAudioPluginBase::NotifyParameterChanged(int32_t index, double value)
{
    if (pluginInterface == nullptr || sendingCounter.load(std::memory_order_acquire) >= 1)
        return;
    if (index < 0 || index >= records.Count() || IsApplyingHostChange(index))
        return;
    const double known = hostValues.GetHeld(index);
    if (!(std::fabs(value - known) >= kChangeThreshold))
    {
        // No news to the host, but a change it kept may not play yet.
        RecordEditToKeptValue(index, value);
        return;
    }
    // The plug-in's own change is newer than a host change still waiting for the next block:
    // the host is told this one, and the plug-in plays it.
    hostValues.Drop(index);
    if (IsInBlockLoop())
    {
        // The audio thread neither talks to the host nor records undo steps: the GUI tick does.
        audioThreadEdits.Push({index, value, known});
        hostValues.Hold(index, value);
        return;
    }
    if (index < GetAutomatableCount())
        pluginInterface->SendAutomation(index, value);
    UndoStore(index, known);
    hostValues.Hold(index, value);
}

void YAudioPluginBase::RecordEditToKeptValue(int32_t index, double value)
{
    // The audio thread records no undo steps; its edits take the kept changes at the block's start.
    if (IsInBlockLoop())
        return;
    double kept = 0.0;
    double played = YHostValues::kNone;
    if (!hostValues.Peek(index, kept, &played) || std::fabs(kept - value) >= kChangeThreshold)
        return;
    // The edit reaches the value the host holds while the plug-in still plays the one before: what
    // plays changes, so the edit has its undo step, which goes back to what played. The kept change
    // has nothing left to bring.
    hostValues.Drop(index);
    if (std::fabs(played - value) >= kChangeThreshold)
        UndoStore(index, played);
}

void YAudioPluginBase::RelayAudioThreadEdits()
{
    // The last value relayed for each parameter. A host change or an editor edit that came after
    // an edit of the audio thread, or an edit the full ring dropped, leaves the value the host
    // knows elsewhere: the host is then told that value, which the plug-in plays, last.
    std::vector<std::pair<int32_t, double>> relayed;
    const bool lost = audioThreadEdits.Drain([this, &relayed](const YAudioThreadEditQueue::Edit& edit) {
        if (pluginInterface != nullptr && edit.index < GetAutomatableCount())
        {
            pluginInterface->SendAutomation(edit.index, edit.value);
            const auto same = [&edit](const std::pair<int32_t, double>& entry) { return entry.first == edit.index; };
            const auto entry = std::find_if(relayed.begin(), relayed.end(), same);
            if (entry != relayed.end())
                entry->second = edit.value;
            else
                relayed.emplace_back(edit.index, edit.value);
        }
        UndoStore(edit.index, edit.oldValue);
    });
    for (const auto& [index, value] : relayed)
    {
        if (pluginInterface == nullptr || index >= records.Count())
            continue;
        const double known = hostValues.GetHeld(index);
        if (std::fabs(known - value) >= kChangeThreshold)
            pluginInterface->SendAutomation(index, known);
    }
    // Changes that found the ring full still reach the host.
    if (lost)
        SendAllAutomation();
}

void YAudioPluginBase::SendAllAutomation()
{
    GuardedCall("YAudioPluginInterface::SendAllAutomation", [&] {
        YSendingHold sending(*this);
        const int32_t count = std::min(GetAutomatableCount(), records.Count());
        for (int32_t index = 0; index < count; ++index)
        {
            YParameterRecord& record = *records[index];
            if (pluginInterface == nullptr)
            {
                record.parameter->AutomationRequested.ExecuteImmediately({nullptr, record.parameter, 0});
                continue;
            }
            const double value = record.parameter->GetNormalizedValue();
            if ((record.parameter->Flags & YParameter::kSentWithAll) != 0 &&
                std::fabs(value - hostValues.GetHeld(index)) >= kChangeThreshold)
            {
                pluginInterface->UpdateParameterValue(index, value);
                hostValues.Hold(index, value);
                // A host change that came during the change sent here is older than the value the
                // host was told now.
                hostValues.Drop(index);
            }
        }
        if (pluginInterface != nullptr)
            pluginInterface->EndAllTouches();
    });
}

void YAudioPluginBase::RecordValuesAsHeld()
{
    for (int32_t index = 0; index < records.Count(); ++index)
    {
        // A host change waiting for the next block came after the values were taken: the host
        // holds that one.
        double kept = 0.0;
        if (!hostValues.Peek(index, kept))
            hostValues.Hold(index, records[index]->parameter->GetNormalizedValue());
    }
}

void YAudioPluginBase::ResetUndoMark(int32_t, double) { currentUndoStep = nullptr; }

// --- Gestures --------------------------------------------------------------------------------------

void YAudioPluginBase::TouchAutomation(int32_t index, YParameterGesture& gesture)
{
    GuardedCall("YAudioPluginBase::Parameter::TouchAutomation", [&] {
        if (pluginInterface != nullptr)
            pluginInterface->TouchAutomation(index, gesture);
        const YParameter* parameter = GetParameter(index);
        const double value = parameter != nullptr ? parameter->GetNormalizedValue() : 0.0;
        switch (gesture.type)
        {
        case YParameterGesture::kPress:
            FireParameterChanged(index, value);
            break;
        case YParameterGesture::kRelease:
            ResetUndoMark(index, value);
            break;
        case YParameterGesture::kContextRequest:
        {
            const bool modifierHeld = (gesture.modifiers & YParameterGesture::kContextModifiers) != 0;
            if (modifierHeld == GetContextClickModifierMode().load(std::memory_order_relaxed) &&
                ShowParameterMenu(index, gesture.target) != 0)
                gesture.type = YParameterGesture::kHandled;
            break;
        }
        default:
            break;
        }
    });
}

// --- Record handlers -------------------------------------------------------------------------------

void YAudioPluginBase::OnParameterChanged(YParameterRecord& record)
{
    NotifyParameterChanged(record.index, record.parameter->GetNormalizedValue());
}

void YAudioPluginBase::OnParameterGesture(YParameterRecord& record, const YParameterGesturePayload& payload)
{
    YParameterGesture gesture;
    gesture.type = static_cast<int32_t>(payload.gesture);
    TouchAutomation(record.index, gesture);
}

void YAudioPluginBase::OnParameterAutomationRequested(YParameterRecord& record)
{
    YAudioPluginBase::NotifyParameterChanged(record.index, record.parameter->GetNormalizedValue());
}

void YAudioPluginBase::OnParameterEditRequested(YParameterRecord& record)
{
    const double value = record.parameter->GetNormalizedValue();
    // Before the edit drops a kept host change it reaches (its change notice comes after).
    if (pluginInterface != nullptr && sendingCounter.load(std::memory_order_acquire) < 1)
        RecordEditToKeptValue(record.index, value);
    SetParameterFromGUI(record.index, value);
}

// --- MIDI queue ------------------------------------------------------------------------------------

void YAudioPluginBase::ScheduleMIDIEvent(int32_t position, const uint8_t (&message)[4])
{
    GuardedCall("ScheduleMIDIEvent", [&] {
        if (midiQueueingDisabled != 0)
            return;
        if (midiThru && midiOutputSink != nullptr)
            midiOutputSink->SendMIDIEvent(position, message);
        const bool onBlockThread = lastBlockThread.load(std::memory_order_acquire) == std::this_thread::get_id();
        YLockable& lock = GetParameterLock();
        if (!lock.Lock(false, true, false))
        {
            // A set-up holding the lock empties the queue anyway.
            if (onBlockThread)
                return;
            lock.Lock(true, true, false);
        }
        midiQueue.Add(position * eventPositionFactor + eventPositionOffset, message);
        lock.Unlock(true);
    });
}

// --- Block timing ----------------------------------------------------------------------------------

int64_t YAudioPluginBase::ReadBlockClock() noexcept { return platform::GetMonotonicMilliseconds(); }

void YAudioPluginBase::SetEventTiming(double processingRate, int32_t positionFactor, int32_t positionOffset)
{
    guiRampSamples = static_cast<int32_t>(0.02 * processingRate);
    eventPositionFactor = positionFactor;
    eventPositionOffset = positionOffset;
}

void YAudioPluginBase::MarkSetupForEvents()
{
    firstBlockPending = true;
    notProcessedSinceSetup = true;
}

// --- Interpolation ---------------------------------------------------------------------------------

int32_t YAudioPluginBase::InterpolationPrepare(int32_t n, int32_t& subBlockLimit, int32_t modulationStep,
                                               int64_t runningPosition, bool busy)
{
    return GuardedCall("YAudioPluginBase::InterpolationPrepare", std::min(n, subBlockLimit), [&] {
        const std::thread::id self = std::this_thread::get_id();
        blockThread.store(self, std::memory_order_release);
        lastBlockThread.store(self, std::memory_order_release);
        hostValues.TakeAll([this](int32_t index, double value) { ApplyHostChange(0, index, value); });
        const bool jump = (stateBitsC.load(std::memory_order_relaxed) & kJumpOnNextBlock) != 0;
        if (jump)
            stateBitsC.fetch_and(uint8_t(~kJumpOnNextBlock), std::memory_order_relaxed);
        YTableAutomationTarget target(*this);
        return automation.Prepare(target, n, subBlockLimit, modulationStep, jump, runningPosition, busy);
    });
}

int32_t YAudioPluginBase::InterpolationProcess(int32_t length, int32_t limit)
{
    return GuardedCall("YAudioPluginBase::InterpolationProcess", limit, [&] {
        YTableAutomationTarget target(*this);
        return automation.Process(target, length, limit);
    });
}

void YAudioPluginBase::InterpolationFinish()
{
    GuardedCall("YAudioPluginBase::InterpolationFinish", [&] {
        YTableAutomationTarget target(*this);
        automation.Finish(target);
    });
    blockThread.store(std::thread::id(), std::memory_order_release);
}

} // namespace corvale
