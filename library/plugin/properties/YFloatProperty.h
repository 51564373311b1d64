#pragma once

#include "core/values/YValueText.h"
#include "plugin/properties/YRangedProperty.h"

namespace corvale
{

// A single-precision value with the double kinds' rules (identity law, texts through the template
// or with four decimals, stored with eight decimals): the settings of float fields (generator
// tables, GUI definitions). Owns its value 0 until bound; range [0, 1], default 0, increments
// 0.00025 and 0.0025.
class YFloatProperty : public YRangedProperty<float>
{
public:
    YFloatProperty()
    {
        holder.changed = true;
        minimum = 0.0f;
        maximum = 1.0f;
        fineIncrement = 0.00025f;
        coarseIncrement = 0.0025f;
    }
};

// A float fraction shown as percent ("50.0%", "0.50%" below 0.01); typed numbers are percent, with
// a decimal point or comma (50 and 50% give 0.5): the modulators' percentage settings.
class YFloatPercentProperty : public YFloatProperty
{
protected:
    YString FormatTypedValue(float value) const override { return FormatPercent(value); }
    bool ReadText(const YString& text, float& value) const override
    {
        value = float(text.ToDouble() * 0.01);
        return true;
    }
};

} // namespace corvale
