#include "core/strings/YFormatScanner.h"

#include "core/strings/YFormatter.h"

#include <limits>
#include <type_traits>

namespace corvale
{
namespace
{

// The value of a digit in radix 10 or 16, else -1.
int32_t DigitValue(char16_t unit, bool hexadecimal)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (hexadecimal)
    {
        if (unit >= u'A' && unit <= u'F')
            return unit - u'A' + 10;
        if (unit >= u'a' && unit <= u'f')
            return unit - u'a' + 10;
    }
    return -1;
}

// A text read unit by unit up to its first unit 0 or its length, whichever comes first; reading
// past the end gives 0.
class TextReader
{
public:
    explicit TextReader(const YString& text) : text(text), length(text.GetLength())
    {
        for (int32_t index = 0; index < length; ++index)
        {
            if (text.GetAt(index) == 0)
            {
                length = index;
                break;
            }
        }
    }
    char16_t At(int32_t index) const { return index < length ? text.GetAt(index) : u'\0'; }
    int32_t GetLength() const { return length; }
    const YString& GetText() const { return text; }

private:
    const YString& text;
    int32_t length;
};

struct PlaceholderFound
{
    int32_t index = 0;
    uint8_t flags = 0;
};

// Reads a placeholder as the format engine does, from just after its "{" to just after its "}".
// Width and precision mean nothing to the scanner; only the index and the flags are kept.
PlaceholderFound ReadPlaceholder(const TextReader& formatTemplate, int32_t& position)
{
    PlaceholderFound placeholder;
    placeholder.index = YFormatter::ReadPlaceholderIndex(formatTemplate.GetText(), position);
    YFormatter::Placeholder spec;
    YFormatter::ReadPlaceholderSpecification(formatTemplate.GetText(), position, spec);
    placeholder.flags = spec.flags;
    return placeholder;
}

// Walks the rest of a template that the scan did not reach, so that a malformed template is
// reported whatever the input.
void CheckTemplateRest(const TextReader& formatTemplate, int32_t position)
{
    while (position < formatTemplate.GetLength())
    {
        const char16_t unit = formatTemplate.At(position);
        if (unit == u'{' && formatTemplate.At(position + 1) != u'{')
        {
            ++position;
            ReadPlaceholder(formatTemplate, position);
        }
        else if (unit == u'{' || unit == u'}')
            position += 2;
        else
            ++position;
    }
}

// Reads an optional "-" and digits from the start of a field, accumulating in the width of T so
// that an overflow wraps as it would in T. `taken` tells whether any character was read.
template <typename T> T ParseInteger(const YString& text, bool hexadecimal, bool& taken)
{
    using Unsigned = std::make_unsigned_t<T>;
    const Unsigned radix = hexadecimal ? 16 : 10;
    const int32_t length = text.GetLength();
    int32_t index = 0;
    bool negative = false;
    if (index < length && text.GetAt(index) == u'-')
    {
        negative = true;
        ++index;
    }
    Unsigned value = 0;
    for (; index < length; ++index)
    {
        const int32_t digit = DigitValue(text.GetAt(index), hexadecimal);
        if (digit < 0)
            break;
        value = static_cast<Unsigned>(value * radix + static_cast<Unsigned>(digit));
    }
    taken = index > 0;
    if (negative)
        value = static_cast<Unsigned>(Unsigned{0} - value);
    return static_cast<T>(value);
}

} // namespace

YFormatScanner::YFormatScanner(const YString& formatTemplate, const YString& input) : input(input)
{
    Scan(formatTemplate);
}

YFormatScanner::YFormatScanner(const char* formatTemplate, const YString& input) : input(input)
{
    Scan(YString::Literal(formatTemplate));
}

