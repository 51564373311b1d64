#pragma once

#include <string>
#include <string_view>

namespace corvale::platform
{

// The process's environment variables and the write permission of folders, for the data
// folders that resolve the user's and the machine's settings folders. Reads only; callable from
// any thread (the environment must not be changed by another thread at the same time).

// The value of an environment variable, decoded from UTF-8; empty when it is not set.
std::u16string GetEnvironmentVariable(std::string_view name);

// The system's folder for temporary files: $TMPDIR when it is set, else "/tmp". Without a
// trailing "/" (except for "/" itself).
std::u16string GetTemporaryFolder();

// True when the process could create entries at the path: the path is an existing folder it may
// write into, or the path is missing and the nearest existing folder above it is writable. False
// for an empty or relative path, and for an existing path that is not a folder.
bool CanCreateEntriesIn(std::u16string_view path);

} // namespace corvale::platform
