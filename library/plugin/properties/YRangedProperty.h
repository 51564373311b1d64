#pragma once

#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace corvale
{

// Text helpers shared by the numeric property kinds.
namespace property_text
{
// The integer rule: an optional "-" and decimal digits, stopping at the first other character;
// no digit gives 0. Saturates at the int32 limits.
int32_t ReadInteger(const YString& text) noexcept;
// The same rule saturating at the int64 limits.
int64_t ReadInteger64(const YString& text) noexcept;
// Whether a typed text holds a number for the integer rule: an optional "-" and a digit at its
// start ("12 steps" does, "abc" and "-" do not).
bool StartsWithInteger(const YString& text) noexcept;
// The truth rule: 1 when the text is not empty and does not begin with "0".
uint8_t ReadTruth(const YString& text) noexcept;
// The value through a display template ("{+0.2} dB"); the plain text when the template is
// empty or cannot be used.
YString FormatInteger(const YTinyString& format, int64_t value);
YString FormatDouble(const YTinyString& format, double value, int32_t plainDecimals);
// Reads the one field of a template from a typed text; false when the template does not yield
// exactly one field or the field holds no number (a double's no finite one).
bool ScanInteger(const YTinyString& format, const YString& text, int32_t& value);
bool ScanInt8(const YTinyString& format, const YString& text, int8_t& value);
bool ScanInt64(const YTinyString& format, const YString& text, int64_t& value);
// The field read in 64 bits and saturated at the int16 limits.
bool ScanInt16(const YTinyString& format, const YString& text, int16_t& value);
bool ScanDouble(const YTinyString& format, const YString& text, double& value);
// A definition attribute, when present (doubles only when finite).
bool ReadDefinitionInt(YXMLNode& element, const char* name, int32_t& value);
bool ReadDefinitionInt64(YXMLNode& element, const char* name, int64_t& value);
// As the variant's 16-bit conversion: the low 16 bits of its 64-bit value.
bool ReadDefinitionInt16(YXMLNode& element, const char* name, int16_t& value);
bool ReadDefinitionBool(YXMLNode& element, const char* name, uint8_t& value);
bool ReadDefinitionDouble(YXMLNode& element, const char* name, double& value);
bool ReadDefinitionText(YXMLNode& element, const char* name, YString& value);
} // namespace property_text

// The numeric kinds: a value of type T (int64, int32, int16, int8, an 8-bit truth value, double or
// float) in a range, with
// a default, fine and coarse increments, an origin, a display template and a law between the
// value and its normalised position. The law operations allocate nothing and answer no NaN for a
// range whose ends are equal.
template <typename T>
class YRangedProperty : public YValueProperty
{
    // Both floating-point types take the double kinds' rules; float values are computed in double
    // and rounded once when written.
    static constexpr bool kIsDouble = std::is_floating_point_v<T>;
    static constexpr bool kIsFloat = std::is_same_v<T, float>;
    static constexpr bool kIsBool = std::is_same_v<T, uint8_t>;

public:
    using ValueType = T;

    // After the range changed: validation, then the increments derived from the range.
    virtual void RangeChanged()
    {
        Validate();
        if constexpr (kIsDouble)
        {
            fineIncrement = T(DerivedFineIncrement(minimum, maximum));
        }
        else
        {
            const double fine = std::trunc((double(maximum) - double(minimum)) * 0.00025);
            fineIncrement = fine >= 1.0 ? T(std::min(fine, double(std::numeric_limits<T>::max()))) : T(1);
        }
        coarseIncrement = kIsDouble ? T(10 * double(fineIncrement)) : SaturatedTimesTen(fineIncrement);
    }
    // The value at a normalised position (integers round the scaled fraction half up).
    virtual T NormalizedToValue(double normalized) const
    {
        const double fraction = NormalizedToFraction(normalized);
        if constexpr (kIsDouble)
        {
            return T(fraction * (double(maximum) - double(minimum)) + double(minimum));
        }
        else
        {
            const double scaled = std::trunc((double(maximum) - double(minimum)) * fraction + 0.5);
            return ClampToType(double(minimum) + scaled);
        }
    }
    // Positions to values in place: the law's buffer form, then scale and offset.
    virtual void NormalizedToValues(double* values, int32_t count) const;
    virtual void NormalizedToValuesFloat(float* values, int32_t count) const;

    // --- YProperty ---
    YString GetStoredText() const override
    {
        if constexpr (kIsDouble)
            return YString::FromDouble(double(Get()), kIsFloat ? 8 : 10);
        else if constexpr (kIsBool)
            return YString::Literal(Get() != 0 ? "1" : "0");
        else
            return YString::FromInteger(Get());
    }
    void SetStoredText(const YString& text) override
    {
        if constexpr (kIsDouble)
        {
            const double read = text.ToDouble();
            Write(std::isfinite(read) ? T(read) : defaultValue);
        }
        else if constexpr (kIsBool)
        {
            Write(property_text::ReadTruth(text));
        }
        else
        {
            Write(ReadPlainInteger(text));
        }
        Validate();
    }
    bool ResetToDefault() override
    {
        const bool changed = !Same(Get(), defaultValue);
        Write(defaultValue);
        Validate();
        return changed;
    }
    bool IsDefault() const override
    {
        if constexpr (kIsDouble)
            return std::fabs(double(Get()) - double(defaultValue)) < 1e-10;
        else if constexpr (kIsBool)
            return (Get() != 0) == (defaultValue != 0);
        else
            return Get() == defaultValue;
    }

    // --- YValueProperty ---
    void LoadDefinition(YXMLNode& element) override;
    const YCharacterFilter& GetInputFilter() const override
    {
        if constexpr (kIsDouble)
            return kFloatFilter;
        else
            return kIntegerFilter;
    }
    YString FormatValue() const override { return FormatTypedValue(Get()); }
    bool SetText(const YString& text) override
    {
        T read{};
        if (!ReadText(text, read))
            return false;
        const T before = Get();
        Write(read);
        Validate();
        return !Same(before, Get());
    }
    void Validate() override
    {
        T value = Get();
        bool moved = false;
        if constexpr (kIsDouble)
        {
            // A NaN cannot be clamped: it takes the default.
            if (std::isnan(value))
            {
                value = defaultValue;
                moved = true;
            }
        }
        if (value > maximum)
        {
            value = maximum;
            moved = true;
        }
        if (value < minimum)
        {
            value = minimum;
            moved = true;
        }
        if (moved)
            Write(value);
    }
    bool Step(int32_t count, int32_t shift) override
    {
        const T before = Get();
        const uint32_t shiftBits = uint32_t(shift) & 31u;
        if constexpr (kIsDouble)
        {
            const double step =
                std::min(double(fineIncrement) * double(uint64_t(1) << shiftBits), double(coarseIncrement));
            const T value = T(double(before) + double(count) * step);
            if (!Same(value, before))
                Write(value);
        }
        else if constexpr (sizeof(T) == 8)
        {
            // Shifted in double: a 64-bit increment may not fit once shifted.
            const double step = std::min(double(fineIncrement) * double(uint64_t(1) << shiftBits), double(coarseIncrement));
            const T value = SaturatedAdd(before, double(count) * step);
            if (value != before)
                Write(value);
        }
        else
        {
            const int64_t step = std::min(int64_t(fineIncrement) << shiftBits, int64_t(coarseIncrement));
            const T value = ClampToType(double(before) + double(count) * double(step));
            if (value != before)
                Write(value);
        }
        holder.changed = true;
        Validate();
        return !Same(before, Get());
    }
    bool FineStep(int32_t count) override
    {
        const T before = Get();
        if constexpr (kIsDouble)
        {
            Write(T(double(before) + double(count) * double(fineIncrement)));
        }
        else
        {
            if (count != 0)
            {
                const int64_t magnitude = std::max<int64_t>(std::abs(int64_t(count)) / 4, 1);
                const int64_t steps = count < 0 ? -magnitude : magnitude;
                Write(SaturatedAdd(before, double(steps) * double(fineIncrement)));
            }
            holder.changed = true;
        }
        Validate();
        return !Same(before, Get());
    }
    double ValueToNormalized(double value) const override
    {
        const double range = double(maximum) - double(minimum);
        if (!(range != 0.0) || !std::isfinite(range))
            return 0.0;
        double fraction = (value - double(minimum)) / range;
        fraction = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
        if (std::isnan(fraction))
            fraction = 0.0;
        return FractionToNormalized(fraction);
    }
    double GetNormalized() const override
    {
        if (maximum == minimum)
            return 0.0;
        return ValueToNormalized(double(Get()));
    }
    double GetQuantizedNormalized() const override
    {
        const double normalized = GetNormalized();
        if constexpr (kIsDouble)
        {
            if (stepCount >= 2)
                return std::rint(normalized * (stepCount - 1)) / (stepCount - 1);
        }
        return normalized;
    }
    bool SetNormalized(double normalized) override
    {
        const T value = NormalizedToValue(normalized);
        const bool changed = !Same(value, Get());
        Write(value);
        Validate();
        return changed;
    }
    YString FormatNormalized(double normalized) const override { return FormatTypedValue(NormalizedToValue(normalized)); }
    double ParseNormalized(const YString& text) const override
    {
        T read{};
        if (!ReadText(text, read))
            return std::numeric_limits<double>::quiet_NaN();
        return ValueToNormalized(double(read));
    }
    double GetOriginNormalized() const override { return FractionToNormalized(origin); }
    int32_t GetStepCount() const override
    {
        if constexpr (kIsDouble)
            return 0;
        else
            return int32_t(std::clamp<__int128>(__int128(maximum) - __int128(minimum) + 1, 0, INT32_MAX));
    }

    // --- Value access ---
    // A host may set a parameter from its audio thread while the editor paints the value, so the
    // bound number is read and stored as a relaxed atomic (a plain load and store on this machine).
    T Get() const noexcept { return std::atomic_ref<T>(*holder.pointer).load(std::memory_order_relaxed); }
    // Stores the value only (no changed mark, no validation).
    void StoreNumber(T value) noexcept { std::atomic_ref<T>(*holder.pointer).store(value, std::memory_order_relaxed); }
    // Writes the value and sets the changed mark (no validation).
    void Write(T value) noexcept
    {
        StoreNumber(value);
        holder.changed = true;
    }
    // Sets the range and derives the increments again.
    void SetRange(T newMinimum, T newMaximum)
    {
        minimum = newMinimum;
        maximum = newMaximum;
        RangeChanged();
    }
    // Sets the default and the value.
    void SetDefault(T value)
    {
        defaultValue = value;
        Write(value);
        Validate();
    }
    const YTinyString& GetFormat() const noexcept { return format; }
    void SetFormat(const YString& text) { format = YTinyString(text); }

    // First, so that it fills the end of the root's last word (every parameter carries one).
    int32_t stepCount = 0; // doubles only: positions of GetQuantizedNormalized (0 = continuous)
    YValueHolder<T> holder;
    T minimum{};
    T maximum{};
    T fineIncrement{};
    T coarseIncrement{};
    T defaultValue{};
    double origin = 0.0;

protected:
    YRangedProperty() = default;
    YRangedProperty(const YValueHolder<T>& source) : holder(source) {}

    // The display text of a value: through the template, else the plain text.
    virtual YString FormatTypedValue(T value) const
    {
        if constexpr (kIsDouble)
            return property_text::FormatDouble(format, double(value), 4);
        else if constexpr (kIsBool)
            return format.IsEmpty() ? YString::Literal(value != 0 ? "1" : "0")
                                    : property_text::FormatInteger(format, value);
        else
            return property_text::FormatInteger(format, value);
    }
    // Reads a typed text: through the template, else the kind's plain rule; false, the value
    // left alone, when the template yields no single field or the text holds no number.
    virtual bool ReadText(const YString& text, T& value) const
    {
        if constexpr (kIsDouble)
        {
            double read = 0.0;
            if (format.IsEmpty() ? !text.ReadNumber(read) : !property_text::ScanDouble(format, text, read))
                return false;
            value = T(read);
            return true;
        }
        else if constexpr (kIsBool)
        {
            if (format.IsEmpty())
            {
                value = property_text::ReadTruth(text);
                return true;
            }
            int8_t field = 0;
            if (!property_text::ScanInt8(format, text, field))
                return false;
            value = uint8_t(field);
            return true;
        }
        else
        {
            if (format.IsEmpty())
            {
                if (!property_text::StartsWithInteger(text))
                    return false;
                value = ReadPlainInteger(text);
                return true;
            }
            if constexpr (std::is_same_v<T, int64_t>)
                return property_text::ScanInt64(format, text, value);
            else if constexpr (std::is_same_v<T, int16_t>)
                return property_text::ScanInt16(format, text, value);
            else if constexpr (std::is_same_v<T, int8_t>)
                return property_text::ScanInt8(format, text, value);
            else
                return property_text::ScanInteger(format, text, value);
        }
    }

    static bool Same(T a, T b) noexcept
    {
        if constexpr (kIsDouble)
            return a == b || (std::isnan(a) && std::isnan(b));
        else
            return a == b;
    }
    static T ClampToType(double value) noexcept
    {
        if constexpr (kIsDouble)
        {
            return value;
        }
        else
        {
            if (!(value >= double(std::numeric_limits<T>::min())))
                return std::numeric_limits<T>::min();
            // max + 1 is a power of two, exact in double (max itself is not for 64 bits).
            if (value >= -double(std::numeric_limits<T>::min()))
                return std::numeric_limits<T>::max();
            return T(value);
        }
    }
    // The value plus a whole-numbered delta, held in the type's limits; 64-bit values add in
    // integers so that large values keep their low digits.
    static T SaturatedAdd(T value, double delta) noexcept
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        {
            const int64_t step = ClampToType(delta);
            int64_t sum = 0;
            if (__builtin_add_overflow(int64_t(value), step, &sum))
                return step < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            return T(sum);
        }
        else
        {
            return ClampToType(double(value) + delta);
        }
    }
    // The plain integer text in the type's width, saturating.
    static T ReadPlainInteger(const YString& text) noexcept
    {
        if constexpr (!std::is_integral_v<T>)
            return T(text.ToDouble());
        else if constexpr (std::is_same_v<T, int32_t>)
            return property_text::ReadInteger(text);
        else
            return T(std::clamp<int64_t>(property_text::ReadInteger64(text), std::numeric_limits<T>::min(),
                                         std::numeric_limits<T>::max()));
    }
    static T SaturatedTimesTen(T value) noexcept { return ClampToType(double(value) * 10.0); }
    static double DerivedFineIncrement(double low, double high) noexcept
    {
        const double fine = (high - low) * 0.00025;
        return fine > 0.0 && std::isfinite(fine) ? fine : 1.0;
    }

    // Called by LoadDefinition after the range was read, before the increments are derived:
    // kinds whose law needs a particular range correct it here.
    virtual void AdjustDefinitionRange() {}

    YTinyString format;
};

extern template class YRangedProperty<int64_t>;
extern template class YRangedProperty<int32_t>;
extern template class YRangedProperty<int16_t>;
extern template class YRangedProperty<int8_t>;
extern template class YRangedProperty<uint8_t>;
extern template class YRangedProperty<double>;
extern template class YRangedProperty<float>;

} // namespace corvale
