#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <algorithm>
#include <cmath>

namespace corvale::test
{
namespace
{

class BufferKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(BufferKernels);

TEST_P(BufferKernels, SwapExchangesEveryValue)
{
    const auto body = Body(YVectorKernels::Swap);
    ForEachShape([&](int32_t count, int32_t offset) {
        GuardedBuffer a(count, offset), b(count, offset + 1), joined(2 * count, offset);
        a.Random(41);
        b.Random(42);
        joined.Random(43);
        const auto wantA = b.Values(), wantB = a.Values();
        body(a.data(), b.data(), count);
        ExpectMatches(a.data(), wantA, true);
        ExpectMatches(b.data(), wantB, true);
        // The same block twice stays as it is; the two halves of one block exchange.
        body(a.data(), a.data(), count);
        ExpectMatches(a.data(), wantA, true);
        auto halves = joined.Values();
        std::rotate(halves.begin(), halves.begin() + count, halves.end());
        body(joined.data(), joined.data() + count, count);
        ExpectMatches(joined.data(), halves, true);
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && joined.GuardsIntact());
    });
}

TEST_P(BufferKernels, MatrixProductMatchesReference)
{
    const auto body = Body(YVectorKernels::MultiplySquareMatrices);
    for (int32_t n = 0; n <= 40; ++n)
    {
        for (int32_t offset : {0, 1})
        {
            SCOPED_TRACE("n " + std::to_string(n) + (offset != 0 ? ", unaligned" : ", aligned"));
            GuardedBuffer a(n * n, offset), b(n * n, offset + 2), dst(n * n, offset + 1);
            a.Random(44);
            b.Random(45);
            std::vector<float> want(n * n), scale(n * n);
            for (int32_t i = 0; i < n; ++i)
            {
                for (int32_t j = 0; j < n; ++j)
                {
                    double sum = 0.0, magnitude = 0.0;
                    for (int32_t k = 0; k < n; ++k)
                    {
                        sum += static_cast<double>(a[i * n + k]) * b[k * n + j];
                        magnitude += std::fabs(static_cast<double>(a[i * n + k]) * b[k * n + j]);
                    }
                    want[i * n + j] = static_cast<float>(sum);
                    // A float sum of n products: within n epsilons of the magnitudes.
                    scale[i * n + j] = static_cast<float>(0.5 * (n + 1) * magnitude);
                }
            }
            body(dst.data(), a.data(), b.data(), n);
            ExpectMatches(dst.data(), want, false, scale);
            EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact() && dst.GuardsIntact());
        }
    }
}

TEST_P(BufferKernels, MatrixProductWorkedExamples)
{
    const auto body = Body(YVectorKernels::MultiplySquareMatrices);
    const float a1 = 3.0f, b1 = -2.5f;
    float d1 = 0.0f;
    body(&d1, &a1, &b1, 1);
    EXPECT_EQ(d1, -7.5f);

    // Times the identity the left matrix comes back exactly.
    for (int32_t n : {3, 9, 17, 33})
    {
        GuardedBuffer a(n * n, 1), identity(n * n, 0), dst(n * n, 2);
        a.Random(46);
        for (int32_t i = 0; i < n * n; ++i)
            identity[i] = i % (n + 1) == 0 ? 1.0f : 0.0f;
        body(dst.data(), a.data(), identity.data(), n);
        ExpectMatches(dst.data(), a.Values(), true);
    }
}

// Output i: the sum over the window [i - w/2, i + (w+1)/2 - 1] clipped to the block, over w.
std::vector<float> ReferenceAverage(const GuardedBuffer& src, int32_t window, bool clampAtZero)
{
    const int32_t count = src.count();
    const int32_t half = window / 2, ahead = (window + 1) / 2;
    std::vector<float> out(count);
    for (int32_t i = 0; i < count; ++i)
    {
        double sum = 0.0;
        for (int32_t j = std::max(0, i - half); j <= std::min(count - 1, i + ahead - 1); ++j)
            sum += src.data()[j];
        out[i] = static_cast<float>(sum) * static_cast<float>(1.0 / window);
        if (clampAtZero && out[i] < 0.0f)
            out[i] = 0.0f;
    }
    return out;
}

