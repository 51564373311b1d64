#include "gui/YDejaVuFontTest.h"
#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyleAnswers.h"
#include "core/containers/YAttachedObject.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/controls/YCaption.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/text/YFormattedText.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace caption_test
{

// The style of the caption tests: characters 5 pixels wide (blanks 3) on lines of 10, text colour
// 0xFF102030, mask colour white, gaps of 4 beside and 6 above or below an image, spacings 2 and 1.
class YCaptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        drawer.answers.fonts[0] = font.get();
        drawer.answers.colors[0] = 0xFF102030u;
        drawer.answers.colors[1] = 0xFFFFFFFFu;
        drawer.answers.icons[17] = eye.get();
        drawer.answers.metrics[0] = 4;
        drawer.answers.metrics[1] = 6;
        drawer.answers.metrics[2] = 2;
        drawer.answers.metrics[3] = 1;
    }

    static YSharedCaption TextCaption(const char* text)
    {
        YSharedCaption caption;
        caption.Edit().SetText(YString(text));
        return caption;
    }

    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    std::unique_ptr<YAlphaMask> eye = test::MakeSolidMask(12, 14);
    test::YAnsweringDrawer<test::YRecordingDrawer> drawer{100, 50};
};

TEST(YCaptionNamesTest, HashSeparatorsAndNameTables)
{
    struct Case
    {
        const char* text;
        const char* cleaned;
    };
    for (const Case c : {Case{"Cutoff # Hz", "Cutoff Hz"}, Case{"a # # b", "a b"}, Case{"#", "#"},
                         Case{"a ## b", "a ## b"}, Case{" # ", " "}, Case{"", ""}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RemoveHashSeparators(YString(c.text)), YString(c.cleaned));
    }
    EXPECT_EQ(YStandardNames::FindIcon(YString("eye")), 17);
    EXPECT_EQ(YStandardNames::FindIcon(YString("EYE")), 17);
    EXPECT_EQ(YStandardNames::FindIcon(YString("controlitem")), 0); // drawn by the style, not nameable
    EXPECT_EQ(YStandardNames::FindIcon(YString("no such icon")), 0);
    EXPECT_EQ(YStandardNames::FindIconOrNone(YString("no such icon")), -1);
    EXPECT_EQ(YStandardNames::FindIcon(YString()), 0);
    EXPECT_STREQ(YStandardNames::GetIconName(17), "eye");
    EXPECT_STREQ(YStandardNames::GetIconName(139), "");
    EXPECT_EQ(YStandardNames::FindFont(YString("Bold")), 1);
    EXPECT_EQ(YStandardNames::FindFont(YString("blue")), 12);
    EXPECT_EQ(YStandardNames::FindBitmap(YString("question")), 3);
    EXPECT_EQ(YStandardNames::FindPlacement(YString("left,top")), 5);
    EXPECT_EQ(YStandardNames::FindPlacement(YString("Right,Bottom")), 10);
}

