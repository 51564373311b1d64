// The main function of every test executable. Each run works in a data root of its own
// (CORVALE_DATA_ROOT), made at its start and removed at its end, so that no test reads or writes
// the user's own settings, fonts or data folders, nor another run's, whatever the order the tests
// run in. CTest hands each entry a root (CORVALE_DATA_ROOT): the run's folder is a fresh one below
// it, so two runs of one entry at once (two suite runs from one build folder) never meet there. A
// run started another way (by hand, from a debugger, with a filter) takes its folder below the
// temporary folder. The processes the tests start (helper programs, hosts loading the shipped
// modules) inherit the run's folder through the environment.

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
    const char* given = std::getenv("CORVALE_DATA_ROOT");
    std::filesystem::path ownRoot;
    if (given == nullptr || *given == '\0')
    {
        ownRoot = corvale::tools::MakeFolderRemovedAtExit(std::filesystem::temp_directory_path() /
                                                          ("corvale_tests_" + std::to_string(::getpid())));
    }
    else
    {
        std::error_code ignored;
        std::filesystem::create_directories(given, ignored);
        ownRoot = corvale::tools::MakeFolderRemovedAtExit(std::filesystem::path(given) / "run-XXXXXX");
    }
    ::setenv("CORVALE_DATA_ROOT", ownRoot.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(ownRoot, ignored);
    return result;
}
