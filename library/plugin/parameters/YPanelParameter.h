#pragma once

#include "plugin/parameters/YParameter.h"

#include <cstdint>

namespace corvale
{

// A parameter that stands for a panel or section of the editor: it sits in its plug-in's
// parameter list (so a section's switch can be linked to it) but is neither offered to the host
// nor stored, and it remembers the panel's selected tab.
class YPanelParameter : public YParameter
{
public:
    // Names the parameter (keeping its short identifier), enters it at the end of the owner's
    // list when there is an owner, takes it out of storing and out of the host's table, and
    // selects the first tab.
    void Setup(YParameterOwner* owner, const YString& name);

    int32_t GetKind() const override { return 8; }
    // Stores the selected tab only while the parameter is stored and has a short identifier of
    // its own; a panel parameter set up here never is.
    void Store(YStoreContext& context, bool sectionMode) override;

    int32_t selectedTab = 0;
};

} // namespace corvale
