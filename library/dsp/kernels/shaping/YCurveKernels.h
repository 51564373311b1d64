#pragma once

#include <cstdint>

// The vector power and sine mappings behind the power and sines segment kernels at the AVX2 and
// AVX-512 levels, reachable directly for tests and benchmarks. Call a level's routine only when
// GetInstructionSetLevel() reaches that level. Any thread; nothing is allocated.
//
// PowerCurveMapF32(block, out, x, count): block = shift, k, base, amplitude, e, 1/e (floats);
// out[i] = fma(1 - max(1 - p, 0)^(1/e), amplitude, base), p = ((x[i] + shift) k)^e.
// SinesCurveMapF32(block, ...): block = x0, rate, middle, half amplitude (floats);
// out[i] = fma(sin(fma(x[i] - x0, rate, -pi/2)), half amplitude, middle).
// The F64 forms take the segment's own doubles: power as above; sines x0, middle, half amplitude,
// (unused), rate. Whole vector blocks use the vector approximations, the values behind the last
// block the runtime's pow and sin. out may be x.
namespace corvale::kernels
{
namespace avx2
{
void PowerCurveMapF32(const float* block, float* out, const float* x, int32_t count);
void SinesCurveMapF32(const float* block, float* out, const float* x, int32_t count);
void PowerCurveMapF64(const double* block, double* out, const double* x, int32_t count);
void SinesCurveMapF64(const double* block, double* out, const double* x, int32_t count);
} // namespace avx2
namespace avx512
{
void PowerCurveMapF32(const float* block, float* out, const float* x, int32_t count);
void SinesCurveMapF32(const float* block, float* out, const float* x, int32_t count);
void PowerCurveMapF64(const double* block, double* out, const double* x, int32_t count);
void SinesCurveMapF64(const double* block, double* out, const double* x, int32_t count);
} // namespace avx512
} // namespace corvale::kernels
