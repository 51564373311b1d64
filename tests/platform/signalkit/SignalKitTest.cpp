/*
 * Checks the block routines of SignalKit on small arrays whose results can be worked out by hand.
 * Most tests pass raw pointers and a count, then compare the whole destination, so a write past
 * the count shows up as well as a wrong value. Several tests reuse one output block from step to
 * step, so the order of calls matters there: each expected vector builds on the one before. The
 * last tests cover memory touching, aligned blocks and the floating-point mode, which is state
 * outside the arrays and has to be put back.
 */
#include "platform/signalkit/SignalKit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace corvale::platform
{
namespace
{

TEST(SignalKit, CopiesMovesAndFills)
{
    std::vector<float> src = {1, 2, 3, 4, 5, 6};
    std::vector<float> dst(6, 0.0f);
    CopyFloats(src.data(), dst.data(), 6);
    EXPECT_EQ(dst, src);

    // Overlapping move forwards and backwards.
    MoveFloats(src.data(), src.data() + 1, 5);
    // Source and destination overlap by four elements here. A plain ascending copy would read
    // values it had just overwritten and spread the leading 1 over the block.
    EXPECT_EQ(src, (std::vector<float>{1, 1, 2, 3, 4, 5}));
    MoveFloats(src.data() + 1, src.data(), 5);
    // Only five values move down, so the last 5 stays in place and appears twice.
    EXPECT_EQ(src, (std::vector<float>{1, 2, 3, 4, 5, 5}));

    FillFloats(0.5f, dst.data(), 3);
    // The 4, 5, 6 left from the earlier copy show that the fill stops at its count.
    EXPECT_EQ(dst, (std::vector<float>{0.5f, 0.5f, 0.5f, 4, 5, 6}));
    ZeroFloats(dst.data() + 3, 3);
    EXPECT_EQ(dst, (std::vector<float>{0.5f, 0.5f, 0.5f, 0, 0, 0}));

    std::vector<double> doubles(3, 7.0);
    FillDoubles(-1.0, doubles.data(), 2);
    EXPECT_EQ(doubles, (std::vector<double>{-1.0, -1.0, 7.0}));
    ZeroDoubles(doubles.data(), 3);
    EXPECT_EQ(doubles, (std::vector<double>(3, 0.0)));
    const std::vector<double> source = {1.5, 2.5};
    CopyDoubles(source.data(), doubles.data(), 2);
    EXPECT_EQ(doubles[1], 2.5);
}

TEST(SignalKit, CountZeroOrLessChangesNothing)
{
    // No value here is 0 or 9 and each is below the threshold of 100, so a routine that handled
    // even one element would nearly always leave a visible change.
    std::vector<float> block = {1, 2, 3};
    const std::vector<float> before = block;
    for (int32_t count : {0, -1})
    {
        CopyFloats(before.data(), block.data(), count);
        MoveFloats(before.data(), block.data(), count);
        FillFloats(9.0f, block.data(), count);
        ZeroFloats(block.data(), count);
        AddConstantInPlace(1.0f, block.data(), count);
        MultiplyByConstantInPlace(2.0f, block.data(), count);
        AddProduct(before.data(), before.data(), block.data(), count);
        SquareInPlace(block.data(), count);
        LowerThresholdInPlace(block.data(), count, 100.0f);
        EXPECT_EQ(Sum(block.data(), count), 0.0f);
        // Set again on each pass, so the -1 found below was written by this call and not left over
        // from the previous count.
        int32_t index = 5;
        // With nothing to search the result is 0 and the index is -1, which tells an empty block
        // apart from a real maximum of 0 at index 0.
        EXPECT_EQ(FindMaximum(block.data(), count, &index), 0.0f);
        EXPECT_EQ(index, -1);
    }
    EXPECT_EQ(block, before);
}

TEST(SignalKit, BlockArithmetic)
{
    // The inputs and the results below are small binary fractions, so float arithmetic is exact
    // and plain equality can be used.
    const std::vector<float> a = {1, -2, 3, 0.5f};
    const std::vector<float> b = {2, 2, -1, 4};
    std::vector<float> out(4);

    MultiplyByConstant(a.data(), 3.0f, out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{3, -6, 9, 1.5f}));
    AddConstantInPlace(1.0f, out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{4, -5, 10, 2.5f}));
    MultiplyByConstantInPlace(2.0f, out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{8, -10, 20, 5}));
    AddInPlace(a.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{9, -12, 23, 5.5f}));
    SubtractInPlace(a.data(), out.data(), 4);
    // Subtracting what was just added gives back the values from before AddInPlace.
    EXPECT_EQ(out, (std::vector<float>{8, -10, 20, 5}));
    Multiply(a.data(), b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{2, -4, -3, 2}));
    MultiplyInPlace(b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{4, -8, 3, 8}));
    AddProduct(a.data(), b.data(), out.data(), 4);
    // AddProduct accumulates into the output: {4, -8, 3, 8} plus the products {2, -4, -3, 2}.
    EXPECT_EQ(out, (std::vector<float>{6, -12, 0, 10}));
    Divide(a.data(), b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -1, -3, 0.125f}));
    Square(a.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1, 4, 9, 0.25f}));
    SquareRootInPlace(out.data(), 4);
    // The roots of the squares are the magnitudes: -2 became 4 and comes back as 2, not -2.
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 0.5f}));
    out = a;
    SquareInPlace(out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1, 4, 9, 0.25f}));
    out = a;
    AbsoluteInPlace(out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 0.5f}));

    std::vector<double> widened(4);
    FloatsToDoubles(a.data(), widened.data(), 4);
    EXPECT_EQ(widened, (std::vector<double>{1, -2, 3, 0.5}));
    // 0.1 has to round to the nearest float, while 1e300 lies far beyond the float range and
    // becomes infinity.
    const std::vector<double> precise = {0.1, 1e300};
    std::vector<float> narrowed(2);
    DoublesToFloats(precise.data(), narrowed.data(), 2);
    EXPECT_EQ(narrowed[0], 0.1f);
    EXPECT_TRUE(std::isinf(narrowed[1]));
}

