/*
 * Turns the settings of an equalizer band into a cascade of biquad sections and runs audio through
 * it. GetBandInputs supplies limited frequency, Q and gain; Design or DesignRegionFilter restarts
 * the section count and picks the builders, which all end in AddSection. The section arrays only
 * grow, so count, not their length, says how many sections are live. Beside each section stands
 * its share of the band gain, which ProcessModulated needs to follow a gain that changes per
 * sample. Filter memory lives apart in YBandSectionStates, one object per channel, so one design
 * can serve several channels.
 */
#include "eq/YBandFilterDesign.h"

#include "core/YException.h"
#include "dsp/filters/YBiquad.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "eq/YEqualizerBand.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

// Row r holds the Q values of the r + 1 second-order sections that form a Butterworth filter of
// order 2(r + 1), highest Q first; the rest of the row is zero. AddButterworth relies on the first
// entry being the resonant one.
const double ButterworthTable[kButterworthRows][kButterworthRows] = {
    {0.7071067812},
    {1.3065629649, 0.5411961001},
    {1.9318516526, 0.7071067812, 0.5176380902},
    {2.5629154477, 0.8999762231, 0.6013448869, 0.5097955791},
    {3.1962266107, 1.1013446323, 0.7071067812, 0.5611631188, 0.5062325629},
    {3.8306487878, 1.3065629649, 0.8213398159, 0.6302362070, 0.5411961001, 0.5043144803},
    {4.4657021352, 1.5138713215, 0.9397929600, 0.7071067812, 0.5905110548, 0.5297264863, 0.5031637883},
    {5.1011486187, 1.7224470982, 1.0606776860, 0.7881546235, 0.6468217834, 0.5669440348, 0.5224986149,
     0.5024192862},
    {5.7368566228, 1.9318516526, 1.1831007916, 0.8717233978, 0.7071067812, 0.6103872944, 0.5516889595,
     0.5176380902, 0.5019099188},
    {6.3727474216, 2.1418287849, 1.3065629649, 0.9569404277, 0.7698845216, 0.6575434999, 0.5864138483,
     0.5411961001, 0.5142075968, 0.5015460992},
};

