#pragma once

#include "io/YStoreContext.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;
class YPropertyParameter;
struct YModulationContext;

// The modulator a property parameter may own: stored and loaded with the parameter, deleted
// with it. The modulation code supplies the concrete class. The parameter asks it to move its
// normalised position (0 to 1) by the modulation signal, on the audio thread inside block
// processing: neither the signal nor the moving allocates.
class YModulator
{
public:
    virtual ~YModulator() = default;
    // Stores or loads the modulator's settings into the context's element.
    virtual void Store(YStoreContext& context) = 0;

    // The modulation signal at a sample offset of the current block in the processing context;
    // 0 in the base.
    virtual double SumSources(YModulationContext& context, int32_t offset)
    {
        (void)context;
        (void)offset;
        return 0.0;
    }
    // The frequency mode moves positions as frequencies between 20 Hz and 20 kHz.
    virtual bool IsFrequencyMode() const { return false; }
    // With wrapping a moved position is wrapped into 0..1 instead of being bounded.
    virtual bool IsWrapping() const { return false; }
    // Moves every position of a block by the signal at its sample (MovePosition); the base sums
    // the sources sample by sample.
    virtual void ApplyToBlock(YModulationContext& context, float* positions, int32_t count);

    // A position moved by a signal under the modulator's mode and wrapping; a signal that is no
    // finite number moves nothing.
    double MovePosition(double position, double signal) const noexcept;
};

// Creates the modulator of a parameter (bound to the parameter and its owner); installed by the
// modulation code. Without a factory no parameter gets a modulator.
using YModulatorFactory = YModulator* (*)(YPropertyParameter& parameter, YParameterOwner* owner, int32_t argument);

void SetModulatorFactory(YModulatorFactory factory) noexcept;
YModulatorFactory GetModulatorFactory() noexcept;

} // namespace corvale
