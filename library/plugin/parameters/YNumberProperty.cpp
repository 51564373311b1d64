/*
 * Converts numeric properties between three forms: the value in its own unit, the normalised
 * position and the displayed text. Each kind of number supplies its own text reading, and the
 * logarithmic one its own position law as well. Setters here write first, then call Validate, and
 * those that report a change compare the value from before with the one Validate leaves. The
 * logarithmic kind works from cached logarithms of its range, which must be refreshed whenever the
 * range changes. The delegating kind hands text to a linked parameter under a lock and a re-entry
 * flag.
 */
#include "plugin/parameters/YNumberProperty.h"

#include "core/strings/YFormatScanner.h"
#include "core/threads/YLockable.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

namespace
{

// Slack for comparing a ratio with 20 and with 1, so that a rounding error from the position
// conversion does not change which text is chosen.
constexpr double kEndTolerance = 1e-10;
// ln 10 / 20: decibels to the exponent of e.
constexpr double kDecibelsToExponent = 0.11512925464970228;

} // namespace

// The default range is 0 to 1, so 4000 fine or 400 coarse steps cross it.
YNumberProperty::YNumberProperty()
{
    holder.changed = true;
    minimum = 0.0;
    maximum = 1.0;
    fineIncrement = 0.00025;
    coarseIncrement = 0.0025;
    format = YTinyString::Literal("{0.2}");
}

YNumberProperty::YNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue)
    : YRangedProperty(source)
{
    minimum = minimumValue;
    maximum = maximumValue;
    // Read before Validate, so the default is the value as the source gave it. The increments
    // further down need the range that is set above.
    defaultValue = Get();
    Validate();
    fineIncrement = DerivedFineIncrement(minimum, maximum);
    coarseIncrement = 10.0 * fineIncrement;
    format = YTinyString::Literal("{+0.2} dB");
}

// Steps the position rather than the value, so a step covers the same travel whatever law the
// property has: 4 steps from 0.5 give 0.501, and a negative count goes down. The result is false
// when the value ends up the same, for instance when stepping up at the top.
bool YNumberProperty::NormalizedFineStep(int32_t count)
{
    const double before = Get();
    const double normalized = std::clamp(GetNormalized() + double(count) * 0.00025, 0.0, 1.0);
    Write(NormalizedToValue(normalized));
    Validate();
    return !Same(before, Get());
}

namespace property_law
{

// Position 0.5 gives 0.0625, and QuarticInverse leads back to 0.5. The inverse needs a fraction of
// at least 0, as the square root of a negative number is NaN.
double Quartic(double normalized) noexcept
{
    const double square = normalized * normalized;
    return square * square;
}

double QuarticInverse(double fraction) noexcept { return std::sqrt(std::sqrt(fraction)); }

void QuarticBuffer(double* values, int32_t count) noexcept
{
    if (count > 0)
        YVectorKernels::FourthPowerDouble(values, values, count);
}

void QuarticBuffer(float* values, int32_t count) noexcept
{
    if (count > 0)
        YVectorKernels::FourthPower(values, values, count);
}

void SquareBuffer(double* values, int32_t count) noexcept { platform::SquareInPlace(values, count); }

void SquareBuffer(float* values, int32_t count) noexcept { platform::SquareInPlace(values, count); }

} // namespace property_law

// --- Percent ---

YString YPercentProperty::FormatTypedValue(double value) const { return FormatPercent(value); }

bool YPercentProperty::ReadText(const YString& text, double& value) const
{
    // Parsed into a local, so value stays untouched when the text holds no number; a typed 25
    // becomes 0.25.
    double percent = 0.0;
    if (!text.ReadNumber(percent))
        return false;
    value = percent * 0.01;
    return true;
}

// --- Time ---

bool YTimeProperty::SetFromDuration(double seconds)
{
    // The property holds seconds, so the duration goes in unconverted. The result is true even if
    // the value did not change; YLogNumberProperty, which holds a frequency, stores the reciprocal
    // instead.
    Write(seconds);
    Validate();
    return true;
}

YString YTimeProperty::FormatTypedValue(double value) const { return FormatMilliseconds(value); }

bool YTimeProperty::ReadText(const YString& text, double& value) const
{
    // Text is in milliseconds while the value is in seconds: a typed 250 becomes 0.25.
    double milliseconds = 0.0;
    if (!text.ReadNumber(milliseconds))
        return false;
    value = milliseconds * 0.001;
    return true;
}

bool YLinearTimeProperty::SetFromDuration(double seconds)
{
    Write(seconds);
    Validate();
    return true;
}

YString YLinearTimeProperty::FormatTypedValue(double value) const { return FormatMilliseconds(value); }

bool YLinearTimeProperty::ReadText(const YString& text, double& value) const
{
    double milliseconds = 0.0;
    if (!text.ReadNumber(milliseconds))
        return false;
    value = milliseconds * 0.001;
    return true;
}

// --- Gain ---

