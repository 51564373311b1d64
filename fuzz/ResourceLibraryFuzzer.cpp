// Property: a resource library reads the same from memory, from a seekable stream, from a stream
// that delivers a few bytes per read and from a ".yrf" file: all four fail, leaving the library
// empty, or all four hold the same resources, each of which reads through to its end or raises
// YException.

#include "FuzzSupport.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "io/streams/YZlibStream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

// Hands out at most three bytes per read and cannot tell its size or position.
class TrickleStream : public YStream
{
public:
    TrickleStream(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        const size_t n = std::min({size_t(std::max<int64_t>(count, 0)), size - position, size_t(3)});
        std::memcpy(buffer, data + position, n);
        position += n;
        return int64_t(n);
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// What a loaded library holds: each resource's name and bytes as read ("!" after a failure).
using Contents = std::vector<std::pair<std::u16string, std::string>>;

Contents ReadContents(YResourceLibrary& library)
{
    Contents contents;
    for (int32_t i = 0; i < library.GetResourceCount(); ++i)
    {
        YResourceEntry& entry = *library.GetEntry(i);
        std::string bytes;
        try
        {
            YStream& stream = entry.OpenStream();
            char buffer[4096];
            for (int64_t got; (got = stream.Read(buffer, sizeof(buffer))) > 0;)
                bytes.append(buffer, size_t(got));
        }
        catch (const YException&)
        {
            bytes += "!";
        }
        contents.emplace_back(entry.GetName().ToU16String(), bytes);
    }
    return contents;
}

// The library's contents, or no value when loading failed (then it must be empty).
template <typename Load>
std::pair<bool, Contents> LoadOneWay(Load&& load)
{
    YResourceLibrary library;
    try
    {
        load(library);
    }
    catch (const YException&)
    {
        if (library.GetResourceCount() != 0 || library.GetSubItemCount() != 0 || library.GetData().size != 0)
            std::abort();
        return {false, {}};
    }
    return {true, ReadContents(library)};
}

// The ".yrf" file of this run, written with plain stdio (the framework's file writer syncs every
// save to disk) and removed after each load.
const std::string& FileName()
{
    static const std::string name = "/tmp/corvale-fuzz-" + std::to_string(::getpid()) + ".yrf";
    return name;
}

void WriteFile(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(FileName().c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    YResourceLibrary library;
    YXMLNode* list = library.AddSubItem("resources");
    std::string data;
    const char* names[] = {"plain.txt", "packed.bin"};
    for (int i = 0; i < 2; ++i)
    {
        std::string stored = "resource bytes, resource bytes, resource bytes " + std::to_string(i);
        if (i == 1)
        {
            YMemoryStream packed;
            YZlibStream zlib;
            zlib.Init(&packed, true, 100);
            zlib.Write(stored.data(), int64_t(stored.size()));
            zlib.Finish();
            zlib.Terminate();
            stored.assign(reinterpret_cast<const char*>(packed.GetData()), size_t(packed.GetSize()));
        }
        YXMLNode* element = list->AddSubItem("resource");
        element->SetAttribute("id", YVariant(YString(names[i])));
        element->SetAttribute("offset", YVariant(int32_t(data.size())));
        element->SetAttribute("size", YVariant(int32_t(stored.size())));
        if (i == 1)
            element->SetAttribute("compressed", YVariant(int32_t(1)));
        data += stored;
    }
    // The data area goes in through a load of the index alone, then Save writes both.
    YMemoryStream index;
    YXMLNode::SaveYBX(library, index, true);
    YMemoryStream whole;
    const int32_t header[3] = {0, int32_t(index.GetSize()), int32_t(data.size())};
    whole.Write(header, sizeof(header));
    whole.Write(index.GetData(), index.GetSize());
    whole.Write(data.data(), int64_t(data.size()));
    seeds.Add(whole.GetData(), size_t(whole.GetSize()));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    const auto fromMemory = LoadOneWay([&](YResourceLibrary& library) {
        YMemoryStream source;
        source.AttachBuffer(static_cast<const void*>(data), int64_t(size));
        library.LoadFromMemory(source);
    });
    const auto fromStream = LoadOneWay([&](YResourceLibrary& library) {
        YMemoryStream source;
        source.AttachBuffer(static_cast<const void*>(data), int64_t(size));
        library.Load(source);
    });
    const auto fromTrickle = LoadOneWay([&](YResourceLibrary& library) {
        TrickleStream source(data, size);
        library.Load(source);
    });
    WriteFile(data, size);
    const auto fromFile =
        LoadOneWay([&](YResourceLibrary& library) { library.LoadFromFile(YString(FileName().c_str())); });
    std::remove(FileName().c_str());
    if (fromStream != fromMemory || fromTrickle != fromMemory || fromFile != fromMemory)
        std::abort();
    return 0;
}
