#include "core/strings/YSearchFilter.h"

#include "core/strings/YStringArray.h"

#include <memory>

namespace corvale
{

namespace
{

// The folding of searched text: accents through the accent table, and A to Z to lower case for a
// term that is not case-sensitive. Compared as its low 8 bits, as the pattern was made.
inline uint8_t FoldForSearch(char16_t unit, bool caseSensitive) noexcept
{
    unit = RemoveAccent(unit);
    if (!caseSensitive && unit >= u'A' && unit <= u'Z')
        unit = static_cast<char16_t>(unit + 32);
    return static_cast<uint8_t>(unit & 0xFF);
}

} // namespace

void YSearchTerm::SetText(const YString& text, bool sensitive)
{
    caseSensitive = sensitive;
    YString folded(text);
    folded.RemoveAccents();
    if (!caseSensitive)
        folded.MakeLower();
    pattern = CopyToAnsi(folded, false);

    const int32_t length = static_cast<int32_t>(pattern.GetSize());
    for (int32_t& entry : shift)
        entry = length + 1;
    for (int32_t k = 0; k < length; ++k)
        shift[pattern.GetData()[k]] = length - k;
}

int32_t YSearchTerm::Find(const YString& text, int32_t start) const
{
    if (start < 0)
        start = 0;
    const int32_t patternLength = static_cast<int32_t>(pattern.GetSize());
    const int32_t textLength = text.GetLength();
    if (textLength - patternLength < start)
        return -1;
    if (patternLength == 0)
        return start;

    const uint8_t* bytes = pattern.GetData();
    const YTextRef ref = text.GetRef();
    int32_t i = start;
    while (i <= textLength - patternLength)
    {
        int32_t k = 0;
        while (k < patternLength && FoldForSearch(ref[i + k], caseSensitive) == bytes[k])
            ++k;
        if (k == patternLength)
            return i;
        // The unit just after the window decides the shift; at the text's end it is its
        // terminating zero.
        const char16_t after = i + patternLength < textLength ? ref[i + patternLength] : u'\0';
        i += shift[FoldForSearch(after, caseSensitive)];
    }
    return -1;
}

void YSearchFilter::SetText(const YString& text)
{
    Clear(false, false);
    YStringArray pieces;
    text.Split(u'|', pieces);
    for (const YString& piece : pieces)
    {
        YStringArray words;
        piece.Split(u'&', words);
        if (words.IsEmpty())
            continue;
        auto alternative = std::make_unique<Alternative>();
        for (const YString& word : words)
        {
            auto term = std::make_unique<YSearchTerm>();
            term->SetText(word, false);
            alternative->Add(term.release());
        }
        alternatives.Add(alternative.release());
    }
}

bool YSearchFilter::Matches(const YString& text) const
{
    if (alternatives.IsEmpty())
        return true;
    for (const Alternative* alternative : alternatives)
    {
        bool all = true;
        for (const YSearchTerm* term : *alternative)
        {
            if (term->Find(text, 0) < 0)
            {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

void YSearchFilter::Clear(bool forget, bool free)
{
    alternatives.Clear(forget, free);
}

} // namespace corvale
