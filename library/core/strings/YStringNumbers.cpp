#include "core/strings/YString.h"

#include "core/numbers/YRounding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

// Number texts are produced and read with std::to_chars and std::from_chars, which ignore the C
// locale: a host may switch the process to a locale with "," as its decimal point at any time.

namespace corvale
{

namespace
{

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int32_t kMaxIntegerWidth = 62;

// Writes the text of an integer into the end of a buffer; returns the index of its first unit.
// 64 binary digits and a sign take 65 units; a width of 62 and a sign take 63.
int32_t FormatInteger(char16_t (&buffer)[72], int64_t value, int32_t radix, int32_t width, char16_t fill)
{
    if (radix < 2 || radix > 16)
        radix = 10;
    if (width < 0)
        width = 0;
    if (width > kMaxIntegerWidth)
        width = kMaxIntegerWidth;
    // The magnitude of the smallest 64-bit value fits an unsigned 64-bit integer.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int32_t position = 72;
    do
    {
        buffer[--position] = static_cast<char16_t>(kDigits[magnitude % static_cast<uint64_t>(radix)]);
        magnitude /= static_cast<uint64_t>(radix);
    } while (magnitude != 0);
    while (72 - position < width)
        buffer[--position] = fill;
    if (value < 0)
        buffer[--position] = u'-';
    return position;
}

bool IsSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// The standard text-to-number conversion: leading white space skipped, one optional sign, the
// longest valid prefix of a decimal or "0x" hexadecimal number, "inf" or "nan"; 0 when there is
// no number. Values beyond the range of double give an infinity, values below it zero. found
// tells whether the text began with a number.
double ParseDouble(const char* text, size_t size, bool& found)
{
    found = false;
    const char* first = text;
    const char* last = text + size;
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-'))
        negative = *first++ == '-';
    if (first == last || *first == '+' || *first == '-')
        return 0.0;

    std::chars_format format = std::chars_format::general;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
    {
        const char next = first[2];
        const bool hexDigit = (next >= '0' && next <= '9') || (next >= 'a' && next <= 'f') ||
                              (next >= 'A' && next <= 'F') || next == '.';
        if (hexDigit)
        {
            first += 2;
            format = std::chars_format::hex;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(first, last, value, format);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    found = true;
    if (result.ec == std::errc::result_out_of_range)
    {
        // A negative exponent, or without one a mantissa below 1, means an underflow.
        const char exponentLower = format == std::chars_format::hex ? 'p' : 'e';
        const char* exponent = first;
        while (exponent < result.ptr && (*exponent | 0x20) != exponentLower)
            ++exponent;
        bool underflow;
        if (exponent < result.ptr)
        {
            underflow = exponent + 1 < result.ptr && exponent[1] == '-';
        }
        else
        {
            underflow = true;
            for (const char* p = first; p < result.ptr && *p != '.'; ++p)
                underflow = underflow && *p == '0';
        }
        value = underflow ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

double TextToDouble(const YTextRef& text, bool& found)
{
    int32_t index = 0;
    while (index < text.length && IsSpace(text[index]))
        ++index;
    // Only ASCII can belong to a number; "," stands for the decimal point.
    char local[128];
    std::string large;
    char* buffer = local;
    const int32_t available = text.length - index;
    if (available > static_cast<int32_t>(sizeof(local)))
    {
        large.resize(static_cast<size_t>(available));
        buffer = large.data();
    }
    size_t size = 0;
    for (; index < text.length; ++index)
    {
        const char16_t unit = text[index];
        if (unit <= 32 || unit > 127)
            break;
        buffer[size++] = unit == u',' ? '.' : static_cast<char>(unit);
    }
    return ParseDouble(buffer, size, found);
}

} // namespace

template <int N>
void YStringBase<N>::AssignInteger(int64_t value, int32_t radix, int32_t width, char16_t fill)
{
    char16_t buffer[72];
    const int32_t first = FormatInteger(buffer, value, radix, width, fill);
    AssignWide(buffer + first, 72 - first);
}

template <int N>
void YStringBase<N>::AssignDouble(double value, int32_t decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 255)
        decimals = 255;
    char buffer[400];
    std::to_chars_result result{};
    if (decimals == 0)
    {
        const double rounded = RoundHalfToEven(value);
        // Every integer of this range is exact as a double and fits 64 bits.
        if (rounded >= -9.0e18 && rounded <= 9.0e18)
        {
            AssignInteger(static_cast<int64_t>(rounded), 10, 0, u'0');
            return;
        }
        result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 0);
    }
    else if (decimals <= 9)
    {
        if (std::fabs(value) < 1e-6)
            value = 0.0;
        result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    }
    else
    {
        result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, decimals);
    }
    AssignAnsi(buffer, static_cast<int32_t>(result.ptr - buffer));
}

template <int N>
double YStringBase<N>::ToDouble() const
{
    bool found = false;
    return TextToDouble(GetRef(), found);
}

template <int N>
bool YStringBase<N>::ReadNumber(double& value) const
{
    bool found = false;
    const double read = TextToDouble(GetRef(), found);
    if (!found || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

template void YStringBase<60>::AssignInteger(int64_t, int32_t, int32_t, char16_t);
template void YStringBase<24>::AssignInteger(int64_t, int32_t, int32_t, char16_t);
template void YStringBase<4>::AssignInteger(int64_t, int32_t, int32_t, char16_t);
template void YStringBase<60>::AssignDouble(double, int32_t);
template void YStringBase<24>::AssignDouble(double, int32_t);
template void YStringBase<4>::AssignDouble(double, int32_t);
template double YStringBase<60>::ToDouble() const;
template double YStringBase<24>::ToDouble() const;
template double YStringBase<4>::ToDouble() const;
template bool YStringBase<60>::ReadNumber(double&) const;
template bool YStringBase<24>::ReadNumber(double&) const;
template bool YStringBase<4>::ReadNumber(double&) const;

YString YString::FromInteger(int64_t value, int32_t radix, int32_t width, char16_t fill)
{
    YString result;
    result.AssignInteger(value, radix, width, fill);
    return result;
}

YString YString::FromDouble(double value, int32_t decimals)
{
    YString result;
    result.AssignDouble(value, decimals);
    return result;
}

YShortString YShortString::FromInteger(int64_t value, int32_t radix, int32_t width, char16_t fill)
{
    YShortString result;
    result.AssignInteger(value, radix, width, fill);
    return result;
}

YShortString YShortString::FromDouble(double value, int32_t decimals)
{
    YShortString result;
    result.AssignDouble(value, decimals);
    return result;
}

int32_t ParseLeadingDecimal(const YString& text) noexcept
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    int64_t value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(INT32_MAX));
    return int32_t(negative ? -value : value);
}

} // namespace corvale
