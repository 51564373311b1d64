/*
 * Clicks once on a press and then repeatedly, at shrinking intervals, while the mouse button or
 * Enter is held. The timer is restarted from its own handler on each tick, and release, a
 * placement reset or destruction stops it.
 */
#include "gui/standard/buttons/YRepeaterButton.h"

#include <algorithm>

namespace corvale
{

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& name, const YSharedCaption& caption)
    : YButton(parent, name, caption)
{
    repeatTimer.GetEvent().Subscribe(this, &YRepeaterButton::OnRepeat);
}

YRepeaterButton::~YRepeaterButton()
{
    StopRepeating();
}

void YRepeaterButton::StartRepeating()
{
    // Each run starts again from the full delay, however short the last run's interval became.
    currentInterval = initialDelay;
    repeatTimer.Start(currentInterval);
}

void YRepeaterButton::StopRepeating() noexcept
{
    repeatTimer.Stop();
}

// Each tick shortens the interval to nine tenths, rounded down, but not below minimumInterval: 200
// leads to 180, 162 and 145. The product is formed in 64 bits so it cannot overflow.
void YRepeaterButton::OnRepeat(const YTimerPayload&)
{
    // The next interval before the click: a click that stops the repeat (a handler hiding the
    // button) is not undone by a restart.
    currentInterval = std::max(minimumInterval, int32_t(int64_t(currentInterval) * 9 / 10));
    repeatTimer.Start(currentInterval);
    Click();
}

int32_t YRepeaterButton::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    // A quick second press arrives as a double click and has to count as a press too.
    case YControlEvent::kLeftDoubleClick:
        Click();
        StartRepeating();
        return 1;
    case YControlEvent::kLeftUp:
        StopRepeating();
        return YButton::HandleEvent(event);
    default:
        return YButton::HandleEvent(event);
    }
}

int32_t YRepeaterButton::OnEnterKey(bool down)
{
    if (down)
    {
        // The key's auto-repeat does not restart the run.
        if (!IsRepeating())
        {
            Click();
            StartRepeating();
        }
    }
    else
    {
        StopRepeating();
    }
    return 1;
}

void YRepeaterButton::ResetPlacement()
{
    StopRepeating();
    YButton::ResetPlacement();
}

YControl* YRepeaterButton::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YRepeaterButton(owner, YString(), YSharedCaption(YString(), 0x18));
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
