// The binary document form YBX: the magic 00 "YBX", then one-byte commands ("X" opens an
// element, "A" adds an attribute, "V" sets the value, "/" closes an element, "~" ends the root)
// with zero-terminated names and typed values.

#include "io/xml/YXMLNode.h"

#include "core/strings/YBuffer.h"
#include "core/YException.h"
#include "io/streams/YStream.h"
#include "io/streams/YStreamWriteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvale
{

namespace
{

constexpr int64_t kReadPieceBytes = 65536;
// Room for one encoded unit and the terminating zero after a block is passed on.
constexpr int32_t kNameBlockBytes = 256;

[[noreturn]] void Raise(const char* message)
{
    throw YException(YString::Literal(message));
}

// The command letter, the name as UTF-8 and a zero byte. Element names are UTF-8 in both
// directions, so every name comes back unchanged; a unit 0 would end the name early on reading
// and is taken as its end here too.
void AppendElementName(YStreamWriteBuffer& writer, const YString& name)
{
    uint8_t block[kNameBlockBytes];
    int32_t used = 0;
    block[used++] = 'X';
    YUTF8Encoder encoder;
    const int32_t length = name.GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = name.GetAt(i);
        if (unit == 0)
            break;
        if (used > kNameBlockBytes - YUTF8Encoder::kMaxBytesPerUnit - 1)
        {
            writer.Append(block, used);
            used = 0;
        }
        used += encoder.Put(unit, block + used);
    }
    block[used++] = 0;
    writer.Append(block, used);
}

// The command letter, one byte per character and a zero byte: characters below 256 as their
// code, others as the low byte of their base letter. A character whose byte would be 0 ends the
// name, so the zero byte that follows is always the name's end.
void AppendAttributeName(YStreamWriteBuffer& writer, const YShortString& name)
{
    uint8_t block[kNameBlockBytes];
    int32_t used = 0;
    block[used++] = 'A';
    const int32_t length = name.GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t byte = ToAnsiByte(name.GetAt(i));
        if (byte == 0)
            break;
        if (used == kNameBlockBytes - 1)
        {
            writer.Append(block, used);
            used = 0;
        }
        block[used++] = byte;
    }
    block[used++] = 0;
    writer.Append(block, used);
}

// An element name of byteCount UTF-8 bytes.
YString DecodeElementName(const uint8_t* bytes, int64_t byteCount)
{
    bool ascii = true;
    for (int64_t i = 0; i < byteCount && ascii; ++i)
        ascii = bytes[i] < 0x80;
    YString name;
    if (ascii)
    {
        if (byteCount >= kWholeText)
            Raise("Data range not available.");
        name.AssignAnsi(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(byteCount));
        return name;
    }
    return DecodeUTF8(bytes, byteCount);
}

// An attribute name of byteCount bytes, one character each; a name holding a blank loses every
// character of code 32 and below.
YHashedName DecodeAttributeName(const uint8_t* bytes, int64_t byteCount)
{
    if (byteCount >= kWholeText)
        Raise("Data range not available.");
    const auto* text = reinterpret_cast<const char*>(bytes);
    const auto length = static_cast<int32_t>(byteCount);
    if (std::memchr(text, ' ', static_cast<size_t>(length)) != nullptr)
    {
        YString name;
        name.AssignAnsi(text, length);
        name.RemoveWhitespace();
        return YHashedName(name);
    }
    YShortString name;
    name.AssignAnsi(text, length);
    return YHashedName(name);
}

} // namespace

void YXMLNode::WriteYBXTree(YStreamWriteBuffer& writer, int32_t depth) const
{
    if (depth >= kMaxXMLNestingDepth)
        RaiseNestingTooDeep();
    AppendElementName(writer, name);
    for (const YXMLAttribute* attribute = attributes.GetFirst(); attribute != nullptr; attribute = attribute->next)
    {
        AppendAttributeName(writer, attribute->name.GetName());
        attribute->value.WriteYBX(writer);
    }
    if (HasValue())
    {
        writer.Append("V", 1);
        value.WriteYBX(writer);
    }
    for (const YXMLNode* child = children.GetFirst(); child != nullptr; child = child->next)
        child->WriteYBXTree(writer, depth + 1);
    writer.Append(depth > 0 ? "/" : "~", 1);
}

void YXMLNode::ReadYBX(YStream& stream, bool wholeStream)
{
    uint8_t magic[4];
    int64_t magicBytes = 0;
    while (magicBytes < 4)
    {
        const int64_t got = stream.Read(magic + magicBytes, 4 - magicBytes);
        if (got <= 0)
            break;
        magicBytes += got;
    }
    if (magicBytes < 4 || magic[0] != 0 || magic[1] != 'Y' || magic[2] != 'B' || magic[3] != 'X')
        Raise("Not an YBX file.");

    // The whole rest of the stream comes into memory first; parsing then needs no stream call.
    YBuffer data;
    int64_t used = 0;
    for (;;)
    {
        if (data.size - used < kReadPieceBytes)
            data.Resize(std::max(data.size * 2, used + kReadPieceBytes));
        const int64_t got = stream.Read(data.data + used, kReadPieceBytes);
        if (got <= 0)
            break;
        used += got;
        if (used > kMaxDocumentBytes)
            RaiseDocumentTooLarge();
    }
    const YBuffer content = YBuffer::Borrow(data.data, used);

    // The document is built apart and only taken over when complete, so a failure leaves this
    // element as it was.
    YXMLNode document;
    if (document.ReadYBXTree(content, 0) != used && wholeStream)
        RaiseDataAfterDocument();
    SwapContents(document);
}

int64_t YXMLNode::ReadYBXTree(const YBuffer& data, int64_t offset)
{
    const uint8_t* const bytes = data.data;
    const int64_t size = data.size;
    YXMLNode* current = nullptr;
    int32_t depth = 0;
    for (;;)
    {
        // The data ending before the root's "~" is a truncated document.
        if (offset < 0 || offset >= size)
            Raise("Unexpected YBX end.");
        switch (bytes[offset++])
        {
        case 'X':
        {
            const int64_t length = data.GetStringLength(offset);
            YString elementName = DecodeElementName(bytes + offset, length);
            offset += length + 1;
            if (current == nullptr)
            {
                name = std::move(elementName);
                current = this;
            }
            else
            {
                if (depth + 1 >= kMaxXMLNestingDepth)
                    RaiseNestingTooDeep();
                YXMLNode* child = Create(YTextRef());
                child->name = std::move(elementName);
                current->AppendSubItem(child);
                current = child;
                ++depth;
            }
            break;
        }
        case 'A':
        {
            if (current == nullptr)
                Raise("Incorrect YBX command identifier.");
            const int64_t length = data.GetStringLength(offset);
            YHashedName attributeName = DecodeAttributeName(bytes + offset, length);
            offset += length + 1;
            YVariant attributeValue;
            offset = attributeValue.ReadYBX(data, offset);
            current->attributes.Append(YXMLAttribute::Create(std::move(attributeName), std::move(attributeValue)));
            break;
        }
        case 'V':
            if (current == nullptr)
                Raise("Incorrect YBX command identifier.");
            offset = current->value.ReadYBX(data, offset);
            break;
        case '/':
            if (current == nullptr || depth == 0)
                Raise("Incorrect YBX ending.");
            current = current->parent;
            --depth;
            break;
        case '~':
            if (current == nullptr || depth != 0)
                Raise("Unexpected YBX end.");
            return offset;
        default:
            Raise("Incorrect YBX command identifier.");
        }
    }
}

} // namespace corvale
