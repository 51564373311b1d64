#include "plugin/YParameterRecord.h"

#include "plugin/YAudioPluginBase.h"

namespace corvale
{

void YParameterRecord::SubscribeToParameter(bool withAutomationRequests)
{
    parameter->Changed.Subscribe(this, &YParameterRecord::OnChanged);
    parameter->GestureRequested.Subscribe(this, &YParameterRecord::OnGesture);
    if (withAutomationRequests)
        parameter->AutomationRequested.Subscribe(this, &YParameterRecord::OnAutomationRequested);
    if (!borrowed)
        parameter->EditRequested.Subscribe(this, &YParameterRecord::OnEditRequested);
}

bool YParameterRecord::HoldsSubscriptions(bool withAutomationRequests) const
{
    const YEventBase* const wanted[] = {
        parameter->Changed.Find(),
        parameter->GestureRequested.Find(),
        withAutomationRequests ? parameter->AutomationRequested.Find() : nullptr,
        borrowed ? nullptr : parameter->EditRequested.Find(),
    };
    const bool used[] = {true, true, withAutomationRequests, !borrowed};
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!used[i])
            continue;
        if (wanted[i] == nullptr || !IsSubscribedTo(wanted[i]))
            return false;
        ++count;
    }
    return GetSubscribedEventCount() == count;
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
