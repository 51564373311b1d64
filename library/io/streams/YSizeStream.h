#pragma once

#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// A window of fixed size over another stream: reads stop and writes are refused at the window's
// end. Image readers use it for the sections of an image file, the large resource library serves
// every resource through one. Unbound, it behaves like the base stream. One thread at a time.
class YSizeStream : public YStream
{
public:
    YSizeStream() noexcept = default;
    ~YSizeStream() override;

    // Binds the window (releasing a previous one first) at position 0. A seekable window starts
    // at the wrapped stream's current position and passes seeks on; owns makes the window delete
    // the wrapped stream. A negative size raises YException (code 2).
    void Attach(YStream* wrapped, int64_t size, bool seekable, bool owns);
    // Deletes the wrapped stream when owned and unbinds.
    void Release() noexcept;

    YStream* GetSubStream() override;
    // Writes what fits, then raises "The stream cannot be written, because its size is out of
    // range." (code 256) when the count exceeded the room.
    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Seekable: clamps to 0 .. size and seeks the wrapped stream to the window's start plus that;
    // returns the wrapped stream's answer. Not seekable: only the current position is accepted,
    // anything else raises "Seeking operation is forbidden for the size-stream." (code 256).
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return position == size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return wrapped != nullptr; }

private:
    YStream* wrapped = nullptr;
    bool owns = false;
    bool seekable = false;
    int64_t start = 0;
    int64_t position = 0;
    int64_t size = 0;
};

} // namespace corvale
