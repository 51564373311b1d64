#pragma once

#include "gui/controls/YControl.h"

namespace corvale
{

class YButton;

// The caption bar a style builds for a window's frame: a control over the window's caption holding a
// button per shown item of the window, then "Collapse", "Minimize", "Maximize" and "Close" as the
// window offers them, whose pictures the look paints. Its buttons run the window's frame actions;
// a click on the bar runs the window's caption-click commands, a double click maximises or
// restores the window. It belongs to the window as one of its children. GUI thread.
class YCaptionBar : public YControl
{
public:
    static constexpr const char* kName = "CaptionBar";

    // Deletes the window's layouts and an earlier caption bar, then builds the bar with buttons of
    // the given height.
    static YCaptionBar* Build(YControl* window, int32_t height);
    // The window's caption bar, or null.
    static YCaptionBar* Find(const YControl* window) noexcept;

    // The button of the given name, or null.
    YButton* GetButton(const char* buttonName) const noexcept;

    void ComputeOwnSize(int32_t& width, int32_t& height) override;

private:
    YCaptionBar(YControl* window, int32_t height);
    // An item's button shows its caption (action -1); a frame button the look's picture of its
    // action (caption_pictures), its caption the action's standard icon.
    YButton* AddButton(const YString& buttonName, const YSharedCaption& buttonCaption, int32_t action = -1);
    YButton* AddFrameButton(const YString& buttonName, int32_t action);

    int32_t barHeight;
};

} // namespace corvale
