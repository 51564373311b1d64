/*
 * Turns text, display templates and XML definition attributes into numbers and back for the
 * numeric properties, and holds the parts of YRangedProperty that are compiled once per value
 * type. The integer text readers saturate, while the scan and definition readers report success as
 * a bool and leave the caller's value alone when the input is absent or holds no number.
 * LoadDefinition runs the definition readers in a fixed order, because deriving the increments
 * from the range would overwrite any it had already stored. The buffer conversions apply the law
 * first and then map the fractions onto the range.
 */
#include "plugin/properties/YRangedProperty.h"

#include "core/YException.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"
#include "core/maps/YHashedName.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace property_text
{

int64_t ReadInteger64(const YString& text) noexcept
{
    const int32_t length = text.GetLength();
    int32_t index = 0;
    bool negative = false;
    if (index < length && text.GetAt(index) == u'-')
    {
        negative = true;
        ++index;
    }
    // Accumulated as a magnitude up to 2^63, the magnitude of the lowest value.
    constexpr uint64_t kLimit = uint64_t(1) << 63;
    uint64_t magnitude = 0;
    for (; index < length; ++index)
    {
        const char16_t unit = text.GetAt(index);
        if (unit < u'0' || unit > u'9')
            break;
        const uint64_t digit = uint64_t(unit - u'0');
        // Once another digit would pass 2^63 the magnitude sticks there, because the limit itself
        // exceeds (kLimit - digit) / 10. For 9223372036854775808 the last step compares
        // 922337203685477580 with an equal number, still multiplies, and lands on the limit
        // exactly.
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    // The limit is tested before the cast because 2^63 does not fit int64_t, so it could not be
    // converted and then negated.
    if (negative)
        return magnitude >= kLimit ? INT64_MIN : -int64_t(magnitude);
    return magnitude >= kLimit ? INT64_MAX : int64_t(magnitude);
}

int32_t ReadInteger(const YString& text) noexcept
{
    // Going through 64 bits reduces the saturation to a clamp: 3000000000 gives 2147483647.
    return int32_t(std::clamp<int64_t>(ReadInteger64(text), INT32_MIN, INT32_MAX));
}

bool StartsWithInteger(const YString& text) noexcept
{
    // The index where the first digit must stand. For "-" alone it is 1, equal to the length, so
    // the bounds test below fails before GetAt is reached.
    const int32_t digit = text.GetLength() > 0 && text.GetAt(0) == u'-' ? 1 : 0;
    return digit < text.GetLength() && text.GetAt(digit) >= u'0' && text.GetAt(digit) <= u'9';
}

// Only the first character counts: "0.5" gives 0, while "no" and "-0" give 1.
uint8_t ReadTruth(const YString& text) noexcept { return !text.IsEmpty() && text.GetAt(0) != u'0' ? 1 : 0; }

// A template that cannot be parsed (a definition's typo) falls back to the plain text: texts are
// asked for by hosts and controls, which must never see an error.
YString FormatInteger(const YTinyString& format, int64_t value)
{
    if (!format.IsEmpty())
    {
        try
        {
            YFormatter formatter{YString(format)};
            formatter.AddInteger(value);
            return formatter.GetResult();
        }
        catch (const YException&)
        {
        }
    }
    return YString::FromInteger(value);
}

// plainDecimals applies only to the fallback text; a usable template ignores it.
YString FormatDouble(const YTinyString& format, double value, int32_t plainDecimals)
{
    if (!format.IsEmpty())
    {
        try
        {
            YFormatter formatter{YString(format)};
            formatter.AddDouble(value);
            return formatter.GetResult();
        }
        catch (const YException&)
        {
        }
    }
    return YString::FromDouble(value, plainDecimals);
}

// Whether an integer field begins with its number: a sign or digit, a hexadecimal digit for a
// field marked "x".
static bool HoldsInteger(const YFormatScanner& scanner, int32_t index)
{
    const YString& field = scanner.GetField(index);
    // Hexadecimal fields need their own test because one such as "ff" starts with no decimal
    // digit.
    if ((scanner.GetFieldFlags(index) & YFormatScanner::kFlagHexadecimal) == 0)
        return StartsWithInteger(field);
    const int32_t digit = field.GetLength() > 0 && field.GetAt(0) == u'-' ? 1 : 0;
    return digit < field.GetLength() && HexDigitValueOrNone(field.GetAt(digit)) >= 0;
}

// The one field found (the placeholder met last, as it is the only one) must hold a number by
// the rule the caller gives.
template <typename Holds, typename Read>
static bool ScanOneField(const YTinyString& format, const YString& text, Holds&& holdsNumber, Read&& read)
{
    try
    {
        YFormatScanner scanner{YString(format), text};
        // The count is tested first, so holdsNumber is not called for a template with no field or
        // several. The read step runs only after both tests pass.
        if (scanner.GetCount() != 1 || !holdsNumber(scanner, scanner.GetMaxIndex() - 1))
            return false;
        read(scanner);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

bool ScanInteger(const YTinyString& format, const YString& text, int32_t& value)
{
    return ScanOneField(format, text, HoldsInteger, [&](YFormatScanner& scanner) { scanner.GetInteger(value); });
}

bool ScanInt8(const YTinyString& format, const YString& text, int8_t& value)
{
    return ScanOneField(format, text, HoldsInteger, [&](YFormatScanner& scanner) { scanner.GetInt8(value); });
}

bool ScanInt64(const YTinyString& format, const YString& text, int64_t& value)
{
    return ScanOneField(format, text, HoldsInteger, [&](YFormatScanner& scanner) { scanner.GetInt64(value); });
}

bool ScanInt16(const YTinyString& format, const YString& text, int16_t& value)
{
    return ScanOneField(format, text, HoldsInteger, [&](YFormatScanner& scanner) {
        int64_t wide = 0;
        scanner.GetInt64(wide);
        // Clamping the wide value keeps its sign: 40000 gives 32767, where a bare cast would give
        // -25536.
        value = int16_t(std::clamp<int64_t>(wide, INT16_MIN, INT16_MAX));
    });
}

bool ScanDouble(const YTinyString& format, const YString& text, double& value)
{
    // Filled by the check and copied out by the read step, so value changes only on success. This
    // relies on ScanOneField calling the check before the read.
    double number = 0.0;
    const auto holdsNumber = [&number](const YFormatScanner& scanner, int32_t index) {
        return scanner.GetField(index).ReadNumber(number);
    };
    return ScanOneField(format, text, holdsNumber, [&](YFormatScanner&) { value = number; });
}

static const YVariant* FindDefinitionValue(YXMLNode& element, const char* name)
{
    YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

// The attribute converted by the variant's rule, when present.
template <typename T, typename Convert>
static bool ReadConverted(YXMLNode& element, const char* name, T& value, Convert&& convert)
{
    // An absent attribute leaves value as it was, which is how LoadDefinition keeps the current
    // end of a range that the definition does not mention.
    const YVariant* found = FindDefinitionValue(element, name);
    if (found == nullptr)
        return false;
    value = convert(*found);
    return true;
}

bool ReadDefinitionInt(YXMLNode& element, const char* name, int32_t& value)
{
    return ReadConverted(element, name, value, [](const YVariant& found) { return found.GetInt(); });
}

bool ReadDefinitionInt64(YXMLNode& element, const char* name, int64_t& value)
{
    return ReadConverted(element, name, value, [](const YVariant& found) { return found.GetInt64(); });
}

bool ReadDefinitionInt16(YXMLNode& element, const char* name, int16_t& value)
{
    // Wraps where ScanInt16 saturates: 65535 becomes -1.
    return ReadConverted(element, name, value, [](const YVariant& found) { return int16_t(found.GetUInt16()); });
}

bool ReadDefinitionBool(YXMLNode& element, const char* name, uint8_t& value)
{
    return ReadConverted(element, name, value, [](const YVariant& found) { return uint8_t(found.GetBool() ? 1 : 0); });
}

bool ReadDefinitionDouble(YXMLNode& element, const char* name, double& value)
{
    const YVariant* found = FindDefinitionValue(element, name);
    if (found == nullptr)
        return false;
    const double read = found->GetDouble();
    // A number that is not finite would poison the law; it counts as absent.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ReadDefinitionText(YXMLNode& element, const char* name, YString& value)
{
    const YVariant* found = FindDefinitionValue(element, name);
    if (found == nullptr)
        return false;
    value = found->GetString();
    return true;
}

} // namespace property_text

// Picks the reader for T at compile time. uint8_t is read as a truth value, int8_t goes through 32
// bits and saturates so that 300 gives 127, and int32_t is the type that reaches the final branch.
template <typename T>
static bool ReadDefinitionValue(YXMLNode& element, const char* name, T& value)
{
    if constexpr (std::is_same_v<T, double>)
    {
        return property_text::ReadDefinitionDouble(element, name, value);
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        double read = 0.0;
        if (!property_text::ReadDefinitionDouble(element, name, read))
            return false;
        value = float(read);
        return true;
    }
    else if constexpr (std::is_same_v<T, uint8_t>)
        return property_text::ReadDefinitionBool(element, name, value);
    else if constexpr (std::is_same_v<T, int64_t>)
        return property_text::ReadDefinitionInt64(element, name, value);
    else if constexpr (std::is_same_v<T, int16_t>)
        return property_text::ReadDefinitionInt16(element, name, value);
    else if constexpr (std::is_same_v<T, int8_t>)
    {
        int32_t read = 0;
        if (!property_text::ReadDefinitionInt(element, name, read))
            return false;
        value = int8_t(std::clamp(read, -128, 127));
        return true;
    }
    else
        return property_text::ReadDefinitionInt(element, name, value);
}

template <typename T>
void YRangedProperty<T>::LoadDefinition(YXMLNode& element)
{
    YString text;
    if (property_text::ReadDefinitionText(element, "id", text))
        SetKey(text);
    ReadDefinitionValue(element, "min", minimum);
    ReadDefinitionValue(element, "max", maximum);
    AdjustDefinitionRange();
    T read{};
    const bool hasDefault = ReadDefinitionValue(element, "default", read);
    if (hasDefault)
    {
        // The default also becomes the current value, which a "value" attribute may then replace.
        defaultValue = read;
        Write(read);
    }
    if (ReadDefinitionValue(element, "value", read))
    {
        Write(read);
        // Without a "default" attribute the initial value doubles as the default, so
        // ResetToDefault returns to it.
        if (!hasDefault)
            defaultValue = read;
    }
    // Kept in locals because RangeChanged below assigns both increments from the range.
    T fine{};
    T coarse{};
    const bool hasFine = ReadDefinitionValue(element, "inc", fine);
    const bool hasCoarse = ReadDefinitionValue(element, "maxinc", coarse);
    if (property_text::ReadDefinitionText(element, "format", text))
        SetFormat(text);
    // Write does not validate, so this call also brings the loaded value into the range: 150 in a
    // range of 0 to 100 becomes 100.
    RangeChanged();
    if (hasFine)
        fineIncrement = fine;
    // With only "inc" given, the coarse increment is raised to at least that size, because Step
    // caps its step at coarseIncrement. For an int32_t range of 0 to 100 the derived increments
    // are 1 and 10, so an "inc" of 25 makes both 25.
    if (hasCoarse)
        coarseIncrement = coarse;
    else if (hasFine)
        coarseIncrement = std::max(coarseIncrement, fine);
}

// Works in place: the fractions overwrite the positions and are then scaled. In a range of -10 to
// 30 a fraction of 0.25 becomes 0.25 * 40 - 10 = 0. Integer kinds are not rounded here, unlike in
// NormalizedToValue.
template <typename T>
void YRangedProperty<T>::NormalizedToValues(double* values, int32_t count) const
{
    if (count <= 0)
        return;
    NormalizedToFractions(values, count);
    YVectorKernels::ScaleThenOffsetDouble(values, values, count, double(maximum) - double(minimum), double(minimum));
}

template <typename T>
void YRangedProperty<T>::NormalizedToValuesFloat(float* values, int32_t count) const
{
    if (count <= 0)
        return;
    NormalizedToFractionsFloat(values, count);
    // The width is taken in double and rounded to float once, so ends that are large and close
    // together keep their difference.
    YVectorKernels::ScaleThenOffset(values, values, count, float(double(maximum) - double(minimum)), float(minimum));
}

// The header declares these same instantiations extern, so the two lists must match; a type
// missing here would fail to link where it uses the members defined above.
template class YRangedProperty<int64_t>;
template class YRangedProperty<int32_t>;
template class YRangedProperty<int16_t>;
template class YRangedProperty<int8_t>;
template class YRangedProperty<uint8_t>;
template class YRangedProperty<double>;
template class YRangedProperty<float>;

} // namespace corvale
