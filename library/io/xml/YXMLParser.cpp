#include "io/xml/YXMLParser.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/streams/YCodec.h"
#include "io/xml/YXMLCharacterClass.h"
#include "io/xml/YXMLEntities.h"

#include <array>
#include <cstring>
#include <string_view>

namespace corvale
{

namespace
{

inline bool IsDelimiter(char16_t unit) noexcept
{
    return XMLCharacterClass(unit) == kXMLDelimiter;
}

YString OneCharacter(char16_t unit)
{
    YString text;
    text.Append(unit);
    return text;
}

// Raises "Invalid file contents. <detail>" (code 256), the detail's "{0}" filled with argument.
[[noreturn]] void RaiseSyntax(const char* detail, const YString& argument)
{
    YString pattern(YString::Literal("Invalid file contents. "));
    pattern.Append(detail);
    throw YException(YString(), YFormatter(pattern).AddString(argument), kErrorStream);
}

[[noreturn]] void RaiseNoEndingDelimiter()
{
    throw YException(YString::Literal("Invalid file contents. No ending delimiter found."), kErrorStream);
}

// Folds A to Z to lower case; the terminating sequences are matched ignoring letter case.
inline char16_t FoldCase(char16_t unit) noexcept
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// Destroys the records left in the parser's attribute list on every exit of a parse.
class YAttributeListGuard
{
public:
    explicit YAttributeListGuard(YXMLAttributeList& attributeList) noexcept : list(attributeList) {}
    YAttributeListGuard(const YAttributeListGuard&) = delete;
    YAttributeListGuard& operator=(const YAttributeListGuard&) = delete;
    ~YAttributeListGuard() { list.Clear(); }

private:
    YXMLAttributeList& list;
};

} // namespace

YXMLParser::YXMLParser(YStreamReadBuffer& lineSource) : source(&lineSource)
{
    SetLine(line);
    // Past the end of the (empty) current line, so the first look reads the first line.
    position = 1;
}

YXMLParser::YXMLParser(const YString& text) : line(text)
{
    SetLine(line);
}

YXMLParser::~YXMLParser() = default;

void YXMLParser::SetLine(const YString& text)
{
    const YTextRef ref = text.GetRef();
    wide = ref.wide;
    units = wide ? ref.GetUnits() : nullptr;
    bytes = wide ? nullptr : static_cast<const unsigned char*>(ref.data);
    length = ref.length;
}

bool YXMLParser::NextLine()
{
    if (ended)
        return false;
    if (source == nullptr)
    {
        ended = true;
        return false;
    }
    if (position == length)
        return true; // the line's end, read as white space
    const bool read = source->ReadLine(line);
    if (!read)
        line.Clear();
    SetLine(line);
    position = 0;
    ended = !read;
    return read;
}

bool YXMLParser::IsAtEndAfterWhitespace()
{
    SkipWhitespace();
    return !Available();
}

void YXMLParser::SkipWhitespace()
{
    while (Available())
    {
        if (position >= length)
        {
            ++position;
            continue;
        }
        if (wide)
        {
            while (position < length && units[position] <= 32)
                ++position;
        }
        else
        {
            while (position < length && bytes[position] <= 32)
                ++position;
        }
        if (position < length)
            return;
    }
}

YString YXMLParser::Slice(int32_t start, int32_t count) const
{
    YString text;
    AppendSlice(text, start, count);
    return text;
}

void YXMLParser::AppendSlice(YString& target, int32_t start, int32_t count) const
{
    if (count <= 0)
        return;
    if (wide)
        target.Append(std::u16string_view(units + start, static_cast<size_t>(count)));
    else
        target.Append(YTextRef(bytes + start, count, false));
}

int32_t YXMLParser::ScanText(char16_t terminator) const noexcept
{
    int32_t index = position;
    if (wide)
    {
        while (index < length && units[index] > 32 && units[index] != terminator)
            ++index;
    }
    else
    {
        while (index < length && bytes[index] > 32 && bytes[index] != terminator)
            ++index;
    }
    return index;
}

char16_t YXMLParser::NextDelimiter()
{
    SkipWhitespace();
    if (!Available())
        return 0;
    const char16_t unit = Peek();
    if (!IsDelimiter(unit))
        return 0;
    ++position;
    return unit;
}

YString YXMLParser::NextToken()
{
    SkipWhitespace();
    if (!Available())
        return YString();
    const char16_t first = Peek();
    if (IsDelimiter(first))
        return OneCharacter(first);
    const int32_t start = position;
    if (wide)
    {
        while (position < length && IsXMLNameCharacter(units[position]))
            ++position;
    }
    else
    {
        while (position < length && kXMLCharacterClasses[bytes[position]] == kXMLOrdinary)
            ++position;
    }
    YString token = Slice(start, position - start);
    // White space that ends the token is consumed, a line's end included; a delimiter is not.
    if (position < length ? At(position) <= 32 : source != nullptr)
        ++position;
    return token;
}

YString YXMLParser::ReadFolded(char16_t terminator, bool required)
{
    YString text;
    bool pendingSpace = false;
    for (;;)
    {
        if (!Available())
        {
            // White space that only the end of the input follows is dropped.
            if (required)
                RaiseNoEndingDelimiter();
            return text;
        }
        const int32_t stop = ScanText(terminator);
        if (stop > position)
        {
            if (pendingSpace)
            {
                text.Append(u' ');
                pendingSpace = false;
            }
            AppendSlice(text, position, stop - position);
            position = stop;
            continue;
        }
        if (position < length && Peek() == terminator)
        {
            ++position;
            if (pendingSpace)
                text.Append(u' ');
            return text;
        }
        // A run of white space, line ends included, becomes one space.
        pendingSpace = true;
        ++position;
    }
}

YString YXMLParser::ReadText(char16_t terminator)
{
    return ReadFolded(terminator, false);
}

YString YXMLParser::ReadUntil(char16_t terminator, bool fold)
{
    if (!Available())
        return YString();
    if (fold)
        return ReadFolded(terminator, true);
    YString text;
    for (;;)
    {
        if (!Available())
            RaiseNoEndingDelimiter();
        if (position >= length)
        {
            // Nothing stands for a line's end inside a quoted value.
            ++position;
            continue;
        }
        int32_t index = position;
        if (wide)
        {
            while (index < length && units[index] != terminator)
                ++index;
        }
        else
        {
            while (index < length && bytes[index] != terminator)
                ++index;
        }
        AppendSlice(text, position, index - position);
        if (index < length)
        {
            position = index + 1;
            return text;
        }
        position = index;
    }
}

YString YXMLParser::ReadUntilSequence(const char* sequence)
{
    if (!Available())
        return YString();
    const int32_t sequenceLength = static_cast<int32_t>(std::strlen(sequence));
    YString text;
    bool first = true;
    for (;;)
    {
        SkipWhitespace();
        if (!Available())
            RaiseNoEndingDelimiter();
        // One word: the run of characters above 32 on this line.
        const int32_t start = position;
        int32_t end = start;
        while (end < length && At(end) > 32)
            ++end;
        int32_t found = -1;
        for (int32_t i = start; i + sequenceLength <= end && found < 0; ++i)
        {
            int32_t n = 0;
            while (n < sequenceLength &&
                   FoldCase(At(i + n)) == FoldCase(static_cast<unsigned char>(sequence[n])))
                ++n;
            if (n == sequenceLength)
                found = i;
        }
        const int32_t taken = (found >= 0 ? found : end) - start;
        if (taken > 0)
        {
            if (!first)
                text.Append(u' ');
            AppendSlice(text, start, taken);
            first = false;
        }
        if (found >= 0)
        {
            position = found + sequenceLength;
            return text;
        }
        position = end;
    }
}

bool YXMLParser::Parse(YXMLParserHandler& handler)
{
    YAttributeListGuard guard(attributes);
    attributes.Clear();
    const YXMLEntityTable entities;
    int32_t constructs = 0;
    for (;;)
    {
        const YString text = entities.Decode(ReadText(u'<'));
        if (!text.IsEmpty())
        {
            if (handler.OnText(text) || ended)
                break;
        }
        else if (ended)
            break;

        const char16_t delimiter = NextDelimiter();
        if (delimiter == u'/')
        {
            const YString name = NextToken();
            if (NextDelimiter() != u'>')
                RaiseSyntax("Invalid closing element syntax. '{0}'", name);
            if (handler.OnElement(name, attributes, true))
                return true;
            attributes.Clear();
        }
        else if (delimiter == u'!')
        {
            // Comments, CDATA sections, DOCTYPE and the like.
            SkipWhitespace();
            if (Available())
            {
                const char16_t kind = Peek();
                ++position;
                if (kind == u'[')
                {
                    const YString keyword = ReadText(u'[');
                    YString content = ReadUntilSequence("]]>");
                    if (CompareNoCase(keyword.GetRef(), YTextRef("CDATA")) == 0)
                    {
                        content.TrimLeft();
                        content.TrimRight();
                        if (!content.IsEmpty())
                            handler.OnText(content);
                    }
                }
                else if (kind == u'-')
                    ReadUntilSequence("-->");
                else
                    ReadUntil(u'>', true);
            }
        }
        else if (delimiter == 0)
        {
            if (ReadElement(handler, entities))
                return true;
        }
        // Any other delimiter after "<" is dropped together with it.
        ++constructs;
    }
    return constructs > 0;
}

bool YXMLParser::ReadElement(YXMLParserHandler& handler, const YXMLEntityTable& entities)
{
    const YString name = NextToken();
    if (name.IsEmpty())
        RaiseSyntax("No element name found. '{0}'", YString::Literal(" "));
    const bool instruction = name.GetAt(0) == u'?';
    bool closing = false;
    for (;;)
    {
        SkipWhitespace();
        if (Available() && IsDelimiter(Peek()))
        {
            const char16_t delimiter = Peek();
            ++position;
            if (delimiter == u'>')
                break;
            if (delimiter == u'/')
            {
                const char16_t next = NextDelimiter();
                if (next != u'>')
                    RaiseSyntax("Invalid element finishing sequence. '{0}'",
                                OneCharacter(next != 0 ? next : u' '));
                if (!instruction && handler.OnElement(name, attributes, false))
                    return true;
                // The end event of an empty-element tag carries no attributes, as an end tag's.
                attributes.Clear();
                closing = true;
                break;
            }
            RaiseSyntax("Special character found where attribute was expected. '{0}'",
                        OneCharacter(delimiter));
        }

        const YString attributeName = NextToken();
        if (attributeName == "?")
        {
            const char16_t next = NextDelimiter();
            if (next != u'>')
                RaiseSyntax("Invalid special element sequence. '{0}'", OneCharacter(next != 0 ? next : u' '));
            closing = true;
            break;
        }
        SkipWhitespace();
        if (!Available() || Peek() != u'=')
        {
            const char16_t found = Available() && IsDelimiter(Peek()) ? Peek() : u' ';
            RaiseSyntax("Invalid character found where attribute was expected. '{0}'", OneCharacter(found));
        }
        ++position;
        SkipWhitespace();
        YString value;
        if (Available() && Peek() == u'"')
        {
            ++position;
            value = ReadUntil(u'"', false);
        }
        else
        {
            if (Available() && IsDelimiter(Peek()))
                ++position;
            value = NextToken();
        }
        attributes.Add(YHashedName(attributeName), YVariant(entities.Decode(value)));
    }

    if (instruction)
    {
        // A processing instruction sends no event; an "encoding" in it switches the codec for the
        // lines that follow (the current one is already decoded).
        if (source != nullptr)
        {
            if (const YXMLAttribute* encoding = attributes.Find(YHashedName("encoding")))
                source->codec = &YCodec::Find(encoding->GetValue().GetString());
        }
    }
    else if (handler.OnElement(name, attributes, closing))
        return true;
    attributes.Clear();
    return false;
}

} // namespace corvale
