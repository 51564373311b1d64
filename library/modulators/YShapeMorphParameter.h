#pragma once

#include "modulators/YGeneratorPercentParameter.h"

namespace corvale
{

// The morph position through a signal generator's 16 stock shapes: 0 to 15 in steps of 0.01
// (increments 0.01 and 0.1), every written value rounded to the step before it is held in the
// range; shown as the generator's morph text ("Sine", "50% Sine, 50% Triangle").
class YShapeMorphProperty : public YNumberProperty
{
public:
    static constexpr double kStep = 0.01;

    explicit YShapeMorphProperty(double defaultPosition = 5.0);

    void Validate() override;

    double step = kStep;
    double inverseStep = 1.0 / kStep;

protected:
    YString FormatTypedValue(double value) const override;
};

// The "Shape" parameter of an LFO: the morph position of its signal generator, bound to the
// generator's edited position and its rendering copy; every applied change marks the generator.
class YShapeMorphParameter : public YGeneratorBoundParameter<YPropertyParameterOf<YShapeMorphProperty>>
{
public:
    YString NormalizedToText(double normalized) const override;
};

} // namespace corvale