TEST(SignalKit, MinimaMaximaAndThresholds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> a = {1, 5, -3, 2};
    const std::vector<float> b = {2, 4, -4, 2};
    std::vector<float> out(4);
    MinimumOf(a.data(), b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1, 4, -4, 2}));
    MaximumOf(a.data(), b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{2, 5, -3, 2}));
    out = a;
    MaximumInPlace(b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{2, 5, -3, 2}));
    out = a;
    LowerThresholdInPlace(out.data(), 4, 1.5f);
    // Only values below the limit are raised to it: 1 and -3 become 1.5, while 5 and 2 pass
    // through.
    EXPECT_EQ(out, (std::vector<float>{1.5f, 5, 1.5f, 2}));

    // The leading NaN catches a search seeded with the first element, since comparisons with NaN
    // are false. The repeated -7 and 9 check that the first position wins: 2 rather than 4, and 3
    // rather than 5.
    const std::vector<float> search = {nan, 3, -7, 9, -7, 9};
    int32_t index = -2;
    EXPECT_EQ(FindMinimum(search.data(), 6, &index), -7.0f);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FindMaximum(search.data(), 6, &index), 9.0f);
    EXPECT_EQ(index, 3);
}

TEST(SignalKit, ReductionsAccumulateInDouble)
{
    // A float accumulator would stay at 2^24 while the ones are added; the double one does not.
    std::vector<float> values(9, 1.0f);
    values[0] = 16777216.0f;
    // Above 2^24 floats are 2 apart, so 2^24 + 1 rounds back to 2^24. The exact total 2^24 + 8 is
    // a float again, so narrowing the double sum at the end loses nothing.
    EXPECT_EQ(Sum(values.data(), 9), 16777224.0f);
    const std::vector<float> a = {1, 2, 3}, b = {4, -5, 6};
    EXPECT_EQ(DotProduct(a.data(), b.data(), 3), 12.0f);
}

TEST(SignalKit, Transcendentals)
{
    const std::vector<float> values = {0.0f, 1.0f, 2.0f};
    std::vector<float> out(3);
    Exponential(values.data(), out.data(), 3);
    EXPECT_FLOAT_EQ(out[1], std::exp(1.0f));
    // Source and destination are the same block, and the logarithm has to undo the exponential to
    // within the tolerance.
    NaturalLogarithm(out.data(), out.data(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], values[i], 1e-6f);
    PowerByConstant(values.data(), 3.0f, out.data(), 3);
    EXPECT_EQ(out[2], 8.0f);

    const std::vector<double> angles = {0.0, std::numbers::pi / 2};
    std::vector<double> sine(2), cosine(2);
    SineCosine(angles.data(), sine.data(), cosine.data(), 2);
    EXPECT_DOUBLE_EQ(sine[1], 1.0);
    EXPECT_DOUBLE_EQ(cosine[0], 1.0);
    // The double nearest to pi / 2 is not exactly pi / 2, so its cosine is a tiny nonzero number
    // and needs a tolerance.
    EXPECT_NEAR(cosine[1], 0.0, 1e-15);
}

TEST(SignalKit, FloatSinesFollowTheExactValues)
{
    // Angles over several turns, both signs, and a run long enough for any vector body and tail.
    std::vector<float> angles;
    for (int32_t i = -600; i <= 600; ++i)
        angles.push_back(static_cast<float>(i) * 0.0371f);
    // 1201 angles reach about 22.3 radians either way, and 1201 is odd, so vectors of two or more
    // lanes in a power of two leave a tail.
    const int32_t n = static_cast<int32_t>(angles.size());
    std::vector<float> sine(angles.size()), cosine(angles.size()), alone(angles.size());
    Sine(angles.data(), alone.data(), n);
    SineCosine(angles.data(), sine.data(), cosine.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        // The reference starts from the float angle widened to double, so rounding in the angle
        // itself does not count as an error of the routine.
        const double x = angles[i];
        ASSERT_NEAR(alone[i], std::sin(x), 2e-7) << x;
        ASSERT_NEAR(sine[i], std::sin(x), 2e-7) << x;
        ASSERT_NEAR(cosine[i], std::cos(x), 2e-7) << x;
    }
    // In place.
    Sine(angles.data(), angles.data(), n);
    EXPECT_EQ(angles, alone);
}

// Reads stay inside the range whatever its alignment: the first and last cache lines are only
// partly the range's (the sanitizer build fails on a byte read outside the allocation).
TEST(SignalKit, TouchReadsOnlyTheRangeAndChangesNothing)
{
    struct Case
    {
        size_t offset;
        size_t bytes;
    };
    // The sizes lie around 64 bytes and around larger multiples, and the offsets move the start of
    // the range within its block.
    const Case cases[] = {{0, 1}, {0, 63}, {0, 64}, {0, 65}, {1, 1}, {3, 130}, {17, 200}, {63, 2}, {0, 4096}, {5, 4091}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.bytes);
        // Exactly the range on the heap, so that a byte before or after it is outside the block.
        std::vector<unsigned char> block(c.offset + c.bytes);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);
        const std::vector<unsigned char> before = block;
        TouchBytes(block.data() + c.offset, c.bytes);
        EXPECT_EQ(block, before);
    }
    // A null pointer is accepted even with a nonzero count.
    TouchBytes(nullptr, 100);
    // The array form over exactly its elements (any type with Data() and Count()).
    struct Floats
    {
        std::vector<float> values;
        const float* Data() const noexcept { return values.data(); }
        int32_t Count() const noexcept { return int32_t(values.size()); }
    };
    const Floats three{std::vector<float>(3, 1.0f)};
    TouchBytes(three.Data(), 0);
    TouchElements(three);
    EXPECT_EQ(three.values, std::vector<float>(3, 1.0f));
    // An empty vector may hand out a null pointer, so the array form has to cope with that and a
    // count of 0.
    TouchElements(Floats{});
}

TEST(SignalKit, AlignedAllocation)
{
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{100}, size_t{4096}})
    {
        void* block = AllocateAligned(bytes);
        // A request for zero bytes also yields a real block that has to be freed.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kSignalAlignment, 0u);
        FreeAligned(block);
    }
    FreeAligned(nullptr);
    // Rounding this size up or adding room for the alignment would wrap around to a small number.
    // The request has to fail rather than return a block that is too short.
    EXPECT_EQ(AllocateAligned(SIZE_MAX - 3), nullptr);
}

TEST(SignalKit, DenormalSwitchesFlushTinyResults)
{
    // The mode outlives this test, so it is saved here and restored in the last line. The checks
    // between are EXPECT, which carry on after a failure and so still reach the restore.
    const bool before = GetFlushDenormalsToZero();
    // Volatile keeps the compiler from working out the product in advance, so the multiplication
    // runs under the current mode. FLT_MIN is the smallest normal float, which makes half of it
    // denormal.
    volatile float tiny = FLT_MIN;
    SetFlushDenormalsToZero(false);
    EXPECT_FALSE(GetFlushDenormalsToZero());
    EXPECT_GT(tiny * 0.5f, 0.0f);
    SetFlushDenormalsToZero(true);
    EXPECT_TRUE(GetFlushDenormalsToZero());
    EXPECT_EQ(tiny * 0.5f, 0.0f);
    SetFlushDenormalsToZero(before);
}

} // namespace
} // namespace corvale::platform
