#pragma once

#include "core/strings/YString.h"
#include "io/xml/YXMLAttribute.h"

#include <cstdint>

namespace corvale
{

class YStreamReadBuffer;
class YXMLEntityTable;

// Receives the events of YXMLParser: the element tree reader builds a tree from them, the
// formatted-text mark-up builds its document. Runs on the parser's thread.
class YXMLParserHandler
{
public:
    virtual ~YXMLParserHandler() = default;
    // An element starts (closing false) or ends (closing true); an empty-element tag gives both
    // events, the end event with an empty list. The handler may move records out of the
    // attribute list; what is left is destroyed after the call. True stops the parser.
    virtual bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) = 0;
    // One piece of character data, white space folded and entities decoded (CDATA sections come
    // trimmed and undecoded). True stops the parser.
    virtual bool OnText(const YString& text) = 0;
};

// The framework's small, forgiving, non-validating XML scanner: it turns a text into element and
// text events for a handler and knows no document rules. It reads either the lines of a stream
// (through the reader's line source, whose codec an "encoding" declaration switches) or a text
// held in memory. Elements, attributes with double-quoted or bare values, character data,
// comments, CDATA sections and processing instructions are understood; any other "<!" construct
// is skipped up to its first ">". One parse, on one thread.
class YXMLParser
{
public:
    // Reads the input line by line from the source, which must outlive the parser.
    explicit YXMLParser(YStreamReadBuffer& lineSource);
    // Reads the whole input from a text in memory (8-bit view or 16-bit text); line feeds in it
    // are white space like any other.
    explicit YXMLParser(const YString& text);
    YXMLParser(const YXMLParser&) = delete;
    YXMLParser& operator=(const YXMLParser&) = delete;
    ~YXMLParser();

    // Runs over the input, sending events to the handler. Returns true as soon as the handler asks
    // to stop; otherwise, at the end of the input, true when at least one mark-up construct (a
    // less-than sign followed by anything) was met and false when none was. Malformed mark-up
    // raises YException "Invalid file contents. <detail>" (code 256). Elements still open at the
    // end are not reported: that is the handler's affair.
    bool Parse(YXMLParserHandler& handler);
    // After Parse: whether only white space is left of the input.
    bool IsAtEndAfterWhitespace();

private:
    // Makes sure a character stands at the position, reading the next line when the current one
    // (its end counted as one white-space character) is used up. False at the end of the input.
    bool Available() { return position < length || NextLine(); }
    // Available's slow path: at or past the end of the current line.
    bool NextLine();
    // The character at the position; a line's end reads as 0. Only after Available() answered true.
    char16_t Peek() const noexcept
    {
        if (position >= length)
            return 0;
        return wide ? units[position] : static_cast<char16_t>(bytes[position]);
    }
    char16_t At(int32_t index) const noexcept
    {
        return wide ? units[index] : static_cast<char16_t>(bytes[index]);
    }
    void SetLine(const YString& text);
    void SkipWhitespace();
    // The text of the current line from start, count characters.
    YString Slice(int32_t start, int32_t count) const;
    void AppendSlice(YString& target, int32_t start, int32_t count) const;
    // Index of the first character from the position on that is the terminator or white space
    // (up to the line's length).
    int32_t ScanText(char16_t terminator) const noexcept;

    // The token primitives.
    char16_t NextDelimiter();
    YString NextToken();
    YString ReadText(char16_t terminator);
    YString ReadUntil(char16_t terminator, bool fold);
    YString ReadUntilSequence(const char* sequence);
    // Reads an element tag after its "<" up to its ">" and dispatches it; true when the handler
    // asked to stop.
    bool ReadElement(YXMLParserHandler& handler, const YXMLEntityTable& entities);
    // ReadText's folding loop; with required the end of the input raises "No ending delimiter
    // found.".
    YString ReadFolded(char16_t terminator, bool required);

    YStreamReadBuffer* source = nullptr;
    YString line;
    const char16_t* units = nullptr;
    const unsigned char* bytes = nullptr;
    bool wide = false;
    int32_t length = 0;
    int32_t position = 0;
    bool ended = false;
    // The records of the tag being read; whatever the handler leaves goes back to the pool.
    YXMLAttributeList attributes;
};

} // namespace corvale
