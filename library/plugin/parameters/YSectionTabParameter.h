#pragma once

#include "plugin/parameters/YParameter.h"

namespace corvale
{

// The parameter behind a section of tabs in the editor (the reverb's generator sections): the
// selected tab index, stored under the parameter's key followed by "Tab". It has no value of its
// own for hosts.
class YSectionTabParameter : public YParameter
{
public:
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
    YParameterControl* SecondControl = nullptr;
};

} // namespace corvale
