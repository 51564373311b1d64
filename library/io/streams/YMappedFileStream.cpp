/*
 * Maps a whole file when it is opened and serves reads as memory copies out of the view, so the
 * position is just an offset into mapped memory. Open resets the state, asks the mapping for the
 * file and turns its failure code into a message. Read and Seek then work from the size recorded
 * there.
 */
#include "io/streams/YMappedFileStream.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace corvale
{

YMappedFileStream::~YMappedFileStream()
{
    Close();
}

void YMappedFileStream::Open(const YString& path)
{
    Close();
    name = path;
    position = 0;
    size = 0;

    // Raw bytes of a file name survive as the code points U+10FE01 to U+10FEFF.
    const YBuffer pathBytes = EncodeUTF8(path, false);
    const std::string systemPath(reinterpret_cast<const char*>(pathBytes.data), static_cast<size_t>(pathBytes.size));

    const char* message = nullptr;
    switch (mapping.Open(systemPath))
    {
    case platform::MappedFile::Failure::None:
        // The size is recorded only on success; after a failure it stays 0 while the name keeps
        // the new path.
        size = mapping.GetSize();
        return;
    case platform::MappedFile::Failure::Open:
        message = "Could not open file {0} for mapping. Error: {1}";
        break;
    case platform::MappedFile::Failure::Size:
        message = "Could not retrieve size of file {0} for mapping. Error: {1}";
        break;
    case platform::MappedFile::Failure::CreateMapping:
        message = "Could not create file mapping for {0}. Error: {1}";
        break;
    case platform::MappedFile::Failure::MapView:
        message = "Could not map file {0} to memory. Error: {1}";
        break;
    }
    // Fetched before the message is formatted, since later calls could replace the system's last
    // error.
    const YString errorText = GetLastErrorText();
    YFormatter formatter(message);
    formatter.AddString(path).AddString(errorText);
    throw YException(YString(), formatter, kErrorGeneral);
}

void YMappedFileStream::Close() noexcept
{
    mapping.Close();
    name.Clear();
}

int64_t YMappedFileStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to read a block of negative size."));
    // Cuts the request to what is left: with size 100 and position 90, a count of 20 becomes 10,
    // and at the end it becomes 0.
    count = std::min(count, size - position);
    // A closed stream keeps its size and position but has no bytes left to give.
    if (count <= 0 || mapping.GetView() == nullptr)
        return 0;
    std::memcpy(buffer, mapping.GetView() + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int64_t YMappedFileStream::Seek(int64_t offset, int32_t origin)
{
    position = ResolveClampedSeek(offset, origin, position, size);
    return position;
}

} // namespace corvale
