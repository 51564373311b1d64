/*
 * Moves automated parameters along queued polylines, one sub-block at a time. AddPoint fills a
 * doubly linked list of records; the block loop then calls Prepare once, Process after a sub-block
 * and Finish at the end, and these pass the values to the target. Prepare and Process limit the
 * sub-block length so that it ends no later than the next point or grid line. gridStep and
 * gridPosition carry the grid from Prepare to the later calls. A record sits in at most one list
 * at a time (queued, free or set aside), and finished ones return to the free list for reuse.
 */
#include "plugin/automation/YAutomationQueue.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

// Reads points 0 and 1 only, so Process has to discard passed points first. Points {-10, 0.2} and
// {30, 0.6} asked at 0 give t = 10, span = 40 and 0.2 + 10 * 0.4 / 40 = 0.3.
double YQueuedAutomation::ValueAt(int32_t at) const
{
    if (positions[0] >= at + 1)
        return values[0];
    // Subtracted as doubles, since a negative position and a far one could overflow int32_t.
    const double span = double(positions[1]) - double(positions[0]);
    // Passed records leave before this is asked; a zero span only means the second point is due.
    double value = values[1];
    if (span > 0.0)
    {
        // The cap holds values[1] past point 1 instead of extrapolating.
        const double t = std::min(double(at) - double(positions[0]), span);
        value = values[0] + t * (values[1] - values[0]) / span;
    }
    if (value >= 1.0)
        return 1.0;
    // NaN fails both comparisons, so it needs a test of its own and ends as 0.
    if (value <= 0.0 || std::isnan(value))
        return 0.0;
    return value;
}

// The three lists are freed without a lock, so no other thread may still be using the queue.
YAutomationQueue::~YAutomationQueue()
{
    DeleteList(queueHead);
    DeleteList(freeHead);
    DeleteList(addedRoom.exchange(nullptr, std::memory_order_acquire));
}

void YAutomationQueue::DeleteList(YQueuedAutomation* head)
{
    while (head != nullptr)
    {
        YQueuedAutomation* next = head->next;
        delete head;
        head = next;
    }
}

YQueuedAutomation* YAutomationQueue::MakeRecord()
{
    auto* record = new YQueuedAutomation;
    recordCount.fetch_add(1, std::memory_order_acq_rel);
    return record;
}

void YAutomationQueue::AddRoom(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        YQueuedAutomation* record = MakeRecord();
        record->previous = nullptr;
        record->next = addedRoom.load(std::memory_order_relaxed);
        // A failed exchange writes the current head into record->next, so the empty loop retries
        // with the right link. Release pairs with the acquire in TakeAddedRoom, which then sees
        // the record complete.
        while (!addedRoom.compare_exchange_weak(record->next, record, std::memory_order_release,
                                                std::memory_order_relaxed))
        {
        }
        addedCount.fetch_add(1, std::memory_order_acq_rel);
    }
}

void YAutomationQueue::TakeAddedRoom() noexcept
{
    // The whole list at once: its records belong to this side from here on.
    YQueuedAutomation* record = addedRoom.exchange(nullptr, std::memory_order_acquire);
    while (record != nullptr)
    {
        // Read first, because PushFreeBack overwrites the link.
        YQueuedAutomation* next = record->next;
        PushFreeBack(record);
        addedCount.fetch_sub(1, std::memory_order_acq_rel);
        record = next;
    }
}

void YAutomationQueue::Reserve(int32_t records)
{
    // Brought in first so that freeCount includes these records and fewer are allocated.
    TakeAddedRoom();
    while (queueCount + freeCount < records)
        PushFreeBack(MakeRecord());
}

void YAutomationQueue::ReleaseSpares()
{
    TakeAddedRoom();
    recordCount.fetch_sub(freeCount, std::memory_order_acq_rel);
    DeleteList(freeHead);
    freeHead = nullptr;
    freeTail = nullptr;
    freeCount = 0;
}

// Each conditional picks the neighbour's link or, at an end of the list, queueHead or queueTail.
// The record's own links are cleared, so a loop that unlinks must fetch next beforehand.
void YAutomationQueue::Unlink(YQueuedAutomation* record)
{
    (record->previous != nullptr ? record->previous->next : queueHead) = record->next;
    (record->next != nullptr ? record->next->previous : queueTail) = record->previous;
    record->previous = record->next = nullptr;
    --queueCount;
}

