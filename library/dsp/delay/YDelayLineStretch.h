#pragma once

#include <cstdint>

namespace corvale
{

// One new value of the linear stretch: old values k and k + 1 around i * ratio, the difference
// taken in float and the rest in double, rounded once to float. The stretch's bodies all compute
// it this way, so that they agree to the bit.
inline float StretchLinearValue(const float* buffer, int32_t i, double ratio) noexcept
{
    const double x = i * ratio;
    const int32_t k = static_cast<int32_t>(x);
    return static_cast<float>(buffer[k] + (buffer[k + 1] - buffer[k]) * (x - k));
}

namespace kernels::avx2
{
// New values first..last of a stretch by ratio in place: upwards when ratio > 1 (shrinking),
// downwards otherwise (growing), so that every value reads old values only. The buffer holds
// size values (reads stay below it).
void StretchLinearRun(float* buffer, int32_t first, int32_t last, double ratio, int32_t size) noexcept;
} // namespace kernels::avx2

} // namespace corvale
