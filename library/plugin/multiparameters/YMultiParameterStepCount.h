#pragma once

#include "core/strings/YString.h"
#include "plugin/parameters/YIntegerParameter.h"

namespace corvale
{

// An integer setting that shows a word at its minimum: a multiparameter's "Step count" (1 to
// 1000, "Off" at 1) and the arpeggiator's output channel ("Off" at 0). Randomize draws from the
// framework's shared generator when the property's randomizable bit is set. GUI thread.
class YMultiParameterStepCount : public YIntegerParameter
{
public:
    // At or below the minimum: the minimum text; else the integer text.
    YString GetValueText() const override;
    // A normalised value of at most 1e-10: the minimum text; else the integer text.
    YString NormalizedToText(double normalized) const override;

    YTinyString minText = YTinyString::Literal("Off");
};

} // namespace corvale