TEST_F(YCaptionTest, MeasuresTextWithAndWithoutAnImage)
{
    // "Cutoff # Hz" measures as "Cutoff Hz": 30 + 3 + 10 pixels.
    YSharedCaption caption = TextCaption("Cutoff # Hz");
    int32_t width = 0;
    int32_t height = 0;
    caption.GetSize(drawer, width, height);
    EXPECT_EQ(width, 43 + 4);
    EXPECT_EQ(height, 10 + 2);
    EXPECT_EQ(caption.GetWidth(drawer), 30 + 4);
    EXPECT_EQ(caption.GetHeight(drawer), 12);
    EXPECT_EQ(caption.GetWidthForHeight(drawer, 12), 43 + 4);
    EXPECT_EQ(caption.GetWidthForHeight(drawer, 22), 30 + 4);
    int32_t used = 0;
    EXPECT_EQ(caption.GetHeightForWidth(drawer, 34, &used), 20 + 2);
    EXPECT_EQ(used, 30 + 4);

    // The icon left of the text: icon, gap and text side by side; the larger height.
    caption.Edit().SetIcon(17);
    caption.GetSize(drawer, width, height);
    EXPECT_EQ(width, 12 + 4 + 43 + 4);
    EXPECT_EQ(height, 14 + 2);
    EXPECT_EQ(caption.GetWidth(drawer), 12 + 4 + 30 + 4);
    EXPECT_EQ(caption.GetWidthForHeight(drawer, 16), 12 + 4 + 43 + 4);

    // Above the text: the gap and the icon's height are added, wrapped or not.
    caption.Edit().imagePosition = YCaption::kImageAbove;
    caption.GetSize(drawer, width, height);
    EXPECT_EQ(width, 43 + 4);
    EXPECT_EQ(height, 10 + 6 + 14 + 2);
    EXPECT_EQ(caption.GetHeightForWidth(drawer, 34, nullptr), 20 + 6 + 14 + 2);
    EXPECT_EQ(caption.GetHeight(drawer), 10 + 6 + 14 + 2);

    // A larger own minimal spacing wins over the style's gap.
    caption.Edit().imageSpacing = 9;
    EXPECT_EQ(caption.GetHeight(drawer), 10 + 9 + 14 + 2);

    // Single line: the whole line is the minimal width.
    YSharedCaption single = TextCaption("Cutoff # Hz");
    single.Edit().alignment = 8 | 0x10;
    EXPECT_EQ(single.GetWidth(drawer), 43 + 4);
    EXPECT_FALSE(single.Get()->CanWrap());
    EXPECT_TRUE(caption.Get()->CanWrap());

    // An empty text has no width (and no spacing added to it) but one line of height.
    YSharedCaption empty = TextCaption("");
    empty.GetSize(drawer, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 10 + 2);

    // Own spacing replaces the style's metrics 2 and 3.
    YSharedCaption spaced = TextCaption("ab");
    spaced.Edit().SetSpacing(YPoint{7, 3});
    spaced.GetSize(drawer, width, height);
    EXPECT_EQ(width, 10 + 14);
    EXPECT_EQ(height, 10 + 6);
}

TEST_F(YCaptionTest, DrawPlacesTextAndImage)
{
    // Image above the text, placement "left,top": no fitting, drawn from the inset corner; the
    // text starts the image's height and the gap below it. The clip is the caller's rectangle.
    YSharedCaption caption = TextCaption("ab");
    caption.Edit().SetIcon(17);
    caption.Edit().imagePosition = YCaption::kImageAbove;
    caption.Draw(drawer, YRect{10, 10, 89, 59});
    const std::vector<std::string> above = {
        "SetClipRect(10,10,89,49)",
        "Text(12,31,87,58)FF102030/8",
        "AlphaMask(44,11,55,24)(0,0)FFFFFFFF",
        "SetClipRect(0,0,99,49)",
    };
    EXPECT_EQ(drawer.calls, above);

    struct Case
    {
        uint8_t placement;
        const char* text;
    };
    // "ab" is 14 x 12 with its spacing; the rectangle is 50 x 30.
    const Case cases[] = {
        {0, "Text(20,10,29,19)FF102030/8"},  // centred
        {1, "Text(2,10,47,19)FF102030/8"},   // left, centred vertically
        {5, "Text(2,1,47,28)FF102030/8"},    // left, top: the whole inset rectangle
        {10, "Text(38,19,47,28)FF102030/8"}, // right, bottom
        {4, "Text(20,1,29,28)FF102030/8"},   // centred, top
    };
    YSharedCaption text = TextCaption("ab");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.placement));
        drawer.calls.clear();
        text.Draw(drawer, YRect{0, 0, 49, 29}, &c.placement);
        // Between narrowing the clip to the rectangle and putting it back.
        ASSERT_EQ(drawer.calls.size(), 3u);
        EXPECT_EQ(drawer.calls[1], c.text);
    }

    // Nothing is drawn outside the clip.
    drawer.calls.clear();
    text.Draw(drawer, YRect{200, 200, 250, 250});
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(YCaptionTest, AlphaScalesTextAndImage)
{
    // Caption alpha 128 drawn at 255 with an opaque colour: ((256 x 128 >> 8) + 1) x 255 >> 8.
    YSharedCaption caption = TextCaption("ab");
    YCaption& edit = caption.Edit();
    edit.alpha = 128;
    edit.colorIndex = -1;
    edit.color = 0xFF00FF00u;
    caption.Draw(drawer, YRect{0, 0, 49, 29});
    ASSERT_EQ(drawer.calls.size(), 3u);
    EXPECT_EQ(drawer.calls[1], "Text(2,1,47,28)8000FF00/8");

    // The image alone, drawn at alpha 128 with image alpha 255: the mask colour's alpha becomes
    // ((255 + 1) x 128) >> 8.
    YSharedCaption icon;
    icon.Edit().SetIcon(17);
    drawer.calls.clear();
    icon.Draw(drawer, YRect{0, 0, 49, 29}, nullptr, 128);
    ASSERT_EQ(drawer.calls.size(), 3u);
    EXPECT_EQ(drawer.calls[1], "AlphaMask(19,8,30,21)(0,0)80FFFFFF");
}

