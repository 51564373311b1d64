#include "core/YException.h"
#include "gui/YFakeFontFace.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YFreeTypeLibrary.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace corvale
{
namespace
{

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// Fonts tests run against a "Fonts" data folder of their own holding copies of DejaVu files
// (the scripts install fonts-dejavu-core), so the system's fonts never take part. Each test has a
// data root of its own: a shared one may hold the host tests' link from its system font folder to
// the machine's, which the system-folder test would otherwise write into.
class YFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
            if (!YFile::Exists(YString(kDejaVuFolder) + YString(file)))
                GTEST_SKIP() << "fonts-dejavu-core is not installed (" << file << ")";
        YFreeTypeLibrary::Start();
        fontsFolder = YDataFolders::Process()->GetDataPath_Global(YString("Fonts"));
        YFile::CreatePath(fontsFolder);
        cachePath = YDataFolders::Process()->GetDataPath_File_User(YString(), YString("SystemFonts11all.cache"), false);
        ReleaseFontCaches();
    }

    void TearDown() override
    {
        // The list scanned from this test's own root would outlive the root: the next test scans
        // its own.
        ReleaseFontCaches();
        if (!fontsFolder.IsEmpty())
            YFreeTypeLibrary::Release();
    }

    void AddFont(const char* file)
    {
        YFile::CopyFile(YString(kDejaVuFolder) + YString(file), CombinePath(fontsFolder, YString(file)));
    }

    // Forgets the list as a new process would, then scans; answers the font files opened.
    int64_t Rescan()
    {
        ReleaseFontCaches();
        const int64_t before = YFontFace::fileOpenCount.load();
        EnsureSystemFontsScanned();
        return YFontFace::fileOpenCount.load() - before;
    }

    static YFontRequest Request(const char* name, double size, bool bold = false, bool italic = false)
    {
        YFontRequest request;
        request.name = YString(name);
        request.size = size;
        request.bold = bold;
        request.italic = italic;
        request.allowOtherStyles = true;
        return request;
    }

    test::DataRootSandbox sandbox{"fonts"};
    YString fontsFolder;
    YString cachePath;
};

TEST_F(YFontTest, SecondScanOpensNoFontAndKeepsTheCache)
{
    AddFont("DejaVuSans.ttf");
    AddFont("DejaVuSans-Bold.ttf");
    EXPECT_EQ(Rescan(), 2);
    ASSERT_TRUE(YFile::Exists(cachePath));
    // DejaVu names its regular style "Book", which stays part of the face name; the bold file's
    // style name is dropped.
    ASSERT_EQ(GetSystemFontList().size(), 2u);
    EXPECT_EQ(GetSystemFontList()[0]->Face, "DejaVu Sans");
    EXPECT_TRUE(GetSystemFontList()[0]->bold);
    EXPECT_EQ(GetSystemFontList()[1]->Face, "DejaVu Sans Book");
    EXPECT_FALSE(GetSystemFontList()[1]->bold);

    // Mark the cache so that a rewrite would show.
    YXMLNode* document = YXMLNode::Create("YSystemFontCacheAll");
    YXMLNode::LoadFromFile(*document, cachePath);
    EXPECT_EQ(document->GetSubItemCount(), 2);
    document->AddSubItem("Marker");
    YXMLNode::SaveToFile(*document, cachePath, false);
    document->Delete();
    const int64_t markedSize = YFile::GetFileSize(cachePath);

    EXPECT_EQ(Rescan(), 0);
    EXPECT_EQ(GetSystemFontList().size(), 2u);
    EXPECT_EQ(YFile::GetFileSize(cachePath), markedSize);

    // A new file is opened and the cache rewritten; a vanished one leaves the list.
    YFile::Delete(CombinePath(fontsFolder, YString("DejaVuSans-Bold.ttf")));
    AddFont("DejaVuSansMono.ttf");
    EXPECT_EQ(Rescan(), 1);
    ASSERT_EQ(GetSystemFontList().size(), 2u);
    EXPECT_EQ(GetSystemFontList()[1]->Face, "DejaVu Sans Mono Book");
    document = YXMLNode::Create("YSystemFontCacheAll");
    YXMLNode::LoadFromFile(*document, cachePath);
    // The stale "Font" element went with the rewrite; other elements are left as they are.
    EXPECT_EQ(document->GetSubItemCount(), 3);
    EXPECT_EQ(document->GetFirstSubItem()->GetName(), "Font");
    document->Delete();
}

