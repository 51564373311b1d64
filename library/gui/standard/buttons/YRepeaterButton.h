#pragma once

#include "gui/controls/YButton.h"
#include "gui/windows/YTimer.h"

namespace corvale
{

// A push button that repeats its click while it is held: a press (left button, or Enter while it
// has the focus) clicks at once and starts the repeat timer; the first repeat comes after the
// initial delay, each later one after 0.9 times the interval before (truncated), never sooner
// than the minimum interval. A release, or a new placement, stops it without a further click.
// GUI thread.
class YRepeaterButton : public YButton
{
public:
    YRepeaterButton(YControl* parent, const YString& name, const YSharedCaption& caption);
    ~YRepeaterButton() override;

    int32_t HandleEvent(YControlEvent& event) override;
    void ResetPlacement() override;

    bool IsRepeating() const noexcept { return repeatTimer.IsTimerRunning(); }
    int32_t GetCurrentInterval() const noexcept { return currentInterval; }

    // The "repeaterbutton" element type.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    YTimer repeatTimer;
    int32_t currentInterval = 0;
    int32_t minimumInterval = 40;
    int32_t initialDelay = 500;

protected:
    // The click came with the press already.
    void OnReleasedOver() override {}
    int32_t OnEnterKey(bool down) override;

private:
    void StartRepeating();
    void StopRepeating() noexcept;
    void OnRepeat(const YTimerPayload& payload);
};

} // namespace corvale
