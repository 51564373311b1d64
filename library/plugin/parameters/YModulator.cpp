#include "plugin/parameters/YModulator.h"

#include <atomic>

namespace corvale
{

namespace
{

std::atomic<YModulatorFactory> modulatorFactory{nullptr};

} // namespace

void SetModulatorFactory(YModulatorFactory factory) noexcept { modulatorFactory.store(factory); }

YModulatorFactory GetModulatorFactory() noexcept { return modulatorFactory.load(); }

} // namespace corvale
