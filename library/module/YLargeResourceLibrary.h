#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"
#include "io/streams/YBzip2Stream.h"
#include "io/streams/YMappedFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"
#include "module/YTask.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// Turns the elements of a library definition into the streams to store. The library writer
// calls Open on its own thread for every element, in document order, and deletes each stream it
// gets. The framework's opener opens the file of every "file" element below the root.
class YLargeResourceFileOpener
{
public:
    virtual ~YLargeResourceFileOpener() = default;

    // A new stream with the element's bytes, or null for an element that is not a resource. The
    // framework's opener gives null for the root and for elements not named "file"; otherwise it
    // opens "srcpath" when the element has it, else the required "path", joined to the base
    // folder.
    virtual YStream* Open(const YString& baseFolder, YXMLNode& element);
};

// Serves one resource of an opened library: the named stream yields the resource's bytes,
// decompressed straight from the mapping. Made by YLargeResourceLibrary::OpenResource and owned by
// the caller, who deletes it before the library. One thread at a time.
class YLargeResourceReader
{
public:
    YLargeResourceReader() noexcept = default;
    // Terminates the decompressors, drops the named stream's binding and releases the view.
    ~YLargeResourceReader();
    YLargeResourceReader(const YLargeResourceReader&) = delete;
    YLargeResourceReader& operator=(const YLargeResourceReader&) = delete;

    // The stream to read: at most the resource's "filesize" bytes, not seekable.
    YSizeStream& GetStream() noexcept { return namedStream; }
    int64_t GetStart() const noexcept { return start; }
    int64_t GetSize() const noexcept { return size; }

private:
    friend class YLargeResourceLibrary;

    YMemoryStream memoryStream; // borrowed view of the mapping
    YBzip2Stream bzip2Stream;
    YZlibStream zlibStream;
    YSizeStream namedStream;
    int64_t start = 0;
    int64_t size = 0;
};

// A file that packs a tree of files: each file's bytes compressed on its own, then the definition
// document that names and locates them, then a 28-byte trailer (MD5 digest of the definition,
// its stored size, the flags). The preset backup writes and restores its presets with it. The
// object is the definition document; writing runs on the caller's thread with the compression
// on the main task scheduler's workers; an opened library and its readers belong to one thread.
class YLargeResourceLibrary : public YXMLNode
{
public:
    enum : int32_t
    {
        kFlagCompressResources = 1,
        kFlagCompressDefinition = 2,
        kFlagBzip2 = 4,
        kFlagSingleThread = 8,
        kFlagScramble = 16,
    };
    static constexpr int32_t kTrailerBytes = 28;
    // The largest definition, as stored, that a library may hold.
    static constexpr uint64_t kMaxDefinitionBytes = 0x200000;
    // The tasks queued at once; the writer waits for a batch before it walks on.
    static constexpr int32_t kMaxWaitingTasks = 64;

    YLargeResourceLibrary() = default;
    ~YLargeResourceLibrary();

    // Writes a whole library at the target's position: every resource the opener yields, then
    // the definition and the trailer. Each resource element gets "filestart", "filesize" and
    // "filedigest" (the MD5 of its bytes). A resource that cannot be stored fails the whole write
    // with its error after the other stores have ended; the target then holds no complete library
    // and the caller should drop it (YFileStream::Abandon).
    static void Write(const YString& baseFolder, YXMLNode& document, YStream& target,
                      YLargeResourceFileOpener& opener, int32_t flags);
    // Writes the definition and the trailer at the target's position.
    static void WriteDefinition(const YXMLNode& document, YStream& target, int32_t flags);

    // Maps the file and reads its definition.
    void OpenFile(const YString& path);
    // Reads the trailer and the definition from the end of the source, which stays in use for
    // OpenResource.
    void ReadDefinition(YStream& source);
    // A reader over the element's resource. Its "filestart" and "filesize" must locate bytes
    // before the definition; otherwise "Resource library file is corrupt." is raised.
    std::unique_ptr<YLargeResourceReader> OpenResource(YXMLNode& element);
    // Copies the element's resource into the target, checking its size and, when the element
    // carries "filedigest", its digest; a mismatch raises "Resource library file is corrupt.".
    // Returns the byte count.
    int64_t ExtractResource(YXMLNode& element, YStream& target);
    // Restores the library's tree below the root folder: every "dir" element's folder is created
    // and every "file" element's resource written to its "path". Paths are confined to the root.
    void RestoreFiles(const YString& rootFolder);
    // The root joined with a path read from a library. An empty or absolute path, or one with a
    // ".." step, raises "Invalid path "{0}" in the resource library.".
    static YString GetRestorePath(const YString& rootFolder, const YString& path);

    // Definition building: a "dir" element for an existing folder, else "file", appended to the
    // parent with the attribute "path".
    static void AddFileElement(YXMLNode& parent, const YString& path);
    static void AddFileElements(YXMLNode& parent, const YStringArray& paths);

    int32_t GetFlags() const noexcept { return flags; }

private:
    YMappedFileStream mapping;
    YStream* source = nullptr;
    int32_t flags = 0;
    // Where the definition begins in the source: resources must end before it.
    int64_t definitionStart = 0;
};

// The store of one resource on a worker: compresses the source into its own memory, then appends
// it to the target under the writer's lock and notes where it went on the element. Made and
// deleted by YLargeResourceLibrary::Write; Execute runs on a worker thread.
class YResourceStoreTask : public YTask
{
public:
    YResourceStoreTask(YXMLNode& element, YStream* source, int32_t flags, YStream& target,
                       YCriticalSection& writerLock, int64_t libraryStart) noexcept;
    ~YResourceStoreTask() override;

    void Execute(YTaskScheduler& scheduler, YThread& worker) override;

private:
    YXMLNode& element;
    std::unique_ptr<YStream> source;
    YMemoryStream memoryStream;
    int32_t flags;
    YStream& target;
    YCriticalSection& writerLock;
    int64_t libraryStart;
};

} // namespace corvale
