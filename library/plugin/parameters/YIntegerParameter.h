#pragma once

#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

// A 32-bit integer between a minimum and a maximum, bound to a variable of its owner through the
// embedded integer property (bind it and set the range before Setup). Its normalised value maps
// the range evenly; steps are the integers of the range.
class YIntegerParameter : public YParameter
{
public:
    // Names and enters the parameter, sets Immediate, clears the randomizable bit and makes the
    // value the default and the bound variable's value.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, int32_t value);

    int32_t GetKind() const override { return 2; }
    YValueProperty* GetProperty() override { return &property; }
    // Rounds to the nearest integer, ties to even.
    bool SetNormalizedValue(double normalized) override;
    double GetAppliedNormalizedValue() const override { return GetNormalizedValue(); }
    double GetNormalizedValue() const override { return PositionOf(property.Get()); }
    double GetDefaultNormalizedValue() const override { return PositionOf(property.defaultValue); }
    int32_t GetStepCount() const override { return property.GetStepCount(); }
    void Validate() override { property.Validate(); }
    void Randomize() override;
    YString GetValueText() const override { return property.FormatValue(); }
    YString NormalizedToText(double normalized) const override { return property.FormatNormalized(normalized); }
    double TextToNormalized(const YString& text) const override { return property.ParseNormalized(text); }
    void Store(YStoreContext& context, bool sectionMode) override;
    // The bound value under a key and default of the caller's choosing (the store routines of
    // multiparameters, links and processors): written as a 32-bit integer when it differs from
    // the default; loaded as the attribute's integer (numbers rounded, texts read up to the first
    // character that is no digit), or the default when the key is missing. The range is not
    // applied: the owner checks its own. Nothing is announced.
    void StoreValue(YStoreContext& context, const YString& key, int32_t defaultValue);

    YIntegerProperty property;

private:
    // (v - min) / (max - min) within [0, 1]; 1 for a range of one value.
    double PositionOf(int32_t value) const noexcept;
};

} // namespace corvale
