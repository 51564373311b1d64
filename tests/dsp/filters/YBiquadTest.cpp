/*
 * Checks the biquad coefficient designs by evaluating their transfer function instead of running
 * audio through them. The tests build a section with Design, then read its coefficients directly
 * or pass them to Response and Magnitude, which rely on the stored feedback terms being negated.
 * Further tests cover the bookkeeping around a design: which fields a type writes, when the
 * changed flag is raised, and that a refused call leaves the old values in place. Tests that watch
 * the flag clear it by hand after the first design, since designing raises it.
 */
#include "dsp/filters/YBiquad.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace corvale
{
namespace
{

using Complex = std::complex<double>;

// The section's response at theta radians per sample, from the stored (negated) feedback terms.
Complex Response(const YBiquad& s, double theta)
{
    // z1 stands for one sample of delay on the unit circle, z^-1 = e^(-i theta), and its square
    // for two. The minus signs in the denominator match the negated a1 and a2; with the textbook
    // sign convention they would be plus signs.
    const Complex z1 = std::polar(1.0, -theta);
    const Complex z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}

double Magnitude(const YBiquad& s, double hz, double rate)
{
    // Converts hertz to radians per sample, so rate / 2 maps to pi: 24000 Hz at 48000 Hz gives
    // z^-1 = -1.
    return std::abs(Response(s, 2.0 * std::numbers::pi * hz / rate));
}

YBiquad Design(int32_t type, double gain, double hz, double rate, double q)
{
    YBiquad s;
    s.SetFilter(type, gain, hz, rate, q);
    return s;
}

// Compares with exact equality, because a refused call must leave each field untouched rather than
// merely close. A field added to the record needs a line here, or a change to it would go
// unnoticed.
void ExpectSameRecord(const YBiquad& a, const YBiquad& b)
{
    EXPECT_EQ(a.gain, b.gain);
    EXPECT_EQ(a.frequency, b.frequency);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.q, b.q);
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.b1, b.b1);
    EXPECT_EQ(a.a2, b.a2);
    EXPECT_EQ(a.b2, b.b2);
    EXPECT_EQ(a.changed, b.changed);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.cosW, b.cosW);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.w, b.w);
}

double DbToLinear(double db)
{
    return std::pow(10.0, db / 20.0);
}

// With q = 0.7, alpha is sin(w) / (2 q) = sin(w) / 1.4, and w is about 0.1309 radians. The
// low-pass numerator has the shape 1, 2, 1, hence b1 = 2 b0 and b2 = b0.
TEST(YBiquadTest, CookbookLowPassIsNormalisedWithNegatedFeedback)
{
    const YBiquad s = Design(kBiquadLowPass, 0.0, 1000.0, 48000.0, 0.7);
    EXPECT_DOUBLE_EQ(s.b1, 2.0 * s.b0);
    EXPECT_DOUBLE_EQ(s.b2, s.b0);
    // The textbook denominator has a negative a1 and a positive a2 for this design, so the stored
    // signs are the other way round. A sign slip would turn decaying feedback into a different
    // filter.
    EXPECT_GT(s.a1, 0.0);
    EXPECT_LT(s.a2, 0.0);
    // At 0 Hz z^-1 is 1, so the response is just the sum of the b terms over 1 - a1 - a2. A
    // low-pass must give exactly unity there, up to rounding.
    EXPECT_NEAR((s.b0 + s.b1 + s.b2) / (1.0 - s.a1 - s.a2), 1.0, 1e-12);
    EXPECT_EQ(s.changed, 1);
    EXPECT_EQ(s.type, kBiquadLowPass);
    EXPECT_DOUBLE_EQ(s.w, 1000.0 * 6.283185307179586 / 48000.0);
    EXPECT_DOUBLE_EQ(s.cosW, std::cos(s.w));
    EXPECT_DOUBLE_EQ(s.alpha, std::sin(s.w) / 1.4);
}