TEST_P(BufferKernels, CenteredMovingAverageMatchesReference)
{
    const auto body = Body(YVectorKernels::CenteredMovingAverage);
    for (int32_t window : {1, 2, 3, 4, 5, 8, 17, 64, 100})
    {
        for (bool clampAtZero : {false, true})
        {
            SCOPED_TRACE("window " + std::to_string(window) + (clampAtZero ? ", clamped" : ""));
            ForEachShape([&](int32_t count, int32_t offset) {
                GuardedBuffer src(count, offset), dst(count, offset + 1);
                src.Random(47);
                const auto want = ReferenceAverage(src, window, clampAtZero);
                std::vector<float> scale(count);
                for (int32_t i = 0; i < count; ++i)
                    scale[i] = 8.0f * static_cast<float>(std::min(window, count)) /
                               static_cast<float>(window) * 2.0f;
                body(dst.data(), src.data(), count, window, clampAtZero);
                ExpectMatches(dst.data(), want, false, scale);
                if (clampAtZero)
                {
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_GE(dst[i], 0.0f);
                }
                EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
            });
        }
    }
}

TEST_P(BufferKernels, CenteredMovingAverageWorkedExamples)
{
    const auto body = Body(YVectorKernels::CenteredMovingAverage);
    const float four[4] = {3, 6, 9, 12};
    float out[5];
    body(out, four, 4, 3, false);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    EXPECT_FLOAT_EQ(out[2], 9.0f);
    EXPECT_FLOAT_EQ(out[3], 7.0f);

    const float five[5] = {4, 8, 12, 16, 20};
    body(out, five, 5, 4, false);
    const float want[5] = {3, 6, 10, 14, 12};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;

    // A window longer than the block covers all of it everywhere.
    const float three[3] = {1, 2, 3};
    body(out, three, 3, 7, false);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(out[i], 6.0f / 7.0f) << i;

    // The clamp turns negative averages into 0 and keeps positive ones.
    const float mixed[4] = {-4, -2, 2, 8};
    body(out, mixed, 4, 1, true);
    EXPECT_TRUE(out[0] == 0.0f && out[1] == 0.0f && out[2] == 2.0f && out[3] == 8.0f);
    body(out, mixed, 4, 1, false);
    EXPECT_TRUE(out[0] == -4.0f && out[1] == -2.0f);

    // A window below 1 reads nothing outside the block: it averages like a window of 1.
    for (int32_t window : {0, -3})
    {
        body(out, mixed, 4, window, false);
        EXPECT_TRUE(out[0] == -4.0f && out[1] == -2.0f && out[2] == 2.0f && out[3] == 8.0f) << window;
    }
}

// Long blocks against the running sum taken one sample at a time (float(sum) / w, then the
// clamp): the sums kept side by side in vectors drift from it by no more than float rounding,
// however many samples the window slides over.
TEST_P(BufferKernels, CenteredMovingAverageOfLongBlocksStaysWithOneRunningSum)
{
    const auto body = Body(YVectorKernels::CenteredMovingAverage);
    for (int32_t count : {203, 4099})
    {
        for (int32_t window : {2, 9, 64, 1001})
        {
            SCOPED_TRACE("count " + std::to_string(count) + ", window " + std::to_string(window));
            GuardedBuffer src(count, 1), dst(count, 0);
            src.Random(49);
            const int32_t half = window / 2, ahead = (window + 1) / 2;
            const float scale = static_cast<float>(1.0 / window);
            std::vector<float> want(count);
            double sum = 0.0;
            for (int32_t j = 0; j < std::min(ahead, count); ++j)
                sum += src[j];
            for (int32_t i = 0; i < count; ++i)
            {
                want[i] = static_cast<float>(sum) * scale;
                if (i + ahead < count)
                    sum += static_cast<double>(src[i + ahead]);
                if (i - half >= 0)
                    sum -= static_cast<double>(src[i - half]);
            }
            body(dst.data(), src.data(), count, window, false);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_NEAR(dst[i], want[i], 1e-6f) << i;
            body(dst.data(), src.data(), count, window, true);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_NEAR(dst[i], std::max(want[i], 0.0f), 1e-6f) << i;
            EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
        }
    }
}

