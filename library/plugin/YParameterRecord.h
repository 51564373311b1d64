#pragma once

#include "module/YEvent.h"
#include "plugin/parameters/YParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YAudioPluginBase;

// One entry of a plug-in's parameter table: the parameter (not owned), the plug-in whose table
// holds it, the full name (8-bit, kept in the plug-in's name set until the table is cleared), the
// value last known to the host and the undo history, and its index. A borrowed record was copied
// from another plug-in's table. When the table is built the record joins its parameter's list of
// table records and hears its changes, gestures, edit requests (unless borrowed) and, when the
// plug-in has a host interface, automation requests; destroying the record leaves the list. A
// record out of its table (set aside for the next build) stays on the list but ignores what it
// hears. The list changes on the GUI thread under the global critical section. Read by the audio
// thread without the table lock while the table is not rebuilt; the value last known to the host
// is written by the threads that edit and by the host's, so it is atomic.
class YParameterRecord
{
public:
    YParameterRecord() = default;
    YParameterRecord(const YParameterRecord&) = delete;
    YParameterRecord& operator=(const YParameterRecord&) = delete;
    ~YParameterRecord();

    // Joins the parameter's list of table records unless it is on it already (a record keeps its
    // place), hearing automation requests from now on or not.
    void SubscribeToParameter(bool withAutomationRequests);
    // Whether the record is on the list of the parameter it names (the parameter is named before
    // the record joins and stays while it is listed).
    bool IsListedWithParameter() const noexcept { return listed; }

    YParameter* parameter = nullptr;
    YAudioPluginBase* plugin = nullptr;
    const char* name = "";
    int32_t index = -1;
    bool borrowed = false;
    // Set while the record is in its plug-in's table; the handlers do nothing otherwise.
    bool inTable = false;

private:
    // Beside the flags above, so that a record of a table of thousands takes 48 bytes: whether
    // the list of the parameter holds the record (cleared once either side left), and whether it
    // hears automation requests.
    bool listed = false;
    bool hearsAutomationRequests = false;

    friend class YParameterBase;
    friend bool detail::NotifyTableRecords(const YParameterGesturePayload& payload, YTableNotice notice);

    bool Hears(YTableNotice notice) const noexcept;
    void Hear(YTableNotice notice, const YParameterGesturePayload& payload);
    // Leaves the list it is on; under the global critical section.
    void LeaveList() noexcept;

    void OnChanged(const YParameterEventPayload& payload);
    void OnGesture(const YParameterGesturePayload& payload);
    void OnAutomationRequested(const YParameterEventPayload& payload);
    void OnEditRequested(const YParameterEventPayload& payload);

    // The next record of the parameter's list and the record's place in the order of joining.
    YParameterRecord* nextListed = nullptr;
    uint64_t joinSerial = 0;
};

// The count of notices heard by table records in the process (changes, gestures, edit and
// automation requests of parameters in a table): what a set-up read may have moved while it
// grows. Any thread; never waits.
std::atomic<uint32_t>& GetTableNoticeCount() noexcept;

// An object that adds parameters to a plug-in's table when the table is defined (a modulator's
// envelope, a tempo-sync setting). GUI thread.
class YParameterDefiner
{
public:
    virtual void DefineTableParameters(YAudioPluginBase& plugin) = 0;

protected:
    ~YParameterDefiner() = default;
};

} // namespace corvale
