// Body of the spectral tilt kernel, compiled once per instruction-set level:
// YSpectralTilt_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then this
// file. Every level forms the derived frequencies in double precision and raises them with the C
// library's single-precision logarithm and exponential, so the levels agree bit for bit.

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

void ApplySpectralTilt(float* out, const float* in, int32_t count, double slope, double scale)
{
    if (count <= 0)
        return;
    // log2(10) / 20: a gain of f^exponent is slope x log2(f) decibels.
    const float exponent = static_cast<float>(slope * 0.16609640474436813);
    const double c = 1.0 / static_cast<double>(40 * count);
    const double step = scale * c;
    // Bins below the last multiple of four form the frequency as i x (scale x c), the one to
    // three after them as (i x scale) x c, which may round differently in the last bit.
    const int32_t grouped = count & ~3;
    const auto tilt = [&](int32_t i, double frequency) {
        const float f = static_cast<float>(frequency);
        // Bins at or below the reference frequency (and NaN frequencies) keep their value.
        out[i] = f > 1.0f ? in[i] * std::exp(exponent * std::log(f)) : in[i];
    };
    for (int32_t i = 0; i < grouped; ++i)
        tilt(i, static_cast<double>(i) * step);
    for (int32_t i = grouped; i < count; ++i)
        tilt(i, (static_cast<double>(i) * scale) * c);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
