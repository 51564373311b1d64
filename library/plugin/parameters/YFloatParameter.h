#pragma once

#include "plugin/properties/YFloatProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A property parameter over a single-precision property: the float bound value, a float applied
// value (in its own storage unless the owner binds a float of its own) and the cached value of the
// last commit. Shown and typed as percent; stored as a double like every property parameter. The
// apply step and the applied-value queries run on the audio thread: nothing allocates or waits.
class YFloatParameter : public YPropertyParameter
{
public:
    YValueProperty* GetProperty() override { return &property; }
    void ApplyNormalizedValue(double normalized) override;
    bool SetNormalizedValue(double normalized) override;
    double GetAppliedNormalizedValue() const override { return property.ValueToNormalized(double(*appliedPointer)); }
    double GetNormalizedValue() const override
    {
        return property.maximum != property.minimum ? property.ValueToNormalized(double(property.Get())) : 0.0;
    }
    // Commits the bound value: applied value and cached value.
    void SyncAppliedValue() override;
    void ResetRamp() override
    {
        if (!SameBits(cachedValue, property.Get()))
            cachedValue = property.Get();
    }
    double GetDefaultNormalizedValue() const override { return property.ValueToNormalized(double(property.defaultValue)); }
    void Validate() override { property.Validate(); }
    YString NormalizedToText(double normalized) const override;
    // The typed number is percent of the position.
    double TextToNormalized(const YString& text) const override { return ParseNumberText(text) / 100.0; }
    void Store(YStoreContext& context, bool sectionMode) override;
    void StoreValue(YStoreContext& context, const YString& key, double defaultValue) override;
    void StoreValue(YStoreContext& context) override
    {
        StoreValue(context, YString(ShortName.IsEmpty() ? Name : ShortName), double(property.defaultValue));
    }

    double GetAppliedValue() const noexcept override { return double(*appliedPointer); }
    double GetLastValue() const noexcept override { return double(cachedValue); }
    void SetLastValue(double value) noexcept override { cachedValue = float(value); }
    double GetPropertyValue() const noexcept override { return double(property.Get()); }

    // Where the applied value is written (null: the parameter's own storage).
    void BindApplied(float* variable) noexcept { appliedPointer = variable != nullptr ? variable : &appliedStorage; }
    float GetApplied() const noexcept { return *appliedPointer; }
    float GetCachedValue() const noexcept { return cachedValue; }

    YFloatProperty property;

protected:
    void ResetAppliedToDefault() override
    {
        cachedValue = property.defaultValue;
        *appliedPointer = property.defaultValue;
    }
    // The loading rule: the attribute's value (null: missing), or the default, held inside the
    // range; applied and bound.
    void LoadBound(const YXMLAttribute* attribute, double defaultValue);

    float cachedValue = 0.0f;
    float appliedStorage = 0.0f;
    float* appliedPointer = &appliedStorage;
};

} // namespace corvale
