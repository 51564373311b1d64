#pragma once

#include "core/threads/YCriticalSection.h"

#include <cstddef>
#include <cstdint>

namespace corvale
{

// Hands out fixed-size blocks for small records (buffer records of variants, element-tree
// attributes and elements) from large chunks of the heap, keeping returned blocks on a free list
// for reuse, so that building and dropping documents costs no heap call per record. Any thread;
// every operation holds the pool's own lock for a few steps.
class YBlockPool
{
public:
    // Blocks of blockBytes (at least 8) carved from chunks of chunkBytes. The first eight block
    // sizes of a chunk are reserved (its first 8 bytes link the chunks), so a chunk must hold at
    // least nine blocks. Other sizes throw YException.
    YBlockPool(size_t blockBytes, size_t chunkBytes);
    YBlockPool(const YBlockPool&) = delete;
    YBlockPool& operator=(const YBlockPool&) = delete;

    // One uninitialised block; the caller constructs its record in it. The block returned last is
    // handed out first; otherwise the next unused block of the current chunk, or of a new chunk.
    // Throws the heap's out-of-memory exception, with the pool unchanged, when no chunk can be had.
    void* Allocate();

    // Takes back a block of this pool whose record the caller has already destroyed; each block
    // once. When the last block handed out comes back, every chunk goes back to the heap, so a
    // pool holds no memory while nothing uses it (a host may unload and reload the plug-in many
    // times). Null is ignored.
    void Free(void* block);

    size_t GetBlockBytes() const { return blockBytes; }
    size_t GetChunkBytes() const { return chunkBytes; }
    // The chunks taken from the heap and the blocks handed out and not yet returned.
    int32_t GetChunkCount() const;
    int64_t GetOutstandingCount() const;

private:
    void TakeChunk();
    void ReleaseChunks() noexcept;

    const size_t blockBytes;
    const size_t chunkBytes;
    // The newest chunk; each chunk's first 8 bytes hold the address of the one taken before it.
    std::byte* chunkList = nullptr;
    // The next never-used block of the newest chunk, and the last address plus one at which a
    // block may start in it.
    std::byte* nextBlock = nullptr;
    std::byte* chunkLimit = nullptr;
    // The block returned last; each free block's first 8 bytes hold the next free block.
    std::byte* freeList = nullptr;
    int32_t chunkCount = 0;
    int64_t outstanding = 0;
    mutable YCriticalSection lock;
};

// Chunk sizes of the framework's three process-wide pools.
inline constexpr size_t kBufferRecordChunkBytes = 4096;
inline constexpr size_t kXMLAttributeChunkBytes = 1048576;
inline constexpr size_t kXMLNodeChunkBytes = 1048576;

// The one process-wide pool for records of type Record, made on first use and shared by every
// thread of the process.
template <typename Record, size_t ChunkBytes>
YBlockPool& GetRecordPool()
{
    static_assert(sizeof(Record) >= 8, "A pooled record must hold the 8-byte free-list link.");
    static_assert(alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "Pooled records cannot ask for more alignment than the heap gives chunks.");
    static YBlockPool pool(sizeof(Record), ChunkBytes);
    return pool;
}

class YBuffer;
class YXMLAttribute;
class YXMLNode;

// The three process-wide pools by record kind. The record type is a template parameter only so
// that this header needs none of the record classes; callers use the defaults.
template <typename Record = YBuffer>
void* AllocateBufferRecord()
{
    return GetRecordPool<Record, kBufferRecordChunkBytes>().Allocate();
}
template <typename Record = YBuffer>
void FreeBufferRecord(void* block)
{
    GetRecordPool<Record, kBufferRecordChunkBytes>().Free(block);
}

template <typename Record = YXMLAttribute>
void* AllocateXMLAttribute()
{
    return GetRecordPool<Record, kXMLAttributeChunkBytes>().Allocate();
}
template <typename Record = YXMLAttribute>
void FreeXMLAttribute(void* block)
{
    GetRecordPool<Record, kXMLAttributeChunkBytes>().Free(block);
}

template <typename Record = YXMLNode>
void* AllocateXMLNode()
{
    return GetRecordPool<Record, kXMLNodeChunkBytes>().Allocate();
}
template <typename Record = YXMLNode>
void FreeXMLNode(void* block)
{
    GetRecordPool<Record, kXMLNodeChunkBytes>().Free(block);
}

} // namespace corvale
