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

void YParameterRecord::OnChanged(const YParameterEventPayload&) { plugin->OnParameterChanged(*this); }

void YParameterRecord::OnGesture(const YParameterGesturePayload& payload)
{
    plugin->OnParameterGesture(*this, payload);
}

void YParameterRecord::OnAutomationRequested(const YParameterEventPayload&)
{
    plugin->OnParameterAutomationRequested(*this);
}

void YParameterRecord::OnEditRequested(const YParameterEventPayload&) { plugin->OnParameterEditRequested(*this); }

} // namespace corvale
