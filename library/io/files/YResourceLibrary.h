#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YBuffer.h"
#include "core/strings/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <cstdint>

namespace corvale
{

// One named resource of a resource library: a view of its bytes inside the library's data and,
// for a compressed resource, the inflater that reads them. The streams it hands out belong to it
// and restart from the resource's first byte each time they are asked for, so one resource is
// read by one user at a time. Lives as long as its library; used on the caller's thread.
class YResourceEntry
{
public:
    // An entry over count bytes at bytes (which the library keeps alive).
    YResourceEntry(const YString& entryName, const uint8_t* bytes, int64_t count, bool isCompressed,
                   YXMLNode* indexElement);
    YResourceEntry(const YResourceEntry&) = delete;
    YResourceEntry& operator=(const YResourceEntry&) = delete;

    // The resource's bytes as a readable stream from the start: the inflater for a compressed
    // resource, the raw view otherwise. Opening again restarts it for every holder.
    YStream& OpenStream();
    // The raw bytes of an uncompressed resource, rewound. Raises "Attempt to attach compressed
    // resource using memory-stream." for a compressed one.
    YMemoryStream& GetMemoryStream();

    const YString& GetName() const noexcept { return name; }
    bool IsCompressed() const noexcept { return compressed; }
    // The number of stored bytes (compressed ones as stored).
    int64_t GetStoredSize() const noexcept { return storedSize; }
    const uint8_t* GetStoredBytes() const noexcept { return storedBytes; }
    // The resource's element in the library's index.
    YXMLNode* GetElement() const noexcept { return element; }

private:
    friend class YResourceLibrary;

    YString name;
    const uint8_t* storedBytes;
    int64_t storedSize;
    YMemoryStream memoryStream;
    YZlibStream inflater;
    bool compressed = false;
    YXMLNode* element = nullptr;
};

// The entries of a library, in index order; the array owns them.
class YResourceEntryArray : public YObjectArray<YResourceEntry>
{
};

// A block of named binary resources: an index document naming each resource and placing it in a
// data area that follows. The product's embedded default style, the "yrf" file beside the plug-in
// and style files are such blocks. The library is the index document itself; the data is owned,
// or borrowed from memory that outlives the library. Filled once, then only read; no lock of its
// own (the shared library is loaded and released under the module-map lock).
//
// Stream form, integers little-endian: int32 0, int32 index size, int32 data size, the index
// document (any form the document loader reads; written as zlib-compressed YBX), the data area.
class YResourceLibrary : public YXMLNode
{
public:
    YResourceLibrary() = default;
    YResourceLibrary(const YResourceLibrary&) = delete;
    YResourceLibrary& operator=(const YResourceLibrary&) = delete;
    ~YResourceLibrary();

    // Replaces the contents by a library read from the stream's position; the library owns its
    // data. A short header raises "Could not read the required data from stream." (code 256); a
    // library whose sizes, index or entries do not fit its bytes raises "Invalid file contents. "
    // and a detail (code 256). The library is empty after any failure.
    void Load(YStream& stream);
    // The same for a library lying in the memory stream at its position, without copying: the
    // index and data stay in the stream's block, which must outlive the library. The stream is
    // left after the index.
    void LoadFromMemory(YMemoryStream& source);
    // Opens the file for reading, loads it and closes it.
    void LoadFromFile(const YString& path);
    // Writes the library in the stream form: the index serialised anew, the data as it is.
    void Save(YStream& stream) const;
    // Builds the entries from the index document and the data; every entry must lie inside the
    // data.
    void ReadIndex();

    // The first entry whose name matches case- and accent-insensitively, rewound. Raises "Cannot
    // find requested resource ({0})." for a name that is not there.
    YResourceEntry& GetResource(const YString& resourceName);
    bool HasResource(const YString& resourceName) const;
    // Empties the entries, the index document and the data (freed unless borrowed).
    void Clear() noexcept;

    int32_t GetResourceCount() const noexcept { return entries.Count(); }
    YResourceEntry* GetEntry(int32_t index) const noexcept { return entries[index]; }
    const YBuffer& GetData() const noexcept { return data; }

private:
    // Checks the header's sizes against what the source still holds, when it can tell.
    static void CheckHeader(int32_t indexSize, int32_t dataSize, int64_t available);
    YResourceEntry* FindEntry(const YString& resourceName) const noexcept;

    YResourceEntryArray entries;
    YBuffer data;
};

} // namespace corvale
