#include "platform/ModulePath.h"

#include "platform/TextConversion.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

std::mutex overrideLock;
std::u16string overridePath;

// A function of this binary whose address tells the loader which file holds it.
void LocateThisBinary() {}

// The program's own file, for code linked into an executable rather than a shared library.
std::string GetProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace

std::u16string GetLibraryPath()
{
    {
        std::lock_guard<std::mutex> hold(overrideLock);
        if (!overridePath.empty())
            return overridePath;
    }
    Dl_info info = {};
    std::string path;
    if (::dladdr(reinterpret_cast<void*>(&LocateThisBinary), &info) != 0 && info.dli_fname != nullptr)
        path = info.dli_fname;
    // A relative name (a library opened by a relative path, or the main program as it was
    // started) is resolved against the current folder while it still leads to the file; otherwise
    // the system's link to the program file is the best answer left.
    if (!path.empty() && path.front() != '/')
    {
        char* resolved = ::realpath(path.c_str(), nullptr);
        path = resolved != nullptr ? std::string(resolved) : GetProgramPath();
        std::free(resolved);
    }
    else if (path.empty())
        path = GetProgramPath();
    if (path.empty() || path.front() != '/')
        return std::u16string();
    return Utf8ToUtf16(path);
}

void SetLibraryPathForTesting(const std::u16string& path)
{
    std::lock_guard<std::mutex> hold(overrideLock);
    overridePath = path;
}

} // namespace corvale::platform
