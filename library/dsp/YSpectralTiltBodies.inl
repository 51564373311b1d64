// Body of the spectral tilt kernel, compiled once per instruction-set level:
// YSpectralTilt_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then this
// file. Every level fills the chunk's derived frequencies in double precision and raises them with
// the C library's single-precision logarithm and exponential, so the levels agree bit for bit.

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

    // One chunk's frequencies live on the stack, so no call allocates whatever the count.
    constexpr int32_t kChunk = 1024;
    float frequencies[kChunk];
    for (int32_t o = 0; o < count; o += kChunk)
    {
        const int32_t n = count - o < kChunk ? count - o : kChunk;
        const int32_t lanes = n & ~3;
        for (int32_t j = 0; j < lanes; ++j)
            frequencies[j] = static_cast<float>(static_cast<double>(o + j) * step);
        for (int32_t j = lanes; j < n; ++j)
            frequencies[j] = static_cast<float>((static_cast<double>(o + j) * scale) * c);
        for (int32_t j = 0; j < n; ++j)
        {
            const float f = frequencies[j];
            // Bins at or below the reference frequency (and NaN frequencies) keep their value.
            out[o + j] = f > 1.0f ? in[o + j] * std::exp(exponent * std::log(f)) : in[o + j];
        }
    }
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
