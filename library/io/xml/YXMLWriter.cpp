#include "io/xml/YXMLWriter.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/streams/YCodec.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/xml/YXMLCharacterClass.h"
#include "io/xml/YXMLEntities.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace
{

// Deeper levels of the indented layout keep this indent.
constexpr int32_t kMaxIndentTabs = 32;
// Value texts of the indented layout are broken at the first blank this far into a line.
constexpr int32_t kValueLineCharacters = 60;

// Thirty-three tabs: the deepest indent plus one for value lines.
constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
static_assert(sizeof(kTabs) == kMaxIndentTabs + 2);

// Whether the reader gives the name back as it stands: only characters that its tokenizer takes
// into names (no white space, none of ! " / < = >).
bool IsReadableName(const YString& name) noexcept
{
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        if (!IsXMLNameCharacter(name.GetAt(i)))
            return false;
    }
    return true;
}

// An element or attribute name that would make the text unreadable is refused before anything of
// its element is written.
void CheckName(const YString& name, bool element)
{
    if (name.IsEmpty())
        throw YException(YString::Literal("XML entity cannot have empty name."), kErrorGeneral);
    // A leading "?" would turn an element into a processing instruction, a lone "?" attribute ends
    // its tag.
    if (!IsReadableName(name) || (element ? name.GetAt(0) == u'?' : name == "?"))
        throw YException(YString(), YFormatter("Invalid XML name. '{0}'").AddString(name), kErrorGeneral);
}

// The output path of one document: UTF-8 text gathered in a 1,024-byte block in front of the
// stream, and the entity table with its lookup built for this document.
class YXMLTextWriter
{
public:
    YXMLTextWriter(YStream& stream, const YCodec& textCodec)
        : codec(textCodec), buffer(&stream, YStreamWriteBuffer::kDefaultCapacity)
    {
        entities.BuildLookup();
    }

    void WriteDeclaration()
    {
        Raw(kXMLDeclaration, static_cast<int32_t>(std::strlen(kXMLDeclaration)));
        Raw("\n", 1);
    }

    void WriteIndented(const YXMLNode& element, int32_t depth, int32_t indent);
    void WriteCompact(const YXMLNode& element, int32_t depth);

    // Passes the rest of the block to the stream; a failing write is raised from here.
    void Close() { buffer.Close(); }

private:
    // Pieces of plain ASCII are their own UTF-8 bytes.
    void Raw(const char* text, int32_t count)
    {
        if (buffer.count + count < buffer.capacity)
        {
            std::memcpy(buffer.buffer + buffer.count, text, static_cast<size_t>(count));
            buffer.count += count;
        }
        else
            buffer.Append(text, count);
    }
    void Tabs(int32_t count) { Raw(kTabs, count); }
    // count characters of the text from start, as UTF-8.
    void Text(const YString& text, int32_t start, int32_t count);
    void Text(const YString& text) { Text(text, 0, text.GetLength()); }
    void WriteStartTag(const YXMLNode& element);
    // The element's value as entity-encoded text; empty when it has none.
    YString GetValueText(const YXMLNode& element) const
    {
        const YVariant& value = element.GetValue();
        if (value.IsEmpty())
            return YString();
        return entities.Encode(value.GetString());
    }

    const YCodec& codec;
    YStreamWriteBuffer buffer;
    YXMLEntityTable entities;
};

void YXMLTextWriter::Text(const YString& text, int32_t start, int32_t count)
{
    if (count <= 0)
        return;
    const YTextRef ref = text.GetRef();
    int32_t ascii = 0;
    while (ascii < count && ref[start + ascii] < 0x80)
        ++ascii;
    if (ascii < count)
    {
        // Anything beyond ASCII goes through the codec, surrogate pairs and all.
        codec.WriteText(buffer, start == 0 && count == ref.length ? text : text.Mid(start, count));
        return;
    }
    if (!ref.wide)
    {
        Raw(ref.GetBytes() + start, count);
        return;
    }
    const char16_t* units = ref.GetUnits() + start;
    while (count > 0)
    {
        if (buffer.count >= buffer.capacity - 1)
            buffer.WriteHeld();
        const int32_t room = static_cast<int32_t>(buffer.capacity - 1 - buffer.count);
        const int32_t piece = std::min(room, count);
        uint8_t* target = buffer.buffer + buffer.count;
        for (int32_t i = 0; i < piece; ++i)
            target[i] = static_cast<uint8_t>(units[i]);
        buffer.count += piece;
        units += piece;
        count -= piece;
    }
}

