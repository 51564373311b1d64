#pragma once

#include <cstddef>
#include <cstdint>

namespace corvale::platform
{

// The signal-processing kit: the block operations the kernels and signal blocks hand off
// (copies, fills, block arithmetic, conversions, minima and maxima, exponentials, logarithms,
// powers, sines and cosines, aligned memory and the denormal switches), in plain C++ that the
// compiler vectorises for the baseline processor. Every function may be called from any thread
// on buffers no other thread writes; none allocates except AllocateAligned, none throws. A count
// of zero or less does nothing (reductions then answer 0). Argument order: sources, then
// destinations, then the count, as the kit has always taken them; scalars come first where the
// operation is "by a constant".

// Copies, moves and fills.
void CopyFloats(const float* src, float* dst, int32_t count) noexcept;
void CopyDoubles(const double* src, double* dst, int32_t count) noexcept;
// Like CopyFloats, but source and destination may overlap.
void MoveFloats(const float* src, float* dst, int32_t count) noexcept;
void FillFloats(float value, float* dst, int32_t count) noexcept;
void FillDoubles(double value, double* dst, int32_t count) noexcept;
void ZeroFloats(float* dst, int32_t count) noexcept;
void ZeroDoubles(double* dst, int32_t count) noexcept;
// Reads one byte of every cache line of bytes bytes from data on and changes nothing, so that
// the code reading them next finds them in the cache: what a set-up cleared long before its end
// (other writes pushed it out) for the first block after it.
void TouchBytes(const void* data, size_t bytes) noexcept;
// Brings every cache line of bytes bytes from data on into the cache, by loads the compiler does
// not see as reads of the object (a prefetch hint where they cannot be written): for objects
// whose fields other threads may write meanwhile (the GUI thread's events and values in a plug-in
// object), where a read would race with those writes.
void PrefetchBytes(const void* data, size_t bytes) noexcept;
// TouchBytes over the elements of an array (anything with Data() and Count()).
template <typename Array>
void TouchElements(const Array& array) noexcept
{
    if (array.Count() > 0)
        TouchBytes(array.Data(), sizeof(array.Data()[0]) * size_t(array.Count()));
}

// Conversions between float and double (float results rounded to nearest).
void FloatsToDoubles(const float* src, double* dst, int32_t count) noexcept;
void DoublesToFloats(const double* src, float* dst, int32_t count) noexcept;

// Arithmetic with a constant.
void AddConstantInPlace(float value, float* block, int32_t count) noexcept;
void MultiplyByConstant(const float* src, float value, float* dst, int32_t count) noexcept;
void MultiplyByConstantInPlace(float value, float* block, int32_t count) noexcept;

// Elementwise arithmetic. The in-place forms write into their second buffer.
void AddInPlace(const float* src, float* srcDst, int32_t count) noexcept;      // srcDst += src
void SubtractInPlace(const float* src, float* srcDst, int32_t count) noexcept; // srcDst -= src
void Multiply(const float* a, const float* b, float* dst, int32_t count) noexcept;
void MultiplyInPlace(const float* src, float* srcDst, int32_t count) noexcept; // srcDst *= src
// srcDst += a x b, the product rounded before the sum.
void AddProduct(const float* a, const float* b, float* srcDst, int32_t count) noexcept;
// dst = numerator / denominator, correctly rounded.
void Divide(const float* numerator, const float* denominator, float* dst, int32_t count) noexcept;
void Square(const float* src, float* dst, int32_t count) noexcept;
void SquareInPlace(float* block, int32_t count) noexcept;
void SquareInPlace(double* block, int32_t count) noexcept;
void SquareRootInPlace(float* block, int32_t count) noexcept;
void AbsoluteInPlace(float* block, int32_t count) noexcept;

// Minimum and maximum: elementwise (the first operand is kept unless the second compares
// smaller, or larger), the lower threshold, and searches (a NaN is never found while a number
// remains).
void MinimumOf(const float* a, const float* b, float* dst, int32_t count) noexcept;
void MaximumOf(const float* a, const float* b, float* dst, int32_t count) noexcept;
void MaximumInPlace(const float* src, float* srcDst, int32_t count) noexcept; // srcDst = max(srcDst, src)
// Every value below level becomes level.
void LowerThresholdInPlace(float* block, int32_t count, float level) noexcept;
// The smallest or largest value and the index of its first occurrence (index -1 and value 0 for
// an empty block).
float FindMinimum(const float* src, int32_t count, int32_t* index) noexcept;
float FindMaximum(const float* src, int32_t count, int32_t* index) noexcept;

// Reductions, accumulated in double and rounded once at the end.
float Sum(const float* src, int32_t count) noexcept;
float DotProduct(const float* a, const float* b, int32_t count) noexcept;

// Exponentials, logarithms, powers and trigonometric functions, element by element.
void Exponential(const float* src, float* dst, int32_t count) noexcept;
void Exponential(const double* src, double* dst, int32_t count) noexcept;
void NaturalLogarithm(const float* src, float* dst, int32_t count) noexcept;
// dst[i] = base[i] ^ exponent.
void PowerByConstant(const float* base, float exponent, float* dst, int32_t count) noexcept;
void SineCosine(const double* src, double* sine, double* cosine, int32_t count) noexcept;
// Float forms for modulation blocks: within a few float roundings of the exact values for
// arguments of moderate size (|x| up to about 1e4).
void Sine(const float* src, float* dst, int32_t count) noexcept;
void SineCosine(const float* src, float* sine, float* cosine, int32_t count) noexcept;

// Memory for blocks, aligned to kSignalAlignment bytes; null when the system has none. Free with
// FreeAligned (null is allowed).
constexpr size_t kSignalAlignment = 64;
void* AllocateAligned(size_t bytes) noexcept;
void FreeAligned(void* block) noexcept;

// The calling thread's denormal switches: flush-to-zero for results and denormals-are-zero for
// operands, set together. Audio threads turn them on so that decaying signals cost no slow path.
void SetFlushDenormalsToZero(bool enabled) noexcept;
bool GetFlushDenormalsToZero() noexcept;

} // namespace corvale::platform
