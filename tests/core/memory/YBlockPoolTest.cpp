#include "core/memory/YBlockPool.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

// A record of the size of the framework's buffer record (data, size, borrowed).
struct BufferSizedRecord
{
    void* data;
    int64_t size;
    bool borrowed;
};
static_assert(sizeof(BufferSizedRecord) == 24);

std::uintptr_t Address(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}

TEST(YBlockPoolTest, ChunksHoldTheirBlocksInOrderAfterTheReservedStart)
{
    struct Case
    {
        size_t blockBytes;
        size_t chunkBytes;
        int32_t blocksPerChunk;
    };
    const Case cases[] = {
        {24, 4096, 162}, // the buffer-record pool
        {16, 4096, 248},
        {100, 4096, 32},
        {8, 72, 1},
        {1000, 9000, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockBytes << " in " << c.chunkBytes);
        YBlockPool pool(c.blockBytes, c.chunkBytes);
        EXPECT_EQ(pool.GetChunkCount(), 0);
        std::vector<void*> blocks;
        for (int32_t i = 0; i < c.blocksPerChunk; ++i)
            blocks.push_back(pool.Allocate());
        EXPECT_EQ(pool.GetChunkCount(), 1);
        const std::uintptr_t first = Address(blocks[0]);
        // The chunk starts eight block sizes before its first block, as the heap aligns it.
        EXPECT_EQ((first - 8 * c.blockBytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        for (int32_t i = 0; i < c.blocksPerChunk; ++i)
            ASSERT_EQ(Address(blocks[i]), first + i * c.blockBytes) << i;

        blocks.push_back(pool.Allocate());
        EXPECT_EQ(pool.GetChunkCount(), 2);
        const std::uintptr_t next = Address(blocks.back());
        EXPECT_TRUE(next < first || next >= first + c.chunkBytes);
        EXPECT_EQ(pool.GetOutstandingCount(), c.blocksPerChunk + 1);
        for (void* block : blocks)
            pool.Free(block);
    }
}

TEST(YBlockPoolTest, ReturnedBlocksAreHandedOutAgainLastInFirstOut)
{
    YBlockPool pool(sizeof(BufferSizedRecord), kBufferRecordChunkBytes);
    void* kept = pool.Allocate();
    void* block = pool.Allocate();
    pool.Free(block);
    EXPECT_EQ(pool.Allocate(), block);

    std::vector<void*> blocks{block};
    for (int i = 0; i < 300; ++i)
        blocks.push_back(pool.Allocate());
    ASSERT_EQ(pool.GetChunkCount(), 2);
    for (void* b : blocks)
        pool.Free(b);
    // While a block is still out the memory stays, and the freed blocks come back newest first.
    EXPECT_EQ(pool.GetChunkCount(), 2);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        ASSERT_EQ(pool.Allocate(), *it);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    for (void* b : blocks)
        pool.Free(b);
    pool.Free(kept);
}

TEST(YBlockPoolTest, LastReturnedBlockGivesEveryChunkBackAndThePoolStartsAfresh)
{
    YBlockPool pool(sizeof(BufferSizedRecord), kBufferRecordChunkBytes);
    std::vector<void*> blocks;
    for (int i = 0; i < 500; ++i)
        blocks.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 4);
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        pool.Free(blocks[i]);
    EXPECT_EQ(pool.GetChunkCount(), 4);
    pool.Free(blocks.back());
    EXPECT_EQ(pool.GetChunkCount(), 0);
    EXPECT_EQ(pool.GetOutstandingCount(), 0);

    // Used again (a reloaded plug-in), the pool takes a fresh chunk and carves it from the start.
    void* first = pool.Allocate();
    void* second = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(Address(second), Address(first) + sizeof(BufferSizedRecord));
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetOutstandingCount(), 2);
    pool.Free(second);
    pool.Free(first);
    EXPECT_EQ(pool.GetChunkCount(), 0);
}

TEST(YBlockPoolTest, SizesThatCannotHoldALinkOrABlockAreRejected)
{
    struct Case
    {
        size_t blockBytes;
        size_t chunkBytes;
    };
    const Case cases[] = {{0, 4096}, {7, 4096}, {24, 215}, {24, 0}, {SIZE_MAX, 4096}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockBytes << " in " << c.chunkBytes);
        EXPECT_THROW(YBlockPool(c.blockBytes, c.chunkBytes), YException);
    }
    EXPECT_NO_THROW(YBlockPool(24, 216));
}

TEST(YBlockPoolTest, ProcessWidePoolsAreOnePerRecordKind)
{
    struct NodeRecord
    {
        char bytes[200];
    };
    YBlockPool& buffers = GetRecordPool<BufferSizedRecord, kBufferRecordChunkBytes>();
    YBlockPool& nodes = GetRecordPool<NodeRecord, kXMLNodeChunkBytes>();
    EXPECT_EQ(&buffers, (&GetRecordPool<BufferSizedRecord, kBufferRecordChunkBytes>()));
    EXPECT_EQ(buffers.GetBlockBytes(), 24u);
    EXPECT_EQ(buffers.GetChunkBytes(), 4096u);
    EXPECT_EQ(nodes.GetBlockBytes(), 200u);
    EXPECT_EQ(nodes.GetChunkBytes(), 1048576u);

    void* record = AllocateBufferRecord<BufferSizedRecord>();
    void* node = AllocateXMLNode<NodeRecord>();
    EXPECT_EQ(buffers.GetOutstandingCount(), 1);
    EXPECT_EQ(nodes.GetOutstandingCount(), 1);
    FreeXMLNode<NodeRecord>(node);
    FreeBufferRecord<BufferSizedRecord>(record);
    EXPECT_EQ(buffers.GetChunkCount(), 0);
    EXPECT_EQ(nodes.GetChunkCount(), 0);
}

TEST(YBlockPoolTest, ThreadsSharingAPoolNeverGetTheSameBlock)
{
    constexpr int kThreads = 8;
    constexpr int kSteps = 20000;
    constexpr size_t kMaxHeld = 200;
    YBlockPool& pool = GetRecordPool<BufferSizedRecord, kBufferRecordChunkBytes>();
    std::vector<std::thread> threads;
    std::vector<int> corrupted(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&pool, &corrupted, t] {
            std::mt19937 random(static_cast<uint32_t>(t + 1));
            std::vector<std::pair<BufferSizedRecord*, int64_t>> held;
            for (int step = 0; step < kSteps; ++step)
            {
                const bool allocate = held.empty() || (held.size() < kMaxHeld && random() % 2 == 0);
                if (allocate)
                {
                    auto* record = static_cast<BufferSizedRecord*>(AllocateBufferRecord<BufferSizedRecord>());
                    const int64_t stamp = int64_t(t) << 32 | step;
                    *record = BufferSizedRecord{record, stamp, t % 2 == 0};
                    held.emplace_back(record, stamp);
                }
                else
                {
                    const size_t index = random() % held.size();
                    auto [record, stamp] = held[index];
                    if (record->data != record || record->size != stamp || record->borrowed != (t % 2 == 0))
                        ++corrupted[t];
                    held[index] = held.back();
                    held.pop_back();
                    FreeBufferRecord<BufferSizedRecord>(record);
                }
            }
            for (auto [record, stamp] : held)
            {
                if (record->size != stamp)
                    ++corrupted[t];
                FreeBufferRecord<BufferSizedRecord>(record);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(corrupted[t], 0) << t;
    EXPECT_EQ(pool.GetOutstandingCount(), 0);
    EXPECT_EQ(pool.GetChunkCount(), 0);
}

} // namespace
} // namespace corvale
