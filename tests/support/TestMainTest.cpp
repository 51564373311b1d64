// The data root of a test run (tests/support/TestMain.cpp). Built into the core tests only; the
// "test_main_runs" CTest entry runs two copies of it at once with one data root.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace corvale
{
namespace test_main_test
{

// A run's data root is a folder of its own, fresh at its start: the mark this run leaves in it
// meets no other run's, whether another run of the same entry works at the same time or one ran
// before (before, every run of an entry worked in the entry's root itself, and two suite runs
// from one build folder read each other's stored editor sizes).
TEST(TestMainTest, EachRunWorksInADataRootOfItsOwn)
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder(root);
    const std::string mine = "run-mark-" + std::to_string(::getpid());
    std::ofstream(folder / mine) << mine;
    ASSERT_TRUE(std::filesystem::exists(folder / mine)) << folder << " takes no file";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("run-mark-", 0) != 0 || name == mine)
            << "the data root " << folder << " holds the mark of another run, " << name;
    }
    EXPECT_FALSE(error) << error.message();
}

} // namespace test_main_test
} // namespace corvale