TEST_F(YCaptionTest, TheIconFormShowsAStandardIconPlacedByItsAlignment)
{
    YSharedCaption icon(17, uint8_t(0));
    EXPECT_EQ(icon.GetReferenceCount(), 1);
    ASSERT_NE(icon.Get(), nullptr);
    EXPECT_EQ(icon.Get()->flags, YCaption::kImage);
    EXPECT_EQ(icon.Get()->imageType, YCaption::kImageStdIcon);
    EXPECT_EQ(icon.Get()->imageIndex, 17);
    EXPECT_TRUE(icon.GetText().IsEmpty());
    struct Case
    {
        uint8_t alignment;
        const char* call;
    };
    // The 12 x 14 icon in the 50 x 30 rectangle less the spacing of 2 and 1.
    const Case cases[] = {
        {0, "AlphaMask(19,8,30,21)(0,0)FFFFFFFF"},           // centred both ways
        {0x01, "AlphaMask(2,8,13,21)(0,0)FFFFFFFF"},         // left
        {0x02 | 0x10, "AlphaMask(36,15,47,28)(0,0)FFFFFFFF"}, // right, bottom
        {0x08, "AlphaMask(19,1,30,14)(0,0)FFFFFFFF"},        // top
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.alignment));
        YSharedCaption placed(17, c.alignment);
        EXPECT_EQ(placed.Get()->imageFlags, c.alignment);
        drawer.calls.clear();
        placed.Draw(drawer, YRect{0, 0, 49, 29});
        ASSERT_EQ(drawer.calls.size(), 3u);
        EXPECT_EQ(drawer.calls[1], c.call);
    }
    // An icon the style does not have draws nothing between the clip changes.
    drawer.calls.clear();
    YSharedCaption(99, uint8_t(0)).Draw(drawer, YRect{0, 0, 49, 29});
    EXPECT_EQ(drawer.calls.size(), 2u);
}

// Counts its deletions.
struct CountedObject : YAttachedObject
{
    explicit CountedObject(int* deleted) : deleted(deleted) {}
    ~CountedObject() override { ++*deleted; }
    int* deleted;
};

TEST_F(YCaptionTest, CopiesTakeTheOwnedObjectOverAndSharedHandlesCopyOnWrite)
{
    int deleted = 0;
    {
        YCaption source;
        source.SetMarkup(YString("<b>x</b>"));
        source.SetOwnedObject(new CountedObject(&deleted), 2);
        {
            const YCaption copy(source);
            EXPECT_EQ(source.ownershipMark, 0);
            EXPECT_EQ(copy.ownershipMark, 2);
            EXPECT_EQ(copy.ownedObject, source.ownedObject);
            ASSERT_NE(copy.formatted, nullptr);
            EXPECT_NE(copy.formatted, source.formatted);
            EXPECT_EQ(copy.formatted->GetElementCount(), 1);
        }
        EXPECT_EQ(deleted, 1);
        source.ownedObject = nullptr;
    }
    EXPECT_EQ(deleted, 1);

    YSharedCaption first("Gain", 8);
    YSharedCaption second = first;
    EXPECT_EQ(first.GetReferenceCount(), 2);
    EXPECT_EQ(first.Get(), second.Get());
    second.SetText(YString("Pan"));
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(first.GetText(), YString("Gain"));
    EXPECT_EQ(second.GetText(), YString("Pan"));
    EXPECT_EQ(second.Get()->alignment, 8);

    // A text callback supplies the text and survives SetText.
    second.Edit().textCallback = [](YString& text, const YSharedCaption&) { text = YString("called"); };
    second.SetText(YString("ignored"));
    EXPECT_EQ(second.GetText(), YString("called"));

    // A caption from a formatter holds its result with the alignment.
    YFormatter message(YString("{0} dB"));
    message.AddString(YString("-6"));
    const YSharedCaption formatted(message, 0x11);
    EXPECT_EQ(formatted.GetText(), YString("-6 dB"));
    EXPECT_EQ(formatted.Get()->alignment, 0x11);
    EXPECT_EQ(formatted.Get()->flags, YCaption::kText);
}

