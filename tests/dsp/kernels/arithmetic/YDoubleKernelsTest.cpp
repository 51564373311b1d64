/*
 * Checks the double-precision vector kernels at the instruction-set level under test against
 * scalar references, and pins small worked examples. The tests that run over ForEachShape fill
 * NaN-guarded buffers from fixed seeds, work out the expected values, call the kernel body, then
 * compare the results and inspect the guards. Expected values have to be ready before an in-place
 * run, because that run overwrites its input. Comparison is bit for bit unless a tolerance vector
 * is supplied. The last test leaves the level parameter aside and calls the entries directly to
 * check how they bind to a body.
 */
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace corvale::test
{
namespace double_kernels_test
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// A double buffer of count values inside NaN guards, 64-byte aligned (offset 0) or a few values
// past that (unaligned).
class GuardedDoubles
{
public:
    // Sixteen doubles are 128 bytes, twice a 64-byte vector, so a body that runs one whole vector
    // past either end still lands in the guard and not outside the allocation.
    static constexpr int32_t kGuard = 16;

    // The 8 spare values pay for alignment, which moves the start by at most 7. With count 5 and
    // offset 1 the storage holds 46 values, and at least 17 guards remain behind the data. A
    // negative count is treated as 0.
    GuardedDoubles(int32_t count, int32_t offset)
        : storage(static_cast<size_t>(count > 0 ? count : 0) + offset + 2 * kGuard + 8, kNaN),
          size(count > 0 ? count : 0)
    {
        const auto address = reinterpret_cast<uintptr_t>(storage.data() + kGuard);
        // Rounds the address behind the front guard up to a multiple of 64: an address 16 bytes
        // past one needs 48 more, so 6 doubles are skipped. The outer % 64 keeps an aligned
        // address from skipping 8. The offset is added last, to misalign on purpose.
        start = static_cast<size_t>(kGuard) + ((64 - address % 64) % 64) / sizeof(double) + offset;
    }

    double* data() { return storage.data() + start; }
    double& operator[](int32_t i) { return data()[i]; }

    GuardedDoubles& Random(uint32_t seed, double low = -3.0, double high = 3.0)
    {
        // The generator is created afresh from the seed, so a failing run repeats with the same
        // values.
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> distribution(low, high);
        for (int32_t i = 0; i < size; ++i)
            data()[i] = distribution(generator);
        return *this;
    }

    // Copies out the values between the guards, a snapshot that later kernel calls cannot change.
    std::vector<double> Values() const
    {
        return std::vector<double>(storage.begin() + start, storage.begin() + start + size);
    }

    bool GuardsIntact() const
    {
        for (size_t i = 0; i < storage.size(); ++i)
        {
            // The kernel's own range is skipped because NaN is a legal input and result there;
            // outside it, a value that is no longer NaN shows a stray write.
            if (i >= start && i < start + static_cast<size_t>(size))
                continue;
            if (!std::isnan(storage[i]))
                return false;
        }
        return true;
    }

private:
    std::vector<double> storage;
    size_t start = 0;
    int32_t size = 0;
};

// Comparing bytes separates 0.0 from -0.0, which == does not, and lets a NaN equal a NaN of the
// same sign and payload, which == never does.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bit for bit when tolerance is 0, otherwise within tolerance[i] (NaN matches NaN).
void ExpectDoubles(const double* got, const std::vector<double>& want,
                   const std::vector<double>& tolerance = {})
{
    // The length comes from want, so an empty want passes without reading got. A failing ASSERT
    // leaves only this helper; the calling test carries on.
    for (size_t i = 0; i < want.size(); ++i)
    {
        if (tolerance.empty())
        {
            ASSERT_TRUE(SameBits(got[i], want[i]))
                << "value " << i << ": got " << got[i] << ", want " << want[i];
        }
        else if (!(std::isnan(got[i]) && std::isnan(want[i])))
        {
            // Reached when at most one side is NaN. With exactly one, the difference is NaN and
            // the assertion fails.
            ASSERT_NEAR(got[i], want[i], tolerance[i]) << "value " << i;
        }
    }
}

class DoubleKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(DoubleKernels);

// One elementwise kernel of the form (dst, src, count) beside its reference; fused marks the
// kernels whose AVX bodies round a multiply-add once.
struct ElementwiseCase
{
    const char* name;
    std::function<void(int32_t level, double* dst, const double* src, int32_t count)> run;
    // Has to round in the same order as the body where bits are compared: (x * x) * (x * x) can
    // differ in the last bit from ((x * x) * x) * x, which rounds once more.
    std::function<double(double)> reference;
    bool fused;
};

TEST_P(DoubleKernels, ElementwiseKernelsMatchReferenceInAndOutOfPlace)
{
    const int32_t level = GetParam().level;
    // The lambdas bring kernels with extra bounds, scales or offsets to one signature. The
    // constants in a kernel call must equal those in the reference next to it.
    const ElementwiseCase cases[] = {
        {"ClampDouble",
         [](int32_t l, double* d, const double* s, int32_t n) {
             YVectorKernels::ClampDouble.BodyForLevel(l)(d, s, n, -1.0, 1.5);
         },
         [](double x) { return std::max(std::min(x, 1.5), -1.0); }, false},
        {"OffsetThenScaleDouble",
         [](int32_t l, double* d, const double* s, int32_t n) {
             YVectorKernels::OffsetThenScaleDouble.BodyForLevel(l)(d, s, n, 1.0, 0.5);
         },
         [](double x) { return (x + 1.0) * 0.5; }, false},
        {"ScaleThenOffsetDouble",
         [](int32_t l, double* d, const double* s, int32_t n) {
             YVectorKernels::ScaleThenOffsetDouble.BodyForLevel(l)(d, s, n, 0.3, -0.7);
         },
         [](double x) { return x * 0.3 + -0.7; }, true},
        {"CubeDouble",
         [](int32_t l, double* d, const double* s, int32_t n) {
             YVectorKernels::CubeDouble.BodyForLevel(l)(d, s, n);
         },
         [](double x) { return (x * x) * x; }, false},
        {"FourthPowerDouble",
         [](int32_t l, double* d, const double* s, int32_t n) {
             YVectorKernels::FourthPowerDouble.BodyForLevel(l)(d, s, n);
         },
         [](double x) { return (x * x) * (x * x); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only ScaleThenOffsetDouble can be inexact here: a fused body rounds x * 0.3 - 0.7 once,
        // the reference twice.
        const bool exact = !(c.fused && Fused());
        ForEachShape([&](int32_t count, int32_t offset) {
            // The destination sits one value further along than the source, so the two differ in
            // alignment even when the source starts on a 64-byte boundary.
            GuardedDoubles src(count, offset), dst(count, offset + 1);
            src.Random(11);
            std::vector<double> want(count), tolerance;
            for (int32_t i = 0; i < count; ++i)
            {
                want[i] = c.reference(src[i]);
                // The allowance follows the sizes of the two terms, not their sum. Near x = 2.33
                // the terms almost cancel while the rounding error stays that of a term near 0.7.
                // For x = 2 the allowance is 4 * epsilon * 1.3.
                if (!exact)
                    tolerance.push_back(4.0 * kEpsilon * (std::fabs(src[i] * 0.3) + 0.7));
            }
            c.run(level, dst.data(), src.data(), count);
            ExpectDoubles(dst.data(), want, tolerance);
            // The in-place run comes last because it replaces the source that the first run reads.
            c.run(level, src.data(), src.data(), count);
            ExpectDoubles(src.data(), want, tolerance);
            EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
        });
    }
}

TEST_P(DoubleKernels, NegateFlipsEverySignBit)
{
    const auto body = Body(YVectorKernels::NegateInPlaceDouble);
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedDoubles buffer(count, offset);
        buffer.Random(12);
        if (count > 2)
        {
            // Random values will hardly include a zero or a NaN, so both are planted; negation has
            // to flip their signs too.
            buffer[0] = 0.0;
            buffer[1] = -2.5;
            buffer[2] = -kNaN;
        }
        // The expected sign is set without arithmetic: -2.5 has its sign bit set and becomes 2.5,
        // while 0.0 becomes -0.0.
        std::vector<double> want = buffer.Values();
        for (double& value : want)
            value = std::copysign(value, std::signbit(value) ? 1.0 : -1.0);
        body(buffer.data(), count);
        ExpectDoubles(buffer.data(), want);
        EXPECT_TRUE(buffer.GuardsIntact());
    });
    double values[2] = {0.0, -2.5};
    body(values, 2);
    // -0.0 == 0.0 holds, so the sign bit needs a check of its own.
    EXPECT_TRUE(std::signbit(values[0]) && values[0] == 0.0);
    EXPECT_EQ(values[1], 2.5);
}

TEST_P(DoubleKernels, FillRampMatchesReferenceAndReturnsNextValue)
{
    const auto body = Body(YVectorKernels::FillRampDouble);
    const double start = -1.25, step = 0.0371;
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedDoubles dst(count, offset);
        std::vector<double> want(count), tolerance(count);
        for (int32_t i = 0; i < count; ++i)
        {
            want[i] = start + i * step;
            // Within a pass the lanes accumulate additions; the bound covers the 65 values.
            tolerance[i] = 64.0 * kEpsilon * (std::fabs(start) + count * std::fabs(step));
        }
        // The kernel returns the value that would follow the last one: 10 values from -1.25 in
        // steps of 0.0371 give about -0.879.
        const double next = body(dst.data(), count, start, step);
        ExpectDoubles(dst.data(), want, tolerance);
        EXPECT_NEAR(next, start + count * step,
                    64.0 * kEpsilon * (std::fabs(start) + count * std::fabs(step)));
        EXPECT_TRUE(dst.GuardsIntact());
    });

    double five[5];
    // Halves are exact in binary, so equality is required: 1.0 + 5 * 0.5 = 3.5 is returned after
    // 1.0 to 3.0 are written.
    EXPECT_EQ(body(five, 5, 1.0, 0.5), 3.5);
    EXPECT_EQ(five[0], 1.0);
    EXPECT_EQ(five[1], 1.5);
    EXPECT_EQ(five[2], 2.0);
    EXPECT_EQ(five[3], 2.5);
    EXPECT_EQ(five[4], 3.0);

    double sixteen[16];
    EXPECT_EQ(body(sixteen, 16, 0.0, 1.0), 16.0);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(sixteen[i], i);

    // A ramp continued with the returned value matches one call over both blocks.
    double whole[128], split[128];
    const double end = body(whole, 128, 0.3, 0.01);
    const double middle = body(split, 100, 0.3, 0.01);
    // middle is about 1.3, the value for index 100, and both ends are about 1.58. The two paths
    // may round differently on the way, hence 1e-13 and not equality.
    const double splitEnd = body(split + 100, 28, middle, 0.01);
    EXPECT_NEAR(splitEnd, end, 1e-13);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_NEAR(split[i], whole[i], 1e-13) << i;

    // With no values to write the start comes back unchanged, and five[0] still holds the 1.0 from
    // the first call.
    EXPECT_EQ(body(five, 0, 7.0, 1.0), 7.0);
    EXPECT_EQ(body(five, -3, 7.0, 1.0), 7.0);
    EXPECT_EQ(five[0], 1.0);
}

