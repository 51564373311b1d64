/*
 * Checks that a YXMLNode tree survives saving and loading through streams, text and files, as
 * binary YBX or XML, plain, zlib-compressed or as "$" base64 text. A fixture builds one sample
 * tree before each test; most tests write it, load the bytes into a second tree and compare the
 * two through Describe. Failure tests fill the target first, then check that the raised YException
 * left it alone. The switch behind SetYBXDisabled is shared state that picks the form when saving,
 * so code that turns it on must turn it off again. The file tests extend the fixture with a
 * temporary folder.
 */
#include "io/xml/YXMLNode.h"

#include "core/YException.h"
#include "io/streams/YBase64.h"
#include "io/xml/YDocumentSettings.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"
#include "io/xml/YXMLWriter.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace document_test
{

using namespace corvale;
using corvale::test::ExpectYException;

namespace
{

using Bytes = std::vector<uint8_t>;

// Expected whenever the bytes fit none of the forms the loader tries. Failures with a message of
// their own, such as empty input or the size limit, are spelled out in their tests.
const char* const kUnknownForm = "Invalid file contents. The data is not a document in a known form.";

std::string Narrow(const YString& text)
{
    std::string result;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text[i];
        if (unit < 128)
            result.push_back(static_cast<char>(unit));
        else
            result += "\\u" + std::to_string(unit);
    }
    return result;
}

// The tree as text: names, attributes and values as the text they convert to, so a tree read
// from XML (every value a text) compares equal to the typed tree it was written from.
std::string Describe(const YXMLNode& element)
{
    // Order counts, since attributes and children are walked as stored. The small tree R with a=1
    // and a child c holding "text" gives "R[a=1;](){c[](text){}}".
    std::string text = Narrow(element.GetName()) + "[";
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
        text += Narrow(YString(attribute->GetName().GetName())) + "=" + Narrow(attribute->GetValue().GetString()) + ";";
    text += "](" + Narrow(element.GetValue().GetString()) + "){";
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        text += Describe(*child);
    return text + "}";
}

// A small settings state with every kind of value.
void BuildState(YXMLNode& root)
{
    root.SetName("CorvaleReverb");
    root.SetAttribute("version", YVariant(int32_t(2)));
    // The euro sign does not fit in one byte, so YBX has to take its counted UTF-8 text record
    // here and XML has to encode it.
    root.SetAttribute("program", YVariant(u"Grand Hall €"));
    YXMLNode* parameters = root.AddSubItem("parameters");
    for (int32_t i = 0; i < 20; ++i)
    {
        YXMLNode* parameter = parameters->AddSubItem("parameter");
        parameter->SetAttribute("id", YVariant(i));
        // Products such as 0.05 * 3 are not exact in binary. Their text is cut to 12 significant
        // digits ("0.15"), so XML loses the last bits, but Describe sees the same text on both
        // sides.
        parameter->SetAttribute("value", YVariant(0.05 * i));
    }
    // The values above 127 would show up a signed or text-based treatment of the bytes. The last
    // argument keeps the buffer uncompressed.
    const uint8_t raw[6] = {1, 2, 3, 250, 251, 252};
    root.AddSubItem("impulse")->SetValueData(raw, 6, false);
    // The ampersand and the angle brackets must be escaped in XML and come back as single
    // characters.
    root.AddSubItem("comment")->SetValue(YVariant("A bright & airy <hall>"));
}

// Collects output until Read returns zero or less, so data that breaks off yields what came out
// before that point. Callers compare only the start of the result.
Bytes Inflate(const Bytes& compressed)
{
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(compressed.data()), static_cast<int64_t>(compressed.size()));
    YZlibStream zlib;
    zlib.Init(&source, false, 100);
    Bytes out;
    uint8_t piece[4096];
    for (int64_t got; (got = zlib.Read(piece, sizeof(piece))) > 0;)
        out.insert(out.end(), piece, piece + got);
    return out;
}