YString YGainProperty::FormatTypedValue(double value) const { return FormatDecibels(value * value); }

// The value is the square root of the linear gain, matching FormatTypedValue, which squares it
// before showing decibels. A typed -20 dB is a gain of 0.1 and so a value of about 0.316.
bool YGainProperty::ReadText(const YString& text, double& value) const
{
    const double decibels = ParseDecibelsText(text);
    if (std::isnan(decibels))
        return false;
    value = std::sqrt(std::exp(decibels * kDecibelsToExponent));
    return true;
}

// --- Ratio ---

YString YRatioProperty::FormatRatio(double ratio)
{
    // Ratios run on one continuous scale: 20 stands for infinity, 1 and above is compression as "4
    // : 1", and below 1 the distance from 2 is the expansion, so 0.5 shows as "1 : 1.5".
    if (std::fabs(ratio - 20.0) < kEndTolerance)
        return YString::Literal("Infinity");
    if (ratio + kEndTolerance >= 1.0)
        return property_text::FormatDouble(YTinyString::Literal("{0.2} : 1"), ratio, 2);
    return property_text::FormatDouble(YTinyString::Literal("1 : {0.2}"), 2.0 - ratio, 2);
}

YString YRatioProperty::FormatNormalized(double normalized) const { return FormatRatio(NormalizedToValue(normalized)); }

bool YRatioProperty::ReadText(const YString& text, double& value) const
{
    // Reverses the expansion branch of FormatRatio: "1 : 1.5" gives 0.5.
    double expansion = 0.0;
    if (property_text::ScanDouble(YTinyString::Literal("1 : {0}"), text, expansion))
    {
        value = 2.0 - expansion;
        return true;
    }
    // "Infinity", the text of the maximum, reads as an infinite ratio, which the range limits.
    if (CompareNoCase(text.GetRef(), YTextRef("Infinity")) == 0)
    {
        value = HUGE_VAL;
        return true;
    }
    return text.ReadNumber(value);
}

double YRatioProperty::ParseNormalized(const YString& text) const
{
    double value = 0.0;
    // NaN marks unreadable text, since 0 is a valid position.
    if (!ReadText(text, value))
        return std::numeric_limits<double>::quiet_NaN();
    return ValueToNormalized(value);
}

// --- Fine-step and logarithmic numbers ---

YFineStepNumberProperty::YFineStepNumberProperty(const YValueHolder<double>& source, double minimumValue,
                                                 double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    // Replaces the increments of the base constructor. A range of 0 to 10 steps by 0.1 and 1,
    // while a span of 100 or more steps by 1 and 100.
    const double hundredth = 0.01 * (maximum - minimum);
    if (hundredth < 1.0)
    {
        fineIncrement = hundredth;
        coarseIncrement = 0.1 * (maximum - minimum);
    }
    else
    {
        fineIncrement = 1.0;
        coarseIncrement = 100.0;
    }
}

YLogNumberProperty::YLogNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue)
    : YFineStepNumberProperty(source, minimumValue, maximumValue)
{
    // Virtual calls made inside the base constructors do not reach this class's overrides, so
    // validation is repeated here. The logarithms come last, to be taken from the resulting range.
    Validate();
    fineIncrement = DerivedFineIncrement(minimum, maximum);
    coarseIncrement = 10.0 * fineIncrement;
    format = YTinyString();
    UpdateLogBounds();
}

// A bound of 0 has an infinite logarithm and a negative one gives NaN; either makes the range
// unusable, and the conversions then fall back to fixed results. Equal bounds still count as
// usable.
void YLogNumberProperty::UpdateLogBounds() noexcept
{
    logMinimum = std::log(minimum);
    logMaximum = std::log(maximum);
    logRangeUsable = std::isfinite(logMinimum) && std::isfinite(logMaximum) && logMaximum >= logMinimum;
}

void YLogNumberProperty::RangeChanged()
{
    YFineStepNumberProperty::RangeChanged();
    // Without this the conversions would go on using the logarithms of the old range.
    UpdateLogBounds();
}

void YLogNumberProperty::AdjustDefinitionRange()
{
    // The order matters: once the bounds are sorted and the maximum is positive, the minimum can
    // be derived from it. A range of -3 to 5 becomes 0.005 to 5.
    if (minimum > maximum)
        std::swap(minimum, maximum);
    if (!(maximum > 0.0))
        maximum = 1.0;
    // Three decades below the maximum: 20 Hz for a 20 kHz top.
    if (!(minimum > 0.0))
        minimum = maximum * 0.001;
}

bool YLogNumberProperty::SetFromDuration(double seconds)
{
    // Written as a negated comparison so that NaN is refused too. A duration of 0.01 s becomes 100
    // Hz.
    if (!(seconds > 1e-10))
        return false;
    Write(1.0 / seconds);
    Validate();
    return true;
}