TEST_P(DoubleKernels, ClampSendsNaNToLowAndLowWinsOverHigh)
{
    const auto body = Body(YVectorKernels::ClampDouble);
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedDoubles src(count, offset), dst(count, offset);
        src.Random(13);
        // Plants a NaN in every third place with alternating sign: positive at index 0, negative
        // at 3, positive at 6. The sign must not affect the clamp.
        for (int32_t i = 0; i < count; i += 3)
            src[i] = i % 2 == 0 ? kNaN : -kNaN;
        // The expectation starts out as the low bound, so the loop below has to fill in only the
        // places that are not NaN.
        std::vector<double> low(count, 0.0), inverted(count, 2.0);
        for (int32_t i = 0; i < count; ++i)
            if (!std::isnan(src[i]))
                low[i] = std::max(std::min(src[i], 1.0), 0.0);
        body(dst.data(), src.data(), count, 0.0, 1.0);
        ExpectDoubles(dst.data(), low);
        // Low above high: every value, NaN included, becomes low.
        body(dst.data(), src.data(), count, 2.0, 1.0);
        // Taking the minimum first and the maximum second makes low win: min(0.25, 1.0) = 0.25,
        // then max(0.25, 2.0) = 2.0.
        ExpectDoubles(dst.data(), inverted);
        EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
    });

    const double values[3] = {-0.5, 0.25, 7.0};
    double out[3];
    body(out, values, 3, 0.0, 1.0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.25);
    EXPECT_EQ(out[2], 1.0);
}

