#pragma once

#include <cstdint>

namespace corvale
{

class YControl;
class YTextParameter;

// The editor control of a text parameter under the parent: an edit showing the text for plain
// text, a path selector on the parameter's base folder for a folder path (its field shows the
// text relative to the base folder). The control's change sets the parameter's text; the
// parameter's change brings the control back in line; a file path gets the file selector panel
// YTextParameterFilePanel. placement is the hint for the caller's panel: 3 for the file panel,
// else 0. GUI thread.
YControl* CreateTextParameterControl(YControl* parent, YTextParameter& parameter, int32_t minimumWidth,
                                     int32_t& placement);

} // namespace corvale
