#pragma once

#include "plugin/parameters/YParameter.h"

namespace corvale
{

class YSwitchParameter;

// The parameter behind a section of tabs in the editor (the reverb's generator sections): the
// selected tab index, stored under the parameter's key followed by "Tab". It has no value of its
// own for hosts. It heads a page of the editor and points at the panel switch that heads it.
class YSectionTabParameter : public YParameter
{
public:
    // Names the tab with the caption, keeps its short name (empty until named) and takes it out
    // of storing; a panel head (not listed for hosts); option byte 0x3A with its top two bits
    // kept; setting 4 and index 0.
    void Setup(YParameterOwner* owner, const YString& caption);

    int32_t GetKind() const override { return 8; }
    void DetachControl() override
    {
        Control = nullptr;
        SecondControl = nullptr;
    }
    // Only with a short name that is neither empty nor "~": writes the index as a 32-bit integer
    // (an index below 1 only when forced by section mode); a load without the attribute selects
    // tab 0.
    void Store(YStoreContext& context, bool sectionMode) override;

    int32_t tabIndex = 0;
    int32_t tabSetting = 0;
    uint8_t tabFlags = 0;
    // The panel switch whose page the tab heads (not owned).
    YSwitchParameter* panelSwitch = nullptr;
    YParameterControl* SecondControl = nullptr;
};

// The name the reverb's definitions use for the same class.
using YTabParameter = YSectionTabParameter;

} // namespace corvale