TEST(YBiquadTest, PeaksWithZeroGainAreTheIdentity)
{
    for (int32_t type : {kBiquadPeak, kBiquadPeakAnalog})
    {
        SCOPED_TRACE(type);
        const YBiquad s = Design(type, 0.0, 2500.0, 44100.0, 1.3);
        // At 0 dB the numerator equals the denominator. As the feedback terms are stored negated,
        // this shows up as b1 = -a1 and b2 = -a2, with b0 = 1.
        EXPECT_NEAR(s.b0, 1.0, 1e-12);
        EXPECT_NEAR(s.a1, -s.b1, 1e-12);
        EXPECT_NEAR(s.a2, -s.b2, 1e-12);
        for (double hz : {0.0, 100.0, 2500.0, 15000.0})
            EXPECT_NEAR(Magnitude(s, hz, 44100.0), 1.0, 1e-12);
    }
}

TEST(YBiquadTest, AnalogPeakFallsBackToCookbookPeakNearUnity)
{
    // 0.0001 dB moves the amplitude factor by about 1.2e-5 / 10 from 1: within the fallback band.
    const YBiquad cookbook = Design(kBiquadPeak, 0.0001, 3000.0, 48000.0, 2.0);
    const YBiquad analog = Design(kBiquadPeakAnalog, 0.0001, 3000.0, 48000.0, 2.0);
    // Exact equality is meant: falling back has to yield the very same coefficients, not just
    // similar ones.
    EXPECT_EQ(analog.b0, cookbook.b0);
    EXPECT_EQ(analog.a1, cookbook.a1);
    EXPECT_EQ(analog.b1, cookbook.b1);
    EXPECT_EQ(analog.a2, cookbook.a2);
    EXPECT_EQ(analog.b2, cookbook.b2);

    // A real boost takes the analogue-matched design, which differs near Nyquist.
    const YBiquad boosted = Design(kBiquadPeakAnalog, 12.0, 15000.0, 44100.0, 1.0);
    const YBiquad plain = Design(kBiquadPeak, 12.0, 15000.0, 44100.0, 1.0);
    // 22000 Hz lies just below the 22050 Hz Nyquist limit, where the cookbook peak is squeezed
    // back to unity gain. The matched design is expected to keep a clearly different level there.
    EXPECT_GT(std::abs(Magnitude(boosted, 22000.0, 44100.0) - Magnitude(plain, 22000.0, 44100.0)), 0.1);
}

// Gains at DC, at the design frequency and at Nyquist (NaN: not checked).
struct ResponseCase
{
    // The gain is given in decibels, while dc, centre and nyquist are linear magnitudes. The
    // tolerance is set per row because the analogue-matched peaks meet their targets only to about
    // 1e-3.
    int32_t type;
    double gainDb;
    double dc;
    double centre;
    double nyquist;
    double tolerance;
};

