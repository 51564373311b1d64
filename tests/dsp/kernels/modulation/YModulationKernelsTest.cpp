/*
 * Checks the modulation kernels that combine a block in place with a constant or a second buffer,
 * scaled by an amount. A table pairs each kernel entry with a scalar reference formula, and most
 * tests loop over that table, so a new row is picked up by the reference, zero-amount, empty-count
 * and binding checks together. The parameterised tests run the body of one instruction set level,
 * while the last test calls the entries themselves and checks which body they bind. Because
 * kernels overwrite their block, expected values are worked out or saved before the call.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace corvale::test
{
namespace modulation_kernels_test
{
namespace
{

class ModulationKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(ModulationKernels);

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One combining kernel with its reference; source is the constant v, or s[i] for the buffer forms.
// identical marks the kernels whose every level rounds as the reference does.
struct CombineCase
{
    const char* name;
    // Each row sets exactly one of constant and buffer and leaves the other null. The tests branch
    // on constant alone and then dereference buffer, so a row with both null would crash.
    YKernelEntry<YVectorKernels::CombineConstantKernel>* constant;
    YKernelEntry<YVectorKernels::CombineBufferKernel>* buffer;
    std::function<float(float x, float source, float amount)> reference;
    bool identical;
};

// std::max(v, x) and std::min(v, x) return their first argument when the two compare unordered, so
// with a NaN source these references yield NaN. The NaN test therefore compares with the saved
// block and not with these formulas.
const CombineCase kCases[] = {
    {"CombineAddConstant", &YVectorKernels::CombineAddConstant, nullptr,
     [](float x, float v, float a) { return x + v * a; }, true},
    {"CombineSubtractConstant", &YVectorKernels::CombineSubtractConstant, nullptr,
     [](float x, float v, float a) { return x - v * a; }, true},
    {"CombineMaxConstant", &YVectorKernels::CombineMaxConstant, nullptr,
     [](float x, float v, float a) { return x + a * (std::max(v, x) - x); }, false},
    {"CombineMinConstant", &YVectorKernels::CombineMinConstant, nullptr,
     [](float x, float v, float a) { return x + a * (std::min(v, x) - x); }, false},
    {"CombineMultiplyBuffer", nullptr, &YVectorKernels::CombineMultiplyBuffer,
     [](float x, float s, float a) { return x + a * (s * x - x); }, false},
    {"CombineAddBuffer", nullptr, &YVectorKernels::CombineAddBuffer,
     [](float x, float s, float a) { return x + s * a; }, false},
    {"CombineSubtractBuffer", nullptr, &YVectorKernels::CombineSubtractBuffer,
     [](float x, float s, float a) { return x - s * a; }, false},
    {"CombineMaxBuffer", nullptr, &YVectorKernels::CombineMaxBuffer,
     [](float x, float s, float a) { return x + a * (std::max(s, x) - x); }, false},
    {"CombineMinBuffer", nullptr, &YVectorKernels::CombineMinBuffer,
     [](float x, float s, float a) { return x + a * (std::min(s, x) - x); }, false},
};

TEST_P(ModulationKernels, EveryKernelMatchesReference)
{
    const int32_t level = GetParam().level;
    for (const CombineCase& c : kCases)
    {
        // The amounts cover the full effect, a partial one, a reversed one and none. For a maximum
        // with x = 0.2 and v = 0.4, 0.37 gives 0.2 + 0.37 * 0.2 = 0.274, while -0.6 moves away
        // from the source to 0.08.
        for (float amount : {1.0f, 0.37f, -0.6f, 0.0f})
        {
            SCOPED_TRACE(std::string(c.name) + ", amount " + std::to_string(amount));
            // Unfused levels round every operation as the reference does.
            const bool exact = c.identical || !Fused();
            ForEachShape([&](int32_t count, int32_t offset) {
                // The source starts one element further than the block, so the two buffers run at
                // different offsets in every shape.
                GuardedBuffer block(count, offset), src(count, offset + 1);
                block.Random(51);
                src.Random(52);
                const float value = 0.4f;
                std::vector<float> want(count), scale(count);
                for (int32_t i = 0; i < count; ++i)
                {
                    const float source = c.constant != nullptr ? value : src[i];
                    want[i] = c.reference(block[i], source, amount);
                    // The scale bounds the terms of the formula, not the result, so it stays large
                    // when x and the scaled source cancel. With x = 0.5, source 0.4 and amount
                    // -0.6 it is 0.5 + 0.6 * 1.4 * 1.5 = 1.76. It must be filled before the kernel
                    // runs, since the block is overwritten.
                    scale[i] = std::fabs(block[i]) +
                               std::fabs(amount) * (std::fabs(source) + 1.0f) * (std::fabs(block[i]) + 1.0f);
                }
                if (c.constant != nullptr)
                    c.constant->BodyForLevel(level)(block.data(), count, value, amount);
                else
                    c.buffer->BodyForLevel(level)(block.data(), src.data(), count, amount);
                ExpectMatches(block.data(), want, exact, scale);
                EXPECT_TRUE(block.GuardsIntact() && src.GuardsIntact());
            });
        }
    }
}

TEST_P(ModulationKernels, WorkedExamples)
{
    float block[2] = {0.2f, 0.7f};
    // At amount 1 the result is the plain maximum: 0.2 rises to 0.5, and 0.7 is already above it.
    Body(YVectorKernels::CombineMaxConstant)(block, 2, 0.5f, 1.0f);
    EXPECT_TRUE(block[0] == 0.5f && block[1] == 0.7f);
    float lows[2] = {0.2f, 0.7f};
    Body(YVectorKernels::CombineMinConstant)(lows, 2, 0.5f, 1.0f);
    EXPECT_TRUE(lows[0] == 0.2f && lows[1] == 0.5f);

    const float halfAndTwo[2] = {0.5f, 2.0f}, zeros[2] = {0.0f, 0.0f}, plusMinus[2] = {1.0f, -1.0f};
    float fours[2] = {4.0f, 4.0f};
    Body(YVectorKernels::CombineMultiplyBuffer)(fours, halfAndTwo, 2, 1.0f);
    EXPECT_TRUE(fours[0] == 2.0f && fours[1] == 8.0f);
    float moreFours[2] = {4.0f, 4.0f};
    // Amount 0.5 goes halfway from x to the product: 4 + 0.5 * (0 * 4 - 4) = 2.
    Body(YVectorKernels::CombineMultiplyBuffer)(moreFours, zeros, 2, 0.5f);
    EXPECT_TRUE(moreFours[0] == 2.0f && moreFours[1] == 2.0f);

    float ramp[2] = {0.0f, 0.5f};
    // Each value moves half of its distance to 1: 0 + 0.5 * 1 = 0.5 and 0.5 + 0.5 * 0.5 = 0.75.
    Body(YVectorKernels::CombineMaxConstant)(ramp, 2, 1.0f, 0.5f);
    EXPECT_TRUE(ramp[0] == 0.5f && ramp[1] == 0.75f);
    float none[2] = {0.0f, 0.0f};
    Body(YVectorKernels::CombineAddBuffer)(none, plusMinus, 2, 0.5f);
    EXPECT_TRUE(none[0] == 0.5f && none[1] == -0.5f);

    // A negative amount acts in the opposite direction.
    float added[3] = {1.0f, -2.0f, 0.3f}, subtracted[3] = {1.0f, -2.0f, 0.3f};
    // Adding 1 * -0.25 and subtracting 1 * 0.25 shift by the same exact amount, so the results can
    // be compared for equality.
    Body(YVectorKernels::CombineAddConstant)(added, 3, 1.0f, -0.25f);
    Body(YVectorKernels::CombineSubtractConstant)(subtracted, 3, 1.0f, 0.25f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(added[i], subtracted[i]);
}

TEST_P(ModulationKernels, AmountZeroLeavesFiniteBlocksUnchanged)
{
    GuardedBuffer block(45, 1), src(45, 0);
    block.Random(53);
    src.Random(54);
    const auto before = block.Values();
    // The block is not refilled between cases, so a change made by one kernel also fails the cases
    // after it; the first failing trace names the culprit.
    for (const CombineCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.constant != nullptr)
            c.constant->BodyForLevel(GetParam().level)(block.data(), 45, 0.8f, 0.0f);
        else
            c.buffer->BodyForLevel(GetParam().level)(block.data(), src.data(), 45, 0.0f);
        ExpectMatches(block.data(), before, true);
    }
}

// Maximum and minimum keep the block value when it and the source compare unordered, at every level
// and in both forms: a NaN source leaves finite values as they are, and a NaN in the block stays.
TEST_P(ModulationKernels, NaNSourcesNeverReplaceBlockValues)
{
    const int32_t level = GetParam().level;
    GuardedBuffer block(37, 1), nanSource(37, 0);
    block.Random(55);
    for (int32_t i = 0; i < 37; ++i)
        nanSource[i] = kNaN;
    // The NaN goes in before the snapshot below, so the expected values contain it.
    block[5] = kNaN;
    const auto before = block.Values();
    for (float amount : {1.0f, 0.5f})
    {
        // When the block value x is kept, the formula adds amount * (x - x), which is 0 for finite
        // x. All four kernels run in turn on one block before the single comparison, so a failure
        // does not tell which of them caused it.
        YVectorKernels::CombineMaxConstant.BodyForLevel(level)(block.data(), 37, kNaN, amount);
        YVectorKernels::CombineMinConstant.BodyForLevel(level)(block.data(), 37, kNaN, amount);
        YVectorKernels::CombineMaxBuffer.BodyForLevel(level)(block.data(), nanSource.data(), 37, amount);
        YVectorKernels::CombineMinBuffer.BodyForLevel(level)(block.data(), nanSource.data(), 37, amount);
        ExpectMatches(block.data(), before, true);
    }
}

// CombineAddBuffer is AddScaled under another entry: the same values at every level, and at the
// AVX levels the very same function.
TEST_P(ModulationKernels, AddBufferIsAddScaled)
{
    const auto combine = Body(YVectorKernels::CombineAddBuffer);
    const auto addScaled = Body(YVectorKernels::AddScaled);
    if (Fused())
    {
        EXPECT_EQ(reinterpret_cast<void*>(combine), reinterpret_cast<void*>(addScaled));
    }
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer first(count, offset), second(count, offset), src(count, offset + 1);
        first.Random(56);
        // Both kernels write in place, so each needs its own block with the same starting values.
        second.CopyFrom(first);
        src.Random(57);
        combine(first.data(), src.data(), count, -0.77f);
        addScaled(second.data(), src.data(), count, -0.77f);
        ExpectMatches(first.data(), second.Values(), true);
    });
}

TEST_P(ModulationKernels, CountZeroOrLessTouchesNothing)
{
    float block[2] = {1.0f, 2.0f};
    const float src[2] = {3.0f, 4.0f};
    for (int32_t count : {0, -1, -33})
    {
        for (const CombineCase& c : kCases)
        {
            // The values make a stray write visible for most kernels: adding would turn 1 into 1 +
            // 5 * 1 = 6. The minimum kernels would keep 1 and 2 here even if they ran, as both
            // sources are larger.
            if (c.constant != nullptr)
                c.constant->BodyForLevel(GetParam().level)(block, count, 5.0f, 1.0f);
            else
                c.buffer->BodyForLevel(GetParam().level)(block, src, count, 1.0f);
        }
    }
    EXPECT_TRUE(block[0] == 1.0f && block[1] == 2.0f);
}

TEST(ModulationKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    const int32_t level = GetInstructionSetLevel();
    // An earlier test may already have bound this entry, so it is reset to make the call below a
    // first call again. The other entries are not reset.
    YVectorKernels::CombineAddConstant.ResetForTesting();
    float block[2] = {1.0f, 2.0f};
    const float src[2] = {1.0f, 1.0f};
    YVectorKernels::CombineAddConstant(block, 2, 2.0f, 0.5f);
    EXPECT_TRUE(block[0] == 2.0f && block[1] == 3.0f);
    // The block keeps accumulating results through this loop and its values are not checked; only
    // the bound body matters. Get() is read after the call, so that the entry has been bound by
    // then.
    for (const CombineCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.constant != nullptr)
        {
            (*c.constant)(block, 2, 1.0f, 0.5f);
            EXPECT_EQ(c.constant->Get(), c.constant->BodyForLevel(level));
        }
        else
        {
            (*c.buffer)(block, src, 2, 0.5f);
            EXPECT_EQ(c.buffer->Get(), c.buffer->BodyForLevel(level));
        }
    }
}

} // namespace
} // namespace modulation_kernels_test
} // namespace corvale::test
