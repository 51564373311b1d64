#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YControl;

// Gathers the help of the control (its own text or the nearest ancestor's it defers to, and the
// list of its sub-controls' and items' texts) and shows it in a modal "Help" box; shows nothing
// when there is no text at all. Nothing for no control. GUI thread.
void ShowControlHelp(YControl* control);
// The sub-control help list of the control in the help mark-up (empty when there is none).
YString CollectSubControlHelp(YControl* control);

} // namespace corvale
