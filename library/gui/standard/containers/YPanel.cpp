/*
 * Sets up a container control, framed or not, with one creation function per kind that builds it
 * unnamed and then loads the definition into it.
 */
#include "gui/standard/containers/YPanel.h"

namespace corvale
{

namespace cf = control_flags;

YPanel::YPanel(YControl* parent, const YString& name, bool framed) : YControl(parent, name)
{
    SetFlag(cf::kTabStop, false);
    SetFlag(cf::kPassive, true);
    if (framed)
    {
        controlType = kControlTypePanel;
    }
    else
    {
        controlType = kControlTypeEmpty;
        // Just the frameless kind sets these two help flags; the flags above the test apply to
        // both kinds.
        SetFlag(cf::kUseParentHelp, true);
        SetFlag(cf::kHelpRoot, true);
    }
}

void YPanel::OnCollapsedChanged(const YCollapseRecord&)
{
    // The record is not passed on: the payload names just this panel.
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

YControl* YPanel::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YPanel(owner, YString(), true);
    control->LoadDefinition(element);
    return control;
}

YControl* YPanel::CreateContainerFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YPanel(owner, YString(), false);
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
