// Bodies of the complex-conjugate product, fourth power, channel power sums and mid/side
// kernels, compiled once per instruction-set level.

#include "platform/signalkit/SignalKit.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

// Sums the squares of the channels into dst, then multiplies the finished sum by scale when
// scaled. Two channels fuse the second square with the sum at the AVX levels; three or more add
// each further channel's rounded square in channel order, the same at every level. With no
// channels the sum is 0.
template <bool scaled>
inline void SumChannelPowers(float* dst, const float* const* channels, int32_t channelCount, int32_t count,
                             float scale)
{
    if (count <= 0)
        return;
    if (channelCount < 1)
    {
        platform::ZeroFloats(dst, count);
        return;
    }
    if (channelCount == 1)
    {
        const float* first = channels[0];
        ForEach(count, [=](auto lanes, int32_t i) {
            using L = decltype(lanes);
            const auto x = L::Load(first + i);
            const auto power = L::Mul(x, x);
            L::Store(dst + i, scaled ? L::Mul(power, L::Set(scale)) : power);
        });
        return;
    }
    if (channelCount == 2)
    {
        const float* first = channels[0];
        const float* second = channels[1];
        ForEach(count, [=](auto lanes, int32_t i) {
            using L = decltype(lanes);
            const auto x = L::Load(first + i);
            const auto y = L::Load(second + i);
            const auto power = L::MulAdd(y, y, L::Mul(x, x));
            L::Store(dst + i, scaled ? L::Mul(power, L::Set(scale)) : power);
        });
        return;
    }
    // Every channel of an index is read before dst at that index is written, so dst may be the
    // first channel's buffer.
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(channels[0] + i);
        auto power = L::Mul(x, x);
        for (int32_t c = 1; c < channelCount; ++c)
        {
            const auto y = L::Load(channels[c] + i);
            power = L::Add(power, L::Mul(y, y));
        }
        L::Store(dst + i, scaled ? L::Mul(power, L::Set(scale)) : power);
    });
}

} // namespace

// dst[k] = x[k] x conj(y[k]) on interleaved pairs. The pairs are split into real and imaginary
// vectors and joined again before the store; every input of a pair is read before its output is
// written, so dst may be x or y.
void MultiplyConjugate(float* dst, const float* x, const float* y, int32_t pairCount)
{
    ForEach(pairCount, [=](auto lanes, int32_t k) {
        using L = decltype(lanes);
        typename L::Value xRe, xIm, yRe, yIm;
        L::LoadPairsAnyOrder(x + 2 * static_cast<int64_t>(k), xRe, xIm);
        L::LoadPairsAnyOrder(y + 2 * static_cast<int64_t>(k), yRe, yIm);
        const auto re = L::MulAdd(yIm, xIm, L::Mul(yRe, xRe));
        const auto im = L::MulSub(yRe, xIm, L::Mul(yIm, xRe));
        L::StorePairs(dst + 2 * static_cast<int64_t>(k), re, im);
    });
}

void FourthPower(float* dst, const float* src, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(src + i);
        const auto square = L::Mul(x, x);
        L::Store(dst + i, L::Mul(square, square));
    });
}

void ChannelPowerSum(float* dst, const float* const* channels, int32_t channelCount, int32_t count)
{
    SumChannelPowers<false>(dst, channels, channelCount, count, 1.0f);
}

void ChannelPowerSumScaled(float* dst, const float* const* channels, int32_t channelCount, int32_t count,
                           float scale)
{
    SumChannelPowers<true>(dst, channels, channelCount, count, scale);
}

// Both inputs of an index are read before either output of it is written, so the outputs may be
// the inputs (mid = a, side = b).
void MidSideEncode(float* mid, float* side, const float* a, const float* b, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(a + i);
        const auto y = L::Load(b + i);
        L::Store(mid + i, L::Mul(L::Add(y, x), L::Set(0.5f)));
        L::Store(side + i, L::Mul(L::Sub(x, y), L::Set(0.5f)));
    });
}

void MidSideDecode(float* sum, float* diff, const float* a, const float* b, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(a + i);
        const auto y = L::Load(b + i);
        L::Store(sum + i, L::Add(y, x));
        L::Store(diff + i, L::Sub(x, y));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
