/*
 * Holds the buffers, random numbers and drift curves that modulating one block after another
 * needs. Reserve does the allocating, BeginBlock then has to open each block, and NextDriftState
 * hands out curves in call order. A curve therefore belongs to a position in that order, so its
 * phase carries on for the same user only if callers ask in the same order in every block.
 */
#include "plugin/parameters/YModulationContext.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

YModulationContext::~YModulationContext() { Release(); }

void YModulationContext::Release() noexcept
{
    for (YModulationSourceRecord& record : records)
        platform::FreeAligned(record.buffer);
    records.clear();
    for (float*& buffer : work)
    {
        platform::FreeAligned(buffer);
        buffer = nullptr;
    }
    blockCapacity = 0;
}

void YModulationContext::Reserve(int32_t sourceCount, int32_t maxBlock, int32_t driftStates)
{
    Release();
    sourceCount = std::max(sourceCount, 0);
    maxBlock = std::max(maxBlock, 0);
    records.resize(size_t(sourceCount));
    active.assign(size_t(sourceCount), 1);
    // Even a maxBlock of 0 allocates one float, while the recorded capacity stays 0.
    const size_t bytes = size_t(std::max(maxBlock, 1)) * sizeof(float);
    for (YModulationSourceRecord& record : records)
    {
        record.buffer = static_cast<float*>(platform::AllocateAligned(bytes));
        record.capacity = maxBlock;
    }
    for (float*& buffer : work)
        buffer = static_cast<float*>(platform::AllocateAligned(bytes));
    blockCapacity = maxBlock;
    driftPool.assign(size_t(std::max(driftStates, 0)), YDriftState());
    driftCount = 0;
    driftCursor = 0;
}

void YModulationContext::BeginBlock() noexcept
{
    for (YModulationSourceRecord& record : records)
        record.rendered = 0;
    driftCursor = 0;
}

double YModulationContext::NextUniform() noexcept
{
    randomState = (randomState * 0x5DEECE66DULL + 11) & kRandomMask;
    const uint32_t r = uint32_t(randomState >> 16);
    // Mapping the largest number to 0 keeps the result below 1.
    return r == 0xFFFFFFFFu ? 0.0 : double(r) / 4294967295.0;
}

YDriftState* YModulationContext::NextDriftState() noexcept
{
    if (driftCursor >= int32_t(driftPool.size()))
        return nullptr;
    YDriftState& state = driftPool[size_t(driftCursor)];
    // Drawn on first use; in later blocks the curve resumes with the points and phase its user
    // left.
    if (driftCursor >= driftCount)
    {
        for (float& point : state.points)
            point = float(NextUniform());
        state.phase = 0.0;
        driftCount = driftCursor + 1;
    }
    ++driftCursor;
    return &state;
}

} // namespace corvale
