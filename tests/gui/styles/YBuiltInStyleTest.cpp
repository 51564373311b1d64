#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLookIds.h"
#include "gui/look/YLookParts.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/styles/YStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvale
{
namespace built_in_style_test
{

std::string Plain(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// The built-in style draws in the skin's typeface and palette: every standard font is a Roboto
// face; panels are dark, texts light and the accent a bright cyan that stands out from both.
TEST(YBuiltInStyleTest, ItDrawsInTheSkinsTypefaceAndPalette)
{
    test::BuiltInStyleRig rig;
    YStyle& style = rig.Style();
    for (int32_t i = 0; i < YStyle::kFontCount; ++i)
    {
        SCOPED_TRACE(i);
        YFont* font = style.GetFont(i);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->GetFace(), nullptr);
        EXPECT_EQ(Plain(font->GetFace()->Face).rfind("Roboto", 0), 0u) << Plain(font->GetFace()->Face);
    }
    const uint32_t background = style.GetMainColor(0);
    const uint32_t text = style.GetTableColor(0);
    const uint32_t accent = style.GetMainColor(3);
    EXPECT_LT(test::ContrastRatio(background, 0xFF000000u), 1.5) << "a dark panel";
    EXPECT_GE(test::ContrastRatio(text, background), 12.0) << "light text";
    EXPECT_GE(test::ContrastRatio(accent, background), 7.0);
    // Cyan: blue and green well above red.
    EXPECT_GT((accent >> 8 & 0xFF) - (accent >> 16 & 0xFF), 100u);
    EXPECT_GT((accent & 0xFF) - (accent >> 16 & 0xFF), 100u);
}

// A message box stands apart from the window it opens over, whose panels and frame may have the
// box's own frame colour: the built-in style draws a line one line wide around its edge, at least
// 3:1 against the frame colour, at 1x and 2x; another window's edge is its frame. Before, a message
// box's edge was the frame colour as every window's.
TEST(YBuiltInStyleTest, AMessageBoxHasAnEdgeThatStandsApartFromTheFrame)
{
    for (const int32_t scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        test::BuiltInStyleRig rig(scale);
        YStyle& style = rig.Style();
        YControl& window = *rig.window;
        window.controlType = 2;
        window.size = YSize{80 * scale, 60 * scale};
        const uint32_t frame = style.GetMainColor(1) | 0xFF000000u;
        const auto paint = [&] {
            YBitmap bitmap(window.size.width, window.size.height);
            YDrawerToYBitmap drawer(&bitmap);
            style.PaintControl(&window, drawer);
            return bitmap;
        };
        const auto at = [](YBitmap& bitmap, int32_t x, int32_t y) {
            return bitmap.GetPixels()[y * bitmap.GetWidth() + x] | 0xFF000000u;
        };
        YBitmap plain = paint();
        EXPECT_EQ(at(plain, 0, 30 * scale), frame);
        window.SetFlag(control_flags::kMessageBox, true);
        YBitmap box = paint();
        const int32_t right = window.size.width - 1;
        const int32_t bottom = window.size.height - 1;
        const uint32_t edge = at(box, 0, 30 * scale);
        EXPECT_GE(test::ContrastRatio(edge, frame), 3.0) << std::hex << edge;
        for (const auto& [x, y] : {std::pair{scale - 1, 30 * scale}, std::pair{40 * scale, 0},
                                   std::pair{40 * scale, scale - 1}, std::pair{right, 30 * scale},
                                   std::pair{40 * scale, bottom}, std::pair{0, 0}, std::pair{right, bottom}})
            EXPECT_EQ(at(box, x, y), edge) << x << ", " << y;
        EXPECT_EQ(at(box, scale, 30 * scale), frame) << "the edge is one line wide";
        EXPECT_EQ(at(box, right - scale, 30 * scale), frame);
    }
}

// A push button's caption stands centred across its face (the captions' own alignment puts them
// at the left), at 1x and 2x.
TEST(YBuiltInStyleTest, ButtonCaptionsStandCentredOnTheirFaces)
{
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        test::BuiltInStyleRig rig(scale);
        auto* button = new YButton(rig.window, YString("Ok"), YSharedCaption("Ok", 0x18));
        button->position = YPoint{20, 20};
        button->size = YSize{int32_t(200 * scale), int32_t(26 * scale)};
        button->SetFlag(control_flags::kSizePassSetsSize, false);
        rig.OpenWindow();
        YBitmap shown;
        const auto texts = test::DrawAndMeasureTexts(*rig.window, &shown);
        ASSERT_EQ(texts.size(), 1u);
        // The caption's ink: the pixels of the face's middle row band that are light.
        const YPoint at = button->windowOrigin;
        int32_t left = shown.GetWidth();
        int32_t right = -1;
        for (int32_t y = at.y + 3; y < at.y + button->size.height - 3; ++y)
            for (int32_t x = at.x + 3; x < at.x + button->size.width - 3; ++x)
                if ((shown.GetPixels()[y * shown.GetWidth() + x] >> 8 & 0xFF) > 0xA0)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        const double middle = at.x + (button->size.width - 1) / 2.0;
        EXPECT_NEAR((left + right) / 2.0, middle, 2.0 * scale);
    }
}

// A scroll bar's arrows are buttons a user sees and hits: 16 pixels square at 1x (32 at 2x), the
// triangle in each 10 x 5 pixels (22 x 11), symmetric across the bar, and at more than 4.5:1 on
// its face also on an inactive bar (before: 12-pixel buttons, 7 x 3 triangles at 3.0:1).
TEST(YBuiltInStyleTest, ScrollBarArrowsAreLargeAndStandOutFromTheirFaces)
{
    for (const double scale : {1.0, 2.0})
        for (const bool active : {true, false})
        {
            SCOPED_TRACE(testing::Message() << scale << (active ? " active" : " inactive"));
            test::BuiltInStyleRig rig(scale);
            YStyle& style = rig.Style();
            YScrollBarParts bar;
            bar.size = YSize{int32_t(16 * scale), int32_t(200 * scale)};
            bar.active = active;
            bar.state = paint_state::kEnabled;
            bar.thumbStart = bar.size.height / 2;
            bar.thumbEnd = bar.thumbStart + 20;
            style.LayoutScrollBar(bar);
            EXPECT_EQ(bar.thickness, int32_t(16 * scale));
            EXPECT_EQ(bar.arrow, int32_t(16 * scale));
            YBitmap bitmap(bar.size.width, bar.size.height);
            bitmap.Fill(0xFFFF00FFu);
            YDrawerToYBitmap drawer(&bitmap);
            style.PaintScrollBar(drawer, bar);
            const auto at = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; };
            // The upper arrow's triangle: in its button, the pixels of the colour that stands out
            // most from the face above the triangle.
            const uint32_t face = at(bar.arrow / 2, int32_t(3 * scale));
            uint32_t mark = face;
            for (int32_t y = 0; y < bar.arrow; ++y)
                for (int32_t x = 0; x < bar.size.width; ++x)
                    if (test::ContrastRatio(at(x, y), face) > test::ContrastRatio(mark, face))
                        mark = at(x, y);
            int32_t left = bar.arrow, right = -1, top = bar.arrow, bottom = -1;
            for (int32_t y = 0; y < bar.arrow; ++y)
                for (int32_t x = 0; x < bar.size.width; ++x)
                    if (at(x, y) == mark)
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_EQ(right - left + 1, int32_t(scale == 1.0 ? 10 : 22));
            EXPECT_EQ(bottom - top + 1, int32_t(scale == 1.0 ? 5 : 11));
            EXPECT_EQ(left, bar.size.width - 1 - right) << "off the bar's middle";
            EXPECT_EQ(at(left, top), face) << "the triangle's corner lies on the face";
            EXPECT_GE(test::ContrastRatio(mark, face), 4.5) << std::hex << mark << " on " << face;
        }
}

} // namespace built_in_style_test
} // namespace corvale
