/*
 * Splits and joins path texts, mostly by scanning from the right for the last separator or dot.
 * CombinePath and GetRelativePath step through "/" only, so paths with backslashes need
 * MakeAbsolutePath first. GetRelativePath builds its result with CombinePath, which therefore has
 * to keep the ".." steps it cannot resolve.
 */
#include "io/files/YPath.h"

#include "core/strings/YStringArray.h"
#include "platform/File.h"

#include <algorithm>

namespace corvale
{

namespace
{

bool IsSeparator(char16_t unit)
{
    return unit == u'/' || unit == u'\\';
}

// The index of the last "/" or backslash, or -1.
int32_t FindLastSeparator(const YString& path)
{
    for (int32_t i = path.GetLength() - 1; i >= 0; --i)
    {
        if (IsSeparator(path.GetAt(i)))
            return i;
    }
    return -1;
}

// Searches the indexes below before, which is exclusive and may exceed the length; passing the
// length searches the whole text.
int32_t FindLast(const YString& text, char16_t unit, int32_t before)
{
    for (int32_t i = std::min(before, text.GetLength()) - 1; i >= 0; --i)
    {
        if (text.GetAt(i) == unit)
            return i;
    }
    return -1;
}

bool EndsWith(const YString& text, char16_t unit)
{
    return !text.IsEmpty() && text.GetAt(text.GetLength() - 1) == unit;
}

bool IsRoot(const YString& path)
{
    return path.GetLength() == 1 && IsSeparator(path.GetAt(0));
}

// True when the text begins with a ".." component: ".." alone or followed by "/".
bool BeginsWithParentStep(const YString& text)
{
    // A name such as "..x" is no parent step, hence the look at the third character.
    return text.GetLength() >= 2 && text.GetAt(0) == u'.' && text.GetAt(1) == u'.' &&
           (text.GetLength() == 2 || text.GetAt(2) == u'/');
}

// True when the text (ending with "/") ends with a ".." component: "../" alone or ".../../".
bool EndsWithParentStep(const YString& text)
{
    const int32_t length = text.GetLength();
    if (length < 3 || text.GetAt(length - 1) != u'/' || text.GetAt(length - 2) != u'.' ||
        text.GetAt(length - 3) != u'.')
        return false;
    // The character before the dots decides: "a../" ends with a folder named "a..", not with a
    // step up.
    return length == 3 || text.GetAt(length - 4) == u'/';
}

} // namespace

YString GetParentPath(const YString& path)
{
    const int32_t separator = FindLastSeparator(path);
    if (separator < 0)
        return YString();
    // An item directly in the root has the root as its parent; the root itself has none.
    if (separator == 0)
        return path.GetLength() > 1 ? YString::Literal("/") : YString();
    return path.Left(separator);
}

YString GetFileNameFromPath(const YString& path)
{
    const int32_t separator = FindLastSeparator(path);
    if (separator < 0)
        return path;
    return path.Mid(separator + 1, path.GetLength() - separator - 1);
}

YString GetFileExtension(const YString& path)
{
    const YString name = GetFileNameFromPath(path);
    // Only the file name is searched, so a dot in a folder does not count: "v1.2/readme" has no
    // extension, and "a.tar.gz" gives "gz".
    const int32_t dot = FindLast(name, u'.', name.GetLength());
    if (dot < 0)
        return YString();
    return name.Mid(dot + 1, name.GetLength() - dot - 1);
}

YString GetLoaderFileExtension(const YString& path)
{
    int32_t nameStart = FindLast(path, u'\\', path.GetLength()) + 1;
    // FindLast gives -1 when nothing is found, so 0 means no backslash. With one present, "/" no
    // longer separates: "a\b.c/d" gives "c/d" here, where GetFileExtension gives an empty text.
    if (nameStart == 0)
        nameStart = FindLast(path, u'/', path.GetLength()) + 1;
    for (int32_t i = path.GetLength() - 1; i >= nameStart; --i)
        if (path[i] == u'.')
            return path.Mid(i + 1, path.GetLength() - i - 1);
    return YString();
}

YString GetFileNameWithoutExtension(const YString& path)
{
    const YString name = GetFileNameFromPath(path);
    const int32_t dot = FindLast(name, u'.', name.GetLength());
    if (dot < 0)
        return name;
    return name.Left(dot);
}

YString ChangeFileExtension(const YString& path, const YString& extension)
{
    const int32_t separator = FindLastSeparator(path);
    const int32_t dot = FindLast(path, u'.', path.GetLength());
    YString result;
    // A dot before the last separator belongs to a folder: "a.b/c" with "wav" becomes "a.b/c.wav",
    // while "x.mp3" is cut after its dot and becomes "x.wav".
    if (dot >= 0 && dot >= std::max(separator, 0))
        result = path.Left(dot + 1);
    else
    {
        result = path;
        result.Append(u'.');
    }
    result.Append(extension);
    return result;
}

YString ReplaceFileName(const YString& path, const YString& name)
{
    return CombinePath(GetParentPath(path), name);
}

YString MakeAbsolutePath(const YString& path)
{
    if (path.IsEmpty())
        return YString();
    YString result = path;
    result.ReplaceChar(u'\\', u'/');
    if (result.GetAt(0) != u'/')
    {
        const std::u16string current = platform::GetCurrentDirectory();
        // Without a current directory (it was removed) the path can only stay relative.
        if (!current.empty())
        {
            // The recursion brings the current directory into the same form; the "/" is then added
            // only when missing, so the root gives "/x" and not "//x".
            YString absolute = MakeAbsolutePath(YString(std::u16string_view(current)));
            if (!EndsWith(absolute, u'/'))
                absolute.Append(u'/');
            absolute.Append(result);
            result = absolute;
        }
    }
    if (result.GetLength() > 1 && EndsWith(result, u'/'))
        result.Delete(result.GetLength() - 1, 1);
    return result;
}

YString CombinePath(const YString& first, const YString& second)
{
    if (first.IsEmpty())
        return second;
    // The root is written "/" whichever separator it came with.
    YString head = IsRoot(first) ? YString::Literal("/") : first;
    if (second.IsEmpty() || IsRoot(second))
        return head;

    if (!EndsWith(head, u'/'))
        head.Append(u'/');
    YString tail = second;
    // An absolute second part is placed below the first: "/a" and "/b" give "/a/b".
    if (tail.GetAt(0) == u'/')
        tail.Delete(0, 1);

    // One round turns "/a/b/" and "../c" into "/a/" and "c". The loop stops at the root or at an
    // emptied head, so "a" with "../../b" leaves "../b".
    while (head.GetLength() >= 2 && BeginsWithParentStep(tail))
    {
        // A head that already ends in a step up cannot be shortened by another one: "../" and ".."
        // must add up to "../..".
        if (EndsWithParentStep(head))
            break;
        tail.Delete(0, std::min<int32_t>(3, tail.GetLength()));
        // Cut the head after the "/" before its final one, or to nothing.
        const int32_t previous = FindLast(head, u'/', head.GetLength() - 1);
        head = previous >= 0 ? head.Left(previous + 1) : YString();
    }
    head.Append(tail);
    return head;
}

YString GetRelativePath(const YString& path, const YString& base)
{
    if (CompareNoCase(path, base) == 0)
        return YString();
    if (base.IsEmpty())
        return path;

    YStringArray pathParts;
    YStringArray baseParts;
    path.Split(u'/', pathParts);
    base.Split(u'/', baseParts);
    const int32_t limit = std::min(pathParts.Count(), baseParts.Count());
    int32_t common = 0;
    while (common < limit && CompareNoCase(pathParts[common], baseParts[common]) == 0)
        ++common;
    if (common == 0)
        return path;

    // For path "/a/b/c" and base "/a/d" the first loop gives ".." for "d", and the second appends
    // "b" and "c" to make "../b/c".
    YString result;
    for (int32_t i = common; i < baseParts.Count(); ++i)
        result = CombinePath(result, YString::Literal(".."));
    for (int32_t i = common; i < pathParts.Count(); ++i)
        result = CombinePath(result, pathParts[i]);
    return result;
}

bool IsSingleFileName(const YString& name)
{
    for (int32_t i = 0; i < name.GetLength(); ++i)
        if (IsSeparator(name[i]))
            return false;
    // Only the exact ".." is refused; "..x" is an ordinary name.
    return name != YString(kLiteral, "..");
}

} // namespace corvale
