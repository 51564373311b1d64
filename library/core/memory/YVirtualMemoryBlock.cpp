#include "core/memory/YVirtualMemoryBlock.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YString.h"
#include "platform/VirtualMemory.h"

#include <cstddef>

namespace corvale
{

namespace
{

// Sizes are at most 2^63 - 1 and pages far smaller than 2^63, so the sum cannot wrap.
uint64_t RoundUpToPages(int64_t size, uint64_t pageSize) noexcept
{
    if (size <= 0)
        return 0;
    return (static_cast<uint64_t>(size) + pageSize - 1) / pageSize * pageSize;
}

[[noreturn]] void RaiseReallocationError()
{
    // Read the system's sentence before anything else can change the last error.
    const YString reason = GetLastErrorText();
    YString message(YString::Literal("Error reallocating virtual memory: "));
    message.Append(reason);
    throw YException(message, kErrorGeneral);
}

} // namespace

void* ReserveVirtualMemory(int64_t size)
{
    if (size <= 0)
        return nullptr;
    if (static_cast<uint64_t>(size) > SIZE_MAX)
        return nullptr;
    return platform::ReserveAddressRange(static_cast<std::size_t>(size));
}

void ReallocateVirtualMemory(void* block, int64_t oldSize, int64_t newSize)
{
    const uint64_t pageSize = platform::GetVirtualMemoryPageSize();
    const uint64_t oldBytes = RoundUpToPages(oldSize, pageSize);
    const uint64_t newBytes = RoundUpToPages(newSize, pageSize);
    if (oldBytes == newBytes)
        return;
    bool done = false;
    if (newBytes > oldBytes)
        done = platform::CommitAddressRange(block, static_cast<std::size_t>(oldBytes),
                                            static_cast<std::size_t>(newBytes - oldBytes));
    else
        done = platform::DecommitAddressRange(block, static_cast<std::size_t>(newBytes),
                                              static_cast<std::size_t>(oldBytes - newBytes));
    if (!done)
        RaiseReallocationError();
}

void FreeVirtualMemory(void* block) noexcept
{
    platform::ReleaseAddressRange(block);
}

} // namespace corvale
