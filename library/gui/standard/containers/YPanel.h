#pragma once

#include "gui/controls/YControl.h"

namespace corvale
{

// A plain container of controls: framed (control type "panel"), or without a frame (control type
// "empty", its help coming from its parent and gathering its children's). Never a tab stop, and
// passive: pressing it or moving the focus does not repaint it. GUI thread.
class YPanel : public YControl
{
public:
    YPanel(YControl* parent, const YString& name, bool framed);

    // Collapsing or expanding the panel posts its change event (run on the next GUI tick).
    void OnCollapsedChanged(const YCollapseRecord& record) override;

    static constexpr int32_t kControlTypeEmpty = 0;
    static constexpr int32_t kControlTypePanel = 3;

    // The "panel" (framed) and "container" (not framed) element types.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
    static YControl* CreateContainerFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale
