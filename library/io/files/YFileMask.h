#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"

namespace corvale
{

// One file type of a file mask: a description ("Audio files") and its extensions without dots,
// sorted case- and accent-insensitively for binary search; no extensions means every file. A
// plain value, owned by its mask.
class YFileFilter
{
public:
    // An empty extension list leaves the filter without extensions; otherwise the list is split
    // at ";" ("wav;rf64;aif").
    YFileFilter(const YString& description, const YString& extensionList);

    YString description;
    YStringArray extensions;
};

// The owned filters of a mask. Clear (only forget, free storage) deletes the filters unless told
// only to forget them; the destructor deletes them.
class YFileFilterArray : public YObjectArray<YFileFilter>
{
};

// A list of file types that file lists, file selection windows and file icons filter names with.
// Built once and then only read; reading from several threads at once is safe.
class YFileMask
{
public:
    YFileMask() = default;
    YFileMask(const YFileMask&) = default;
    YFileMask& operator=(const YFileMask&) = default;
    virtual ~YFileMask();

    // True when the extension of the path or name is in one of the filters (compared case- and
    // accent-insensitively), or a filter without extensions comes first.
    virtual bool Matches(const YString& pathOrName) const;
    // Appends a filter.
    void AddFilter(const YString& description, const YString& extensionList);

    YFileFilterArray filters;
};

// The process-wide masks, built when the library is loaded, each with one filter.
extern YFileMask AudioFileMask; // "Audio files": wav, rf64, yaf, aif, aiff, mp3, flac
extern YFileMask ImageFileMask; // "Image files": png, jpg, jpeg, tga, yimg
extern YFileMask TextFileMask; // "Text files": txt, rtf, doc, pdf
extern YFileMask NeuralAmpFileMask; // "NeuralAmp files": nam

} // namespace corvale
