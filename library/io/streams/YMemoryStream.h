#pragma once

#include "core/strings/YBuffer.h"
#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// The stream over a block of memory: the scratch stream that documents are serialised into,
// compressed payloads are inflated into, and that resource libraries lay over their data without
// copying. The block is owned (grown by the stream) or borrowed from the caller (never freed).
// A stream belongs to one thread at a time.
class YMemoryStream : public YStream
{
public:
    YMemoryStream() noexcept = default;
    ~YMemoryStream() override;

    // Writes at the position. An owned block grows: exactly to the need at the first allocation,
    // then to the next power of two. Writable borrowed memory is overwritten in place within its
    // capacity; a write beyond it, or any write into read-only borrowed memory, first copies the
    // data into an owned block. A negative count raises "Trying to write a block of negative
    // size.".
    void Write(const void* bytes, int64_t count) override;
    // A negative count raises "Trying to read a block of negative size.".
    int64_t Read(void* buffer, int64_t count) override;
    // Stores zero bytes like any other byte; a negative capacity raises "Trying to read a string
    // of negative size.", a capacity of 0 returns 0 and writes nothing.
    int32_t ReadLine(char* buffer, int64_t capacity) override;
    // Clamps to 0 .. size; never extends the data.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override {}
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }

    // Lays the stream over memory that the caller keeps (borrowed, size = capacity = byteCount,
    // position 0), dropping an owned block first. Memory given as const is never written.
    void AttachBuffer(void* bytes, int64_t byteCount);
    void AttachBuffer(const void* bytes, int64_t byteCount);
    void AttachBuffer(const YBuffer& buffer) { AttachBuffer(static_cast<void*>(buffer.data), buffer.size); }
    // Hands the written bytes over (an owned block shrunk to the size first, a borrowed one as it
    // is, with its borrowed flag) and leaves the stream empty.
    YBuffer DetachBuffer();
    // Drops the block (freed unless borrowed): no block, capacity, size and position 0.
    void Clear() noexcept;

    uint8_t* GetData() const noexcept { return data; }
    int64_t GetCapacity() const noexcept { return capacity; }
    bool IsBorrowed() const noexcept { return borrowed; }

private:
    void Attach(uint8_t* bytes, int64_t byteCount, bool writable);
    // Makes room for needed bytes in an owned, writable block.
    void Grow(int64_t needed);

    uint8_t* data = nullptr;
    int64_t capacity = 0;
    bool borrowed = false;
    int64_t size = 0;
    int64_t position = 0;
    bool readOnly = false; // borrowed memory given as const
};

} // namespace corvale
