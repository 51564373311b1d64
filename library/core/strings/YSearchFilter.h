#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YBuffer.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// One keyword of a search: a pattern prepared once (accents folded, lower-cased unless the term
// is case-sensitive, as 8-bit text) with the shift table of Sunday's quick search, found in texts
// with the same folding. Used by YSearchFilter on the GUI thread; a term belongs to one thread.
class YSearchTerm
{
public:
    YSearchTerm() noexcept = default;

    // Prepares the pattern and the shift table from the text.
    void SetText(const YString& text, bool caseSensitive);
    // The first index at or after start where the pattern occurs in the text, or -1. An empty
    // pattern is found at the start itself (while that lies inside the text or at its end).
    int32_t Find(const YString& text, int32_t start) const;

    bool IsCaseSensitive() const noexcept { return caseSensitive; }
    const YBuffer& GetPattern() const noexcept { return pattern; }

private:
    bool caseSensitive = false;
    YBuffer pattern;
    int32_t shift[256] = {};
};

// The keyword filter of the preset browser's search field: alternatives separated by "|", each a
// list of terms joined by "&", every term matched regardless of case and accents ("bass|drum&loop"
// matches "Bass Line" and "Drum Loop 2"). Blanks belong to the terms. Used on the GUI thread.
class YSearchFilter
{
public:
    using Alternative = YObjectArray<YSearchTerm>;

    YSearchFilter() noexcept = default;

    // Replaces the filter by the one the text describes. Pieces without terms add no alternative.
    void SetText(const YString& text);
    // True when the filter is empty or some alternative has all its terms in the text.
    bool Matches(const YString& text) const;
    // Empties the filter. With forget the alternatives are dropped without being deleted (their
    // owner is elsewhere); with free the storage of the list goes as well.
    void Clear(bool forget = false, bool free = true);

    const YObjectArray<Alternative>& GetAlternatives() const noexcept { return alternatives; }

private:
    YObjectArray<Alternative> alternatives;
};

} // namespace corvale
