#pragma once

#include <cstdint>

namespace corvale
{

class YControl;
class YParameter;

// The attachment key of a control's parameter binding: the four bytes "PARA" in memory order.
inline constexpr int32_t kParameterBindingKey =
    int32_t(uint32_t('P') | uint32_t('A') << 8 | uint32_t('R') << 16 | uint32_t('A') << 24);

// The parameter a control is bound to: the object of the first attachment entry with the key
// kParameterBindingKey, searched from the third entry to the sixteenth, then the first and the
// second; null when there is none (or no control).
YParameter* GetControlParameter(const YControl* control);
// Binds a control to a parameter (the control keeps a small record naming it); false, binding
// nothing, when the control's attachment table has no room.
bool BindControlParameter(YControl* control, YParameter* parameter);

// Connects a control that shows a parameter's value with the parameter, both ways: the control's
// change event reaches the parameter (YParameter::ControlValueChanged, which announces the
// change when the parameter follows its control), its gesture event the host's gestures
// (YParameter::ControlTouched), and the parameter's deferred change event refreshes the control
// (YControl::Actualise) on the GUI tick. The control remembers the parameter in its "PARA"
// attachment entry (GetControlParameter finds it); attaching another parameter
// replaces the earlier one and its subscriptions. Call on the GUI thread once the control is
// bound to the parameter's value. When all 16 entries of the control's attachment table hold
// other keys, the control keeps no "PARA" entry, but the events are connected all the same.
void AttachControl(YParameter& parameter, YControl& control);

// The three connections of AttachControl alone, without the "PARA" entry and without replacing
// earlier subscriptions: for a control that shows a second parameter beside its first (an XY
// pad's two axes).
void ConnectControlEvents(YParameter& parameter, YControl& control);

} // namespace corvale
