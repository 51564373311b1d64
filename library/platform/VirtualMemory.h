#pragma once

#include <cstddef>

namespace corvale::platform
{

// Address ranges that are reserved once and then committed and decommitted page by page, for
// buffers that must grow without moving (the sample buffers of the audio-file layer). A range is
// known to this layer from its reservation until its release, so requests outside it are refused
// instead of touching memory that belongs to somebody else. Callable from any thread; one range
// is changed by one thread at a time.

// The system's page size in bytes, read once per process.
std::size_t GetVirtualMemoryPageSize() noexcept;

// Reserves byteCount bytes of address space (rounded up to whole pages) with nothing committed;
// touching it faults until pages are committed. Returns nullptr (and leaves the reason in the
// thread's last error) when byteCount is 0 or the system refuses.
void* ReserveAddressRange(std::size_t byteCount) noexcept;

// Makes the pages from base + offset to base + offset + byteCount readable and writable; both
// must be multiples of the page size. Committed pages that were never used, or were decommitted,
// read as zeros. Returns false, with the reason in the thread's last error, when the system
// refuses or the range does not lie inside a reservation that starts at base.
bool CommitAddressRange(void* base, std::size_t offset, std::size_t byteCount) noexcept;

// Gives the pages of the range back to the system and makes them inaccessible again; their
// contents are lost. Same rules and result as CommitAddressRange.
bool DecommitAddressRange(void* base, std::size_t offset, std::size_t byteCount) noexcept;

// Releases a whole reservation made by ReserveAddressRange; nullptr and unknown addresses are
// ignored.
void ReleaseAddressRange(void* base) noexcept;

} // namespace corvale::platform