TEST_F(YCaptionTest, LoadReadsItsAttributes)
{
    YXMLNode node("caption");
    node.SetAttribute("text", YVariant(YString("Gain # dB")));
    node.SetAttribute("icon", YVariant(YString("eye")));
    node.SetAttribute("bitmap", YVariant(YString("question")));
    node.SetAttribute("font", YVariant(YString("Bold")));
    node.SetAttribute("alignment", YVariant(YString("right,top")));
    node.SetAttribute("borderx", YVariant(YString("3")));
    node.SetAttribute("spacebetweentextandbitmap", YVariant(YString("5")));
    YCaption caption;
    caption.Load(node);
    EXPECT_EQ(caption.flags, YCaption::kText | YCaption::kImage | YCaption::kOwnSpacingX);
    EXPECT_EQ(caption.text, YString("Gain # dB"));
    EXPECT_EQ(caption.imageType, YCaption::kImageStdIcon); // "icon" wins over "bitmap"
    EXPECT_EQ(caption.imageIndex, 17);
    EXPECT_EQ(caption.fontIndex, 1);
    EXPECT_EQ(caption.placement, 6);
    EXPECT_EQ(caption.spacingX, 3);
    EXPECT_EQ(caption.imageSpacing, 5);

    // "stml" makes formatted text and keeps "text" and "icon" unread; unknown names give 0.
    YXMLNode markup("caption");
    markup.SetAttribute("stml", YVariant(YString("<b>x</b> y")));
    markup.SetAttribute("text", YVariant(YString("ignored")));
    markup.SetAttribute("font", YVariant(YString("nonsense")));
    markup.SetAttribute("alignment", YVariant(YString("")));
    YCaption formatted;
    formatted.alignment = 8 | 0x10;
    formatted.Load(markup);
    EXPECT_EQ(formatted.flags, YCaption::kFormatted);
    ASSERT_NE(formatted.formatted, nullptr);
    EXPECT_TRUE(formatted.formatted->IsSingleLine());
    EXPECT_TRUE(formatted.text.IsEmpty());
    EXPECT_EQ(formatted.fontIndex, 0);
    EXPECT_EQ(formatted.placement, 0);

    // Malformed mark-up raises; the caption stays formatted and empty.
    YXMLNode broken("caption");
    broken.SetAttribute("stml", YVariant(YString("<b")));
    EXPECT_THROW(formatted.Load(broken), YException);
}

TEST_F(YCaptionTest, FormattedCaptionMeasuresAndDrawsItsDocument)
{
    YSharedCaption caption;
    caption.Edit().SetMarkup(YString("<b>ab</b> cd"));
    int32_t width = 0;
    int32_t height = 0;
    caption.GetSize(drawer, width, height);
    EXPECT_EQ(width, 23 + 4); // bold falls back to the base font here
    EXPECT_EQ(height, 10 + 2);
    EXPECT_EQ(caption.GetHeightForWidth(drawer, 14, nullptr), 20 + 2);
    EXPECT_EQ(caption.GetWidthForHeight(drawer, 22), 10 + 4);
    caption.Draw(drawer, YRect{0, 0, 49, 29});
    // The document's colour 0 is the style's text colour.
    ASSERT_EQ(drawer.calls.size(), 6u);
    EXPECT_EQ(drawer.calls[1], "AlphaMask(2,1,6,8)(0,0)FF102030");
}

