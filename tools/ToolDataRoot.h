#pragma once

#include "OwnFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace corvale::tools
{

// Keeps what a tool or the benchmark runner writes through the product (settings, presets,
// window states, the font cache, FFT wisdom) out of the user's own folders. Unless
// CORVALE_DATA_ROOT is already set (./run.sh and CTest set it), the first call makes a fresh
// folder below the temporary folder, points CORVALE_DATA_ROOT at it for this process and every
// plug-in it loads, and removes it when the process exits, after every static object (the
// product's, and those of the plug-ins the tool loads, which may still write into it as they go).
// Call it first thing in main, before anything resolves a data folder; the main thread only.
inline void UsePrivateDataRoot()
{
    static const bool chosen = [] {
        if (std::getenv("CORVALE_DATA_ROOT") != nullptr)
            return true;
        try
        {
            const std::filesystem::path folder =
                MakeFolderRemovedAtExit(std::filesystem::temp_directory_path() / "corvale_tool_XXXXXX");
            // The product looks for the machine's fonts below the data root too.
            std::error_code ignored;
            std::filesystem::create_directories(folder / "usr/share", ignored);
            std::filesystem::create_directory_symlink("/usr/share/fonts", folder / "usr/share/fonts", ignored);
            ::setenv("CORVALE_DATA_ROOT", folder.c_str(), 1);
        }
        catch (const std::system_error& error)
        {
            // Without a folder of its own the tool must not fall back on the user's.
            std::fprintf(stderr, "Could not make a temporary data folder (%s)\n", error.what());
            std::exit(1);
        }
        return true;
    }();
    (void)chosen;
}

} // namespace corvale::tools
