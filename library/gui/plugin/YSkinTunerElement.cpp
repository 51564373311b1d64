/*
 * Registers the element as the feed's view at construction, then repaints on the timer ticks that
 * find it shown with a size.
 */
#include "gui/plugin/YSkinTunerElement.h"

namespace corvale
{

YSkinTunerElement::YSkinTunerElement(YControl* parent, YEditorTunerFeed& feed)
    : YTunerDisplay(parent, YString("Tuner"), &feed.analysis)
{
    feed.SetView(this);
    StartTimer(kRefreshMilliseconds);
}

YSkinTunerElement::~YSkinTunerElement() { StopTimer(); }

void YSkinTunerElement::OnTimer()
{
    if (IsShownWithSize())
        Actualise();
}

} // namespace corvale
