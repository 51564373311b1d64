#include "platform/ModulePath.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

TEST(ModulePathTest, NamesTheBinaryThisCodeIsLinkedInto)
{
    // Linked statically into the test program, the code lies in the program's own file.
    char program[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof(program) - 1), 0);
    const std::u16string path = GetLibraryPath();
    EXPECT_EQ(std::string(path.begin(), path.end()), std::string(program));

    SetLibraryPathForTesting(u"/plugins/Corvale.so");
    EXPECT_EQ(GetLibraryPath(), u"/plugins/Corvale.so");
    SetLibraryPathForTesting(u"");
    EXPECT_EQ(GetLibraryPath(), path);
}

} // namespace
} // namespace corvale::platform
