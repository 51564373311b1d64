#pragma once

#include "io/YStoreContext.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;
class YPropertyParameter;

// The modulator a property parameter may own: stored and loaded with the parameter, deleted
// with it. The modulation code supplies the concrete class.
class YModulator
{
public:
    virtual ~YModulator() = default;
    // Stores or loads the modulator's settings into the context's element.
    virtual void Store(YStoreContext& context) = 0;
};

// Creates the modulator of a parameter (bound to the parameter and its owner); installed by the
// modulation code. Without a factory no parameter gets a modulator.
using YModulatorFactory = YModulator* (*)(YPropertyParameter& parameter, YParameterOwner* owner, int32_t argument);

void SetModulatorFactory(YModulatorFactory factory) noexcept;
YModulatorFactory GetModulatorFactory() noexcept;

} // namespace corvale
