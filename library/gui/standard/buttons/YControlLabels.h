#pragma once

#include "gui/controls/YCaption.h"

namespace corvale
{

class YControl;
class YLabel;

// A label beside a child control of the parent: a YLabel named after the control with "Label"
// appended, then the control, added to the parent's last layout (a new two-column grid when there
// is none). The label takes no extra width, the control all of it, and the label follows the
// control's visibility and enabling as its twin. Raises YException for no control. GUI thread.
YLabel* AddLabel(YControl& parent, const YSharedCaption& labelCaption, YControl* control);

} // namespace corvale
