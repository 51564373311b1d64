#pragma once

#include "plugin/parameters/YParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YLockable;

// A parameter with no value of its own: every value and text operation looks its target up at the
// moment of the call (GetTarget) and hands the call on, holding the lock of GetLock for the whole
// call and guarded against re-entry (one flag for the value operations, one for the text
// operations, so a value change whose events come back to this parameter, or a text request made
// while another is running, returns at once). Without a target, with a busy flag or when the lock
// cannot be had, getters answer 0, texts are empty and setters change nothing.
//
// The value operations also run on the audio thread (host automation is applied in the block), so
// they only try the lock and never wait; the text operations (GUI and host threads) wait for it.
// The parameter stores nothing, answers no step count and does not randomize: its target does all
// of that itself.
class YForwardingParameter : public YParameter
{
public:
    YForwardingParameter() = default;
    ~YForwardingParameter() override = default;

    // --- Forwarded value operations ------------------------------------------------------------
    // Hands the value on, then fires this parameter's own apply notification.
    void ApplyNormalizedValue(double normalized) override;
    // Hands the value on; when the target reports a change, posts this parameter's own deferred
    // change and answers true.
    bool SetNormalizedValue(double normalized) override;
    double GetAppliedNormalizedValue() const override;
    double GetNormalizedValue() const override;
    double GetShownNormalizedValue() const override;
    void SyncAppliedValue() override;
    void ResetRamp() override;
    double GetDefaultNormalizedValue() const override;
    void Validate() override;
    void Refresh() override;
    bool ScaleValue(double factor) override;

    // --- Forwarded text operations -------------------------------------------------------------
    YString GetValueText() const override;
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;
    YString GetUnitText() const override;

    // --- Not forwarded -------------------------------------------------------------------------
    int32_t GetStepCount() const override { return 0; }
    void Randomize() override {}
    YModulator* GetModulator() const override { return nullptr; }
    // Its own name, whatever the host-name flag says.
    YString GetName(bool forHost) const override;
    bool HasCustomHostName() const override { return false; }
    YString GetCustomHostName(bool) const override { return {}; }
    void Store(YStoreContext&, bool) override {}

    // The parameter the calls go to at this moment, or none (none in this class).
    virtual YParameter* GetTarget() const { return nullptr; }
    // The lock held around every forwarded call (may be null).
    virtual YLockable* GetLock() const { return lock; }
    // Whether the caller already holds the lock (false in this class).
    virtual bool IsLockHeld() const { return false; }

    void SetLock(YLockable* forwardingLock) noexcept { lock = forwardingLock; }

private:
    template <typename Result, typename Call>
    Result ForwardValue(Result none, Call&& call) const;
    template <typename Result, typename Call>
    Result ForwardText(Result none, Call&& call) const;

    mutable std::atomic<int32_t> busyValue{0};
    mutable std::atomic<int32_t> busyText{0};
    YLockable* lock = nullptr;
};

} // namespace corvale
