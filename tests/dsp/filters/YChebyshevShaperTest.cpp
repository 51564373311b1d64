/*
 * Compares the waveshaper with a direct evaluation of its Chebyshev sum and checks its special
 * cases and real-time behaviour. Each test sets drive and coefficients on a shaper and then has
 * Process overwrite a buffer in place, so an input needed later is copied first. Reference reads
 * the same public fields, which keeps the expected curve tied to the shaper under test.
 */
#include "dsp/filters/YChebyshevShaper.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvale;

namespace
{

// c1 drive in + sum of c_k (T_k(xc) - T_k(0)), xc the clamped drive x in.
double Reference(const YChebyshevShaper& shaper, double in)
{
    // T_k(x) = cos(k acos x) holds only for x in [-1, 1], hence the clamp; the linear term uses
    // the unclamped x and keeps growing. Subtracting T_k(0) removes the constant offset. With
    // drive 1, only c2 = 1 and an input of 0.5, T_2 is -0.5 and T_2(0) is -1, so the output is
    // 0.5.
    const double x = shaper.drive * in;
    const double xc = std::clamp(x, -1.0, 1.0);
    double y = shaper.coefficients[0] * x;
    for (int32_t k = 2; k <= 5; ++k)
        y += shaper.coefficients[k - 1] * (std::cos(k * std::acos(xc)) - std::cos(k * std::acos(0.0)));
    return y;
}

} // namespace

TEST(YChebyshevShaperTest, MatchesThePolynomialsAcrossChunks)
{
    struct Case
    {
        double drive;
        double c[5];
    };
    // The input peaks at 1.2, so a drive of 0.7 stays inside the clamp (0.84) while 2.5 goes far
    // beyond it (3.0). The last row has a weight so small that its output must vanish within the
    // tolerance.
    const Case cases[] = {
        {1.0, {0.0, 1.0, 0.0, 0.0, 0.0}}, {0.7, {0.5, 0.0, 0.3, 0.0, 0.0}},
        {2.5, {1.0, 0.2, 0.1, 0.4, 0.0}}, {1.3, {0.8, -0.3, 0.2, 0.1, 0.25}},
        {1.0, {0.0, 0.0, 0.0, 0.0, 1e-9}},
    };
    for (const Case& c : cases)
    {
        YChebyshevShaper shaper;
        shaper.drive = c.drive;
        std::copy(std::begin(c.c), std::end(c.c), shaper.coefficients);
        std::vector<float> buffer(3000);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<float>(1.2 * std::sin(0.01 * static_cast<double>(i)));
        const std::vector<float> input = buffer;
        shaper.Process(buffer.data(), static_cast<int32_t>(buffer.size()));
        for (size_t i = 0; i < buffer.size(); ++i)
            ASSERT_NEAR(buffer[i], Reference(shaper, input[i]), 2e-5) << "drive " << c.drive << " at " << i;
    }
}

TEST(YChebyshevShaperTest, SilenceStaysSilentAndPlainGainShortcuts)
{
    YChebyshevShaper shaper;
    // Without the offset correction these even terms would turn silence into 1 * T_2(0) + 0.5 *
    // T_4(0) = -1 + 0.5 = -0.5.
    shaper.coefficients[0] = 0.0;
    shaper.coefficients[1] = 1.0;
    shaper.coefficients[3] = 0.5;
    std::vector<float> silence(64, 0.0f);
    shaper.Process(silence.data(), 64);
    for (float v : silence)
        ASSERT_EQ(v, 0.0f);

    YChebyshevShaper gain;
    gain.drive = 2.0;
    // With the linear term alone the gain is drive times c1, 2 * 0.25 = 0.5. The inputs -4 and 8
    // lie far outside the clamp range and must still scale exactly.
    gain.coefficients[0] = 0.25;
    std::vector<float> block = {1.0f, -4.0f, 8.0f};
    gain.Process(block.data(), 3);
    EXPECT_EQ(block, (std::vector<float>{0.5f, -2.0f, 4.0f}));

    YChebyshevShaper off;
    // A weight this small counts as zero: multiplying by it would leave tiny non-zero floats, but
    // the test demands exact zeros.
    off.coefficients[0] = 1e-9;
    off.Process(block.data(), 3);
    EXPECT_EQ(block, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

// A block of every size up to the maximum, on the audio thread: no allocation, no wait, and no
// value leaves the polynomials' bound.
TEST(YChebyshevShaperTest, ProcessesEveryBlockSizeWithoutAllocatingOrWaiting)
{
    YChebyshevShaper shaper;
    shaper.drive = 1.7;
    const double weights[5] = {0.9, 0.3, -0.2, 0.15, 0.1};
    std::copy(std::begin(weights), std::end(weights), shaper.coefficients);
    constexpr int32_t kMaximum = 3 * YChebyshevShaper::kChunkSamples + 7;
    const std::vector<int32_t> sizes = corvale::test::RealtimeBlockSizes(kMaximum);
    std::vector<float> buffer(kMaximum);
    double phase = 0.0;
    // Results are gathered in a flag and asserted after the checker's scope, because a failing
    // assertion builds a message and could itself allocate. For these weights the output stays
    // within about 2.3 + 0.6 + 0.2 + 0.3 + 0.1 = 3.5, well under the limit of 8.
    bool bounded = true;
    {
        corvale::test::YRealtimeChecker checker;
        for (const int32_t n : sizes)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                buffer[size_t(i)] = static_cast<float>(1.5 * std::sin(phase));
                phase += 0.013;
            }
            shaper.Process(buffer.data(), n);
            for (int32_t i = 0; i < n; ++i)
                bounded = bounded && std::isfinite(buffer[size_t(i)]) && std::fabs(buffer[size_t(i)]) < 8.0f;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(bounded);
}
