/*
 * Checks the bit arithmetic that turns samples into integer codes, alters the codes with up to
 * four logical operations and turns them back into samples. The tests follow that path:
 * quantising, dequantising and the round trip, then the shift or rotation of an operand, the mask
 * built from toggles, and finally Apply, which combines these on whole buffers. Expected values
 * are written in binary where single bits matter, mostly for 8-bit codes. Extreme shifts, bit
 * counts and samples are included because they must still give defined results.
 */
#include "processors/effects/YBitOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

uint32_t Code(float x, int32_t bits)
{
    // Starts at a value that no case expects, so a Quantise that wrote nothing would fail the
    // comparison.
    uint32_t code = 0xFFFFFFFFu;
    YBitOperations::Quantise(&x, &code, 1, bits);
    return code;
}

TEST(YBitOperationsTest, QuantiserMapsTheRangeOntoTheCodes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // With L = 2^bits - 1 the code is round((x + 1) x L) halved downwards: 0.0 at 8 bits gives
    // 255, then 127; at 1 bit 0.5 gives 1.5, then 2, then 1, while 0.49 rounds to 1 and halves to
    // 0. Samples beyond -1 to 1 and infinities are clamped, and NaN gives the top code. The bit
    // count is limited as well: 0 acts as 1 and 40 as 16.
    const struct
    {
        int32_t bits;
        float x;
        uint32_t code;
    } cases[] = {
        {8, -1.0f, 0},     {8, 1.0f, 255},   {8, 0.0f, 127},    {16, 0.0f, 32767}, {16, 1.0f, 65535},
        {1, 0.5f, 1},      {1, 0.49f, 0},    {1, -1.0f, 0},     {1, 1.0f, 1},      {8, 3.0f, 255},
        {8, -3.0f, 0},     {8, inf, 255},    {8, -inf, 0},      {8, std::nanf(""), 255},
        {0, 1.0f, 1},      {40, 1.0f, 65535},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, x " << c.x);
        EXPECT_EQ(Code(c.x, c.bits), c.code);
    }
    // The scaled value is rounded, not truncated, before the halving: 2 bits, (x + 1) x 3 = 1.5
    // rounds to 2, which halves to 1.
    EXPECT_EQ(Code(-0.5f, 2), 1u);
}

TEST(YBitOperationsTest, DequantiserAndRoundTrip)
{
    // 16 bits re-quantise to 65535 steps with the midpoint offset: silence comes back as -1/L.
    const std::vector<float> input = {-1.0f, 0.0f, 1.0f, 0.25f, -0.7f};
    std::vector<uint32_t> codes(input.size());
    std::vector<float> output(input.size());
    YBitOperations::Quantise(input.data(), codes.data(), 5, 16);
    YBitOperations::Dequantise(codes.data(), output.data(), 5, 16);
    EXPECT_EQ(output[0], -1.0f);
    EXPECT_EQ(output[2], 1.0f);
    // Computed in single precision near 1: within a step of floats there.
    EXPECT_NEAR(output[1], -1.0f / 65535.0f, 6e-8);
    // For 0.25 the scaled value 81918.75 rounds to 81919 and halves to 40959; coming back, 2 x
    // 40959 / 65535 - 1 lies 0.75 / 65535 below the input, inside the tolerance.
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR(output[i], input[i], 1.0 / 65535.0) << i;
    // Bits above the code are ignored.
    const uint32_t wide[2] = {0x100u | 255u, 0x300u};
    float back[2] = {};
    YBitOperations::Dequantise(wide, back, 2, 8);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], -1.0f);
}

TEST(YBitOperationsTest, OperandShiftsAndRotations)
{
    const uint32_t s = 0b10110001u;
    // Positive shifts go right and negative ones left. A rotation brings the lost bits back at the
    // other end of the code, but a plain left shift may leave bits above it, as the nine-bit
    // result shows. A rotation by exactly the bit count is a full turn, and one beyond it yields 0
    // rather than wrapping again. Shifts of 32 or more need explicit handling, since C++ leaves
    // them undefined for a 32-bit value, and the smallest int32_t has no positive counterpart.
    const struct
    {
        int32_t shift;
        bool rotate;
        int32_t bits;
        uint32_t expected;
    } cases[] = {
        {0, false, 8, s},
        {0, true, 8, s},
        {1, false, 8, 0b01011000u},
        {1, true, 8, 0b11011000u},
        {-1, false, 8, 0b101100010u},
        {-1, true, 8, 0b01100011u},
        {3, true, 8, 0b00110110u},
        {8, true, 8, s},
        {-8, true, 8, s},
        {9, true, 8, 0u},
        {-9, true, 8, 0u},
        {16, false, 8, 0u},
        {32, false, 8, 0u},
        {-32, false, 8, 0u},
        {40, true, 8, 0u},
        {std::numeric_limits<int32_t>::min(), true, 8, 0u},
        {1, true, 1, 1u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " rotate " << c.rotate);
        // The one-bit case uses 1 as its operand, because the eight-bit pattern would not fit its
        // width.
        EXPECT_EQ(YBitOperations::TransformOperand(c.bits == 1 ? 1u : s, c.shift, c.rotate, c.bits), c.expected);
    }
}