// Copies from the first byte up to the size, whatever the stream position is after writing.
Bytes ToBytes(YMemoryStream& memory)
{
    return Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The new stream is read from its start and the whole-stream flag is not passed, so bytes after
// the document are accepted on this path.
void LoadBytes(YXMLNode& root, const Bytes& bytes)
{
    YMemoryStream memory;
    memory.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YXMLNode::LoadFromStream(root, memory);
}

// The size comparison has to come first, as std::equal would otherwise read past the end of a
// shorter vector.
bool StartsWith(const Bytes& bytes, const std::string& prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Saving reads "DisableYBX", so every test starts and ends with it off.
class YDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetYBXDisabled(false);
        BuildState(state);
    }
    // Runs after a failed or throwing test too, so a test that stops between switching YBX off and
    // on again cannot change the form the next one saves.
    void TearDown() override { SetYBXDisabled(false); }

    // A target that already holds something, to see that failures leave it alone.
    static void Prefill(YXMLNode& target)
    {
        // Describe turns this into "previous[kept=1;](){child[](){}}". Name, attribute and child
        // are all set, so a load that cleared or replaced just one of them would be noticed.
        // Successful loads must remove all three.
        target.SetName("previous");
        target.SetAttribute("kept", YVariant(int32_t(1)));
        target.AddSubItem("child");
    }

    // Rebuilt for each test, as googletest creates a new fixture object every time.
    YXMLNode state;
};

TEST_F(YDocumentTest, SettingsChunkIsZlibCompressedYBX)
{
    YMemoryStream chunk;
    YXMLNode::SaveYBX(state, chunk, true);
    const Bytes bytes = ToBytes(chunk);
    // Fatal on purpose: the next two lines index the vector.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0xDA);
    // The length is given because the text begins with a zero, where a plain C string would end at
    // once. It counts 5 bytes of "\0YBXX", 13 of the name and the closing zero, 19 in all.
    EXPECT_TRUE(StartsWith(Inflate(bytes), std::string("\0YBXXCorvaleReverb\0", 19)));

    YXMLNode loaded;
    Prefill(loaded);
    LoadBytes(loaded, bytes);
    // The binary form keeps the types: saving again gives the same bytes.
    YMemoryStream again;
    YXMLNode::SaveYBX(loaded, again, true);
    // Stricter than the Describe check below, which flattens types to text: an Int32 read back as
    // a String would pass there but change the bytes here.
    EXPECT_EQ(ToBytes(again), bytes);
    EXPECT_EQ(Describe(loaded), Describe(state));
}

