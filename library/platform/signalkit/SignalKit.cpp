/*
 * Runs elementwise and reducing operations over caller-owned buffers, with no state of its own
 * beyond the denormal switches. Copies and clears go to the C memory functions behind a count
 * test; the arithmetic is plain loops whose signed index makes a count of zero or less fall
 * straight through. Cache warming shares one line walker that takes the access as a callback.
 * Aligned blocks come from the C allocator and must go back through the matching release function.
 */
#include "platform/signalkit/SignalKit.h"

#include "platform/BlockCode.h"
#include "platform/FloatingPointMode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvale::platform
{

namespace
{

// Callers test count > 0 first: a negative count would convert to an enormous size_t.
size_t Bytes(int32_t count, size_t elementSize)
{
    return static_cast<size_t>(count) * elementSize;
}

} // namespace

// Source and destination must not overlap, since memcpy leaves that undefined; MoveFloats takes
// overlapping ranges.
CORVALE_BLOCK_CODE void CopyFloats(const float* src, float* dst, int32_t count) noexcept
{
    if (count > 0)
        std::memcpy(dst, src, Bytes(count, sizeof(float)));
}

void CopyDoubles(const double* src, double* dst, int32_t count) noexcept
{
    if (count > 0)
        std::memcpy(dst, src, Bytes(count, sizeof(double)));
}

void MoveFloats(const float* src, float* dst, int32_t count) noexcept
{
    if (count > 0)
        std::memmove(dst, src, Bytes(count, sizeof(float)));
}

void FillFloats(float value, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = value;
}

void FillDoubles(double value, double* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = value;
}

void ZeroFloats(float* dst, int32_t count) noexcept
{
    // All-zero bytes are +0.0 in IEEE floats, so a byte fill is enough here.
    if (count > 0)
        std::memset(dst, 0, Bytes(count, sizeof(float)));
}

void ZeroDoubles(double* dst, int32_t count) noexcept
{
    if (count > 0)
        std::memset(dst, 0, Bytes(count, sizeof(double)));
}

namespace
{

// Calls visit with the first byte of every cache line of bytes bytes from data on, from the line
// holding the first byte to the one holding the last (the first line's address clipped to data).
template <typename Visit>
void ForEachCacheLine(const void* data, size_t bytes, Visit&& visit) noexcept
{
    constexpr size_t kLineBytes = 64;
    if (data == nullptr || bytes == 0)
        return;
    const auto* first = static_cast<const unsigned char*>(data);
    const unsigned char* end = first + bytes;
    // Rounding down to the line start keeps the steps on line boundaries. With data at 0x1030 and
    // 32 bytes, the visits are 0x1030 (clipped from 0x1000) and 0x1040; stepping 64 from 0x1030
    // itself would jump to 0x1070 and miss the second line.
    const auto* line = reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(first) & ~(kLineBytes - 1));
    for (; line < end; line += kLineBytes)
        visit(line < first ? first : line);
}

} // namespace

void TouchBytes(const void* data, size_t bytes) noexcept
{
    // One load per line.
    unsigned sum = 0;
    ForEachCacheLine(data, bytes, [&](const unsigned char* line) {
        // The volatile read must be performed even though the sum is thrown away; a plain load
        // could be optimised out.
        sum += *reinterpret_cast<const volatile unsigned char*>(line);
    });
    (void)sum;
}

void PrefetchBytes(const void* data, size_t bytes) noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // One load per line, in an instruction of its own: the compiler (and a race checker that
    // works through it) sees no read of the object, and the value goes nowhere. A prefetch
    // instruction would be a hint the processor may drop and a cache simulator ignores.
    ForEachCacheLine(data, bytes, [](const unsigned char* line) {
        unsigned value;
        // Loads one byte, zero-extended to 32 bits. The volatile keeps the instruction although
        // its result is unused, and the memory clobber stops the compiler from moving other memory
        // accesses across it.
        asm volatile("movzbl (%1), %0" : "=r"(value) : "r"(line) : "memory");
        (void)value;
    });
#else
    // A prefetch is a hint, not an access: it reads nothing the program sees.
    ForEachCacheLine(data, bytes, [](const unsigned char* line) { __builtin_prefetch(line, 0, 3); });
#endif
}

void FloatsToDoubles(const float* src, double* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = src[i];
}

void DoublesToFloats(const double* src, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i]);
}

void AddConstantInPlace(float value, float* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] += value;
}

void MultiplyByConstant(const float* src, float value, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = src[i] * value;
}

void MultiplyByConstantInPlace(float value, float* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] *= value;
}

void AddInPlace(const float* src, float* srcDst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        srcDst[i] += src[i];
}

void SubtractInPlace(const float* src, float* srcDst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        srcDst[i] -= src[i];
}

void Multiply(const float* a, const float* b, float* dst, int32_t count) noexcept
{
    // Both operands are read before the write at the same index, so dst may be exactly a or b.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = a[i] * b[i];
}

void MultiplyInPlace(const float* src, float* srcDst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        srcDst[i] *= src[i];
}

void AddProduct(const float* a, const float* b, float* srcDst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The assignment rounds the product to float before it is added. A fused multiply-add
        // would round only once and could change the last bit of the result.
        const float product = a[i] * b[i];
        srcDst[i] += product;
    }
}

