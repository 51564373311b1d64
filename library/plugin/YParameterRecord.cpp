/*
 * Links table records into a list that starts at their parameter and turns notices into calls on
 * the owning plug-in. SubscribeToParameter appends a record, Hears says whether it wants a notice,
 * Hear picks the handler, and the handler forwards the record itself while it is in its table.
 * Joining and leaving relink the list under the global section.
 */
#include "plugin/YParameterRecord.h"

#include "plugin/YAudioPluginBase.h"

#include <atomic>

namespace corvale
{
namespace
{

// Grows with every record that joins a list: the order of joining, by which a notice walks the
// records present when it began even when a handler removes or adds records.
std::atomic<uint64_t> lastJoinSerial{0};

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
    // Set before the early return, so a record already listed can change this choice without
    // losing its place.
    hearsAutomationRequests = withAutomationRequests;
    if (IsListedWithParameter())
        return;
    detail::YGlobalSectionHold hold;
    LeaveList();
    YParameterRecord** end = &parameter->firstRecord;
    while (*end != nullptr)
        end = &(*end)->nextListed;
    // Serials start at 1 and, as records are appended, rise along the list; 0 marks a record that
    // never joined.
    joinSerial = lastJoinSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    nextListed = nullptr;
    listed = true;
    *end = this;
}

void YParameterRecord::LeaveList() noexcept
{
    if (!listed)
        return;
    // Walking the pointers to records, not the records, lets the head and later entries be
    // unlinked by the same assignment.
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

// Does not consult Hears, so filtering is left to the caller. Only the gesture handler gets the
// full payload; the others get its three common fields.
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

} // namespace corvale
