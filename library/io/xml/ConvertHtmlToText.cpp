/*
 * Reduces HTML-like text to plain text by a fixed series of passes over the same string. The order
 * matters: line breaks are replaced while their tags still exist, then tags and stray ">" are
 * removed, and only then are entities decoded. Markup characters that come out of entities
 * therefore stay in the result.
 */
#include "io/xml/ConvertHtmlToText.h"

#include "io/xml/YXMLEntities.h"

#include <cstdint>
#include <cstring>

namespace corvale
{

namespace
{

char16_t FoldAsciiCase(char16_t unit) noexcept { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; }

// The first position at or after start where the lower-case ASCII needle stands, letters A to Z
// compared without regard to case; -1 when there is none.
int32_t FindAsciiNoCase(const YString& text, const char* needle, int32_t start) noexcept
{
    const int32_t needleLength = int32_t(std::strlen(needle));
    for (int32_t at = start; at + needleLength <= text.GetLength(); ++at)
    {
        int32_t matched = 0;
        while (matched < needleLength && FoldAsciiCase(text[at + matched]) == char16_t(uint8_t(needle[matched])))
            ++matched;
        if (matched == needleLength)
            return at;
    }
    return -1;
}

void ReplaceAllAsciiNoCase(YString& text, const char* needle, const char* replacement)
{
    const int32_t needleLength = int32_t(std::strlen(needle));
    const int32_t replacementLength = int32_t(std::strlen(replacement));
    // The search resumes behind the inserted replacement, so replaced text is not searched again.
    for (int32_t at = FindAsciiNoCase(text, needle, 0); at >= 0;
         at = FindAsciiNoCase(text, needle, at + replacementLength))
    {
        text.Replace(at, needleLength, replacement);
    }
}

int32_t FindUnit(const YString& text, char16_t unit, int32_t start) noexcept
{
    for (int32_t at = start; at < text.GetLength(); ++at)
    {
        if (text[at] == unit)
            return at;
    }
    return -1;
}

} // namespace

void ConvertHtmlToText(YString& text)
{
    ReplaceAllAsciiNoCase(text, "<br />", "\n");
    ReplaceAllAsciiNoCase(text, "<br/>", "\n");
    ReplaceAllAsciiNoCase(text, "<br>", "\n");

    for (int32_t start = 0;;)
    {
        const int32_t open = FindUnit(text, u'<', start);
        if (open < 0)
            break;
        const int32_t close = FindUnit(text, u'>', open + 1);
        // Without a ">" after this "<", no later "<" can have one either, so the loop is done.
        if (close < 0)
            break;
        text.Delete(open, close - open + 1);
        // The text behind the tag has moved to this position: in "a<b>c" units 1 to 3 go and "c"
        // now stands at 1.
        start = open;
    }
    // Must come before decoding, or the ">" made from "&gt;" would be lost too.
    text.ReplaceAll(u'>', YTextRef());

    static const YXMLEntityTable entities;
    text = entities.Decode(text);
    ReplaceAllAsciiNoCase(text, "&nbsp;", " ");
}

} // namespace corvale
