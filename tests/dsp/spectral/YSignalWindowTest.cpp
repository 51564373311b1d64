/*
 * Checks the window shapes, their sums and their storage against values computed by hand or with
 * the standard library. The tests build windows through Create, which makes the values anew, or
 * through Update, which does so only when the length or type differs from the last one. They also
 * pin down what callers rely on at the edges: very short, empty and negative lengths, and unknown
 * types that must leave the old window in place.
 */
#include "dsp/spectral/YSignalWindow.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvale
{
namespace signal_window_test
{
namespace
{

// Returns a copy, so a window's earlier values can still be compared after it is rebuilt.
std::vector<float> Values(const YSignalWindow& window)
{
    return std::vector<float>(window.Data(), window.Data() + window.Count());
}

struct WindowCase
{
    // Only labels the case in failure messages; length and type go to Create, and expected must
    // hold length values.
    const char* name;
    int32_t length;
    int32_t type;
    std::vector<double> expected;
};

TEST(YSignalWindowTest, ShapesHaveTheirValuesAndSums)
{
    const double s1 = std::sin(1.0);
    // The end value of the Hamming window, about 0.077, which unlike the Hann window does not
    // reach zero.
    const double h = 0.53836 - 0.46164;
    const double g = std::exp(-0.5 * 2.5 * 2.5);
    const double gQuarter = std::exp(-0.5 * 1.25 * 1.25);
    // A quarter of the way in, the first cosine is 0 and the second is -1, which leaves 0.42 -
    // 0.08 = 0.34.
    const double b1 = 0.42 - 0.5 * std::cos(std::numbers::pi / 2) + 0.08 * std::cos(std::numbers::pi);
    const double r2 = std::sqrt(0.5);
    const WindowCase cases[] = {
        {"Rectangular", 8, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"Hamming", 5, 1, {h, 0.53836, 1.0, 0.53836, h}},
        {"Hann", 5, 2, {0.0, 0.5, 1.0, 0.5, 0.0}},
        {"Blackman", 5, 3, {0.0, b1, 1.0, b1, 0.0}},
        {"Cosine", 5, 4, {0.0, r2, 1.0, r2, 0.0}},
        {"Lanczos", 3, 5, {s1, 1.0, s1}},
        {"Bartlett", 5, 6, {0.0, 0.5, 1.0, 0.5, 0.0}},
        {"Gauss", 5, 7, {g, gQuarter, 1.0, gQuarter, g}},
        // Below 20 dB of attenuation the Kaiser window is rectangular.
        {"Kaiser below 20 dB", 6, 8, {1, 1, 1, 1, 1, 1}},
        // Lengths the classic routines refuse keep their ones.
        {"Hann of 2", 2, 2, {1, 1}},
        {"Bartlett of 2", 2, 6, {1, 1}},
        {"Hamming of 1", 1, 1, {1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YSignalWindow window;
        // Set for every case, but chosen for the Kaiser one: 10 dB lies below the limit of 20, so
        // that window is all ones.
        window.SetKaiserAttenuation(10.0);
        window.Create(c.length, c.type, false);
        // Stops the test on a wrong count, since the loop below would otherwise read past the end
        // of the window.
        ASSERT_EQ(window.Count(), c.length);
        EXPECT_EQ(window.GetLength(), c.length);
        EXPECT_EQ(window.GetType(), c.type);
        double sum = 0.0, squares = 0.0;
        for (int32_t i = 0; i < c.length; ++i)
        {
            EXPECT_NEAR(window[i], c.expected[i], 1e-6) << "at " << i;
            sum += window[i];
            squares += double(window[i]) * window[i];
        }
        EXPECT_NEAR(window.GetSum(), sum, 1e-5);
        EXPECT_NEAR(window.GetSumOfSquares(), squares, 1e-5);
    }
}

TEST(YSignalWindowTest, RectangularSumsAreExact)
{
    YSignalWindow window;
    window.Create(8, YSignalWindow::kRectangular, false);
    // Eight ones add up without rounding, so exact comparison is right here, unlike for the other
    // shapes.
    EXPECT_EQ(window.GetSum(), 8.0f);
    EXPECT_EQ(window.GetSumOfSquares(), 8.0f);
}

TEST(YSignalWindowTest, KaiserPeaksAtTheMiddleIndex)
{
    const double attenuation = 60.0;
    // For 60 dB this gives a beta of 5.65326.
    const double beta = 0.1102 * attenuation - 0.95874;
    for (int32_t n : {8, 9, 513})
    {
        SCOPED_TRACE(n);
        YSignalWindow window;
        window.SetKaiserAttenuation(attenuation);
        window.Create(n, YSignalWindow::kKaiser, false);
        EXPECT_FLOAT_EQ(window[n / 2], 1.0f);
        // The peak sits at n / 2 in whole numbers, so even lengths are not symmetric. For n = 8
        // the edge term is 1 - 4 * 16 / 64 = 0 and window[0] is 1 / I0(beta); for n = 9 it is 17 /
        // 81.
        const double edge = 1.0 - 4.0 * double(n / 2) * (n / 2) / (double(n) * n);
        EXPECT_NEAR(window[0], std::cyl_bessel_i(0.0, beta * std::sqrt(edge)) / std::cyl_bessel_i(0.0, beta), 1e-7);
        // Odd lengths are symmetric about the middle, as linear-phase filters need.
        if (n % 2 == 1)
        {
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(window[i], window[n - 1 - i]);
        }
    }
}

TEST(YSignalWindowTest, ComplementaryHalvesAddUpToOne)
{
    for (int32_t n : {8, 9, 1024})
    {
        SCOPED_TRACE(n);
        YSignalWindow window;
        window.Create(n, YSignalWindow::kHann, true);
        // Each value is paired with the one half a window later and must add up to exactly 1. For
        // n = 9 the half is 4, so the last value belongs to no pair.
        for (int32_t i = 0; i < n / 2; ++i)
            EXPECT_EQ(window[i] + window[i + n / 2], 1.0f);
    }
    YSignalWindow even;
    even.Create(1024, YSignalWindow::kHann, true);
    // The 512 pairs each add up to 1.
    EXPECT_NEAR(even.GetSum(), 512.0f, 1e-3);
}

TEST(YSignalWindowTest, UpdateRebuildsOnlyForANewLengthOrType)
{
    YSignalWindow window;
    window.Update(16, YSignalWindow::kHann, false);
    const std::vector<float> plain = Values(window);
    // A change of the complementary flag alone does not rebuild the window, so a caller who needs
    // the other form at the same length and type has to use Create.
    window.Update(16, YSignalWindow::kHann, true);
    EXPECT_EQ(Values(window), plain);
    window.Update(16, YSignalWindow::kBlackman, false);
    EXPECT_NE(Values(window), plain);
    window.Update(32, YSignalWindow::kBlackman, false);
    EXPECT_EQ(window.Count(), 32);
}

TEST(YSignalWindowTest, StorageFollowsThePowerOfTwoRule)
{
    YSignalWindow window;
    // Capacity is the smallest power of two that holds the length, and it shrinks as well as
    // grows: 100 takes 128, then 3 takes 4. A negative length counts as empty.
    const struct
    {
        int32_t length;
        int32_t capacity;
    } steps[] = {{5, 8}, {100, 128}, {3, 4}, {2, 2}, {1, 1}, {0, 0}, {-4, 0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.length);
        window.Create(step.length, YSignalWindow::kHann, false);
        EXPECT_EQ(window.Capacity(), step.capacity);
        if (step.capacity > 0)
        {
            // The storage starts on a 32-byte boundary. Empty windows are left out, as they have
            // no storage to align.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(window.Data()) % 32, 0u);
        }
    }
    EXPECT_EQ(window.GetSum(), 0.0f);
}

TEST(YSignalWindowTest, UnknownTypeThrowsAndKeepsTheWindow)
{
    YSignalWindow window;
    window.Create(8, YSignalWindow::kHann, false);
    const std::vector<float> before = Values(window);
    for (int32_t type : {9, -1})
    {
        SCOPED_TRACE(type);
        try
        {
            window.Create(8, type, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), "Unknown signal window type.");
            EXPECT_EQ(e.GetCode(), 0);
        }
        // The type is checked before anything is overwritten, so a failed call leaves both the
        // values and the stored type intact.
        EXPECT_EQ(Values(window), before);
        EXPECT_EQ(window.GetType(), YSignalWindow::kHann);
        // Asking again still fails instead of matching a stored bad type.
        EXPECT_THROW(window.Update(8, type, false), YException);
    }
    // An empty window accepts even an unknown type, because no shape has to be computed for it.
    EXPECT_NO_THROW(window.Create(0, 9, false));
    EXPECT_EQ(window.Count(), 0);
}

TEST(YSignalWindowTest, BesselI0MatchesTheLibrary)
{
    for (double x : {0.0, 0.5, 1.0, 5.0, 17.77526})
    {
        SCOPED_TRACE(x);
        // Compared as a ratio, because the function grows from 1 at zero to about five million at
        // the last argument, where an absolute bound would mean little.
        EXPECT_NEAR(BesselI0(x) / std::cyl_bessel_i(0.0, x), 1.0, 1e-7);
    }
}

} // namespace
} // namespace signal_window_test
} // namespace corvale
