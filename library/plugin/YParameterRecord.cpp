#include "plugin/YParameterRecord.h"

#include "core/YErrorReporting.h"
#include "plugin/YAudioPluginBase.h"

#include <atomic>

namespace corvale
{
namespace
{

// Grows with every record that joins a list: the order of joining, by which a notice walks the
// records present when it began even when a handler removes or adds records.
std::atomic<uint64_t> lastJoinSerial{0};

const char* NoticeLogName(YTableNotice notice) noexcept
{
    switch (notice)
    {
    case YTableNotice::kChanged:
        return "YParameterRecord::OnChanged";
    case YTableNotice::kGesture:
        return "YParameterRecord::OnGesture";
    case YTableNotice::kAutomationRequested:
        return "YParameterRecord::OnAutomationRequested";
    case YTableNotice::kEditRequested:
        return "YParameterRecord::OnEditRequested";
    }
    return "YParameterRecord";
}

} // namespace

std::atomic<uint32_t>& GetTableNoticeCount() noexcept
{
    static std::atomic<uint32_t> count{0};
    return count;
}

YParameterRecord::~YParameterRecord()
{
    if (listed)
    {
        detail::YGlobalSectionHold hold;
        LeaveList();
    }
}

void YParameterRecord::SubscribeToParameter(bool withAutomationRequests)
{
    hearsAutomationRequests = withAutomationRequests;
    if (IsListedWithParameter())
        return;
    detail::YGlobalSectionHold hold;
    LeaveList();
    YParameterRecord** end = &parameter->firstRecord;
    while (*end != nullptr)
        end = &(*end)->nextListed;
    joinSerial = lastJoinSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    nextListed = nullptr;
    listed = true;
    *end = this;
}

void YParameterRecord::LeaveList() noexcept
{
    if (!listed)
        return;
    for (YParameterRecord** link = &parameter->firstRecord; *link != nullptr; link = &(*link)->nextListed)
    {
        if (*link == this)
        {
            *link = nextListed;
            break;
        }
    }
    listed = false;
    nextListed = nullptr;
}

bool YParameterRecord::Hears(YTableNotice notice) const noexcept
{
    switch (notice)
    {
    case YTableNotice::kAutomationRequested:
        return hearsAutomationRequests;
    case YTableNotice::kEditRequested:
        return !borrowed;
    default:
        return true;
    }
}

void YParameterRecord::Hear(YTableNotice notice, const YParameterGesturePayload& payload)
{
    const YParameterEventPayload plain{payload.queue, payload.parameter, payload.reserved};
    switch (notice)
    {
    case YTableNotice::kChanged:
        OnChanged(plain);
        break;
    case YTableNotice::kGesture:
        OnGesture(payload);
        break;
    case YTableNotice::kAutomationRequested:
        OnAutomationRequested(plain);
        break;
    case YTableNotice::kEditRequested:
        OnEditRequested(plain);
        break;
    }
}

bool detail::NotifyTableRecords(const YParameterGesturePayload& payload, YTableNotice notice)
{
    YParameterBase* parameter = payload.parameter;
    if (parameter == nullptr || parameter->firstRecord == nullptr)
        return false;
    GetTableNoticeCount().fetch_add(1, std::memory_order_relaxed);
    // The records present now, in the order they joined: a handler may clear a table and delete
    // records or build one and add records, so each step looks for the first record after the
    // last one called.
    uint64_t lastSerial = 0;
    for (const YParameterRecord* record = parameter->firstRecord; record != nullptr; record = record->nextListed)
        lastSerial = record->joinSerial;
    bool anyReturned = false;
    uint64_t calledSerial = 0;
    for (;;)
    {
        YParameterRecord* record = parameter->firstRecord;
        while (record != nullptr && record->joinSerial <= calledSerial)
            record = record->nextListed;
        if (record == nullptr || record->joinSerial > lastSerial)
            break;
        calledSerial = record->joinSerial;
        if (!record->Hears(notice))
            continue;
        anyReturned |= GuardedCall(NoticeLogName(notice), false, [&] {
            record->Hear(notice, payload);
            return true;
        });
    }
    return anyReturned;
}

void YParameterRecord::OnChanged(const YParameterEventPayload&)
{
    if (inTable)
        plugin->OnParameterChanged(*this);
}

void YParameterRecord::OnGesture(const YParameterGesturePayload& payload)
{
    if (inTable)
        plugin->OnParameterGesture(*this, payload);
}

void YParameterRecord::OnAutomationRequested(const YParameterEventPayload&)
{
    if (inTable)
        plugin->OnParameterAutomationRequested(*this);
}

void YParameterRecord::OnEditRequested(const YParameterEventPayload&)
{
    if (inTable)
        plugin->OnParameterEditRequested(*this);
}

// --- YParameterBase's side of the list ---

YParameterBase::~YParameterBase()
{
    if (firstRecord == nullptr)
        return;
    detail::YGlobalSectionHold hold;
    for (YParameterRecord* record = firstRecord; record != nullptr;)
    {
        YParameterRecord* next = record->nextListed;
        record->listed = false;
        record->nextListed = nullptr;
        record = next;
    }
    firstRecord = nullptr;
}

int32_t YParameterBase::GetTableRecordCount() const noexcept
{
    int32_t count = 0;
    for (const YParameterRecord* record = firstRecord; record != nullptr; record = record->nextListed)
        ++count;
    return count;
}

} // namespace corvale