TEST_F(YFontTest, SystemFontFoldersOnlyWhenTheDataFolderHasNoFont)
{
    const YString systemFonts = GetSystemFolderPath(kFolderFonts);
    ASSERT_FALSE(systemFonts.IsEmpty());
    // The folder this test writes a font into is the data root's, never the machine's.
    const std::filesystem::path root = std::filesystem::canonical(std::getenv("CORVALE_DATA_ROOT"));
    const std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::path(systemFonts.ToU16String()));
    ASSERT_EQ(folder.string().rfind(root.string() + "/", 0), 0u) << folder << " lies outside " << root;
    YFile::CreatePath(systemFonts);
    const YString systemMono = CombinePath(systemFonts, YString("DejaVuSansMono.ttf"));
    YFile::CopyFile(YString(kDejaVuFolder) + YString("DejaVuSansMono.ttf"), systemMono);

    Rescan();
    ASSERT_EQ(GetSystemFontList().size(), 1u);
    EXPECT_EQ(GetSystemFontList()[0]->Face, "DejaVu Sans Mono Book");

    if (YFile::Exists(cachePath))
        YFile::Delete(cachePath);
    AddFont("DejaVuSans.ttf");
    Rescan();
    ASSERT_EQ(GetSystemFontList().size(), 1u);
    EXPECT_EQ(GetSystemFontList()[0]->Face, "DejaVu Sans Book");
    YFile::Delete(systemMono);
}

TEST_F(YFontTest, FindsFacesByNameAndStyle)
{
    AddFont("DejaVuSans.ttf");
    AddFont("DejaVuSans-Bold.ttf");
    EXPECT_TRUE(YFont::FindSystemFont(YString("dejavu SANS"), true, false, false).bold);
    EXPECT_FALSE(YFont::FindSystemFont(YString("DEJAVU sans book"), false, false, false).bold);
    // Other styles allowed: the first entry of the name.
    const YFontFaceInfo fallback = YFont::FindSystemFont(YString("DejaVu Sans Book"), true, true, true);
    EXPECT_FALSE(fallback.bold);
    EXPECT_TRUE(fallback.Path.FindNoCase(YString("DejaVuSans.ttf")) >= 0);
    try
    {
        YFont::FindSystemFont(YString("DejaVu Sans"), false, false, false);
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Font DejaVu Sans was not found in the system with correct styles.");
    }
    try
    {
        YFont::FindSystemFont(YString("Nowhere"), false, false, true);
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Font Nowhere was not found in the system.");
    }
}

TEST_F(YFontTest, FontsShareFacesAndSelectOnlyOnChange)
{
    AddFont("DejaVuSans.ttf");
    YFont first;
    first.Select(Request("DejaVu Sans Book", 12));
    ASSERT_NE(first.GetFace(), nullptr);
    EXPECT_GT(first.GetFace()->lineHeight, 10);
    const int64_t opens = YFontFace::fileOpenCount.load();
    first.Select(Request("dejavu sans book", 12));
    YFont second;
    second.Select(Request("DejaVu Sans Book", 12));
    EXPECT_EQ(YFontFace::fileOpenCount.load(), opens);
    EXPECT_EQ(second.GetFace(), first.GetFace());

    // Unknown names keep the face selected before.
    YFontFace* kept = first.GetFace();
    EXPECT_THROW(first.Select(Request("Nowhere", 12)), YException);
    EXPECT_EQ(first.GetFace(), kept);
    // A failed request is not the selection made: asked again it fails again.
    EXPECT_THROW(first.Select(Request("Nowhere", 12)), YException);
    EXPECT_EQ(first.GetFace(), kept);

    // Glyphs are loaded once, in the direct table and in the map; missing ones take no room.
    EXPECT_EQ(kept->GetGlyph(0xFF), kept->GetGlyph(0xFF));
    YGlyph* above = kept->GetGlyph(0x100);
    EXPECT_EQ(kept->GetGlyph(0x100), above);
    EXPECT_NE(above->mask, nullptr);
    YGlyph* missing = kept->GetGlyph(0xE000);
    EXPECT_EQ(missing->mask, nullptr);
    EXPECT_EQ(first.GetTextWidth(YString(u"\uE000")), 0);
}

