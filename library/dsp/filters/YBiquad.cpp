/*
 * Turns a filter type, frequency, Q and gain into the five normalised coefficients of an IIR
 * section. SetFilter stores the inputs and derives the angular frequency w, then fills first-order
 * designs in directly. For second-order types it caches cosW and alpha and hands over to
 * ComputeBiquad. ComputeBiquad can later be called alone with a new amplitude factor, and it then
 * relies on the type, w, q, cosW and alpha left by the last SetFilter. Either path raises the
 * changed flag only after the coefficients are written.
 */
#include "dsp/filters/YBiquad.h"

#include "core/YException.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;
// ln(10) / 40: e^(gain x this) = 10^(gain / 40), the amplitude factor of the cookbook designs.
constexpr double kDbToAmplitude = 0.05756462732485114;
// The fixed-zero low-pass of type 12: b0 = k (1 - p), b1 = b0 x r, unit gain at DC.
constexpr double kZeroLowPassGain = 0.8848307453347383;
// Chosen with the gain above so that k (1 + r) = 1: 0.88483 x 1.13016. This also makes k r equal
// to 1 - k.
constexpr double kZeroLowPassRatio = 0.13015964383300485;
constexpr double kZeroLowPassComplement = 0.11516925466526173; // 1 - kZeroLowPassGain

[[noreturn]] void ThrowInvalidType()
{
    throw YException(YString::Literal("Invalid filter type."), kErrorInvalidArgument);
}

// Relies on the numeric order of the enum: the one-pole types 6 and 7 sit between the two accepted
// ranges.
bool IsSecondOrderType(int32_t type)
{
    return (type >= kBiquadPeak && type <= kBiquadHighPass) || (type >= kBiquadBandPass && type <= kBiquadAllPass);
}

// The comparison is false for NaN as well as for negative input, so both give 0 instead of
// spreading NaN into the coefficients.
double SquareRootOfPositive(double x)
{
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

} // namespace

void YBiquad::SetFilter(int32_t filterType, double gainDb, double frequencyHz, double sampleRateHz, double quality)
{
    // An unknown type is refused before the record changes, so it keeps its last valid design.
    if (filterType < 0 || filterType > kBiquadHighPass1)
        ThrowInvalidType();

    type = filterType;
    frequency = frequencyHz;
    sampleRate = sampleRateHz;
    q = quality;
    w = (frequencyHz * kTwoPi) / sampleRateHz;
    // The pole of the one-pole types. For 1000 Hz at 48000 Hz, w is about 0.1309 and p about
    // 0.877, so type 6 gets b0 of about 0.123.
    const double p = std::exp(-w);

    switch (filterType)
    {
    case kBiquadLowPass6:
        b0 = 1.0 - p;
        a1 = p;
        b1 = a2 = b2 = 0.0;
        break;
    case kBiquadHighPass6:
        // Opposite b0 and b1 cancel DC, and the (1 + p) / 2 scale gives unit gain at Nyquist.
        b0 = p * 0.5 + 0.5;
        b1 = -b0;
        a1 = p;
        a2 = b2 = 0.0;
        break;
    case kBiquadAllPass1:
    {
        // The pole of the bilinear transform at w, as in the second-order passes: at 12 dB/oct a
        // crossover point's low-pass minus high-pass is exactly this all-pass (negated), at any
        // frequency up to half the rate. (exp(-w) only comes close well below a quarter of it.)
        const double t = std::tan(w * 0.5);
        // With b1 = -1 and a1 = k the numerator mirrors the denominator, so the magnitude is 1
        // everywhere; the sign is inverted at DC. At a quarter of the sample rate t is 1 and k is
        // 0, leaving an inverted one-sample delay.
        const double k = (1.0 - t) / (1.0 + t);
        b0 = k;
        b1 = -1.0;
        a1 = k;
        a2 = b2 = 0.0;
        break;
    }
    case kBiquadLowPassZero:
        b0 = kZeroLowPassGain - p * kZeroLowPassGain;
        b1 = b0 * kZeroLowPassRatio;
        a1 = p;
        a2 = b2 = 0.0;
        break;
    case kBiquadHighPassZero:
    {
        // Subtracting the type 12 response from 1 over the shared denominator keeps the pole, so
        // the two outputs add up to the input.
        const double lowPassB1 = (kZeroLowPassGain - p * kZeroLowPassGain) * kZeroLowPassRatio;
        b0 = p * kZeroLowPassGain + kZeroLowPassComplement;
        b1 = -(lowPassB1 + p);
        a1 = p;
        a2 = b2 = 0.0;
        break;
    }
    case kBiquadLowPass1:
    case kBiquadHighPass1:
    {
        const double s = std::sin(w);
        const double c = std::cos(w);
        // Equivalent to the tan(w / 2) form with numerator and denominator multiplied by 1 + cos
        // w. At a quarter of the sample rate s = 1 and c = 0, so m = 0.5, a1 = 0 and the low-pass
        // has b0 = b1 = 0.5.
        const double m = 1.0 / (s + 1.0 + c);
        a1 = (1.0 - s + c) * m;
        if (filterType == kBiquadLowPass1)
        {
            b0 = b1 = m * s;
        }
        else
        {
            b0 = 1.0 - m * s;
            b1 = -(a1 + m * s);
        }
        a2 = b2 = 0.0;
        break;
    }
    default:
        // Only second-order types get here. These cached values must be in place before
        // ComputeBiquad, which also sets the changed flag, hence the early return.
        cosW = std::cos(w);
        alpha = std::sin(w) / (quality + quality);
        gain = gainDb;
        ComputeBiquad(std::exp(gainDb * kDbToAmplitude));
        return;
    }
    changed = 1;
}

