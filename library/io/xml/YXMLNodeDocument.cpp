// Saving and loading whole documents: the form written follows "DisableYBX" and the compress
// flag, and loading recognises every form (zlib or plain YBX, zlib or plain XML, "$" text)
// without being told which.

#include "io/xml/YXMLNode.h"

#include "core/YException.h"
#include "io/streams/YBase64.h"
#include "io/xml/YDocumentSettings.h"
#include "io/xml/YDocumentSizeGuard.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/xml/YXMLReader.h"
#include "io/xml/YXMLWriter.h"
#include "io/streams/YZlibStream.h"

namespace corvale
{

namespace
{

constexpr uint8_t kYBXMagic[4] = {0, 'Y', 'B', 'X'};

void SavePlainYBX(const YXMLNode& root, YStream& stream)
{
    YStreamWriteBuffer writer(&stream, YStreamWriteBuffer::kDefaultCapacity);
    writer.Append(kYBXMagic, sizeof(kYBXMagic));
    root.WriteYBXTree(writer, 0);
    writer.Close();
}

// One attempt of the loader: true when it read a document, false when it raised YException.
template <typename Body>
bool Attempt(Body&& body)
{
    try
    {
        body();
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

} // namespace

void YXMLNode::SaveYBX(const YXMLNode& root, YStream& stream, bool compress)
{
    if (IsYBXDisabled())
    {
        WriteXML(root, stream, compress, false);
        return;
    }
    if (!compress)
    {
        SavePlainYBX(root, stream);
        return;
    }
    YZlibStream zlib;
    zlib.Init(&stream, true, YZlibStream::kBestQuality);
    SavePlainYBX(root, zlib);
    zlib.Finish();
    zlib.Terminate();
}

void YXMLNode::SaveToFile(const YXMLNode& root, const YString& path, bool compress)
{
    if (IsYBXDisabled())
    {
        SaveToFileDirect(root, path, compress);
        return;
    }
    // The document is complete before the file is touched, so a failure to build it leaves an
    // existing file as it was.
    YMemoryStream memory;
    SaveYBX(root, memory, compress);
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}

void YXMLNode::SaveToFileDirect(const YXMLNode& root, const YString& path, bool compress)
{
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    WriteXML(root, file, compress, false);
    file.Close();
}

YString YXMLNode::SaveToText(const YXMLNode& root)
{
    YMemoryStream memory;
    SaveYBX(root, memory, true);
    return EncodeStreamBase64(memory, true, true);
}

void YXMLNode::LoadYBXCompressed(YXMLNode& root, YStream& stream)
{
    const int64_t start = GetDocumentStart(stream);
    const bool compressed = Attempt([&] {
        YZlibStream zlib;
        zlib.Init(&stream, false, YZlibStream::kBestQuality);
        root.ReadYBX(zlib);
    });
    if (compressed)
        return;
    stream.Seek(start, YStream::kSeekFromStart);
    root.ReadYBX(stream);
}

void YXMLNode::LoadFromStream(YXMLNode& root, YStream& stream, bool wholeStream)
{
    const int64_t start = GetDocumentStart(stream);

    // Every attempt reads into a document of its own (the readers leave their target untouched
    // when they fail); only a complete document replaces the root.
    YXMLNode document;
    bool tooLarge = false;
    const auto inflated = [&](auto&& read) {
        YZlibStream zlib;
        zlib.Init(&stream, false, YZlibStream::kBestQuality);
        YDocumentSizeGuard limited(zlib, &tooLarge);
        read(limited);
        // The readers took the document's whole content; bytes may still follow the compressed
        // data.
        if (wholeStream && (zlib.GetUnusedInput() != 0 || stream.GetPosition() != stream.GetSize()))
            RaiseDataAfterDocument();
    };
    const auto plain = [&](auto&& read) {
        stream.Seek(start, YStream::kSeekFromStart);
        YDocumentSizeGuard limited(stream, &tooLarge);
        read(limited);
    };
    const auto readYBX = [&](YStream& source) { document.ReadYBX(source, wholeStream); };
    const auto readXML = [&](YStream& source) { ParseXML(document, source, wholeStream); };

    // A settings chunk is zlib YBX, so the usual document loads at the first attempt.
    bool loaded = Attempt([&] { inflated(readYBX); });
    if (!loaded)
        loaded = Attempt([&] { plain(readYBX); });
    if (!loaded)
        loaded = Attempt([&] {
            stream.Seek(start, YStream::kSeekFromStart);
            inflated(readXML);
        });
    if (!loaded)
        loaded = Attempt([&] { plain(readXML); });
    if (loaded)
    {
        root.SwapContents(document);
        return;
    }

    stream.Seek(start, YStream::kSeekFromStart);
    uint8_t first = 0;
    if (stream.Read(&first, 1) != 1)
        RaiseStreamReadError();
    if (first != '$')
    {
        if (tooLarge)
            RaiseDocumentTooLarge();
        throw YException(YString::Literal("Invalid file contents. The data is not a document in a known form."),
                         kErrorStream);
    }
    // The "$" text: Base64 of any of the forms, even of another "$" text.
    const YString text = ReadLineFromStream(stream);
    if (wholeStream)
    {
        uint8_t extra = 0;
        while (stream.Read(&extra, 1) == 1)
            if (extra > 32)
                RaiseDataAfterDocument();
    }
    YMemoryStream decoded;
    DecodeBinaryText(decoded, text, false);
    decoded.Seek(0, YStream::kSeekFromStart);
    LoadFromStream(root, decoded, wholeStream);
}

void YXMLNode::LoadFromFile(YXMLNode& root, const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    LoadFromStream(root, file);
    file.Close();
}

} // namespace corvale
