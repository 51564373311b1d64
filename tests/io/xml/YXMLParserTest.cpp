#include "io/xml/YXMLParser.h"

#include "core/memory/YBlockPool.h"
#include "core/YException.h"
#include "io/streams/YCodec.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace xml_parser_test
{
namespace
{

using test::ExpectYException;

// Writes every event into one text: "<name a=v>" for a start, "</name>" for an end (with the
// attributes an end event carried), "[text]" for character data.
class EventRecorder final : public YXMLParserHandler
{
public:
    bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) override
    {
        log += closing ? u"</" : u"<";
        log += name.ToU16String();
        for (const YXMLAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
            log += u" " + YString(a->GetName().GetName()).ToU16String() + u"=" +
                   a->GetValue().GetString().ToU16String();
        log += u">";
        return closing && !stopAfter.empty() && name.ToU16String() == stopAfter;
    }
    bool OnText(const YString& text) override
    {
        log += u"[" + text.ToU16String() + u"]";
        return false;
    }

    std::u16string log;
    std::u16string stopAfter;
};

std::u16string ParseInMemory(const char16_t* text, bool* result = nullptr)
{
    EventRecorder recorder;
    YXMLParser parser{YString(text)};
    const bool parsed = parser.Parse(recorder);
    if (result != nullptr)
        *result = parsed;
    return recorder.log;
}

std::u16string ParseFromStream(const std::string& bytes, bool* result = nullptr)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YStreamReadBuffer lines(&stream, &YCodec::Find(YString::Literal("utf-8")));
    EventRecorder recorder;
    YXMLParser parser(lines);
    const bool parsed = parser.Parse(recorder);
    if (result != nullptr)
        *result = parsed;
    return recorder.log;
}

int64_t OutstandingAttributes()
{
    return GetRecordPool<YXMLAttribute, kXMLAttributeChunkBytes>().GetOutstandingCount();
}

TEST(YXMLParserTest, TokenizesTagsAttributesAndText)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* events;
    };
    const Case cases[] = {
        {u"< a  x = \"1\"  y=2 >t</ a >", u"<a x=1 y=2>[t]</a>"},
        {u"<a b='x'/>", u"<a b='x'></a>"}, // apostrophes are part of a bare value
        {u"<a b=\"1\"c=\"2\"/>", u"<a b=1 c=2></a>"},
        {u"<a b=/>", u"<a b=>>"}, // a delimiter before a bare value is skipped, the token is ">"
        {u"x<>y<=z", u"[x][y][z]"},
        {u"<a v=\"l1\nl2\"/>", u"<a v=l1\nl2></a>"},
        {u"<a v=\"&lt;&amp;lt;&#10;\">&quot;x&quot;</a>", u"<a v=<&lt;\n>[\"x\"]</a>"},
        {u"<a>  x \n\t y  </a> <b/>", u"<a>[ x y ]</a>[ ]<b></b>"},
        {u"<a ?>", u"</a>"},
        {u"<?xml?><?xml version=\"1.0\"?><a/>", u"<a></a>"},
        {u"<p:a xmlns:p=\"u\">&#65;</p:a>", u"<p:a xmlns:p=u>[&#65;]</p:a>"},
        {u"<\u00e4 \u20ac=\"\u00fc\"/>", u"<\u00e4 \u20ac=\u00fc></\u00e4>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.in)));
        EXPECT_EQ(ParseInMemory(c.in), c.events);
    }
}

TEST(YXMLParserTest, SkipsCommentsDoctypeAndForeignSectionsAndReadsCDATA)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* events;
    };
    const Case cases[] = {
        {u"<a><![CDATA[  x   <b>  &amp; ]]></a>", u"<a>[x <b> &amp;]</a>"},
        {u"<a><![cdata[y]]>z</a>", u"<a>[y][z]</a>"},
        {u"<a><![INCLUDE[ <b/> ]]></a>", u"<a></a>"},
        {u"<a><!-- x -- y - <b> -->t</a>", u"<a>[t]</a>"},
        {u"<a><!--x-->t</a>", u"<a>[t]</a>"},
        {u"<!DOCTYPE a [<!ENTITY e \"v\">]><a/>", u"[]>]<a></a>"},
        {u"<a><!-- unterminated at the end", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.in)));
        if (c.events != nullptr)
        {
            EXPECT_EQ(ParseInMemory(c.in), c.events);
        }
        else
        {
            ExpectYException([&] { ParseInMemory(c.in); },
                             "Invalid file contents. No ending delimiter found.", 256);
        }
    }
    // A construct with nothing at all after its opening characters ends silently.
    for (const char16_t* in : {u"<a><!", u"<a><!-", u"<a><![", u"<a><![CDATA["})
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(in)));
        EXPECT_EQ(ParseInMemory(in), u"<a>");
    }
}

TEST(YXMLParserTest, ReadsLinesFromAStream)
{
    // A quoted value spanning lines is joined with nothing for the line end; a line end is white
    // space everywhere else, also inside a tag.
    EXPECT_EQ(ParseFromStream("<a\nb=\"1\n2\"\n>\r\n</a\n>"), u"<a b=12>[ ]</a>");
    EXPECT_EQ(ParseFromStream("<a>x\n  y\n</a>"), u"<a>[x y ]</a>");
    EXPECT_EQ(ParseFromStream("\xEF\xBB\xBF<a/>"), u"<a></a>");
    // Comments and CDATA sections running over several lines.
    EXPECT_EQ(ParseFromStream("<a><!-- one\ntwo\n-->t<![CDATA[p\nq]]></a>"), u"<a>[t][p q]</a>");
}

