#include "gui/meters/YTunerDisplay.h"

namespace corvale
{

YTunerDisplay::YTunerDisplay(YControl* parent, const YString& name, YTunerAnalysis* shown)
    : YControl(parent, name), analysis(shown)
{
}

bool YTunerDisplay::PaintBackground(YDrawer& drawer)
{
    (void)drawer;
    return false;
}

} // namespace corvale