// TakeFree takes from the front, so a record put here is the next one reused.
void YAutomationQueue::PushFreeFront(YQueuedAutomation* record)
{
    record->previous = nullptr;
    record->next = freeHead;
    (freeHead != nullptr ? freeHead->previous : freeTail) = record;
    freeHead = record;
    ++freeCount;
}

void YAutomationQueue::PushFreeBack(YQueuedAutomation* record)
{
    record->next = nullptr;
    record->previous = freeTail;
    (freeTail != nullptr ? freeTail->next : freeHead) = record;
    freeTail = record;
    ++freeCount;
}

YQueuedAutomation* YAutomationQueue::TakeFree(bool mayAllocate)
{
    if (freeHead == nullptr)
        TakeAddedRoom();
    YQueuedAutomation* record = freeHead;
    if (record == nullptr)
        return mayAllocate ? MakeRecord() : nullptr;
    freeHead = record->next;
    (freeHead != nullptr ? freeHead->previous : freeTail) = nullptr;
    record->next = nullptr;
    --freeCount;
    return record;
}

YQueuedAutomation* YAutomationQueue::Find(int32_t index) const
{
    for (YQueuedAutomation* record = queueHead; record != nullptr; record = record->next)
        if (record->index == index)
            return record;
    return nullptr;
}

bool YAutomationQueue::AddPoint(int32_t index, int32_t position, double current, double value, bool smoothed,
                                bool mayAllocate)
{
    // Remembered so that a refused point leaves the mark as it was.
    const bool wasMarked = endOfBlockMarked;
    if (position == kEndOfBlock)
        endOfBlockMarked = true;
    YQueuedAutomation* record = Find(index);
    if (record == nullptr)
    {
        if (std::fabs(current - value) < kChangeThreshold)
            return true;
        record = TakeFree(mayAllocate);
        if (record == nullptr)
        {
            endOfBlockMarked = wasMarked;
            return false;
        }
        record->previous = nullptr;
        record->next = queueHead;
        (queueHead != nullptr ? queueHead->previous : queueTail) = record;
        queueHead = record;
        ++queueCount;
        record->index = index;
        record->count = 2;
        record->smoothed = smoothed ? 1 : 0;
        record->SetPoint(0, 0, current);
        record->SetPoint(1, position, value);
        return true;
    }
    int32_t slot;
    if (position == kEndOfBlock)
    {
        // The block's end comes after every other point of the block, so it is the only one left.
        slot = 1;
        record->count = 2;
    }
    else if (record->count >= YQueuedAutomation::kMaxPoints)
    {
        slot = YQueuedAutomation::kMaxPoints - 1;
    }
    else
    {
        // With points at 0, 10 and 20, a new one at 10 stops at k = 1 and goes to slot 2, making a
        // step; one at 20 replaces slot 2; one at 5 goes to slot 1 and leaves two points.
        int32_t k = 0;
        while (k < record->count && record->positions[k] < position)
            ++k;
        slot = k + 1 < record->count && record->positions[k] == position ? k + 1 : k;
        record->count = static_cast<int8_t>(slot + 1);
    }
    record->SetPoint(slot, position, value);
    return true;
}

void YAutomationQueue::Drop(int32_t index)
{
    if (YQueuedAutomation* record = Find(index))
    {
        Unlink(record);
        PushFreeFront(record);
    }
}

void YAutomationQueue::Clear()
{
    while (YQueuedAutomation* record = queueHead)
    {
        Unlink(record);
        PushFreeBack(record);
    }
    endOfBlockMarked = false;
    remainingSpan = 0;
}

int32_t YAutomationQueue::ToNextGridLine() const noexcept
{
    // Needs gridStep above 0. Step 64 at position 100 gives 64 - 36 = 28; on a line, such as 128,
    // it gives the whole 64.
    return gridStep - int32_t(gridPosition % gridStep);
}

double YAutomationQueue::CurrentValue(const YQueuedAutomation& record) const
{
    if (gridStep <= 0)
        return record.ValueAtStart();
    // With step 64 at position 100 the last line lies 36 samples back, so the value is taken at
    // -36.
    return record.ValueAt(-int32_t(gridPosition % gridStep));
}

