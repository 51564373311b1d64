#pragma once

// Shared set-up of the fuzz targets.
#include "core/strings/YBuffer.h"
#include "core/YException.h"
#include "core/strings/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "OwnFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvale::fuzz
{

// Ends the run as a finding when a condition every input must keep does not hold.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The block pools hand their chunks back to the heap when their last block returns; one element
// with an attribute and a buffer value kept for the whole run spares every input that cost.
inline const YXMLNode& PoolKeeper()
{
    static YXMLNode* keeper = []
    {
        YXMLNode* element = YXMLNode::Create("keeper");
        element->SetAttribute("kept", YVariant(int32_t(1)));
        const uint8_t byte = 0;
        element->SetValueData(&byte, 1, false);
        return element;
    }();
    return *keeper;
}

// A memory stream that hands out at most a few bytes per read, as a pipe or a slow device may:
// readers must gather their data across reads.
class TrickleStream : public YMemoryStream
{
public:
    explicit TrickleStream(int64_t bytesPerRead) : piece(bytesPerRead > 0 ? bytesPerRead : 1) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        return YMemoryStream::Read(buffer, std::min(count, piece));
    }

private:
    int64_t piece;
};

// The text of fuzz bytes: two bytes per 16-bit unit (little-endian) when wide, else one 8-bit
// character per byte.
inline YString MakeText(const uint8_t* data, size_t size, bool wide)
{
    YString text;
    if (wide)
    {
        std::vector<char16_t> units(size / 2);
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        text.AssignWide(units.data(), static_cast<int32_t>(units.size()));
    }
    else
    {
        text.AssignAnsi(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    }
    return text;
}

// The input cut into the texts between zero bytes (at most count of them, the last taking the
// rest), each 8-bit or wide as the first byte's bits say. Missing texts are empty.
inline std::vector<YString> SplitTexts(const uint8_t* data, size_t size, size_t count)
{
    std::vector<YString> texts;
    const uint8_t flags = size > 0 ? data[0] : 0;
    size_t at = size > 0 ? 1 : 0;
    for (size_t index = 0; index < count; ++index)
    {
        size_t end = at;
        while (end < size && (index + 1 == count || data[end] != 0))
            ++end;
        texts.push_back(MakeText(data + at, end - at, (flags >> (index % 8) & 1) != 0));
        at = end < size ? end + 1 : size;
    }
    return texts;
}

// The bytes of texts in the form SplitTexts reads, all 8-bit: for seeds.
inline std::string JoinTexts(std::initializer_list<std::string_view> texts)
{
    std::string bytes(1, '\0');
    bool first = true;
    for (const std::string_view text : texts)
    {
        if (!first)
            bytes += '\0';
        bytes += text;
        first = false;
    }
    return bytes;
}

// Collects the seed inputs a target makes with the framework's own writers. With the environment
// variable CORVALE_FUZZ_SEEDS naming a folder, each seed is written there as "seed-N" unless that
// file exists; without it nothing is written. tools/fuzz.sh points it at the target's corpus.
class SeedWriter
{
public:
    void Add(const void* data, size_t size)
    {
        const char* folder = std::getenv("CORVALE_FUZZ_SEEDS");
        if (folder == nullptr || *folder == 0)
            return;
        const std::string path = std::string(folder) + "/seed-" + std::to_string(count++);
        if (std::FILE* existing = std::fopen(path.c_str(), "rb"))
        {
            std::fclose(existing);
            return;
        }
        if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        {
            if (size > 0)
                std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    void Add(std::string_view text) { Add(text.data(), text.size()); }
    void Add(const YBuffer& buffer) { Add(buffer.data, static_cast<size_t>(buffer.size)); }

private:
    int count = 0;
};

// The bytes of a document's XML text, one per character (its low 8 bits), after prefix: for seeds.
inline std::string TextSeed(const YXMLNode& document, const std::string& prefix = {})
{
    const YString text = YXMLNode::SaveToText(document);
    std::string bytes = prefix;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(char(text.GetAt(i) & 0xFF));
    return bytes;
}

// The seed of a target whose input is an options byte (none when options is negative) followed by
// a stored document in YBX form.
inline YBuffer DocumentSeed(const YXMLNode& document, int options = -1)
{
    YMemoryStream memory;
    if (options >= 0)
    {
        const uint8_t byte = static_cast<uint8_t>(options);
        memory.Write(&byte, 1);
    }
    YXMLNode::SaveYBX(document, memory, false);
    return memory.DetachBuffer();
}

// Loads the document of such an input (the bytes after the options byte, if any) into root;
// false when the bytes hold no document.
inline bool LoadDocument(const uint8_t* data, size_t size, YXMLNode& root)
{
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    try
    {
        YXMLNode::LoadFromStream(root, input);
    }
    catch (const YException&)
    {
        return false;
    }
    return true;
}

// Gives the run data folders of its own below /tmp (CORVALE_DATA_ROOT), named from the prefix and
// removed at the run's end, so that a file left behind never reaches another target's run.
inline void UseOwnDataRoot(const char* prefix)
{
    const std::filesystem::path root =
        tools::MakeFolderRemovedAtExit(std::filesystem::path("/tmp") / (std::string(prefix) + "-XXXXXX"));
    ::setenv("CORVALE_DATA_ROOT", root.c_str(), 1);
}

// Writes the bytes as the file at the path, making its folders first.
inline void WriteFile(const YString& path, const uint8_t* data, size_t size)
{
    const std::u16string wide = path.ToU16String();
    const std::string narrow(wide.begin(), wide.end());
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(narrow).parent_path(), ignored);
    std::FILE* file = std::fopen(narrow.c_str(), "wb");
    Check(file != nullptr);
    if (size > 0)
        Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

} // namespace corvale::fuzz

// Defines the fuzzer's start-up hook to write the seeds that function(SeedWriter&) produces.
#define CORVALE_FUZZ_SEEDS(function)                                                                         \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        corvale::fuzz::SeedWriter writer;                                                                    \
        try                                                                                                  \
        {                                                                                                    \
            function(writer);                                                                                \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            std::abort();                                                                                    \
        }                                                                                                    \
        return 0;                                                                                            \
    }
