#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"

namespace corvale
{

namespace
{

inline char16_t LowerAscii(char16_t unit) noexcept
{
    return static_cast<char16_t>(static_cast<uint32_t>(unit - u'A') < 26u ? unit + 32 : unit);
}

inline bool IsAlphanumeric(char16_t unit) noexcept
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// Keeps, in order, the units for which keep answers true; leaves the string untouched when
// every unit stays.
template <typename Keep>
void KeepUnits(YString& text, Keep keep)
{
    const int32_t length = text.GetLength();
    int32_t first = 0;
    while (first < length && keep(text.GetAt(first)))
        ++first;
    if (first == length)
        return;
    char16_t* units = text.GetWritableUnits();
    int32_t kept = first;
    for (int32_t i = first + 1; i < length; ++i)
    {
        if (keep(units[i]))
            units[kept++] = units[i];
    }
    text.SetLength(kept);
}

template <typename IsSeparator>
void SplitAt(const YString& text, IsSeparator isSeparator, YStringArray& pieces)
{
    const int32_t length = text.GetLength();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (isSeparator(text.GetAt(i)))
        {
            pieces.Add(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < length)
        pieces.Add(text.Mid(start, length - start));
}

} // namespace

// --- Character filters -------------------------------------------------------------------------

bool YAnyCharacterFilter::Accept(char16_t) const { return true; }
uint8_t YAnyCharacterFilter::GetKeyGroups() const { return 23; }

bool YAlphanumericFilter::Accept(char16_t unit) const { return IsAlphanumeric(unit); }
uint8_t YAlphanumericFilter::GetKeyGroups() const { return 3; }

bool YIntegerFilter::Accept(char16_t unit) const { return (unit >= u'0' && unit <= u'9') || unit == u'-'; }
uint8_t YIntegerFilter::GetKeyGroups() const { return 2; }

bool YFloatFilter::Accept(char16_t unit) const { return (unit >= u'0' && unit <= u'9') || (unit >= u',' && unit <= u'.'); }
uint8_t YFloatFilter::GetKeyGroups() const { return 6; }

const YAnyCharacterFilter kAnyCharacterFilter;
const YAlphanumericFilter kAlphanumericFilter;
const YIntegerFilter kIntegerFilter;
const YFloatFilter kFloatFilter;

// --- Extracting ------------------------------------------------------------------------------

YString YString::Mid(int32_t start, int32_t count) const
{
    if (start < 0)
        start = 0;
    if (count > length - start)
        count = length - start;
    if (count < 1)
        return YString();
    if (start == 0 && count == length)
        return *this;
    YString result;
    const YTextRef whole = GetRef();
    const YTextRef run = whole.wide ? YTextRef(whole.GetUnits() + start, count, true)
                                    : YTextRef(whole.GetBytes() + start, count, false);
    result.CopyOwned(run);
    return result;
}

// --- Searching -------------------------------------------------------------------------------

int32_t YString::FindNoCase(YString needle, int32_t start) const
{
    needle.MakeLower();
    const int32_t needleLength = needle.GetLength();
    if (start < 0)
        start = 0;
    if (start > length || length - start < needleLength)
        return -1;
    if (needleLength == 0)
        return start;
    const char16_t* pattern = needle.GetStoredUnits();
    const char16_t first = pattern[0];
    for (int32_t i = start; i <= length - needleLength; ++i)
    {
        if (LowerAscii(GetAt(i)) != first)
            continue;
        int32_t k = 1;
        while (k < needleLength && LowerAscii(GetAt(i + k)) == pattern[k])
            ++k;
        if (k == needleLength)
            return i;
    }
    return -1;
}

int32_t YString::ReverseFindNoCase(YString needle, int32_t start) const
{
    needle.MakeLower();
    const int32_t needleLength = needle.GetLength();
    if (start > length - needleLength)
        start = length - needleLength;
    if (start < 0)
        return -1;
    if (needleLength == 0)
        return start;
    const char16_t* pattern = needle.GetStoredUnits();
    for (int32_t i = start; i >= 0; --i)
    {
        int32_t k = 0;
        while (k < needleLength && LowerAscii(GetAt(i + k)) == pattern[k])
            ++k;
        if (k == needleLength)
            return i;
    }
    return -1;
}

// --- Case and cleaning -----------------------------------------------------------------------

void YString::MakeLower()
{
    int32_t first = 0;
    while (first < length && (GetAt(first) < u'A' || GetAt(first) > u'Z'))
        ++first;
    if (first == length)
    {
        // Lower-case already; the storage is still made writable as for every edit.
        MakePrivate();
        return;
    }
    char16_t* units = GetWritableUnits();
    for (int32_t i = first; i < length; ++i)
        units[i] = LowerAscii(units[i]);
}

void YString::MakeUpper()
{
    MakePrivate();
    int32_t first = 0;
    while (first < length && (GetAt(first) < u'a' || GetAt(first) > u'z'))
        ++first;
    if (first == length)
        return;
    char16_t* units = GetWritableUnits();
    for (int32_t i = first; i < length; ++i)
        if (units[i] >= u'a' && units[i] <= u'z')
            units[i] = char16_t(units[i] - (u'a' - u'A'));
}

YString YString::Capitalize(const YString& text)
{
    YString result = text;
    result.TrimLeft();
    result.TrimRight();
    if (result.IsEmpty())
        return result;
    const auto isLower = [](char16_t c) { return c >= u'a' && c <= u'z'; };
    const auto isUpper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const char16_t first = result.GetAt(0);
    if (isLower(first))
    {
        const char16_t upper = char16_t(first - u'a' + u'A');
        result.Replace(0, 1, YTextRef::FromUnits(std::u16string_view(&upper, 1)));
    }
    for (int32_t i = 1; i < result.GetLength(); ++i)
    {
        const char16_t c = result.GetAt(i);
        if (isLower(c))
            return result;
        if (isUpper(c) || isDigit(c))
            break;
    }
    YString rest = result.Mid(1, result.GetLength() - 1);
    rest.MakeLower();
    result.Replace(1, result.GetLength() - 1, rest.GetRef());
    return result;
}

void YString::TrimLeft()
{
    int32_t count = 0;
    while (count < length && GetAt(count) <= 32)
        ++count;
    Delete(0, count);
}

void YString::TrimRight()
{
    int32_t end = length;
    while (end > 0 && GetAt(end - 1) <= 32)
        --end;
    Delete(end, length - end);
}

void YString::RemoveWhitespace()
{
    KeepUnits(*this, [](char16_t unit) { return unit > 32; });
}

bool YString::DeleteThroughSemicolon()
{
    for (int32_t i = 0; i < length; ++i)
    {
        if (GetAt(i) == u';')
        {
            Delete(0, i + 1);
            return length == 0;
        }
    }
    return true;
}

void YString::RemoveControlCharacters()
{
    KeepUnits(*this, [](char16_t unit) { return !((unit >= 1 && unit <= 8) || (unit >= 11 && unit <= 31)); });
}

void YString::KeepAlphanumeric()
{
    KeepUnits(*this, IsAlphanumeric);
}

void YString::Filter(const YCharacterFilter& filter)
{
    KeepUnits(*this, [&filter](char16_t unit) { return filter.Accept(unit); });
}

// --- Replacement -----------------------------------------------------------------------------

int32_t YString::ReplaceAll(char16_t unit, const YTextRef& replacement)
{
    // The replacement is searched past, never in, so a replacement containing the unit is safe.
    const char16_t needleUnits[2] = {unit, 0};
    const YString needle(std::u16string_view(needleUnits, 1));
    // Held by a string of its own: the replacement might lie in this string's storage.
    YString replacementCopy;
    replacementCopy.Assign(replacement);
    int32_t replaced = 0;
    int32_t position = 0;
    for (;;)
    {
        const int32_t found = FindNoCase(needle, position);
        if (found < 0)
            break;
        Replace(found, 1, replacementCopy.GetRef());
        position = found + replacementCopy.GetLength();
        ++replaced;
    }
    return replaced;
}

int32_t YString::ReplaceAnyOf(const YString& characters, const YTextRef& replacement)
{
    // The list is copied: it might be this string, which the replacements change.
    const YString list(characters.GetRef());
    int32_t replaced = 0;
    for (int32_t i = 0; i < list.GetLength(); ++i)
        replaced += ReplaceAll(list.GetAt(i), replacement);
    return replaced;
}

// --- Splitting -------------------------------------------------------------------------------

void YString::Split(char16_t separator, YStringArray& pieces) const
{
    SplitAt(*this, [separator](char16_t unit) { return unit == separator; }, pieces);
}

void YString::SplitAtWhitespace(YStringArray& pieces) const
{
    SplitAt(*this, [](char16_t unit) { return unit <= 32; }, pieces);
}

// --- Shortening ------------------------------------------------------------------------------

YString YString::Abbreviate(int32_t maxLength) const
{
    if (length <= maxLength)
        return *this;
    if (maxLength < 0)
        maxLength = 0;

    YStringArray words;
    SplitAtWhitespace(words);
    int32_t total = 0;
    int32_t longest = 0;
    for (YString& word : words)
    {
        if (word.GetLength() > 0 && word.GetAt(0) >= u'a' && word.GetAt(0) <= u'z')
            word.GetWritableUnits()[0] = static_cast<char16_t>(word.GetAt(0) - 32);
        total += word.GetLength();
        if (word.GetLength() > longest)
            longest = word.GetLength();
    }
    if (maxLength >= total)
        return words.Concatenate();

    int32_t cut = 1;
    for (int32_t n = longest - 1; n >= 1; --n)
    {
        int32_t sum = 0;
        for (const YString& word : words)
            sum += word.GetLength() < n ? word.GetLength() : n;
        if (sum <= maxLength)
        {
            cut = n;
            break;
        }
    }
    for (YString& word : words)
    {
        if (word.GetLength() > cut)
            word.Delete(cut, word.GetLength() - cut);
    }
    YString result = words.Concatenate();
    if (result.GetLength() > maxLength)
        result.Delete(maxLength, result.GetLength() - maxLength);
    return result;
}

} // namespace corvale
