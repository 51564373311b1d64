#pragma once
// The one way the tests, the fuzz targets, the benchmark runner and the tools make a folder of
// their own: made at once, removed with all it holds when the process ends.

#include <filesystem>

namespace corvale::tools
{

// Makes the folder at the path and removes it with all it holds when the process that made it
// exits, after every static object of the program is gone (their destructors, the module teardown
// among them, may still write settings, FFT wisdom or a font cache into it). A path whose name
// ends in "XXXXXX" is a pattern: those six characters become ones that make a new folder
// (mkdtemp); any other path is made fresh, whatever was there removed first. A forked child that
// exits leaves the folders of its parent. Answers the folder made; throws std::system_error when
// it cannot be made. Any thread.
std::filesystem::path MakeFolderRemovedAtExit(const std::filesystem::path& path);

} // namespace corvale::tools
