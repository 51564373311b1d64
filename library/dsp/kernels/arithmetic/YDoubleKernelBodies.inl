// Bodies of the double-precision elementwise kernels, compiled once per instruction-set level:
// YDoubleKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then
// this file. MulAdd is fused at the AVX levels only.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

// An exclusive-or with the sign mask: zeros and NaNs change sign too, nothing else changes.
void NegateInPlaceDouble(double* buf, int32_t count)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        D::Store(buf + i, D::FlipSign(D::Load(buf + i)));
    });
}

// The vector part keeps one register of lanes seeded with start + k x step and advanced by
// adding the register's width times step; the tail restarts from done x step + start and adds
// step per value, so its rounding never depends on how far the vector part went.
double FillRampDouble(double* dst, int32_t count, double start, double step)
{
    using D = DoubleWide;
    int32_t done = 0;
    if (count >= kDoubleRampRound)
    {
        D::Value lanes = D::MulAdd(D::Iota(), D::Set(step), D::Set(start));
        const D::Value advance = D::Set(D::kWidth * step);
        for (; count - done >= kDoubleRampRound; done += kDoubleRampRound)
        {
            for (int32_t k = 0; k < kDoubleRampRound; k += D::kWidth)
            {
                D::Store(dst + done + k, lanes);
                lanes = D::Add(lanes, advance);
            }
        }
    }
    double value = done == 0 ? start : DoubleLane::MulAdd(static_cast<double>(done), step, start);
    for (; done < count; ++done)
    {
        dst[done] = value;
        value += step;
    }
    return value;
}

// The minimum with high first, then the maximum with low, each in the processor's form that
// answers with its second operand when either is NaN: a NaN source ends at low in every body,
// so no NaN leaves the clamp, and low wins when it is above high.
void ClampDouble(double* dst, const double* src, int32_t count, double low, double high)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        D::Store(dst + i, D::Max(D::Min(D::Set(high), D::Load(src + i)), D::Set(low)));
    });
}

void OffsetThenScaleDouble(double* dst, const double* src, int32_t count, double offset, double gain)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        D::Store(dst + i, D::Mul(D::Add(D::Load(src + i), D::Set(offset)), D::Set(gain)));
    });
}

void ScaleThenOffsetDouble(double* dst, const double* src, int32_t count, double gain, double offset)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        D::Store(dst + i, D::MulAdd(D::Load(src + i), D::Set(gain), D::Set(offset)));
    });
}

// Each (x, y) scaled by 1 / sqrt(max(x^2 + y^2, 1e-10)): a NaN squared length takes the floor,
// and the square root and division are exact roundings, not estimates. The vector groups split
// their pairs into x and y first, so that each square root serves whole lanes.
void Normalize2DDouble(double* dst, const double* src, int32_t pairCount)
{
    constexpr double kFloor = 1e-10;
    ForEachDoublePair(pairCount, [=](auto lanes, int32_t k) {
        using D = decltype(lanes);
        if constexpr (D::kWidth == 1)
        {
            const double x = src[2 * k];
            const double y = src[2 * k + 1];
            const double length = D::Max(D::MulAdd(y, y, x * x), kFloor);
            const double scale = 1.0 / std::sqrt(length);
            dst[2 * k] = x * scale;
            dst[2 * k + 1] = y * scale;
        }
        else
        {
            typename D::Value x, y, first, second;
            D::SplitPairs(D::Load(src + 2 * k), D::Load(src + 2 * k + D::kWidth), x, y);
            const auto length = D::Max(D::MulAdd(y, y, D::Mul(x, x)), D::Set(kFloor));
            const auto scale = D::Div(D::Set(1.0), D::Sqrt(length));
            D::JoinPairs(D::Mul(x, scale), D::Mul(y, scale), first, second);
            D::Store(dst + 2 * k, first);
            D::Store(dst + 2 * k + D::kWidth, second);
        }
    });
}

// (x, y) becomes (-y, x), exactly.
void Rotate90Double(double* dst, const double* src, int32_t pairCount)
{
    ForEachDoublePair(pairCount, [=](auto lanes, int32_t k) {
        using D = decltype(lanes);
        if constexpr (D::kWidth == 1)
        {
            const double x = src[2 * k];
            const double y = src[2 * k + 1];
            dst[2 * k] = FlipDoubleSign(y);
            dst[2 * k + 1] = x;
        }
        else
        {
            const auto first = D::Load(src + 2 * k);
            const auto second = D::Load(src + 2 * k + D::kWidth);
            D::Store(dst + 2 * k, D::FlipFirstOfPairs(D::SwapPairMembers(first)));
            D::Store(dst + 2 * k + D::kWidth, D::FlipFirstOfPairs(D::SwapPairMembers(second)));
        }
    });
}

void CubeDouble(double* dst, const double* src, int32_t count)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        const auto x = D::Load(src + i);
        D::Store(dst + i, D::Mul(D::Mul(x, x), x));
    });
}

void FourthPowerDouble(double* dst, const double* src, int32_t count)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        const auto x = D::Load(src + i);
        const auto square = D::Mul(x, x);
        D::Store(dst + i, D::Mul(square, square));
    });
}

void SwapDouble(double* a, double* b, int32_t count)
{
    ForEachDouble(count, [=](auto lanes, int32_t i) {
        using D = decltype(lanes);
        const auto first = D::Load(a + i);
        const auto second = D::Load(b + i);
        D::Store(a + i, second);
        D::Store(b + i, first);
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
