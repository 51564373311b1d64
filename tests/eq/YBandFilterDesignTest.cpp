/*
 * Checks the equalizer's filter designs by building them for chosen band settings and inspecting
 * the resulting biquad sections, their gains, Qs and shares. Two routes confirm a design:
 * structural expectations taken from closed formulas, and a response computed by a separate
 * evaluator from the test support, which is also held against the design's own magnitude function.
 * Each test reuses one design object across several builds, so every build also has to replace
 * what the previous one left. The remaining tests cover the helpers around the designs: complex
 * division, the Butterworth Q table, the design array, the harmonic series and the gain curve.
 */
#include "eq/YBandFilterDesign.h"

#include "EqTestSupport.h"
#include "core/YException.h"
#include "eq/YEqualizerBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace corvale;
using corvale::test::ChainMagnitudeDb;

namespace
{

// Half of this rate, 24000 Hz, is the ceiling that the band shelf and harmonic tests run into.
constexpr double kRate = 48000.0;
// 1/√2, which is also the Q in row 0 of the Butterworth table; as a band Q it makes a scaled first
// section easy to predict.
constexpr double kHalfSqrt2 = 0.7071067811865476;

// Reads the sections through a callback and never calls the design's MagnitudeDb, so an error
// there cannot cancel out in a comparison. Shares are not passed on, so they need checks of their
// own.
double IndependentDb(const YBandFilterDesign& design, double frequency, double rate = kRate)
{
    return ChainMagnitudeDb([&](int32_t i) -> const YBiquad& { return design.GetSection(i); }, design.GetCount(),
                            frequency, rate);
}

} // namespace

