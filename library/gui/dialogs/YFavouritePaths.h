#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YStringArray;
class YXMLNode;

// The favourite folders of the directory trees: the file "FavouritePaths.xml" in the per-user data
// folder, an element tree written as XML text whose root "FavouritePaths" holds one "Path" element
// per folder (its value the folder's full path). Any document form is read, the root's name is
// not checked and only children named "Path" (any case) count; duplicates stay and the file is
// never sorted. Nothing is kept between calls: every change reads the file and rewrites it whole.
// GUI thread.
class YFavouritePaths
{
public:
    static constexpr const char* kFileName = "FavouritePaths.xml";
    // The values of the Favourites menu's two commands.
    static constexpr int32_t kAddValue = 10000;
    static constexpr int32_t kRemoveValue = 10001;

    // The file's path in the data folder of the control's module (the folder created). Raises
    // when the data folder cannot be resolved.
    static YString GetFilePath(const YControl* control);
    // The stored paths in document order; a missing or unreadable file gives none. Never raises.
    static void ReadPaths(const YString& filePath, YStringArray& paths) noexcept;
    // Replaces the document by the file's; raises the reader's YException when the file is
    // missing or cannot be read (the document is then left as it was).
    static void Load(const YString& filePath, YXMLNode& document);
    // Appends a "Path" element with the folder and writes the file. A missing file starts an empty
    // list; a file that exists but cannot be read raises its error and is left untouched.
    static void Add(const YString& filePath, const YString& folder);
    // Deletes the first "Path" element whose value equals the folder (case-insensitively) and
    // writes the file; false, writing nothing, when there is none. Raises when the file cannot be
    // read (missing included) or written.
    static bool Remove(const YString& filePath, const YString& folder);
};

} // namespace corvale
