#pragma once

#include "core/strings/YString.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvale
{

class YModulationContext;
class YOnOffParameter;
class YParameter;
struct YPluginModulationContext;

// One modulation source of a plug-in (an envelope, an LFO, a follower) as per-parameter
// modulators read it: its value at a sample offset and its values over a block, normally within
// 0 to 1, for a processing context and the source's state in it. GetValue and Render run on the
// audio thread and neither allocate nor wait.
class YModulationSource
{
public:
    virtual ~YModulationSource() = default;

    // The value does not change within a block of count samples.
    virtual bool IsConstant(YModulationContext& context, void* state, int32_t count)
    {
        (void)context;
        (void)state;
        (void)count;
        return false;
    }
    // The block must be rendered again for every request (the value depends on the parameter).
    virtual bool NeedsRender() const { return false; }
    virtual double GetValue(YModulationContext& context, void* state, YParameter* parameter, int32_t offset,
                            bool flag) = 0;
    // The values of a block of count samples; the base asks GetValue for each offset.
    virtual void Render(YModulationContext& context, void* state, YParameter* parameter, float* buffer,
                        int32_t count);

    // A source without a switch is always on.
    bool IsOn() const noexcept;

    YOnOffParameter* onSwitch = nullptr;
    // Steady sources never make a modulator change within a block.
    bool steady = false;
    YString name;
};

// The modulation sources of a plug-in, numbered in the order they were added, with their names,
// the plug-in's modulation record (analog-drift switch, global amount and rate) and what the
// drift reads of its processing (sample rate, lock-free processing). Sources are not owned.
class YModulationHost
{
public:
    // Adds a source and answers its number.
    int32_t AddSource(YModulationSource* source);
    int32_t GetSourceCount() const noexcept { return int32_t(sources.size()); }
    // The source of that number; null outside the list.
    YModulationSource* GetSource(int32_t index) const noexcept
    {
        return index >= 0 && index < int32_t(sources.size()) ? sources[size_t(index)] : nullptr;
    }
    // The number of the source of that name (case- and accent-insensitive); a name "Note " + a
    // source's name with its first letter in lower case also finds it; -1 when none does.
    int32_t FindSource(const YString& name) const;

    // The block of a source in a context for a block of n samples: zeros for an inactive source,
    // the block rendered earlier in this block unless the source asks to be rendered each time,
    // else freshly rendered. Null when the context holds no block of n samples for it.
    float* RenderSourceBlock(YModulationContext& context, YParameter* parameter, int32_t source, int32_t n);

    // The analog-drift gate: the plug-in's drift switch is on and it does not process lock-free.
    bool IsDriftAllowed() const noexcept;
    double GetDriftAmount() const noexcept;
    double GetDriftRate() const noexcept;

    const YPluginModulationContext* settings = nullptr;
    double sampleRate = 48000.0;
    std::atomic<bool> lockFreeProcessing{false};

private:
    int32_t FindExact(const YString& name) const;

    std::vector<YModulationSource*> sources;
};

} // namespace corvale
