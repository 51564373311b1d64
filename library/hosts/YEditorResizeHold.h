#pragma once

#include "core/threads/YFlagHold.h"

namespace corvale
{

// Takes an adapter's editor resize flag for the scope when it is free (YFlagHold).
using YEditorResizeHold = YFlagHold;

} // namespace corvale