// DejaVu Sans through the software drawer; skipped without fonts-dejavu-core.
class YCaptionPixelTest : public test::YDejaVuFontTest
{
protected:
    // Draws the caption into a black 80 x 24 bitmap.
    YBitmap Draw(const YSharedCaption& caption, const YRect& rect)
    {
        YBitmap target(80, 24);
        target.Fill(0xFF000000u);
        test::YAnsweringDrawer<YDrawerToYBitmap> drawer(&target);
        drawer.answers.fonts[0] = &font;
        drawer.answers.colors[0] = 0xFFFFFFFFu;
        drawer.answers.metrics[2] = 2;
        drawer.answers.metrics[3] = 1;
        caption.Draw(drawer, rect);
        return target;
    }
};

TEST_F(YCaptionPixelTest, SeparatorTextDrawsAsItsCleanedTextInsideTheRectangle)
{
    YSharedCaption separated;
    separated.Edit().SetText(YString("Cutoff # Hz"));
    YSharedCaption plain;
    plain.Edit().SetText(YString("Cutoff Hz"));
    const YRect rect{3, 2, 76, 22};
    const YBitmap first = Draw(separated, rect);
    const YBitmap second = Draw(plain, rect);
    int32_t lit = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 80; ++x)
        {
            const uint32_t pixel = first.GetPixels()[x + y * 80];
            ASSERT_EQ(pixel, second.GetPixels()[x + y * 80]) << x << "," << y;
            if (pixel != 0xFF000000u)
            {
                ++lit;
                // Inside the rectangle inset by the spacing.
                EXPECT_TRUE(x >= 5 && x <= 74 && y >= 3 && y <= 21) << x << "," << y;
            }
        }
    EXPECT_GT(lit, 20);

    // A rectangle smaller than the text cuts it to the rectangle.
    const YBitmap cut = Draw(separated, YRect{0, 0, 15, 23});
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 16; x < 80; ++x)
            EXPECT_EQ(cut.GetPixels()[x + y * 80], 0xFF000000u) << x << "," << y;
}


// The caption drawer of the tests at a scale of its own, recording the blend mode of its texts.
class YScaledCaptionDrawer : public test::YAnsweringDrawer<test::YRecordingDrawer>
{
public:
    using YAnsweringDrawer::YAnsweringDrawer;
    int32_t ScaleValue(int32_t value) override { return value * scale; }
    int32_t ScaleSize(int32_t value) override { return value * scale; }
    int32_t AlignedTextOut(YFont& font, const YRect& r, const YString& text, int32_t flags, const uint32_t& c,
                           int32_t blendMode) override
    {
        textBlendModes.push_back(blendMode);
        return YAnsweringDrawer::AlignedTextOut(font, r, text, flags, c, blendMode);
    }
    int32_t scale = 1;
    std::vector<int32_t> textBlendModes;
};

