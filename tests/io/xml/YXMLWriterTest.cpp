/*
 * WriteXML's output is checked byte for byte in the indented and compact layouts, and then by
 * loading it again with the reader. Write returns the produced bytes, Inflate unpacks the
 * compressed form, and Dump renders values as text so that a typed tree can be compared with its
 * reloaded copy. Chain builds the deep trees for the indent and nesting limits. The remaining
 * tests expect exceptions for bad names, excess depth and a failing stream.
 */
#include "io/xml/YXMLWriter.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace xml_writer_test
{
namespace
{

using test::ExpectYException;

// Ends with its own line feed, so an expected text continues directly with the root element.
const std::string kDeclarationLine = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The length is passed explicitly because compressed output can contain zero bytes, which would
// end a C string early.
std::string Write(const YXMLNode& root, bool compress, bool compact)
{
    YMemoryStream stream;
    WriteXML(root, stream, compress, compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()),
                       static_cast<size_t>(stream.GetSize()));
}

// Passing false to Init makes the zlib stream read from source. Blocks of up to 256 bytes are
// appended until Read returns 0 or less. The source is declared first so that it is destroyed
// after the zlib stream that uses it.
std::string Inflate(const std::string& bytes)
{
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YZlibStream zlib;
    zlib.Init(&source, false, 0);
    std::string text;
    char block[256];
    for (int64_t n; (n = zlib.Read(block, sizeof(block))) > 0;)
        text.append(block, static_cast<size_t>(n));
    return text;
}

// The tree as one text, every value as the reader gives it back (text).
std::u16string Dump(const YXMLNode& element)
{
    // Brackets, quotes and parentheses are written even when empty: a bare e becomes e[]""(). The
    // integer 5 and the text "5" dump alike, which the round trip relies on, since loaded values
    // are text.
    std::u16string text = element.GetName().ToU16String() + u"[";
    for (const YXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        text += YString(a->GetName().GetName()).ToU16String() + u"=" +
                a->GetValue().GetString().ToU16String() + u";";
    text += u"]\"" + element.GetValue().GetString().ToU16String() + u"\"(";
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        text += Dump(*child);
    return text + u")";
}

// The level count includes the root, so Chain(root, 1) adds nothing and returns the root, and
// Chain(root, 40) adds 39 elements. The result is the deepest element.
YXMLNode* Chain(YXMLNode& root, int levels)
{
    YXMLNode* element = &root;
    for (int i = 1; i < levels; ++i)
        element = element->AddSubItem(YTextRef("e"));
    return element;
}

TEST(YXMLWriterTest, IndentedLayout)
{
    YXMLNode root(YTextRef("root"));
    // With neither value nor children the element closes itself.
    EXPECT_EQ(Write(root, false, false), kDeclarationLine + "<root/>\n");

    root.SetAttribute("a", YVariant("x<y"));
    root.SetAttribute("b", YVariant(2));
    root.SetValue(YVariant("top"));
    // A numeric 0 still counts as a value and gets its own line; treating it as empty would give a
    // self-closed element.
    root.AddSubItem(YTextRef("zero"))->SetValue(YVariant(0));
    YXMLNode* child = root.AddSubItem(YTextRef("child"));
    // Floats are written with six decimals, so 1.5f becomes 1.500000.
    child->AddSubItem(YTextRef("leaf"))->SetAttribute("f", YVariant(1.5f));
    EXPECT_EQ(Write(root, false, false), kDeclarationLine + "<root a=\"x&lt;y\" b=\"2\">\n"
                                                            "\ttop\n"
                                                            "\t<zero>\n"
                                                            "\t\t0\n"
                                                            "\t</zero>\n"
                                                            "\t<child>\n"
                                                            "\t\t<leaf f=\"1.500000\"/>\n"
                                                            "\t</child>\n"
                                                            "</root>\n");
}

TEST(YXMLWriterTest, IndentedValuesBreakAtTheFirstBlankAfterSixtyCharacters)
{
    // Blanks only before index 60 and after index 130.
    std::string value = "aaaa bbbb " + std::string(120, 'c') + " dddd eeee";
    // Ten characters plus 120 c's put the first blank beyond sixty at index 130. The line break
    // replaces that blank, so the second line starts at 131. The blank at 135 stays, as the new
    // line is only four characters long there.
    value.resize(150, 'f');
    YXMLNode root(YTextRef("v"));
    root.SetValue(YVariant(value.c_str()));
    EXPECT_EQ(Write(root, false, false),
              kDeclarationLine + "<v>\n\t" + value.substr(0, 130) + "\n\t" + value.substr(131) + "\n</v>\n");

    // Without a blank there is no place to break, and the word stays on one line although it
    // exceeds sixty characters.
    const std::string word(100, 'w');
    root.SetValue(YVariant(word.c_str()));
    EXPECT_EQ(Write(root, false, false), kDeclarationLine + "<v>\n\t" + word + "\n</v>\n");
}

TEST(YXMLWriterTest, IndentStopsAtThirtyTwoTabs)
{
    YXMLNode root(YTextRef("e"));
    // Uncapped, the fortieth element would be indented by 39 tabs. With the cap it gets 32 and its
    // value one more, so 33 is the longest run and 34 must not occur.
    Chain(root, 40)->SetValue(YVariant("deep"));
    const std::string text = Write(root, false, false);
    EXPECT_NE(text.find(std::string(32, '\t') + "<e>\n" + std::string(33, '\t') + "deep\n"),
              std::string::npos);
    EXPECT_EQ(text.find(std::string(34, '\t')), std::string::npos);
}

TEST(YXMLWriterTest, CompactLayoutAndCompressedForm)
{
    YXMLNode root(YTextRef("r"));
    root.SetAttribute("n", YVariant("1"));
    root.SetValue(YVariant("v"));
    root.AddSubItem(YTextRef("a"));
    YXMLNode* b = root.AddSubItem(YTextRef("b"));
    b->AddSubItem(YTextRef("c"))->SetValue(YVariant("x"));
    b->AddSubItem(YTextRef("d"));
    // A line feed follows the root and its direct children, while c and d inside b run on without
    // one.
    const std::string compact = kDeclarationLine + "<r n=\"1\">v<a/>\n<b><c>x</c><d/></b>\n</r>\n";
    EXPECT_EQ(Write(root, false, true), compact);
    // Compressed output uses the compact layout even when compact is false, so both calls inflate
    // to the same text.
    EXPECT_EQ(Inflate(Write(root, true, false)), compact);
    EXPECT_EQ(Inflate(Write(root, true, true)), compact);
}

TEST(YXMLWriterTest, BothLayoutsRoundTrip)
{
    YXMLNode root(YTextRef(u"Pr\u00e9set"));
    // Covers Latin, euro and a character outside the 16-bit range, plus the markup characters and
    // both kinds of quote, which must not end the attribute early.
    root.SetAttribute("name", YVariant(u"Hall \u00e4\u20ac\U0001F3B5 <big> & \"wide\" 'room'"));
    root.SetAttribute("lines", YVariant("one\ntwo\tthree"));
    root.SetAttribute("empty", YVariant(""));
    root.SetAttribute("int64", YVariant(int64_t(-1234567890123)));
    root.SetAttribute("double", YVariant(0.1));
    YXMLNode* parameters = root.AddSubItem(YTextRef("Parameters"));
    for (int i = 0; i < 5; ++i)
    {
        YXMLNode* parameter = parameters->AddSubItem(YTextRef("P"));
        parameter->SetAttribute("id", YVariant(i));
        parameter->SetValue(YVariant(i * 0.25f));
    }
    // Includes 0 and values above 127, which could not stand in the UTF-8 text as raw bytes.
    const uint8_t bytes[] = {0, 1, 2, 250, 255};
    root.AddSubItem(YTextRef("Data"))->SetValueData(bytes, sizeof(bytes), false);
    // The first blank is at index 200, so the indented layout breaks the line there. The reader
    // has to turn that break and its indent back into a single blank.
    root.AddSubItem(YTextRef("Text"))
        ->SetValue(YVariant(std::string(200, 'x').append(" & < > more words").c_str()));
    root.AddSubItem(YTextRef("Empty"));

    for (const bool compress : {false, true})
    {
        for (const bool compact : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "compress " << compress << " compact " << compact);
            const std::string text = Write(root, compress, compact);
            // These searches need readable text, so they are skipped for compressed bytes.
            if (!compress)
            {
                EXPECT_EQ(text.rfind(kDeclarationLine, 0), 0u);
                EXPECT_EQ(text.find('\r'), std::string::npos);
                EXPECT_NE(text.find("Pr\xC3\xA9set"), std::string::npos);
            }
            YMemoryStream stream;
            stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
            YXMLNode loaded;
            // The same call loads all four variants because it accepts zlib and plain input.
            LoadXMLCompressed(loaded, stream);
            EXPECT_EQ(Dump(loaded), Dump(root));
        }
    }
}

TEST(YXMLWriterTest, RefusesTreesThatCouldNotBeReadBack)
{
    struct Case
    {
        const char* elementName;
        const char* attributeName;
        const char* message;
        int32_t code;
    };
    const Case cases[] = {
        {"", nullptr, "XML entity cannot have empty name.", 0},
        {"child", "", "XML entity cannot have empty name.", 0},
        {"two words", nullptr, "Invalid XML name. 'two words'", 0},
        {"a/b", nullptr, "Invalid XML name. 'a/b'", 0},
        {"?pi", nullptr, "Invalid XML name. '?pi'", 0},
        {"child", "a=b", "Invalid XML name. 'a=b'", 0},
        {"child", "?", "Invalid XML name. '?'", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elementName);
        YXMLNode root(YTextRef("root"));
        YXMLNode* child = root.AddSubItem(YTextRef(c.elementName));
        // A null attribute name means the row tests the element name, while an empty string does
        // add an attribute, with an empty name.
        if (c.attributeName != nullptr)
            child->SetAttribute(YHashedName(YString(c.attributeName)), YVariant(1));
        for (const bool compress : {false, true})
        {
            for (const bool compact : {false, true})
                ExpectYException([&] { Write(root, compress, compact); }, c.message, c.code);
        }
    }
}

TEST(YXMLWriterTest, NestingIsBounded)
{
    YXMLNode root(YTextRef("e"));
    YXMLNode* deepest = Chain(root, kMaxXMLNestingDepth);
    for (const bool compact : {false, true})
    {
        const std::string text = Write(root, false, compact);
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
        YXMLNode loaded;
        ParseXML(loaded, stream);
        EXPECT_EQ(Dump(loaded), Dump(root));
    }
    // One element more than the tree that just passed puts the depth at the limit plus one.
    deepest->AddSubItem(YTextRef("e"));
    for (const bool compact : {false, true})
        ExpectYException([&] { Write(root, false, compact); },
                         "Invalid file contents. Elements are nested too deeply.", 256);
}

TEST(YXMLWriterTest, StreamErrorsPassToTheCaller)
{
    class FailingStream final : public YStream
    {
    public:
        // Message and code must arrive unchanged, so an error that was wrapped or replaced on the
        // way would fail the test.
        void Write(const void*, int64_t) override { throw YException(YString::Literal("Disk full."), 256); }
    };
    YXMLNode root(YTextRef("r"));
    FailingStream stream;
    // With compression on, the exception also has to travel through the zlib layer between the
    // writer and this stream.
    for (const bool compress : {false, true})
        ExpectYException([&] { WriteXML(root, stream, compress); }, "Disk full.", 256);
}

} // namespace
} // namespace xml_writer_test
} // namespace corvale
