#pragma once

#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <cstdint>

namespace corvale::test
{

// A modulator whose signal is a straight line over the sample offset (base + slope x offset),
// with switchable frequency mode and wrapping.
class LineModulator : public YModulator
{
public:
    void Store(YStoreContext&) override {}
    double SumSources(YModulationContext&, int32_t offset) override { return base + slope * double(offset); }
    bool IsFrequencyMode() const override { return frequencyMode; }
    bool IsWrapping() const override { return wrapping; }

    double base = 0.0;
    double slope = 0.0;
    bool frequencyMode = false;
    bool wrapping = false;
};

// Installs the line modulator's factory for a scope, so that CreateModulator gives parameters one.
class LineModulatorFactory
{
public:
    LineModulatorFactory() : previous(GetModulatorFactory()) { SetModulatorFactory(&Create); }
    ~LineModulatorFactory() { SetModulatorFactory(previous); }
    LineModulatorFactory(const LineModulatorFactory&) = delete;
    LineModulatorFactory& operator=(const LineModulatorFactory&) = delete;

    // Gives the parameter a line modulator (marked modulated) and answers it.
    static LineModulator& Attach(YPropertyParameter& parameter)
    {
        parameter.CreateModulator(0);
        parameter.modulatedFlag = 1;
        return *static_cast<LineModulator*>(parameter.GetModulator());
    }

private:
    static YModulator* Create(YPropertyParameter&, YParameterOwner*, int32_t) { return new LineModulator(); }

    YModulatorFactory previous;
};

// Gives a parameter its range and value; the block-start and block-end values follow the value.
template <typename Parameter>
void DefineParameter(Parameter& parameter, double minimum, double maximum, double value)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(value);
    parameter.Setup(nullptr, "P", "P", "");
    parameter.previousValue = value;
    parameter.currentValue = value;
}

} // namespace corvale::test