TEST_F(YCaptionTest, AMultiResolutionImageCountsWithItsSizeAtTheDrawersScale)
{
    YScaledCaptionDrawer scaled{100, 50};
    scaled.answers = drawer.answers;
    // 40 x 20 pixels made for scale 2: 20 x 10 at scale 1, 40 x 20 at scale 2.
    YBitmap image(40, 20);
    image.SetMultiResolution(true, 2);
    YSharedCaption caption;
    caption.Edit().SetBitmap(&image);
    caption.Edit().imageFlags = 0x01 | 0x08; // left, top
    struct Case
    {
        int32_t scale;
        bool multiResolution;
        int32_t width;
        int32_t height;
        const char* call;
    };
    // The size and the drawing at the top-left corner, inset by the spacing of 2 and 1.
    const Case cases[] = {
        {1, true, 24, 12, "StretchBlt(2,1,21,10)(0,0,39,19)"},
        {2, true, 44, 22, "BitBlt(2,1,41,20)(0,0)"},
        {1, false, 44, 22, "BitBlt(2,1,41,20)(0,0)"},
        {2, false, 44, 22, "BitBlt(2,1,41,20)(0,0)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.scale) + (c.multiResolution ? " multi" : " plain"));
        scaled.scale = c.scale;
        image.SetMultiResolution(c.multiResolution, 2);
        int32_t width = 0;
        int32_t height = 0;
        caption.GetSize(scaled, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        scaled.calls.clear();
        caption.Draw(scaled, YRect{0, 0, 99, 49});
        ASSERT_EQ(scaled.calls.size(), 3u);
        EXPECT_EQ(scaled.calls[1], c.call);
    }
    // Beside a text the image takes its logical width: 10 + gap 4 + 20, plus the spacing.
    scaled.scale = 1;
    image.SetMultiResolution(true, 2);
    caption.Edit().SetText(YString("ab"));
    caption.Edit().imagePosition = YCaption::kImageLeft;
    int32_t width = 0;
    int32_t height = 0;
    caption.GetSize(scaled, width, height);
    EXPECT_EQ(width, 20 + 4 + 10 + 2 * 2);
    EXPECT_EQ(height, 10 + 2 * 1);
    // Drawn, the image takes its 20 columns and the text starts after them and the gap.
    scaled.calls.clear();
    caption.Draw(scaled, YRect{0, 0, 99, 49});
    ASSERT_EQ(scaled.calls.size(), 4u);
    EXPECT_EQ(scaled.calls[1], "Text(26,1,97,48)FF102030/8");
    EXPECT_EQ(scaled.calls[2], "StretchBlt(2,1,21,10)(0,0,39,19)");
}

TEST_F(YCaptionTest, TextAndImageDrawInTheCaptionsBlendMode)
{
    YScaledCaptionDrawer recording{100, 50};
    recording.answers = drawer.answers;
    YSharedCaption caption = TextCaption("ab");
    EXPECT_EQ(caption.Get()->blendMode, 1);
    caption.Edit().blendMode = 0;
    // Copies keep it, a reset leaves it.
    YCaption copy(*caption.Get());
    EXPECT_EQ(copy.blendMode, 0);
    copy.Reset();
    EXPECT_EQ(copy.blendMode, 0);
    caption.Draw(recording, YRect{0, 0, 49, 29});
    caption.Edit().blendMode = 1;
    caption.Draw(recording, YRect{0, 0, 49, 29});
    EXPECT_EQ(recording.textBlendModes, (std::vector<int32_t>{0, 1}));
}

// The caption drawer of the tests, recording the texts it is handed.
class YTextRecordingCaptionDrawer : public test::YAnsweringDrawer<test::YRecordingDrawer>
{
public:
    using YAnsweringDrawer::YAnsweringDrawer;
    int32_t AlignedTextOut(YFont& font, const YRect& r, const YString& text, int32_t flags, const uint32_t& c,
                           int32_t blendMode) override
    {
        texts.push_back(text);
        return YAnsweringDrawer::AlignedTextOut(font, r, text, flags, c, blendMode);
    }
    std::vector<YString> texts;
};

// A single-line caption that asks for it ends its text in an ellipsis where the text is wider than
// the rectangle inside its spacings (2 on each side); a caption that wraps, or that does not ask,
// draws its whole text. "Big Hall" is 34 pixels wide.
TEST_F(YCaptionTest, ASingleLineTextWiderThanItsRectangleEndsInAnEllipsis)
{
    struct Case
    {
        const char* text;
        uint8_t alignment;
        bool ellipsis;
        int32_t right;
        const char16_t* drawn;
    };
    const Case cases[] = {
        {"Big Hall", 0x18, true, 37, u"Big Hall"},
        {"Big Hall", 0x18, true, 36, u"Big Ha\u2026"},
        {"Big Hall", 0x19, true, 23, u"Big\u2026"},
        {"Big # Hall", 0x18, true, 23, u"Big\u2026"},
        {"Big Hall", 0x08, true, 23, u"Big Hall"},
        {"Big Hall", 0x18, false, 23, u"Big Hall"},
    };
    YTextRecordingCaptionDrawer recording{100, 50};
    recording.answers = drawer.answers;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        YSharedCaption caption(c.text, c.alignment);
        caption.Edit().endsInEllipsis = c.ellipsis;
        recording.texts.clear();
        caption.Draw(recording, YRect{0, 0, c.right, 19});
        EXPECT_EQ(recording.texts, (std::vector<YString>{YString(c.drawn)}));
    }
    // A copy asks for it too; a reset leaves it.
    YSharedCaption caption("Big Hall", 0x18);
    caption.Edit().endsInEllipsis = true;
    YCaption copy(*caption.Get());
    EXPECT_TRUE(copy.endsInEllipsis);
    copy.Reset();
    EXPECT_TRUE(copy.endsInEllipsis);
}

} // namespace caption_test
} // namespace corvale
