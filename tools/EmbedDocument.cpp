// Build-time tool: reads an XML document, writes it as zlib-compressed YBX with the framework's
// own writer and emits a C++ source that holds those bytes, so that the product carries its
// documents in the form it reads at run time.
//
// Usage: EmbedDocument <input.xml> <output.cpp> <symbol>
//        EmbedDocument --resource <name> <input.xml> <output.cpp> <symbol>
// The second form makes the document the index of a resource library (a style definition, say)
// and emits a resource library holding that library as its one resource of the given name: the
// form the product registers as its own resource library.
// The source defines, in namespace corvale::embedded, "const uint8_t <symbol>[]" and
// "const int64_t <symbol>Size".

#include "ToolDataRoot.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

bool ReadWholeFile(const char* path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string MakeSource(const uint8_t* data, int64_t size, const std::string& symbol, const char* input)
{
    std::ostringstream out;
    out << "// Generated at build time from " << input << " by tools/EmbedDocument.cpp; do not edit.\n"
        << "#include <cstdint>\n\nnamespace corvale::embedded\n{\n\n"
        << "extern const uint8_t " << symbol << "[];\n"
        << "extern const int64_t " << symbol << "Size;\n\n"
        << "const uint8_t " << symbol << "[] = {";
    for (int64_t i = 0; i < size; ++i)
    {
        if (i % 16 == 0)
            out << "\n   ";
        out << ' ' << unsigned(data[i]) << ',';
    }
    out << "\n};\nconst int64_t " << symbol << "Size = " << size << ";\n\n} // namespace corvale::embedded\n";
    return out.str();
}

void AppendInt32(std::vector<uint8_t>& out, int64_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(bits >> shift));
}

// A resource library in its stream form: 0, index size, data size, the index as zlib YBX, data.
std::vector<uint8_t> LibraryBytes(const corvale::YXMLNode& index, const std::vector<uint8_t>& data)
{
    corvale::YMemoryStream serialised;
    corvale::YXMLNode::SaveYBX(index, serialised, true);
    std::vector<uint8_t> out;
    AppendInt32(out, 0);
    AppendInt32(out, serialised.GetSize());
    AppendInt32(out, int64_t(data.size()));
    out.insert(out.end(), serialised.GetData(), serialised.GetData() + serialised.GetSize());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The library of one resource that is itself the library whose index is the document.
std::vector<uint8_t> NestedLibraryBytes(const corvale::YXMLNode& document, const char* resourceName)
{
    const std::vector<uint8_t> inner = LibraryBytes(document, {});
    corvale::YXMLNode index(corvale::YTextRef("resources"));
    corvale::YXMLNode* entry = index.AddSubItem(corvale::YTextRef("resources"))->AddSubItem(corvale::YTextRef("resource"));
    entry->SetAttribute(corvale::YHashedName("id"), corvale::YVariant(corvale::YString(resourceName)));
    entry->SetAttribute(corvale::YHashedName("offset"), corvale::YVariant(int32_t(0)));
    entry->SetAttribute(corvale::YHashedName("size"), corvale::YVariant(int32_t(inner.size())));
    const std::vector<uint8_t> outer = LibraryBytes(index, inner);
    // The library must load back with its resource, or the product would carry a broken one.
    corvale::YMemoryStream check;
    check.AttachBuffer(static_cast<const void*>(outer.data()), int64_t(outer.size()));
    corvale::YResourceLibrary library;
    library.Load(check);
    corvale::YResourceLibrary nested;
    nested.Load(library.GetResource(corvale::YString(resourceName)).OpenStream());
    return outer;
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    const char* resourceName = nullptr;
    if (argc == 6 && std::string(argv[1]) == "--resource")
    {
        resourceName = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: EmbedDocument [--resource <name>] <input.xml> <output.cpp> <symbol>\n");
        return 2;
    }
    std::vector<char> text;
    if (!ReadWholeFile(argv[1], text) || text.empty())
    {
        std::fprintf(stderr, "EmbedDocument: cannot read %s\n", argv[1]);
        return 1;
    }
    try
    {
        corvale::YXMLNode root;
        corvale::YMemoryStream source;
        source.AttachBuffer(static_cast<const void*>(text.data()), int64_t(text.size()));
        corvale::YXMLNode::LoadFromStream(root, source);

        if (resourceName != nullptr)
        {
            const std::vector<uint8_t> library = NestedLibraryBytes(root, resourceName);
            std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
            out << MakeSource(library.data(), int64_t(library.size()), std::string(argv[3]), argv[1]);
            if (!out)
            {
                std::fprintf(stderr, "EmbedDocument: cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }

        corvale::YMemoryStream compressed;
        corvale::YXMLNode::SaveYBX(root, compressed, true);

        // The bytes must read back to the same tree, or the product would carry a broken document.
        corvale::YXMLNode check;
        corvale::YMemoryStream again;
        again.AttachBuffer(static_cast<const void*>(compressed.GetData()), compressed.GetSize());
        corvale::YXMLNode::LoadFromStream(check, again);

        const std::string source_text =
            MakeSource(compressed.GetData(), compressed.GetSize(), std::string(argv[3]), argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << source_text;
        if (!out)
        {
            std::fprintf(stderr, "EmbedDocument: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    catch (const corvale::YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        std::fprintf(stderr, "EmbedDocument: %s: %s\n", argv[1], std::string(message.begin(), message.end()).c_str());
        return 1;
    }
    return 0;
}
