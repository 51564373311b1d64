#include "processors/effects/YBitOperations.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Shifts that are negative or reach the word's width give 0, as the operation defines them.
inline uint32_t ShiftRight(uint32_t value, int32_t count) noexcept
{
    return count >= 0 && count < 32 ? value >> count : 0u;
}

inline uint32_t ShiftLeft(uint32_t value, int32_t count) noexcept
{
    return count >= 0 && count < 32 ? value << count : 0u;
}

inline int32_t HeldBits(int32_t bits) noexcept
{
    return std::clamp(bits, YBitOperations::kMinBits, YBitOperations::kMaxBits);
}

// An operand transform with its shift counts worked out once per block: the bits moved right by
// one count and left by the other, each part dropped (its mask 0) where the operation has none
// or its count leaves the 32-bit word, the result kept to the code's bits. Branch-free per code.
struct YOperandShifter
{
    YOperandShifter(int32_t shift, bool rotate, int32_t bits) noexcept
    {
        codeMask = YBitOperations::CodeMask(bits);
        const int32_t b = HeldBits(bits);
        if (shift >= 0)
        {
            SetRight(shift);
            if (shift != 0 && rotate)
                SetLeft(b - shift);
        }
        else
        {
            const int32_t m = shift > -32 ? -shift : 32;
            SetLeft(m);
            if (rotate)
                SetRight(b - m);
        }
    }
    void SetRight(int32_t count) noexcept
    {
        rightCount = count >= 0 && count < 32 ? count : 0;
        rightMask = count >= 0 && count < 32 ? 0xFFFFFFFFu : 0u;
    }
    void SetLeft(int32_t count) noexcept
    {
        leftCount = count >= 0 && count < 32 ? count : 0;
        leftMask = count >= 0 && count < 32 ? 0xFFFFFFFFu : 0u;
    }
    uint32_t operator()(uint32_t code) const noexcept
    {
        return (((code >> rightCount) & rightMask) | ((code << leftCount) & leftMask)) & codeMask;
    }

    int32_t rightCount = 0;
    int32_t leftCount = 0;
    uint32_t rightMask = 0;
    uint32_t leftMask = 0;
    uint32_t codeMask = 0;
};

// Runs combine(working code, operand source) over every code. Without a control signal the
// operand source is the working code itself, read before the code is written.
template <typename Combine>
inline void ForEachCode(uint32_t* work, const uint32_t* control, int32_t n, Combine combine) noexcept
{
    if (control == nullptr)
    {
        for (int32_t i = 0; i < n; ++i)
            work[i] = combine(work[i], work[i]);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        work[i] = combine(work[i], control[i]);
}

} // namespace

uint32_t YBitOperations::CodeMask(int32_t bits) noexcept
{
    return (1u << HeldBits(bits)) - 1u;
}

uint32_t YBitOperations::MaskFromToggles(const bool* toggles, int32_t bits) noexcept
{
    const int32_t b = HeldBits(bits);
    uint32_t mask = 0;
    for (int32_t t = 1; t <= b; ++t)
    {
        if (toggles[t - 1])
            mask |= 1u << (b - t);
    }
    return mask;
}

uint32_t YBitOperations::TransformOperand(uint32_t code, int32_t shift, bool rotate, int32_t bits) noexcept
{
    if (shift == 0)
        return code;
    const int32_t b = HeldBits(bits);
    const uint32_t codeMask = CodeMask(b);
    if (shift > 0)
        return rotate ? (ShiftRight(code, shift) | ShiftLeft(code, b - shift)) & codeMask : ShiftRight(code, shift);
    // A shift of the most negative integer has no positive counterpart: it moves everything out.
    const int32_t m = shift > -32 ? -shift : 32;
    return rotate ? (ShiftLeft(code, m) | ShiftRight(code, b - m)) & codeMask : ShiftLeft(code, m);
}

void YBitOperations::Quantise(const float* samples, uint32_t* codes, int32_t n, int32_t bits) noexcept
{
    const float scale = static_cast<float>(CodeMask(bits));
    // Adding and removing 2^23 rounds a value of 0 .. 2^23 to the nearest integer, ties to even,
    // in the default rounding mode; the values here stay below 2^18.
    constexpr float kRoundingBias = 8388608.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        float t = samples[i] + 1.0f;
        t = t < 2.0f ? t : 2.0f; // NaN compares unordered and becomes 2
        t = t > 0.0f ? t : 0.0f;
        t *= scale;
        const float rounded = (t + kRoundingBias) - kRoundingBias;
        codes[i] = static_cast<uint32_t>(static_cast<int32_t>(rounded)) >> 1;
    }
}

void YBitOperations::Dequantise(const uint32_t* codes, float* samples, int32_t n, int32_t bits) noexcept
{
    const uint32_t codeMask = CodeMask(bits);
    const float step = static_cast<float>(2.0 / static_cast<double>(codeMask));
    for (int32_t i = 0; i < n; ++i)
    {
        const float scaled = static_cast<float>(codes[i] & codeMask) * step;
        samples[i] = scaled + -1.0f;
    }
}

void YBitOperations::Apply(uint32_t* work, const uint32_t* control, int32_t n) const noexcept
{
    if (n <= 0)
        return;
    const int32_t b = HeldBits(bits);
    const uint32_t codeMask = CodeMask(b);
    const bool controlUsed = control != nullptr;

    // Bits above the code never reach a sample: the masks and operands keep to the code.
    const Operation& xorOp = operations[kXor];
    if (xorOp.enabled)
    {
        const uint32_t mask = xorOp.mask & codeMask;
        if (xorOp.shift != 0 || controlUsed)
        {
            const YOperandShifter operand(xorOp.shift, xorOp.rotate, b);
            ForEachCode(work, control, n, [=](uint32_t w, uint32_t s) { return w ^ (operand(s) & mask); });
        }
        else
        {
            for (int32_t i = 0; i < n; ++i)
                work[i] ^= mask;
        }
    }

    const Operation& replaceOp = operations[kReplace];
    if (replaceOp.enabled)
    {
        const uint32_t mask = replaceOp.mask & codeMask;
        const YOperandShifter operand(replaceOp.shift, replaceOp.rotate, b);
        ForEachCode(work, control, n, [=](uint32_t w, uint32_t s) { return (w & ~mask) | (operand(s) & mask); });
    }

    const Operation& andOp = operations[kAnd];
    if (andOp.enabled)
    {
        const uint32_t mask = andOp.mask & codeMask;
        if (andOp.shift != 0 || controlUsed)
        {
            const YOperandShifter operand(andOp.shift, andOp.rotate, b);
            ForEachCode(work, control, n, [=](uint32_t w, uint32_t s) { return w & (operand(s) | ~mask); });
        }
        else
        {
            for (int32_t i = 0; i < n; ++i)
                work[i] &= mask;
        }
    }

    const Operation& orOp = operations[kOr];
    if (orOp.enabled)
    {
        const uint32_t mask = orOp.mask & codeMask;
        if (orOp.shift != 0 || controlUsed)
        {
            const YOperandShifter operand(orOp.shift, orOp.rotate, b);
            ForEachCode(work, control, n, [=](uint32_t w, uint32_t s) { return w | (operand(s) & mask); });
        }
        else
        {
            for (int32_t i = 0; i < n; ++i)
                work[i] |= mask;
        }
    }
}

} // namespace corvale