TEST(YXMLParserTest, EncodingDeclarationSwitchesTheCodecOfTheFollowingLines)
{
    const std::string latin2 = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a v=\"\xB1\">\xB1</a>";
    EXPECT_EQ(ParseFromStream(latin2), u"[ ]<a v=\u0105>[\u0105]</a>");
    // Without the declaration the byte is no UTF-8 and is dropped.
    EXPECT_EQ(ParseFromStream("<a v=\"\xB1\">x</a>"), u"<a v=>[x]</a>");
    ExpectYException([] { ParseFromStream("<?xml encoding=\"klingon\"?>\n<a/>"); },
                     "No codec found for encoding klingon.", 0);
}

TEST(YXMLParserTest, ReportsWhetherAnyMarkUpWasSeen)
{
    bool result = true;
    EXPECT_EQ(ParseInMemory(u"just text", &result), u"[just text]");
    EXPECT_FALSE(result);
    EXPECT_EQ(ParseInMemory(u"", &result), u"");
    EXPECT_FALSE(result);
    EXPECT_EQ(ParseFromStream("", &result), u"");
    EXPECT_FALSE(result);
    EXPECT_EQ(ParseInMemory(u"<!-- c -->", &result), u"");
    EXPECT_TRUE(result);
}

TEST(YXMLParserTest, MalformedTagsRaiseTheirDetail)
{
    struct Case
    {
        const char16_t* in;
        const char* message;
    };
    const Case cases[] = {
        {u"<", "Invalid file contents. No element name found. ' '"},
        {u"<a>x<", "Invalid file contents. No element name found. ' '"},
        {u"<a></a b=\"1\">", "Invalid file contents. Invalid closing element syntax. 'a'"},
        {u"</a", "Invalid file contents. Invalid closing element syntax. 'a'"},
        {u"<a ? x>", "Invalid file contents. Invalid special element sequence. ' '"},
        {u"<a ?/>", "Invalid file contents. Invalid special element sequence. '/'"},
        {u"<a b>", "Invalid file contents. Invalid character found where attribute was expected. '>'"},
        {u"<a b c=\"1\">",
         "Invalid file contents. Invalid character found where attribute was expected. ' '"},
        {u"<a b='x y'>", "Invalid file contents. Invalid character found where attribute was expected. '>'"},
        {u"<a b", "Invalid file contents. Invalid character found where attribute was expected. ' '"},
        {u"<a !>", "Invalid file contents. Special character found where attribute was expected. '!'"},
        {u"<a \"x\">", "Invalid file contents. Special character found where attribute was expected. '\"'"},
        {u"<a /x>", "Invalid file contents. Invalid element finishing sequence. ' '"},
        {u"<a /=>", "Invalid file contents. Invalid element finishing sequence. '='"},
        {u"<a b=\"x", "Invalid file contents. No ending delimiter found."},
        {u"<![CDATA[ x", "Invalid file contents. No ending delimiter found."},
        {u"<!DOCTYPE x", "Invalid file contents. No ending delimiter found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.in)));
        ExpectYException([&] { ParseInMemory(c.in); }, c.message, 256);
    }
}

TEST(YXMLParserTest, HandlerStopsTheParserAndRecordsReturnToThePool)
{
    const int64_t before = OutstandingAttributes();
    {
        EventRecorder recorder;
        recorder.stopAfter = u"a";
        YXMLParser parser{YString(u"<a x=\"1\" y=\"2\"><b z=\"3\"/></a><c broken")};
        EXPECT_TRUE(parser.Parse(recorder));
        EXPECT_EQ(recorder.log, u"<a x=1 y=2><b z=3></b></a>");
    }
    EXPECT_EQ(OutstandingAttributes(), before);
    ExpectYException([] { ParseInMemory(u"<a x=\"1\" y=\"2\" z>"); },
                     "Invalid file contents. Invalid character found where attribute was expected. '>'", 256);
    EXPECT_EQ(OutstandingAttributes(), before);

    // A handler may keep the records it is given.
    class Taker final : public YXMLParserHandler
    {
    public:
        bool OnElement(const YString&, YXMLAttributeList& attributes, bool) override
        {
            kept.TakeAll(attributes);
            return false;
        }
        bool OnText(const YString&) override { return false; }
        YXMLAttributeList kept;
    };
    {
        Taker taker;
        YXMLParser parser{YString(u"<a x=\"1\"/><b y=\"2\" z=\"3\">")};
        EXPECT_TRUE(parser.Parse(taker));
        EXPECT_EQ(taker.kept.GetCount(), 3);
        EXPECT_EQ(OutstandingAttributes(), before + 3);
    }
    EXPECT_EQ(OutstandingAttributes(), before);
}

TEST(YXMLParserTest, TruncatedInputNeverReadsPastTheEnd)
{
    const std::string document = "<?xml version=\"1.0\"?>\n<!-- c --><r a=\"1\" b=x>t<![CDATA[d]]><e/>"
                                 "<!DOCTYPE q><f g=\"&lt;\">&amp;</f></r>";
    for (size_t cut = 0; cut <= document.size(); ++cut)
    {
        const std::string part = document.substr(0, cut);
        SCOPED_TRACE(part);
        try
        {
            ParseFromStream(part);
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetCode(), 256);
        }
        std::u16string wide(part.begin(), part.end());
        try
        {
            ParseInMemory(wide.c_str());
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetCode(), 256);
        }
    }
}

} // namespace
} // namespace xml_parser_test
} // namespace corvale
