#pragma once

#include "core/containers/YArray.h"

namespace corvale
{

// The array forms that keep up to N elements inside the object and go to the heap only above N,
// optionally with 32-byte aligned heap blocks for the vector kernels: hash-map buckets, event
// subscriber lists, envelope point lists, reader lists of locks. Everything of YArray applies,
// with N in the capacity rule; not thread-safe.
template <typename T, int32_t N, YHeapKind Heap = YHeapKind::Ordinary>
using YSmallVector = YArray<T, N, Heap>;

// A small vector whose heap blocks start on a 32-byte boundary.
template <typename T, int32_t N>
using YAlignedSmallVector = YArray<T, N, YHeapKind::Aligned32>;

} // namespace corvale
