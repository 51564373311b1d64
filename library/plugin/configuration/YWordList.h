#pragma once

#include "core/strings/YStringArray.h"

namespace corvale
{

// The words of a text for comparing parameter names: maximal runs of ASCII letters and digits.
// With number joining, a run of digits that follows a word (and is not followed by a letter)
// joins it with one space, so "Band 1" stays one word. GUI or loading thread.
class YWordList : public YStringArray
{
public:
    static YWordList FromText(const YString& text, bool joinNumbers);
    // The words of a parameter name with parentheses read as spaces, numbers joined.
    static YWordList FromName(const YString& name);

    // The number of pairs (word of this list, word of the other) that are equal after accent
    // folding.
    int32_t CountCommonWords(const YWordList& other) const;
};

template <>
struct YIsBytewiseMovable<YWordList> : std::true_type
{
};

} // namespace corvale
