#pragma once

#include "core/strings/YString.h"
#include "plugin/TestHost.h"

#include <cmath>
#include <string>
#include <vector>

// What the tests of the single modules share: reading a text back as plain characters, setting a
// parameter between blocks, and the blocks of an automation run.
namespace corvale::test::modules
{

inline std::string Text(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// Runs a late generator's Update (with the arguments given) until the builds it queued are swapped
// in.
template <typename Generator, typename... Arguments>
void SettleUpdate(Generator& generator, const Arguments&... arguments)
{
    generator.Update(arguments...);
    while (generator.IsBuildPending())
    {
        generator.WaitForBuild();
        generator.Update(arguments...);
    }
}

// Writes the value and applies it; the value the block before used stays as it was.
template <typename Parameter>
void SetValue(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

// Writes the value and applies it as the one the block before used too, so nothing ramps towards it.
template <typename Parameter>
void SetSettledValue(Parameter& parameter, double value)
{
    SetValue(parameter, value);
    parameter.SetLastValue(parameter.GetAppliedValue());
}

// Runs blocks of the sizes on the driver's audio thread and answers the channel's output of all of
// them, one after the other.
inline std::vector<float> RunAndCollect(HostDriver& driver, const std::vector<int32_t>& sizes, int32_t channel = 0)
{
    std::vector<float> output;
    driver.RunBlocks(sizes, 1, nullptr, [&](int32_t block, HostDriver& d) {
        output.insert(output.end(), d.Output(channel), d.Output(channel) + sizes[size_t(block)]);
    });
    return output;
}

// The block sizes of an automation run: a thousand blocks that go through the lengths up to 512 in
// an uneven order, then one full block and one of a single sample.
inline std::vector<int32_t> UnevenBlockSizes()
{
    std::vector<int32_t> sizes;
    for (int32_t b = 0; b < 1000; ++b)
        sizes.push_back(1 + (b * 131) % 512);
    sizes.push_back(512);
    sizes.push_back(1);
    return sizes;
}

// Whether the first n samples of the driver's stereo output are finite.
inline bool OutputIsFinite(const HostDriver& driver, int32_t n)
{
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(driver.Output(ch)[i]))
                return false;
    return true;
}

} // namespace corvale::test::modules
