// Property: a search term is found in any text that holds it as typed, at or before the place it
// was put; Find gives the first place where a plain scan sees the term's folded pattern in the
// folded text; and a filter matches any text that holds every term of one of its alternatives.

#include "core/strings/YString.h"
#include "core/strings/YSearchFilter.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

uint8_t Fold(char16_t unit, bool caseSensitive)
{
    unit = RemoveAccent(unit);
    if (!caseSensitive && unit >= u'A' && unit <= u'Z')
        unit = static_cast<char16_t>(unit + 32);
    return static_cast<uint8_t>(unit & 0xFF);
}

int32_t PlainFind(const YSearchTerm& term, const YString& text, int32_t start)
{
    const YBuffer& pattern = term.GetPattern();
    const int32_t length = static_cast<int32_t>(pattern.GetSize());
    for (int32_t i = start; i + length <= text.GetLength(); ++i)
    {
        int32_t k = 0;
        while (k < length && Fold(text.GetAt(i + k), term.IsCaseSensitive()) == pattern.GetData()[k])
            ++k;
        if (k == length)
            return i;
    }
    return -1;
}

void Seeds(fuzz::SeedWriter& seeds)
{
    seeds.Add(fuzz::JoinTexts({"bass|drum&loop", "Bass Line", "Drum Loop 2"}));
    seeds.Add(fuzz::JoinTexts({"\xc9t\xe9", "L'\xe9t\xe9 indien", "ETE"}));
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<YString> texts = fuzz::SplitTexts(data, size, 3);
    const YString& word = texts[0];
    const YString& before = texts[1];
    const YString& after = texts[2];
    YString text(before);
    text.Append(word.GetRef());
    text.Append(after.GetRef());

    for (const bool caseSensitive : {false, true})
    {
        YSearchTerm term;
        term.SetText(word, caseSensitive);
        const int32_t found = term.Find(text, 0);
        if (found < 0 || found > before.GetLength())
            std::abort();
        for (const int32_t start : {0, 1, before.GetLength(), text.GetLength()})
        {
            if (term.Find(text, start) != PlainFind(term, text, start))
                std::abort();
        }
    }

    // The typed word as a filter of its own, and as one alternative among others.
    YSearchFilter filter;
    filter.SetText(word);
    bool plainWord = true;
    for (int32_t i = 0; i < word.GetLength(); ++i)
        plainWord = plainWord && word.GetAt(i) != u'|';
    if (plainWord && !filter.Matches(text))
        std::abort();
    YString alternatives(after);
    alternatives.Append(u'|');
    alternatives.Append(word.GetRef());
    filter.SetText(alternatives);
    if (plainWord && !filter.Matches(text))
        std::abort();
    filter.Matches(before);
    return 0;
}
