/*
 * Supplies the base tracker layout, with no value text area, and turns an x coordinate into a
 * position along the track.
 */
#include "gui/controls/YControl.h"
#include "gui/styles/YStyle.h"

namespace corvale
{

YRect& YStyle::GetTrackerRect(YRect& rect, YControl*) { return rect = YRect{0, 0, -1, -1}; }

YRect& YStyle::GetVTrackerRect(YRect& rect, YControl*) { return rect = YRect{0, 0, -1, -1}; }

double YStyle::GetTrackerPosition(YControl* control, int32_t x)
{
    const YRect& track = control->clientRect;
    const int32_t length = track.right - track.left;
    // Not limited to 0..1: on a track from 10 to 110, x 35 gives 0.25 and x 120 gives 1.1.
    return length > 0 ? double(x - track.left) / double(length) : 0.0;
}

void YStyle::LayoutTracker(YTrackerParts& tracker)
{
    if (tracker.vertical)
        GetVTrackerRect(tracker.valueText, tracker.control);
    else
        GetTrackerRect(tracker.valueText, tracker.control);
    tracker.trackStart = tracker.client.left;
    tracker.trackEnd = tracker.client.right;
}

} // namespace corvale
