#include "io/xml/YXMLReader.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/streams/YCodec.h"
#include "io/xml/YDocumentSizeGuard.h"
#include "io/streams/YStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

namespace corvale
{

// --- Tree builder --------------------------------------------------------------------------------

bool YXMLTreeBuilder::OnElement(const YString& name, YXMLAttributeList& attributes, bool closing)
{
    if (closing)
    {
        if (current == nullptr || CompareNoCase(name.GetRef(), current->GetName().GetRef()) != 0)
            throw YException(YString::Literal("Invalid file contents. Invalid closing element name."),
                             kErrorStream);
        if (depth == 0)
        {
            // The root has closed: nothing after it is read.
            current = nullptr;
            return true;
        }
        current = current->GetParent();
        --depth;
        return false;
    }

    if (current == nullptr)
    {
        if (rootStarted)
            throw YException(YString::Literal("Invalid file contents. Invalid closing element name."),
                             kErrorStream);
        root->SetName(name.GetRef());
        current = root;
        depth = 0;
        rootStarted = true;
    }
    else
    {
        if (depth + 1 >= kMaxXMLNestingDepth)
            RaiseNestingTooDeep();
        YXMLNode* child = YXMLNode::Create(name.GetRef());
        current->AppendSubItem(child);
        current = child;
        ++depth;
    }
    current->TakeAttributes(attributes);
    return false;
}

bool YXMLTreeBuilder::OnText(const YString& text)
{
    YString trimmed(text);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed.IsEmpty())
        return false;
    if (current == nullptr)
        throw YException(YString(),
                         YFormatter("Text outside of any element. '{0}'").AddString(trimmed.Left(32)),
                         kErrorGeneral);
    YVariant& value = current->GetValue();
    if (!value.IsEmpty())
        value.AppendString(YTextRef(" "));
    value.AppendString(trimmed.GetRef());
    return false;
}

// --- Reading documents ---------------------------------------------------------------------------

void ParseXML(YXMLNode& root, YStream& stream, bool wholeText)
{
    const YCodec& codec = YCodec::Find(YString::Literal("utf-8"));
    codec.ReadHeader(stream);
    // A small compressed file must not grow into lines of unbounded length.
    YDocumentSizeGuard guarded(stream);
    YStreamReadBuffer lines(&guarded, &codec, YStreamReadBuffer::kDefaultCapacity);

    // The document is built apart and handed over only when it is complete, so a failed read
    // leaves the caller's tree as it was.
    YXMLNode document;
    YXMLTreeBuilder builder(document);
    YXMLParser parser(lines);
    if (!parser.Parse(builder))
        throw YException(YString::Literal("Error parsing a XML file."), kErrorGeneral);
    if (!builder.HasRoot())
        throw YException(YString::Literal("The XML does not contain any elements."), kErrorGeneral);
    if (!builder.IsComplete())
        throw YException(YString::Literal("Invalid file contents. The XML text ends inside an element."),
                         kErrorStream);
    if (wholeText && !parser.IsAtEndAfterWhitespace())
        RaiseDataAfterDocument();
    root.SwapContents(document);
}

void LoadXMLCompressed(YXMLNode& root, YStream& stream)
{
    const int64_t start = GetDocumentStart(stream);
    {
        YZlibStream zlib;
        bool loaded = false;
        try
        {
            zlib.Init(&stream, false, YZlibStream::kBestQuality);
            ParseXML(root, zlib);
            loaded = true;
        }
        catch (const YException&)
        {
            // Not zlib data, or no acceptable text inside: try the bytes as plain text.
        }
        if (loaded)
        {
            zlib.Terminate();
            return;
        }
    }
    stream.Seek(start, YStream::kSeekFromStart);
    ParseXML(root, stream);
}

} // namespace corvale
