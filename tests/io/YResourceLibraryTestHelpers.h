#pragma once

#include "core/strings/YBuffer.h"
#include "core/maps/YHashedName.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test
{

// One resource of a library built by BuildResourceLibrary.
struct TestResource
{
    std::string id; // UTF-8
    std::string bytes;
    bool compressed = false;
};

inline std::string Deflate(const std::string& bytes)
{
    YMemoryStream target;
    YZlibStream zlib;
    zlib.Init(&target, true, 100);
    zlib.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    zlib.Finish();
    zlib.Terminate();
    return std::string(reinterpret_cast<const char*>(target.GetData()), static_cast<size_t>(target.GetSize()));
}

// A header field of the library: a 32-bit integer, lowest byte first.
inline void AppendLibraryInt32(std::vector<uint8_t>& out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

// The index document of the resources, laid out one after the other in the data area.
inline void BuildResourceIndex(YXMLNode& root, const std::vector<TestResource>& resources, std::string& data)
{
    root.SetName("resources");
    YXMLNode* list = root.AddSubItem("resources");
    for (const TestResource& resource : resources)
    {
        const std::string stored = resource.compressed ? Deflate(resource.bytes) : resource.bytes;
        YXMLNode* element = list->AddSubItem("resource");
        element->SetAttribute("id", YVariant(DecodeUTF8(resource.id.data(), static_cast<int64_t>(resource.id.size()))));
        element->SetAttribute("offset", YVariant(static_cast<int32_t>(data.size())));
        element->SetAttribute("size", YVariant(static_cast<int32_t>(stored.size())));
        if (resource.compressed)
            element->SetAttribute("compressed", YVariant(int32_t(1)));
        data += stored;
    }
}

// A library in the stream form: 0, index size, data size, the index (zlib YBX), the data.
inline std::vector<uint8_t> BuildLibraryBytes(const YXMLNode& index, const std::string& data)
{
    YMemoryStream serialised;
    YXMLNode::SaveYBX(index, serialised, true);
    std::vector<uint8_t> out;
    AppendLibraryInt32(out, 0);
    AppendLibraryInt32(out, static_cast<int32_t>(serialised.GetSize()));
    AppendLibraryInt32(out, static_cast<int32_t>(data.size()));
    out.insert(out.end(), serialised.GetData(), serialised.GetData() + serialised.GetSize());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::vector<uint8_t> BuildResourceLibrary(const std::vector<TestResource>& resources)
{
    YXMLNode root;
    std::string data;
    BuildResourceIndex(root, resources, data);
    return BuildLibraryBytes(root, data);
}

} // namespace corvale::test
