#pragma once

#include "plugin/YSleepInputs.h"
#include "plugin/parameters/YParameter.h"

#include <atomic>
#include <memory>

namespace corvale
{

// Shared by the on/off kinds: a truth value bound to a variable of the owner (its own until
// bound), with its default and changed mark.
class YOnOffParameter : public YParameter
{
public:
    // Binds the value to a variable of the owner (null: the parameter's own).
    void Bind(bool* variable) noexcept
    {
        value = variable != nullptr ? variable : &localValue;
        NoteSleepInputChanged();
    }
    // The variable the value lives in (the parameter's own until bound); editors bind to it.
    bool* GetVariable() const noexcept { return value; }
    // The value is read and written as a relaxed atomic: a host may switch it from its audio
    // thread while the GUI reads it (a plain load and store on x86-64).
    bool IsOn() const noexcept { return std::atomic_ref<bool>(*value).load(std::memory_order_relaxed); }
    void Write(bool on) noexcept
    {
        StoreBound(on);
        changed = true;
    }

    // On from 0.5 up; answers whether the value changed (and posts ChangedLater when it did).
    bool SetNormalizedValue(double normalized) override;
    double GetNormalizedValue() const override { return IsOn() ? 1.0 : 0.0; }
    double GetDefaultNormalizedValue() const override { return defaultValue ? 1.0 : 0.0; }
    int32_t GetStepCount() const override { return 2; }
    YString GetValueText() const override { return YString::Literal(IsOn() ? "On" : "Off"); }
    YString NormalizedToText(double normalized) const override
    {
        return YString::Literal(normalized >= 0.5 ? "On" : "Off");
    }
    // "Off" and "On" (any case, any accents), or a number: 0 is off, any other on; NaN for any
    // other text.
    double TextToNormalized(const YString& text) const override;

    // The bound value under a key and default of the caller's choosing (the store routines of
    // multiparameters, links and processors): written as an 8-bit 0 or 1 only when it differs
    // from the default; loaded as the attribute's truth (non-zero numbers, number texts that are
    // not 0), or the default when the key is missing. Nothing is announced.
    void StoreValue(YStoreContext& context, const YString& key, bool defaultOn);

    bool changed = false;
    bool defaultValue = false;

protected:
    YOnOffParameter() = default;
    // Stores the value as an 8-bit integer under the key, or loads it (the default when absent).
    void StoreValue(YStoreContext& context, bool sectionMode);

private:
    // A switch is one of the things a sleeping plug-in's consent reads (an effect's bypass, a
    // slot's switch): a new value is noted as a change of them.
    void StoreBound(bool on) noexcept
    {
        std::atomic_ref<bool> bound(*value);
        if (bound.load(std::memory_order_relaxed) == on)
            return;
        bound.store(on, std::memory_order_relaxed);
        NoteSleepInputChanged();
    }

    bool localValue = false;
    bool* value = &localValue;
};

// An on/off value applied as soon as it is set.
class YToggleParameter : public YOnOffParameter
{
public:
    // Names and enters the parameter, sets Immediate, makes the value the default and the bound
    // variable's value; the mode and setting are kept for the editor.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, bool on, int32_t setting, uint8_t mode);

    int32_t GetKind() const override { return 4; }
    bool SetNormalizedValue(double normalized) override;
    void Store(YStoreContext& context, bool sectionMode) override;

    std::unique_ptr<YAttachedObject> ownedObject;
    uint8_t toggleFlags = 0;
    int32_t setting = 0;
};

} // namespace corvale
