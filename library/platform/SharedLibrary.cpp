#include "platform/SharedLibrary.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>

namespace corvale::platform
{
namespace
{

int32_t CountDirectoryEntries(const char* path) noexcept
{
    DIR* directory = ::opendir(path);
    if (directory == nullptr)
        return -1;
    int32_t count = 0;
    while (const dirent* entry = ::readdir(directory))
    {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(directory);
    return count;
}

} // namespace

SharedLibrary* LoadSharedLibrary(const std::string& path, std::string* error) noexcept
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error != nullptr)
    {
        const char* reason = ::dlerror();
        try
        {
            *error = reason != nullptr ? reason : "unknown error";
        }
        catch (...)
        {
        }
    }
    return static_cast<SharedLibrary*>(handle);
}

void* FindSharedLibrarySymbol(SharedLibrary* library, const char* name) noexcept
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(static_cast<void*>(library), name);
}

std::string GetSharedLibraryPath(SharedLibrary* library)
{
    link_map* map = nullptr;
    if (library == nullptr || ::dlinfo(static_cast<void*>(library), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr)
        return std::string();
    return std::string(map->l_name);
}

void UnloadSharedLibrary(SharedLibrary* library) noexcept
{
    if (library != nullptr)
        ::dlclose(static_cast<void*>(library));
}

int32_t CountOpenFileDescriptors() noexcept
{
    // The listing's own descriptor is open while it is counted.
    const int32_t count = CountDirectoryEntries("/proc/self/fd");
    return count > 0 ? count - 1 : count;
}

int32_t CountThreads() noexcept { return CountDirectoryEntries("/proc/self/task"); }

} // namespace corvale::platform