TEST_P(DoubleKernels, AffineWorkedExamples)
{
    const double in[3] = {-1.0, 0.0, 1.0};
    double out[3];
    // The offset precedes the scale in the arguments and is applied first: (-1 + 1) * 0.5 = 0 and
    // (1 + 1) * 0.5 = 1.
    Body(YVectorKernels::OffsetThenScaleDouble)(out, in, 3, 1.0, 0.5);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.5);
    EXPECT_EQ(out[2], 1.0);
    const double unit[2] = {0.0, 1.0};
    // Here the scale precedes the offset: 1 * 90 + 10 = 100. Product and sum are exact, so a fused
    // body gives the same result.
    Body(YVectorKernels::ScaleThenOffsetDouble)(out, unit, 2, 90.0, 10.0);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 100.0);
    const double minusTwo = -2.0;
    Body(YVectorKernels::CubeDouble)(out, &minusTwo, 1);
    EXPECT_EQ(out[0], -8.0);
    Body(YVectorKernels::FourthPowerDouble)(out, &minusTwo, 1);
    EXPECT_EQ(out[0], 16.0);
}

TEST_P(DoubleKernels, PairKernelsMatchReferenceInAndOutOfPlace)
{
    const auto normalize = Body(YVectorKernels::Normalize2DDouble);
    const auto rotate = Body(YVectorKernels::Rotate90Double);
    ForEachShape([&](int32_t pairs, int32_t offset) {
        // These kernels count pairs, not values, so the buffers hold twice as many doubles.
        GuardedDoubles src(2 * pairs, offset), dst(2 * pairs, offset + 1);
        src.Random(14);
        if (pairs > 3)
        {
            src[0] = src[1] = 0.0; // stays (0, 0)
            src[2] = 1e-6;         // below the floor: scaled by 1e5
            src[3] = 0.0;
            src[4] = kNaN; // a NaN length takes the floor
        }
        std::vector<double> normalized(2 * pairs), tolerance(2 * pairs), rotated(2 * pairs);
        for (int32_t k = 0; k < pairs; ++k)
        {
            const double x = src[2 * k], y = src[2 * k + 1];
            const double m = x * x + y * y;
            // Written as m > 1e-10 so that a NaN m fails the test and takes the floor; std::max(m,
            // 1e-10) would pass the NaN on. The floor limits s to about 1e5, so (1e-6, 0) becomes
            // (0.1, 0).
            const double s = 1.0 / std::sqrt(m > 1e-10 ? m : 1e-10);
            normalized[2 * k] = x * s;
            normalized[2 * k + 1] = y * s;
            double magnitude = 0.0;
            // A NaN member counts as 0. Otherwise the sum would be NaN, std::max would fall back
            // to 1.0, and the bound would be far too tight for the partner: y = 2 beside a NaN is
            // scaled to 2e5.
            for (double member : {x, y})
                magnitude += std::isnan(member) ? 0.0 : std::fabs(member) * s;
            // Both members share one tolerance, so it still fits after the rotation swaps their
            // places.
            tolerance[2 * k] = tolerance[2 * k + 1] = 4.0 * kEpsilon * std::max(1.0, magnitude);
            // A quarter turn takes (1, 0) to (-0, 1). The zero becomes negative, which the bitwise
            // comparison checks.
            rotated[2 * k] = -y;
            rotated[2 * k + 1] = x;
        }
        normalize(dst.data(), src.data(), pairs);
        ExpectDoubles(dst.data(), normalized, tolerance);
        rotate(dst.data(), src.data(), pairs);
        ExpectDoubles(dst.data(), rotated);
        // dst holds the rotated pairs at this point, so this normalises them in place. src may be
        // overwritten next because the expected arrays are already built.
        normalize(dst.data(), dst.data(), pairs);
        rotate(src.data(), src.data(), pairs);
        ExpectDoubles(src.data(), rotated);
        for (int32_t k = 0; k < pairs; ++k)
        {
            // Normalising the rotated pairs in place gives the rotated normalised pairs.
            const double x = normalized[2 * k], y = normalized[2 * k + 1];
            normalized[2 * k] = -y;
            normalized[2 * k + 1] = x;
        }
        ExpectDoubles(dst.data(), normalized, tolerance);
        EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
    });
}

