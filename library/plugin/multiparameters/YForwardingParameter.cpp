/*
 * Passes value and text calls on to a target that is looked up anew for each call. The public
 * methods wrap their work in a lambda for ForwardValue or ForwardText, which open a
 * YForwardingScope, look the target up under the lock and return a neutral result when the scope
 * is not ready. Value and text calls have separate busy flags, so a text request can run inside a
 * value change.
 */
#include "plugin/multiparameters/YForwardingParameter.h"

#include "core/threads/YLockable.h"

namespace corvale
{

namespace
{

// One forwarded call: the busy flag set from 0 to 1 (or nothing when it is set already), the lock
// held (or nothing when it cannot be had); both given back when the call ends, also by an
// exception.
class YForwardingScope
{
public:
    // The flag is taken before the lock, so a re-entering call turns back without touching the
    // lock.
    YForwardingScope(std::atomic<int32_t>& busy, YLockable* lock, bool wait) noexcept : busy(busy)
    {
        int32_t expected = 0;
        // The flag does not tell threads apart: a call from another thread during a running one is
        // turned away just like a nested call. As entered stays false, the destructor leaves the
        // running call's flag alone.
        if (!busy.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            return;
        entered = true;
        if (lock != nullptr)
        {
            // Without the lock, held stays null and ready false, yet entered is set, so the
            // destructor still frees the busy flag.
            if (!lock->Lock(wait, true, false))
                return;
            held = lock;
        }
        ready = true;
    }
    ~YForwardingScope()
    {
        // Gives back in reverse order: the lock first, then the flag, so the next call to get the
        // flag does not meet the lock still held by this one.
        if (held != nullptr)
            held->Unlock(true);
        if (entered)
            busy.store(0, std::memory_order_release);
    }
    YForwardingScope(const YForwardingScope&) = delete;
    YForwardingScope& operator=(const YForwardingScope&) = delete;

    bool IsReady() const noexcept { return ready; }

private:
    std::atomic<int32_t>& busy;
    YLockable* held = nullptr;
    bool entered = false;
    bool ready = false;
};

} // namespace

template <typename Result, typename Call>
Result YForwardingParameter::ForwardValue(Result none, Call&& call) const
{
    // Never waits: the value operations run on the audio thread too.
    YForwardingScope scope(busyValue, GetLock(), false);
    if (!scope.IsReady())
        return none;
    // The target may be null here, unlike in ForwardText; each lambda checks it, because
    // ApplyNormalizedValue has work to do without a target as well.
    return call(GetTarget());
}

template <typename Result, typename Call>
Result YForwardingParameter::ForwardText(Result none, Call&& call) const
{
    // A caller that reports holding the lock already gets a try instead of a wait.
    YForwardingScope scope(busyText, GetLock(), !IsLockHeld());
    if (!scope.IsReady())
        return none;
    YParameter* target = GetTarget();
    return target != nullptr ? call(*target) : none;
}

void YForwardingParameter::ApplyNormalizedValue(double normalized)
{
    // The notification fires while the busy flag is still set, so a handler that sets this
    // parameter's value again has no effect.
    ForwardValue(false, [&](YParameter* target) {
        if (target != nullptr)
            target->ApplyNormalizedValue(normalized);
        // The own notification comes with or without a target.
        ApplyRoot();
        return true;
    });
}

bool YForwardingParameter::SetNormalizedValue(double normalized)
{
    return ForwardValue(false, [&](YParameter* target) {
        // An unchanged target, or none, posts nothing and answers false, the same answer as for a
        // busy call.
        if (target == nullptr || !target->SetNormalizedValue(normalized))
            return false;
        PostChangedLater();
        return true;
    });
}

double YForwardingParameter::GetAppliedNormalizedValue() const
{
    return ForwardValue(0.0, [](YParameter* target) { return target != nullptr ? target->GetAppliedNormalizedValue() : 0.0; });
}

double YForwardingParameter::GetNormalizedValue() const
{
    // A 0 can mean a real value of 0, no target or a busy call; the caller cannot tell these
    // apart.
    return ForwardValue(0.0, [](YParameter* target) { return target != nullptr ? target->GetNormalizedValue() : 0.0; });
}

double YForwardingParameter::GetShownNormalizedValue() const
{
    return ForwardValue(0.0, [](YParameter* target) { return target != nullptr ? target->GetShownNormalizedValue() : 0.0; });
}

void YForwardingParameter::SyncAppliedValue()
{
    ForwardValue(false, [](YParameter* target) {
        if (target != nullptr)
            target->SyncAppliedValue();
        return true;
    });
}

void YForwardingParameter::ResetRamp()
{
    ForwardValue(false, [](YParameter* target) {
        if (target != nullptr)
            target->ResetRamp();
        return true;
    });
}

double YForwardingParameter::GetDefaultNormalizedValue() const
{
    return ForwardValue(0.0,
                        [](YParameter* target) { return target != nullptr ? target->GetDefaultNormalizedValue() : 0.0; });
}

void YForwardingParameter::Validate()
{
    ForwardValue(false, [](YParameter* target) {
        if (target != nullptr)
            target->Validate();
        return true;
    });
}

void YForwardingParameter::Refresh()
{
    ForwardValue(false, [](YParameter* target) {
        if (target != nullptr)
            target->Refresh();
        return true;
    });
}

bool YForwardingParameter::ScaleValue(double factor)
{
    return ForwardValue(false, [&](YParameter* target) { return target != nullptr && target->ScaleValue(factor); });
}

YString YForwardingParameter::GetValueText() const
{
    return ForwardText(YString(), [](YParameter& target) { return target.GetValueText(); });
}

YString YForwardingParameter::NormalizedToText(double normalized) const
{
    return ForwardText(YString(), [&](YParameter& target) { return target.NormalizedToText(normalized); });
}

double YForwardingParameter::TextToNormalized(const YString& text) const
{
    return ForwardText(0.0, [&](YParameter& target) { return target.TextToNormalized(text); });
}

YString YForwardingParameter::GetUnitText() const
{
    return ForwardText(YString(), [](YParameter& target) { return target.GetUnitText(); });
}

// Reads its own name without scope or lock, so it answers even while a forwarded call runs.
YString YForwardingParameter::GetName(bool) const { return YString(Name); }

} // namespace corvale
