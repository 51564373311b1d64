#pragma once

#include "io/streams/YStream.h"
#include "platform/MappedFile.h"

#include <cstdint>

namespace corvale
{

// Reads a whole file through a read-only memory mapping, copying nothing at open. The large
// resource library reads its files this way and lays memory streams over the view. Writing,
// flushing and truncating raise their service messages. A stream belongs to one thread at a time.
class YMappedFileStream : public YNamedStream
{
public:
    YMappedFileStream() noexcept = default;
    ~YMappedFileStream() override;

    // Closes what is open, keeps the path as the name and maps the whole file. Failures raise
    // "Could not open file {0} for mapping. Error: {1}", "Could not retrieve size of file {0} for
    // mapping. Error: {1}", "Could not create file mapping for {0}. Error: {1}" (an empty file
    // fails here) or "Could not map file {0} to memory. Error: {1}", with the path and the
    // system's text for the error.
    void Open(const YString& path);
    // Unmaps and closes; the name becomes empty. The size and position of the last file stay
    // (reads then give nothing; seeks still clamp to that size).
    void Close() noexcept;

    // A negative count raises "Trying to read a block of negative size.".
    int64_t Read(void* buffer, int64_t count) override;
    // Clamps to 0 .. size.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return mapping.IsMapped(); }

    // The mapped bytes, valid until Close; null while closed.
    const uint8_t* GetView() const noexcept { return mapping.GetView(); }

private:
    platform::MappedFile mapping;
    // The file's length, kept after Close.
    int64_t size = 0;
    int64_t position = 0;
};

} // namespace corvale