void YBiquad::ComputeBiquad(double a)
{
    if (!IsSecondOrderType(type))
        ThrowInvalidType();

    const double c = cosW;
    double rb0 = 1.0, rb1 = 0.0, rb2 = 0.0, ra0 = 1.0, ra1 = 0.0, ra2 = 0.0;
    int32_t design = type;
    // Near unity gain the plain peak design takes over; at a = 1 its numerator equals its
    // denominator and the signal passes unchanged. Only the local copy switches, so a later
    // re-gain returns to the analogue-matched design.
    if (design == kBiquadPeakAnalog && std::abs(a - 1.0) <= 0.00001)
        design = kBiquadPeak;

    switch (design)
    {
    case kBiquadPeak:
        // Multiplying alpha by a above and dividing below gives a squared at the centre and 1 at
        // DC and Nyquist. Replacing a by 1 / a swaps the two polynomials, so a cut exactly undoes
        // the equal boost.
        rb0 = 1.0 + alpha * a;
        rb1 = -2.0 * c;
        rb2 = 1.0 - alpha * a;
        ra0 = 1.0 + alpha / a;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha / a;
        break;
    case kBiquadPeakAnalog:
    {
        // Peaking section with the Nyquist gain of the analogue prototype (Orfanidis); every
        // difference carries e so that equal gains cannot divide by zero.
        const double e = 1e-8;
        const double piSquared = 9.869604401089358;
        const double a2Factor = a * a;
        const double g2 = a2Factor * a2Factor;
        const double w2 = w * w;
        const double d = w2 - piSquared;
        const double qq = q * q;
        // Squared magnitude of the analogue peak at Nyquist, where the angular frequency is pi.
        // Its root g1 becomes the section's gain there.
        const double h = (d * d + w2 * piSquared * a2Factor / qq) / (d * d + w2 * piSquared / (qq * a2Factor));
        const double g1 = h > 0.0 ? std::sqrt(h) : 0.0;
        const double g1Squared = std::max(h, 0.0);
        // Squared gain at the band edges: the geometric mean of the squared centre gain g2 and the
        // squared Nyquist gain.
        const double gb2 = std::max(g1 * a2Factor, 0.0);
        const double f = std::abs(g2 - gb2) + e;
        const double g00 = std::abs(g2 - 1.0) + e;
        const double f00 = std::abs(gb2 - 1.0) + e;
        const double g01 = std::abs(g2 - g1) + e;
        const double g11 = std::abs(g2 - g1Squared) + e;
        const double f01 = std::abs(gb2 - g1) + e;
        const double f11 = std::abs(gb2 - g1Squared) + e;
        const double tanHalf = std::tan(w * 0.5);
        const double wSquared = SquareRootOfPositive(g11 / g00) * tanHalf * tanHalf;
        const double halfBandwidth = SquareRootOfPositive((gb2 - g2) / (1.0 - gb2)) * (w * 0.5) / (q * a);
        const double dw = (1.0 + SquareRootOfPositive(f00 / f11) * wSquared) * std::tan(halfBandwidth);
        const double cc = f11 * dw * dw - 2.0 * wSquared * (f01 - std::sqrt(f00 * f11));
        const double dd = 2.0 * wSquared * (g01 - std::sqrt(g00 * g11));
        const double aa = SquareRootOfPositive((cc + dd) / f);
        const double bb = SquareRootOfPositive((g2 * cc + gb2 * dd) / f);
        // Dividing by n here already normalises the section, so ra0 is 1. The coefficient sums
        // then give a gain of 1 at DC and g1 at Nyquist.
        const double n = 1.0 + wSquared + aa;
        rb0 = (g1 + wSquared + bb) / n;
        rb1 = -2.0 * (g1 - wSquared) / n;
        rb2 = (g1 + wSquared - bb) / n;
        ra0 = 1.0;
        ra1 = -2.0 * (1.0 - wSquared) / n;
        ra2 = (1.0 + wSquared - aa) / n;
        break;
    }
    case kBiquadLowShelf:
    {
        // The shelf reaches a squared at DC and returns to 1 at Nyquist.
        const double root = 2.0 * std::sqrt(a) * alpha;
        rb0 = a * ((a + 1.0) - (a - 1.0) * c + root);
        rb1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
        rb2 = a * ((a + 1.0) - (a - 1.0) * c - root);
        ra0 = (a + 1.0) + (a - 1.0) * c + root;
        ra1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
        ra2 = (a + 1.0) + (a - 1.0) * c - root;
        break;
    }
    case kBiquadHighShelf:
    {
        // The low shelf mirrored in frequency: c and the middle coefficients change sign, which
        // moves the a squared gain to Nyquist.
        const double root = 2.0 * std::sqrt(a) * alpha;
        rb0 = a * ((a + 1.0) + (a - 1.0) * c + root);
        rb1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
        rb2 = a * ((a + 1.0) + (a - 1.0) * c - root);
        ra0 = (a + 1.0) - (a - 1.0) * c + root;
        ra1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
        ra2 = (a + 1.0) - (a - 1.0) * c - root;
        break;
    }
    case kBiquadLowPass:
        // The 1:2:1 numerator puts a double zero at Nyquist.
        rb0 = (1.0 - c) / 2.0;
        rb1 = 1.0 - c;
        rb2 = (1.0 - c) / 2.0;
        ra0 = 1.0 + alpha;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha;
        break;
    case kBiquadHighPass:
        rb0 = (1.0 + c) / 2.0;
        rb1 = -(1.0 + c);
        rb2 = (1.0 + c) / 2.0;
        ra0 = 1.0 + alpha;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha;
        break;
    case kBiquadBandPass:
        rb0 = alpha;
        rb1 = 0.0;
        rb2 = -alpha;
        ra0 = 1.0 + alpha;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha;
        break;
    case kBiquadNotch:
        // These zeros lie on the unit circle at w, so the centre frequency is cancelled
        // completely; alpha only sets the width.
        rb0 = 1.0;
        rb1 = -2.0 * c;
        rb2 = 1.0;
        ra0 = 1.0 + alpha;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha;
        break;
    case kBiquadAllPass:
        // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and
        // alters only the phase.
        rb0 = 1.0 - alpha;
        rb1 = -2.0 * c;
        rb2 = 1.0 + alpha;
        ra0 = 1.0 + alpha;
        ra1 = -2.0 * c;
        ra2 = 1.0 - alpha;
        break;
    default:
        break;
    }

    // For a low-pass with c = 0 and alpha = 1, ra0 is 2, so b0, b1, b2 become 0.25, 0.5, 0.25 and
    // both feedback terms are 0.
    const double g = 1.0 / ra0;
    b0 = rb0 * g;
    a1 = -ra1 * g;
    b1 = rb1 * g;
    a2 = -ra2 * g;
    b2 = rb2 * g;
    // Set last: the flag tells the cascades that a complete new design is in place.
    changed = 1;
}

} // namespace corvale
