#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvale::test
{

// The length of host block number `block` of a render of `length` samples, `done` of them
// rendered: the sizes in turn (repeated), the last cut to what is left, and the block that would
// hold sample cutAt cut there, so that what the host does at cutAt comes between two blocks.
inline int32_t NextHostBlockLength(const std::vector<int32_t>& sizes, size_t block, int32_t done, int32_t length,
                                   int32_t cutAt)
{
    int32_t n = std::min(sizes[block % sizes.size()], length - done);
    if (done < cutAt && done + n > cutAt)
        n = cutAt - done;
    return n;
}

} // namespace corvale::test
