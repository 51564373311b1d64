#include "core/memory/YBlockPool.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"

#include <cstring>
#include <new>

namespace corvale
{

namespace
{

// Chunk and free-list links are 8-byte addresses at the start of a block, which need not be
// aligned for a pointer when the block size is not a multiple of 8.
std::byte* ReadLink(const std::byte* where) noexcept
{
    std::byte* link;
    std::memcpy(&link, where, sizeof(link));
    return link;
}

void WriteLink(std::byte* where, std::byte* link) noexcept
{
    std::memcpy(where, &link, sizeof(link));
}

// The blocks before a chunk's first block; the first 8 bytes of them link the chunks.
constexpr size_t kReservedBlocks = 8;

} // namespace

YBlockPool::YBlockPool(size_t blockBytes, size_t chunkBytes) : blockBytes(blockBytes), chunkBytes(chunkBytes)
{
    if (blockBytes < sizeof(std::byte*) || blockBytes > chunkBytes / (kReservedBlocks + 1))
        throw YException(YString::Literal("Invalid block pool size."), kErrorInvalidArgument);
}

void* YBlockPool::Allocate()
{
    YScopedLock hold(lock, true, true);
    std::byte* block = freeList;
    if (block != nullptr)
    {
        freeList = ReadLink(block);
    }
    else
    {
        if (nextBlock == nullptr || nextBlock >= chunkLimit)
            TakeChunk();
        block = nextBlock;
        nextBlock += blockBytes;
    }
    ++outstanding;
    return block;
}

void YBlockPool::Free(void* block)
{
    if (block == nullptr)
        return;
    YScopedLock hold(lock, true, true);
    WriteLink(static_cast<std::byte*>(block), freeList);
    freeList = static_cast<std::byte*>(block);
    if (--outstanding == 0)
        ReleaseChunks();
}

int32_t YBlockPool::GetChunkCount() const
{
    YScopedLock hold(lock, true, true);
    return chunkCount;
}

int64_t YBlockPool::GetOutstandingCount() const
{
    YScopedLock hold(lock, true, true);
    return outstanding;
}

void YBlockPool::TakeChunk()
{
    // Throws before anything changes when the heap has nothing left.
    std::byte* chunk = static_cast<std::byte*>(::operator new(chunkBytes));
    WriteLink(chunk, chunkList);
    chunkList = chunk;
    nextBlock = chunk + kReservedBlocks * blockBytes;
    chunkLimit = chunk + (chunkBytes - blockBytes + 1);
    ++chunkCount;
}

void YBlockPool::ReleaseChunks() noexcept
{
    // Only called when no block is handed out, so every block of every chunk is free.
    while (chunkList != nullptr)
    {
        std::byte* previous = ReadLink(chunkList);
        ::operator delete(chunkList);
        chunkList = previous;
    }
    nextBlock = nullptr;
    chunkLimit = nullptr;
    freeList = nullptr;
    chunkCount = 0;
}

} // namespace corvale
