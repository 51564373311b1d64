#pragma once

#include <cstdint>

namespace corvale
{

// What a parameter needs of the editor control bound to it: enabling, showing and the on/off
// state of switches. Editor controls implement it; the parameter does not own its control. GUI
// thread only.
class YParameterControl
{
public:
    // Enables or disables the control, with the control's own enable handling.
    virtual void SetEnabled(bool enabled) = 0;
    // Writes the control's enabled state only, without that handling (panel switches).
    virtual void SetEnabledState(bool enabled) = 0;
    // Shows or hides the control; answers the control's result (GUI controls: non-zero when the
    // visibility changed).
    virtual int32_t SetVisible(bool visible) = 0;
    // The on/off state shown by a switch control.
    virtual void SetOn(bool on) = 0;

protected:
    ~YParameterControl() = default;
};

} // namespace corvale