namespace
{

constexpr double kHalfSqrt2 = 0.7071067811865476;
constexpr double kLn2 = 0.6931471805599453;
// exp(width * kLn8) is 8 to the power of width, so the band edges spread by a factor from 1.1 to
// 8.1 once 0.1 is added.
constexpr double kLn8 = 2.0794415416798357;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLnToDb = 8.685889638065037;   // 20 / ln 10
// Half an octave above 10 Hz and, below, half an octave above 20000 Hz. DesignSlope measures its
// distance in octaves from these points.
constexpr double kLowSlopeBase = 3.8219280948873626;  // log2(10 sqrt 2)
constexpr double kHighSlopeTop = 14.787712379549449;  // log2(20000 sqrt 2)
constexpr double kMinBandFrequency = 20.0;
constexpr double kMaxHighSlopeLimit = 44000.0;
constexpr double kMaxFractionalOrder = 10.0;
constexpr double kRegionUnitGainDb = 6.02059991327;  // 20 log10 2

// Limits a value into lo .. hi; a value that is not a number takes lo.
double Limit(double x, double lo, double hi) noexcept
{
    // Written as a negation so that a NaN, which fails every comparison, also takes lo.
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

int32_t LimitRow(int32_t row) noexcept
{
    return std::clamp(row, 0, kButterworthRows - 1);
}

bool IsGainKind(int32_t kind) noexcept
{
    // A range test, so the gain kinds have to stay adjacent in the biquad enum.
    return kind >= kBiquadPeak && kind <= kBiquadHighShelf;
}

[[noreturn]] void ThrowDivisionByZero()
{
    throw YException(YString::Literal("Complex division by zero."), kErrorGeneral);
}

double FromDb(double gain) noexcept
{
    return std::exp(gain * 0.11512925464970229); // ln 10 / 20
}

} // namespace

// Turns H into H - 1, leaving only what the section adds to the signal. The feedback terms are
// stored with a plus sign, so the denominator is 1 - a1 z^-1 - a2 z^-2, and subtracting it from
// the numerator adds a1 and a2.
void SubtractUnity(YBiquad& section) noexcept
{
    section.b0 -= 1.0;
    section.b1 += section.a1;
    section.b2 += section.a2;
}

// Picks the section gain that still peaks at the requested gain after SubtractUnity. For 6.02 dB,
// a factor of 2, the section gets a factor of 3, or 9.54 dB, and 3 - 1 is 2 again. At 0 dB the
// factor is 2, hence the constant.
double RegionGainDb(double gain) noexcept
{
    if (std::abs(gain) < 1e-10)
        return kRegionUnitGainDb;
    return std::abs(20.0 * std::log10(1.0 + FromDb(gain)));
}

// Divides in place by first scaling with the larger part of b, which avoids forming c * c + d * d
// and its overflow. A zero or NaN divisor throws, so callers that must not fail have to catch it.
YComplex& ComplexDivide(YComplex& a, const YComplex& b)
{
    const double c = b.re;
    const double d = b.im;
    if (std::isnan(c) || std::isnan(d))
        ThrowDivisionByZero();
    if (std::abs(d) < std::abs(c))
    {
        const double r = d / c;
        const double den = d * r + c;
        if (den == 0.0)
            ThrowDivisionByZero();
        // Held back in a local because the imaginary part still needs the old a.re.
        const double re = (a.re + a.im * r) / den;
        a.im = (a.im - a.re * r) / den;
        a.re = re;
    }
    else
    {
        if (d == 0.0)
            ThrowDivisionByZero();
        const double r = c / d;
        const double den = c * r + d;
        if (den == 0.0)
            ThrowDivisionByZero();
        const double re = (a.re * r + a.im) / den;
        a.im = (a.im * r - a.re) / den;
        a.re = re;
    }
    return a;
}

int32_t BandTypeToDesignType(int32_t bandType) noexcept
{
    // Indexed by the band type number, so the order of the entries is part of the meaning of that
    // number.
    static constexpr int32_t kTable[] = {kDesignPeak,      kDesignPeakAnalog, kDesignBandShelfHO, kDesignBandShelfOrderHO,
                                         kDesignLowShelfHO, kDesignHighShelfHO, kDesignLowShelf,  kDesignHighShelf,
                                         kDesignLowSlope,  kDesignHighSlope,  kDesignBandPass,    kDesignNotch,
                                         kDesignLowPass,   kDesignHighPass,   kDesignAllPass};
    if (bandType < 0 || bandType >= int32_t(std::size(kTable)))
        return -1;
    return kTable[bandType];
}

// Bends the gain along a fourth-power curve that leaves 0 and 24 dB in place. For 12 dB, u is 0.5:
// a curve of 1 gives 0.0625, or 1.5 dB, and a curve of -1 gives 0.9375, or 22.5 dB. The sign is
// put back at the end, so cuts mirror boosts.
double BendGain(double gain, double curve) noexcept
{
    if (curve == 0.0)
        return gain;
    const double u = std::abs(gain) / 24.0;
    double phi;
    if (curve > 0.0)
    {
        const double u2 = u * u;
        phi = u + curve * (u2 * u2 - u);
    }
    else
    {
        const double v = 1.0 - u;
        const double v2 = v * v;
        phi = u + curve * (v2 * v2 - v);
    }
    return std::copysign(24.0 * phi, gain);
}

YBandInputs GetBandInputs(const YEqualizerBand& band, double sampleRate, double frequencyFactor, double gainCurve,
                          double depth) noexcept
{
    YBandInputs inputs;
    const double frequency = FrequencyFromX(band.AppliedX) * frequencyFactor;
    // The lower bound is applied last and so wins when the rate is very low. Staying 1 Hz under
    // half the rate keeps the design frequency below Nyquist.
    inputs.frequency = std::max(kMinBandFrequency, std::min(sampleRate / 2.0 - 1.0, frequency));
    if (std::isnan(inputs.frequency))
        inputs.frequency = kMinBandFrequency;
    inputs.q = QualityFromWidth(band.AppliedWidth);
    // Depth scales the bent gain. In the other order the curve would act on a smaller value: 12 dB
    // with curve 1 and depth 0.5 gives 0.75 dB here, but about 0.09 dB if scaled first.
    inputs.gain = BendGain(band.AppliedY, gainCurve) * depth;
    return inputs;
}

YHarmonicSeries::YHarmonicSeries(const YEqualizerBand& band, double fundamentalGain, double fundamentalFrequency,
                                 double fundamentalQ, double sampleRate) noexcept
    : gain(fundamentalGain), frequency(fundamentalFrequency), q(fundamentalQ), switches(band.HarmonicItems),
      fundamental(fundamentalFrequency), depth(Limit(band.Harmonics.Depth, -1.0, 1.0)),
      semitones(Limit(band.Harmonics.Semitones, 1.0, 48.0)), nyquist(sampleRate / 2.0),
      maxCount(std::min(band.Harmonics.MaxCount, kHarmonicSwitchCount)), linear(band.Harmonics.Linear)
{
    // Twelve semitones give a ratio of 2, seven about 1.498.
    ratio = std::exp(semitones * kLn2 / 12.0);
}

// Steps to the next harmonic. All end conditions are tested before the first write, so a false
// return leaves the series on its last harmonic. The switches play no part here: a harmonic that
// is off still passes its gain and frequency on to the next one, and the caller asks IsOn.
bool YHarmonicSeries::Next() noexcept
{
    if (index >= maxCount)
        return false;
    const double nextGain = gain * depth;
    // The depth lies within -1 to 1, so gains do not grow, and a negative depth alternates their
    // sign. The negated test also ends the series on a NaN.
    if (!(std::abs(nextGain) >= 0.001))
        return false;
    const bool octave = std::abs(semitones - 12.0) < 1e-10;
    const int32_t h = index + 1;
    double nextFrequency;
    double nextQ = q;
    if (linear)
    {
        // Linear spacing multiplies the fundamental by 2, 3, 4 and so on for an octave. Other
        // intervals bend that with the exponent ratio / 2, which is 1 at the octave, so both forms
        // agree there.
        nextFrequency = octave ? (h + 1) * fundamental : fundamental * std::pow(double(h + 1), ratio / 2.0);
        // Evenly spaced harmonics lie closer together in octaves as they rise, so each gets
        // narrower: a Q of 1 becomes 2.9, then 4.61, approaching 20.
        nextQ = 0.9 * q + 2.0;
    }
    else
    {
        nextFrequency = octave ? 2.0 * frequency : frequency * ratio;
    }
    if (!(nextFrequency < nyquist))
        return false;
    index = h;
    gain = nextGain;
    frequency = nextFrequency;
    q = nextQ;
    return true;
}

bool YHarmonicSeries::IsOn() const noexcept
{
    return index >= 1 && index <= kHarmonicSwitchCount && switches[index - 1];
}

void YBandFilterDesign::AddSection(int32_t kind, double gain, double frequency, double sampleRate, double q,
                                   double share)
{
    // Slots left over from an earlier, longer design are reused; the arrays grow together only
    // when all are taken, which keeps their indices matched.
    if (count == sections.Count())
    {
        sections.Add(YBiquadSection());
        gainShares.Add(0.0);
    }
    sections[count].SetFilter(kind, gain, frequency, sampleRate, q);
    gainShares[count] = share;
    ++count;
}

void YBandFilterDesign::AddOrderSections(int32_t kind, double gain, double frequency, double sampleRate,
                                         int32_t row, double share)
{
    row = LimitRow(row);
    const int32_t c = row + 1;
    const bool gainKind = IsGainKind(kind);
    for (int32_t k = 0; k < c; ++k)
    {
        // Equal parts in dB add up to the full gain: 12 dB over three sections is 4 dB each.
        const double sectionGain = gainKind ? gain / c : 0.0;
        // Only the first section carries a share. ProcessModulated computes its factors there and
        // reuses them for the following sections, whose gain is the same.
        const double sectionShare = gainKind && k == 0 ? share / c : 0.0;
        AddSection(kind, sectionGain, frequency, sampleRate, ButterworthTable[row][k], sectionShare);
    }
}

void YBandFilterDesign::AddButterworth(int32_t kind, double gain, double frequency, double sampleRate, double q,
                                       int32_t row, double share)
{
    row = LimitRow(row);
    for (int32_t k = 0; k <= row; ++k)
    {
        // The user's Q scales only the most resonant section, so a q of 1 gives the plain
        // Butterworth response.
        const double sectionQ = k == 0 ? q * ButterworthTable[row][0] : ButterworthTable[row][k];
        AddSection(kind, gain, frequency, sampleRate, sectionQ, k == 0 ? share : 0.0);
    }
}

// Makes the slope follow a non-integer order without jumps for gain kinds, by splitting the gain
// between two neighbouring whole orders. Pass filters cannot be blended by gain in a cascade, so
// from order 1 up they use the whole part only.
void YBandFilterDesign::AddFractionalOrder(int32_t kind, double gain, double frequency, double sampleRate,
                                           double order, double share)
{
    order = Limit(order, 0.0, kMaxFractionalOrder);
    const int32_t n = int32_t(order);
    const double phi = order - n;
    if (n <= 0)
    {
        // Below order 1 a single section softens instead: its Q runs from 0.38 up to 0.7071, which
        // meets the one-section row used at order 1.
        AddSection(kind, gain, frequency, sampleRate, 0.38 + phi * 0.32710678118654757, share);
        return;
    }
    if (n <= 9 && IsGainKind(kind) && std::abs(order - std::round(order)) > 1e-5)
    {
        // Order 2.25 with 12 dB becomes two sections sharing 9 dB and three sharing 3 dB. Each
        // group begins with its own share, so the modulated run computes new factors at the second
        // group.
        AddOrderSections(kind, gain * (1.0 - phi), frequency, sampleRate, n - 1, share * (1.0 - phi));
        AddOrderSections(kind, gain * phi, frequency, sampleRate, n, share * phi);
        return;
    }
    AddOrderSections(kind, gain, frequency, sampleRate, n - 1, share);
}

void YBandFilterDesign::SetOctaveShelves(int32_t kind, double gain, double share, double startFrequency,
                                         double sampleRate, int32_t shelfCount)
{
    // Starting over lets CorrectSlope call this again to replace the shelves of the first attempt.
    count = 0;
    double frequency = startFrequency;
    // The first shelf is added whatever its frequency, so the design is not empty; later ones must
    // lie below half the rate.
    for (int32_t k = 0; k == 0 || (k < shelfCount && frequency < sampleRate / 2.0); ++k)
    {
        AddSection(kind, gain, frequency, sampleRate, kHalfSqrt2, k == 0 ? share : 0.0);
        frequency *= 2.0;
    }
}

// Evaluates every live section at one frequency on the unit circle and multiplies the responses.
// An empty design gives 0 dB. ComplexDivide may throw on a degenerate denominator, and a response
// of zero gives minus infinity, so the result needs checking.
double YBandFilterDesign::MagnitudeDb(double frequency, double sampleRate) const
{
    const double w = kTwoPi * frequency / sampleRate;
    const double c = std::cos(w);
    const double s = std::sin(w);
    YComplex z1{1.0, 0.0};
    ComplexDivide(z1, YComplex{c, s});
    YComplex z2{1.0, 0.0};
    ComplexDivide(z2, YComplex{c * c - s * s, 2.0 * s * c});
    YComplex h{1.0, 0.0};
    for (int32_t i = 0; i < count; ++i)
    {
        const YBiquad& section = sections[i];
        YComplex numerator{section.b0 + section.b1 * z1.re + section.b2 * z2.re,
                           section.b1 * z1.im + section.b2 * z2.im};
        const YComplex denominator{1.0 - section.a1 * z1.re - section.a2 * z2.re,
                                   -section.a1 * z1.im - section.a2 * z2.im};
        ComplexDivide(numerator, denominator);
        h = YComplex{h.re * numerator.re - h.im * numerator.im, h.re * numerator.im + h.im * numerator.re};
    }
    return std::log(std::hypot(h.re, h.im)) * kLnToDb;
}

// The sections are in series, so scaling one numerator scales the whole cascade.
void YBandFilterDesign::ScaleFirstNumerator(double factor) noexcept
{
    if (count == 0)
        return;
    YBiquad& first = sections[0];
    first.b0 *= factor;
    first.b1 *= factor;
    first.b2 *= factor;
}

void YBandFilterDesign::CorrectSlope(int32_t kind, double gain, double factor, double start, double sampleRate,
                                     int32_t shelves, double atFrequency)
{
    double level;
    try
    {
        level = MagnitudeDb(atFrequency, sampleRate);
    }
    catch (const YException&)
    {
        // No evaluation, no correction: the uncorrected slope is still a valid design.
        return;
    }
    // A gain near 0 dB gives a level near 0, and the division below would then have no useful
    // result.
    if (!std::isfinite(level) || std::abs(level) < 1e-10)
        return;
    // One proportional step: if 6 dB was wanted and 4 dB measured, every shelf is scaled by 1.5.
    // The share takes the same factor so that modulated gain matches the static design.
    const double k = gain / level;
    SetOctaveShelves(kind, gain * factor * k, factor * k, start, sampleRate, shelves);
}

void YBandFilterDesign::DesignSlope(bool high, double gain, double frequency, double sampleRate)
{
    if (!high)
    {
        int32_t shelves = 1;
        double start = frequency;
        // Walks down in octaves to 10 Hz or below, so that the upward run of SetOctaveShelves ends
        // on the requested frequency. For 80 Hz the shelves sit at 10, 20, 40 and 80.
        while (start > 10.0)
        {
            start *= 0.5;
            ++shelves;
        }
        // Counts the shelves that act at 20 Hz. For 80 Hz those at 80 and 40 act almost fully and
        // the one at 20 by half, about 2.5, so each gets 0.4 of the gain.
        const double factor = 1.0 / (std::log2(frequency) - kLowSlopeBase);
        SetOctaveShelves(kBiquadLowShelf, gain * factor, factor, start, sampleRate, shelves);
        // With so few shelves the estimate is coarse, so the level at 20 Hz is measured and
        // corrected.
        if (frequency < 40.0)
            CorrectSlope(kBiquadLowShelf, gain, factor, start, sampleRate, shelves, 20.0);
        return;
    }
    const double limit = std::min(sampleRate / 2.0, kMaxHighSlopeLimit);
    int32_t shelves = 1;
    // The cap of 64 ends the loop for a frequency that doubling does not raise, such as 0.
    for (double next = frequency * 2.0; next < limit && shelves < 64; next *= 2.0)
        ++shelves;
    const double factor = 1.0 / (kHighSlopeTop - std::log2(frequency));
    // A lone shelf takes the whole gain. Two or more shelves need a frequency under 22000 Hz,
    // which keeps the octave count in factor above zero.
    if (shelves == 1 || !std::isfinite(factor))
    {
        AddSection(kBiquadHighShelf, gain, frequency, sampleRate, kHalfSqrt2, 1.0);
        return;
    }
    SetOctaveShelves(kBiquadHighShelf, gain * factor, factor, frequency, sampleRate, shelves);
    if (frequency > 10000.0)
        CorrectSlope(kBiquadHighShelf, gain, factor, frequency, sampleRate, shelves, 20000.0);
}

void YBandFilterDesign::Design(int32_t designType, double gain, double frequency, double sampleRate, double q,
                               double width, double order)
{
    count = 0;
    type = designType;
    width = Limit(width, 0.0, 1.0);
    const double spread = std::exp(width * kLn8) + 0.1;
    const double nyquistLimit = sampleRate / 2.0 - 1.0;
    switch (designType)
    {
    case kDesignPeak:
        AddSection(kBiquadPeak, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignPeakAnalog:
        AddSection(kBiquadPeakAnalog, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignLowShelf:
        AddSection(kBiquadLowShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignHighShelf:
        AddSection(kBiquadHighShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignBandPass:
        AddSection(kBiquadBandPass, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignNotch:
        AddSection(kBiquadNotch, gain, frequency, sampleRate, q, 1.0);
        break;
    case kDesignBandShelfHO:
    case kDesignBandShelfOrderHO:
    {
        // The steepness falls as the band widens: r is 10 at width 0 and 0.9 at width 1, where
        // each edge is a single soft section.
        const double root = 1.0 - 0.7 * std::sqrt(width);
        const double r = designType == kDesignBandShelfHO ? 10.0 * root * root : order;
        AddFractionalOrder(kBiquadHighShelf, gain, std::min(frequency / spread, nyquistLimit), sampleRate, r, 1.0);
        // The first shelf lifts everything above the lower edge and this one takes it back above
        // the upper edge, leaving the gain between them. Its share of -1 makes a modulated gain
        // cancel the same way.
        AddFractionalOrder(kBiquadHighShelf, -gain, std::min(frequency * spread, nyquistLimit), sampleRate, r, -1.0);
        break;
    }
    case kDesignLowShelfHO:
    case kDesignHighShelfHO:
    {
        const double r = 10.0 * (1.0 - width) * (1.0 - width);
        const int32_t kind = designType == kDesignLowShelfHO ? kBiquadLowShelf : kBiquadHighShelf;
        AddFractionalOrder(kind, gain, frequency, sampleRate, r, 1.0);
        break;
    }
    case kDesignLowSlope:
    case kDesignHighSlope:
        DesignSlope(designType == kDesignHighSlope, gain, frequency, sampleRate);
        break;
    case kDesignLowPass:
    case kDesignHighPass:
    case kDesignAllPass:
    {
        const int32_t kind = designType == kDesignLowPass    ? kBiquadLowPass
                             : designType == kDesignHighPass ? kBiquadHighPass
                                                             : kBiquadAllPass;
        // Here the order is a table row: 0 builds one section and 9 builds ten.
        AddButterworth(kind, gain, frequency, sampleRate, q, int32_t(std::lround(Limit(order, 0.0, 9.0))), 1.0);
        break;
    }
    default:
        break;
    }
    if (count > 0 && gainShares[0] < 0.0)
        gainShares[0] = 1.0;
}

// Builds a filter that passes the part of the signal the band works on, rather than the equalized
// signal. Peaks and plain shelves subtract the dry signal, shelves of higher order become pass
// filters, and the pass, notch and all-pass types reuse Design with a gain of 0 dB.
void YBandFilterDesign::DesignRegionFilter(int32_t designType, double gain, double frequency, double sampleRate,
                                           double q, double width, double order, bool swapPasses)
{
    count = 0;
    type = designType;
    width = Limit(width, 0.0, 1.0);
    const double spread = std::exp(width * kLn8) + 0.1;
    const double nyquistLimit = sampleRate / 2.0 - 1.0;
    const double orderFromWidth = 10.0 * (1.0 - width) * (1.0 - width);
    switch (designType)
    {
    case kDesignPeak:
    case kDesignPeakAnalog:
    case kDesignLowShelf:
    case kDesignHighShelf:
    {
        const int32_t kind = designType == kDesignPeak         ? kBiquadPeak
                             : designType == kDesignPeakAnalog ? kBiquadPeakAnalog
                             : designType == kDesignLowShelf   ? kBiquadLowShelf
                                                               : kBiquadHighShelf;
        AddSection(kind, RegionGainDb(gain), frequency, sampleRate, q, 1.0);
        SubtractUnity(sections[0]);
        break;
    }
    case kDesignBandShelfHO:
    case kDesignBandShelfOrderHO:
    {
        const double r = designType == kDesignBandShelfHO ? orderFromWidth : order;
        // High pass and low pass in series leave the band between the edges. The gain is then put
        // on the first numerator, since pass sections carry none.
        AddFractionalOrder(kBiquadHighPass, 0.0, std::min(frequency / spread, nyquistLimit), sampleRate, r, 1.0);
        AddFractionalOrder(kBiquadLowPass, 0.0, std::min(frequency * spread, nyquistLimit), sampleRate, r, 1.0);
        ScaleFirstNumerator(FromDb(gain));
        break;
    }
    case kDesignLowShelfHO:
    case kDesignHighShelfHO:
    {
        const int32_t kind = designType == kDesignLowShelfHO ? kBiquadLowPass : kBiquadHighPass;
        AddFractionalOrder(kind, 0.0, frequency, sampleRate, orderFromWidth, 1.0);
        ScaleFirstNumerator(FromDb(gain));
        break;
    }
    case kDesignLowSlope:
        AddSection(kBiquadLowPass, 0.0, frequency, sampleRate, kHalfSqrt2, 1.0);
        break;
    case kDesignHighSlope:
        AddSection(kBiquadHighPass, 0.0, frequency, sampleRate, kHalfSqrt2, 1.0);
        break;
    case kDesignLowPass:
        // Design stores the type it is given, so after a swap the stored type is that of the
        // filter really built.
        Design(swapPasses ? kDesignHighPass : kDesignLowPass, 0.0, frequency, sampleRate, q, width, order);
        break;
    case kDesignHighPass:
        Design(swapPasses ? kDesignLowPass : kDesignHighPass, 0.0, frequency, sampleRate, q, width, order);
        break;
    case kDesignBandPass:
    case kDesignNotch:
    case kDesignAllPass:
        Design(designType, 0.0, frequency, sampleRate, q, width, order);
        break;
    default:
        break;
    }
}

namespace
{

constexpr double kDbToLnAmplitude = 0.11512925464970228;
// The bound of every output of the modulated sections.
constexpr double kModulatedLimit = 100000.0;

} // namespace

// Lets a running filter take over storage that was allocated elsewhere, without allocating or
// losing its memory. clearedFor stays as it is, so the next Prepare with the same count continues
// the sound. Afterwards roomy holds the old storage, and its owner frees it.
bool YBandSectionStates::AdoptRoom(YBandSectionStates& roomy) noexcept
{
    // Reserve gives roomy its states (zero); the ones in use are copied over the first of them.
    if (roomy.states.Count() < states.Count())
        return false;
    std::copy(states.begin(), states.end(), roomy.states.begin());
    std::swap(states, roomy.states);
    return true;
}

// Returns at least n states, or nullptr when the storage cannot grow. Calling Reserve beforehand
// avoids the allocation here.
YBiquadState* YBandSectionStates::Prepare(int32_t n) noexcept
{
    if (states.Count() < n)
    {
        try
        {
            states.SetCount(n);
        }
        catch (...)
        {
            return nullptr;
        }
    }
    // Memory from a cascade of another length does not fit the new sections, so it is zeroed. With
    // an equal count it is kept, and changed coefficients carry on from the running signal.
    if (clearedFor != n)
    {
        std::fill(states.begin(), states.end(), YBiquadState());
        clearedFor = n;
    }
    return states.Data();
}

void YBandSectionStates::Reserve(int32_t n)
{
    if (states.Count() < n)
        states.SetCount(n);
}

void YBandSectionStates::Clear(int32_t clearedForCount) noexcept
{
    std::fill(states.begin(), states.end(), YBiquadState());
    // Names the section count these zeros stand for; Prepare clears again only when asked for a
    // different one.
    clearedFor = clearedForCount;
}

void YBandFilterDesign::Reserve(int32_t n)
{
    if (sections.Capacity() < n)
        sections.SetCapacity(n);
    if (gainShares.Capacity() < n)
        gainShares.SetCapacity(n);
}

namespace
{

// Copies the elements into roomy's storage and swaps the two arrays, so that array holds the
// larger storage and roomy the old one. roomy's capacity holds array's count (checked by the
// callers).
template <typename Array>
void MoveIntoRoom(Array& array, Array& roomy) noexcept
{
    // Stays within the existing capacity, so nothing is allocated and noexcept holds.
    roomy.SetCountWithinCapacity(array.Count());
    std::copy(array.begin(), array.end(), roomy.begin());
    std::swap(array, roomy);
}

} // namespace

bool YBandFilterDesign::AdoptRoom(YBandFilterDesign& roomy) noexcept
{
    // Both capacities are checked before either array moves, so sections and shares cannot end up
    // split between the two objects.
    if (roomy.sections.Capacity() < sections.Count() || roomy.gainShares.Capacity() < gainShares.Count())
        return false;
    MoveIntoRoom(sections, roomy.sections);
    MoveIntoRoom(gainShares, roomy.gainShares);
    return true;
}

// An upper bound for sizing storage, not the count a design will have: a low pass of order 3 uses
// four sections but gets room for ten.
int32_t YBandFilterDesign::SectionsFor(int32_t designType) noexcept
{
    switch (designType)
    {
    case kDesignPeak:
    case kDesignPeakAnalog:
    case kDesignLowShelf:
    case kDesignHighShelf:
    case kDesignBandPass:
    case kDesignNotch:
        return 1;
    case kDesignLowPass:
    case kDesignHighPass:
    case kDesignAllPass:
        return kButterworthRows;
    // A fractional order of at most 10 crossfades two Butterworth rows of up to 9 and 10
    // sections; the band shelves build two of them.
    case kDesignLowShelfHO:
    case kDesignHighShelfHO:
        return 2 * kButterworthRows - 1;
    case kDesignBandShelfHO:
    case kDesignBandShelfOrderHO:
        return 2 * (2 * kButterworthRows - 1);
    // The octave shelves grow with the rate.
    case kDesignLowSlope:
    case kDesignHighSlope:
        return kMaxSections;
    default:
        return 0;
    }
}

void YBandFilterDesign::CopyFrom(const YBandFilterDesign& other)
{
    // Setting count to 0 below would erase the source if it were this same object.
    if (this == &other)
        return;
    type = other.type;
    count = 0;
    for (int32_t i = 0; i < other.count; ++i)
    {
        if (count == sections.Count())
        {
            sections.Add(other.sections[i]);
            gainShares.Add(other.gainShares[i]);
        }
        else
        {
            sections[count] = other.sections[i];
            gainShares[count] = other.gainShares[i];
        }
        ++count;
    }
}

void YBandFilterDesign::Process(YBandSectionStates& states, const float* source, float* destination,
                                int32_t sampleCount) noexcept
{
    // Runs even for an empty design, which marks the states as cleared for 0 sections, so a later
    // design starts from silence.
    YBiquadState* state = states.Prepare(count);
    if (state == nullptr || sampleCount <= 0)
        return;
    if (count == 0)
    {
        if (source != destination)
            std::copy(source, source + sampleCount, destination);
        return;
    }
    // Only the first section reads source; the others work in place on destination, which may be
    // the same buffer.
    YCascadeKernels::BiquadProcessFloat(sections[0], state[0], source, destination, sampleCount);
    for (int32_t i = 1; i < count; ++i)
        YCascadeKernels::BiquadProcessFloat(sections[i], state[i], destination, destination, sampleCount);
}

// Runs the cascade in place while the gain follows gainDb sample by sample. factors is scratch
// space for sampleCount values, overwritten at each section that carries a share. Channels beyond
// 64 are left untouched. The gain sections keep the coefficients of the last sample.
void YBandFilterDesign::ProcessModulated(YBandSectionStates* const* states, float* const* channels,
                                         int32_t sampleCount, int32_t channelCount, const float* gainDb,
                                         float* factors) noexcept
{
    if (sampleCount <= 0 || channelCount <= 0)
        return;
    constexpr int32_t kMaxChannels = 64;
    channelCount = std::min(channelCount, kMaxChannels);
    YBiquadState* channelStates[kMaxChannels];
    // All states are fetched before any audio is touched, so a failure leaves every channel
    // unprocessed instead of only some of them.
    for (int32_t c = 0; c < channelCount; ++c)
    {
        channelStates[c] = states[c]->Prepare(count);
        if (channelStates[c] == nullptr)
            return;
    }
    bool factorsReady = false;
    for (int32_t i = 0; i < count; ++i)
    {
        YBiquadSection& section = sections[i];
        const bool gainSection = section.type >= kBiquadPeak && section.type <= kBiquadHighShelf;
        const double share = gainShares[i];
        if (gainSection && share != 0.0)
        {
            // Half the share makes each factor the square root of the section's linear gain. For
            // 12 dB and a share of 0.5 the section gets 6 dB, and the factor is 10^(6/40), about
            // 1.41.
            const float q = static_cast<float>(static_cast<float>(share * 0.5) * kDbToLnAmplitude);
            for (int32_t n = 0; n < sampleCount; ++n)
                factors[n] = gainDb[n] * q;
            platform::Exponential(factors, factors, sampleCount);
            factorsReady = true;
        }
        // Pass sections have no gain to follow, and a gain section before the first share has no
        // factors yet; both run with their designed coefficients.
        if (!gainSection || !factorsReady)
        {
            for (int32_t c = 0; c < channelCount; ++c)
                YCascadeKernels::BiquadProcessFloat(section, channelStates[c][i], channels[c], channels[c],
                                                    sampleCount);
            continue;
        }
        // Samples form the outer loop so that the coefficients are computed once per sample and
        // shared by all channels.
        for (int32_t n = 0; n < sampleCount; ++n)
        {
            section.ComputeBiquad(factors[n]);
            const double b0 = section.b0;
            const double b1 = section.b1;
            const double b2 = section.b2;
            const double a1 = section.a1;
            const double a2 = section.a2;
            for (int32_t c = 0; c < channelCount; ++c)
            {
                YBiquadState& s = channelStates[c][i];
                const double x = channels[c][n];
                double y = b0 * x + b1 * s.x1 + b2 * s.x2 + a1 * s.y1 + a2 * s.y2;
                // The bound of the block runners; a NaN fails both comparisons and becomes 0.
                y = y > kModulatedLimit ? kModulatedLimit : (y >= -kModulatedLimit ? y : (y < 0.0 ? -kModulatedLimit : 0.0));
                // The older values move before the new ones are written. The bounded output is
                // what feeds back, so an overshoot cannot grow through the recursion.
                s.y2 = s.y1;
                s.x2 = s.x1;
                s.y1 = y;
                s.x1 = x;
                channels[c][n] = static_cast<float>(y);
            }
        }
    }
}

} // namespace corvale
