#include "core/strings/YFormatter.h"

#include "core/YException.h"

namespace corvale
{
namespace
{

// Literal text is gathered here and appended to the result in pieces.
class LiteralCollector
{
public:
    explicit LiteralCollector(YString& result) : result(result) {}

    void Add(char16_t unit)
    {
        if (count == kBufferUnits)
            Flush();
        buffer[count++] = unit;
    }
    void Flush()
    {
        if (count > 0)
            result.Append(std::u16string_view(buffer, static_cast<size_t>(count)));
        count = 0;
    }
    // Length of the literal text collected so far: where a placeholder found now is inserted.
    int32_t GetOutputPosition() const { return result.GetLength() + count; }

private:
    static constexpr int32_t kBufferUnits = 255;
    YString& result;
    char16_t buffer[kBufferUnits];
    int32_t count = 0;
};

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Reads an optional "-" and decimal digits from at most maxUnits units starting at index, which
// is moved past the units used. No digits give 0.
int32_t ReadNumber(const YString& text, int32_t& index, int32_t maxUnits)
{
    const int32_t end = index + maxUnits;
    bool negative = false;
    if (index < end && index < text.GetLength() && text.GetAt(index) == u'-')
    {
        negative = true;
        ++index;
    }
    int32_t value = 0;
    while (index < end && index < text.GetLength() && IsDigit(text.GetAt(index)))
    {
        value = value * 10 + (text.GetAt(index) - u'0');
        ++index;
    }
    return negative ? -value : value;
}

// The unit at an index; past the end the text reads as a unit 0.
char16_t UnitAt(const YString& text, int32_t index)
{
    return index < text.GetLength() ? text.GetAt(index) : u'\0';
}

} // namespace

int32_t YFormatter::ReadPlaceholderIndex(const YString& text, int32_t& index)
{
    return ReadNumber(text, index, 3);
}

void YFormatter::ReadPlaceholderSpecification(const YString& text, int32_t& index, Placeholder& spec)
{
    for (;;)
    {
        const char16_t c = UnitAt(text, index);
        if (c == 0)
        {
            throw YException(YString::Literal(""),
                             YString::Literal("Formatting string ends in an argument specification."),
                             kErrorGeneral);
        }
        ++index;
        switch (c)
        {
        case u'}':
            return;
        case u'+':
            spec.flags |= kFlagForcedSign;
            break;
        case u'x':
            spec.flags |= kFlagHexadecimal;
            break;
        case u' ':
        case u'0':
            spec.fill = static_cast<char>(c);
            spec.width = static_cast<int8_t>(ReadNumber(text, index, 2));
            break;
        case u'.':
            spec.precision = static_cast<int8_t>(ReadNumber(text, index, 2));
            break;
        default:
            // Separators such as ":", ";" and "," and anything else carry no meaning.
            break;
        }
    }
}

YFormatter::YFormatter(const YString& formatTemplate)
{
    Parse(formatTemplate);
}

YFormatter::YFormatter(const char* formatTemplate)
{
    Parse(YString::Literal(formatTemplate));
}

void YFormatter::Parse(const YString& text)
{
    LiteralCollector literal(result);
    int32_t index = 0;
    for (;;)
    {
        const char16_t unit = UnitAt(text, index);
        // A unit 0 ends the template just as its end does.
        if (unit == 0)
            break;
        if (unit == u'{')
        {
            if (UnitAt(text, index + 1) == u'{')
            {
                literal.Add(u'{');
                index += 2;
                continue;
            }
            ++index;
            const int32_t argument = ReadPlaceholderIndex(text, index);

            // Indexes outside the table have no record: the placeholder is read and yields nothing.
            Placeholder* record = nullptr;
            if (argument >= 0 && argument < kMaxPlaceholders)
            {
                record = &placeholders[argument];
                if (count < argument + 1)
                    count = argument + 1;
                const int32_t position = literal.GetOutputPosition();
                record->position = position;
                // Placeholders that meet at one position keep their template order.
                for (int32_t k = 0; k < count; ++k)
                {
                    if (k != argument && placeholders[k].position == position)
                        ++record->order;
                }
            }

            Placeholder ignored;
            ReadPlaceholderSpecification(text, index, record ? *record : ignored);
            continue;
        }
        if (unit == u'}')
        {
            // "}" makes the unit after it literal, so "}}" gives "}". A "}" at the very end has
            // nothing to protect and is dropped.
            const char16_t following = UnitAt(text, index + 1);
            if (following == 0)
                break;
            literal.Add(following);
            index += 2;
            continue;
        }
        literal.Add(unit);
        ++index;
    }
    literal.Flush();
}

const YFormatter::Placeholder* YFormatter::GetNextPlaceholder() const
{
    if (next < 0 || next >= count || placeholders[next].position < 0)
        return nullptr;
    return &placeholders[next];
}

YFormatter& YFormatter::AddString(const YString& text)
{
    const Placeholder* current = GetNextPlaceholder();
    if (current == nullptr)
    {
        // More values than placeholders, or an index the template skips: the value has no place.
        ++next;
        return *this;
    }
    if (&text == &result)
        return AddString(YString(text.GetRef()));
    const int32_t position = current->position;
    const int32_t inserted = text.GetLength();
    result.Insert(position < result.GetLength() ? position : result.GetLength(), text);
    for (int32_t k = next + 1; k < count; ++k)
    {
        Placeholder& other = placeholders[k];
        if ((other.position == position && other.order > current->order) || other.position > position)
            other.position += inserted;
    }
    ++next;
    return *this;
}

YFormatter& YFormatter::AddShortString(const YShortString& text)
{
    return AddString(YString(text));
}

YFormatter& YFormatter::AddPoint(int32_t x, int32_t y)
{
    // The precision of the template applies to floating-point values only.
    YFormatter point("{0.6},{1.6}");
    point.AddInteger(x).AddInteger(y);
    return AddString(point.GetResult());
}

YFormatter& YFormatter::AddInteger(int64_t value)
{
    const Placeholder* current = GetNextPlaceholder();
    if (current == nullptr)
        return AddString(YString());
    YString text;
    if ((current->flags & kFlagForcedSign) != 0 && value > 0)
        text.AssignLiteral("+");
    const int32_t radix = (current->flags & kFlagHexadecimal) != 0 ? 16 : 10;
    text.Append(YString::FromInteger(value, radix, current->width, static_cast<char16_t>(current->fill)));
    return AddString(text);
}

YFormatter& YFormatter::AddUInt64(uint64_t value)
{
    const Placeholder* current = GetNextPlaceholder();
    if (current == nullptr)
        return AddString(YString());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint64_t radix = (current->flags & kFlagHexadecimal) != 0 ? 16 : 10;
    // 20 decimal digits at most, a width of two digits at most 99, and the sign.
    char16_t buffer[128];
    int32_t first = 128;
    uint64_t rest = value;
    do
    {
        buffer[--first] = static_cast<char16_t>(kDigits[rest % radix]);
        rest /= radix;
    } while (rest != 0);
    while (128 - first < current->width)
        buffer[--first] = static_cast<char16_t>(current->fill);
    if ((current->flags & kFlagForcedSign) != 0 && value != 0)
        buffer[--first] = u'+';
    return AddString(YString(std::u16string_view(buffer + first, static_cast<size_t>(128 - first))));
}

YFormatter& YFormatter::AddDouble(double value)
{
    const Placeholder* current = GetNextPlaceholder();
    if (current == nullptr)
        return AddString(YString());
    YString text;
    if ((current->flags & kFlagForcedSign) != 0 && value > 1e-10)
        text.AssignLiteral("+");
    text.Append(YString::FromDouble(value, current->precision));
    return AddString(text);
}

} // namespace corvale
