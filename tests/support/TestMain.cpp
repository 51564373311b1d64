// The main function of every test executable. CTest hands each entry a data root of its own
// (CORVALE_DATA_ROOT); a run started another way (by hand, from a debugger, with a filter) gets a
// fresh one below the temporary folder, removed again at the end, so that no test reads or
// writes the user's own settings, fonts or data folders, whatever the order the tests run in.

#include "OwnFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    // The run's own data root is removed at the end of main and once more when the process's
    // static objects are gone: their destructors (the module teardown among them) may still
    // write settings or FFT wisdom after main returns, which made the root again.
    std::filesystem::path ownRoot;
    const char* given = std::getenv("CORVALE_DATA_ROOT");
    if (given == nullptr || *given == '\0')
    {
        ownRoot = corvale::tools::MakeFolderRemovedAtExit(std::filesystem::temp_directory_path() /
                                                          ("corvale_tests_" + std::to_string(::getpid())));
        ::setenv("CORVALE_DATA_ROOT", ownRoot.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ownRoot.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(ownRoot, ignored);
    }
    return result;
}
