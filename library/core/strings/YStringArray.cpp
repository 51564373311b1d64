#include "core/strings/YStringArray.h"

#include "core/strings/YSort.h"

#include <new>

namespace corvale
{

void YStringArray::RemoveAt(int32_t index, bool keep, bool shrink)
{
    if (keep && index >= 0 && index < Count())
    {
        // The caller owns the string's storage now: forget it without releasing it.
        ::new (static_cast<void*>(Data() + index)) YString();
    }
    YArray::RemoveAt(index, shrink);
}

int32_t YStringArray::InsertSorted(const YString& text)
{
    return YArray::InsertSorted(text, YCompareNames());
}

YString YStringArray::Join(const YTextRef& separator) const
{
    YString result;
    const int32_t count = Count();
    if (count == 0)
        return result;
    int64_t total = static_cast<int64_t>(separator.length) * (count - 1);
    for (const YString& text : *this)
        total += text.GetLength();
    if (total > 2147483647)
        throw std::bad_alloc();
    result.Reserve(static_cast<int32_t>(total));
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            result.Append(separator);
        result.Append((*this)[i].GetRef());
    }
    return result;
}

void YStringArray::SortNoCase()
{
    Sort(YCompareNames());
}

int32_t YStringArray::MatchScore(const YStringArray& other) const
{
    const int32_t sizeA = Count();
    const int32_t sizeB = other.Count();

    int32_t common = 0;
    for (const YString& word : *this)
    {
        for (const YString& candidate : other)
        {
            if (CompareNoAccent(word.GetRef(), candidate.GetRef()) == 0)
            {
                ++common;
                break;
            }
        }
    }
    if (common >= sizeA || common >= sizeB)
    {
        const int32_t extraA = sizeA - common;
        const int32_t extraB = sizeB > common ? sizeB - common : common - sizeB;
        return 2147483647 - (extraA > extraB ? extraA : extraB);
    }

    // Runs of words equal ignoring case and accents weigh (128 * run length) squared; other
    // pairs add the length of their exact common prefix.
    int64_t score = 0;
    for (int32_t h = 0; h < sizeA; ++h)
    {
        int32_t j = 0;
        while (j < sizeB)
        {
            if (CompareNoCase((*this)[h].GetRef(), other[j].GetRef()) == 0)
            {
                int32_t run = 1;
                while (h + run < sizeA && j + run < sizeB &&
                       CompareNoCase((*this)[h + run].GetRef(), other[j + run].GetRef()) == 0)
                    ++run;
                const int64_t weight = 128 * static_cast<int64_t>(run);
                score += weight * weight;
                j += run;
            }
            else
            {
                const YString& a = (*this)[h];
                const YString& b = other[j];
                const int32_t shorter = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
                int32_t prefix = 0;
                while (prefix < shorter && a.GetAt(prefix) == b.GetAt(prefix))
                    ++prefix;
                score += prefix;
                j += 1;
            }
        }
    }
    return score > 2147483647 ? 2147483647 : static_cast<int32_t>(score);
}

} // namespace corvale
