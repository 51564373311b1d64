/*
 * Checks names against lists of extensions: a filter's list is split and sorted once when the
 * filter is built, and matching then only does binary searches in it. The four masks at the end
 * are ordinary globals filled through the same AddFilter.
 */
#include "io/files/YFileMask.h"

#include "core/strings/YSort.h"
#include "io/files/YPath.h"

namespace corvale
{

YFileFilter::YFileFilter(const YString& description, const YString& extensionList) : description(description)
{
    if (extensionList.IsEmpty())
        return;
    extensionList.Split(u';', extensions);
    // The same order as the binary search of YFileMask::Matches.
    extensions.SortNoCase();
}

YFileMask::~YFileMask() = default;

bool YFileMask::Matches(const YString& pathOrName) const
{
    const YString extension = GetFileExtension(pathOrName);
    // Filters are tried in the order they were added and the first hit ends the search; a mask
    // without filters matches nothing.
    for (const YFileFilter* filter : filters)
    {
        if (filter->extensions.IsEmpty() || filter->extensions.FindSorted(extension, YCompareNames()) >= 0)
            return true;
    }
    return false;
}

void YFileMask::AddFilter(const YString& description, const YString& extensionList)
{
    // The array owns the filter from here on and deletes it.
    filters.Add(new YFileFilter(description, extensionList));
}

namespace
{

YFileMask MakeMask(const char* description, const char* extensionList)
{
    YFileMask mask;
    mask.AddFilter(YString::Literal(description), YString::Literal(extensionList));
    return mask;
}

} // namespace

// Defined in one file so that they are built in this order.
YFileMask AudioFileMask = MakeMask("Audio files", "wav;rf64;yaf;aif;aiff;mp3;flac");
YFileMask ImageFileMask = MakeMask("Image files", "png;jpg;jpeg;tga;yimg");
YFileMask TextFileMask = MakeMask("Text files", "txt;rtf;doc;pdf");
YFileMask NeuralAmpFileMask = MakeMask("NeuralAmp files", "nam");

} // namespace corvale
