#pragma once

#include "LumbrookParameterTestSupport.h"
#include "ModulesTestSupport.h"
#include "processors/reverb/YLumbrookPlugin.h"
#include "plugin/TestHost.h"

#include <algorithm>
#include <array>
#include <vector>

// What the tests of the reverb's processing share: a neutral reverb to build on, running signals
// through its block process and recording an impulse through the host.
namespace corvale::test::lumbrook
{

using Signal = std::vector<float>;

// Every generator off and a neutral output chain: fully wet, no predelay, no widening, gain 0 dB,
// volume 1, centred, no right delay, serial, no gain compensation.
inline void SetNeutral(YLumbrookPlugin& r)
{
    for (YReverbEarlyGenerator& g : r.earlyGenerators)
        g.early.Write(false);
    for (YReverbLateGenerator& g : r.lateGenerators)
        g.lateSwitch.Write(false);
    modules::SetValue(r.dryWet, 1.0);
    modules::SetValue(r.predelay, 0.0);
    modules::SetValue(r.widening, 0.0);
    modules::SetValue(r.gain, 0.0);
    modules::SetValue(r.volume, 1.0);
    modules::SetValue(r.panorama, 0.0);
    modules::SetValue(r.rightDelay, 0.0);
    r.parallel.Write(false);
    r.gainCompensation.Write(false);
}

// A late generator that passes its tree's output on as it is: no early part, no modulation or
// filters, not inverted, volume 1, centred, no widening, predelay or cross feed, with the input and
// output amounts of a plain serial chain.
inline void SetNeutralLate(YReverbLateGenerator& late)
{
    late.early.Write(false);
    late.modulationSwitch.Write(false);
    late.highPass.Write(false);
    late.lowPass.Write(false);
    late.invert.Write(false);
    modules::SetValue(late.volume, 1.0);
    modules::SetValue(late.panorama, 0.0);
    modules::SetValue(late.widening, 0.0);
    modules::SetValue(late.predelay, 0.0);
    modules::SetValue(late.cross, 0.0);
    modules::SetValue(late.input, 0.0);
    modules::SetValue(late.output, 2.0);
}

// Runs the input through the reverb's block process in blocks of n; answers the output.
inline std::vector<Signal> RunInBlocks(YLumbrookPlugin& plugin, const std::vector<Signal>& input, int32_t n)
{
    const int32_t channels = int32_t(input.size());
    const int32_t total = int32_t(input[0].size());
    std::vector<Signal> in = input;
    std::vector<Signal> out(size_t(channels), Signal(size_t(total), 0.0f));
    std::vector<float*> inputs(size_t(channels), nullptr);
    std::vector<float*> outputs(size_t(channels), nullptr);
    for (int32_t done = 0; done < total; done += n)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            inputs[size_t(c)] = in[size_t(c)].data() + done;
            outputs[size_t(c)] = out[size_t(c)].data() + done;
        }
        plugin.ProcessBasicPlugin(inputs.data(), outputs.data(), std::min(n, total - done));
    }
    return out;
}

// The stereo output of one impulse on both inputs over `blocks` blocks of `block` samples, run
// through the host on its audio thread (the realtime check counts from the first block on).
inline std::array<Signal, 2> RecordImpulse(HostDriver& driver, int32_t blocks, int32_t block)
{
    std::array<Signal, 2> out = {Signal(size_t(blocks) * size_t(block)), Signal(size_t(blocks) * size_t(block))};
    driver.Input(0)[0] = 1.0f;
    driver.Input(1)[0] = 1.0f;
    driver.RunBlocks(std::vector<int32_t>(size_t(blocks), block), 0, nullptr, [&](int32_t index, HostDriver& d) {
        for (int32_t c = 0; c < 2; ++c)
        {
            std::copy(d.Output(c), d.Output(c) + block, out[size_t(c)].begin() + ptrdiff_t(index) * block);
            d.Input(c)[0] = 0.0f;
        }
    });
    return out;
}

} // namespace corvale::test::lumbrook
