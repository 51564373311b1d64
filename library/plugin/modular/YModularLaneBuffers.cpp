/*
 * Sizes, warms and frees the lane storage; pointers taken from GetBuffer must be fetched again
 * after Resize or Clear.
 */
#include "plugin/modular/YModularLaneBuffers.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

void YModularLaneBuffers::Resize(int32_t lanes, int32_t ownedSlots, int32_t stride, int32_t samples)
{
    lanes = std::max(lanes, 0);
    stride = std::max(stride, 1);
    ownedSlots = std::clamp(ownedSlots, 0, stride);
    // After 512, a request for 256 still gives 512, so kept and newly added buffers share one
    // length.
    samples = std::max(std::max(samples, 1), length);
    slots.resize(size_t(lanes) * size_t(stride));
    for (int32_t lane = 0; lane < lanes; ++lane)
    {
        for (int32_t c = 0; c < stride; ++c)
        {
            Slot& slot = slots[size_t(lane * stride + c)];
            for (YFloatArray& buffer : slot.halves)
            {
                // With stride 4 and two owned slots, lane 1 keeps slots 4 and 5; 6 and 7 may hold
                // buffers from an earlier layout.
                if (c >= ownedSlots)
                    buffer.Clear();
                else if (buffer.Count() < samples)
                    buffer.SetCount(samples);
            }
        }
    }
    length = samples;
}

void YModularLaneBuffers::Touch(int32_t samples) const noexcept
{
    platform::TouchBytes(slots.data(), sizeof(Slot) * slots.size());
    for (const Slot& slot : slots)
        for (const YFloatArray& half : slot.halves)
            platform::TouchBytes(half.Data(), sizeof(float) * size_t(std::clamp(samples, 0, half.Count())));
}

void YModularLaneBuffers::Clear() noexcept
{
    slots.clear();
    // Otherwise the next Resize could not go below the old length.
    length = 0;
}

} // namespace corvale
