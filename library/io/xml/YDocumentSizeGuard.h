#pragma once

#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// Passes reads through to the stream a document is read from and refuses the document once its
// bytes (inflated ones when reading through a zlib stream) pass kMaxDocumentBytes, so that a
// small compressed input cannot expand without end. Seeking, position and size are the wrapped
// stream's. The document loaders wrap their input in one for a single read, on their thread.
class YDocumentSizeGuard final : public YStream
{
public:
    // When limitReached is given, it is set as the limit stops a read.
    explicit YDocumentSizeGuard(YStream& stream, bool* limitReached = nullptr) noexcept
        : wrapped(stream), reached(limitReached)
    {
    }

    YStream* GetSubStream() override { return &wrapped; }
    // Raises "Invalid file contents. The document is larger than 256 MiB." (code 256) once the
    // bytes read through the guard pass the limit.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override { return wrapped.Seek(offset, origin); }
    int64_t GetPosition() override { return wrapped.GetPosition(); }
    bool IsEnd() override { return wrapped.IsEnd(); }
    int64_t GetSize() override { return wrapped.GetSize(); }

private:
    YStream& wrapped;
    bool* reached;
    int64_t total = 0;
};

// Where a document read begins, for the loaders that try one form after another from the same
// place: the stream's position, or 0 for a stream that cannot tell it.
int64_t GetDocumentStart(YStream& stream);

} // namespace corvale