TEST(YBitOperationsTest, TogglesSelectBitsFromTheMostSignificant)
{
    bool toggles[16] = {};
    toggles[0] = true;
    toggles[7] = true;
    // Toggle i selects bit (bits - 1 - i), so at 8 bits toggles 0 and 7 give 0x80 and 0x01. The
    // same toggles move when the width changes: at 16 bits, toggles 0, 7 and 8 give 0x8000, 0x0100
    // and 0x0080.
    EXPECT_EQ(YBitOperations::MaskFromToggles(toggles, 8), 0x81u);
    toggles[8] = true; // toggle 9 lies above 8 bits
    EXPECT_EQ(YBitOperations::MaskFromToggles(toggles, 8), 0x81u);
    EXPECT_EQ(YBitOperations::MaskFromToggles(toggles, 16), 0x8180u);
    EXPECT_EQ(YBitOperations::MaskFromToggles(toggles, 1), 1u);
}

// One operation (or two) over a few 8-bit codes, with or without a control signal.
struct ApplyCase
{
    const char* name;
    // The position fixes the operation: XOR, Replace, AND, OR, applied in that order. Each entry
    // holds the on switch, the shift, whether it rotates, and the mask of selected bits.
    YBitOperations::Operation ops[4];
    // Decides whether the operand comes from the control codes or from the code being processed.
    bool withControl;
    uint32_t expected[3];
};

TEST(YBitOperationsTest, OperationsCombineCodesInOrder)
{
    const uint32_t work[3] = {0b10110001u, 0b00001111u, 0b11110000u};
    const uint32_t control[3] = {0b01010101u, 0b11111111u, 0b00000000u};
    using Op = YBitOperations::Operation;
    const Op off{};
    // Without control and with shift 0, the mask itself is the operand of XOR, AND and OR: XOR
    // with 0x0F turns 10110001 into 10111110, and AND keeps only the selected bits, so an empty
    // mask clears the code. With control or a shift, the operand changes only the selected bits
    // and the others stay as they are.
    const ApplyCase cases[] = {
        {"all off", {off, off, off, off}, false, {work[0], work[1], work[2]}},
        {"XOR without bits", {Op{true, 0, true, 0}, off, off, off}, false, {work[0], work[1], work[2]}},
        {"XOR without bits, control", {Op{true, 3, true, 0}, off, off, off}, true, {work[0], work[1], work[2]}},
        {"XOR inverts selected", {Op{true, 0, true, 0x0F}, off, off, off}, false, {0b10111110u, 0u, 0b11111111u}},
        {"XOR with control", {Op{true, 0, true, 0xFF}, off, off, off}, true, {0b11100100u, 0b11110000u, 0b11110000u}},
        {"Replace shift 0 changes nothing", {off, Op{true, 0, true, 0xFF}, off, off}, false, {work[0], work[1], work[2]}},
        {"Replace from control", {off, Op{true, 0, true, 0xF0}, off, off}, true, {0b01010001u, 0b11111111u, 0u}},
        {"AND without bits clears", {off, off, Op{true, 0, true, 0}, off}, false, {0u, 0u, 0u}},
        {"AND keeps selected", {off, off, Op{true, 0, true, 0xF0}, off}, false, {0b10110000u, 0u, 0b11110000u}},
        {"AND with control", {off, off, Op{true, 0, true, 0x0F}, off}, true, {0b10110001u, 0b00001111u, 0b11110000u & 0xF0u}},
        {"OR sets selected", {off, off, off, Op{true, 0, true, 0x80}}, false, {0b10110001u, 0b10001111u, 0b11110000u}},
        {"OR with control", {off, off, off, Op{true, 0, true, 0xFF}}, true, {0b11110101u, 0xFFu, 0b11110000u}},
        // Rotation beyond the bit count empties the operand: XOR and OR change nothing, AND and
        // Replace clear the selected bits.
        {"XOR rotate 9", {Op{true, 9, true, 0xFF}, off, off, off}, false, {work[0], work[1], work[2]}},
        {"OR rotate -12", {off, off, off, Op{true, -12, true, 0xFF}}, false, {work[0], work[1], work[2]}},
        {"AND rotate 10", {off, off, Op{true, 10, true, 0x0F}, off}, false, {0b10110000u, 0u, 0b11110000u}},
        {"Replace rotate 9", {off, Op{true, 9, true, 0xF0}, off, off}, false, {0b00000001u, 0b00001111u, 0u}},
        // Without a control signal each operand is the code the operations before left: XOR by
        // its own code shifted once, then Replace from that result shifted once more.
        {"XOR then Replace on the running code",
         {Op{true, 1, false, 0xFF}, Op{true, 1, false, 0x0F}, off, off},
         false,
         {0b11100100u, 0b00000100u, 0b10000100u}},
    };
    // In the last row 10110001 XOR 01011000 gives 11101001; shifted once that is 01110100, whose
    // low four bits replace those of the result: 11100100. Taking the second operand from the
    // initial code would give 11101000 instead.
    for (const ApplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitOperations ops;
        ops.bits = 8;
        for (int32_t k = 0; k < 4; ++k)
            ops.operations[k] = c.ops[k];
        // Apply overwrites the codes, so each case works on a fresh copy of the input.
        uint32_t codes[3] = {work[0], work[1], work[2]};
        // A null control pointer is how Apply is told that there is no control signal.
        ops.Apply(codes, c.withControl ? control : nullptr, 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(codes[i], c.expected[i]) << i;
    }
}

} // namespace
} // namespace corvale
