#include "module/YLargeResourceLibrary.h"

#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "module/YHashStream.h"
#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"

#include <cstring>
#include <vector>

namespace corvale
{

namespace
{

constexpr int64_t kCopyPieceBytes = 65536;
constexpr int32_t kStorePriority = 2;
constexpr YHashedName kFileStartKey("filestart");
constexpr YHashedName kFileSizeKey("filesize");
constexpr YHashedName kFileDigestKey("filedigest");
constexpr YHashedName kPathKey("path");
constexpr YHashedName kSourcePathKey("srcpath");

[[noreturn]] void RaiseCorrupt()
{
    throw YException(YString(), YString::Literal("Resource library file is corrupt."), kErrorGeneral);
}

[[noreturn]] void RaiseDefinitionSize(uint64_t storedSize)
{
    YFormatter message("Invalid large resource library format (incorrect definition size {0}).");
    message.AddUInt64(storedSize);
    throw YException(YString(), message, kErrorGeneral);
}

bool NameIs(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef::FromBytes(name)) == 0;
}

YString DigestToHex(const uint8_t (&digest)[YMD5Stream::kDigestBytes])
{
    static const char kDigits[] = "0123456789abcdef";
    char text[YMD5Stream::kDigestBytes * 2 + 1];
    for (int32_t i = 0; i < YMD5Stream::kDigestBytes; i++)
    {
        text[i * 2] = kDigits[digest[i] >> 4];
        text[i * 2 + 1] = kDigits[digest[i] & 15];
    }
    text[YMD5Stream::kDigestBytes * 2] = 0;
    return YString(text);
}

void FinishDigest(YMD5Stream& md5, uint8_t (&digest)[YMD5Stream::kDigestBytes])
{
    md5.Finish();
    md5.GetDigest(digest);
}

// What StoreResource wrote for one resource: its uncompressed size and digest.
struct StoredResource
{
    int64_t size = 0;
    YString digest;
};

// Runs body on the codec the flags choose (bzip2, else zlib scrambled with flag 16 at the highest
// quality), bound to wrapped for compressing or decompressing, and terminates the codec after a
// body that returned; a compressing body finishes the codec itself.
template <typename Body>
void WithCodec(YStream* wrapped, bool compress, int32_t flags, Body&& body)
{
    if ((flags & YLargeResourceLibrary::kFlagBzip2) != 0)
    {
        auto bzip2 = std::make_unique<YBzip2Stream>();
        bzip2->Init(wrapped, compress, YBzip2Stream::kBestQuality);
        body(*bzip2);
        bzip2->Terminate();
        return;
    }
    auto zlib = std::make_unique<YZlibStream>();
    zlib->SetScramble((flags & YLargeResourceLibrary::kFlagScramble) != 0);
    zlib->Init(wrapped, compress, YZlibStream::kBestQuality);
    body(*zlib);
    zlib->Terminate();
}

// Copies the rest of the source into the sink in pieces, digesting the bytes on the way; returns
// the byte count.
int64_t CopyAndDigest(YStream& source, YStream& sink, YMD5Stream& md5)
{
    std::vector<uint8_t> piece(static_cast<size_t>(kCopyPieceBytes));
    int64_t total = 0;
    for (;;)
    {
        const int64_t count = source.Read(piece.data(), kCopyPieceBytes);
        if (count <= 0)
            break;
        md5.Write(piece.data(), count);
        sink.Write(piece.data(), count);
        total += count;
    }
    return total;
}

// Copies the source into the target, compressed when the flags ask for it, digesting the
// uncompressed bytes on the way.
StoredResource StoreResource(YStream& source, YStream& target, int32_t flags)
{
    YMD5Stream md5;
    StoredResource stored;
    if ((flags & YLargeResourceLibrary::kFlagCompressResources) != 0)
    {
        WithCodec(&target, true, flags, [&](auto& codec) {
            stored.size = CopyAndDigest(source, codec, md5);
            codec.Finish();
        });
    }
    else
    {
        stored.size = CopyAndDigest(source, target, md5);
    }
    uint8_t digest[YMD5Stream::kDigestBytes];
    FinishDigest(md5, digest);
    stored.digest = DigestToHex(digest);
    return stored;
}

// Compresses (or decompresses) one whole memory stream into another, for the definition.
void TransformDefinition(YMemoryStream& from, YStream& to, int32_t flags, bool compress)
{
    from.Seek(0, YStream::kSeekFromStart);
    if (compress)
    {
        WithCodec(&to, true, flags, [&](auto& codec) {
            codec.Write(from.GetData(), from.GetSize());
            codec.Finish();
        });
    }
    else
    {
        // The codecs read short only at the end of their data.
        WithCodec(&from, false, flags, [&](auto& codec) { CopyStream(codec, to, INT64_MAX); });
    }
}

void SetStoredAttributes(YXMLNode& element, int64_t offset, const StoredResource& stored)
{
    element.SetAttribute(kFileStartKey, YVariant(offset));
    element.SetAttribute(kFileSizeKey, YVariant(stored.size));
    element.SetAttribute(kFileDigestKey, YVariant(stored.digest));
}

} // namespace