void Divide(const float* numerator, const float* denominator, float* dst, int32_t count) noexcept
{
    // Zero denominators are not tested: under IEEE rules a nonzero number over zero gives an
    // infinity and 0/0 gives NaN.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = numerator[i] / denominator[i];
}

void Square(const float* src, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = src[i] * src[i];
}

void SquareInPlace(float* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] *= block[i];
}

void SquareInPlace(double* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] *= block[i];
}

void SquareRootInPlace(float* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] = std::sqrt(block[i]);
}

void AbsoluteInPlace(float* block, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        block[i] = std::fabs(block[i]);
}

void MinimumOf(const float* a, const float* b, float* dst, int32_t count) noexcept
{
    // A comparison with NaN is false, so a[i] wins: a = NaN, b = 1 gives NaN, while a = 1, b = NaN
    // gives 1. Swapping the operands therefore changes the result.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = b[i] < a[i] ? b[i] : a[i];
}

void MaximumOf(const float* a, const float* b, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = b[i] > a[i] ? b[i] : a[i];
}

void MaximumInPlace(const float* src, float* srcDst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // A NaN in src is ignored, and a NaN already in srcDst stays.
        if (src[i] > srcDst[i])
            srcDst[i] = src[i];
    }
}

void LowerThresholdInPlace(float* block, int32_t count, float level) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // NaN values pass through unchanged, because they do not compare below level.
        if (block[i] < level)
            block[i] = level;
    }
}

float FindMinimum(const float* src, int32_t count, int32_t* index) noexcept
{
    // The -1 marks an empty block; the loop then never runs, so src is not read.
    int32_t found = count > 0 ? 0 : -1;
    for (int32_t i = 1; i < count; ++i)
    {
        // The strict comparison keeps the first of equal values, and the NaN test moves off a NaN
        // candidate. For {NaN, 3, 1, 1} found goes 0, 1, 2 and stays at 2.
        if (src[i] < src[found] || std::isnan(src[found]))
            found = i;
    }
    if (index != nullptr)
        *index = found;
    return found >= 0 ? src[found] : 0.0f;
}

float FindMaximum(const float* src, int32_t count, int32_t* index) noexcept
{
    int32_t found = count > 0 ? 0 : -1;
    for (int32_t i = 1; i < count; ++i)
    {
        // Mirrors FindMinimum: in {2, NaN, 5} the NaN does not compare larger, so found goes from
        // 0 directly to 2.
        if (src[i] > src[found] || std::isnan(src[found]))
            found = i;
    }
    if (index != nullptr)
        *index = found;
    return found >= 0 ? src[found] : 0.0f;
}

float Sum(const float* src, int32_t count) noexcept
{
    // A float total would lose small terms: 16777216 + 1 + 1 would stay at 16777216, whereas
    // double reaches 16777218.
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += src[i];
    return static_cast<float>(sum);
}

float DotProduct(const float* a, const float* b, int32_t count) noexcept
{
    // Widening one factor makes the multiplication double. Two 24-bit significands need at most 48
    // bits, so each product is exact and only the additions round.
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<double>(a[i]) * b[i];
    return static_cast<float>(sum);
}

void Exponential(const float* src, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::exp(src[i]);
}

void Exponential(const double* src, double* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::exp(src[i]);
}

void NaturalLogarithm(const float* src, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::log(src[i]);
}

void PowerByConstant(const float* base, float exponent, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::pow(base[i], exponent);
}

void SineCosine(const double* src, double* sine, double* cosine, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The copy lets sine or cosine be the same buffer as src; otherwise the first write would
        // change the angle used by the second call.
        const double angle = src[i];
        sine[i] = std::sin(angle);
        cosine[i] = std::cos(angle);
    }
}

void Sine(const float* src, float* dst, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::sin(src[i]);
}

void SineCosine(const float* src, float* sine, float* cosine, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Copied for the same reason as in the double form.
        const float angle = src[i];
        sine[i] = std::sin(angle);
        cosine[i] = std::cos(angle);
    }
}

void* AllocateAligned(size_t bytes) noexcept
{
    // aligned_alloc wants a multiple of the alignment; a zero-byte request still gets a block.
    const size_t rounded = (bytes + kSignalAlignment - 1) / kSignalAlignment * kSignalAlignment;
    // 100 bytes round up to 128. For the last 63 values of size_t the addition wraps, so SIZE_MAX
    // rounds to 0; this test answers null instead of handing out a block that is too small.
    if (rounded < bytes)
        return nullptr;
    return std::aligned_alloc(kSignalAlignment, rounded == 0 ? kSignalAlignment : rounded);
}

// Takes blocks from AllocateAligned, whose aligned_alloc memory is released by plain free.
void FreeAligned(void* block) noexcept
{
    std::free(block);
}

void SetFlushDenormalsToZero(bool enabled) noexcept
{
    SetFlushToZero(enabled);
    SetDenormalsAreZero(enabled);
}

bool GetFlushDenormalsToZero() noexcept
{
    // A thread with only one switch on reads as false, and passing that false back to the setter
    // turns both off.
    return IsFlushToZeroOn() && IsDenormalsAreZeroOn();
}

} // namespace corvale::platform
