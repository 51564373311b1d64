#pragma once

#include "module/YEvent.h"
#include "plugin/parameters/YParameter.h"

#include <cstdint>

namespace corvale
{

class YAudioPluginBase;

// One entry of a plug-in's parameter table: the parameter (not owned), the plug-in whose table
// holds it, the full name (8-bit, kept in the plug-in's name set until the table is cleared), the
// value last known to the host and the undo history, and its index. A borrowed record was copied
// from another plug-in's table. When the table is built the record subscribes to its parameter's
// events; destroying the record leaves them. A record out of its table (set aside for the next
// build) keeps its subscriptions but ignores the events. Read by the audio thread without the
// table lock while the table is not rebuilt.
class YParameterRecord : public YEventSubscriber
{
public:
    YParameterRecord() = default;

    // Subscribes the handlers to the parameter's events: changes, gestures, edit requests
    // (unless borrowed) and, when the plug-in has a host interface, automation requests.
    void SubscribeToParameter(bool withAutomationRequests);
    // Whether the record holds exactly the subscriptions SubscribeToParameter makes, to the
    // parameter's events as they are now.
    bool HoldsSubscriptions(bool withAutomationRequests) const;

    YParameter* parameter = nullptr;
    YAudioPluginBase* plugin = nullptr;
    const char* name = "";
    double cachedValue = 0.0;
    int32_t index = -1;
    bool borrowed = false;
    // Set while the record is in its plug-in's table; the handlers do nothing otherwise.
    bool inTable = false;

private:
    void OnChanged(const YParameterEventPayload& payload);
    void OnGesture(const YParameterGesturePayload& payload);
    void OnAutomationRequested(const YParameterEventPayload& payload);
    void OnEditRequested(const YParameterEventPayload& payload);
};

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
