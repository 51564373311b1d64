#pragma once

// A lane set of N floats in plain C++ for the tests: the operations of the AVX lane sets
// (YLaneOps_AVX.inl) with one rounding per fused multiply-add (std::fma), and a reciprocal
// estimate rounded to the error the processor's estimate is allowed (2^-12 for the 4- and 8-lane
// sets, 2^-14 for 16 lanes). The lane math and the kernel bodies instantiate on it, so their
// block split and every branch run on any processor. Every Load can be logged (width and
// address) to check how a body cuts a block into groups.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvale::test
{

// One logged load: the group width and the first address it read.
struct LaneStep
{
    int32_t width;
    const float* address;
};

// While set, every emulated Load appends to it.
inline thread_local std::vector<LaneStep>* laneStepLog = nullptr;

inline void LogLaneStep(int32_t width, const float* p)
{
    if (laneStepLog)
        laneStepLog->push_back({width, p});
}

// 1/x rounded to `bits` bits after the binary point of the mantissa: relative error at most
// 2^-(bits + 1). Zero gives infinity of the same sign, infinity zero.
inline float RoundedReciprocal(float x, int bits)
{
    const double exact = 1.0 / static_cast<double>(x);
    if (!std::isfinite(exact) || exact == 0.0)
        return static_cast<float>(exact);
    int exponent = 0;
    const double mantissa = std::frexp(exact, &exponent); // [0.5, 1)
    const double scale = std::ldexp(1.0, bits + 1);
    return static_cast<float>(std::ldexp(std::nearbyint(mantissa * scale) / scale, exponent));
}

inline uint32_t BitsOfFloat(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float FloatOfBits(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

template <int N, int kEstimateBits> struct EmulatedLanes
{
    static constexpr int32_t kWidth = N;
    struct Value
    {
        using Lanes = EmulatedLanes;
        float v[N];
    };
    struct Int
    {
        int32_t v[N];
    };
    struct Mask
    {
        bool v[N];
    };

    template <class Out, class F> static Out Each(F f)
    {
        Out out;
        for (int k = 0; k < N; ++k)
            out.v[k] = f(k);
        return out;
    }

    static Value Load(const float* p)
    {
        LogLaneStep(N, p);
        return Each<Value>([&](int k) { return p[k]; });
    }
    static void Store(float* p, Value a)
    {
        for (int k = 0; k < N; ++k)
            p[k] = a.v[k];
    }
    static Value Set(float x)
    {
        return Each<Value>([&](int) { return x; });
    }
    static Value Add(Value a, Value b)
    {
        return Each<Value>([&](int k) { return a.v[k] + b.v[k]; });
    }
    static Value Sub(Value a, Value b)
    {
        return Each<Value>([&](int k) { return a.v[k] - b.v[k]; });
    }
    static Value Mul(Value a, Value b)
    {
        return Each<Value>([&](int k) { return a.v[k] * b.v[k]; });
    }
    static Value MulAdd(Value a, Value b, Value c)
    {
        return Each<Value>([&](int k) { return std::fma(a.v[k], b.v[k], c.v[k]); });
    }
    static Value MulSub(Value a, Value b, Value c)
    {
        return Each<Value>([&](int k) { return std::fma(a.v[k], b.v[k], -c.v[k]); });
    }
    static Value NegMulAdd(Value a, Value b, Value c)
    {
        return Each<Value>([&](int k) { return std::fma(-a.v[k], b.v[k], c.v[k]); });
    }
    // The processor's minimum: the second operand when either is NaN.
    static Value Min(Value a, Value b)
    {
        return Each<Value>([&](int k) { return a.v[k] < b.v[k] ? a.v[k] : b.v[k]; });
    }
    static Value Max(Value a, Value b)
    {
        return Each<Value>([&](int k) { return a.v[k] > b.v[k] ? a.v[k] : b.v[k]; });
    }
    static Value Abs(Value a)
    {
        return Each<Value>([&](int k) { return std::fabs(a.v[k]); });
    }
    // The sign bit flipped, NaN and zero included.
    static Value FlipSign(Value a)
    {
        return Each<Value>([&](int k) { return FloatOfBits(BitsOfFloat(a.v[k]) ^ 0x80000000u); });
    }
    static Value Floor(Value a)
    {
        return Each<Value>([&](int k) { return std::floor(a.v[k]); });
    }
    static Value RoundToEven(Value a)
    {
        return Each<Value>([&](int k) { return std::nearbyint(a.v[k]); });
    }
    static Value Reciprocal(Value a)
    {
        return Each<Value>([&](int k) { return RoundedReciprocal(a.v[k], kEstimateBits); });
    }

    static Int TruncateToInt(Value a)
    {
        return Each<Int>(
            [&](int k)
            {
                const float x = a.v[k];
                return (x == x && std::fabs(x) < 2147483648.0f) ? static_cast<int32_t>(x) : INT32_MIN;
            });
    }
    static Value ToFloat(Int a)
    {
        return Each<Value>([&](int k) { return static_cast<float>(a.v[k]); });
    }
    static Int AsInt(Value a)
    {
        return Each<Int>([&](int k) { return static_cast<int32_t>(BitsOfFloat(a.v[k])); });
    }
    static Value AsFloat(Int a)
    {
        return Each<Value>([&](int k) { return FloatOfBits(static_cast<uint32_t>(a.v[k])); });
    }
    static Int IntSet(int32_t x)
    {
        return Each<Int>([&](int) { return x; });
    }
    static Int IntAdd(Int a, Int b)
    {
        return Each<Int>(
            [&](int k)
            { return static_cast<int32_t>(static_cast<uint32_t>(a.v[k]) + static_cast<uint32_t>(b.v[k])); });
    }
    static Int And(Int a, Int b)
    {
        return Each<Int>([&](int k) { return a.v[k] & b.v[k]; });
    }
    static Int Or(Int a, Int b)
    {
        return Each<Int>([&](int k) { return a.v[k] | b.v[k]; });
    }
    static Int Xor(Int a, Int b)
    {
        return Each<Int>([&](int k) { return a.v[k] ^ b.v[k]; });
    }
    template <int bits> static Int ShiftLeft(Int a)
    {
        return Each<Int>([&](int k) { return static_cast<int32_t>(static_cast<uint32_t>(a.v[k]) << bits); });
    }
    template <int bits> static Int ShiftRight(Int a)
    {
        return Each<Int>([&](int k) { return static_cast<int32_t>(static_cast<uint32_t>(a.v[k]) >> bits); });
    }

    static Int IntSequence(int32_t start)
    {
        return Each<Int>([&](int k) { return start + k; });
    }
    static Int IntLoad(const int32_t* p)
    {
        return Each<Int>([&](int k) { return p[k]; });
    }
    // Shift counts modulo 32, like the kernels' shifts by a count in a register.
    static Int ShiftRightArithmetic(Int a, int32_t bits)
    {
        return Each<Int>([&](int k) { return a.v[k] >> (bits & 31); });
    }
    // p[index[k]] for every lane; not logged (the table reads would flood the log).
    static Value Gather(const float* p, Int index)
    {
        return Each<Value>([&](int k) { return p[index.v[k]]; });
    }
    // The unsigned integer of each lane times 1 / (2^32 - 1) in double, rounded to float.
    static Value UnitPhase(Int a)
    {
        return Each<Value>(
            [&](int k) { return static_cast<float>(static_cast<uint32_t>(a.v[k]) * (1.0 / 4294967295.0)); });
    }

    static Mask Less(Value a, Value b)
    {
        return Each<Mask>([&](int k) { return a.v[k] < b.v[k]; });
    }
    static Mask LessEqual(Value a, Value b)
    {
        return Each<Mask>([&](int k) { return a.v[k] <= b.v[k]; });
    }
    static Mask Greater(Value a, Value b)
    {
        return Each<Mask>([&](int k) { return a.v[k] > b.v[k]; });
    }
    static Mask GreaterEqual(Value a, Value b)
    {
        return Each<Mask>([&](int k) { return a.v[k] >= b.v[k]; });
    }
    static Mask IsNaN(Value a)
    {
        return Each<Mask>([&](int k) { return a.v[k] != a.v[k]; });
    }
    static Mask IntEqual(Int a, Int b)
    {
        return Each<Mask>([&](int k) { return a.v[k] == b.v[k]; });
    }
    static Mask IntLess(Int a, Int b)
    {
        return Each<Mask>([&](int k) { return a.v[k] < b.v[k]; });
    }
    static Mask MaskOr(Mask a, Mask b)
    {
        return Each<Mask>([&](int k) { return a.v[k] || b.v[k]; });
    }
    static Mask MaskNot(Mask a)
    {
        return Each<Mask>([&](int k) { return !a.v[k]; });
    }
    static bool Any(Mask a)
    {
        for (int k = 0; k < N; ++k)
            if (a.v[k])
                return true;
        return false;
    }
    static Value Select(Mask mask, Value whenSet, Value otherwise)
    {
        return Each<Value>([&](int k) { return mask.v[k] ? whenSet.v[k] : otherwise.v[k]; });
    }
};

using EmulatedLanes16 = EmulatedLanes<16, 13>;
using EmulatedLanes8 = EmulatedLanes<8, 11>;
using EmulatedLanes4 = EmulatedLanes<4, 11>;

// The single-sample lane of the emulated set: fused multiply-adds as at the AVX levels.
struct EmulatedLane
{
    using Value = float;
    static constexpr int32_t kWidth = 1;

    static Value Load(const float* p)
    {
        LogLaneStep(1, p);
        return *p;
    }
    static void Store(float* p, Value v) { *p = v; }
    static Value Set(float x) { return x; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value MulAdd(Value a, Value b, Value c) { return std::fma(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return std::fma(a, b, -c); }
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value Abs(Value a) { return std::fabs(a); }
    static Value FlipSign(Value a) { return FloatOfBits(BitsOfFloat(a) ^ 0x80000000u); }
    static Value Floor(Value a) { return std::floor(a); }
};

} // namespace corvale::test
