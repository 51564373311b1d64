/*
 * Records what a parameter tells its control and its event subscribers in public fields that a
 * test reads afterwards; the counts start at zero and only grow.
 */
#pragma once

#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YParameterControl.h"
#include "plugin/parameters/YParameterOwner.h"

#include <cstdint>
#include <vector>

namespace corvale::test
{

// A stand-in editor control that records what the parameter tells it.
class RecordingControl final : public YParameterControl
{
public:
    void SetEnabled(bool on) override
    {
        enabled = on;
        ++enableCalls;
    }
    // Writes the same flag as SetEnabled but has its own count, so the counts tell which of the
    // two calls was made.
    void SetEnabledState(bool on) override
    {
        enabled = on;
        ++enabledStateWrites;
    }
    int32_t SetVisible(bool on) override
    {
        visible = on;
        // The answers differ, so a returned value shows which argument came in: 7 for true, 3 for
        // false.
        return on ? 7 : 3;
    }
    // Keeps the last state only; a repeated call with the same state leaves no trace.
    void SetOn(bool state) override { switchedOn = state; }

    bool enabled = false;
    bool visible = false;
    bool switchedOn = false;
    int32_t enableCalls = 0;
    int32_t enabledStateWrites = 0;
};

// Counts the events of one parameter that it subscribes to.
class EventCounter final : public YEventSubscriber
{
public:
    // The handlers capture this, so the counter must stay at its address while events can still
    // reach it. Listening to a second parameter adds to the same counts.
    void Listen(YParameterBase& parameter)
    {
        parameter.ChangedLater.Subscribe(this, [this](const YParameterEventPayload&) { ++changedLater; });
        parameter.Applied.Subscribe(this, [this](const YParameterEventPayload&) { ++applied; });
        parameter.Changed.Subscribe(this, [this](const YParameterEventPayload&) { ++changed; });
        parameter.EditRequested.Subscribe(this, [this](const YParameterEventPayload&) { ++editRequested; });
        // Gestures are stored in order of arrival, so their sequence can be checked as well as
        // their number.
        parameter.GestureRequested.Subscribe(this, [this](const YParameterGesturePayload& payload) {
            gestures.push_back(int32_t(payload.gesture));
        });
    }

    int32_t changedLater = 0;
    int32_t applied = 0;
    int32_t changed = 0;
    int32_t editRequested = 0;
    std::vector<int32_t> gestures;
};

// Runs the pending notifications as the GUI timer's tick does.
void RunGuiTick();

} // namespace corvale::test
