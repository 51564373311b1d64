#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YShortString;

// Builds a text from a template with numbered placeholders ("Could not create plugin {0}.",
// "{0:04}-{1:02}-{2:02}", "{+0.2} dB") and values added in index order. Used for every message,
// exception text and value display. A formatter is a short-lived value owned by one thread.
//
// A placeholder is "{n" followed by an optional specification up to "}": "+" forced sign,
// "x" hexadecimal, "0" or " " followed by up to two digits for fill and width, "." followed by up
// to two digits for the precision of floating-point values (default 4). "{{" stands for "{";
// "}" takes the character after it literally, so "}}" gives "}".
class YFormatter
{
public:
    static constexpr int kMaxPlaceholders = 32;
    static constexpr int kDefaultPrecision = 4;

    enum : uint8_t
    {
        kFlagHexadecimal = 1,
        kFlagForcedSign = 2,
    };

    // Where one value goes and how it is written.
    struct Placeholder
    {
        int32_t position = -1; // insertion index in result, -1 while the template has none
        uint8_t flags = 0;
        int8_t width = 0; // minimum digits for integers
        char fill = ' ';
        int8_t precision = kDefaultPrecision; // decimals for floating-point values
        uint8_t order = 0; // tie-break among placeholders at the same position
    };

    // Parses the template; throws YException "Formatting string ends in an argument
    // specification." when it ends inside a placeholder.
    explicit YFormatter(const YString& formatTemplate);
    explicit YFormatter(const char* formatTemplate);

    // Each inserts the value of placeholder `next` and advances; they never throw.
    YFormatter& AddString(const YString& text);
    YFormatter& AddShortString(const YShortString& text);
    YFormatter& AddInteger(int64_t value);
    YFormatter& AddUInt64(uint64_t value);
    YFormatter& AddDouble(double value);
    // The two integers in decimal joined by a comma ("12,34"), as one value.
    YFormatter& AddPoint(int32_t x, int32_t y);

    // The literal text after construction, the finished text after the last value.
    const YString& GetResult() const { return result; }

    // The reading of one placeholder, shared with YFormatScanner so that both read templates
    // alike; a unit 0 ends the text as its end does. ReadPlaceholderIndex reads the index (an
    // optional "-" and digits among the three units at index) and moves index past it.
    // ReadPlaceholderSpecification reads on to just after the "}", adding flags to spec and
    // replacing its fill, width and precision where given; it throws YException "Formatting string
    // ends in an argument specification." when the text ends first.
    static int32_t ReadPlaceholderIndex(const YString& text, int32_t& index);
    static void ReadPlaceholderSpecification(const YString& text, int32_t& index, Placeholder& spec);

    Placeholder placeholders[kMaxPlaceholders];
    YString result;
    int32_t count = 0;
    int32_t next = 0;

private:
    void Parse(const YString& formatTemplate);
    // The record that the next value fills, or nullptr when the value has no place.
    const Placeholder* GetNextPlaceholder() const;
};

} // namespace corvale