TEST_P(DoubleKernels, PairWorkedExamples)
{
    const double in[6] = {3.0, 4.0, 1e-6, 0.0, 0.0, 0.0};
    double out[6];
    // The first pair has length 5 and gives 3/5 and 4/5. The zero pair stays zero, since the floor
    // prevents a division by 0.
    Body(YVectorKernels::Normalize2DDouble)(out, in, 3);
    EXPECT_DOUBLE_EQ(out[0], 0.6);
    EXPECT_DOUBLE_EQ(out[1], 0.8);
    EXPECT_DOUBLE_EQ(out[2], 0.1);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_TRUE(out[4] == 0.0 && out[5] == 0.0);

    const double axes[4] = {1.0, 0.0, 0.0, 1.0};
    Body(YVectorKernels::Rotate90Double)(out, axes, 2);
    EXPECT_TRUE(out[0] == 0.0 && std::signbit(out[0]));
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], -1.0);
    EXPECT_EQ(out[3], 0.0);
}

TEST_P(DoubleKernels, SwapExchangesBuffersAndHalvesOfOne)
{
    const auto body = Body(YVectorKernels::SwapDouble);
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedDoubles a(count, offset), b(count, offset + 1), joined(2 * count, offset);
        a.Random(15);
        b.Random(16);
        joined.Random(17);
        // Taken before the call and crosswise: a must end up with what b held.
        const auto wantA = b.Values(), wantB = a.Values();
        body(a.data(), b.data(), count);
        ExpectDoubles(a.data(), wantA);
        ExpectDoubles(b.data(), wantB);

        auto halves = joined.Values();
        // Rotating by count exchanges the halves: {1, 2, 3, 4} with count 2 becomes {3, 4, 1, 2}.
        // The halves touch, so a write beyond the first one corrupts the second.
        std::rotate(halves.begin(), halves.begin() + count, halves.end());
        body(joined.data(), joined.data() + count, count);
        ExpectDoubles(joined.data(), halves);
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && joined.GuardsIntact());
    });
}