double YLogNumberProperty::ValueToNormalized(double value) const
{
    // Equal bounds leave no span to divide by, so position 0 is returned.
    const double span = logMaximum - logMinimum;
    if (!logRangeUsable || !(span > 0.0))
        return 0.0;
    // Raising the value to the minimum keeps the logarithm finite, and anything lower lands on 0.
    // Values above the maximum give more than 1. Between 20 Hz and 20 kHz, 200 Hz lies at one
    // third.
    const double normalized = (std::log(std::max(value, minimum)) - logMinimum) / span;
    return std::isnan(normalized) ? 0.0 : normalized;
}

double YLogNumberProperty::NormalizedToValue(double normalized) const
{
    if (!logRangeUsable)
        return minimum;
    // Equal moves multiply the value by equal factors: halfway between 20 Hz and 20 kHz is about
    // 632 Hz, the geometric mean.
    return std::exp(logMinimum + (logMaximum - logMinimum) * normalized);
}

void YLogNumberProperty::NormalizedToValues(double* values, int32_t count) const
{
    if (count <= 0)
        return;
    if (!logRangeUsable)
    {
        platform::FillDoubles(minimum, values, count);
        return;
    }
    // Each step overwrites the buffer for the next: positions become fractions, then logarithms
    // between the two bounds, and the exponential comes last.
    NormalizedToFractions(values, count);
    YVectorKernels::ScaleThenOffsetDouble(values, values, count, logMaximum - logMinimum, logMinimum);
    platform::Exponential(values, values, count);
}

void YLogNumberProperty::NormalizedToValuesFloat(float* values, int32_t count) const
{
    if (count <= 0)
        return;
    if (!logRangeUsable)
    {
        platform::FillFloats(float(minimum), values, count);
        return;
    }
    NormalizedToFractionsFloat(values, count);
    YVectorKernels::ScaleThenOffset(values, values, count, float(logMaximum - logMinimum), float(logMinimum));
    platform::Exponential(values, values, count);
}

YString YLogNumberProperty::FormatTypedValue(double value) const { return FormatFrequency(value); }

bool YLogNumberProperty::ReadText(const YString& text, double& value) const
{
    const double hertz = ParseFrequencyText(text);
    if (std::isnan(hertz))
        return false;
    value = hertz;
    return true;
}

// --- Linked percent ---

namespace
{

// Sets the re-entry flag for a scope; nothing when it was set already.
class YReentryGuard
{
public:
    // Only the guard that changes the flag from 0 to 1 counts as entered, and only that one clears
    // it. A nested guard therefore leaves the outer one's flag set when it goes out of scope.
    explicit YReentryGuard(std::atomic<int32_t>& reentryFlag) noexcept : flag(reentryFlag)
    {
        int32_t expected = 0;
        entered = flag.compare_exchange_strong(expected, 1);
    }
    ~YReentryGuard()
    {
        if (entered)
            flag.store(0);
    }
    YReentryGuard(const YReentryGuard&) = delete;
    YReentryGuard& operator=(const YReentryGuard&) = delete;

    bool Entered() const noexcept { return entered; }

private:
    std::atomic<int32_t>& flag;
    bool entered = false;
};

} // namespace

YParameter* YDelegatingNumberProperty::GetLinkedParameter() const
{
    return source != nullptr ? source->GetLinkedParameter() : nullptr;
}

YLockable* YDelegatingNumberProperty::GetLock() const { return source != nullptr ? source->GetLock() : ownLock; }

YString YDelegatingNumberProperty::FormatNormalized(double normalized) const
{
    // Stops endless recursion if the linked parameter's text leads back to this property: the
    // inner call returns an empty string. The guard is taken before the lock, so the inner call
    // does not try the lock either.
    YReentryGuard guard(building);
    if (!guard.Entered())
        return {};
    YScopedLock hold(GetLock());
    if (YParameter* linked = GetLinkedParameter())
        return linked->NormalizedToText(normalized);
    return FormatPercent(NormalizedToValue(normalized));
}

double YDelegatingNumberProperty::ParseNormalized(const YString& text) const
{
    YReentryGuard guard(building);
    if (!guard.Entered())
        return 0.0;
    YScopedLock hold(GetLock());
    if (YParameter* linked = GetLinkedParameter())
        return linked->TextToNormalized(text);
    // With no linked parameter the text is a percentage of the property's own value. NaN is passed
    // on so that SetText can reject the text.
    const double percent = ParseNumberText(text);
    return std::isnan(percent) ? percent : ValueToNormalized(percent / 100.0);
}

bool YDelegatingNumberProperty::SetText(const YString& text)
{
    // The lock is held only inside ParseNormalized and is released before the value is written.
    // Unreadable text leaves the value as it was; false is also the answer when the text yields
    // the value already set.
    const double normalized = ParseNormalized(text);
    if (std::isnan(normalized))
        return false;
    const double before = Get();
    Write(NormalizedToValue(normalized));
    Validate();
    return !Same(before, Get());
}

} // namespace corvale
