// The lanes that every instruction-set level writes the same way: the bit helpers, the one-float
// lane of the element-by-element tails over the level's scalar operations (ScalarOps: its
// multiply-adds and floor), and the group of no width that stands for a stage a level does
// without. Included by each YKernelLevel_*.h inside its level namespace after its ScalarOps, so
// each level compiles its own copy; everything has internal linkage.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

constexpr float kLargestBelowOne = 0x1.fffffep-1f;

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One float: the element-by-element tail. MulAdd and MulSub round as the level's vectors do
// (twice at SSE2, once where the level fuses them).
struct Lane
{
    using Value = float;
    static constexpr int32_t kWidth = 1;

    static Value Load(const float* p) { return *p; }
    static void Store(float* p, Value v) { *p = v; }
    static Value Set(float x) { return x; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value MulAdd(Value a, Value b, Value c) { return ScalarOps::MulAdd(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return ScalarOps::MulSub(a, b, c); }
    // The processor's minimum and maximum: the second operand when either is NaN.
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value FlipSign(Value a) { return BitsFloat(FloatBits(a) ^ 0x80000000u); }
    static Value Abs(Value a) { return BitsFloat(FloatBits(a) & 0x7FFFFFFFu); }
    static Value Floor(Value a) { return ScalarOps::Floor(a); }

    // Interleaved pairs: one pair.
    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        even = p[0];
        odd = p[1];
    }
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd) { LoadPairs(p, even, odd); }
    static void StorePairs(float* p, Value even, Value odd)
    {
        p[0] = even;
        p[1] = odd;
    }
};

// A group of no width: the half-width stage (HalfStage, DoubleHalfStage) of a level that has
// none between its vectors and the tail. The loop drivers skip it.
struct NoLanes
{
    static constexpr int32_t kWidth = 0;
};

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