TEST_F(YDocumentTest, DisableYBXSavesXMLText)
{
    // With the switch on, SaveYBX writes XML text instead, and its last argument still decides
    // whether that text is compressed.
    SetYBXDisabled(true);
    YMemoryStream chunk;
    YXMLNode::SaveYBX(state, chunk, true);
    const Bytes bytes = ToBytes(chunk);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_TRUE(StartsWith(Inflate(bytes), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CorvaleReverb "));

    YMemoryStream text;
    YXMLNode::SaveYBX(state, text, false);
    EXPECT_TRUE(StartsWith(ToBytes(text), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CorvaleReverb "));

    // Reading does not depend on the setting.
    SetYBXDisabled(false);
    YXMLNode loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(Describe(loaded), Describe(state));
    // XML carries no types, so the version saved as an Int32 comes back as a String. Code that
    // reads settings has to convert instead of relying on the type.
    EXPECT_EQ(loaded.GetRequiredAttribute("version").GetType(), YVariantType::String);
}

TEST_F(YDocumentTest, AllFiveFormsLoadWithoutBeingTold)
{
    struct Form
    {
        const char* label;
        std::function<Bytes(const YXMLNode&)> save;
    };
    // Returns a saver for one pair of flags. The flags are captured by value because the returned
    // lambda outlives this call's parameters.
    const auto viaStream = [](bool disableYBX, bool compress) {
        return [=](const YXMLNode& root) {
            SetYBXDisabled(disableYBX);
            YMemoryStream memory;
            YXMLNode::SaveYBX(root, memory, compress);
            // Switched off again before the bytes are returned, so the load that follows runs with
            // the default setting and must find the form from the bytes alone.
            SetYBXDisabled(false);
            return ToBytes(memory);
        };
    };
    const Form forms[] = {
        {"plain YBX", viaStream(false, false)},
        {"zlib YBX", viaStream(false, true)},
        {"plain XML", viaStream(true, false)},
        {"zlib XML", viaStream(true, true)},
        {"compact XML", [](const YXMLNode& root) {
             YMemoryStream memory;
             WriteXML(root, memory, false, true);
             return ToBytes(memory);
         }},
        {"$ text", [](const YXMLNode& root) { return ToBytes(Narrow(YXMLNode::SaveToText(root))); }},
        {"$ text of XML", [](const YXMLNode& root) {
             // SaveToText follows the switch too, so this row puts XML inside the base64 line
             // instead of YBX.
             SetYBXDisabled(true);
             const YString text = YXMLNode::SaveToText(root);
             SetYBXDisabled(false);
             return ToBytes(Narrow(text));
         }},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.label);
        YXMLNode loaded;
        // Loading over existing content shows that a load replaces the tree and does not add to
        // it.
        Prefill(loaded);
        LoadBytes(loaded, form.save(state));
        EXPECT_EQ(Describe(loaded), Describe(state));
    }
}

// Loaded as a whole stream, a document must take every byte: bytes after it (after the tree inside
// compressed data, after the compressed data, anything but white space after XML text or a "$"
// line) make the bytes of no known form, and the target stays as it was. Without the flag the
// same bytes load.
TEST_F(YDocumentTest, AWholeStreamLoadRefusesBytesAfterTheDocument)
{
    const auto saved = [&](bool disableYBX, bool compress) {
        SetYBXDisabled(disableYBX);
        YMemoryStream memory;
        YXMLNode::SaveYBX(state, memory, compress);
        SetYBXDisabled(false);
        return ToBytes(memory);
    };
    // Compresses content that is already damaged, so the zlib data itself is complete and the
    // surplus bytes only appear after inflating. The stream is finished before the memory is
    // copied.
    const auto deflated = [](Bytes content) {
        YMemoryStream memory;
        YZlibStream zlib;
        zlib.Init(&memory, true, 100);
        zlib.Write(content.data(), int64_t(content.size()));
        zlib.Finish();
        zlib.Terminate();
        return ToBytes(memory);
    };
    // Takes the bytes by value, so the base documents stay unchanged and can serve several rows.
    const auto appended = [](Bytes bytes, const std::string& tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const Bytes plainYBX = saved(false, false);
    const Bytes plainXML = saved(true, false);
    const Bytes dollar = ToBytes(Narrow(YXMLNode::SaveToText(state)));
    struct Case
    {
        const char* label;
        Bytes bytes;
        bool whole; // loads as a whole stream
        const char* message = kUnknownForm; // the refusal's otherwise
    };
    // White space is accepted only after the text forms. A single zero after compressed data is
    // refused like any other byte, so padding is not allowed there; its tail is built by count, as
    // the literal "\0" would convert to an empty string.
    const Case cases[] = {
        {"zlib YBX", saved(false, true), true},
        {"plain XML with white space after it", appended(plainXML, "\n \r\n\t"), true},
        {"$ text with a line feed", appended(dollar, "\n"), true},
        {"zlib YBX and a byte", appended(saved(false, true), "x"), false},
        {"zlib YBX and a zero", appended(saved(false, true), std::string(1, '\0')), false},
        {"zlib of YBX with bytes after the tree", deflated(appended(plainYBX, "tail")), false},
        {"plain YBX and a byte", appended(plainYBX, "x"), false},
        {"plain XML and text", appended(plainXML, "tail"), false},
        {"plain XML and a second root", appended(plainXML, "<x/>"), false},
        {"zlib XML and a byte", appended(saved(true, true), "x"), false},
        {"$ text and a second line", appended(dollar, "\n$AAAA"), false,
         "Invalid file contents. Data follows the document's end."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        YXMLNode loaded;
        // Each row, refused ones included, must load without the flag. This proves that the
        // refusal below comes from the tail and not from a damaged document.
        LoadBytes(loaded, c.bytes);
        EXPECT_EQ(Describe(loaded), Describe(state));

        YXMLNode whole;
        Prefill(whole);
        const std::string before = Describe(whole);
        YMemoryStream memory;
        memory.AttachBuffer(static_cast<const void*>(c.bytes.data()), static_cast<int64_t>(c.bytes.size()));
        if (c.whole)
        {
            YXMLNode::LoadFromStream(whole, memory, true);
            EXPECT_EQ(Describe(whole), Describe(state));
        }
        else
        {
            ExpectYException([&] { YXMLNode::LoadFromStream(whole, memory, true); }, c.message, kErrorStream);
            EXPECT_EQ(Describe(whole), before);
        }
    }
}

TEST_F(YDocumentTest, TextFormIsOneLineOfDollarBase64)
{
    const std::string text = Narrow(YXMLNode::SaveToText(state));
    ASSERT_GT(text.size(), 1u);
    EXPECT_EQ(text[0], '$');
    // The search starts after the "$". The accepted set has "-" but no "/", so it is not the
    // standard base64 alphabet, and it has no line feed, which is what makes the text a single
    // line.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-=", 1),
              std::string::npos);

    // A "$" text whose decoded bytes are a "$" text again.
    const Bytes inner = ToBytes(text);
    YMemoryStream innerStream;
    innerStream.AttachBuffer(static_cast<const void*>(inner.data()), static_cast<int64_t>(inner.size()));
    const std::string outer = Narrow(EncodeStreamBase64(innerStream, true, true));
    YXMLNode loaded;
    // The line feed ends the outer line. Decoding it gives another "$" line, which must be decoded
    // in turn before the document appears.
    LoadBytes(loaded, ToBytes(outer + "\n"));
    EXPECT_EQ(Describe(loaded), Describe(state));
}

TEST_F(YDocumentTest, LoadingStartsAtTheStreamPosition)
{
    for (const bool disableYBX : {false, true})
    {
        SCOPED_TRACE(disableYBX ? "XML" : "YBX");
        SetYBXDisabled(disableYBX);
        YMemoryStream memory;
        memory.Write("HEADER", 6);
        YXMLNode::SaveYBX(state, memory, false);
        SetYBXDisabled(false);
        // The document begins at offset 6, just after the header. A load that went back to offset
        // 0 would meet "HEADER", which is no document form.
        memory.Seek(6, YStream::kSeekFromStart);
        YXMLNode loaded;
        YXMLNode::LoadFromStream(loaded, memory);
        EXPECT_EQ(Describe(loaded), Describe(state));
    }
}

TEST_F(YDocumentTest, BadBytesRaiseAndLeaveTheRootAlone)
{
    YMemoryStream packed;
    YXMLNode::SaveYBX(state, packed, true);
    const Bytes zlibYBX = ToBytes(packed);
    YMemoryStream plain;
    YXMLNode::SaveYBX(state, plain, false);
    const Bytes plainYBX = ToBytes(plain);

    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message;
        int32_t code;
    };
    // A lone "$" has no line to read, while "$" and a line feed hold an empty line that decodes to
    // no bytes and so fails like empty input. The base64 row decodes to "hello world" and is then
    // refused like that plain text. The plain YBX row lacks just its last byte.
    const Case cases[] = {
        {"empty", {}, "Could not read the required data from stream.", 256},
        {"plain text", ToBytes("hello world"), kUnknownForm, 256},
        {"truncated zlib YBX", Bytes(zlibYBX.begin(), zlibYBX.begin() + zlibYBX.size() / 2), kUnknownForm, 256},
        {"truncated plain YBX", Bytes(plainYBX.begin(), plainYBX.end() - 1), kUnknownForm, 256},
        {"unclosed XML", ToBytes("<?xml version=\"1.0\"?>\n<root a=\"1\">\n<child>"), kUnknownForm, 256},
        {"garbage", {0x78, 0xDA, 0xFF, 0x00, 0x13, 0x37}, kUnknownForm, 256},
        {"dollar alone", ToBytes("$"), "Could not load a line from stream.", 256},
        {"dollar of nothing", ToBytes("$\n"), "Could not read the required data from stream.", 256},
        {"dollar of text", ToBytes("$aGVsbG8gd29ybGQ=\n"), kUnknownForm, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        YXMLNode target;
        Prefill(target);
        const std::string before = Describe(target);
        ExpectYException([&] { LoadBytes(target, c.bytes); }, c.message, c.code);
        EXPECT_EQ(Describe(target), before);
    }
}

TEST_F(YDocumentTest, EveryTruncatedChunkRaisesAndChangesNothing)
{
    YXMLNode small("R");
    small.SetAttribute("a", YVariant(int32_t(1)));
    small.AddSubItem("c")->SetValue(YVariant("text"));
    YMemoryStream packed;
    YXMLNode::SaveYBX(small, packed, true);
    const Bytes bytes = ToBytes(packed);
    // Starts at length 0 and ends one byte short of the full chunk. The last cuts take away only
    // part of the zlib checksum, and even then the load must fail. Messages differ between empty
    // and cut input, so just the exception type is checked.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        // A new target for each length, so damage from one failed load cannot hide in the next.
        YXMLNode target;
        Prefill(target);
        EXPECT_THROW(LoadBytes(target, Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length))),
                     YException);
        EXPECT_EQ(Narrow(target.GetName()), "previous");
        EXPECT_EQ(target.GetSubItemCount(), 1);
    }
}

TEST_F(YDocumentTest, ExpandingBeyondTheSizeLimitIsInvalidContents)
{
    // A plain YBX document with a buffer value a little over the limit, compressed: a few hundred
    // kilobytes that would expand to more than 256 MiB. The root is named "<" so that the XML
    // attempts stop at once (text before the first tag) and the test stays quick.
    YMemoryStream compressed;
    {
        // The inner block destroys the compressor before its output is read; the memory stream is
        // declared outside because it must live longer.
        YZlibStream zlib;
        zlib.Init(&compressed, true, 20);
        const int64_t size = kMaxDocumentBytes + 1;
        // Header, root name with its closing zero, then a value record. The letter B announces a
        // buffer whose size takes eight bytes, which the next write supplies.
        const uint8_t head[] = {0, 'Y', 'B', 'X', 'X', '<', 0, 'V', 'B'};
        zlib.Write(head, sizeof(head));
        zlib.Write(&size, sizeof(size));
        const std::vector<uint8_t> zeros(1 << 20, 0);
        // The last piece is trimmed to what is left: 256 MiB + 1 bytes take 256 full pieces of 1
        // MiB and one final byte.
        for (int64_t done = 0; done < size; done += static_cast<int64_t>(zeros.size()))
            zlib.Write(zeros.data(), std::min<int64_t>(static_cast<int64_t>(zeros.size()), size - done));
        zlib.Write("~", 1);
        zlib.Finish();
    }
    YXMLNode target;
    Prefill(target);
    // Writing left the position at the end, so without the seek the load would find no data and
    // fail with another message.
    compressed.Seek(0, YStream::kSeekFromStart);
    ExpectYException([&] { YXMLNode::LoadFromStream(target, compressed); },
                     "Invalid file contents. The document is larger than 256 MiB.", 256);
    EXPECT_EQ(Narrow(target.GetName()), "previous");
}

TEST_F(YDocumentTest, LoadYBXCompressedTakesBothBinaryForms)
{
    // Despite its name the method also takes uncompressed YBX. XML text is refused below with a
    // message and code of its own, unlike in LoadFromStream.
    for (const bool compress : {true, false})
    {
        YMemoryStream memory;
        YXMLNode::SaveYBX(state, memory, compress);
        memory.Seek(0, YStream::kSeekFromStart);
        YXMLNode loaded;
        YXMLNode::LoadYBXCompressed(loaded, memory);
        EXPECT_EQ(Describe(loaded), Describe(state));
    }
    YMemoryStream text;
    text.Write("<a/>", 4);
    text.Seek(0, YStream::kSeekFromStart);
    YXMLNode target("previous");
    ExpectYException([&] { YXMLNode::LoadYBXCompressed(target, text); }, "Not an YBX file.", 0);
    EXPECT_EQ(Narrow(target.GetName()), "previous");
}

// Adds a folder named after the process id, so test processes running at the same time do not
// share files.
class YDocumentFileTest : public YDocumentTest
{
protected:
    void SetUp() override
    {
        YDocumentTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("corvale-document-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    // Undoes SetUp in reverse: the folder goes first, then the base fixture resets the switch.
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        YDocumentTest::TearDown();
    }
    YString PathOf(const char* name) const { return YString((folder / name).string().c_str()); }
    // A file that cannot be opened gives an empty vector, not an error, since the iterators meet
    // the end at once.
    Bytes ReadFile(const char* name) const
    {
        std::ifstream file(folder / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
};

TEST_F(YDocumentFileTest, EveryFileFormLoads)
{
    YXMLNode::SaveToFile(state, PathOf("zlib.ybx"), true);
    YXMLNode::SaveToFile(state, PathOf("plain.ybx"), false);
    YXMLNode::SaveToFileDirect(state, PathOf("plain.xml"), false);
    YXMLNode::SaveToFileDirect(state, PathOf("zlib.xml"), true);
    // SaveToFile follows the switch, and its XML must match byte for byte what SaveToFileDirect
    // wrote with the switch off.
    SetYBXDisabled(true);
    YXMLNode::SaveToFile(state, PathOf("disabled.xml"), false);
    SetYBXDisabled(false);

    EXPECT_EQ(ReadFile("zlib.ybx")[0], 0x78);
    EXPECT_TRUE(StartsWith(ReadFile("plain.ybx"), std::string("\0YBX", 4)));
    EXPECT_TRUE(StartsWith(ReadFile("plain.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CorvaleReverb "));
    EXPECT_EQ(ReadFile("disabled.xml"), ReadFile("plain.xml"));
    for (const char* name : {"zlib.ybx", "plain.ybx", "plain.xml", "zlib.xml", "disabled.xml"})
    {
        SCOPED_TRACE(name);
        YXMLNode loaded;
        YXMLNode::LoadFromFile(loaded, PathOf(name));
        EXPECT_EQ(Describe(loaded), Describe(state));
    }
}

TEST_F(YDocumentFileTest, AFailedSaveKeepsTheOldFile)
{
    YXMLNode::SaveToFile(state, PathOf("state.ybx"), true);
    const Bytes before = ReadFile("state.ybx");

    YXMLNode tooDeep("deep");
    YXMLNode* element = &tooDeep;
    // Moves one level down on each pass, so with the root the tree is one level deeper than
    // kMaxXMLNestingDepth and saving must raise.
    for (int32_t i = 0; i < kMaxXMLNestingDepth; ++i)
        element = element->AddSubItem("e");
    ExpectYException([&] { YXMLNode::SaveToFile(tooDeep, PathOf("state.ybx"), true); },
                     "Invalid file contents. Elements are nested too deeply.", 256);
    // Holds only if a failing save leaves the target file untouched until the new content is
    // complete. Opening it for writing first would already have emptied it.
    EXPECT_EQ(ReadFile("state.ybx"), before);

    YXMLNode loaded;
    EXPECT_THROW(YXMLNode::LoadFromFile(loaded, PathOf("missing.ybx")), YException);
}

} // namespace

} // namespace document_test
