// Bodies of the resampling read, compiled once per instruction-set level: each of
// YResampleKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp includes its level's lanes, defines
// CubicLanes (how a group of read positions becomes whole indices, fractions and the four
// neighbouring samples at that level) and then includes this file.

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// Read positions are 32.32 fixed point: the upper half the signed sample index, the lower half
// the unsigned fraction of a sample.
constexpr int64_t kFixedPointOne = int64_t{1} << 32;
constexpr float kFractionScale = 0x1p-32f;
constexpr float kHalfFractionScale = 0x1p-33f;

// Positions are laid out in blocks of this many on the stack, so no call allocates.
constexpr int32_t kPositionBlock = 1024;

// trunc(value x 2^32), saturated to the 64-bit range; false for NaN, which has no position.
inline bool ToFixedPoint(double value, int64_t& fixed)
{
    const double scaled = value * static_cast<double>(kFixedPointOne);
    if (std::isnan(scaled))
        return false;
    if (scaled >= 9223372036854775808.0)
        fixed = INT64_MAX;
    else if (scaled < -9223372036854775808.0)
        fixed = INT64_MIN;
    else
        fixed = static_cast<int64_t>(scaled);
    return true;
}

// The Catmull-Rom cubic through s0..s3 at t = fraction x 2^-32, which passes through s1 at t = 0
// and s2 at t = 1: s1 + t (0.5 (s2 - s0) + t ((s0 + 2 s2) - 0.5 (5 s1 + s3) + (t / 2)((s3 - s0) +
// 3 (s1 - s2)))). At t = 0 the result is s1 exactly.
template <class L>
inline typename L::Value CatmullRom(typename L::Value s0, typename L::Value s1, typename L::Value s2,
                                    typename L::Value s3, typename L::Value fraction)
{
    const auto t = L::Mul(fraction, L::Set(kFractionScale));
    const auto halfT = L::Mul(fraction, L::Set(kHalfFractionScale));
    const auto cubic = L::MulAdd(L::Set(3.0f), L::Sub(s1, s2), L::Sub(s3, s0));
    const auto quadratic =
        L::Sub(L::MulAdd(L::Set(2.0f), s2, s0), L::Mul(L::Set(0.5f), L::MulAdd(L::Set(5.0f), s1, s3)));
    const auto linear = L::Mul(L::Set(0.5f), L::Sub(s2, s0));
    return L::MulAdd(t, L::MulAdd(t, L::MulAdd(halfT, cubic, quadratic), linear), s1);
}

// The read source of the interpolation: the four neighbours of index k are samples[k - 1] to
// samples[k + 2], each index clamped into [0, last] so that no read leaves the source, whatever
// the position (the first and last samples stand in for the ones beyond them).
struct CubicReader
{
    const float* samples;
    int32_t last;

    // out[i] = the cubic at positions[i], for i in [0, n).
    void ReadAtPositions(float* out, const int64_t* positions, int32_t n) const
    {
        using C = CubicLanes;
        using L = C::Vector;
        constexpr int32_t kWidth = L::kWidth;
        int32_t i = 0;
        for (; n - i >= kWidth; i += kWidth)
        {
            typename C::Index whole;
            typename L::Value fraction;
            C::LoadPositions(positions + i, whole, fraction);
            typename L::Value s0, s1, s2, s3;
            if (!C::TapsInside(whole, last))
            {
                C::GatherTaps(samples, whole, last, s0, s1, s2, s3);
            }
            else if (C::Consecutive(whole, static_cast<int32_t>(positions[i] >> 32)))
            {
                // Consecutive indices: the neighbours are four plain vector loads.
                const float* run = samples + ((positions[i] >> 32) - 1);
                s0 = L::Load(run);
                s1 = L::Load(run + 1);
                s2 = L::Load(run + 2);
                s3 = L::Load(run + 3);
            }
            else
            {
                C::LoadTapRuns(samples, whole, s0, s1, s2, s3);
            }
            L::Store(out + i, CatmullRom<L>(s0, s1, s2, s3, fraction));
        }
        for (; i < n; ++i)
        {
            const int64_t whole = positions[i] >> 32;
            const auto tap = [&](int64_t offset) {
                return samples[std::clamp<int64_t>(whole + offset, 0, last)];
            };
            const float fraction = static_cast<float>(static_cast<uint32_t>(positions[i]));
            out[i] = CatmullRom<Lane>(tap(-1), tap(0), tap(1), tap(2), fraction);
        }
    }
};

} // namespace

// Positions start + i x step against limit = length x 2^32, laid out a block at a time through
// the table's FixedPointPositionRamp (integer additions, so blocks join exactly), interpolated,
// and the output past the last readable position zeroed. A source of no samples, or a NaN start
// or step, reads nothing: the whole output is zeroed.
void ResampleReadCubic(float* out, int32_t count, const float* src, int32_t length, double start, double step)
{
    if (count <= 0)
        return;
    int32_t done = 0;
    int64_t position = 0;
    int64_t stepFixed = 0;
    if (length > 0 && ToFixedPoint(start, position) && ToFixedPoint(step, stepFixed))
    {
        const CubicReader reader{src, length - 1};
        const int64_t limit = static_cast<int64_t>(length) * kFixedPointOne;
        alignas(32) int64_t positions[kPositionBlock];
        while (done < count)
        {
            const int32_t block = std::min(kPositionBlock, count - done);
            int32_t stored = 0;
            position =
                YVectorKernels::FixedPointPositionRamp(positions, block, position, stepFixed, limit, &stored);
            reader.ReadAtPositions(out + done, positions, stored);
            done += stored;
            if (stored < block)
                break;
        }
    }
    if (done < count)
        platform::ZeroFloats(out + done, count - done);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