TEST(YBiquadTest, EveryTypeHasItsResponseAtDcCentreAndNyquist)
{
    const double nan = std::nan("");
    const double rate = 48000.0;
    const double hz = 2000.0;
    // 6 dB is a linear factor of 10^(6 / 20), about 1.995. The first-order low-pass and high-pass
    // rows use sqrt(0.5), about 0.707, which is the -3 dB point.
    const double g6 = DbToLinear(6.0);
    const ResponseCase cases[] = {
        {kBiquadPeak, 6.0, 1.0, g6, nan, 1e-6},
        {kBiquadPeak, -9.0, 1.0, DbToLinear(-9.0), nan, 1e-6},
        {kBiquadPeakAnalog, 6.0, 1.0, g6, nan, 1e-3},
        {kBiquadPeakAnalog, -9.0, 1.0, DbToLinear(-9.0), nan, 1e-3},
        {kBiquadLowShelf, 6.0, g6, nan, 1.0, 1e-9},
        {kBiquadHighShelf, 6.0, 1.0, nan, g6, 1e-9},
        {kBiquadLowPass, 0.0, 1.0, nan, 0.0, 1e-9},
        {kBiquadHighPass, 0.0, 0.0, nan, 1.0, 1e-9},
        {kBiquadLowPass6, 0.0, 1.0, nan, nan, 1e-12},
        {kBiquadHighPass6, 0.0, 0.0, nan, nan, 1e-12},
        {kBiquadBandPass, 0.0, 0.0, 1.0, 0.0, 1e-9},
        {kBiquadNotch, 0.0, 1.0, 0.0, 1.0, 1e-9},
        {kBiquadAllPass, 0.0, 1.0, 1.0, 1.0, 1e-12},
        {kBiquadAllPass1, 0.0, 1.0, 1.0, 1.0, 1e-12},
        {kBiquadLowPassZero, 0.0, 1.0, nan, nan, 1e-12},
        {kBiquadHighPassZero, 0.0, 0.0, nan, nan, 1e-12},
        {kBiquadLowPass1, 0.0, 1.0, std::sqrt(0.5), 0.0, 1e-9},
        {kBiquadHighPass1, 0.0, 0.0, std::sqrt(0.5), 1.0, 1e-9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " gain " << c.gainDb);
        const YBiquad s = Design(c.type, c.gainDb, hz, rate, 0.9);
        EXPECT_NEAR(Magnitude(s, 0.0, rate), c.dc, c.tolerance);
        // NaN never compares equal to anything, so the skip has to use isnan; a comparison with
        // nan would not find the unchecked entries.
        if (!std::isnan(c.centre))
        {
            EXPECT_NEAR(Magnitude(s, hz, rate), c.centre, c.tolerance);
        }
        if (!std::isnan(c.nyquist))
        {
            EXPECT_NEAR(Magnitude(s, rate / 2, rate), c.nyquist, c.tolerance);
        }
        // Every design is stable: the poles of 1 - a1 z^-1 - a2 z^-2 lie inside the unit circle.
        EXPECT_LT(std::abs(s.a2), 1.0);
        // Together with the bound on a2 this is the stability triangle, written for the negated
        // terms. For a first-order type a2 is 0 and it reduces to |a1| < 1.
        EXPECT_LT(std::abs(s.a1), 1.0 - s.a2);
    }
}

// Adds the complex responses rather than the magnitudes, so the phases have to fit as well. At the
// -3 dB point two magnitudes of 0.707 would add up to 1.414, although the complex sum is 1.
TEST(YBiquadTest, ComplementTypesAddUpToOne)
{
    const struct
    {
        int32_t lowPass;
        int32_t complement;
    } pairs[] = {{kBiquadLowPassZero, kBiquadHighPassZero}, {kBiquadLowPass1, kBiquadHighPass1}};
    for (const auto& pair : pairs)
    {
        for (double hz : {50.0, 1000.0, 9000.0})
        {
            SCOPED_TRACE(testing::Message() << pair.lowPass << " at " << hz);
            const YBiquad low = Design(pair.lowPass, 0.0, hz, 44100.0, 0.7);
            const YBiquad high = Design(pair.complement, 0.0, hz, 44100.0, 0.7);
            for (double theta : {0.0, 0.01, 0.3, 1.0, 2.5, std::numbers::pi})
            {
                const Complex sum = Response(low, theta) + Response(high, theta);
                EXPECT_NEAR(sum.real(), 1.0, 1e-12);
                EXPECT_NEAR(sum.imag(), 0.0, 1e-12);
            }
        }
    }
}

