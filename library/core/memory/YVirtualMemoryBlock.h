#pragma once

#include <cstdint>

namespace corvale
{

// Buffers that grow and shrink without ever moving, because other code keeps pointers into them
// (the channel data of the audio-file sample buffers). A block reserves address space for its
// largest size once; its committed size then follows the used size page by page. The caller
// keeps the reserved and committed sizes. Callable from any thread; one block is changed by one
// thread at a time.

// Reserves address space for size bytes (rounded up to whole pages) without committing any of
// it. Returns nullptr for a size of 0 or less and when the system refuses.
void* ReserveVirtualMemory(int64_t size);

// Changes the committed part of a reserved block from oldSize to newSize bytes (each rounded up
// to whole pages; a negative size counts as 0). Data in pages that stay committed is kept; pages
// committed anew read as zeros. Raises YException "Error reallocating virtual memory: " followed
// by the system's sentence when the system refuses or the new size lies beyond the reservation;
// the committed part is then unchanged.
void ReallocateVirtualMemory(void* block, int64_t oldSize, int64_t newSize);

// Releases the whole reservation; a null block is ignored.
void FreeVirtualMemory(void* block) noexcept;

} // namespace corvale