// The clamp lets a NaN through, as a test of x < 0 would: the bad sample shows instead of
// passing for silence.
TEST_P(BufferKernels, CenteredMovingAverageClampKeepsNaN)
{
    const auto body = Body(YVectorKernels::CenteredMovingAverage);
    std::vector<float> src(40, 0.0f), out(40, 1.0f);
    src[20] = std::nanf("");
    body(out.data(), src.data(), 40, 3, true);
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    for (int32_t i = 19; i < 40; ++i)
        EXPECT_TRUE(std::isnan(out[i])) << i;
}

// One multiplication in double per sample: every level gives the reference bit for bit.
TEST_P(BufferKernels, GeometricRampMatchesReferenceExactly)
{
    const auto body = Body(YVectorKernels::MultiplyGeometricRamp);
    for (double ratio : {0.5, 1.0, 0.9987, 1.013})
    {
        ForEachShape([&](int32_t count, int32_t offset) {
            GuardedBuffer src(count, offset), dst(count, offset + 1);
            src.Random(48);
            std::vector<float> want(count);
            double power = 1.0;
            for (int32_t i = 0; i < count; ++i)
            {
                want[i] = static_cast<float>(static_cast<double>(src[i]) * power);
                power *= ratio;
            }
            body(dst.data(), src.data(), count, ratio);
            ExpectMatches(dst.data(), want, true);
            body(src.data(), src.data(), count, ratio);
            ExpectMatches(src.data(), want, true);
            EXPECT_TRUE(src.GuardsIntact() && dst.GuardsIntact());
        });
    }
    const float ones[4] = {1, 1, 1, 1};
    float out[4];
    body(out, ones, 4, 0.5);
    EXPECT_TRUE(out[0] == 1.0f && out[1] == 0.5f && out[2] == 0.25f && out[3] == 0.125f);
}

TEST_P(BufferKernels, CountZeroOrLessTouchesNothing)
{
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    for (int32_t count : {0, -1, -5})
    {
        Body(YVectorKernels::Swap)(a, b, count);
        Body(YVectorKernels::MultiplySquareMatrices)(a, b, b, count);
        Body(YVectorKernels::CenteredMovingAverage)(a, b, count, 3, true);
        Body(YVectorKernels::MultiplyGeometricRamp)(a, b, count, 0.5);
    }
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(a[i] == i + 1.0f && b[i] == i + 5.0f);
}

TEST(BufferKernelEntries, BindAtFirstCallToTheProcessorsBody)
{
    const int32_t level = GetInstructionSetLevel();
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4];
    YVectorKernels::Swap.ResetForTesting();
    YVectorKernels::Swap(a, b, 4);
    EXPECT_TRUE(a[0] == 5.0f && b[3] == 4.0f);
    YVectorKernels::MultiplySquareMatrices(c, a, b, 2);
    YVectorKernels::CenteredMovingAverage(c, a, 4, 2, false);
    YVectorKernels::MultiplyGeometricRamp(c, a, 4, 0.5);
    EXPECT_EQ(YVectorKernels::Swap.Get(), YVectorKernels::Swap.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::MultiplySquareMatrices.Get(),
              YVectorKernels::MultiplySquareMatrices.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::CenteredMovingAverage.Get(),
              YVectorKernels::CenteredMovingAverage.BodyForLevel(level));
    EXPECT_EQ(YVectorKernels::MultiplyGeometricRamp.Get(),
              YVectorKernels::MultiplyGeometricRamp.BodyForLevel(level));
}

} // namespace
} // namespace corvale::test
