#pragma once

#include "gui/meters/YTunerDisplay.h"
#include "module/YGuiTimer.h"
#include "plugin/editor/YEditorFeeds.h"

namespace corvale
{

// The tuner display of a skin's "tuner" element over the analysis of a tuner feed. While shown it
// repaints on the GUI timer (while enabled), so that it follows what the audio feeds; when the
// feed goes first it shows nothing. GUI thread.
class YSkinTunerElement : public YTunerDisplay, public YEditorFeedView, private YGuiTimer
{
public:
    static constexpr int32_t kRefreshMilliseconds = 40;

    YSkinTunerElement(YControl* parent, YEditorTunerFeed& feed);
    ~YSkinTunerElement() override;

    void ReleaseFeed() noexcept override { ReleaseAnalysis(); }

private:
    void OnTimer() override;
};

} // namespace corvale
