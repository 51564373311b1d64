#pragma once

#include <cstddef>

// Functions that run in every audio block carry CORVALE_BLOCK_CODE on their out-of-line
// definition (or CORVALE_BLOCK_CODE_INLINE when defined inline in a header): the linker gathers
// their machine code in sections of the module's own, so that what one block runs lies in a few
// hundred contiguous cache lines instead of being spread over the whole module, and the end of a
// set-up can bring it into the cache in one pass (TouchBlockCode). The code itself is the same.
// Templates keep their default section (the compiler places each instance where it likes).
#if defined(__GNUC__) && defined(__ELF__)
#define CORVALE_BLOCK_CODE __attribute__((section("corvale_block_code")))
#define CORVALE_BLOCK_CODE_INLINE __attribute__((section("corvale_block_code_inline")))
#else
#define CORVALE_BLOCK_CODE
#define CORVALE_BLOCK_CODE_INLINE
#endif

namespace corvale::platform
{

// The bytes of block code in the calling module (0 where the module has none).
size_t GetBlockCodeBytes() noexcept;
// Reads one byte of every cache line of the calling module's block code, and calls the C
// library's math functions the blocks call once each, changing nothing: a set-up writes more
// than the cache holds, and the first block after it would otherwise fetch each line of its code
// from memory. Any thread.
void TouchBlockCode() noexcept;
// Whether code lies in the calling module's block code (for checks of the grouping).
bool IsBlockCode(const void* code) noexcept;

} // namespace corvale::platform