TEST_P(DoubleKernels, CountZeroOrLessWritesNothing)
{
    double a[4] = {1.0, 2.0, 3.0, 4.0};
    double b[4] = {5.0, 6.0, 7.0, 8.0};
    for (int32_t count : {0, -3})
    {
        Body(YVectorKernels::NegateInPlaceDouble)(a, count);
        EXPECT_EQ(Body(YVectorKernels::FillRampDouble)(a, count, 9.0, 1.0), 9.0);
        Body(YVectorKernels::ClampDouble)(a, b, count, 0.0, 1.0);
        Body(YVectorKernels::OffsetThenScaleDouble)(a, b, count, 1.0, 2.0);
        Body(YVectorKernels::ScaleThenOffsetDouble)(a, b, count, 1.0, 2.0);
        Body(YVectorKernels::Normalize2DDouble)(a, b, count);
        Body(YVectorKernels::Rotate90Double)(a, b, count);
        Body(YVectorKernels::CubeDouble)(a, b, count);
        Body(YVectorKernels::FourthPowerDouble)(a, b, count);
        Body(YVectorKernels::SwapDouble)(a, b, count);
    }
    // b is checked as well, because SwapDouble has it as a destination.
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a[i], i + 1.0);
        EXPECT_EQ(b[i], i + 5.0);
    }
}

// Each entry starts at its dispatcher and binds at its first call to the body of the processor's
// level; the call through the dispatcher already gives the body's result.
TEST(DoubleKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    // Binding follows the processor's own level, so this test takes no level parameter.
    const int32_t level = GetInstructionSetLevel();
    // Held by reference, so that the reset and the call act on the entry itself and not on a copy.
    auto& entry = YVectorKernels::FillRampDouble;
    // An earlier call in the same process may already have bound the entry, and the IsBound check
    // below would then fail.
    entry.ResetForTesting();
    EXPECT_FALSE(entry.IsBound());
    double ramp[3];
    EXPECT_EQ(entry(ramp, 3, 1.0, 2.0), 7.0);
    EXPECT_TRUE(entry.IsBound());
    EXPECT_EQ(entry.Get(), entry.BodyForLevel(level));

    double values[2] = {1.0, -1.0};
    // These calls matter for the binding they cause; the numbers they leave are not checked. The
    // counts fit two values: one pair for the pair kernels, one value on each side for the swap.
    YVectorKernels::NegateInPlaceDouble(values, 2);
    YVectorKernels::ClampDouble(values, values, 2, 0.0, 1.0);
    YVectorKernels::OffsetThenScaleDouble(values, values, 2, 0.0, 1.0);
    YVectorKernels::ScaleThenOffsetDouble(values, values, 2, 1.0, 0.0);
    YVectorKernels::Normalize2DDouble(values, values, 1);
    YVectorKernels::Rotate90Double(values, values, 1);
    YVectorKernels::CubeDouble(values, values, 2);
    YVectorKernels::FourthPowerDouble(values, values, 2);
    YVectorKernels::SwapDouble(values, values + 1, 1);
    EXPECT_EQ(YVectorKernels::NegateInPlaceDouble.Get(),
              YVectorKernels::NegateInPlaceDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::ClampDouble.Get(), YVectorKernels::ClampDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::OffsetThenScaleDouble.Get(),
              YVectorKernels::OffsetThenScaleDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::ScaleThenOffsetDouble.Get(),
              YVectorKernels::ScaleThenOffsetDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::Normalize2DDouble.Get(), YVectorKernels::Normalize2DDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::Rotate90Double.Get(), YVectorKernels::Rotate90Double.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::CubeDouble.Get(), YVectorKernels::CubeDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::FourthPowerDouble.Get(), YVectorKernels::FourthPowerDouble.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::SwapDouble.Get(), YVectorKernels::SwapDouble.BodyForLevel(level));
}

} // namespace
} // namespace double_kernels_test
} // namespace corvale::test
