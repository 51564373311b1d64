#include "plugin/YAudioPluginInterface.h"

#include "core/YErrorReporting.h"
#include "core/YScopedLock.h"
#include "platform/MonotonicClock.h"
#include "plugin/YAudioPluginBase.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YAudioPluginInterface::YAudioPluginInterface()
{
    touched.reserve(kTouchedListRoom);
    StartTimer(kTimerMilliseconds);
    relayTimer.StartTimer(1);
}

YAudioPluginInterface::~YAudioPluginInterface()
{
    StopTimer();
    relayTimer.StopTimer();
    if (plugin != nullptr && plugin->GetInterface() == this)
        plugin->SetInterface(nullptr);
}

void YAudioPluginInterface::LinkPlugin(YAudioPluginBase* newPlugin)
{
    plugin = newPlugin;
    if (plugin != nullptr)
        plugin->SetInterface(this);
}

void YAudioPluginInterface::TouchAutomation(int32_t index, YParameterGesture& gesture)
{
    if (gesture.type == YParameterGesture::kPress)
        BeginTouch(index);
    else if (gesture.type == YParameterGesture::kRelease)
        EndTouch(index);
}

void YAudioPluginInterface::ReportLatency(int32_t latencySamples)
{
    reportedLatency = latencySamples;
    if (latencySamples != 0)
        hasLatency = true;
}

void YAudioPluginInterface::BeginTouch(int32_t index)
{
    YScopedLock hold(touchLock);
    const int64_t now = platform::GetMonotonicMilliseconds();
    for (Touch& touch : touched)
    {
        if (touch.index == index)
        {
            touch.milliseconds = now;
            return;
        }
    }
    touched.push_back({index, now});
    BeginEdit(index);
}

void YAudioPluginInterface::EndTouch(int32_t index)
{
    YScopedLock hold(touchLock);
    const auto found = std::find_if(touched.begin(), touched.end(), [index](const Touch& touch) { return touch.index == index; });
    if (found == touched.end())
        return;
    EndEdit(index);
    touched.erase(found);
}

void YAudioPluginInterface::EndAllTouches()
{
    YScopedLock hold(touchLock);
    for (const Touch& touch : touched)
        EndEdit(touch.index);
    const bool grown = touched.capacity() > kTouchedListRoom;
    touched.clear();
    if (grown)
    {
        touched.shrink_to_fit();
        touched.reserve(kTouchedListRoom);
    }
}

void YAudioPluginInterface::CloseIdleTouches()
{
    YScopedLock hold(touchLock);
    if (touched.empty())
        return;
    const int64_t now = platform::GetMonotonicMilliseconds();
    auto kept = touched.begin();
    for (const Touch& touch : touched)
    {
        const int64_t idle = now - touch.milliseconds;
        if (idle > kIdleGestureMilliseconds || idle < -kIdleGestureMilliseconds)
            EndEdit(touch.index);
        else
            *kept++ = touch;
    }
    touched.erase(kept, touched.end());
}

void YAudioPluginInterface::OnTimer() { CloseIdleTouches(); }

void YAudioPluginInterface::YRelayTimer::OnTimer()
{
    if (owner.plugin != nullptr)
        owner.plugin->RelayAudioThreadEdits();
}

bool YAudioPluginInterface::IsTouched(int32_t index)
{
    YScopedLock hold(touchLock);
    return std::any_of(touched.begin(), touched.end(), [index](const Touch& touch) { return touch.index == index; });
}

int32_t YAudioPluginInterface::GetTouchedCount()
{
    YScopedLock hold(touchLock);
    return static_cast<int32_t>(touched.size());
}

void YAudioPluginInterface::SendAutomation(int32_t index, double value)
{
    GuardedCall("YAudioPluginInterface::SendAutomation", [&] {
        if (plugin == nullptr || index >= plugin->GetAutomatableCount())
            return;
        YAudioPluginBase::YSendingHold sending(*plugin);
        BeginTouch(index);
        PerformEdit(index, value);
    });
}

void YAudioPluginInterface::SendAllAutomation()
{
    GuardedCall("YAudioPluginInterface::SendAllAutomation", [&] {
        if (plugin != nullptr)
            plugin->SendAllAutomation();
    });
}

} // namespace corvale
