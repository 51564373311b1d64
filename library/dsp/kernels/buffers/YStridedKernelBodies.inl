// Bodies of the pair-splitting and strided kernels, compiled once per instruction-set level.
// Pure moves and single additions: every level gives the same bits.

#include "platform/signalkit/SignalKit.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

// dst[i] = src[i x stride], or dst[i] += it when accumulating. Stride 1 is a copy or an
// elementwise addition; strides 2 and 4 pick elements out of whole vectors with shuffles, which
// load whole runs of source elements and so run only while more than one vector of destination
// samples remains; a last whole vector then reads exactly up to src[(count - 1) x stride] (stride
// 2: the odd elements of the pairs one sample earlier; stride 4, or a block of one vector: a
// gather), so only a part vector is left to the element-by-element tail. Other strides gather
// exactly the elements needed. Positions are formed in 64 bits, so a negative stride walks
// backwards from src.
template <bool accumulate>
inline void MoveStrided(float* dst, const float* src, int32_t count, int32_t stride)
{
    if (count <= 0)
        return;
    if (stride == 1)
    {
        if (!accumulate)
        {
            platform::CopyFloats(src, dst, count);
            return;
        }
        ForEach(count, [=](auto lanes, int32_t i) {
            using L = decltype(lanes);
            L::Store(dst + i, L::Add(L::Load(dst + i), L::Load(src + i)));
        });
        return;
    }
    int32_t i = 0;
    if (stride == 2)
    {
        for (; count - i > Wide::kWidth; i += Wide::kWidth)
        {
            Wide::Value even, odd;
            Wide::LoadPairs(src + 2 * static_cast<int64_t>(i), even, odd);
            Wide::Store(dst + i, accumulate ? Wide::Add(Wide::Load(dst + i), even) : even);
        }
    }
    else if (stride == 4)
    {
        for (; count - i > Wide::kWidth; i += Wide::kWidth)
        {
            const auto values = Wide::LoadEvery4(src + 4 * static_cast<int64_t>(i));
            Wide::Store(dst + i, accumulate ? Wide::Add(Wide::Load(dst + i), values) : values);
        }
    }
    if ((stride == 2 || stride == 4) && count - i == Wide::kWidth)
    {
        Wide::Value values;
        if (stride == 2 && i > 0)
        {
            Wide::Value even;
            Wide::LoadPairs(src + 2 * static_cast<int64_t>(i) - 1, even, values);
        }
        else
        {
            values = Wide::Gather(src + static_cast<int64_t>(i) * stride, Wide::StrideIndex(stride));
        }
        Wide::Store(dst + i, accumulate ? Wide::Add(Wide::Load(dst + i), values) : values);
        i += Wide::kWidth;
    }
    else if (stride != 2 && stride != 4 && Wide::GatherFits(stride))
    {
        const auto index = Wide::StrideIndex(stride);
        for (; count - i >= Wide::kWidth; i += Wide::kWidth)
        {
            const auto values = Wide::Gather(src + static_cast<int64_t>(i) * stride, index);
            Wide::Store(dst + i, accumulate ? Wide::Add(Wide::Load(dst + i), values) : values);
        }
    }
    for (; i < count; ++i)
    {
        const float value = src[static_cast<int64_t>(i) * stride];
        dst[i] = accumulate ? dst[i] + value : value;
    }
}

} // namespace

// first[i] = src[2i], second[i] = src[2i + 1] for count / 2 pairs; an odd last value is not read.
void DeinterleavePairs(float* first, float* second, const float* src, int32_t count)
{
    if (count < 2)
        return;
    ForEach(count / 2, [=](auto lanes, int32_t k) {
        using L = decltype(lanes);
        typename L::Value even, odd;
        L::LoadPairs(src + 2 * static_cast<int64_t>(k), even, odd);
        L::Store(first + k, even);
        L::Store(second + k, odd);
    });
}

void GatherStrided(float* dst, const float* src, int32_t count, int32_t stride)
{
    MoveStrided<false>(dst, src, count, stride);
}

void AccumulateStrided(float* dst, const float* src, int32_t count, int32_t stride)
{
    MoveStrided<true>(dst, src, count, stride);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
