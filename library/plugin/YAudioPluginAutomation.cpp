// Edits, automation and undo of YAudioPluginBase: the parts the table and the lifecycle use.

#include "plugin/YAudioPluginBase.h"

#include "core/YScopedLock.h"

namespace corvale
{

// Moves the records one by one from the queue's head to the free list's tail, so they keep their
// order and nothing is allocated or deleted. The parameter lock is held throughout, because both
// lists are in an inconsistent state between the steps.
void YAudioPluginBase::ClearQueuedAutomation()
{
    YScopedLock parameterHold(GetParameterLock());
    while (YQueuedAutomation* record = automationQueue.head)
    {
        automationQueue.head = record->next;
        record->previous = automationFreeList.tail;
        // Cleared only after the queue's head has moved on through this link; the record is the
        // free list's new end, and a stale link would lead back into the queue.
        record->next = nullptr;
        if (automationFreeList.tail != nullptr)
            automationFreeList.tail->next = record;
        else
            automationFreeList.head = record;
        automationFreeList.tail = record;
        ++automationFreeList.count;
    }
    // The loop leaves the head null but not the tail or the count, and the old tail now belongs to
    // the free list.
    automationQueue = YQueuedAutomationList();
    endOfBlockMarked = false;
}

// Takes no lock itself, so no other thread may be using either list while it runs.
void YAudioPluginBase::FreeAutomationRecords() noexcept
{
    for (YQueuedAutomationList* list : {&automationQueue, &automationFreeList})
    {
        while (YQueuedAutomation* record = list->head)
        {
            // The link is read before the record that holds it is deleted.
            list->head = record->next;
            delete record;
        }
        *list = YQueuedAutomationList();
    }
}

void YAudioPluginBase::NotifyParameterChanged(int32_t, double)
{
    // Nothing reaches a host or the undo history without a host interface.
}

void YAudioPluginBase::ResetUndoMark(int32_t, double) { currentUndoStep = nullptr; }

void YAudioPluginBase::OnParameterChanged(YParameterRecord& record)
{
    NotifyParameterChanged(record.index, record.parameter->GetNormalizedValue());
}

void YAudioPluginBase::OnParameterGesture(YParameterRecord&, const YParameterGesturePayload&) {}

void YAudioPluginBase::OnParameterAutomationRequested(YParameterRecord& record)
{
    // The qualified call bypasses overrides, unlike the virtual call in OnParameterChanged.
    YAudioPluginBase::NotifyParameterChanged(record.index, record.parameter->GetNormalizedValue());
}

void YAudioPluginBase::OnParameterEditRequested(YParameterRecord& record)
{
    // A record with a negative index is left alone; for others the parameter's current value is
    // applied again.
    if (record.index >= 0)
        record.parameter->ApplyNormalizedValue(record.parameter->GetNormalizedValue());
}

} // namespace corvale
