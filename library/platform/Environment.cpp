#include "platform/Environment.h"

#include "platform/TextConversion.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::platform
{

std::u16string GetEnvironmentVariable(std::string_view name)
{
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (value == nullptr)
        return {};
    return Utf8ToUtf16(value);
}

std::u16string GetTemporaryFolder()
{
    std::string folder;
    if (const char* value = std::getenv("TMPDIR"); value != nullptr)
        folder = value;
    if (folder.empty())
        folder = "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return Utf8ToUtf16(folder);
}

bool CanCreateEntriesIn(std::u16string_view path)
{
    std::string folder = Utf16ToUtf8(path);
    if (folder.empty() || folder.front() != '/')
        return false;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Walk up to the nearest existing entry: that is where the first missing folder would be made.
    for (;;)
    {
        struct stat status = {};
        if (::stat(folder.c_str(), &status) == 0)
            return S_ISDIR(status.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        if (errno != ENOENT)
            return false; // not searchable, or a file in the way: nothing could be made below
        if (folder == "/")
            return false;
        const std::string::size_type slash = folder.find_last_of('/');
        folder.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace corvale::platform
