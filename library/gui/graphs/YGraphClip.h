#pragma once

#include "gui/YBitmap.h"
#include "gui/drawing/YDrawer.h"

#include <algorithm>

namespace corvale
{

// Narrows a drawer's clip to its intersection with an area of a graph item's paint and puts the
// previous clip back when it goes, also when an exception leaves the paint. An empty
// intersection leaves the clip as it was.
class YGraphClip
{
public:
    YGraphClip(YDrawer& target, const YRect& area) : drawer(target)
    {
        drawer.GetClipRect(saved);
        clip = YRect{std::max(saved.left, area.left), std::max(saved.top, area.top), std::min(saved.right, area.right),
                     std::min(saved.bottom, area.bottom)};
        if (!clip.IsEmpty())
            drawer.SetClipRect(clip);
    }
    ~YGraphClip()
    {
        if (!clip.IsEmpty())
            drawer.SetClipRect(saved);
    }
    YGraphClip(const YGraphClip&) = delete;
    YGraphClip& operator=(const YGraphClip&) = delete;

    bool IsEmpty() const noexcept { return clip.IsEmpty(); }
    const YRect& GetRect() const noexcept { return clip; }

private:
    YDrawer& drawer;
    YRect saved;
    YRect clip;
};

} // namespace corvale
