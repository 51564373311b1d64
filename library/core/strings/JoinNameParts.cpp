#include "core/strings/JoinNameParts.h"

namespace corvale
{

YString JoinNameParts(const YString& first, const YString& second)
{
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    YString joined = first;
    const int32_t length = first.GetLength();
    const bool endsWithSeparator = length >= 2 && first.GetAt(length - 2) == u'-' && first.GetAt(length - 1) == u' ';
    if (!endsWithSeparator)
        joined.Append(" - ");
    joined.Append(second.GetRef());
    return joined;
}

} // namespace corvale
