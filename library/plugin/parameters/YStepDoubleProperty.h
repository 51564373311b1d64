#pragma once

#include "plugin/parameters/YNumberProperty.h"

namespace corvale
{

// A double held on a grid of steps: every validation first rounds the value to the nearest
// multiple of the step, then limits it to the range. Step 0.01 until a definition's "step"
// replaces it; a step that is not positive (or not finite) keeps the one in force.
class YStepDoubleProperty : public YNumberProperty
{
public:
    YStepDoubleProperty();

    void Validate() override;
    // Reads the number attributes, then "step" without validating again.
    void LoadDefinition(YXMLNode& element) override;
    // Ignores a step that is not positive and finite.
    void SetStepSize(double newStep) noexcept;

    double GetStepSize() const noexcept { return step; }

private:
    double step = 0.01;
    double inverseStep = 100.0;
};

} // namespace corvale
