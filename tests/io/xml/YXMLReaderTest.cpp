/*
 * Byte strings go through ParseXML or LoadXMLCompressed, and the resulting trees are compared as
 * text. Parse wraps the bytes in a stream, Load parses into a fresh node, and Dump flattens the
 * tree, so one string comparison covers names, attributes, values and child order. The failure
 * tests begin with a root that already has content and dump it afterwards, which exposes a
 * half-built tree. Compress supplies zlib input for the loader that accepts both forms.
 */
#include "io/xml/YXMLReader.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace xml_reader_test
{
namespace
{

using test::ExpectYException;

// The tree as one text: name, attributes in brackets, the value in quotes, children in parentheses.
std::u16string Dump(const YXMLNode& element)
{
    std::u16string text = element.GetName().ToU16String();
    if (element.GetAttributeCount() > 0)
    {
        text += u"[";
        for (const YXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        {
            text += YString(a->GetName().GetName()).ToU16String() + u"=" +
                    a->GetValue().GetString().ToU16String();
            if (a->GetNext() != nullptr)
                text += u",";
        }
        text += u"]";
    }
    // An empty value leaves no trace in the dump, so an element holding just blanks reads the same
    // as one with no text.
    if (!element.GetValue().IsEmpty())
        text += u"\"" + element.GetValue().GetString().ToU16String() + u"\"";
    if (element.GetSubItemCount() > 0)
    {
        text += u"(";
        for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
            text += Dump(*child) + (child->GetNext() != nullptr ? u" " : u"");
        text += u")";
    }
    return text;
}

// The stream ends with this call, so bytes outlives it however AttachBuffer treats the pointer.
void Parse(YXMLNode& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    ParseXML(root, stream);
}

std::u16string Load(const std::string& bytes)
{
    YXMLNode root;
    Parse(root, bytes);
    return Dump(root);
}

// Finish and Terminate come before the buffer is read, because deflate may hold back output until
// it is finished. The inner block destroys the zlib stream while memory, its target, still exists.
std::string Compress(const std::string& text)
{
    YMemoryStream memory;
    {
        YZlibStream zlib;
        zlib.Init(&memory, true, 100);
        zlib.Write(text.data(), static_cast<int64_t>(text.size()));
        zlib.Finish();
        zlib.Terminate();
    }
    return std::string(reinterpret_cast<const char*>(memory.GetData()),
                       static_cast<size_t>(memory.GetSize()));
}

// The outermost element counts as a level: Nested(2) is one e element inside another.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<e>";
    for (int i = 0; i < levels; ++i)
        text += "</e>";
    return text;
}

TEST(YXMLReaderTest, BuildsTheTreeUnderTheDocumentRules)
{
    struct Case
    {
        const char* in;
        const char16_t* tree;
    };
    // The accented name is closed by a plain CAFE, so the match ignores accents as well as case,
    // and the opening spelling is kept. Attribute names do not fold: x and X stay two attributes.
    // Whatever follows the closed root is ignored, even broken markup.
    const Case cases[] = {
        // Text pieces of an element are joined by one space, whatever children stand between.
        {"<r>one <e/> two\n<c>in</c></r>", u"r\"one two\"(e c\"in\")"},
        {"<Root><Child></CHILD></root>", u"Root(Child)"},
        {"<caf\xC3\xA9></CAFE>", u"caf\u00e9"},
        {"<r/>garbage <<< &&& </x> <y", u"r"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n  <!DOCTYPE r>\n<r/>", u"r"},
        {"<a x=\"1\" X=\"2\" y=\"3\"/>", u"a[x=1,X=2,y=3]"},
        // The codec drops carriage returns; referenced line feeds stay unless trimmed at an end.
        {"<a v=\"x&#10;y\r\">&#10;p&#10;q&#10;</a>", u"a[v=x\ny]\"p\nq\""},
        {"<a><![CDATA[ <raw> ]]> and <b/>more</a>", u"a\"<raw> and more\"(b)"},
        {"<a>   </a>", u"a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Load(c.in), c.tree);
    }
}

TEST(YXMLReaderTest, RejectedInputLeavesTheTreeAsItWas)
{
    struct Case
    {
        // A std::string, unlike the pointer in the previous test, because Nested returns a
        // temporary that the table has to keep alive.
        std::string in;
        const char* message;
        int32_t code;
    };
    // The stray text quoted in the message is cut after 32 characters, so it ends in the blank
    // behind "text". The nested row is one level past the limit.
    const Case cases[] = {
        {"", "Error parsing a XML file.", 0},
        {"  \n\t ", "Error parsing a XML file.", 0},
        {"<?xml version=\"1.0\"?>\n<!-- c -->", "The XML does not contain any elements.", 0},
        {"</a>", "Invalid file contents. Invalid closing element name.", 256},
        {"<a><b></a>", "Invalid file contents. Invalid closing element name.", 256},
        {"hello world this is a long text before <a/>",
         "Text outside of any element. 'hello world this is a long text '", 0},
        {"<a><b>text</b>", "Invalid file contents. The XML text ends inside an element.", 256},
        {"<a>", "Invalid file contents. The XML text ends inside an element.", 256},
        {"<a b=\"1>", "Invalid file contents. No ending delimiter found.", 256},
        {Nested(kMaxXMLNestingDepth + 1), "Invalid file contents. Elements are nested too deeply.", 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        // Name, attribute, child and child value are all filled in, so clearing or replacing one
        // of them before the error changes the dump.
        YXMLNode root(YTextRef("old"));
        root.SetAttribute("keep", YVariant(1));
        root.AddSubItem(YTextRef("child"))->SetValue(YVariant("v"));
        ExpectYException([&] { Parse(root, c.in); }, c.message, c.code);
        EXPECT_EQ(Dump(root), u"old[keep=1](child\"v\")");
    }
}

TEST(YXMLReaderTest, NestingUpToTheLimitIsRead)
{
    YXMLNode root;
    Parse(root, Nested(kMaxXMLNestingDepth));
    int32_t depth = 0;
    // Steps below the root are counted, not elements, hence one less than the limit.
    for (const YXMLNode* element = &root; element->GetFirstSubItem() != nullptr;
         element = element->GetFirstSubItem())
        ++depth;
    EXPECT_EQ(depth, kMaxXMLNestingDepth - 1);
}

TEST(YXMLReaderTest, LoadXMLCompressedReadsZlibAndPlainTextFromThePosition)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\"><c>x</c></r>\n";
    for (const std::string& payload : {Compress(text), text})
    {
        // The payload begins at offset 6. A loader that went back to offset 0 for its second
        // attempt would meet HEADER as text outside an element and throw.
        const std::string bytes = "HEADER" + payload;
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        stream.Seek(6, YStream::kSeekFromStart);
        YXMLNode root;
        LoadXMLCompressed(root, stream);
        EXPECT_EQ(Dump(root), u"r[a=1](c\"x\")");
    }
    // When both attempts fail, the plain attempt's error is reported.
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>("hello"), 5);
    YXMLNode root(YTextRef("old"));
    ExpectYException([&] { LoadXMLCompressed(root, stream); }, "Text outside of any element. 'hello'", 0);
    EXPECT_EQ(Dump(root), u"old");
}

TEST(YXMLReaderTest, TruncationAtAnyByteFailsCleanlyOrLoadsTheWholeDocument)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"&lt;1&gt;\">\n\t<c x=\"2\">v&amp;w</c>\n"
        "\t<!-- note --><d><![CDATA[z]]></d>\n\t<e/>\n</r>\n";
    const std::u16string whole = u"r[a=<1>](c[x=2]\"v&w\" d\"z\" e)";
    const std::string compressed = Compress(text);
    for (const std::string* bytes : {&text, &compressed})
    {
        // Cuts run from the empty input to one byte short of the end. For the plain text that last
        // cut loses just the line feed behind the root, so it can still load.
        for (size_t cut = 0; cut < bytes->size(); ++cut)
        {
            SCOPED_TRACE(cut);
            const std::string part = bytes->substr(0, cut);
            YMemoryStream stream;
            stream.AttachBuffer(static_cast<const void*>(part.data()), static_cast<int64_t>(part.size()));
            YXMLNode root(YTextRef("old"));
            // Two outcomes pass: the whole tree, or a YException with the old tree intact. A
            // partial tree matches neither dump, and an exception of another type leaves the
            // handler and fails the test.
            try
            {
                LoadXMLCompressed(root, stream);
                EXPECT_EQ(Dump(root), whole);
            }
            catch (const YException&)
            {
                EXPECT_EQ(Dump(root), u"old");
            }
        }
    }
}

} // namespace
} // namespace xml_reader_test
} // namespace corvale
