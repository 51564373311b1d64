// The main function of every test executable. CTest hands each entry a data root of its own
// (CORVALE_DATA_ROOT); a run started another way (by hand, from a debugger, with a filter) gets a
// fresh one below the temporary folder, removed again at the end, so that no test reads or
// writes the user's own settings, fonts or data folders, whatever the order the tests run in.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    std::optional<std::filesystem::path> ownRoot;
    const char* given = std::getenv("CORVALE_DATA_ROOT");
    if (given == nullptr || *given == '\0')
    {
        ownRoot = std::filesystem::temp_directory_path() / ("corvale_tests_" + std::to_string(::getpid()));
        std::filesystem::remove_all(*ownRoot);
        std::filesystem::create_directories(*ownRoot);
        ::setenv("CORVALE_DATA_ROOT", ownRoot->c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ownRoot)
    {
        std::error_code ignored;
        std::filesystem::remove_all(*ownRoot, ignored);
    }
    return result;
}
