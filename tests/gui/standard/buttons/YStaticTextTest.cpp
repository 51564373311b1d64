/*
 * Checks the layout ratios, caption handling and drawing of static texts and of labels, which are
 * a kind of static text. Controls are built both in code and from XML definitions, since the two
 * ways must agree on ratios and captions. The drawing test measures a caption with a fake font of
 * known metrics and paints it into a bitmap.
 */
#include "gui/standard/buttons/YStaticText.h"

#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/buttons/YLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvale
{
namespace static_text_test
{

namespace cf = control_flags;

TEST(YStaticTextTest, StaticTextsAndLabelsTakeNoExtraSpaceAndNoFocus)
{
    YControl window;
    YStaticText stretched(&window, YString("S"), YSharedCaption("Text", 0x18), true);
    YStaticText fixed(&window, YString("F"), YSharedCaption("Text", 0x18), false);
    YLabel label(&window, YString("L"), YSharedCaption("Label", 0x18));
    // The casts give all three the same pointer type, which the braced list needs because YLabel
    // is a different class.
    for (const YStaticText* text :
         {static_cast<const YStaticText*>(&stretched), static_cast<const YStaticText*>(&fixed),
          static_cast<const YStaticText*>(&label)})
    {
        EXPECT_EQ(text->controlType, YStaticText::kControlTypeStatic);
        EXPECT_FALSE(text->HasFlag(cf::kTabStop));
        EXPECT_EQ(text->textAlpha, 180);
    }
    // The last constructor argument decides the horizontal ratio: true gives 100 and false gives
    // 0, both with 100 vertically. A label takes no share in either direction.
    EXPECT_EQ(stretched.layoutRatio, (YPoint{100, 100}));
    EXPECT_EQ(fixed.layoutRatio, (YPoint{0, 100}));
    EXPECT_EQ(label.layoutRatio, (YPoint{0, 0}));
}

TEST(YStaticTextTest, DefinitionsGiveTheCaptionAndTheMultilineRatios)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><static text=\"One\"/><label text=\"Two\"/>"
                                          "<multilinestatic text=\"Three\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 3);
    auto* single = dynamic_cast<YStaticText*>(root.GetChild(0));
    auto* label = dynamic_cast<YLabel*>(root.GetChild(1));
    auto* wrapped = dynamic_cast<YStaticText*>(root.GetChild(2));
    ASSERT_TRUE(single != nullptr && label != nullptr && wrapped != nullptr);
    EXPECT_EQ(single->GetShownCaption().GetText(), "One");
    // A static element cannot wrap and gets the fixed ratios, while multilinestatic yields the
    // same class with wrapping on and the stretched ratios.
    EXPECT_FALSE(single->GetShownCaption().Get()->CanWrap());
    EXPECT_EQ(single->layoutRatio, (YPoint{0, 100}));
    EXPECT_EQ(label->GetShownCaption().GetText(), "Two");
    EXPECT_EQ(label->layoutRatio, (YPoint{0, 0}));
    EXPECT_EQ(wrapped->GetShownCaption().GetText(), "Three");
    EXPECT_TRUE(wrapped->GetShownCaption().Get()->CanWrap());
    EXPECT_EQ(wrapped->layoutRatio, (YPoint{100, 100}));

    // Caption attributes without a text change a copy of the caption the control was given.
    YSharedCaption given("Kept", 0x18);
    // Built in code with a shared caption, so a definition applied later could change the caller's
    // object as well.
    YStaticText coded(&root, YString("Coded"), given, true);
    YXMLNode only;
    test::ParseDefinitionText(only, "<static borderx=\"7\"/>");
    coded.LoadDefinition(only);
    EXPECT_EQ(coded.GetShownCaption().GetText(), "Kept");
    EXPECT_EQ(coded.GetShownCaption().Get()->spacingX, 7);
    // The caller's caption keeps a spacing of 0 while the control shows 7, so the control changed
    // its own copy.
    EXPECT_EQ(given.Get()->spacingX, 0);
}

TEST(YStaticTextTest, TheCaptionIsMeasuredAndDrawnAtTheSofterAlpha)
{
    test::YTestStyle style;
    auto font = test::MakeFakeFont(8, 2, 5, 3);
    style.font = font.get();
    YControl root;
    root.SetFlag(cf::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    window->windowLook = &style;
    auto* text = new YStaticText(window, YString("T"), YSharedCaption("ab", 0x18), true);
    int32_t width = 0;
    int32_t height = 0;
    text->ComputeOwnSize(width, height);
    EXPECT_GE(height, 10); // one line of 10 pixels and the caption's spacing
    // Measured again after the change, so the new width must come from the new caption and not
    // from a remembered size.
    text->SetCaption(YSharedCaption("abcd", 0x18));
    int32_t wider = 0;
    int32_t same = 0;
    text->ComputeOwnSize(wider, same);
    EXPECT_EQ(wider, width + 10); // two more characters of 5 pixels
    EXPECT_EQ(same, height);

    // Inclusive edges again: 20 by 10 pixels, the whole bitmap.
    text->clientRect = YRect{0, 0, 19, 9};
    YBitmap bitmap(20, 10);
    bitmap.Fill(0xFFFFFFFFu);
    YControlDrawerToYBitmap drawer(text, &bitmap);
    text->Paint(drawer);
    // Black text (colour 0) at alpha 180 over white: 255 - 180 = 75 in each channel.
    uint32_t darkest = 0xFFFFFFFFu;
    // Pixels outside the glyphs stay white, so the minimum over all 200 picks one that the text
    // covers.
    for (int32_t i = 0; i < 200; ++i)
        darkest = std::min(darkest, bitmap.GetPixels()[i]);
    // Only the lowest channel is compared, and the tolerance of 1 allows for rounding in the
    // blend.
    EXPECT_LE(std::abs(int32_t(darkest & 0xFF) - 75), 1);
    delete window;
}

} // namespace static_text_test
} // namespace corvale
