#pragma once

#include "plugin/properties/YListProperty.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

// The index of one option of a list, bound to a variable of its owner through the embedded list
// property (give it its options and bind it before Setup). Stored by the option's text.
class YListParameter : public YParameter
{
public:
    // Names and enters the parameter, sets Immediate, writes the index (validated) as value and
    // default, and switches storing by text on.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, int32_t index);

    // The index of the option named by the text (case- and accent-insensitive), or -1.
    int32_t FindOption(const YString& text) const { return property.FindOption(text); }

    int32_t GetKind() const override { return 3; }
    YValueProperty* GetProperty() override { return &property; }
    bool SetNormalizedValue(double normalized) override;
    double GetAppliedNormalizedValue() const override { return GetNormalizedValue(); }
    double GetNormalizedValue() const override { return property.PositionOf(property.Get()); }
    double GetDefaultNormalizedValue() const override { return property.PositionOf(property.defaultIndex); }
    int32_t GetStepCount() const override { return property.GetOptionCount(); }
    void Validate() override { property.Validate(); }
    YString GetValueText() const override { return property.FormatValue(); }
    YString NormalizedToText(double normalized) const override { return property.FormatNormalized(normalized); }
    double TextToNormalized(const YString& text) const override { return property.ParseNormalized(text); }
    void Store(YStoreContext& context, bool sectionMode) override;

    YListProperty property;
};

} // namespace corvale
