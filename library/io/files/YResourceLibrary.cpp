/*
 * Reads and writes a resource library: a header of three 32-bit numbers, an index of XML nodes and
 * one block of data. The library object is itself the root of the index tree, and ReadIndex turns
 * the index's elements into entries that point into the data block. Both loaders empty the library
 * and then go through header, index, data and entries in that order, because entries need the
 * final address of the data. Load reads its own copy from a stream, while LoadFromMemory uses the
 * data where it lies in the source.
 */
#include "io/files/YResourceLibrary.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "io/streams/YFileStream.h"

#include <algorithm>
#include <cstring>

namespace corvale
{
namespace
{

constexpr YHashedName kIdKey = YHashedName::Constant("id");
constexpr YHashedName kOffsetKey = YHashedName::Constant("offset");
constexpr YHashedName kSizeKey = YHashedName::Constant("size");
constexpr YHashedName kCompressedKey = YHashedName::Constant("compressed");

constexpr int64_t kHeaderBytes = 12;
// Data of unknown length arrives in pieces that start at this size and double, so that a header
// promising more than the stream holds costs at most about twice what the stream really has.
constexpr int64_t kFirstPieceBytes = 64 * 1024;

[[noreturn]] void RaiseInvalidLibrary(const char* message)
{
    throw YException(YString::Literal(message), kErrorStream);
}

[[noreturn]] void RaiseTruncatedLibrary()
{
    RaiseInvalidLibrary("Invalid file contents. The resource library ends inside its index or data.");
}

int32_t ReadInt32(YStream& stream)
{
    uint8_t bytes[4];
    ReadExactly(stream, bytes, 4);
    // The lowest byte comes first, and shifts make the result independent of the host's byte
    // order: 0, 1, 0, 0 gives 256. Unsigned values keep a top byte of 128 or more from being
    // shifted into a sign bit.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(value);
}

void WriteInt32(YStream& stream, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    stream.Write(bytes, 4);
}

// Reads exactly count bytes into a new owned block, growing it as the bytes arrive.
YBuffer ReadBlock(YStream& stream, int64_t count)
{
    YBuffer block;
    int64_t done = 0;
    while (done < count)
    {
        // After the first 64 KiB a piece is at most as large as what has already arrived: 200 KiB
        // come as 64, 64 and 72.
        const int64_t piece = std::min(count - done, std::max(done, kFirstPieceBytes));
        block.Resize(done + piece);
        int64_t filled = 0;
        while (filled < piece)
        {
            // A stream may deliver fewer bytes than asked for, so the piece is filled in a loop; a
            // result of 0 or less before it is full counts as truncation.
            const int64_t got = stream.Read(block.data + done + filled, piece - filled);
            if (got <= 0)
                RaiseTruncatedLibrary();
            filled += got;
        }
        done += piece;
    }
    return block;
}

// Empties the library when a load fails, so that it never serves part of a bad library.
class YClearOnFailure
{
public:
    explicit YClearOnFailure(YResourceLibrary& target) : library(target) {}
    ~YClearOnFailure()
    {
        // Runs while the exception passes through, so it depends on Clear not throwing.
        if (!done)
            library.Clear();
    }
    YClearOnFailure(const YClearOnFailure&) = delete;
    YClearOnFailure& operator=(const YClearOnFailure&) = delete;