void YFormatScanner::Scan(const YString& formatTemplateText)
{
    const TextReader formatTemplate(formatTemplateText);
    const TextReader text(input);
    int32_t j = 0; // position in the template
    int32_t i = 0; // position in the input

    for (;;)
    {
        const char16_t unit = formatTemplate.At(j);
        if (unit == 0 || text.At(i) == 0)
            break;

        if (unit == u'{')
        {
            if (formatTemplate.At(j + 1) == u'{')
            {
                if (text.At(i) != u'{')
                    break;
                ++i;
                j += 2;
                continue;
            }
            ++j;
            const PlaceholderFound placeholder = ReadPlaceholder(formatTemplate, j);

            // The field ends where the template's next character turns up in the input; a blank
            // or the template's end lets it run to the next blank.
            const char16_t delimiter = formatTemplate.At(j);
            int32_t end = i;
            if (delimiter <= 32)
            {
                while (end < text.GetLength() && text.At(end) > 32)
                    ++end;
            }
            else
            {
                while (end < text.GetLength() && text.At(end) != delimiter)
                    ++end;
            }
            // Indexes outside the table have no record: the field is passed over and not counted.
            if (placeholder.index >= 0 && placeholder.index < kMaxFields)
            {
                if (maxIndex < placeholder.index + 1)
                    maxIndex = placeholder.index + 1;
                ++count;
                Field& field = fields[placeholder.index];
                field.text = input.Mid(i, end - i);
                field.flags |= placeholder.flags;
            }
            i = end;
            continue;
        }

        // "}" makes the character after it the one to match, so "}}" matches "}". A "}" at the
        // very end has nothing to match and ends the template.
        char16_t literal = unit;
        int32_t after = j + 1;
        if (unit == u'}')
        {
            literal = formatTemplate.At(j + 1);
            if (literal == 0)
            {
                j = formatTemplate.GetLength();
                break;
            }
            after = j + 2;
        }

        if (literal <= 32)
        {
            // One or more blanks in the template match one or more in the input.
            if (text.At(i) > 32)
                break;
            j = after;
            while (j < formatTemplate.GetLength() && formatTemplate.At(j) < 33)
                ++j;
            while (i < text.GetLength() && text.At(i) <= 32)
                ++i;
            continue;
        }
        if (text.At(i) != literal)
            break;
        ++i;
        j = after;
    }

    CheckTemplateRest(formatTemplate, j);
}

const YFormatScanner::Field* YFormatScanner::GetNextField() const
{
    if (next >= count || next >= kMaxFields)
        return nullptr;
    return &fields[next];
}

template <typename T> YFormatScanner& YFormatScanner::GetStrictInteger(T& value)
{
    const Field* field = GetNextField();
    if (field == nullptr)
        return *this;
    bool taken = false;
    const T read = ParseInteger<T>(field->text, (field->flags & kFlagHexadecimal) != 0, taken);
    if (!taken)
    {
        // A field that is not a number ends the reading: this and every later read give nothing.
        value = 0;
        count = next;
        return *this;
    }
    value = read;
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::GetInt64(int64_t& value)
{
    const Field* field = GetNextField();
    if (field == nullptr)
        return *this;
    bool taken = false;
    value = ParseInteger<int64_t>(field->text, (field->flags & kFlagHexadecimal) != 0, taken);
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::GetInteger(int32_t& value)
{
    return GetStrictInteger(value);
}

YFormatScanner& YFormatScanner::GetInt16(int16_t& value)
{
    return GetStrictInteger(value);
}

YFormatScanner& YFormatScanner::GetInt8(int8_t& value)
{
    return GetStrictInteger(value);
}

YFormatScanner& YFormatScanner::GetDouble(double& value)
{
    const Field* field = GetNextField();
    if (field == nullptr)
        return *this;
    value = field->text.ToDouble();
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::GetFloat(float& value)
{
    const Field* field = GetNextField();
    if (field == nullptr)
        return *this;
    const double read = field->text.ToDouble();
    // Beyond the range of float the conversion is undefined; give the infinity of that sign.
    if (read > std::numeric_limits<float>::max())
        value = std::numeric_limits<float>::infinity();
    else if (read < -std::numeric_limits<float>::max())
        value = -std::numeric_limits<float>::infinity();
    else
        value = static_cast<float>(read);
    ++next;
    return *this;
}

const YString& YFormatScanner::GetField(int32_t index) const
{
    static const YString empty;
    if (index < 0 || index >= kMaxFields)
        return empty;
    return fields[index].text;
}

uint8_t YFormatScanner::GetFieldFlags(int32_t index) const
{
    if (index < 0 || index >= kMaxFields)
        return 0;
    return fields[index].flags;
}

void ScanNumberPair(const YString& text, double& first, double& second)
{
    YFormatScanner comma("{0},{1}", text);
    if (comma.GetCount() >= 2)
    {
        comma.GetDouble(first).GetDouble(second);
        return;
    }
    YFormatScanner semicolon("{0};{1}", text);
    semicolon.GetDouble(first).GetDouble(second);
}

} // namespace corvale
