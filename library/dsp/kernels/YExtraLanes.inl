// The extra lanes that every instruction-set level writes the same way: the one-double lane over
// the level's scalar operations, the double lane set of each float lane set (DoubleFor), the
// one-float forms of the tag helpers, and the stage drivers of the ramped and double-precision
// kernels over the level's DoubleWide, HalfStage, DoubleHalfStage and kRoundVectors. Included at
// the end of each YExtraLanes_*.h inside its level namespace; internal linkage throughout.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

inline double FlipDoubleSign(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= 0x8000000000000000ull;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One double: the value-by-value tail. MulAdd and MulSub round as the level's vectors do.
struct DoubleLane
{
    using Value = double;
    static constexpr int32_t kWidth = 1;

    static Value Load(const double* p) { return *p; }
    static void Store(double* p, Value v) { *p = v; }
    static Value Set(double x) { return x; }
    static Value Iota() { return 0.0; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value Div(Value a, Value b) { return a / b; }
    static Value Sqrt(Value a) { return std::sqrt(a); }
    static Value MulAdd(Value a, Value b, Value c) { return ScalarOps::MulAdd(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return ScalarOps::MulSub(a, b, c); }
    // The processor's minimum and maximum: the second operand when either is NaN.
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value FlipSign(Value a) { return FlipDoubleSign(a); }
};

// The double lane set that goes with a float lane set: as many doubles as the floats' register
// holds halves of.
template <class L>
struct DoubleFor;
template <>
struct DoubleFor<Lane>
{
    using Type = DoubleLane;
};
template <>
struct DoubleFor<HalfStage>
{
    using Type = DoubleHalfStage;
};
template <>
struct DoubleFor<Wide>
{
    using Type = DoubleWide;
};

// The one-float forms of the float lane helpers, chosen by the lane type passed as a tag: the
// lane index, the mask of p >= 0 (false for NaN) and selection by it.
inline float IotaFloats(Lane)
{
    return 0.0f;
}
inline bool NonNegativeMask(Lane, float p)
{
    return p >= 0.0f;
}
inline float Select(Lane, bool mask, float whenSet, float otherwise)
{
    return mask ? whenSet : otherwise;
}

// The stages of a ramped kernel: op(L{}, begin, end) for whole vectors of Wide, for one vector of
// HalfStage when that many samples remain (the levels that have that stage), then for the
// remaining samples one at a time. A stage with nothing to do is not run.
template <class Op>
inline void ForEachStage(int32_t count, Op&& op)
{
    const int32_t wideEnd = count > 0 ? count - count % Wide::kWidth : 0;
    if (wideEnd > 0)
        op(Wide{}, 0, wideEnd);
    int32_t done = wideEnd;
    if constexpr (HalfStage::kWidth > 0)
    {
        if (count - done >= HalfStage::kWidth)
        {
            op(HalfStage{}, done, done + HalfStage::kWidth);
            done += HalfStage::kWidth;
        }
    }
    if (count > done)
        op(Lane{}, done, count);
}

// Runs op(D{}, i) over the doubles: whole rounds of kRoundVectors vectors, then single vectors,
// one vector of DoubleHalfStage when that many remain (the levels that have that stage), then
// value by value.
template <class Op>
inline void ForEachDouble(int32_t count, Op&& op)
{
    constexpr int32_t kRound = kRoundVectors * DoubleWide::kWidth;
    int32_t i = 0;
    for (; count - i >= kRound; i += kRound)
    {
        op(DoubleWide{}, i);
        op(DoubleWide{}, i + DoubleWide::kWidth);
        if constexpr (kRoundVectors == 4)
        {
            op(DoubleWide{}, i + 2 * DoubleWide::kWidth);
            op(DoubleWide{}, i + 3 * DoubleWide::kWidth);
        }
    }
    for (; count - i >= DoubleWide::kWidth; i += DoubleWide::kWidth)
        op(DoubleWide{}, i);
    if constexpr (DoubleHalfStage::kWidth > 0)
    {
        if (count - i >= DoubleHalfStage::kWidth)
        {
            op(DoubleHalfStage{}, i);
            i += DoubleHalfStage::kWidth;
        }
    }
    for (; i < count; ++i)
        op(DoubleLane{}, i);
}

// Runs op(D{}, pair) over interleaved (x, y) pairs: groups of D::kWidth pairs (two vectors), one
// group of DoubleHalfStage::kWidth pairs when that many remain (the levels that have that stage),
// then op(DoubleLane{}, pair) for the pairs left one at a time.
template <class Op>
inline void ForEachDoublePair(int32_t pairCount, Op&& op)
{
    int32_t k = 0;
    for (; pairCount - k >= DoubleWide::kWidth; k += DoubleWide::kWidth)
        op(DoubleWide{}, k);
    if constexpr (DoubleHalfStage::kWidth > 0)
    {
        if (pairCount - k >= DoubleHalfStage::kWidth)
        {
            op(DoubleHalfStage{}, k);
            k += DoubleHalfStage::kWidth;
        }
    }
    for (; k < pairCount; ++k)
        op(DoubleLane{}, k);
}

// The values of one pass of FillRampDouble.
constexpr int32_t kDoubleRampRound = kRoundVectors * DoubleWide::kWidth;

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