// --- Opener ----------------------------------------------------------------------------------

YStream* YLargeResourceFileOpener::Open(const YString& baseFolder, YXMLNode& element)
{
    if (element.GetParent() == nullptr || !NameIs(element, "file"))
        return nullptr;
    const YString path = element.FindAttribute(kSourcePathKey) != nullptr
                             ? element.GetRequiredAttribute(kSourcePathKey).GetString()
                             : element.GetRequiredAttribute(kPathKey).GetString();
    return new YFileStream(CombinePath(baseFolder, path), YFileStream::kRead);
}

// --- Reader ----------------------------------------------------------------------------------

YLargeResourceReader::~YLargeResourceReader()
{
    // Decompressors never hold unfinished output, so terminating them cannot fail.
    try
    {
        zlibStream.Terminate();
        bzip2Stream.Terminate();
    }
    catch (...)
    {
    }
    namedStream.Release();
    memoryStream.Clear();
}

// --- Store task ------------------------------------------------------------------------------

YResourceStoreTask::YResourceStoreTask(YXMLNode& element, YStream* source, int32_t flags, YStream& target,
                                       YCriticalSection& writerLock, int64_t libraryStart) noexcept
    : element(element), source(source), flags(flags), target(target), writerLock(writerLock),
      libraryStart(libraryStart)
{
}

YResourceStoreTask::~YResourceStoreTask() = default;

void YResourceStoreTask::Execute(YTaskScheduler&, YThread&)
{
    struct Cleanup
    {
        YResourceStoreTask& task;
        ~Cleanup()
        {
            task.source.reset();
            task.memoryStream.Clear();
        }
    } cleanup{*this};

    const StoredResource stored = StoreResource(*source, memoryStream, flags);
    YScopedLock lock(writerLock);
    const int64_t position = target.GetPosition();
    target.Write(memoryStream.GetData(), memoryStream.GetSize());
    SetStoredAttributes(element, position - libraryStart, stored);
}

// --- Writing ---------------------------------------------------------------------------------

YLargeResourceLibrary::~YLargeResourceLibrary() = default;

void YLargeResourceLibrary::Write(const YString& baseFolder, YXMLNode& document, YStream& target,
                                  YLargeResourceFileOpener& opener, int32_t flags)
{
    const int64_t start = target.GetPosition();
    const bool parallel = (flags & kFlagCompressResources) != 0 && (flags & kFlagSingleThread) == 0;
    YXMLTreeIterator walk(document);
    if (parallel)
    {
        YTaskScheduler& scheduler = YSharedResources::Get().GetMainScheduler();
        scheduler.SetThreadCount(-1);
        YCriticalSection appendLock;
        std::vector<std::unique_ptr<YResourceStoreTask>> waiting;
        // Runs the waiting tasks to their end; the first error fails the write, but only after
        // every task of the batch is idle so that none touches the target afterwards.
        auto runBatch = [&]() {
            for (auto& task : waiting)
                scheduler.AddTask(task.get(), kStorePriority, true);
            YString failure;
            for (auto& task : waiting)
            {
                task->WaitUntilIdle();
                if (failure.IsEmpty() && !task->GetErrorText().IsEmpty())
                    failure = task->GetErrorText();
            }
            waiting.clear();
            if (!failure.IsEmpty())
                throw YException(YString(), failure, kErrorGeneral);
        };
        while (walk.Next())
        {
            YXMLNode& element = *walk.GetCurrent();
            YStream* stream = opener.Open(baseFolder, element);
            if (stream == nullptr)
                continue;
            waiting.push_back(std::make_unique<YResourceStoreTask>(element, stream, flags, target, appendLock, start));
            if (static_cast<int32_t>(waiting.size()) > kMaxWaitingTasks)
                runBatch();
        }
        runBatch();
    }
    else
    {
        while (walk.Next())
        {
            YXMLNode& element = *walk.GetCurrent();
            std::unique_ptr<YStream> stream(opener.Open(baseFolder, element));
            if (!stream)
                continue;
            const int64_t position = target.GetPosition();
            const StoredResource stored = StoreResource(*stream, target, flags);
            SetStoredAttributes(element, position - start, stored);
        }
    }
    WriteDefinition(document, target, flags);
}