void YXMLTextWriter::WriteStartTag(const YXMLNode& element)
{
    Raw("<", 1);
    Text(element.GetName());
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
    {
        const YString name(attribute->GetName().GetName());
        CheckName(name, false);
        Raw(" ", 1);
        Text(name);
        Raw("=\"", 2);
        Text(entities.Encode(attribute->GetValue().GetString()));
        Raw("\"", 1);
    }
}

void YXMLTextWriter::WriteIndented(const YXMLNode& element, int32_t depth, int32_t indent)
{
    if (depth >= kMaxXMLNestingDepth)
        RaiseNestingTooDeep();
    CheckName(element.GetName(), true);
    Tabs(indent);
    WriteStartTag(element);
    const YString valueText = GetValueText(element);
    if (element.GetSubItemCount() == 0 && element.GetValue().IsEmpty())
    {
        Raw("/>\n", 3);
        return;
    }
    Raw(">\n", 2);

    // The value in lines of about 60 characters, broken at blanks (never inside a reference,
    // which holds none); a word longer than a line stays whole.
    const int32_t length = valueText.GetLength();
    int32_t start = 0;
    while (start < length)
    {
        Tabs(indent + 1);
        int32_t blank = -1;
        if (length - start > kValueLineCharacters)
        {
            for (int32_t i = start + kValueLineCharacters; i < length && blank < 0; ++i)
            {
                if (valueText.GetAt(i) == u' ')
                    blank = i;
            }
        }
        if (blank < 0)
        {
            Text(valueText, start, length - start);
            Raw("\n", 1);
            break;
        }
        Text(valueText, start, blank - start);
        Raw("\n", 1);
        start = blank + 1;
    }

    const int32_t childIndent = std::min(indent + 1, kMaxIndentTabs);
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        WriteIndented(*child, depth + 1, childIndent);

    Tabs(indent);
    Raw("</", 2);
    Text(element.GetName());
    Raw(">\n", 2);
}

void YXMLTextWriter::WriteCompact(const YXMLNode& element, int32_t depth)
{
    if (depth >= kMaxXMLNestingDepth)
        RaiseNestingTooDeep();
    CheckName(element.GetName(), true);
    WriteStartTag(element);
    // Direct children of the root end their own lines; deeper elements follow one another.
    const bool lineEnd = depth <= 1;
    if (element.GetSubItemCount() == 0 && element.GetValue().IsEmpty())
    {
        Raw(lineEnd ? "/>\n" : "/>", lineEnd ? 3 : 2);
        return;
    }
    Raw(">", 1);
    Text(GetValueText(element));
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        WriteCompact(*child, depth + 1);
    Raw("</", 2);
    Text(element.GetName());
    Raw(lineEnd ? ">\n" : ">", lineEnd ? 2 : 1);
}

} // namespace

void WriteXML(const YXMLNode& root, YStream& stream, bool compress, bool compact)
{
    if (compress)
    {
        // Compressed text is always compact. On failure the zlib stream is dropped unfinished.
        YZlibStream zlib;
        zlib.Init(&stream, true, YZlibStream::kBestQuality);
        WriteXML(root, zlib, false, true);
        zlib.Finish();
        zlib.Terminate();
        return;
    }

    const YCodec& codec = YCodec::Find(YString::Literal("utf-8"));
    codec.WriteHeader(stream);
    YXMLTextWriter writer(stream, codec);
    writer.WriteDeclaration();
    if (compact)
        writer.WriteCompact(root, 0);
    else
        writer.WriteIndented(root, 0, 0);
    writer.Close();
}

} // namespace corvale
