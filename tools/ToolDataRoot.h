#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvale::tools
{

// Keeps what a tool or the benchmark runner writes through the product (settings, presets,
// window states, the font cache, FFT wisdom) out of the user's own folders. Unless
// CORVALE_DATA_ROOT is already set (./run.sh and CTest set it), the first call makes a fresh
// folder below the temporary folder, points CORVALE_DATA_ROOT at it for this process and every
// plug-in it loads, and removes it when the process exits. Call it first thing in main, before
// anything resolves a data folder; the main thread only.
inline void UsePrivateDataRoot()
{
    struct PrivateRoot
    {
        std::filesystem::path folder;
        pid_t owner = ::getpid();

        PrivateRoot()
        {
            if (std::getenv("CORVALE_DATA_ROOT") != nullptr)
                return;
            std::error_code error;
            std::string pattern =
                (std::filesystem::temp_directory_path(error) / "corvale_tool_XXXXXX").string();
            if (error || ::mkdtemp(pattern.data()) == nullptr)
            {
                // Without a folder of its own the tool must not fall back on the user's.
                std::fprintf(stderr, "Could not make a temporary data folder below %s\n", pattern.c_str());
                std::exit(1);
            }
            folder = pattern;
            // The product looks for the machine's fonts below the data root too.
            std::filesystem::create_directories(folder / "usr/share", error);
            std::filesystem::create_directory_symlink("/usr/share/fonts", folder / "usr/share/fonts", error);
            ::setenv("CORVALE_DATA_ROOT", folder.c_str(), 1);
        }
        ~PrivateRoot()
        {
            // A forked child that exits leaves the folder to its parent.
            if (folder.empty() || ::getpid() != owner)
                return;
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    // Destroyed at exit after every later static (the product's, and those of the plug-ins the
    // tool loads), which may still write into the folder as they go.
    static const PrivateRoot root;
}

} // namespace corvale::tools
