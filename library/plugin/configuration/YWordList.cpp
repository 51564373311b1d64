/*
 * Splits parameter names into words and scores how alike two names are. FromName prepares a name
 * and hands it to FromText, which cuts it into runs of ASCII letters and digits; CountCommonWords
 * then compares two finished lists.
 */
#include "plugin/configuration/YWordList.h"

namespace corvale
{
namespace
{

bool IsWordUnit(char16_t unit) noexcept
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsDigit(char16_t unit) noexcept { return unit >= u'0' && unit <= u'9'; }

} // namespace

YWordList YWordList::FromText(const YString& text, bool joinNumbers)
{
    YWordList list;
    const int32_t length = text.GetLength();
    int32_t i = 0;
    while (i < length)
    {
        while (i < length && !IsWordUnit(text.GetAt(i)))
            ++i;
        if (i >= length)
            break;
        const int32_t start = i;
        while (i < length && IsWordUnit(text.GetAt(i)))
            ++i;
        YString word = text.Mid(start, i - start);
        // Repeats, so several numbers can join: "Band 1 2" becomes one word, while "Gain 2 Left"
        // gives "Gain 2" and "Left".
        while (joinNumbers)
        {
            // The next run joins when it is made of digits only.
            int32_t next = i;
            while (next < length && !IsWordUnit(text.GetAt(next)))
                ++next;
            if (next >= length || !IsDigit(text.GetAt(next)))
                break;
            int32_t end = next;
            while (end < length && IsDigit(text.GetAt(end)))
                ++end;
            // A letter right after the digits ends the joining with i unmoved, so in "Band 1a" the
            // outer loop reads "1a" as its own word.
            if (end < length && IsWordUnit(text.GetAt(end)))
                break;
            word.Append(u' ');
            word.Append(text.Mid(next, end - next).GetRef());
            i = end;
        }
        list.Add(std::move(word));
    }
    return list;
}

YWordList YWordList::FromName(const YString& name)
{
    YString spaced = name;
    spaced.ReplaceChar(u'(', u' ');
    spaced.ReplaceChar(u')', u' ');
    return FromText(spaced, true);
}

// Repeats count per pair: two equal words against two of the same score 4.
int32_t YWordList::CountCommonWords(const YWordList& other) const
{
    int32_t score = 0;
    for (const YString& word : *this)
    {
        for (const YString& otherWord : other)
        {
            // Equal length is required first, so "Band" does not match "Band 1".
            if (word.GetLength() == otherWord.GetLength() &&
                word.CompareNoAccent(0, otherWord.GetRef(), 0, word.GetLength()) == 0)
                ++score;
        }
    }
    return score;
}

} // namespace corvale
