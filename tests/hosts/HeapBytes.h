#pragma once

#include <cstddef>
#include <cstdint>

// The bytes the process has allocated, as the address sanitizer's allocator counts them; -1 in a
// build without it. The sanitizer runtime provides the count under either compiler (gcc ships no
// header for it).
#if defined(__SANITIZE_ADDRESS__)
#define CORVALE_HEAP_MEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALE_HEAP_MEASURED 1
#endif
#endif

#ifdef CORVALE_HEAP_MEASURED
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace corvale::test
{

inline int64_t HeapBytes()
{
#ifdef CORVALE_HEAP_MEASURED
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

} // namespace corvale::test
