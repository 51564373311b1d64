#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// A growable list of framework strings (path components, extension lists, drive lists, the
// words of a name, preset names) with joining, stable sorting and a word-list similarity score.
// The strings are stored by value and moved bytewise. Not thread-safe, like YArray.
class YStringArray : public YArray<YString>
{
public:
    YStringArray() noexcept = default;
    YStringArray(const YStringArray& other) = default;
    YStringArray(YStringArray&& other) noexcept = default;
    YStringArray& operator=(const YStringArray& other) = default;
    YStringArray& operator=(YStringArray&& other) noexcept = default;

    // Removes the string at the index; with keep the caller has taken the string over and it
    // is not released; with shrink the capacity is trimmed to the count. Throws "Index out of
    // range." and changes nothing for an index outside 0 .. count - 1.
    void RemoveAt(int32_t index, bool keep = false, bool shrink = false);

    // Inserts a copy where it keeps an array sorted case- and accent-insensitively, before
    // equal strings; returns the index used.
    int32_t InsertSorted(const YString& text);

    // The strings in order with the separator between each two; every unit is kept.
    YString Join(const YTextRef& separator) const;
    YString Concatenate() const { return Join(YTextRef()); }

    // Stable sort by the case- and accent-insensitive order.
    void SortNoCase();

    // How alike two word lists are; larger is more alike, 2147483647 when one list's words all
    // occur in the other with no more than the other's extra words.
    int32_t MatchScore(const YStringArray& other) const;
};

template <>
struct YIsBytewiseMovable<YStringArray> : std::true_type
{
};

} // namespace corvale
