#pragma once

#include <cstdint>
#include <cstring>

namespace corvale::tools
{

// The value a swept parameter takes at block i: over its whole range once a second, up in one
// second and down in the next, a new value every block as a host's automation sends it.
inline float SweepValue(int32_t i, int32_t blocksPerSecond)
{
    const int32_t period = 2 * blocksPerSecond;
    const int32_t at = i % period;
    const int32_t up = at <= blocksPerSecond ? at : period - at;
    return float(up) / float(blocksPerSecond);
}

// The value of the host's move number move (moves go to parameter move % count in turn): one of
// ten steps over the whole range, in an order that visits them all.
inline float MoveValue(int32_t move) { return float((move * 37) % 10) / 9.0f; }

// FNV-1a over the bits of count samples, continued from hash: outputs that hash the same are the
// same to the bit.
constexpr uint64_t kOutputHashStart = 14695981039346656037ull;
inline uint64_t HashSamples(uint64_t hash, const float* samples, int32_t count)
{
    for (int32_t s = 0; s < count; ++s)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &samples[s], sizeof(bits));
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}

} // namespace corvale::tools
