#include "platform/VirtualMemory.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace corvale::platform
{
namespace
{

// The protection flags ("rw-p", "---p") of the mapping that holds the address, from the
// process's own map list; empty when the address is not mapped.
std::string ProtectionAt(const void* address)
{
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        std::istringstream fields(line);
        std::string range;
        std::string protection;
        fields >> range >> protection;
        const size_t dash = range.find('-');
        const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (target >= start && target < end)
            return protection;
    }
    return {};
}

TEST(VirtualMemoryTest, PagesChangeProtectionOnlyInsideTheReservation)
{
    const size_t page = GetVirtualMemoryPageSize();
    ASSERT_GE(page, 4096u);
    char* base = static_cast<char*>(ReserveAddressRange(4 * page - 1));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(ProtectionAt(base), "---p");

    ASSERT_TRUE(CommitAddressRange(base, page, 2 * page));
    EXPECT_EQ(ProtectionAt(base), "---p");
    EXPECT_EQ(ProtectionAt(base + page), "rw-p");
    EXPECT_EQ(ProtectionAt(base + 2 * page), "rw-p");
    EXPECT_EQ(ProtectionAt(base + 3 * page), "---p");

    ASSERT_TRUE(DecommitAddressRange(base, 2 * page, page));
    EXPECT_EQ(ProtectionAt(base + page), "rw-p");
    EXPECT_EQ(ProtectionAt(base + 2 * page), "---p");

    // Beyond the four reserved pages, and for an address that was never reserved, nothing is
    // touched and the reason is left in errno.
    errno = 0;
    EXPECT_FALSE(CommitAddressRange(base, 3 * page, 2 * page));
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(ProtectionAt(base + 3 * page), "---p");
    EXPECT_FALSE(CommitAddressRange(base + page, 0, page));
    EXPECT_FALSE(DecommitAddressRange(base, SIZE_MAX - page + 1, 2 * page));

    ReleaseAddressRange(base);
    EXPECT_FALSE(CommitAddressRange(base, 0, page));
    ReleaseAddressRange(nullptr);
    EXPECT_EQ(ReserveAddressRange(0), nullptr);
}

} // namespace
} // namespace corvale::platform
