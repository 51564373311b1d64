// Property: a large resource library either refuses its bytes with YException or serves every
// resource it names with exactly the resource's "filesize" bytes (or a YException), and every
// restore path it yields stays below the root folder.
//
// The input is read twice: as a whole library file, and as a definition document that the
// target stores behind a resource area with the library's own writer, so that the fuzzer reaches
// past the definition's digest.

#include "FuzzSupport.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YLargeResourceLibrary.h"

#include <cstdlib>
#include <string>

using namespace corvale;

namespace
{

const YString kRoot("/tmp/corvale-fuzz-root");

void CheckRestorePath(const YString& path)
{
    std::u16string restored;
    try
    {
        restored = YLargeResourceLibrary::GetRestorePath(kRoot, path).ToU16String();
    }
    catch (const YException&)
    {
        return;
    }
    const std::u16string root = kRoot.ToU16String() + u"/";
    if (restored.compare(0, root.size(), root) != 0)
        std::abort();
    size_t begin = root.size();
    while (begin <= restored.size())
    {
        size_t end = restored.find_first_of(u"/\\", begin);
        if (end == std::u16string::npos)
            end = restored.size();
        if (restored.compare(begin, end - begin, u"..") == 0)
            std::abort();
        begin = end + 1;
    }
}

void ServeEveryResource(YLargeResourceLibrary& library)
{
    YXMLTreeIterator walk(library);
    while (walk.Next())
    {
        YXMLNode* element = walk.GetCurrent();
        if (const YXMLAttribute* path = element->FindAttribute("path"))
            CheckRestorePath(path->GetValue().GetString());
        if (element->FindAttribute("filestart") == nullptr)
            continue;
        try
        {
            const int64_t size = element->GetRequiredAttribute("filesize").GetInt64();
            YMemoryStream target;
            const int64_t copied = library.ExtractResource(*element, target);
            if (copied != size || target.GetSize() != size)
                std::abort();
        }
        catch (const YException&)
        {
        }
    }
}

void ReadLibrary(YMemoryStream& image)
{
    YLargeResourceLibrary library;
    try
    {
        library.ReadDefinition(image);
    }
    catch (const YException&)
    {
        return;
    }
    ServeEveryResource(library);
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    // Definitions the second reading stores: flags byte, resource area, then the document.
    YXMLNode document(YTextRef::FromBytes("PresetBackup"));
    YXMLNode* folder = document.AddSubItem(YTextRef::FromBytes("dir"));
    folder->SetAttribute("path", YVariant(YString("bank")));
    YXMLNode* file = document.AddSubItem(YTextRef::FromBytes("file"));
    file->SetAttribute("path", YVariant(YString("bank/a.fxp")));
    file->SetAttribute("filestart", YVariant(int64_t(0)));
    file->SetAttribute("filesize", YVariant(int64_t(10)));
    YMemoryStream definition;
    YXMLNode::SaveYBX(document, definition, false);
    for (const int32_t flags : {0, 2, 2 | 16})
    {
        std::string seed(1, char(flags));
        seed += "0123456789";
        seed.push_back('\0');
        seed.append(reinterpret_cast<const char*>(definition.GetData()), size_t(definition.GetSize()));
        seeds.Add(seed);
        // And the whole file as the library writes it.
        YMemoryStream image;
        image.Write("0123456789", 10);
        YLargeResourceLibrary::WriteDefinition(document, image, flags);
        seeds.Add(image.GetData(), size_t(image.GetSize()));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    {
        YMemoryStream image;
        image.AttachBuffer(static_cast<const void*>(data), int64_t(size));
        ReadLibrary(image);
    }

    // Flags byte, resource area up to the first zero byte, definition document.
    if (size < 2)
        return 0;
    const int32_t flags = data[0] & 0x1F;
    size_t area = 1;
    while (area < size && data[area] != 0)
        ++area;
    if (area == size)
        return 0;
    YXMLNode document;
    YMemoryStream definition;
    definition.AttachBuffer(static_cast<const void*>(data + area + 1), int64_t(size - area - 1));
    try
    {
        YXMLNode::LoadFromStream(document, definition);
    }
    catch (const YException&)
    {
        return 0;
    }
    YMemoryStream image;
    image.Write(data + 1, int64_t(area - 1));
    try
    {
        YLargeResourceLibrary::WriteDefinition(document, image, flags);
    }
    catch (const YException&)
    {
        return 0; // a definition above the size limit
    }
    ReadLibrary(image);
    return 0;
}
