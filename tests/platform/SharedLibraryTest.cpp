#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace corvale::platform
{
namespace
{

// The path of an opened object is the file the system found for its name (Mesa's GLX vendor
// library, installed by tools/setup.sh): an existing file that ends with the name it was asked
// for. No object has no path.
TEST(SharedLibraryTest, ThePathOfAnOpenedObjectIsTheFileTheSystemFound)
{
    EXPECT_EQ(GetSharedLibraryPath(nullptr), std::string());

    const std::string name = "libGLX_mesa.so.0";
    SharedLibrary* library = LoadSharedLibrary(name);
    ASSERT_NE(library, nullptr);
    const std::string path = GetSharedLibraryPath(library);
    UnloadSharedLibrary(library);
    ASSERT_GT(path.size(), name.size());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.size() - name.size() - 1), "/" + name);
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
}

} // namespace
} // namespace corvale::platform
