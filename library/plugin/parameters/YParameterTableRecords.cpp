#include "plugin/parameters/YParameter.h"

#include "core/YErrorReporting.h"
#include "plugin/YParameterRecord.h"

namespace corvale
{
namespace
{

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

// A parameter's side of the list of its table records (YParameterRecord): the records leave it when
// the parameter goes, and hear its notices through it.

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

} // namespace corvale
