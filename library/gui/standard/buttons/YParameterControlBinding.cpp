#include "gui/standard/buttons/YParameterControlBinding.h"

#include "gui/controls/YControl.h"
#include "gui/plugin/YPluginWindow.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

namespace
{

// Ends every subscription between the control and the parameter.
void DetachSubscriptions(YParameter& parameter, YControl& control)
{
    control.onChange.RemoveSubscriber(&parameter);
    control.onEditGesture.RemoveSubscriber(&parameter);
    parameter.ChangedLater.RemoveSubscriber(&control);
}

} // namespace

void AttachControl(YParameter& parameter, YControl& control)
{
    YParameter* previous = YPluginWindow::GetBoundParameter(&control);
    // A table whose 16 entries all hold other keys keeps no entry for the parameter; the events
    // are connected all the same.
    YPluginWindow::BindParameter(&control, &parameter);
    if (previous != nullptr)
        DetachSubscriptions(*previous, control);
    DetachSubscriptions(parameter, control);
    ConnectControlEvents(parameter, control);
    if (auto* skinned = dynamic_cast<YSkinValueControl*>(&control))
        skinned->parameter = &parameter;
}

void ConnectControlEvents(YParameter& parameter, YControl& control)
{
    YParameter* const bound = &parameter;
    YControl* const shown = &control;
    control.onChange.Subscribe(bound, [bound](const YControlNotifyPayload&) { bound->ControlValueChanged(); });
    control.onEditGesture.Subscribe(bound,
                                    [bound](const YControlGesturePayload& payload) { bound->ControlTouched(payload.gesture); });
    parameter.ChangedLater.Subscribe(shown, [shown](const YParameterEventPayload&) { shown->Actualise(); });
}

} // namespace corvale
