#include "gui/standard/buttons/YParameterControlBinding.h"

#include "core/containers/YAttachedObject.h"
#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

namespace
{

// What a control bound to a parameter keeps in its attachment table.
class YParameterBindingRecord final : public YAttachedObject
{
public:
    explicit YParameterBindingRecord(YParameter* parameter) : parameter(parameter) {}
    YParameter* parameter;
};

// Ends every subscription between the control and the parameter.
void DetachSubscriptions(YParameter& parameter, YControl& control)
{
    control.onChange.RemoveSubscriber(&parameter);
    control.onEditGesture.RemoveSubscriber(&parameter);
    parameter.ChangedLater.RemoveSubscriber(&control);
}

} // namespace

YParameter* GetControlParameter(const YControl* control)
{
    if (control == nullptr)
        return nullptr;
    auto* record = dynamic_cast<YParameterBindingRecord*>(control->GetAttached().GetObject(kParameterBindingKey));
    return record != nullptr ? record->parameter : nullptr;
}

bool BindControlParameter(YControl* control, YParameter* parameter)
{
    auto* record = new YParameterBindingRecord(parameter);
    if (control->GetAttached().AttachObject(kParameterBindingKey, record))
        return true;
    delete record;
    return false;
}

void AttachControl(YParameter& parameter, YControl& control)
{
    YParameter* previous = GetControlParameter(&control);
    // A table whose 16 entries all hold other keys keeps no entry for the parameter; the events
    // are connected all the same.
    BindControlParameter(&control, &parameter);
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
