#pragma once

#include "dsp/dynamics/YDynamicsCurve.h"

#include <cstdint>

namespace corvale
{

// What the graphs of a saturator show of it: the saturation curve it was last set to (its curve
// kind and threshold amount, from which a display builds its own waveshaper) and the single stage
// of its compander while that is on. The saturator implements it and publishes the values from
// its deferred set-up; displays read them on the GUI thread.
class YSaturatorDisplayModel
{
public:
    virtual ~YSaturatorDisplayModel() = default;

    // The curve kind (0 to 8; anything else passes the signal through) and the threshold amount
    // (a linear level, 0 to 1).
    virtual int32_t GetCurveKind() const noexcept = 0;
    virtual double GetCurveAmount() const noexcept = 0;
    // The compander's stage (threshold and ratio, acting above the threshold, in linear levels);
    // false, leaving stage alone, while the compander is off.
    virtual bool GetCompanderStage(YDynamicsStage& stage) const noexcept = 0;
};

} // namespace corvale
