/*
 * Prepares the per-channel state that the reverb generators share and draws their modulation
 * phases. Setup leaves each channel silent, with a modulation ring sized so that the deepest read
 * stays inside it, and advances the caller's seed by one step, so generators set up in turn from
 * one seed draw successive values.
 */
#include "processors/reverb/YReverbGeneratorHead.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <bit>

namespace corvale
{

namespace
{

constexpr uint64_t kSeedMultiplier = 25214903917ull;
constexpr uint64_t kSeedIncrement = 11ull;
constexpr uint64_t kSeedMask = (uint64_t(1) << 48) - 1;
// 1 / (2^32 - 1): the 32-bit draw scaled into [0, 1].
constexpr double kDrawScale = 2.3283064370807974e-10;
constexpr int32_t kMinimumModulationSize = 8;

} // namespace

double YReverbGeneratorHead::DrawPhase(uint64_t& seed) noexcept
{
    // Unsigned overflow is harmless here: the product wraps at 2^64 and the mask keeps the low 48
    // bits, which are exact. The draw then takes bits 16 to 47, as the low bits of such a
    // generator repeat soonest.
    seed = (seed * kSeedMultiplier + kSeedIncrement) & kSeedMask;
    const auto draw = static_cast<uint32_t>(seed >> 16);
    // The largest draw would give exactly 1; the phase stays below it.
    return draw == 0xFFFFFFFFu ? 0.0 : draw * kDrawScale;
}

void YReverbGeneratorHead::Touch(int32_t samples) const noexcept
{
    platform::TouchElements(modulation);
    for (const YReverbModulationRecord& record : modulation)
        if (record.buffer.GetLength() > 0)
            platform::TouchBytes(record.buffer.GetData(), sizeof(float) * size_t(record.buffer.GetLength()));
    platform::TouchElements(highPassStates);
    platform::TouchElements(lowPassStates);
    platform::TouchElements(predelays);
    for (const YChannelDelay& predelay : predelays)
        predelay.Touch(samples);
}

void YReverbGeneratorHead::Setup(int32_t channelCount, int32_t span, uint64_t& seed)
{
    const int32_t channels = std::max(channelCount, 0);
    modulation.SetCount(channels);
    highPassStates.SetCount(channels);
    lowPassStates.SetCount(channels);
    predelays.SetCount(channels);

    modulationPhase = DrawPhase(seed);

    // A power of two lets positions wrap with a mask. A span of 100 needs 205 samples and gets
    // 256.
    const int32_t size =
        span > 0 ? static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * span + 5))) : kMinimumModulationSize;
    for (int32_t c = 0; c < channels; ++c)
    {
        predelays[c].Empty();
        YReverbModulationRecord& record = modulation[c];
        record.b = 5;
        record.buffer.SetLength(size);
        record.buffer.SetPosition(0);
        std::fill_n(record.buffer.GetData(), size, 0.0f);
        record.a = size - 5;
        record.flag = 0;
        // The interpolation reads from one sample before this point to two after it, so the newest
        // tap is the sample written last. With size 256 and span 100, the deepest swing of -200
        // moves the point from 253 to 53, still inside the ring.
        record.baseReadOffset = size - 3;
        record.size = size;
        highPassStates[c] = YBiquadState{};
        lowPassStates[c] = YBiquadState{};
    }
}

} // namespace corvale
