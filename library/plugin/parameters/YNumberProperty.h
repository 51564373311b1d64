#pragma once

#include "plugin/properties/YRangedProperty.h"

#include <atomic>

namespace corvale
{

class YLockable;
class YParameter;

// A double value: identity law, texts through the template or with four decimals. The base of
// every continuous kind (percent, time, gain, ratio, frequency); property parameters embed one.
class YNumberProperty : public YRangedProperty<double>
{
public:
    // Owns its value 0; range [0, 1], default 0, increments 0.00025 and 0.0025, template "{0.2}".
    YNumberProperty();
    // Bound as the source holder says; the default is the holder's value, clamped into the range;
    // increments from the range; template "{+0.2} dB".
    YNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

protected:
    // The fine step of the kinds whose fine steps move the normalised position.
    bool NormalizedFineStep(int32_t count);
};

// Laws shared by several kinds.
namespace property_law
{
double Quartic(double normalized) noexcept;
double QuarticInverse(double fraction) noexcept;
void QuarticBuffer(double* values, int32_t count) noexcept;
void QuarticBuffer(float* values, int32_t count) noexcept;
void SquareBuffer(double* values, int32_t count) noexcept;
void SquareBuffer(float* values, int32_t count) noexcept;
} // namespace property_law

// The quartic law (value = min + (max - min) * u^4) with fine steps that move the normalised
// position, over a number kind.
template <typename Base>
class YQuarticLaw : public Base
{
public:
    using Base::Base;

    bool FineStep(int32_t count) override { return this->NormalizedFineStep(count); }
    double FractionToNormalized(double fraction) const override { return property_law::QuarticInverse(fraction); }
    double NormalizedToFraction(double normalized) const override { return property_law::Quartic(normalized); }
    void NormalizedToFractions(double* values, int32_t count) const override { property_law::QuarticBuffer(values, count); }
    void NormalizedToFractionsFloat(float* values, int32_t count) const override
    {
        property_law::QuarticBuffer(values, count);
    }
};

// The square law (a negative fraction reads as 0) with fine steps that move the normalised
// position, over a number kind.
template <typename Base>
class YSquareLaw : public Base
{
public:
    using Base::Base;

    bool FineStep(int32_t count) override { return this->NormalizedFineStep(count); }
    double FractionToNormalized(double fraction) const override { return std::sqrt(std::max(fraction, 0.0)); }
    double NormalizedToFraction(double normalized) const override { return normalized * normalized; }
    void NormalizedToFractions(double* values, int32_t count) const override { property_law::SquareBuffer(values, count); }
    void NormalizedToFractionsFloat(float* values, int32_t count) const override
    {
        property_law::SquareBuffer(values, count);
    }
};

// A number with a square-law travel: the position of a value is the square root of its fraction
// of the range (held to 0 .. 1), and a fine step moves the position, not the value, by 0.00025.
class YQuadraticNumberProperty : public YSquareLaw<YNumberProperty>
{
public:
    using YSquareLaw::YSquareLaw;
};

// Shows an end text ("Off", "Peak") in place of the value at the minimum of the range; the end
// text typed (in any letter case) reads as the minimum.
template <typename Base>
class YTextAtMinimum : public Base
{
public:
    using Base::Base;

    YString FormatValue() const override
    {
        return this->Get() <= this->minimum + 1e-10 ? YString(endText) : Base::FormatValue();
    }
    YString FormatNormalized(double normalized) const override
    {
        return normalized <= 1e-10 ? YString(endText) : Base::FormatNormalized(normalized);
    }

    YTinyString endText = YTinyString::Literal("Off");

protected:
    bool ReadText(const YString& text, double& value) const override
    {
        if (CompareNoCase(text.GetRef(), endText.GetRef()) != 0)
            return Base::ReadText(text, value);
        value = this->minimum;
        return true;
    }
};

// Shows an end text in place of the value at the maximum of the range; the end text typed reads
// as the maximum.
template <typename Base>
class YTextAtMaximum : public Base
{
public:
    using Base::Base;

    YString FormatValue() const override
    {
        return this->Get() >= this->maximum - 1e-10 ? YString(endText) : Base::FormatValue();
    }
    YString FormatNormalized(double normalized) const override
    {
        return normalized + 1e-10 >= 1.0 ? YString(endText) : Base::FormatNormalized(normalized);
    }

    YTinyString endText = YTinyString::Literal("Off");

protected:
    bool ReadText(const YString& text, double& value) const override
    {
        if (CompareNoCase(text.GetRef(), endText.GetRef()) != 0)
            return Base::ReadText(text, value);
        value = this->maximum;
        return true;
    }
};

// A fraction shown as percent ("50.0%"); typed numbers are percent (50 and 50% give 0.5).
class YPercentProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// Seconds with a quartic law, shown in milliseconds; typed numbers are milliseconds.
class YTimeProperty : public YQuarticLaw<YNumberProperty>
{
public:
    using YQuarticLaw::YQuarticLaw;

