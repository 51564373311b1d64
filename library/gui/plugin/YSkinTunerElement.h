#pragma once

#include "gui/meters/YTunerDisplay.h"
#include "plugin/YEditorFeeds.h"

namespace corvale
{

// The tuner display of a skin's "tuner" element, showing the analysis of a tuner feed; when the
// feed goes first it shows nothing. GUI thread.
class YSkinTunerElement : public YTunerDisplay, public YEditorFeedView
{
public:
    YSkinTunerElement(YControl* parent, YEditorTunerFeed& feed);

    void ReleaseFeed() noexcept override { analysis = nullptr; }
};

} // namespace corvale