// Forgetting the caches, and closing FreeType, leave the faces that fonts hold to those fonts: they
// keep drawing what they loaded, a later selection opens a face of its own, and destroying them
// afterwards frees each face once.
TEST_F(YFontTest, FontsOutliveTheCachesAndFreeType)
{
    AddFont("DejaVuSans.ttf");
    auto held = std::make_unique<YFont>();
    held->Select(Request("DejaVu Sans Book", 12));
    const int32_t width = held->GetTextWidth(YString("abc"));
    ASSERT_GT(width, 0);
    ReleaseFontCaches();
    EXPECT_EQ(held->GetTextWidth(YString("abc")), width);
    EXPECT_NE(held->GetFace()->GetGlyph(u'q')->mask, nullptr); // the face still reads its file
    YFont later;
    const int64_t opens = YFontFace::fileOpenCount.load();
    later.Select(Request("DejaVu Sans Book", 12));
    EXPECT_NE(later.GetFace(), held->GetFace());
    EXPECT_GT(YFontFace::fileOpenCount.load(), opens);
    EXPECT_EQ(later.GetTextWidth(YString("abc")), width);
    held.reset();

    // FreeType closes under a font and a stream font: loaded glyphs stay, new ones are empty.
    YFont own;
    {
        YFileStream file(CombinePath(fontsFolder, YString("DejaVuSans.ttf")), YFileStream::kRead);
        own.LoadFromStream(file, false, false, 12, 0);
    }
    const int32_t ownWidth = own.GetTextWidth(YString("abc"));
    ASSERT_GT(ownWidth, 0);
    const int32_t starts = YFreeTypeLibrary::GetReferenceCount();
    for (int32_t i = 0; i < starts; ++i)
        YFreeTypeLibrary::Release();
    ASSERT_EQ(YFreeTypeLibrary::GetLibrary(), nullptr);
    EXPECT_EQ(later.GetTextWidth(YString("abc")), width);
    EXPECT_EQ(own.GetTextWidth(YString("abc")), ownWidth);
    EXPECT_EQ(later.GetFace()->GetGlyph(u'Z')->mask, nullptr);
    for (int32_t i = 0; i < starts; ++i)
        YFreeTypeLibrary::Start();
}

TEST_F(YFontTest, MissingStylesAreSynthesised)
{
    AddFont("DejaVuSansMono.ttf");
    YFont regular;
    regular.Select(Request("DejaVu Sans Mono Book", 20));
    YFont bold;
    bold.Select(Request("DejaVu Sans Mono Book", 20, true));
    YFont italic;
    italic.Select(Request("DejaVu Sans Mono Book", 20, false, true));
    ASSERT_NE(bold.GetFace(), regular.GetFace());
    EXPECT_TRUE(bold.GetFace()->bold);
    EXPECT_TRUE(italic.GetFace()->italic);
    const double ratio = double(bold.GetGlyph(u'm')->advanceX) / double(regular.GetGlyph(u'm')->advanceX);
    EXPECT_NEAR(ratio, 1.25, 0.02);
    EXPECT_EQ(italic.GetGlyph(u'm')->advanceX, regular.GetGlyph(u'm')->advanceX);

    // Upper case measures a to z as capitals.
    YFont upper;
    upper.Select(Request("DejaVu Sans Mono Book", 20));
    upper.upperCase = true;
    EXPECT_EQ(upper.GetTextWidth(YString("abc")), regular.GetTextWidth(YString("ABC")));
    EXPECT_EQ(upper.GetGlyph(u'q'), regular.GetGlyph(u'Q'));
    EXPECT_EQ(upper.GetGlyph(u'\u00E9'), regular.GetGlyph(u'\u00E9')); // accented letters stay
}

