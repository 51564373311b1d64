/*
 * Maps the reverb's values between plain numbers, knob positions, stored numbers and text, and
 * gives each kind its provisional range. The properties hold the curves and texts; the parameters
 * over them add applying, typing and storing. Whether a default is set before or after the range
 * matters in the set-up code, since taking a range clamps the value. The tap set at the end ties
 * its parameters to flat arrays of applied values and to one write counter per channel.
 */
#include "processors/YReverbValueProperties.h"

#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The construction rule of the reverb's number kinds: the default is the value as it stands,
// then the range is taken (clamping the value and deriving the increments).
template <typename Property>
void TakeConstructionRange(Property& property, double minimumValue, double maximumValue)
{
    // Reading the value after SetRange would give the clamped one: a value of 1.5 taken on 0..1
    // hands over 1.5 as the default, not 1.0.
    property.defaultValue = property.Get();
    property.SetRange(minimumValue, maximumValue);
}

constexpr double kDefaultFrequencyMinimum = 20.0;
constexpr double kDefaultFrequencyMaximum = 20000.0;
constexpr double kStoredFrequencyTolerance = 1e-4;

const char* DryWetTemplateText(YDryWetTemplate kind)
{
    switch (kind)
    {
    case YDryWetTemplate::PreviousDry:
        return "{0}% prev, {1}% dry";
    case YDryWetTemplate::OutputPrevious:
        return "{0}% out, {1}% prev";
    case YDryWetTemplate::WetDry:
        break;
    }
    return "{0}% wet, {1}% dry";
}

// Fourth power with the sign of t.
double SignedQuartic(double t)
{
    // Squaring loses the sign, so it is put back from t: -0.5 gives -0.0625.
    const double square = t * t;
    return t < 0.0 ? -square * square : square * square;
}

} // namespace

// --- Two decimals ---

YTwoDecimalNumberProperty::YTwoDecimalNumberProperty(const YValueHolder<double>& source, double minimumValue,
                                                     double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    SetFormat(YString::Literal("{0.2}"));
}

// --- Frequency ---

YFrequencyParameter::YFrequencyParameter()
{
    property.SetRange(kDefaultFrequencyMinimum, kDefaultFrequencyMaximum);
    property.SetDefault(kDefaultFrequencyMinimum);
}

void YFrequencyParameter::ApplyNormalizedValue(double normalized)
{
    // NaN is replaced by the current position, so it never reaches the mapping, and the apply step
    // still runs to its end.
    if (std::isnan(normalized))
        normalized = GetNormalizedValue();
    WriteApplied(property.NormalizedToValue(normalized));
    ApplyRoot();
}

YString YFrequencyParameter::NormalizedToText(double normalized) const
{
    return FormatFrequency(property.NormalizedToValue(normalized));
}

double YFrequencyParameter::TextToNormalized(const YString& text) const
{
    const double hertz = ParseFrequencyText(text);
    return std::isnan(hertz) ? hertz : property.ValueToNormalized(hertz);
}

double YFrequencyParameter::ToStoredValue(double value) const { return std::log10(value); }

double YFrequencyParameter::FromStoredValue(double stored) const
{
    // The round trip through the logarithm is not exact, so results within 0.0001 Hz of an end, or
    // beyond it, become that end. On 20..20000 a stored 1.30103 gives about 20.0000002 and returns
    // exactly 20.
    const double value = std::pow(10.0, stored);
    if (value < property.minimum + kStoredFrequencyTolerance)
        return property.minimum;
    if (value > property.maximum - kStoredFrequencyTolerance)
        return property.maximum;
    return value;
}

// --- Widening ---

YWideningProperty::YWideningProperty() { endText = YTinyString::Literal("Mono"); }

YWideningProperty::YWideningProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue)
    : YTextAtMinimum(source, minimumValue, maximumValue)
{
    endText = YTinyString::Literal("Mono");
    // The position of 0 on a linear range is (0 - min) / (max - min), written here with both signs
    // turned. Equal ends give 0 rather than a division by zero.
    origin = minimumValue != maximumValue ? minimumValue / (minimumValue - maximumValue) : 0.0;
}

void YWideningProperty::SetConstructionRange(double minimumValue, double maximumValue)
{
    TakeConstructionRange(*this, minimumValue, maximumValue);
    origin = minimumValue != maximumValue ? minimumValue / (minimumValue - maximumValue) : 0.0;
}

YWideningParameter::YWideningParameter() { property.SetConstructionRange(-1.0, 2.0); }

YString YWideningParameter::NormalizedToText(double normalized) const
{
    return property.FormatNormalized(normalized);
}

