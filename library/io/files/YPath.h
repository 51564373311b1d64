#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// Path texts taken apart and put together: parent folder, file name, extension, joins, the
// absolute form and relative paths. Paths are written with "/" separators and an absolute path
// begins with "/"; a backslash, as found in stored data written elsewhere, counts as a separator
// too. Framework paths carry no trailing "/" except the root "/" itself. Only MakeAbsolutePath
// touches the system (it reads the current directory). None of them throws; any thread.

// The text before the last separator: "/" for an item directly in the root, empty when there is
// no separator (and for the root itself).
YString GetParentPath(const YString& path);
// The text after the last separator; the whole path when there is none.
YString GetFileNameFromPath(const YString& path);
// The text after the last "." of the file name, without the dot; empty when there is none. A
// name that begins with its only dot (".cfg") is all extension.
YString GetFileExtension(const YString& path);
// The extension as the file loaders read it: after the last "." of the file name, the name
// starting after the last "\" or, when there is none, after the last "/"; empty without a ".".
YString GetLoaderFileExtension(const YString& path);
// The file name cut before its last "."; the whole name when it has no ".".
YString GetFileNameWithoutExtension(const YString& path);
// The path with its extension replaced by the given one (given without the dot), or with "."
// and the extension appended when the file name has none.
YString ChangeFileExtension(const YString& path, const YString& extension);
// A sibling of the path: its parent joined with the name.
YString ReplaceFileName(const YString& path, const YString& name);
// The absolute form: a relative path is joined to the process's current directory, backslashes
// become "/" and one trailing "/" is removed. "." and ".." components are kept as they are.
YString MakeAbsolutePath(const YString& path);
// The two parts joined by one "/", with the leading ".." steps of the second taken off the end
// of the first; one leading "/" of the second is dropped. When the ".." steps use up the second,
// the result is the first up to and including its new last "/".
YString CombinePath(const YString& first, const YString& second);
// The path relative to the folder base ("/" components compared case- and accent-insensitively):
// ".." for each component of base beyond the common ones, then the rest of the path. Empty when
// both name the same folder; the path itself when they have no leading component in common.
YString GetRelativePath(const YString& path, const YString& base);
// True when name is one entry of a folder: no "/" or backslash (the path functions take both as
// separators) and not "..". A rename's new name must be one, so it stays in the same folder.
bool IsSingleFileName(const YString& name);

} // namespace corvale
