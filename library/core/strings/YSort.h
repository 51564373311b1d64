#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <type_traits>

namespace corvale
{

// Orders of the framework's sorted arrays that go beyond the elements' own < operator: names
// compared case- and accent-insensitively, and envelope points by position. They are compare
// functions for YArray::Sort, YArray::FindSorted and YArray::InsertSorted; any thread may use them.

namespace detail
{

template <typename V>
inline constexpr bool kIsTextPointer =
    std::is_same_v<std::decay_t<V>, const char*> || std::is_same_v<std::decay_t<V>, char*> ||
    std::is_same_v<std::decay_t<V>, const char16_t*> || std::is_same_v<std::decay_t<V>, char16_t*>;

template <typename V>
inline constexpr bool kIsText = std::is_convertible_v<const V&, YTextRef> || kIsTextPointer<V>;

// A string of any kind, or a zero-terminated 8-bit or 16-bit text, as a text reference.
template <typename V>
YTextRef TextOf(const V& value) noexcept
{
    if constexpr (std::is_convertible_v<const V&, YTextRef>)
        return value;
    else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<V>>>, char>)
        return YTextRef::FromBytes(value);
    else
        return YTextRef::FromUnits(value);
}

// The name of a record (or of the record a pointer points to), or a key text as it is.
template <auto NameMember, typename V>
YTextRef NameOf(const V& value) noexcept
{
    if constexpr (kIsText<V>)
        return TextOf(value);
    else if constexpr (std::is_pointer_v<V>)
        return NameOf<NameMember>(*value);
    else
        return value.*NameMember;
}

} // namespace detail

// Names (whole texts) case- and accent-insensitively: the first text's folded character minus
// the second's at the first difference. Takes strings of every kind and 8-bit or 16-bit texts.
struct YCompareNames
{
    template <typename A, typename B>
    int operator()(const A& left, const B& right) const noexcept
    {
        return CompareNoCase(detail::TextOf(left), detail::TextOf(right));
    }
};

// Records (or pointers to records) by one of their string fields, compared as names; a key
// passed to FindSorted may be the record, a pointer to one, or the name text alone:
//   entries.Sort(YCompareByName<&PresetEntry::name>());
//   entries.FindSorted(YString("Hall"), YCompareByName<&PresetEntry::name>());
template <auto NameMember>
struct YCompareByName
{
    template <typename A, typename B>
    int operator()(const A& left, const B& right) const noexcept
    {
        return CompareNoCase(detail::NameOf<NameMember>(left), detail::NameOf<NameMember>(right));
    }
};

// The order of two envelope points (or segment records) at positions leftX and rightX: by
// position, and for positions within 1e-10 of each other the one whose flags have bits 0 and 1
// both set comes first. Negative: left first; positive: right first; 0: keep their order.
int CompareEnvelopeOrder(double leftX, uint8_t leftFlags, double rightX, uint8_t rightFlags) noexcept;

// Compare function over records with the fields x (double) and flags (byte), or pointers to them.
struct YCompareEnvelopePoints
{
    template <typename Record>
    int operator()(const Record& left, const Record& right) const noexcept
    {
        if constexpr (std::is_pointer_v<Record>)
            return CompareEnvelopeOrder(left->x, left->flags, right->x, right->flags);
        else
            return CompareEnvelopeOrder(left.x, left.flags, right.x, right.flags);
    }
};

// Doubles in ascending order, values within 1e-10 of each other counting as equal (so they keep
// their order in a sort, and a new value goes before its equals when inserted).
int CompareNearDoubles(double left, double right) noexcept;

struct YCompareNearDoubles
{
    int operator()(double left, double right) const noexcept { return CompareNearDoubles(left, right); }
};

// Records (or pointers to records) by one of their double fields, as YCompareNearDoubles:
//   labels.InsertSorted(label, YCompareByNearDouble<&Label::pixel>());
template <auto KeyMember>
struct YCompareByNearDouble
{
    template <typename Record>
    int operator()(const Record& left, const Record& right) const noexcept
    {
        if constexpr (std::is_pointer_v<Record>)
            return CompareNearDoubles(left->*KeyMember, right->*KeyMember);
        else
            return CompareNearDoubles(left.*KeyMember, right.*KeyMember);
    }
};

// The order of a file list: entries that are not folders before folders, each group by name in
// natural order (digit runs as numbers, letters without case and accents).
int CompareFileEntryOrder(bool leftFolder, const YString& leftName, bool rightFolder,
                          const YString& rightName) noexcept;

// Flag bit of a file list entry that marks a folder.
inline constexpr uint8_t kFileEntryFolder = 0x01;

// Entries of a file list (records, or pointers to records, with a flag byte "flags" whose bit 0
// marks a folder and a YString "name") in their list order.
struct YCompareFileEntries
{
    template <typename Record>
    int operator()(const Record& left, const Record& right) const noexcept
    {
        if constexpr (std::is_pointer_v<Record>)
            return (*this)(*left, *right);
        else
            return CompareFileEntryOrder((left.flags & kFileEntryFolder) != 0, left.name,
                                         (right.flags & kFileEntryFolder) != 0, right.name);
    }
};

// Sorts the entries of a file list stably into their list order.
template <typename Array>
void SortFileEntries(Array& entries)
{
    entries.Sort(YCompareFileEntries());
}

// Sorts envelope points (an owned point list) or envelope segment records stably by position.
template <typename Array>
void SortEnvelopePoints(Array& points)
{
    points.Sort(YCompareEnvelopePoints());
}

} // namespace corvale
