#pragma once

#include <cstdint>
#include <string>

namespace corvale::platform
{

// Loading a shared object at run time and finding its exported entries: what a host does with a
// plug-in file. Used by the loader tests and the render tool; the framework itself never loads
// plug-ins. Callable from any thread.

// An opened shared object. Opaque to callers; freed by UnloadSharedLibrary.
struct SharedLibrary;

// Opens the object at the path (UTF-8) with its symbols resolved now and kept to itself. Answers
// null on failure, with the system's reason in error when given.
SharedLibrary* LoadSharedLibrary(const std::string& path, std::string* error = nullptr) noexcept;

// The address of an exported symbol, or null.
void* FindSharedLibrarySymbol(SharedLibrary* library, const char* name) noexcept;

// The path the system opened the object from (UTF-8), as its loader records it; empty for null
// or when the system does not tell.
std::string GetSharedLibraryPath(SharedLibrary* library);

// Gives the object back (the system unloads it when nothing else holds it); null is ignored.
void UnloadSharedLibrary(SharedLibrary* library) noexcept;

// The process's open file descriptors and threads right now; -1 when the system does not tell.
int32_t CountOpenFileDescriptors() noexcept;
int32_t CountThreads() noexcept;

} // namespace corvale::platform