// --- Crossfade pairs ---

YDryWetProperty::YDryWetProperty() { SetTemplate(YDryWetTemplate::WetDry); }

YDryWetProperty::YDryWetProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue,
                                 YDryWetTemplate kind)
    : YPercentProperty(source, minimumValue, maximumValue)
{
    SetTemplate(kind);
}

void YDryWetProperty::SetTemplate(YDryWetTemplate kind) { SetFormat(YString::Literal(DryWetTemplateText(kind))); }

YString YDryWetProperty::FormatPair(double value) const
{
    // Each share stays at 100 over one half of 0..2 and changes in a straight line over the other:
    // 0.25 gives 25 and 100, 1.5 gives 100 and 50.
    const auto first = static_cast<int64_t>(std::lround(std::min(value, 1.0) * 100.0));
    const auto second = static_cast<int64_t>(std::lround(std::min(2.0 - value, 1.0) * 100.0));
    YFormatter formatter{YString(GetFormat())};
    formatter.AddInteger(first).AddInteger(second);
    return formatter.GetResult();
}

YDryWetParameter::YDryWetParameter(YDryWetTemplate kind)
{
    property.SetTemplate(kind);
    TakeConstructionRange(property, 0.0, 1.0);
}

// --- Bipolar time ---

double YBipolarTimeProperty::NormalizedToFraction(double normalized) const
{
    return 0.5 + 0.5 * SignedQuartic(2.0 * normalized - 1.0);
}

double YBipolarTimeProperty::FractionToNormalized(double fraction) const
{
    // Undoes NormalizedToFraction: two square roots make the fourth root, taken of the magnitude
    // because the root of a negative number is NaN. Fraction 0.53125 gives t = 0.0625, root 0.5
    // and position 0.75.
    const double t = 2.0 * fraction - 1.0;
    const double root = std::sqrt(std::sqrt(std::fabs(t)));
    return 0.5 + 0.5 * (t < 0.0 ? -root : root);
}

void YBipolarTimeProperty::NormalizedToFractions(double* values, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = NormalizedToFraction(values[i]);
}

void YBipolarTimeProperty::NormalizedToFractionsFloat(float* values, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(NormalizedToFraction(values[i]));
}

// --- Cut-off frequency ---

YCutoffFrequencyParameter::YCutoffFrequencyParameter()
{
    property.SetRange(std::log10(kDefaultFrequencyMinimum), std::log10(kDefaultFrequencyMaximum));
    // Read back after SetRange, so the default is exactly the lower end in log10 units.
    property.SetDefault(property.minimum);
}

// --- Taps ---

namespace
{

constexpr double kTapFineIncrement = 0.00025;
constexpr double kTapCoarseIncrement = 0.0025;

template <typename Parameter>
void SetUpTap(Parameter& parameter, double value)
{
    auto& property = parameter.property;
    property.SetRange(0.0, 1.0);
    property.SetDefault(value);
    // SetRange derives increments from the range, so the taps' own steps have to be written after
    // it.
    property.fineIncrement = kTapFineIncrement;
    property.coarseIncrement = kTapCoarseIncrement;
    parameter.SyncAppliedValue();
}

} // namespace

double YEarlyTapParameters::TimeFromDraw(uint32_t r) noexcept
{
    return r == 0xFFFFFFFFu ? 0.0 : double(r) / 4294967295.0;
}

double YEarlyTapParameters::LevelFromDraw(uint32_t r) noexcept
{
    const double x = r == 0xFFFFFFFFu ? -1.0 : -1.0 + 2.0 * double(r) / 4294967295.0;
    // A negative base with a fractional exponent makes pow return NaN, so the magnitude is raised
    // and the sign put back: x = -0.5 gives about -0.758.
    return x > 0.0 ? std::pow(x, 0.4) : -std::pow(-x, 0.4);
}

YEarlyTapParameters::YEarlyTapParameters()
{
    for (int32_t i = 0; i < kChannels * kTaps; ++i)
    {
        // Targets and counters are attached before SetUpTap, whose closing SyncAppliedValue writes
        // through them. Index 70 is tap 6 of channel 1, as 70 / 64 is 1.
        times[i].BindApplied(&appliedTimes[i]);
        levels[i].BindApplied(&appliedLevels[i]);
        times[i].CountWritesIn(&writes[i / kTaps]);
        levels[i].CountWritesIn(&writes[i / kTaps]);
        SetUpTap(times[i], 1.0);
        SetUpTap(levels[i], 0.0);
    }
}

} // namespace corvale
