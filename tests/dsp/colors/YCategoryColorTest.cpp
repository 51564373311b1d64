/*
 * Checks that CategoryColor matches the whole name first, then words within it, and otherwise
 * returns kDefaultCategoryColor. A table of mixed-case names drives one comparison loop.
 */
#include "dsp/colors/YCategoryColor.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace
{

// Channels are not masked, so each must stay within 0 to 255; Rgb(0, 127, 125) gives 0xFF007F7D.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

TEST(YCategoryColorTest, NamesThenWordsThenDefault)
{
    struct Case
    {
        const char16_t* name;
        uint32_t color;
    };
    // The trailing space in "Dynamics " defeats the whole-name match that "dynamics" gets, so
    // names are not trimmed.
    const Case cases[] = {
        {u"dynamics", Rgb(127, 93, 0)},
        {u"STEREO", Rgb(0, 127, 125)},
        {u"Sp\u00E9cial", Rgb(127, 0, 0)}, // accents ignored for whole names
        {u"stomps fx", Rgb(127, 93, 0)},   // whole name wins over the word "FX"
        {u"Stomps Main", Rgb(0, 127, 27)},
        {u"Vintage Reverb", Rgb(114, 127, 0)},
        {u"Stereo Delay", Rgb(114, 127, 0)},
        {u"Multi FX", Rgb(127, 0, 0)},
        {u"Graphic eq", Rgb(0, 127, 27)},
        {u"Time Warp", Rgb(127, 42, 110)},
        {u"pitch shifter", Rgb(127, 0, 50)},
        {u"Reverb Filter", Rgb(114, 127, 0)}, // first listed word decides
        {u"", kDefaultCategoryColor},
        {u"Utility", kDefaultCategoryColor},
        {u"Dynamics ", kDefaultCategoryColor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.name).size()));
        EXPECT_EQ(CategoryColor(YString(c.name)), c.color);
    }
    EXPECT_EQ(CategoryColor(YString("Guitar")), Rgb(127, 0, 0));
    // The table compares against the constant itself, so only this line pins its actual value.
    EXPECT_EQ(kDefaultCategoryColor, Rgb(79, 108, 127));
}

} // namespace
} // namespace corvale