TEST(ComplexDivideTest, DividesLikeStdComplexAndRefusesZeroOrNaN)
{
    // The quotient replaces the first argument: 1 / i = -i.
    YComplex a{1.0, 0.0};
    ComplexDivide(a, YComplex{0.0, 1.0});
    EXPECT_DOUBLE_EQ(a.re, 0.0);
    EXPECT_DOUBLE_EQ(a.im, -1.0);

    const std::complex<double> pairs[][2] = {{{3, 4}, {1, 2}}, {{-2.5, 7}, {1e-3, -40}}, {{1e8, -3}, {-6, 0.25}}};
    for (const auto& pair : pairs)
    {
        YComplex value{pair[0].real(), pair[0].imag()};
        ComplexDivide(value, YComplex{pair[1].real(), pair[1].imag()});
        const std::complex<double> expected = pair[0] / pair[1];
        // The tolerance scales with the size of the whole quotient, not of each part, so a part
        // that is small through cancellation is not held to its own size. The first pair gives 2.2
        // - 0.4i.
        EXPECT_NEAR(value.re, expected.real(), 1e-12 * std::abs(expected));
        EXPECT_NEAR(value.im, expected.imag(), 1e-12 * std::abs(expected));
    }

    // A NaN in either part of the divisor must raise the same exception as a zero divisor, so bad
    // input stops here instead of spreading into the results.
    for (const YComplex divisor : {YComplex{0.0, 0.0}, YComplex{NAN, 1.0}, YComplex{1.0, NAN}})
    {
        YComplex value{1.0, 0.0};
        try
        {
            ComplexDivide(value, divisor);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), YString("Complex division by zero."));
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

// Row r holds r + 1 Qs with the highest first, which is why k runs against the column index. Row 1
// has the angles 3π/8 and π/8, giving 1.3066 in column 0 and 0.5412 in column 1. The tolerance of
// 6e-11 leaves room for entries rounded to ten decimals.
TEST(YBandFilterDesignTest, ButterworthTableHoldsTheSectionQs)
{
    for (int32_t r = 0; r < kButterworthRows; ++r)
        for (int32_t k = 1; k <= r + 1; ++k)
            EXPECT_NEAR(ButterworthTable[r][r + 1 - k], 1.0 / (2.0 * std::cos((2 * k - 1) * M_PI / (4.0 * (r + 1)))),
                        6e-11)
                << r << " " << k;
}

TEST(YBandFilterDesignTest, SingleSectionTypesAndZeroGainPeak)
{
    YBandFilterDesign design;
    // A peak at 0 dB still yields its one section with full share; it is flat, not left out.
    design.Design(kDesignPeak, 0.0, 1000.0, kRate, 2.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_EQ(design.GetShare(0), 1.0);
    for (double f : {20.0, 1000.0, 15000.0})
        EXPECT_NEAR(IndependentDb(design, f), 0.0, 1e-12);

    // Types that map to exactly one biquad kind, paired with the kind the section must carry.
    const std::pair<int32_t, int32_t> kinds[] = {{kDesignPeakAnalog, kBiquadPeakAnalog}, {kDesignLowShelf, kBiquadLowShelf},
                                                 {kDesignHighShelf, kBiquadHighShelf}, {kDesignBandPass, kBiquadBandPass},
                                                 {kDesignNotch, kBiquadNotch}};
    for (const auto& [designType, kind] : kinds)
    {
        design.Design(designType, 6.0, 1000.0, kRate, 1.0, 0.5, 0.0);
        ASSERT_EQ(design.GetCount(), 1);
        EXPECT_EQ(design.type, designType);
        EXPECT_EQ(design.GetSection(0).type, kind);
    }

    // Types outside the table build nothing.
    for (int32_t designType : {-1, 8, 10, 18})
    {
        // The loop above leaves one section behind, so a count of 0 also shows that an unknown
        // type clears the earlier design.
        design.Design(designType, 6.0, 1000.0, kRate, 1.0, 0.5, 5.0);
        EXPECT_EQ(design.GetCount(), 0);
    }
}

TEST(YBandFilterDesignTest, ButterworthPassesScaleTheFirstQAndLimitTheRow)
{
    YBandFilterDesign design;
    // Order 0 picks row 0, whose only Q is 0.7071. The first section's Q is the table value times
    // the band's Q: 0.7071 * 0.7071 = 0.5.
    design.Design(kDesignLowPass, 0.0, 1000.0, kRate, kHalfSqrt2, 0.87, 0.0);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_NEAR(design.GetSection(0).q, 0.5, 1e-10);

    design.Design(kDesignHighPass, 0.0, 1000.0, kRate, kHalfSqrt2, 0.87, 1.0);
    ASSERT_EQ(design.GetCount(), 2);
    EXPECT_EQ(design.GetSection(0).type, kBiquadHighPass);
    // Only the first section, the one with the highest Q, takes the band's Q: 1.3066 * 0.7071 =
    // 0.9239. The second keeps its table value.
    EXPECT_NEAR(design.GetSection(0).q, 1.3065629649 * kHalfSqrt2, 1e-10);
    EXPECT_NEAR(design.GetSection(1).q, 0.5411961001, 1e-10);
    EXPECT_EQ(design.GetShare(1), 0.0);

    // Orders beyond the table use its last row; negative ones its first.
    design.Design(kDesignAllPass, 0.0, 1000.0, kRate, kHalfSqrt2, 0.87, 42.0);
    EXPECT_EQ(design.GetCount(), 10);
    design.Design(kDesignLowPass, 0.0, 1000.0, kRate, kHalfSqrt2, 0.87, -7.0);
    EXPECT_EQ(design.GetCount(), 1);
}

TEST(YBandFilterDesignTest, HigherOrderShelvesSplitGainAndSharesAcrossRows)
{
    YBandFilterDesign design;
    // Width 0 selects the last table row with its ten sections. The 12 dB are split evenly into
    // 1.2 dB each, and the run's share of 1/10 sits on its first section alone.
    design.Design(kDesignLowShelfHO, 12.0, 500.0, kRate, 1.0, 0.0, 0.0);
    ASSERT_EQ(design.GetCount(), 10);
    for (int32_t k = 0; k < 10; ++k)
    {
        EXPECT_EQ(design.GetSection(k).type, kBiquadLowShelf);
        EXPECT_NEAR(design.GetSection(k).q, ButterworthTable[9][k], 1e-15);
        EXPECT_NEAR(design.GetSection(k).gain, 1.2, 1e-12);
        EXPECT_NEAR(design.GetShare(k), k == 0 ? 0.1 : 0.0, 1e-15);
    }

    // Order 2.5: half the gain over row 1 (2 sections), half over row 2 (3 sections).
    design.Design(kDesignLowShelfHO, 12.0, 500.0, kRate, 1.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 5);
    // Each run gets 6 of the 12 dB: 6 / 2 = 3 and 6 / 3 = 2, adding up to 12 again. The shares
    // follow the same split, 0.5 / 2 and 0.5 / 3, on the first section of each run.
    const double gains[] = {3.0, 3.0, 2.0, 2.0, 2.0};
    const double shares[] = {0.25, 0.0, 1.0 / 6.0, 0.0, 0.0};
    for (int32_t k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(design.GetSection(k).gain, gains[k], 1e-12) << k;
        EXPECT_NEAR(design.GetShare(k), shares[k], 1e-12) << k;
    }

    // Width 1: order 0, one section with Q 0.38.
    design.Design(kDesignHighShelfHO, 12.0, 500.0, kRate, 1.0, 1.0, 0.0);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_NEAR(design.GetSection(0).q, 0.38, 1e-12);

    // Within 1e-5 of an integer the order is taken whole.
    design.Clear();
    // The fraction is dropped, not rounded up: 3.999995 builds the three sections of order 3, not
    // four.
    design.AddFractionalOrder(kBiquadLowShelf, 6.0, 500.0, kRate, 3.999995, 1.0);
    EXPECT_EQ(design.GetCount(), 3);
    design.Clear();
    // A real fraction builds both neighbouring orders, 3 + 4 = 7 sections, with the gain divided
    // between them.
    design.AddFractionalOrder(kBiquadLowShelf, 6.0, 500.0, kRate, 3.5, 1.0);
    EXPECT_EQ(design.GetCount(), 7);
    // Gain-independent kinds drop the fraction.
    design.Clear();
    // A pass filter has no gain to divide, so two runs in series would give a steeper filter
    // instead of one in between.
    design.AddFractionalOrder(kBiquadLowPass, 0.0, 500.0, kRate, 3.5, 1.0);
    EXPECT_EQ(design.GetCount(), 3);
}

TEST(YBandFilterDesignTest, BandShelvesPlateauAndStayBelowNyquist)
{
    YBandFilterDesign design;
    design.Design(kDesignBandShelfHO, 9.0, 1000.0, kRate, 1.0, 0.5, 0.0);
    EXPECT_GT(design.GetCount(), 2);
    EXPECT_GT(design.GetShare(0), 0.0); // the falling run's negative share never leads
    EXPECT_NEAR(IndependentDb(design, 1000.0), 9.0, 0.5);
    EXPECT_NEAR(IndependentDb(design, 20.0), 0.0, 0.2);

    // At 20 kHz the band's upper edge is limited to 1 Hz below half the rate, 23999 Hz. The last
    // section belongs to that edge, and the comparison is exact because the value is the limit
    // itself.
    design.Design(kDesignBandShelfOrderHO, 9.0, 20000.0, kRate, 1.0, 0.5, 3.0);
    const double upper = design.GetSection(design.GetCount() - 1).frequency;
    EXPECT_EQ(upper, kRate / 2.0 - 1.0);

    // Order beyond the table's rows is limited, so the design stays finite.
    design.Design(kDesignBandShelfOrderHO, 9.0, 1000.0, kRate, 1.0, 0.5, 1000.0);
    // Two runs, one for each edge of the band, at ten sections from the last table row.
    EXPECT_EQ(design.GetCount(), 20);
    EXPECT_TRUE(std::isfinite(design.MagnitudeDb(1000.0, kRate)));
}

TEST(YBandFilterDesignTest, LowSlopeBuildsOctaveShelvesAndCorrectsBelow40Hz)
{
    YBandFilterDesign design;
    design.Design(kDesignLowSlope, 6.0, 1000.0, kRate, 1.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 8);
    // The gain is divided by the octaves between 10√2 Hz and the band frequency, not by the number
    // of shelves. Here that is 6 / 6.144, about 0.977 dB for each of the eight shelves, which
    // stand an octave apart from 7.8125 to 1000 Hz.
    const double perShelf = 6.0 / std::log2(1000.0 / (10.0 * std::sqrt(2.0)));
    for (int32_t k = 0; k < 8; ++k)
    {
        EXPECT_NEAR(design.GetSection(k).frequency, 1000.0 / 128.0 * std::pow(2.0, k), 1e-9);
        EXPECT_NEAR(design.GetSection(k).gain, perShelf, 1e-9);
        EXPECT_NEAR(design.GetSection(k).q, kHalfSqrt2, 1e-15);
    }

    design.Design(kDesignLowSlope, 6.0, 20.0, kRate, 1.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 2);
    EXPECT_NEAR(design.GetSection(0).frequency, 10.0, 1e-12);
    EXPECT_NEAR(design.GetSection(1).frequency, 20.0, 1e-12);
    // One rescaling of the shelf gains: close to the band gain, not exact.
    EXPECT_NEAR(design.MagnitudeDb(20.0, kRate), 6.0, 0.05);
    // Between 10√2 and 20 Hz lies half an octave, so the uncorrected gain would be 6 / 0.5 = 12 dB
    // per shelf. Any other value shows that the correction ran.
    EXPECT_NE(design.GetSection(0).gain, 12.0);

    // At 0 dB there is nothing to correct.
    design.Design(kDesignLowSlope, 0.0, 20.0, kRate, 1.0, 0.5, 0.0);
    EXPECT_EQ(design.GetSection(0).gain, 0.0);
    // The share keeps the uncorrected factor, 1 / 0.5 octave = 2, even though the gain is 0.
    EXPECT_EQ(design.GetShare(0), 2.0);
}

TEST(YBandFilterDesignTest, HighSlopeSingleShelfNearTheTopAndCorrectedAbove10kHz)
{
    YBandFilterDesign design;
    // The shelf takes the fixed Q of 1/√2; the band's Q of 3 has no influence.
    design.Design(kDesignHighSlope, 6.0, 15000.0, kRate, 3.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_EQ(design.GetSection(0).type, kBiquadHighShelf);
    EXPECT_EQ(design.GetSection(0).q, kHalfSqrt2);
    EXPECT_EQ(design.GetShare(0), 1.0);

    design.Design(kDesignHighSlope, 6.0, 1000.0, kRate, 3.0, 0.5, 0.0);
    // Five matches octave steps at 1, 2, 4, 8 and 16 kHz.
    EXPECT_EQ(design.GetCount(), 5);

    design.Design(kDesignHighSlope, -6.0, 11000.0, 96000.0, 3.0, 0.5, 0.0);
    ASSERT_EQ(design.GetCount(), 2);
    // The corrected slope has to reach the full band gain at 20 kHz. The rate of 96 kHz keeps that
    // point well below half the rate.
    EXPECT_NEAR(design.MagnitudeDb(20000.0, 96000.0), -6.0, 1e-3);

    // Above 20000 sqrt 2 Hz (and at it, where the slope factor is infinite) a single shelf.
    for (double frequency : {20000.0 * std::sqrt(2.0), 40000.0})
    {
        // With a gain of 0 dB an infinite slope factor would turn the product into NaN; the share
        // of exactly 1 shows that the factor is not used. The high rate keeps 40 kHz a valid
        // frequency.
        design.Design(kDesignHighSlope, 0.0, frequency, 192000.0, 3.0, 0.5, 0.0);
        ASSERT_EQ(design.GetCount(), 1);
        EXPECT_EQ(design.GetShare(0), 1.0);
    }
}

TEST(YBandFilterDesignTest, RegionFiltersIsolateTheBand)
{
    YBandFilterDesign design;
    // A peak's region is a single section that passes the band's centre at the band's gain, 0 dB
    // here and 12 dB below, and falls off away from it.
    design.DesignRegionFilter(kDesignPeak, 0.0, 1000.0, kRate, 2.0, 0.5, 0.0, false);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_NEAR(IndependentDb(design, 1000.0), 0.0, 1e-9);
    EXPECT_LT(IndependentDb(design, 20.0), -30.0);

    design.DesignRegionFilter(kDesignPeak, 12.0, 1000.0, kRate, 2.0, 0.5, 0.0, false);
    EXPECT_NEAR(IndependentDb(design, 1000.0), 12.0, 1e-9);

    // With the last argument true a low pass band gives its complement, a high pass, and the
    // design's type changes along with the sections. Order 2 still gives three sections.
    design.DesignRegionFilter(kDesignLowPass, 6.0, 1000.0, kRate, kHalfSqrt2, 0.5, 2.0, true);
    EXPECT_EQ(design.type, kDesignHighPass);
    ASSERT_EQ(design.GetCount(), 3);
    EXPECT_EQ(design.GetSection(0).type, kBiquadHighPass);
    design.DesignRegionFilter(kDesignLowPass, 6.0, 1000.0, kRate, kHalfSqrt2, 0.5, 2.0, false);
    EXPECT_EQ(design.GetSection(0).type, kBiquadLowPass);

    // Higher-order shelves: the pass region carries the band's linear gain.
    design.DesignRegionFilter(kDesignLowShelfHO, 6.0, 1000.0, kRate, 1.0, 0.5, 0.0, false);
    EXPECT_EQ(design.GetSection(0).type, kBiquadLowPass);
    EXPECT_NEAR(IndependentDb(design, 20.0), 6.0, 0.01);

    design.DesignRegionFilter(kDesignHighSlope, 6.0, 1000.0, kRate, 1.0, 0.5, 0.0, false);
    ASSERT_EQ(design.GetCount(), 1);
    EXPECT_EQ(design.GetSection(0).type, kBiquadHighPass);
}

TEST(YBandFilterDesignTest, MagnitudeDbMatchesAnIndependentEvaluationForEveryType)
{
    // Every type is tried in both its plain and its region form, with a cut and a fractional width
    // so that signs and split runs take part.
    const int32_t types[] = {kDesignPeak,      kDesignPeakAnalog, kDesignBandShelfHO, kDesignBandShelfOrderHO,
                             kDesignLowShelfHO, kDesignHighShelfHO, kDesignLowSlope,   kDesignHighSlope,
                             kDesignLowShelf,  kDesignHighShelf,  kDesignLowPass,     kDesignHighPass,
                             kDesignBandPass,  kDesignNotch,      kDesignAllPass};
    YBandFilterDesign design;
    for (int32_t designType : types)
        for (bool region : {false, true})
        {
            SCOPED_TRACE(testing::Message() << designType << (region ? " region" : ""));
            if (region)
                design.DesignRegionFilter(designType, -7.5, 700.0, kRate, 1.3, 0.3, 3.0, true);
            else
                design.Design(designType, -7.5, 700.0, kRate, 1.3, 0.3, 3.0);
            // Without sections there would be no filter response to compare, so an empty design
            // must stop the test.
            ASSERT_GT(design.GetCount(), 0);
            for (double f : {31.0, 650.0, 5100.0, 19000.0})
            {
                const double expected = IndependentDb(design, f);
                // Relative for strong attenuation, but never tighter than 1e-9 dB, since near 0 dB
                // a purely relative tolerance would shrink to nothing.
                EXPECT_NEAR(design.MagnitudeDb(f, kRate), expected, 1e-9 * std::max(1.0, std::abs(expected)));
            }
        }
}

// The room a band type's stages reserve: no design of the type, in any of its forms, at any
// rate, frequency, width or order, builds more sections than SectionsFor gives, and the
// single-section and pass types reach it.
TEST(YBandFilterDesignTest, SectionsForBoundsEveryDesignOfItsType)
{
    const int32_t types[] = {kDesignPeak,     kDesignPeakAnalog, kDesignBandShelfHO, kDesignBandShelfOrderHO,
                             kDesignLowShelfHO, kDesignHighShelfHO, kDesignLowSlope,  kDesignHighSlope,
                             kDesignLowShelf, kDesignHighShelf,  kDesignLowPass,     kDesignHighPass,
                             kDesignBandPass, kDesignNotch,      kDesignAllPass};
    for (const int32_t type : types)
    {
        SCOPED_TRACE(type);
        const int32_t bound = YBandFilterDesign::SectionsFor(type);
        ASSERT_GE(bound, 1);
        ASSERT_LE(bound, YBandFilterDesign::kMaxSections);
        int32_t most = 0;
        YBandFilterDesign design;
        // The grid includes the awkward inputs: frequencies below 40 Hz and above 10 kHz, where
        // slopes are corrected, 15 kHz at a rate of 22050 Hz, which lies above half the rate, and
        // orders past the last table row. A new branch that builds more sections needs a grid
        // point that reaches it.
        for (const double rate : {22050.0, 48000.0, 192000.0})
            for (const double frequency : {20.0, 31.0, 150.0, 1000.0, 9000.0, 15000.0, 0.5 * rate - 1.0})
                for (const double width : {0.0, 0.003, 0.05, 0.37, 0.5, 0.93, 1.0})
                    for (const double order : {0.0, 0.6, 1.0, 4.5, 9.0, 9.7, 14.3, 20.0})
                        for (int32_t form = 0; form < 3; ++form)
                        {
                            // Form 0 is the plain design; 1 and 2 are the region filter with its
                            // flag off and on.
                            if (form == 0)
                                design.Design(type, 9.0, frequency, rate, 0.8, width, order);
                            else
                                design.DesignRegionFilter(type, 9.0, frequency, rate, 0.8, width, order, form == 2);
                            most = std::max(most, design.GetCount());
                        }
        EXPECT_LE(most, bound);
        // Every bound but the slopes' is reached.
        if (type != kDesignLowSlope && type != kDesignHighSlope)
        {
            // Equality keeps the bound tight, so a bound that is merely generous fails as well.
            EXPECT_EQ(most, bound);
        }
    }
    EXPECT_EQ(YBandFilterDesign::SectionsFor(-1), 0);
    EXPECT_EQ(YBandFilterDesign::SectionsFor(9), 0);
}

TEST(YBandFilterDesignTest, RebuildsKeepTheStorage)
{
    YBandFilterDesign design;
    design.Design(kDesignLowShelfHO, 6.0, 500.0, kRate, 1.0, 0.0, 0.0);
    // The first build has ten sections, the peak one, and the last ten again. An unchanged pointer
    // shows that shrinking keeps the buffer and growing back reuses it.
    const YBiquadSection* storage = design.GetSections();
    design.Design(kDesignPeak, 6.0, 500.0, kRate, 1.0, 0.0, 0.0);
    design.Design(kDesignLowShelfHO, 3.0, 800.0, kRate, 1.0, 0.0, 0.0);
    EXPECT_EQ(design.GetSections(), storage);

    YBandFilterDesignArray designs;
    // The array's own SetCount only shrinks: asking for 8 leaves 5. Growing therefore has to name
    // the base class version.
    designs.YArray<YBandFilterDesign>::SetCount(5);
    designs.SetCount(8);
    EXPECT_EQ(designs.Count(), 5);
    designs.SetCount(3);
    EXPECT_EQ(designs.Count(), 3);
    // Shrinking to 3 also reduces the capacity, to 4.
    EXPECT_EQ(designs.Capacity(), 4);
}

TEST(YHarmonicSeriesTest, SemitoneAndLinearSpacingWithItsStopRules)
{
    YEqualizerBand band;
    band.Harmonics.Depth = 0.5;
    struct Step
    {
        double frequency;
        double gain;
    };
    std::vector<Step> steps;
    YHarmonicSeries series(band, 6.0, 1000.0, 2.0, kRate);
    // Next moves the series on and returns false at its end; frequency, gain and q belong to the
    // current harmonic only after it returned true.
    while (series.Next())
        steps.push_back({series.frequency, series.gain});
    ASSERT_EQ(steps.size(), 4u); // 32 kHz is past half the rate
    // With the default spacing each step doubles the frequency, and the depth of 0.5 halves the
    // gain each time.
    const Step expected[] = {{2000, 3}, {4000, 1.5}, {8000, 0.75}, {16000, 0.375}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(steps[i].frequency, expected[i].frequency);
        EXPECT_DOUBLE_EQ(steps[i].gain, expected[i].gain);
    }

    band.Harmonics.Linear = true;
    band.Harmonics.Depth = 1.0;
    YHarmonicSeries linear(band, 6.0, 100.0, 2.0, kRate);
    double q = 2.0;
    for (int32_t h = 1; h <= 16; ++h)
    {
        ASSERT_TRUE(linear.Next());
        // Q grows with each harmonic: 2, 3.8, 5.42 and so on, approaching 20.
        q = 0.9 * q + 2.0;
        EXPECT_DOUBLE_EQ(linear.frequency, (h + 1) * 100.0);
        EXPECT_DOUBLE_EQ(linear.q, q);
    }
    // The sixteenth harmonic lies at only 1700 Hz, so it is the count that ends the series here,
    // not the rate.
    EXPECT_FALSE(linear.Next()); // 16 at most, whatever MaxCount says

    band.Harmonics.Depth = 0.0;
    // At depth 0 the series is empty from the start, so no harmonics with zero gain are produced.
    EXPECT_FALSE(YHarmonicSeries(band, 6.0, 100.0, 2.0, kRate).Next());

    // Out-of-range depth and spacing are limited to their parameter ranges.
    band.Harmonics.Linear = false;
    band.Harmonics.Depth = 50.0;
    band.Harmonics.Semitones = -3.0;
    YHarmonicSeries limited(band, 6.0, 100.0, 2.0, kRate);
    ASSERT_TRUE(limited.Next());
    // Depth 50 acts as 1, so the gain stays at 6 dB; a spacing of -3 acts as one semitone, putting
    // the first harmonic at about 105.95 Hz.
    EXPECT_DOUBLE_EQ(limited.gain, 6.0);
    EXPECT_NEAR(limited.frequency, 100.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
}

TEST(YBandFilterDesignTest, GainCurveKeepsEndsAndSign)
{
    for (double curve : {-1.0, -0.4, 0.0, 0.6, 1.0})
        for (double gain : {0.0, 24.0, -24.0})
            EXPECT_NEAR(BendGain(gain, curve), gain, 1e-12) << curve << " " << gain;
    // Half of the range, bent fully one way: 0.5^4 = 0.0625, so -12 dB becomes -1.5 dB.
    EXPECT_NEAR(BendGain(-12.0, 1.0), -24.0 * std::pow(0.5, 4), 1e-12);
    // The opposite curve mirrors this: 24 * (1 - 0.0625) = 22.5 dB.
    EXPECT_NEAR(BendGain(12.0, -1.0), 24.0 * (1.0 - std::pow(0.5, 4)), 1e-12);
    EXPECT_EQ(BendGain(7.0, 0.0), 7.0);
}
