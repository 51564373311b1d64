/*
 * Checks saving an XML node tree to a compact binary form and loading it back. Save and Load run
 * both directions through a memory stream, so the tests can compare exact bytes, round trips and
 * refused input. After a four-byte magic a document is a row of commands: X opens an element, A
 * adds an attribute, V sets the value, / closes a child and ~ ends the root. A load that fails has
 * to leave the target tree as it was.
 */
#include "io/xml/YXMLNode.h"

#include "core/YException.h"
#include "io/xml/YDocumentSettings.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"
#include "io/streams/YStreamWriteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace corvale;
using corvale::test::ExpectYException;

namespace ybx_test
{

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Adds no closing zero, unlike the names inside a document.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

const Bytes kMagic = {0, 'Y', 'B', 'X'};

using corvale::test::Narrow;

Bytes Save(const YXMLNode& root)
{
    YMemoryStream memory;
    YXMLNode::SaveYBX(root, memory, false);
    // Returns a copy, so the bytes outlive the local stream.
    return Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

void Load(YXMLNode& root, const Bytes& bytes)
{
    YMemoryStream memory;
    memory.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    root.ReadYBX(memory);
}

// A small document with every kind of content, for round trips and truncation.
void BuildSample(YXMLNode& root)
{
    root.SetName("Corvale");
    root.SetAttribute("version", YVariant(int32_t(3)));
    root.SetAttribute("name", YVariant(u"Hall €"));
    YXMLNode* band = root.AddSubItem("band");
    band->SetAttribute("freq", YVariant(440.5f));
    band->SetAttribute("q", YVariant(0.7071));
    // 2^40 does not fit 32 bits, so this value still has its Int64 type after loading.
    band->SetValue(YVariant(int64_t(1) << 40));
    // Holds a zero byte to show that buffers go by their size and do not end at a zero.
    const uint8_t raw[5] = {0, 1, 2, 254, 255};
    band->AddSubItem("data")->SetValueData(raw, 5, false);
    root.AddSubItem("empty");
}

// The saving side of "DisableYBX" must be off for byte checks.
class YBXTest : public ::testing::Test
{
protected:
    // The switch is set through a free function and not per node, so it is set again before each
    // test instead of relying on what ran earlier.
    void SetUp() override { SetYBXDisabled(false); }
};

TEST_F(YBXTest, ValuesAreWrittenInTheirSmallestForm)
{
    struct Case
    {
        const char* label;
        YVariant value;
        Bytes written; // after "V"
    };
    // Integers take the narrowest signed form that holds the value, whatever their type, with the
    // low byte first. -129 is just below the 8-bit minimum and becomes 7F FF; -40000 is below the
    // 16-bit minimum and takes four bytes. Float and double keep their size. Text with one byte
    // per character is 's' and ends at a zero; the euro sign does not fit, so it becomes 'u' with
    // a four-byte count of 3 and its UTF-8 bytes.
    const Case cases[] = {
        {"Int64 5", YVariant(int64_t(5)), {'1', 0x05}},
        {"Int32 300", YVariant(int32_t(300)), {'2', 0x2C, 0x01}},
        {"Int64 -129", YVariant(int64_t(-129)), {'2', 0x7F, 0xFF}},
        {"Int64 2^32", YVariant(int64_t(4294967296)), {'8', 0, 0, 0, 0, 1, 0, 0, 0}},
        {"Int32 -40000", YVariant(int32_t(-40000)), {'4', 0xC0, 0x63, 0xFF, 0xFF}},
        {"Int32 0", YVariant(int32_t(0)), {'1', 0x00}},
        {"Float 1", YVariant(1.0f), {'f', 0x00, 0x00, 0x80, 0x3F}},
        {"Double 1", YVariant(1.0), {'d', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"Gain", YVariant("Gain"), {'s', 0x47, 0x61, 0x69, 0x6E, 0x00}},
        {"euro", YVariant(u"\u20AC"), {'u', 0x03, 0x00, 0x00, 0x00, 0xE2, 0x82, 0xAC}},
        {"e acute", YVariant(u"\u00E9"), {'s', 0xE9, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        YXMLNode root("R");
        root.SetValue(c.value);
        EXPECT_EQ(Save(root), Concat({kMagic, {'X', 'R', 0, 'V'}, c.written, {'~'}}));
    }
}

TEST_F(YBXTest, DocumentLayoutIsByteExact)
{
    YXMLNode root("R");
    EXPECT_EQ(Save(root), Concat({kMagic, {'X', 'R', 0, '~'}}));

    // An empty String value writes no "V".
    root.SetValue(YVariant(""));
    EXPECT_EQ(Save(root), Concat({kMagic, {'X', 'R', 0, '~'}}));

    root.SetAttribute("gain", YVariant(int32_t(7)));
    root.AddSubItem("C")->SetValue(YVariant(int32_t(5)));
    const uint8_t raw[2] = {9, 8};
    YXMLNode* stored = root.AddSubItem("D");
    stored->SetValueData(raw, 2, false);
    // Attributes come before children, and children in the order they were added. A child is
    // closed by '/', the root by '~' alone. The buffer has its size, 2, in four bytes before the
    // data; the root value is still empty and writes nothing.
    EXPECT_EQ(Save(root), Concat({kMagic,
                                  {'X', 'R', 0},
                                  {'A', 'g', 'a', 'i', 'n', 0, '1', 7},
                                  {'X', 'C', 0, 'V', '1', 5, '/'},
                                  {'X', 'D', 0, 'V', 'b', 2, 0, 0, 0, 9, 8, '/'},
                                  {'~'}}));
}

TEST_F(YBXTest, TypesComeBackExactly)
{
    YXMLNode root;
    BuildSample(root);
    YXMLNode loaded;
    Load(loaded, Save(root));

    EXPECT_EQ(Narrow(loaded.GetName()), "Corvale");
    // The Int32 3 was saved in one byte and comes back as Int8: the number survives, not the
    // integer type it was set with.
    EXPECT_EQ(loaded.GetRequiredAttribute("version").GetType(), YVariantType::Int8);
    EXPECT_EQ(loaded.GetRequiredAttribute("version").GetInt(), 3);
    EXPECT_EQ(loaded.GetRequiredAttribute("name").GetString(), YString(u"Hall €"));
    YXMLNode* band = loaded.GetRequiredSubItem("band");
    EXPECT_EQ(band->GetRequiredAttribute("freq").GetType(), YVariantType::Float);
    EXPECT_EQ(band->GetRequiredAttribute("freq").GetFloat(), 440.5f);
    EXPECT_EQ(band->GetRequiredAttribute("q").GetDouble(), 0.7071);
    EXPECT_EQ(band->GetValue().GetType(), YVariantType::Int64);
    EXPECT_EQ(band->GetValue().GetInt64(), int64_t(1) << 40);
    const YBuffer* data = band->GetRequiredSubItem("data")->GetValue().GetBuffer();
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data->data, data->data + data->size), (Bytes{0, 1, 2, 254, 255}));
    EXPECT_EQ(loaded.GetRequiredSubItem("empty")->GetSubItemCount(), 0);
    // The saved form depends on the value and not on the integer type, so the narrowed tree gives
    // the same bytes again.
    EXPECT_EQ(Save(loaded), Save(root));
}

TEST_F(YBXTest, LargeAndCompressedBuffersSurvive)
{
    // More than one 64 KiB read piece.
    Bytes large(200000);
    // i * 31 alone repeats after 256 bytes. The shifted part adds 128 from one 64 KiB piece to the
    // next, so a piece read twice or swapped with its neighbour shows up.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    YXMLNode root("R");
    root.AddSubItem("plain")->SetValueData(large.data(), static_cast<int64_t>(large.size()), false);
    root.AddSubItem("packed")->SetValueData(large.data(), static_cast<int64_t>(large.size()), true);

    YXMLNode loaded;
    Load(loaded, Save(root));
    const YVariant& plain = loaded.GetRequiredSubItem("plain")->GetValue();
    ASSERT_NE(plain.GetBuffer(), nullptr);
    EXPECT_EQ(Bytes(plain.GetBuffer()->data, plain.GetBuffer()->data + plain.GetBuffer()->size), large);
    EXPECT_FALSE(plain.IsStoredCompressed());
    YXMLNode* packed = loaded.GetRequiredSubItem("packed");
    // The packed bytes are stored and loaded as they are; GetValueData unpacks them and returns
    // the full 200,000.
    EXPECT_TRUE(packed->GetValue().IsStoredCompressed());
    Bytes out(large.size());
    EXPECT_EQ(packed->GetValueData(out.data(), static_cast<int64_t>(out.size()), true, 0),
              static_cast<int64_t>(large.size()));
    EXPECT_EQ(out, large);
}

TEST_F(YBXTest, ElementNamesAreUTF8BothWays)
{
    YXMLNode root(u"Réglage");
    root.AddSubItem(u"Hallé €");
    // This name holds é as the single byte 0xE9. Saving encodes it like the wide names, so it
    // comes back as the same character.
    root.AddSubItem(YString::Literal("caf\xE9")); // a constant 8-bit text with é
    const Bytes saved = Save(root);
    // The four magic bytes are skipped, then come X, eight bytes for the seven letters and the
    // closing zero: ten bytes. In a text value é would be the one byte 0xE9.
    EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 14),
              (Bytes{'X', 'R', 0xC3, 0xA9, 'g', 'l', 'a', 'g', 'e', 0}));

    YXMLNode loaded;
    Load(loaded, saved);
    EXPECT_EQ(loaded.GetName(), YString(u"Réglage"));
    EXPECT_EQ(loaded.GetFirstSubItem()->GetName(), YString(u"Hallé €"));
    EXPECT_EQ(loaded.GetLastSubItem()->GetName(), YString(u"café"));
}

TEST_F(YBXTest, AttributeNamesWithABlankLoseTheirControlCharacters)
{
    // The blank decides. The first name has one and loses both the blank and the 0x01, which gives
    // "minvalue"; the second has none and keeps its 0x01.
    const Bytes document = Concat({kMagic,
                                   {'X', 'R', 0},
                                   {'A', 'm', 'i', 'n', ' ', 'v', 'a', 'l', 0x01, 'u', 'e', 0, '1', 1},
                                   {'A', 'a', 0x01, 'b', 0, '1', 2},
                                   {'~'}});
    YXMLNode loaded;
    Load(loaded, document);
    EXPECT_EQ(loaded.GetRequiredAttribute("minvalue").GetInt(), 1);
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // b would be read as part of it and give 0x1B.
    EXPECT_EQ(loaded.GetRequiredAttribute(YHashedName(YString("a\x01" "b"))).GetInt(), 2);
}

TEST_F(YBXTest, ReadingStopsAtTheRootEnd)
{
    YXMLNode loaded;
    // 'Q' is an unknown command and would raise, but the bytes after '~' are not looked at.
    Load(loaded, Concat({kMagic, {'X', 'R', 0, '~', 'Q', 'Q', 0xFF}}));
    EXPECT_EQ(Narrow(loaded.GetName()), "R");
}

TEST_F(YBXTest, MalformedDocumentsRaiseAndChangeNothing)
{
    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message;
        int32_t code;
    };
    const Bytes root = {'X', 'R', 0};
    // '/' is valid inside a child and '~' at the root, so swapping them raises. The sizes are
    // signed with the low byte first: FF FF FF FF is -1, FE FF FF FF is -2 and FF FF FF 7F is
    // 2147483647. Such a size has to be refused against the bytes that are left instead of being
    // used. A name with no byte left to scan has a different message from one that lacks its zero.
    const Case cases[] = {
        {"empty stream", {}, "Not an YBX file.", 0},
        {"short magic", {0, 'Y'}, "Not an YBX file.", 0},
        {"wrong magic", Text("<?xml"), "Not an YBX file.", 0},
        {"magic only", kMagic, "Unexpected YBX end.", 0},
        {"unknown command", Concat({kMagic, {'Q'}}), "Incorrect YBX command identifier.", 0},
        {"attribute before element", Concat({kMagic, {'A', 'a', 0, '1', 1, 'X', 'R', 0, '~'}}),
         "Incorrect YBX command identifier.", 0},
        {"value before element", Concat({kMagic, {'V', '1', 1}}), "Incorrect YBX command identifier.", 0},
        {"close before element", Concat({kMagic, {'/'}}), "Incorrect YBX ending.", 0},
        {"end before element", Concat({kMagic, {'~'}}), "Unexpected YBX end.", 0},
        {"close at root", Concat({kMagic, root, {'/'}}), "Incorrect YBX ending.", 0},
        {"end inside child", Concat({kMagic, root, {'X', 'C', 0, '~'}}), "Unexpected YBX end.", 0},
        {"no end", Concat({kMagic, root, {'X', 'C', 0, '/'}}), "Unexpected YBX end.", 0},
        {"name without zero", Concat({kMagic, {'X', 'R'}}), "Not a terminated string for GetStringLength.", 0},
        {"name at the end", Concat({kMagic, {'X'}}), "Invalid buffer GetStringLength call.", 0},
        {"unknown type", Concat({kMagic, root, {'V', 'q'}}), "Unknown variant type.", 0},
        {"type at the end", Concat({kMagic, root, {'V'}}), "Data range not available.", 0},
        {"short number", Concat({kMagic, root, {'V', '4', 1, 2}}), "Data range not available.", 0},
        {"long text count", Concat({kMagic, root, {'V', 'u', 0xFF, 0xFF, 0xFF, 0x7F, 'a'}}),
         "Data range not available.", 0},
        {"negative text count", Concat({kMagic, root, {'V', 'u', 0xFF, 0xFF, 0xFF, 0xFF, 'a'}}),
         "Data range not available.", 0},
        {"negative buffer size", Concat({kMagic, root, {'V', 'b', 0xFE, 0xFF, 0xFF, 0xFF, 1, 2}}),
         "Data range not available.", 0},
        {"huge 64-bit size", Concat({kMagic, root, {'V', 'Z', 0, 0, 0, 0, 0, 0, 0, 0x7F, 1}}),
         "Data range not available.", 0},
        {"unterminated text", Concat({kMagic, root, {'V', 's', 'a', 'b'}}),
         "Not a terminated string for GetStringLength.", 0},
        {"attribute without value", Concat({kMagic, root, {'A', 'a', 0}}), "Data range not available.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        YXMLNode target("Old");
        target.SetAttribute("keep", YVariant(int32_t(1)));
        target.AddSubItem("child");
        // The saved bytes cover name, attribute and child together, so a loader that cleared or
        // partly filled the target before failing is caught below.
        const Bytes before = Save(target);
        ExpectYException([&] { Load(target, c.bytes); }, c.message, c.code);
        EXPECT_EQ(Save(target), before);
    }
}

Bytes NestedDocument(int32_t levels)
{
    Bytes document = kMagic;
    for (int32_t i = 0; i < levels; ++i)
        document.insert(document.end(), {'X', 'e', 0});
    // Starts at 1 because the root takes no '/'. Three levels give three openings, two '/' and the
    // final '~'.
    for (int32_t i = 1; i < levels; ++i)
        document.push_back('/');
    document.push_back('~');
    return document;
}

TEST_F(YBXTest, NestingIsLimitedBothWays)
{
    YXMLNode loaded;
    Load(loaded, NestedDocument(kMaxXMLNestingDepth));
    // The root is not counted among its own sub items, hence one less than the depth.
    EXPECT_EQ(loaded.CountSubItemsRecursive("e"), kMaxXMLNestingDepth - 1);
    EXPECT_EQ(Save(loaded), NestedDocument(kMaxXMLNestingDepth));

    YXMLNode target("Old");
    ExpectYException([&] { Load(target, NestedDocument(kMaxXMLNestingDepth + 1)); },
                     "Invalid file contents. Elements are nested too deeply.", 256);
    EXPECT_EQ(Narrow(target.GetName()), "Old");

    // A tree too deep to be read back is refused when written.
    YXMLNode* deepest = &loaded;
    // Each element has at most one child here, so following the first one leads to the bottom. The
    // tree is exactly at the limit, and one more child exceeds it.
    while (deepest->GetFirstSubItem() != nullptr)
        deepest = deepest->GetFirstSubItem();
    deepest->AddSubItem("e");
    ExpectYException([&] { Save(loaded); }, "Invalid file contents. Elements are nested too deeply.", 256);
}

TEST_F(YBXTest, EveryTruncationRaisesAndChangesNothing)
{
    YXMLNode sample;
    BuildSample(sample);
    const Bytes document = Save(sample);
    // Stops one byte short of the full length, so the last round lacks just the '~': complete
    // content without its end mark is refused as well.
    for (size_t length = 0; length < document.size(); ++length)
    {
        SCOPED_TRACE(length);
        YXMLNode target("Old");
        // The message depends on where the cut falls, so the type alone is checked.
        EXPECT_THROW(Load(target, Bytes(document.begin(), document.begin() + static_cast<ptrdiff_t>(length))),
                     YException);
        EXPECT_EQ(Narrow(target.GetName()), "Old");
        EXPECT_EQ(target.GetSubItemCount(), 0);
    }
    // Loading the uncut document shows that the failures above came from the cuts and not from the
    // sample.
    YXMLNode whole;
    Load(whole, document);
    EXPECT_EQ(Save(whole), document);
}

TEST_F(YBXTest, NamesEndAtAZeroCharacter)
{
    // The zero byte after a name is its end on reading, so nothing after a zero character is
    // written and the document stays readable.
    const char16_t elementName[] = {u'a', 0, u'b'};
    // The length 3 is given explicitly, so the zero becomes part of the name instead of ending it
    // here. On saving, the name stops there and "b" is lost.
    YXMLNode root(YTextRef(elementName, 3, true));
    // The low byte of U+0400 is zero, so with one byte per character this name would begin with
    // its own end mark. The test checks that the attribute survives, not how its name reads.
    root.SetAttribute(YHashedName(YString(u"\u0400x")), YVariant(int32_t(1)));
    YXMLNode loaded;
    Load(loaded, Save(root));
    EXPECT_EQ(Narrow(loaded.GetName()), "a");
    EXPECT_EQ(loaded.GetAttributeCount(), 1);
}

} // namespace ybx_test
