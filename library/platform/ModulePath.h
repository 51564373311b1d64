#pragma once

#include <string>

namespace corvale::platform
{

// Where the framework's own binary lies: the plug-in's shared library when it is loaded as one,
// or the program it is linked into. The module object asks once, when it is initialised, to find
// the resource-library file beside it and to name its data folder. Callable from any thread.

// The absolute path of the file this code was loaded from, in UTF-16 with "/" separators; empty
// when the system cannot tell.
std::u16string GetLibraryPath();

// Makes GetLibraryPath answer the given path, so that tests can place the library anywhere; an
// empty path restores the real answer.
void SetLibraryPathForTesting(const std::u16string& path);

} // namespace corvale::platform