TEST_F(YFontTest, SizesAreReducedUntilAcceptedAndNegativeSizesArePixels)
{
    AddFont("DejaVuSans.ttf");
    YFont huge;
    huge.Select(Request("DejaVu Sans Book", 100000));
    ASSERT_NE(huge.GetFace(), nullptr);
    EXPECT_LT(huge.GetFace()->GetSize(), 65536.0);
    EXPECT_GT(huge.GetFace()->GetSize(), 100000.0 * std::pow(0.9, 6));
    YFont pixels;
    pixels.Select(Request("DejaVu Sans Book", -20));
    ASSERT_NE(pixels.GetFace(), nullptr);
    EXPECT_NEAR(pixels.GetFace()->lineHeight, 23, 3);
}

TEST_F(YFontTest, StreamFontsAndRenderedText)
{
    AddFont("DejaVuSans.ttf");
    YFont font;
    YMemoryStream garbage;
    const std::string text(512, 'x');
    garbage.Write(text.data(), int64_t(text.size()));
    garbage.Seek(0, 0);
    try
    {
        font.LoadFromStream(garbage, false, false, 12, 0);
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        const std::u16string message = e.GetMessage().ToU16String();
        EXPECT_EQ(std::string(message.begin(), message.end()), "Invalid file contents. Unknown font file format.");
    }
    EXPECT_EQ(font.GetTextWidth(YString("abc")), 0);

    YFont sized;
    sized.Select(Request("DejaVu Sans Book", 14));
    int32_t width = 0;
    int32_t height = 0;
    sized.GetTextExtent(YString("Vertical"), width, height);
    YAlphaMask turned;
    sized.RenderText(YString("Vertical"), turned, true);
    EXPECT_EQ(turned.GetWidth(), height);
    EXPECT_EQ(turned.GetHeight(), width);
    int64_t covered = 0;
    for (int64_t k = 0; k < int64_t(width) * height; ++k)
        covered += turned.GetCoverage()[k];
    EXPECT_GT(covered, 0);
}

// The fake face without a glyph for the ellipsis character, as FreeType leaves a missing one:
// no advance and no mask.
class YFaceWithoutEllipsis : public test::YFakeFontFace
{
public:
    YFaceWithoutEllipsis() : YFakeFontFace(8, 2, 5, 3) {}

protected:
    void LoadGlyph(char16_t code, YGlyph& glyph) override
    {
        if (code == u'\u2026')
        {
            glyph.loaded = true;
            return;
        }
        YFakeFontFace::LoadGlyph(code, glyph);
    }
};

// A text wider than its room keeps its longest beginning that fits with the ellipsis, without the
// blanks before it and never half a surrogate pair; a face without the ellipsis glyph gets three
// dots. Letters are 5 pixels wide, "i" 1 and a blank 3, the ellipsis 5.
TEST(YFontFitTest, ATextWiderThanItsRoomEndsInAnEllipsis)
{
    struct Case
    {
        const char16_t* text;
        int32_t width;
        const char16_t* fitted;
        const char16_t* withoutGlyph;
    };
    const Case cases[] = {
        {u"Big Hall", 34, u"Big Hall", u"Big Hall"},
        {u"Big Hall", 33, u"Big Ha\u2026", u"Big..."},
        {u"Big Hall", 20, u"Big\u2026", u"B..."},
        {u"Big Hall", 9, u"\u2026", u"..."},
        {u"Big Hall", 0, u"\u2026", u"..."},
        {u"A\U0001F3B9B", 15, u"A\u2026", u"..."},
        {u"A\U0001F3B9BB", 20, u"A\U0001F3B9\u2026", u"A..."},
        {u"", 0, u"", u""},
    };
    const std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    YFont withoutGlyph;
    withoutGlyph.AttachFace(std::make_unique<YFaceWithoutEllipsis>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const YString text(c.text);
        const YString fitted = font->FitWithEllipsis(text, c.width);
        EXPECT_EQ(fitted, YString(c.fitted));
        EXPECT_EQ(withoutGlyph.FitWithEllipsis(text, c.width), YString(c.withoutGlyph));
    }
    // Without a face nothing is measured: the text stays as it is.
    EXPECT_EQ(YFont().FitWithEllipsis(YString("Big Hall"), 3), YString("Big Hall"));
}

} // namespace
} // namespace corvale
