#include "gui/controls/YWindowPainter.h"

namespace corvale
{

YDrawer* YWindowPainter::CreateDrawer(YControl*)
{
    return nullptr;
}

void YWindowPainter::ReleaseDrawer(YDrawer*) {}
void YWindowPainter::OnPlacementLost(YControl*) {}
void YWindowPainter::OnControlHidden(YControl*) {}
void YWindowPainter::OnControlDestroyed(YControl*) {}

} // namespace corvale