TEST(YBiquadTest, FirstOrderTypesLeaveTheSecondOrderFieldsAlone)
{
    for (int32_t type : {6, 7, 11, 12, 13, 14, 15})
    {
        SCOPED_TRACE(type);
        // Starts from a second-order peak so that gain, cosW, alpha, a2 and b2 hold values from
        // another design. Otherwise a field left alone could not be told from one that was written
        // again.
        YBiquad s = Design(kBiquadPeak, 4.0, 800.0, 48000.0, 2.0);
        const double gain = s.gain, cosW = s.cosW, alpha = s.alpha;
        s.changed = 0;
        s.SetFilter(type, -12.0, 3000.0, 48000.0, 0.5);
        EXPECT_EQ(s.gain, gain);
        EXPECT_EQ(s.cosW, cosW);
        EXPECT_EQ(s.alpha, alpha);
        // The second-order terms must be cleared, not left alone: a2 and b2 remaining from the
        // peak would still act in the section.
        EXPECT_EQ(s.a2, 0.0);
        EXPECT_EQ(s.b2, 0.0);
        EXPECT_EQ(s.changed, 1);
        EXPECT_EQ(s.frequency, 3000.0);
        EXPECT_EQ(s.q, 0.5);
    }
    EXPECT_EQ(Design(kBiquadLowPass6, 0.0, 500.0, 48000.0, 1.0).b1, 0.0);
}

TEST(YBiquadTest, ReGainMatchesAFullDesignButKeepsTheStoredGain)
{
    for (int32_t type : {kBiquadPeak, kBiquadPeakAnalog, kBiquadLowShelf, kBiquadHighShelf})
    {
        SCOPED_TRACE(type);
        YBiquad moved = Design(type, 3.0, 1200.0, 48000.0, 0.8);
        moved.changed = 0;
        // ComputeBiquad takes the amplitude factor 10^(dB / 40), the square root of the linear
        // gain, not decibels. For -7.5 dB that is about 0.649. Frequency, rate and q are not
        // passed, so they have to come from the earlier design.
        moved.ComputeBiquad(std::pow(10.0, -7.5 / 40.0));
        const YBiquad direct = Design(type, -7.5, 1200.0, 48000.0, 0.8);
        EXPECT_NEAR(moved.b0, direct.b0, 1e-12);
        EXPECT_NEAR(moved.a1, direct.a1, 1e-12);
        EXPECT_NEAR(moved.b1, direct.b1, 1e-12);
        EXPECT_NEAR(moved.a2, direct.a2, 1e-12);
        EXPECT_NEAR(moved.b2, direct.b2, 1e-12);
        // After a re-gain the stored gain no longer describes the coefficients: it still says 3 dB
        // while the filter cuts by 7.5 dB.
        EXPECT_EQ(moved.gain, 3.0);
        EXPECT_EQ(moved.changed, 1);
    }
}

TEST(YBiquadTest, InvalidTypesThrowAndKeepTheRecord)
{
    for (int32_t type : {16, -1, 1000})
    {
        SCOPED_TRACE(type);
        YBiquad s = Design(kBiquadHighShelf, 5.0, 4000.0, 48000.0, 0.7);
        s.changed = 0;
        const YBiquad before = s;
        try
        {
            // The other arguments are all valid and differ from the stored ones, so writing any of
            // them before the type is checked would show up in the comparison below.
            s.SetFilter(type, 1.0, 100.0, 44100.0, 1.0);
            // Reached only if the call returned normally. The failure is non-fatal, so the loop
            // goes on to the remaining types.
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), YString("Invalid filter type."));
            EXPECT_EQ(e.GetCode(), 2);
        }
        ExpectSameRecord(before, s);
    }

    // The re-gain path only knows the second-order types; a refused call does not flag a change.
    for (int32_t type : {kBiquadLowPass6, kBiquadHighPass6, kBiquadAllPass1, kBiquadHighPass1})
    {
        SCOPED_TRACE(type);
        YBiquad s = Design(type, 0.0, 300.0, 48000.0, 0.7);
        s.changed = 0;
        const double b0 = s.b0;
        try
        {
            s.ComputeBiquad(2.0);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), YString("Invalid filter type."));
            EXPECT_EQ(e.GetCode(), 2);
        }
        EXPECT_EQ(s.changed, 0);
        EXPECT_EQ(s.b0, b0);
    }
}

} // namespace
} // namespace corvale
