#include "core/strings/YAccentTable.h"
#include "core/strings/YString.h"

namespace corvale
{

char16_t RemoveAccent(char16_t unit) noexcept
{
    if (unit < 192 || unit > AccentFoldTable[kAccentFoldTableSize - 1].code)
        return unit;
    int32_t low = 0;
    int32_t high = kAccentFoldTableSize - 1;
    while (low <= high)
    {
        const int32_t middle = (low + high) >> 1;
        const char16_t code = AccentFoldTable[middle].code;
        if (code == unit)
            return AccentFoldTable[middle].base;
        if (code < unit)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return unit;
}

namespace
{

inline uint32_t UnitOf(char c) noexcept { return static_cast<unsigned char>(c); }
inline uint32_t UnitOf(char16_t c) noexcept { return c; }

// Accents folded, then A to Z lowered; nothing else changes case.
struct FoldNoCase
{
    static uint32_t Apply(uint32_t unit) noexcept
    {
        if (unit >= 192)
            unit = RemoveAccent(static_cast<char16_t>(unit));
        return unit - 'A' < 26u ? unit + 32 : unit;
    }
};

struct FoldNoAccent
{
    static uint32_t Apply(uint32_t unit) noexcept
    {
        return unit >= 192 ? RemoveAccent(static_cast<char16_t>(unit)) : unit;
    }
};

template <typename Fold, typename A, typename B>
int32_t CompareTerminated(const A* first, const B* second, int32_t count) noexcept
{
    if (first == nullptr)
        first = reinterpret_cast<const A*>(u"");
    if (second == nullptr)
        second = reinterpret_cast<const B*>(u"");
    for (; count > 0; --count, ++first, ++second)
    {
        // Equal units fold alike; only differing ones need the folding.
        if (UnitOf(*first) == UnitOf(*second))
        {
            if (UnitOf(*first) == 0)
                return 0;
            continue;
        }
        const uint32_t a = Fold::Apply(UnitOf(*first));
        const uint32_t b = Fold::Apply(UnitOf(*second));
        if (a != b)
            return static_cast<int32_t>(a) - static_cast<int32_t>(b);
        if (a == 0)
            return 0;
    }
    return 0;
}

// The same comparison over texts with known lengths that need not be terminated: the position
// after the last unit reads as the terminating 0.
template <typename Fold, typename A, typename B>
int32_t CompareRuns(const A* first, int32_t firstLength, const B* second, int32_t secondLength, int32_t count) noexcept
{
    const int32_t shorter = firstLength < secondLength ? firstLength : secondLength;
    const int32_t checked = shorter < count ? shorter : count;
    for (int32_t i = 0; i < checked; ++i)
    {
        if (UnitOf(first[i]) == UnitOf(second[i]))
        {
            if (UnitOf(first[i]) == 0)
                return 0;
            continue;
        }
        const uint32_t a = Fold::Apply(UnitOf(first[i]));
        const uint32_t b = Fold::Apply(UnitOf(second[i]));
        if (a != b)
            return static_cast<int32_t>(a) - static_cast<int32_t>(b);
        if (a == 0)
            return 0;
    }
    if (checked >= count)
        return 0;
    const uint32_t a = checked < firstLength ? Fold::Apply(UnitOf(first[checked])) : 0;
    const uint32_t b = checked < secondLength ? Fold::Apply(UnitOf(second[checked])) : 0;
    return static_cast<int32_t>(a) - static_cast<int32_t>(b);
}

template <typename Fold>
int32_t CompareRefs(const YTextRef& first, int32_t firstIndex, const YTextRef& second, int32_t secondIndex,
                    int32_t count) noexcept
{
    const int32_t firstLength = first.length - firstIndex;
    const int32_t secondLength = second.length - secondIndex;
    if (first.wide)
    {
        const char16_t* a = first.GetUnits() + firstIndex;
        return second.wide
                   ? CompareRuns<Fold>(a, firstLength, second.GetUnits() + secondIndex, secondLength, count)
                   : CompareRuns<Fold>(a, firstLength, second.GetBytes() + secondIndex, secondLength, count);
    }
    const char* a = first.GetBytes() + firstIndex;
    return second.wide ? CompareRuns<Fold>(a, firstLength, second.GetUnits() + secondIndex, secondLength, count)
                       : CompareRuns<Fold>(a, firstLength, second.GetBytes() + secondIndex, secondLength, count);
}

inline bool IsNumberUnit(uint32_t unit) noexcept
{
    return (unit >= '0' && unit <= '9') || unit == '+' || unit == '-';
}

// Natural order: number runs at the start of the text, after white space or control
// characters, or after another number run compare by value; everything else compares
// case- and accent-insensitively.
template <typename A, typename B>
int32_t CompareNaturalTerminated(const A* first, const B* second, int32_t count) noexcept
{
    if (first == nullptr)
        first = reinterpret_cast<const A*>(u"");
    if (second == nullptr)
        second = reinterpret_cast<const B*>(u"");
    while (count > 0)
    {
        if (IsNumberUnit(UnitOf(*first)) && IsNumberUnit(UnitOf(*second)))
        {
            // Wrapping accumulation: "+" and "-" count as -5 and -3 in their places.
            uint64_t firstValue = 0;
            uint64_t secondValue = 0;
            int32_t firstRun = 0;
            int32_t secondRun = 0;
            while (firstRun < count && IsNumberUnit(UnitOf(first[firstRun])))
                firstValue = firstValue * 10 + static_cast<uint64_t>(static_cast<int64_t>(UnitOf(first[firstRun++])) - 48);
            while (secondRun < count && IsNumberUnit(UnitOf(second[secondRun])))
                secondValue = secondValue * 10 + static_cast<uint64_t>(static_cast<int64_t>(UnitOf(second[secondRun++])) - 48);
            const auto a = static_cast<int64_t>(firstValue);
            const auto b = static_cast<int64_t>(secondValue);
            if (a != b)
                return a < b ? -1 : 1;
            const uint32_t afterFirst = UnitOf(first[firstRun]);
            const uint32_t afterSecond = UnitOf(second[secondRun]);
            if (afterFirst == 0)
                return -static_cast<int32_t>(afterSecond);
            if (afterSecond == 0)
                return 1;
            if (afterFirst <= 32)
                ++firstRun;
            if (afterSecond <= 32)
                ++secondRun;
            first += firstRun;
            second += secondRun;
            count -= firstRun < secondRun ? firstRun : secondRun;
            continue;
        }
        for (;;)
        {
            const uint32_t a = FoldNoCase::Apply(UnitOf(*first));
            const uint32_t b = FoldNoCase::Apply(UnitOf(*second));
            if (a != b)
                return static_cast<int32_t>(a) - static_cast<int32_t>(b);
            if (a == 0)
                return 0;
            ++first;
            ++second;
            if (--count <= 0)
                return 0;
            if (a <= 32)
                break;
        }
    }
    return 0;
}

} // namespace

int32_t CompareNoCase_AA(const char* first, const char* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoCase>(first, second, count);
}
int32_t CompareNoCase_AW(const char* first, const char16_t* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoCase>(first, second, count);
}
int32_t CompareNoCase_WA(const char16_t* first, const char* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoCase>(first, second, count);
}
int32_t CompareNoCase_WW(const char16_t* first, const char16_t* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoCase>(first, second, count);
}

int32_t CompareNoAccent_AA(const char* first, const char* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoAccent>(first, second, count);
}
int32_t CompareNoAccent_AW(const char* first, const char16_t* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoAccent>(first, second, count);
}
int32_t CompareNoAccent_WA(const char16_t* first, const char* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoAccent>(first, second, count);
}
int32_t CompareNoAccent_WW(const char16_t* first, const char16_t* second, int32_t count) noexcept
{
    return CompareTerminated<FoldNoAccent>(first, second, count);
}

int32_t CompareNatural_AA(const char* first, const char* second, int32_t count) noexcept
{
    return CompareNaturalTerminated(first, second, count);
}
int32_t CompareNatural_AW(const char* first, const char16_t* second, int32_t count) noexcept
{
    return CompareNaturalTerminated(first, second, count);
}
int32_t CompareNatural_WA(const char16_t* first, const char* second, int32_t count) noexcept
{
    return CompareNaturalTerminated(first, second, count);
}
int32_t CompareNatural_WW(const char16_t* first, const char16_t* second, int32_t count) noexcept
{
    return CompareNaturalTerminated(first, second, count);
}

int32_t CompareNoCase(const YTextRef& first, const YTextRef& second) noexcept
{
    return CompareRefs<FoldNoCase>(first, 0, second, 0, kWholeText);
}

int32_t CompareNoAccent(const YTextRef& first, const YTextRef& second) noexcept
{
    return CompareRefs<FoldNoAccent>(first, 0, second, 0, kWholeText);
}

int32_t CompareNatural(const YString& first, const YString& second) noexcept
{
    const YTextRef a = first.GetRef();
    const YTextRef b = second.GetRef();
    if (a.wide)
        return b.wide ? CompareNatural_WW(a.GetUnits(), b.GetUnits()) : CompareNatural_WA(a.GetUnits(), b.GetBytes());
    return b.wide ? CompareNatural_AW(a.GetBytes(), b.GetUnits()) : CompareNatural_AA(a.GetBytes(), b.GetBytes());
}

int32_t CompareNaturalRuns(const YString& first, const YString& second) noexcept
{
    const auto isDigit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
    const int32_t firstLength = first.GetLength();
    const int32_t secondLength = second.GetLength();
    int32_t i = 0;
    int32_t k = 0;
    while (i < firstLength && k < secondLength)
    {
        if (isDigit(first[i]) && isDigit(second[k]))
        {
            // Runs of any length compare by value: leading zeros skipped, then the longer run
            // is the larger number, then the first differing digit decides.
            while (i < firstLength && first[i] == u'0')
                ++i;
            while (k < secondLength && second[k] == u'0')
                ++k;
            int32_t firstEnd = i;
            int32_t secondEnd = k;
            while (firstEnd < firstLength && isDigit(first[firstEnd]))
                ++firstEnd;
            while (secondEnd < secondLength && isDigit(second[secondEnd]))
                ++secondEnd;
            if (firstEnd - i != secondEnd - k)
                return firstEnd - i < secondEnd - k ? -1 : 1;
            for (; i < firstEnd; ++i, ++k)
                if (first[i] != second[k])
                    return first[i] < second[k] ? -1 : 1;
            continue;
        }
        const uint32_t a = FoldNoCase::Apply(first[i]);
        const uint32_t b = FoldNoCase::Apply(second[k]);
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++k;
    }
    if (i < firstLength)
        return 1;
    return k < secondLength ? -1 : 0;
}

namespace
{

int32_t ClampIndex(int32_t index, int32_t length) noexcept
{
    return index < 0 ? 0 : (index > length ? length : index);
}

} // namespace

int32_t YString::CompareNoCase(int32_t index, const YTextRef& other, int32_t otherIndex, int32_t count) const noexcept
{
    if (count <= 0)
        return 0;
    return CompareRefs<FoldNoCase>(GetRef(), ClampIndex(index, length), other, ClampIndex(otherIndex, other.length),
                                   count);
}

int32_t YString::CompareNoAccent(int32_t index, const YTextRef& other, int32_t otherIndex, int32_t count) const noexcept
{
    if (count <= 0)
        return 0;
    return CompareRefs<FoldNoAccent>(GetRef(), ClampIndex(index, length), other,
                                     ClampIndex(otherIndex, other.length), count);
}

void YString::RemoveAccents()
{
    int32_t first = 0;
    while (first < length && RemoveAccent(GetAt(first)) == GetAt(first))
        ++first;
    if (first == length)
        return;
    char16_t* units = GetWritableUnits();
    for (int32_t i = first; i < length; ++i)
        units[i] = RemoveAccent(units[i]);
}

} // namespace corvale
