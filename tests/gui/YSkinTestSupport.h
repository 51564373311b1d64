#pragma once

// Shared pieces of the skin control tests: skin elements from XML text, an image source with
// pictures drawn at run time, and the fonts the skin texts fall back to.

#include "YDejaVuFontTest.h"
#include "YRecordingDrawer.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/YBitmap.h"
#include "gui/bitmaps/YBitmapSet.h"
#include "gui/fonts/YFont.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/files/YFile.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "module/YDataFolders.h"
#include "module/YFreeTypeLibrary.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace corvale::test
{

// Parses XML text into the root element (the skin's root; its first child is usually the control
// element under test). Attribute values may be written in single quotes for readability: they
// become the double quotes the element tree's reader takes.
inline void ParseSkin(YXMLNode& root, std::string text)
{
    for (char& c : text)
        if (c == '\'')
            c = '"';
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// A picture of one colour, every pixel (0xAARRGGBB) the same.
inline YBitmap PlainPicture(int32_t width, int32_t height, uint32_t color)
{
    YBitmap picture;
    picture.SetSize(width, height);
    picture.Fill(color);
    return picture;
}

// A picture whose rows are bands of colours: band k (rows k x bandHeight to (k + 1) x bandHeight
// - 1) has colours[k]. A film strip with one colour per frame.
inline YBitmap BandedPicture(int32_t width, int32_t bandHeight, std::initializer_list<uint32_t> colors)
{
    YBitmap picture;
    picture.SetSize(width, bandHeight * int32_t(colors.size()));
    uint32_t* pixels = picture.GetPixels();
    int32_t band = 0;
    for (uint32_t color : colors)
    {
        for (int32_t i = band * bandHeight * width; i < (band + 1) * bandHeight * width; ++i)
            pixels[i] = color;
        ++band;
    }
    return picture;
}

// Runs a skin reader that must fail for want of the named attribute.
template <typename Reader>
void ExpectMissingSkinAttribute(Reader&& read, const char* name)
{
    try
    {
        read();
        ADD_FAILURE() << "no exception for the missing " << name;
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(),
                  YFormatter("Could not find required attribute ({0}).").AddString(YString(name)).GetResult());
    }
}

// The image source of a skin: an own image map filled with pictures under their names.
struct YSkinTestImages
{
    YImageMap map;

    void Add(const char* name, const YBitmap& picture) { AddSkinImage(map, YString(name), picture); }
    YImageMap* Source() { return &map; }
};

// The recording drawer with what the skin painters vary: blits with their alpha and blend mode,
// texts with their characters, lines with their end points and pen.
class YSkinBlendRecorder : public YRecordingDrawer
{
public:
    using YRecordingDrawer::YRecordingDrawer;
    using YDrawer::AlignedTextOut;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    void StretchBlt(const YRect& d, YBitmap& bitmap, const YRect& s, uint8_t alpha, int32_t blendMode) override
    {
        calls.push_back("StretchBlt" + RectText(d) + RectText(s) + "a" + std::to_string(alpha) + "b" +
                        std::to_string(blendMode) + "w" + std::to_string(bitmap.GetWidth()));
    }
    void BitBlt(YRect& d, YBitmap& bitmap, YPoint s, uint8_t alpha, int32_t blendMode) override
    {
        calls.push_back("BitBlt" + RectText(d) + PointText(s) + "a" + std::to_string(alpha) + "b" +
                        std::to_string(blendMode) + "w" + std::to_string(bitmap.GetWidth()));
    }
    int32_t AlignedTextOut(YFont&, const YRect& r, const YString& text, int32_t flags, const uint32_t& c,
                           int32_t blendMode) override
    {
        std::string characters;
        for (char16_t unit : text.ToU16String())
            characters.push_back(unit == u'\n' ? '|' : char(unit));
        calls.push_back("Text" + RectText(r) + ColorText(c) + "/" + std::to_string(flags) + "b" +
                        std::to_string(blendMode) + "'" + characters + "'");
        return 7;
    }
    void LineToF(YPointF a, YPointF b, const YPen& pen) override
    {
        char text[160];
        std::snprintf(text, sizeof text, "LineF(%.3f,%.3f)(%.3f,%.3f)w%d%sb%d", a.x, a.y, b.x, b.y, pen.width,
                      ColorText(pen.color).c_str(), pen.blendMode);
        calls.push_back(text);
    }
};

// Skin texts fall back to the style's default faces, down to the first system font: each test's
// own data folder holds a copy of DejaVu Sans (the scripts install fonts-dejavu-core) and no other
// font, so that font list has that face whatever the machine has and whatever other tests left
// in a shared data root (the built-in style's tests copy Roboto there).
class YSkinFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        YFreeTypeLibrary::Start();
        InstallDejaVuTestFonts();
    }
    void TearDown() override
    {
        // The list scanned from this test's root would outlive the root.
        ReleaseFontCaches();
        YFreeTypeLibrary::Release();
    }

    DataRootSandbox sandbox{"skin_fonts"};
};

} // namespace corvale::test