void YLargeResourceLibrary::WriteDefinition(const YXMLNode& document, YStream& target, int32_t flags)
{
    YMemoryStream definition;
    YXMLNode::SaveYBX(document, definition, true);
    const int64_t a = target.GetPosition();
    if ((flags & kFlagCompressDefinition) == 0)
        target.Write(definition.GetData(), definition.GetSize());
    else
        TransformDefinition(definition, target, flags, true);
    const int64_t b = target.GetPosition();
    // A definition above the limit could never be read back.
    if (static_cast<uint64_t>(b - a) > kMaxDefinitionBytes)
        RaiseDefinitionSize(static_cast<uint64_t>(b - a));

    YMD5Stream md5;
    md5.Write(definition.GetData(), definition.GetSize());
    uint8_t trailer[kTrailerBytes];
    uint8_t digest[YMD5Stream::kDigestBytes];
    FinishDigest(md5, digest);
    std::memcpy(trailer, digest, sizeof digest);
    WriteLittleEndian(trailer + 16, static_cast<uint64_t>(b - a));
    WriteLittleEndian(trailer + 24, static_cast<uint32_t>(flags));
    target.Write(trailer, kTrailerBytes);
}

// --- Reading ---------------------------------------------------------------------------------

void YLargeResourceLibrary::OpenFile(const YString& path)
{
    source = nullptr;
    mapping.Open(path);
    ReadDefinition(mapping);
}

void YLargeResourceLibrary::ReadDefinition(YStream& stream)
{
    source = &stream;
    stream.Seek(-kTrailerBytes, YStream::kSeekFromEnd);
    uint8_t storedDigest[YMD5Stream::kDigestBytes];
    uint8_t sizeBytes[8];
    uint8_t flagBytes[4];
    ReadExactly(stream, storedDigest, sizeof storedDigest);
    ReadExactly(stream, sizeBytes, sizeof sizeBytes);
    ReadExactly(stream, flagBytes, sizeof flagBytes);
    const uint64_t storedSize = ReadLittleEndian<uint64_t>(sizeBytes);
    const int32_t storedFlags = ReadLittleEndian<int32_t>(flagBytes);
    if (storedSize > kMaxDefinitionBytes)
        RaiseDefinitionSize(storedSize);
    // A definition said to be longer than what precedes the trailer belongs to a cut file.
    const int64_t fileSize = stream.GetSize();
    if (static_cast<int64_t>(storedSize) + kTrailerBytes > fileSize)
        RaiseDefinitionSize(storedSize);

    const int64_t start = fileSize - kTrailerBytes - static_cast<int64_t>(storedSize);
    stream.Seek(start, YStream::kSeekFromStart);
    YMemoryStream stored;
    if (CopyStream(stream, stored, static_cast<int64_t>(storedSize)) != static_cast<int64_t>(storedSize))
        RaiseStreamReadError();
    YMemoryStream expanded;
    YMemoryStream* definition = &stored;
    if ((storedFlags & kFlagCompressDefinition) != 0)
    {
        TransformDefinition(stored, expanded, storedFlags, false);
        definition = &expanded;
    }

    YMD5Stream md5;
    md5.Write(definition->GetData(), definition->GetSize());
    uint8_t digest[YMD5Stream::kDigestBytes];
    FinishDigest(md5, digest);
    if (std::memcmp(digest, storedDigest, sizeof digest) != 0)
        RaiseCorrupt();

    definition->Seek(0, YStream::kSeekFromStart);
    LoadFromStream(*this, *definition);
    flags = storedFlags;
    definitionStart = start;
}

