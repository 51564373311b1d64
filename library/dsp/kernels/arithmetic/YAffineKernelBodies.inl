// Bodies of the threshold test, sign flip, fractional part, clamp and affine-map kernels,
// compiled once per instruction-set level.

#include "platform/BlockCode.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

// max(min(x, high), low) with one defined answer for a NaN sample at every level: the low bound.
// The processor's minimum returns its second operand when either is NaN, so the NaN survives the
// first step and loses the second.
template <class L>
inline typename L::Value ClampValue(typename L::Value x, float low, float high)
{
    return L::Max(L::Min(L::Set(high), x), L::Set(low));
}

} // namespace

// Scans a vector at a time and stops at the first vector holding a sample that counts, so a
// silent block costs one compare per vector; nothing beyond count is read. The comparison is
// ordered: a NaN sample or threshold never counts.
CORVALE_BLOCK_CODE bool AnyAbsAtLeast(const float* src, int32_t count, float threshold)
{
    const auto limit = Wide::Set(threshold);
    int32_t i = 0;
    for (; count - i >= Wide::kWidth; i += Wide::kWidth)
    {
        if (Wide::AnyAtLeast(Wide::Abs(Wide::Load(src + i)), limit))
            return true;
    }
    for (; i < count; ++i)
    {
        if (Lane::Abs(src[i]) >= threshold)
            return true;
    }
    return false;
}

void NegateInPlace(float* data, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(data + i, L::FlipSign(L::Load(data + i)));
    });
}

// x - floor(x) lies in [0, 1) except where the subtraction rounds up to 1 (tiny negative x): that
// is pulled back to the largest float below 1, so a phase never indexes one past a table. An
// infinite sample still gives NaN.
void FractionalPart(float* dst, const float* src, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(src + i);
        L::Store(dst + i, L::Min(L::Set(kLargestBelowOne), L::Sub(x, L::Floor(x))));
    });
}

void SubtractFromConstant(float* dst, const float* src, int32_t count, float c)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::Sub(L::Set(c), L::Load(src + i)));
    });
}

void Clamp(float* dst, const float* src, int32_t count, float low, float high)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, ClampValue<L>(L::Load(src + i), low, high));
    });
}

namespace
{

constexpr float kSmallestNormal = 0x1p-126f;

// The clamp of a vector of samples from at on, then a mask that keeps only samples whose magnitude
// is at least the smallest normal float (an ordered test: a NaN fails it).
[[gnu::always_inline]] inline void BoundVector(float* dst, const float* src, int32_t at, Wide::Value smallest,
                                               float bound)
{
    const auto x = Wide::Load(src + at);
    const auto kept = Wide::GreaterEqual(Wide::Abs(x), smallest);
    Wide::Store(dst + at, Wide::KeepWhere(kept, ClampValue<Wide>(x, -bound, bound)));
}

// BoundVector over a channel, the samples past the last whole vector one by one.
[[gnu::always_inline]] inline void BoundChannel(float* dst, const float* src, int32_t count, float bound)
{
    const auto smallest = Wide::Set(kSmallestNormal);
    const auto bounded = [&](int32_t at) { BoundVector(dst, src, at, smallest, bound); };
    int32_t i = 0;
    // Two vectors a step: every processor of a chain bounds its outputs each block.
    for (; count - i >= 2 * Wide::kWidth; i += 2 * Wide::kWidth)
    {
        bounded(i);
        bounded(i + Wide::kWidth);
    }
    for (; count - i >= Wide::kWidth; i += Wide::kWidth)
        bounded(i);
    for (; i < count; ++i)
    {
        const float x = src[i];
        dst[i] = Lane::Abs(x) >= kSmallestNormal ? ClampValue<Lane>(x, -bound, bound) : 0.0f;
    }
}

} // namespace

CORVALE_BLOCK_CODE void BoundSamples(float* dst, const float* src, int32_t count, float bound)
{
    BoundChannel(dst, src, count, bound);
}

namespace
{

// Whether two channel ranges of the given length in bytes are the same or do not meet: their
// starts lie at least that far apart (one unsigned compare of the distance, shifted).
inline bool SameOrApart(const float* a, const float* b, uintptr_t bytes) noexcept
{
    const uintptr_t shifted = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b) + (bytes - 1);
    return a == b || shifted >= 2 * bytes - 1;
}

} // namespace

// One call for both channels of a stereo output: the call and the bound's set-up made once. While
// whole pairs of vectors remain, both channels go through one loop (one loop's set-up and exit for
// the two). A channel's output may be the other's input: at each step channel 0's vectors are
// bounded before channel 1's at the same samples, which leaves what bounding channel 0 whole
// first leaves (the bound of a bounded sample is that sample). Ranges that overlap at an offset
// take the channels one after the other.
CORVALE_BLOCK_CODE void BoundSamplesPair(float* dst0, const float* src0, float* dst1, const float* src1,
                                         int32_t count, float bound)
{
    int32_t i = 0;
    const uintptr_t bytes = uintptr_t(count > 0 ? count : 0) * sizeof(float);
    if (count >= 2 * Wide::kWidth && SameOrApart(dst0, src1, bytes) && SameOrApart(dst1, src0, bytes) &&
        SameOrApart(dst0, dst1, bytes))
    {
        const auto smallest = Wide::Set(kSmallestNormal);
        const auto bounded = [&](float* dst, const float* src, int32_t at) {
            BoundVector(dst, src, at, smallest, bound);
        };
        for (; count - i >= 2 * Wide::kWidth; i += 2 * Wide::kWidth)
        {
            bounded(dst0, src0, i);
            bounded(dst0, src0, i + Wide::kWidth);
            bounded(dst1, src1, i);
            bounded(dst1, src1, i + Wide::kWidth);
        }
        if (i == count)
            return;
    }
    BoundChannel(dst0 + i, src0 + i, count - i, bound);
    BoundChannel(dst1 + i, src1 + i, count - i, bound);
}

void OffsetThenScale(float* dst, const float* src, int32_t count, float offset, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::Mul(L::Add(L::Load(src + i), L::Set(offset)), L::Set(gain)));
    });
}

void OffsetScaleClamp(float* dst, const float* src, int32_t count, float offset, float gain, float low, float high)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto mapped = L::Mul(L::Add(L::Load(src + i), L::Set(offset)), L::Set(gain));
        L::Store(dst + i, ClampValue<L>(mapped, low, high));
    });
}

void ScaleThenOffset(float* dst, const float* src, int32_t count, float gain, float offset)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::MulAdd(L::Load(src + i), L::Set(gain), L::Set(offset)));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
