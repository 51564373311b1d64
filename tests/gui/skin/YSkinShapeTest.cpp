/*
 * Loads needle shapes from skin elements, sets the bound number and compares the single recorded
 * line with exact coordinates. The fixture places the needle before loading, because loading turns
 * skin coordinates into coordinates relative to that position. Painting mixes the directions
 * towards the min and max points by the value and draws from the centre at the length of the min
 * arm.
 */
#include "gui/skin/YSkinShape.h"

#include "gui/YSkinTestSupport.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_shape_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

// A needle placed at (100, 200) whose skin points are in the skin's coordinates.
struct NeedleFixture
{
    // With the position at (100, 200), the centre (150, 250) becomes (50, 50) and the default ends
    // become (10, 50) and (90, 50).
    explicit NeedleFixture(const std::string& attributes, const std::string& ends = "min='110,250' max='190,250'")
    {
        needle.position = YPoint{100, 200};
        test::ParseSkin(root, "<skin><control type='needle' size='100,100' center='150,250' " + ends + " " +
                                  attributes + "/></skin>");
        needle.LoadSkin(*root.GetFirstSubItem(), nullptr);
    }
    // Writes the number through its holder's pointer, so the next paint reads it without any
    // control event.
    Calls Paint(double value)
    {
        *number.holder.pointer = value;
        test::YSkinBlendRecorder drawer;
        EXPECT_FALSE(needle.PaintBackground(drawer));
        return drawer.calls;
    }

    YNumberProperty number;
    YXMLNode root;
    YControl window;
    YSkinShape needle{&window, YString("Needle"), &number};
};

TEST(YSkinShapeTest, TheNeedleMixesItsDirectionsAndKeepsTheMinLength)
{
    NeedleFixture fixture("color='FF000080' linewidth='3'");
    EXPECT_EQ(fixture.needle.size, (YSize{100, 100}));
    EXPECT_EQ(fixture.needle.center, (YPoint{50, 50}));
    EXPECT_EQ(fixture.needle.minPoint, (YPoint{10, 50}));
    EXPECT_EQ(fixture.needle.maxPoint, (YPoint{90, 50}));
    EXPECT_EQ(fixture.needle.controlType, 1);
    EXPECT_TRUE(fixture.needle.HasFlag(cf::kMouseTransparent));

    // In the recorded text the width follows "w" directly and the colour comes next: w3, then
    // 80FF0000.
    EXPECT_EQ(fixture.Paint(0.0), Calls{"LineF(50.000,50.000)(10.000,50.000)w380FF0000b1"});
    EXPECT_EQ(fixture.Paint(1.0), Calls{"LineF(50.000,50.000)(90.000,50.000)w380FF0000b1"});
    // Opposite directions mixed half way: no direction is left, so the needle has no length.
    EXPECT_EQ(fixture.Paint(0.5), Calls{"LineF(50.000,50.000)(50.000,50.000)w380FF0000b1"});

    // Scaled points and width (2 x 3) and the disabled alpha
    // ((0x80 + 1) x 30) >> 8 = 15.
    fixture.needle.SetDisplayScale(2.0, 1.5);
    // The centre moves to 50 x 2 = 100 and 50 x 1.5 = 75, and the line width follows the
    // horizontal scale.
    fixture.needle.SetFlag(cf::kEnabled, false);
    EXPECT_EQ(fixture.Paint(0.0), Calls{"LineF(100.000,75.000)(20.000,75.000)w60FFF0000b1"});
}

TEST(YSkinShapeTest, AQuarterTurnNeedleStaysOnItsCircle)
{
    // Both arms are 40 long. The even mix of left and up, brought back to that length, reaches 40
    // x 0.7071 = 28.284 on each axis, and 50 - 28.284 = 21.716.
    NeedleFixture fixture("", "min='110,250' max='150,210'");
    EXPECT_EQ(fixture.needle.lineWidth, 4);
    EXPECT_EQ(fixture.needle.color, 0xFF000000u);
    // Half way between left and up: the diagonal, 40 pixels long.
    EXPECT_EQ(fixture.Paint(0.5), Calls{"LineF(50.000,50.000)(21.716,21.716)w4FF000000b1"});
    // Without a value the needle rests at "min"; a width below 1 draws 1 pixel wide.
    YSkinShape unbound(&fixture.window, YString("Unbound"), nullptr);
    // This needle is never given a position, so its points keep the skin's own coordinates.
    unbound.LoadSkin(*fixture.root.GetFirstSubItem(), nullptr);
    // Set after loading, so it is painting that raises the width to 1.
    unbound.lineWidth = 0;
    test::YSkinBlendRecorder drawer;
    unbound.PaintBackground(drawer);
    EXPECT_EQ(drawer.calls, Calls{"LineF(150.000,250.000)(110.000,250.000)w1FF000000b1"});
}

TEST(YSkinShapeTest, EachRequiredAttributeIsNamedWhenMissing)
{
    // Each pass leaves out one of the four attributes and supplies the other three, so the
    // exception can name just the one that is absent.
    for (const char* missing : {"size", "center", "min", "max"})
    {
        SCOPED_TRACE(missing);
        std::string attributes;
        for (const char* name : {"size", "center", "min", "max"})
            if (std::string(name) != missing)
                attributes += std::string(" ") + name + "='1,1'";
        YXMLNode root;
        test::ParseSkin(root, "<skin><control" + attributes + "/></skin>");
        YControl window;
        YSkinShape needle(&window, YString("Needle"), nullptr);
        test::ExpectMissingSkinAttribute([&] { needle.LoadSkin(*root.GetFirstSubItem(), nullptr); }, missing);
    }
}

} // namespace skin_shape_test
} // namespace corvale