std::unique_ptr<YLargeResourceReader> YLargeResourceLibrary::OpenResource(YXMLNode& element)
{
    if (source == nullptr)
        RaiseCorrupt();
    const int64_t fileStart = element.GetRequiredAttribute(kFileStartKey).GetInt64();
    const int64_t fileSize = element.GetRequiredAttribute(kFileSizeKey).GetInt64();
    // The stored bytes lie between the start of the file and the definition; uncompressed ones
    // are exactly "filesize" long.
    const bool compressed = (flags & kFlagCompressResources) != 0;
    if (fileStart < 0 || fileSize < 0 || fileStart > definitionStart ||
        (!compressed && fileSize > definitionStart - fileStart))
        RaiseCorrupt();

    auto reader = std::make_unique<YLargeResourceReader>();
    reader->start = fileStart;
    reader->size = fileSize;
    YStream* stored;
    if (source == &mapping && mapping.GetView() != nullptr)
    {
        reader->memoryStream.AttachBuffer(static_cast<const void*>(mapping.GetView() + fileStart),
                                          definitionStart - fileStart);
        stored = &reader->memoryStream;
    }
    else
    {
        source->Seek(fileStart, YStream::kSeekFromStart);
        stored = source;
    }
    if (compressed)
    {
        if ((flags & kFlagBzip2) != 0)
        {
            reader->bzip2Stream.Init(stored, false, YBzip2Stream::kBestQuality);
            stored = &reader->bzip2Stream;
        }
        else
        {
            reader->zlibStream.SetScramble((flags & kFlagScramble) != 0);
            reader->zlibStream.Init(stored, false, YZlibStream::kBestQuality);
            stored = &reader->zlibStream;
        }
    }
    reader->namedStream.Attach(stored, fileSize, false, false);
    return reader;
}

int64_t YLargeResourceLibrary::ExtractResource(YXMLNode& element, YStream& target)
{
    std::unique_ptr<YLargeResourceReader> reader = OpenResource(element);
    YMD5Stream md5;
    const int64_t total = CopyAndDigest(reader->GetStream(), target, md5);
    if (total != reader->GetSize())
        RaiseCorrupt();
    if (const YXMLAttribute* expected = element.FindAttribute(kFileDigestKey))
    {
        uint8_t digest[YMD5Stream::kDigestBytes];
        FinishDigest(md5, digest);
        if (!(DigestToHex(digest) == expected->GetValue().GetString()))
            RaiseCorrupt();
    }
    return total;
}

YString YLargeResourceLibrary::GetRestorePath(const YString& rootFolder, const YString& path)
{
    bool valid = !path.IsEmpty() && path[0] != u'/' && path[0] != u'\\';
    YString normal;
    int32_t componentStart = 0;
    for (int32_t i = 0; valid && i <= path.GetLength(); i++)
    {
        const bool end = i == path.GetLength();
        const char16_t unit = end ? u'/' : path[i];
        if (unit == u'/' || unit == u'\\')
        {
            const YString component = path.Mid(componentStart, i - componentStart);
            if (component == "..")
                valid = false;
            componentStart = i + 1;
            if (!end)
                normal.Append(u'/');
        }
        else if (unit == 0)
            valid = false;
        else
            normal.Append(unit);
    }
    if (!valid)
    {
        YFormatter message("Invalid path \"{0}\" in the resource library.");
        message.AddString(path);
        throw YException(YString(), message, kErrorGeneral);
    }
    return CombinePath(rootFolder, normal);
}

void YLargeResourceLibrary::RestoreFiles(const YString& rootFolder)
{
    YXMLTreeIterator walk(*this);
    while (walk.Next())
    {
        YXMLNode& element = *walk.GetCurrent();
        if (element.GetParent() == nullptr)
            continue;
        const bool folder = NameIs(element, "dir");
        if (!folder && !NameIs(element, "file"))
            continue;
        const YString path = GetRestorePath(rootFolder, element.GetRequiredAttribute(kPathKey).GetString());
        if (folder)
        {
            YFile::CreatePath(path);
            continue;
        }
        YFile::CreatePath(GetParentPath(path));
        YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
        try
        {
            ExtractResource(element, file);
            file.Close();
        }
        catch (...)
        {
            file.Abandon();
            throw;
        }
    }
}

// --- Definition building ---------------------------------------------------------------------

void YLargeResourceLibrary::AddFileElement(YXMLNode& parent, const YString& path)
{
    YXMLNode* element = YXMLNode::Create(YFile::DirectoryExists(path) ? YTextRef::FromBytes("dir")
                                                                      : YTextRef::FromBytes("file"));
    parent.AppendSubItem(element);
    element->SetAttribute(kPathKey, YVariant(path));
}

void YLargeResourceLibrary::AddFileElements(YXMLNode& parent, const YStringArray& paths)
{
    for (const YString& path : paths)
        AddFileElement(parent, path);
}

} // namespace corvale
