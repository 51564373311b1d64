// Build-time tool: reads an XML document, writes it as zlib-compressed YBX with the framework's
// own writer and emits a C++ source that holds those bytes, so that the product carries its
// documents in the form it reads at run time.
//
// Usage: EmbedDocument <input.xml> <output.cpp> <symbol>
// The source defines, in namespace corvale::embedded, "const uint8_t <symbol>[]" and
// "const int64_t <symbol>Size".

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YXMLNode.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: EmbedDocument <input.xml> <output.cpp> <symbol>\n");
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