    bool SetFromDuration(double seconds) override;
    // Tempo sync, whatever unit the time shows in.
    YValuePopupRequest GetValuePopup() const override { return {YValuePopupKind::TempoSync, 0.0, 0.0}; }

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A time that shows its end text ("Off") at the minimum.
class YTimeOffProperty : public YTextAtMinimum<YTimeProperty>
{
public:
    using YTextAtMinimum::YTextAtMinimum;
};

// A time with a square law and an end text at the minimum.
class YSquareTimeOffProperty : public YSquareLaw<YTimeOffProperty>
{
public:
    using YSquareLaw::YSquareLaw;
};

// Seconds with the identity law, shown in milliseconds; typed numbers are milliseconds.
class YLinearTimeProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

    bool SetFromDuration(double seconds) override;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A time whose lowest value lets the user of the value choose it ("Auto"): seconds on 0 to 1
// with the quartic law, fine and coarse steps of 2.5e-4 and 10 times that of the range.
class YAutoProperty : public YTimeOffProperty
{
public:
    YAutoProperty() { endText = YTinyString::Literal("Auto"); }
};

// The square root of a linear gain; shown as the decibels of the gain, typed in decibels.
class YGainProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A compression ratio (20 = infinity, below 1 an expansion 1 : 2 - v) with a square law.
class YRatioProperty : public YSquareLaw<YNumberProperty>
{
public:
    using YSquareLaw::YSquareLaw;

    YString FormatValue() const override { return FormatNormalized(GetNormalized()); }
    YString FormatNormalized(double normalized) const override;
    double ParseNormalized(const YString& text) const override;
    bool SetText(const YString& text) override
    {
        const double normalized = ParseNormalized(text);
        return !std::isnan(normalized) && SetNormalized(normalized);
    }

    static YString FormatRatio(double ratio);

protected:
    bool ReadText(const YString& text, double& value) const override;
};

// A number with a quartic law that shows its end text at the maximum.
class YNumberMaxTextProperty : public YTextAtMaximum<YQuarticLaw<YNumberProperty>>
{
public:
    using YTextAtMaximum::YTextAtMaximum;
};

// A number whose fine steps move the normalised position.
class YFineStepNumberProperty : public YNumberProperty
{
public:
    YFineStepNumberProperty() = default;
    // Increments of a hundredth and a tenth of the range, or 1 and 100 from a range of 100 up.
    YFineStepNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

    bool FineStep(int32_t count) override { return NormalizedFineStep(count); }
};

// A positive value with a logarithmic law between its ends (frequencies); shown and typed as a
// frequency ("2.5 kHz"). The whole mapping goes through the logarithms of the range's ends.
class YLogNumberProperty : public YFineStepNumberProperty
{
public:
    YLogNumberProperty() { UpdateLogBounds(); }
    YLogNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

    void RangeChanged() override;
    bool SetFromDuration(double seconds) override;
    double ValueToNormalized(double value) const override;
    double NormalizedToValue(double normalized) const override;
    void NormalizedToValues(double* values, int32_t count) const override;
    void NormalizedToValuesFloat(float* values, int32_t count) const override;

    double GetLogMinimum() const noexcept { return logMinimum; }
    double GetLogMaximum() const noexcept { return logMaximum; }
    // The logarithms of the range's ends are usable (a positive, ordered range).
    bool HasLogRange() const noexcept { return logRangeUsable; }

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
    // A definition's range is kept positive and ordered.
    void AdjustDefinitionRange() override;
    void UpdateLogBounds() noexcept;

    double logMinimum = 0.0;
    double logMaximum = 0.0;
    bool logRangeUsable = false;
};

// A frequency that shows its end text at the minimum.
class YLogNumberOffProperty : public YTextAtMinimum<YLogNumberProperty>
{
public:
    using YTextAtMinimum::YTextAtMinimum;
};

// A frequency that shows its end text at the maximum.
class YLogNumberMaxTextProperty : public YTextAtMaximum<YLogNumberProperty>
{
public:
    using YTextAtMaximum::YTextAtMaximum;
};

// What a delegating number property reads its texts through: a parameter whose texts it shows,
// and the lock its texts are built under.
class YLinkedPercentSource
{
public:
    virtual YParameter* GetLinkedParameter() = 0;
    virtual YLockable* GetLock() = 0;

protected:
    ~YLinkedPercentSource() = default;
};

// A number whose texts are those of a delegate parameter when one is attached (parameter links'
// and MIDI controllers' value settings), percentages of its value otherwise. A text requested
// while one is being built (through the delegate) is empty instead of recursing; texts are built
// under the source's lock.
class YDelegatingNumberProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

    // Texts through the source (null: percent texts under the property's own lock, if any).
    void SetSource(YLinkedPercentSource* linkSource) noexcept { source = linkSource; }
    void SetOwnLock(YLockable* lock) noexcept { ownLock = lock; }

    virtual YParameter* GetLinkedParameter() const;
    virtual YLockable* GetLock() const;

    YString FormatValue() const override { return FormatNormalized(GetNormalized()); }
    YString FormatNormalized(double normalized) const override;
    double ParseNormalized(const YString& text) const override;
    bool SetText(const YString& text) override;

private:
    mutable std::atomic<int32_t> building{0};
    YLinkedPercentSource* source = nullptr;
    YLockable* ownLock = nullptr;
};

} // namespace corvale
