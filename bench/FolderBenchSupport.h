#pragma once
// A folder of the benchmark run's own below the system's temporary folder.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace corvale::bench
{

// Makes a folder below the temporary folder named from the prefix and removes it with all it
// holds when the process ends. The list of folders is whole before the exit handler is registered,
// so the handler runs while the list still names them (statics go in the reverse order of their
// construction and the handlers' registration).
inline std::filesystem::path MakeFolderRemovedAtExit(const std::string& prefix)
{
    static std::vector<std::filesystem::path> folders;
    static const bool removedAtExit = [] {
        std::atexit([] {
            for (const std::filesystem::path& folder : folders)
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return true;
    }();
    (void)removedAtExit;
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "could not make a folder at " + pattern);
    folders.emplace_back(pattern);
    return folders.back();
}

} // namespace corvale::bench