    void Done() { done = true; }

private:
    YResourceLibrary& library;
    bool done = false;
};

} // namespace

// --- Entries -------------------------------------------------------------------------------------

YResourceEntry::YResourceEntry(const YString& entryName, const uint8_t* bytes, int64_t count, bool isCompressed,
                               YXMLNode* indexElement)
    : name(entryName), storedBytes(bytes), storedSize(count), compressed(isCompressed), element(indexElement)
{
    memoryStream.AttachBuffer(static_cast<const void*>(bytes), count);
}

// Plain and compressed entries both read through the entry's one memoryStream, so opening an entry
// again disturbs a stream handed out for it before.
YStream& YResourceEntry::OpenStream()
{
    if (!compressed)
    {
        memoryStream.Seek(0, YStream::kSeekFromStart);
        return memoryStream;
    }
    // Ends an earlier inflation; the new one must begin at the first stored byte, hence the rewind
    // before Init.
    inflater.Terminate();
    memoryStream.Seek(0, YStream::kSeekFromStart);
    inflater.Init(&memoryStream, false, YZlibStream::kBestQuality);
    return inflater;
}

YMemoryStream& YResourceEntry::GetMemoryStream()
{
    // The memory stream shows the stored bytes, which for a compressed entry are not the
    // resource's contents.
    if (compressed)
        throw YException(YString::Literal("Attempt to attach compressed resource using memory-stream."));
    memoryStream.Seek(0, YStream::kSeekFromStart);
    return memoryStream;
}

// --- Library -------------------------------------------------------------------------------------

YResourceLibrary::~YResourceLibrary()
{
    Clear();
}

void YResourceLibrary::CheckHeader(int32_t indexSize, int32_t dataSize, int64_t available)
{
    if (indexSize < 0 || dataSize < 0)
        RaiseInvalidLibrary("Invalid file contents. The resource library's header gives a negative size.");
    // A negative available means the length is unknown, and ReadBlock then finds any shortage. The
    // sum is made in 64 bits, since two sizes of 2000000000 add up past the 32-bit range.
    if (available >= 0 && static_cast<int64_t>(indexSize) + dataSize > available)
        RaiseTruncatedLibrary();
}

void YResourceLibrary::Load(YStream& stream)
{
    Clear();
    YClearOnFailure guard(*this);
    ReadInt32(stream); // written as 0, never checked
    const int32_t indexSize = ReadInt32(stream);
    const int32_t dataSize = ReadInt32(stream);
    CheckHeader(indexSize, dataSize, GetAvailableBytes(stream));

    {
        YMemoryStream index;
        YBuffer indexBytes = ReadBlock(stream, indexSize);
        index.AttachBuffer(static_cast<const void*>(indexBytes.data), indexBytes.size);
        YXMLNode::LoadFromStream(*this, index);
    }
    data = ReadBlock(stream, dataSize);
    ReadIndex();
    guard.Done();
}

void YResourceLibrary::LoadFromMemory(YMemoryStream& source)
{
    Clear();
    YClearOnFailure guard(*this);
    ReadInt32(source);
    const int32_t indexSize = ReadInt32(source);
    const int32_t dataSize = ReadInt32(source);
    CheckHeader(indexSize, dataSize, source.GetSize() - source.GetPosition());

    {
        YMemoryStream index;
        // Parsing through a separate stream leaves the source's own position at the start of the
        // index, so the seek by indexSize below lands on the data.
        index.AttachBuffer(static_cast<const void*>(source.GetData() + source.GetPosition()), indexSize);
        YXMLNode::LoadFromStream(*this, index);
    }
    source.Seek(indexSize, YStream::kSeekFromCurrent);
    // The block stays in the source's memory, which must outlive the use of the entries; the
    // source is left positioned at the start of the data.
    data.Attach(source.GetData() + source.GetPosition(), dataSize);
    ReadIndex();
    guard.Done();
}

void YResourceLibrary::LoadFromFile(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    Load(file);
    file.Close();
}

void YResourceLibrary::Save(YStream& stream) const
{
    YMemoryStream index;
    // The index goes to memory first because its size has to be written ahead of it.
    YXMLNode::SaveYBX(*this, index, true);
    // Checked before the first write, so a library that is too large leaves the stream untouched.
    if (index.GetSize() > INT32_MAX || data.size > INT32_MAX)
        throw YException(YString::Literal("Invalid file contents. The resource library is too large to be saved."),
                         kErrorStream);
    WriteInt32(stream, 0);
    WriteInt32(stream, static_cast<int32_t>(index.GetSize()));
    WriteInt32(stream, static_cast<int32_t>(data.size));
    stream.Write(index.GetData(), index.GetSize());
    stream.Write(data.data, data.size);
}

void YResourceLibrary::ReadIndex()
{
    entries.Clear(false, true);
    YXMLNode* list = GetOrAddSubItem("resources");
    YXMLSubItemIterator iterator(*list, "resource");
    while (iterator.NextWithPrefix())
    {
        YXMLNode* element = iterator.GetCurrent();
        const YString entryName = element->GetRequiredAttribute(kIdKey).GetString();
        const YXMLAttribute* compressedAttribute = element->FindAttribute(kCompressedKey);
        const bool isCompressed = compressedAttribute != nullptr && compressedAttribute->GetValue().GetInt() != 0;
        const int64_t size = element->GetRequiredAttribute(kSizeKey).GetInt();
        // An entry may end exactly where the data ends: with 100 bytes of data, offset 90 passes
        // with size 10 and fails with size 11.
        const int64_t offset = element->GetRequiredAttribute(kOffsetKey).GetInt();
        // Entries view the data in place, so one that reaches outside it would serve foreign
        // memory.
        if (offset < 0 || size < 0 || offset + size > data.size)
        {
            YFormatter message("Invalid file contents. The resource \"{0}\" lies outside the library's data.");
            message.AddString(entryName);
            throw YException(YString(), message, kErrorStream);
        }
        entries.Add(new YResourceEntry(entryName, data.data + offset, size, isCompressed, element));
    }
}

YResourceEntry* YResourceLibrary::FindEntry(const YString& resourceName) const noexcept
{
    // A linear search that ignores case; of several entries with equal names the first in the
    // index wins.
    for (YResourceEntry* entry : entries)
    {
        if (CompareNoCase(entry->name.GetRef(), resourceName.GetRef()) == 0)
            return entry;
    }
    return nullptr;
}

// The entry stays owned by the library, so the reference is good only until the next load or
// Clear.
YResourceEntry& YResourceLibrary::GetResource(const YString& resourceName)
{
    YResourceEntry* entry = FindEntry(resourceName);
    if (entry == nullptr)
    {
        YFormatter message("Cannot find requested resource ({0}).");
        message.AddString(resourceName);
        throw YException(YString(), message, kErrorGeneral);
    }
    entry->memoryStream.Seek(0, YStream::kSeekFromStart);
    return *entry;
}

bool YResourceLibrary::HasResource(const YString& resourceName) const
{
    return FindEntry(resourceName) != nullptr;
}

void YResourceLibrary::Clear() noexcept
{
    // Entries go first, as they hold pointers to index elements and into the data, both given up
    // below.
    entries.Clear(false, true);
    Reset();
    data.Clear();
}

} // namespace corvale
