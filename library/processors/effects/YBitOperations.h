#pragma once

#include <cstdint>

namespace corvale
{

// The sample coding and bitwise operations of the bit-crusher: samples become unsigned codes of
// 1 to 16 bits, the codes are combined with a control signal's codes by XOR, Replace, AND and OR
// (always in that order), and turn back into samples. Pure arithmetic on caller buffers: no
// allocation, no state, safe on the audio thread.
struct YBitOperations
{
    enum OperationIndex : int32_t
    {
        kXor = 0,
        kReplace = 1,
        kAnd = 2,
        kOr = 3,
        kOperationCount = 4,
    };
    static constexpr int32_t kMinBits = 1;
    static constexpr int32_t kMaxBits = 16;

    // One operation's settings: its bit mask selects the bits it acts on (within the code mask).
    struct Operation
    {
        bool enabled = false;
        int32_t shift = 0;
        bool rotate = true;
        uint32_t mask = 0;
    };

    int32_t bits = 8;
    Operation operations[kOperationCount];

    // The code mask 2^bits - 1 (bits held to 1 .. 16).
    static uint32_t CodeMask(int32_t bits) noexcept;
    // The mask of the first `bits` toggles of a row of sixteen: toggle t (1 .. bits) selects bit
    // bits - t, so the first toggle is the most significant bit of the code; later toggles have
    // no effect.
    static uint32_t MaskFromToggles(const bool* toggles, int32_t bits) noexcept;
    // The operand of an operation from a control code: shifted right by a positive shift, left by
    // a negative one, with rotation within the code's bits when rotate is on. A shift by a count
    // that is negative or 32 or more gives 0.
    static uint32_t TransformOperand(uint32_t code, int32_t shift, bool rotate, int32_t bits) noexcept;

    // Codes of n samples: -1 gives 0, +1 the code mask, 0 the code below the middle; values
    // beyond +-1 are held there, NaN counts as +1. Rounds to nearest, ties to even.
    static void Quantise(const float* samples, uint32_t* codes, int32_t n, int32_t bits) noexcept;
    // Samples of n codes (only the code's bits are read): 0 gives -1, the code mask +1.
    static void Dequantise(const uint32_t* codes, float* samples, int32_t n, int32_t bits) noexcept;

    // Runs the enabled operations in order over the working codes. control holds the control
    // signal's codes, or is null when no control signal is used: then every operand is the
    // working code as the operations before left it, and an operation with shift 0 acts with its
    // mask alone (XOR inverts, AND keeps, OR sets the selected bits; Replace changes nothing).
    void Apply(uint32_t* work, const uint32_t* control, int32_t n) const noexcept;
};

} // namespace corvale
