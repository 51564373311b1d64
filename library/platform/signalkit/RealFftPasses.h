#pragma once

#include <cstddef>

namespace corvale::platform::fftpass
{

// The bin-pair pass of the real FFT compiled for AVX2 with FMA (RealFftPasses_AVX2.cpp): run only
// where the processor has both. See RealFft.cpp for what the passes compute.
enum class PassMode;

void TransformPairsAVX2(PassMode mode, const float* in, float* out, const float* table, size_t stride, size_t m,
                        float s) noexcept;
void TransformPairsAVX2(PassMode mode, const double* in, double* out, const double* table, size_t stride, size_t m,
                        double s) noexcept;
void ConvolvePairsAVX2(float* z, const float* kernel, const float* table, size_t stride, size_t m) noexcept;
void ConvolvePairsAVX2(double* z, const double* kernel, const double* table, size_t stride, size_t m) noexcept;

} // namespace corvale::platform::fftpass
