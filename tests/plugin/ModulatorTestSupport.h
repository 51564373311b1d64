#pragma once

#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale::test
{

// A modulation source whose value is a straight line over the sample offset (base + slope x
// offset). Attached to a parameter's modulator as its only source (one row, amount 1, depth 1),
// the modulator's signal is that line.
class LineModulator : public YModulationSource
{
public:
    double GetValue(YModulationContext&, void*, YParameter*, int32_t offset, bool) override
    {
        return base + slope * double(offset);
    }
    // The frequency domain and wrapping of the modulator the line drives.
    void SetModes(bool frequencyMode, bool wrapping)
    {
        modulator->domain = frequencyMode ? 1 : 0;
        modulator->circular = wrapping;
    }

    double base = 0.0;
    double slope = 0.0;
    YModulator* modulator = nullptr;
};

// A modulation host for a scope whose sources are lines, one per parameter attached to it.
class LineModulatorFactory
{
public:
    LineModulatorFactory() : previous(current) { current = this; }
    ~LineModulatorFactory() { current = previous; }
    LineModulatorFactory(const LineModulatorFactory&) = delete;
    LineModulatorFactory& operator=(const LineModulatorFactory&) = delete;

    // Gives the parameter a modulator (marked modulated) driven by a new line and answers it.
    static LineModulator& Attach(YPropertyParameter& parameter)
    {
        LineModulatorFactory& factory = *current;
        factory.lines.push_back(std::make_unique<LineModulator>());
        LineModulator& line = *factory.lines.back();
        const int32_t index = factory.host.AddSource(&line);
        parameter.CreateModulator(&factory.host);
        YModulator& modulator = *parameter.GetModulator();
        modulator.rowCount = 1;
        modulator.sourceCounts[0] = 1;
        modulator.GetSlot(0, 0).sourceIndex = index;
        modulator.GetDepth().property.Write(1.0);
        parameter.modulatedFlag = 1;
        line.modulator = &modulator;
        return line;
    }

    YModulationHost host;

private:
    static inline LineModulatorFactory* current = nullptr;
    LineModulatorFactory* previous;
    std::vector<std::unique_ptr<LineModulator>> lines;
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
