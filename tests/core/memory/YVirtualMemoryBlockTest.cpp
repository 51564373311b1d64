#include "core/YException.h"
#include "core/memory/YVirtualMemoryBlock.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace corvale
{
namespace
{

const int64_t kPage = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));

bool AllBytesAre(const unsigned char* bytes, int64_t count, unsigned char value)
{
    for (int64_t i = 0; i < count; ++i)
    {
        if (bytes[i] != value)
            return false;
    }
    return true;
}

TEST(YVirtualMemoryBlockTest, ReservationNeedsAPositiveSize)
{
    EXPECT_EQ(ReserveVirtualMemory(0), nullptr);
    EXPECT_EQ(ReserveVirtualMemory(-5), nullptr);
    void* block = ReserveVirtualMemory(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(kPage), 0u);
    // One byte reserves one page, which can be committed whole but not one page more.
    ReallocateVirtualMemory(block, 0, kPage);
    std::memset(block, 0x5A, static_cast<size_t>(kPage));
    EXPECT_THROW(ReallocateVirtualMemory(block, kPage, kPage + 1), YException);
    FreeVirtualMemory(block);
    FreeVirtualMemory(nullptr);
}

TEST(YVirtualMemoryBlockTest, CommittedDataStaysAndRecommittedPagesAreZero)
{
    const int64_t reserved = 8 * kPage;
    auto* block = static_cast<unsigned char*>(ReserveVirtualMemory(reserved));
    ASSERT_NE(block, nullptr);

    // page size + 1 bytes commit two pages, both writable.
    ReallocateVirtualMemory(block, 0, kPage + 1);
    std::memset(block, 0x11, static_cast<size_t>(2 * kPage));
    // 100 and 200 bytes round to the same pages: nothing changes.
    ReallocateVirtualMemory(block, kPage + 100, kPage + 200);
    EXPECT_TRUE(AllBytesAre(block, 2 * kPage, 0x11));

    // Growing keeps the data and the new pages read as zeros.
    ReallocateVirtualMemory(block, 2 * kPage, reserved);
    EXPECT_TRUE(AllBytesAre(block, 2 * kPage, 0x11));
    EXPECT_TRUE(AllBytesAre(block + 2 * kPage, reserved - 2 * kPage, 0));
    std::memset(block, 0x22, static_cast<size_t>(reserved));

    // Shrinking to one page keeps it; the pages given back come back zero-filled.
    ReallocateVirtualMemory(block, reserved, kPage);
    EXPECT_TRUE(AllBytesAre(block, kPage, 0x22));
    ReallocateVirtualMemory(block, kPage, reserved);
    EXPECT_TRUE(AllBytesAre(block, kPage, 0x22));
    EXPECT_TRUE(AllBytesAre(block + kPage, reserved - kPage, 0));

    // Shrinking to 0 gives every page back.
    std::memset(block, 0x33, static_cast<size_t>(reserved));
    ReallocateVirtualMemory(block, reserved, 0);
    ReallocateVirtualMemory(block, 0, reserved);
    EXPECT_TRUE(AllBytesAre(block, reserved, 0));
    FreeVirtualMemory(block);
}

TEST(YVirtualMemoryBlockTest, GrowingPastTheReservationRaisesAndKeepsTheBlock)
{
    auto* block = static_cast<unsigned char*>(ReserveVirtualMemory(2 * kPage));
    ASSERT_NE(block, nullptr);
    ReallocateVirtualMemory(block, 0, kPage);
    block[0] = 7;
    try
    {
        ReallocateVirtualMemory(block, kPage, 3 * kPage);
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        const std::u16string prefix = u"Error reallocating virtual memory: ";
        ASSERT_GT(message.size(), prefix.size());
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_EQ(error.GetCode(), 0);
    }
    EXPECT_EQ(block[0], 7);
    // A block that was never reserved is refused too.
    int notReserved = 0;
    EXPECT_THROW(ReallocateVirtualMemory(&notReserved, 0, 1), YException);
    FreeVirtualMemory(block);
}

} // namespace
} // namespace corvale
