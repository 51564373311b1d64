#pragma once

#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// Collects the many small pieces that the document writers and the text codecs produce and
// passes them to a stream in blocks (the writers use 1,024 bytes). Codecs write bytes straight
// into the block at `count`, passing the block on with WriteHeld when it is full. Belongs to the
// writer's thread.
class YStreamWriteBuffer
{
public:
    static constexpr int64_t kDefaultCapacity = 1024;

    YStreamWriteBuffer() noexcept = default;
    // An owned block of the given capacity in front of the stream.
    explicit YStreamWriteBuffer(YStream* target, int64_t blockCapacity = kDefaultCapacity);
    // Borrows the caller's block of the given capacity.
    YStreamWriteBuffer(YStream* target, uint8_t* block, int64_t blockCapacity) noexcept;
    YStreamWriteBuffer(const YStreamWriteBuffer&) = delete;
    YStreamWriteBuffer& operator=(const YStreamWriteBuffer&) = delete;
    // Writes what is held when a stream is set, then frees the block unless borrowed. A failing
    // write cannot be reported from here and is dropped: call Close to see it.
    ~YStreamWriteBuffer();

    // Holds the bytes when they fit with room to spare; otherwise writes the held bytes and then
    // these straight to the stream.
    void Append(const void* bytes, int64_t byteCount);
    // Writes the held bytes to the stream and empties the block.
    void WriteHeld();
    // Writes the held bytes, forgets the stream and frees the block unless borrowed.
    void Close();

    YStream* stream = nullptr;
    uint8_t* buffer = nullptr;
    int64_t capacity = 0;
    bool borrowed = false;
    int32_t count = 0; // bytes held

private:
    void FreeBlock() noexcept;
};

} // namespace corvale