int32_t YAutomationQueue::Prepare(YAutomationTarget& target, int32_t n, int32_t& subBlockLimit, int32_t modulationStep,
                                  bool jump, int64_t runningPosition, bool busy)
{
    int32_t length = std::min(n, subBlockLimit);
    gridStep = 0;
    gridPosition = std::max<int64_t>(runningPosition, 0);
    gridWhileEmpty = busy;
    // A limit below 1 can't serve as a grid step, which is a divisor.
    const bool anchored = runningPosition >= 0 && subBlockLimit >= 1;
    if (jump || queueHead == nullptr)
    {
        for (YQueuedAutomation* record = queueHead; record != nullptr; record = record->next)
            target.ApplyAutomationValue(record->index, record->LastValue());
        Clear();
        if (anchored && busy)
        {
            gridStep = subBlockLimit;
            length = std::min(length, ToNextGridLine());
        }
        return length;
    }
    if (endOfBlockMarked)
    {
        endOfBlockMarked = false;
        // A change without a sample position: to the end of the block, or on the grid to its next
        // line, wherever the host's block ends.
        int32_t end = n;
        if (anchored)
        {
            // Set for this calculation only, with the limit as the caller passed it; a smoothed
            // record may still change it below. At position 1000 a limit of 512 gives 512 - 488 =
            // 24.
            gridStep = subBlockLimit;
            end = ToNextGridLine();
            gridStep = 0;
        }
        for (YQueuedAutomation* record = queueHead; record != nullptr; record = record->next)
            if (record->positions[1] == kEndOfBlock)
                record->positions[1] = end;
    }
    bool smoothed = false;
    for (YQueuedAutomation* record = queueHead; record != nullptr; record = record->next)
    {
        // Runs after the end-of-block positions are resolved, as NextCut would otherwise return
        // the placeholder.
        length = std::min(length, record->NextCut());
        smoothed = smoothed || record->smoothed != 0;
    }
    if (smoothed)
    {
        // Also tells the caller the new limit. modulationStep must be at least 1, since it can
        // become the grid step.
        subBlockLimit = modulationStep;
        length = std::min(length, modulationStep);
    }
    if (anchored)
    {
        gridStep = subBlockLimit;
        length = std::min(length, ToNextGridLine());
    }
    // Comes after gridStep is final, because CurrentValue depends on it.
    for (YQueuedAutomation* record = queueHead; record != nullptr; record = record->next)
        target.ApplyAutomationValue(record->index, CurrentValue(*record));
    // Stays 0 when a single sub-block covers the whole block.
    remainingSpan = length < n ? n : 0;
    return length;
}

int32_t YAutomationQueue::Process(YAutomationTarget& target, int32_t length, int32_t limit)
{
    // Advanced before the loop, as CurrentValue and ToNextGridLine read the new position.
    gridPosition += length;
    YQueuedAutomation* record = queueHead;
    while (record != nullptr)
    {
        YQueuedAutomation* next = record->next;
        for (int32_t i = 0; i < record->count; ++i)
            record->positions[i] -= length;
        // Drops passed points until point 1 lies ahead or two are left. Positions 0, 10, 10, 30
        // after 10 samples become -10, 0, 0, 20; two points go and 0, 20 remain, so the value is
        // the one after the step.
        while (record->positions[1] < 1 && record->count >= 3)
        {
            std::copy(record->positions + 1, record->positions + record->count, record->positions);
            std::copy(record->values + 1, record->values + record->count, record->values);
            --record->count;
        }
        if (record->positions[1] < 1)
        {
            // The last point is reached: its exact value is applied, whatever the grid, before the
            // record is freed.
            target.ApplyAutomationValue(record->index, record->LastValue());
            Unlink(record);
            PushFreeFront(record);
        }
        else
        {
            target.ApplyAutomationValue(record->index, CurrentValue(*record));
            // Point 1 is at least 1 here, so this never cuts the limit to 0.
            limit = std::min(limit, record->NextCut());
        }
        record = next;
    }
    remainingSpan -= length;
    // Once the queue has drained, the grid limits sub-blocks only if Prepare was told busy.
    if (gridStep > 0 && (queueHead != nullptr || gridWhileEmpty))
        limit = std::min(limit, ToNextGridLine());
    return limit;
}

void YAutomationQueue::Finish(YAutomationTarget& target)
{
    YQueuedAutomation* record = queueHead;
    while (record != nullptr)
    {
        YQueuedAutomation* next = record->next;
        // Has to precede the reset of gridStep below, so that the value still follows this block's
        // grid.
        target.ApplyAutomationValue(record->index, CurrentValue(*record));
        if (record->count < 3 && record->positions[1] < 1)
        {
            Unlink(record);
            PushFreeFront(record);
        }
        record = next;
    }
    remainingSpan = 0;
    gridStep = 0;
}

} // namespace corvale
