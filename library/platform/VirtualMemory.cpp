#include "platform/VirtualMemory.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace corvale::platform
{

namespace
{

// The reservations made so far: base address to reserved bytes. The size is needed to release a
// range and to refuse requests that would reach beyond it into neighbouring mappings.
struct Reservations
{
    std::mutex lock;
    std::map<std::uintptr_t, std::size_t> sizes;
};

// Never destroyed, so blocks freed by other objects' destructors at exit still find it.
Reservations& GetReservations()
{
    static Reservations* const reservations = new Reservations;
    return *reservations;
}

std::size_t RoundUpToPages(std::size_t byteCount, std::size_t page) noexcept
{
    if (byteCount > SIZE_MAX - (page - 1))
        return 0;
    return (byteCount + page - 1) / page * page;
}

// True when the range lies inside the reservation at base; the caller holds the lock.
bool IsInsideReservation(const Reservations& reservations, void* base, std::size_t offset,
                         std::size_t byteCount) noexcept
{
    const auto found = reservations.sizes.find(reinterpret_cast<std::uintptr_t>(base));
    if (found == reservations.sizes.end())
        return false;
    return offset <= found->second && byteCount <= found->second - offset;
}

} // namespace

std::size_t GetVirtualMemoryPageSize() noexcept
{
    static const std::size_t pageSize = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
    }();
    return pageSize;
}

void* ReserveAddressRange(std::size_t byteCount) noexcept
{
    const std::size_t size = RoundUpToPages(byteCount, GetVirtualMemoryPageSize());
    if (size == 0)
    {
        errno = byteCount == 0 ? EINVAL : ENOMEM;
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;

    Reservations& reservations = GetReservations();
    try
    {
        std::lock_guard<std::mutex> guard(reservations.lock);
        reservations.sizes[reinterpret_cast<std::uintptr_t>(base)] = size;
    }
    catch (...)
    {
        ::munmap(base, size);
        errno = ENOMEM;
        return nullptr;
    }
    return base;
}

bool CommitAddressRange(void* base, std::size_t offset, std::size_t byteCount) noexcept
{
    Reservations& reservations = GetReservations();
    std::lock_guard<std::mutex> guard(reservations.lock);
    if (!IsInsideReservation(reservations, base, offset, byteCount))
    {
        errno = EFAULT;
        return false;
    }
    if (byteCount == 0)
        return true;
    return ::mprotect(static_cast<char*>(base) + offset, byteCount, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitAddressRange(void* base, std::size_t offset, std::size_t byteCount) noexcept
{
    Reservations& reservations = GetReservations();
    std::lock_guard<std::mutex> guard(reservations.lock);
    if (!IsInsideReservation(reservations, base, offset, byteCount))
    {
        errno = EFAULT;
        return false;
    }
    if (byteCount == 0)
        return true;
    char* start = static_cast<char*>(base) + offset;
    // Dropping the pages of a private anonymous mapping frees them; they come back as zeros.
    if (::madvise(start, byteCount, MADV_DONTNEED) != 0)
        return false;
    return ::mprotect(start, byteCount, PROT_NONE) == 0;
}

void ReleaseAddressRange(void* base) noexcept
{
    if (base == nullptr)
        return;
    Reservations& reservations = GetReservations();
    std::lock_guard<std::mutex> guard(reservations.lock);
    const auto found = reservations.sizes.find(reinterpret_cast<std::uintptr_t>(base));
    if (found == reservations.sizes.end())
        return;
    ::munmap(base, found->second);
    reservations.sizes.erase(found);
}

} // namespace corvale::platform
