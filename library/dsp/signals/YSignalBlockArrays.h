#pragma once

#include "core/containers/YArray.h"

#include <cstdint>

namespace corvale
{

// The container forms the signal blocks keep their variable-length data in. All are YArray
// instances: up to N elements inside the object, beyond that a heap block whose capacity is the
// next power of two at or above the count (the count itself below 3). Growing a count zero-fills
// the new values; shrinking keeps the first values and trims the capacity. Owned by their blocks
// and resized only on the owners' set-up paths.

// 32-byte aligned floats for the vector kernels: delay storage, peak-hold values, work buffers,
// oversampled channel buffers, the spectral splitter's input frames.
using YFloatArray = YArray<float, 0, YHeapKind::Aligned32>;
// 32-byte aligned 32-bit integers (the peak-hold window's index queue).
using YInt32Array = YArray<int32_t, 0, YHeapKind::Aligned32>;
// 32-byte aligned storage with N elements inside the object: pointer tables (N = 2) and point
// arrays of graphs (N = 32).
template <typename T, int32_t N>
using YAlignedBuffer = YArray<T, N, YHeapKind::Aligned32>;

// Sets an array to n values: growing keeps the values and zeroes the new ones, shrinking drops
// every value first (the result is n zeros), so the capacity follows the count both ways. For
// per-bin arrays resized on their owners' set-up paths.
template <typename Array>
void SizeSignalArray(Array& values, int32_t n)
{
    if (values.Count() > n)
        values.Clear();
    if (values.Count() < n)
        values.SetCount(n);
}

} // namespace corvale
