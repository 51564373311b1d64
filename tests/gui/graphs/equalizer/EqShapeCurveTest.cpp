#include "gui/graphs/equalizer/EqShapeCurve.h"

#include "gui/YGraphItemTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace eq_shape_curve_test
{

// A +9 dB peak at 1 kHz in a plot of 301 x 241 pixels (100 pixels per decade, 5 per dB): the
// curve's top lies near (170, 75) and 0 dB on row 120.
class EqShapeCurveTest : public test::YGraphItemFixture
{
protected:
    EqShapeCurveTest() : YGraphItemFixture(301, 241)
    {
        equalizer.bandCount = 1;
        equalizer.SetBandCount(true);
        YEqualizerBand& band = *equalizer.bands[0];
        band.X = 3.0;
        band.Y = 9.0;
        band.type = kPlainPeak;
        band.Enabled = true;
        editor->AddGraph(&curve, false);
    }

    YIntegratedEqualizer equalizer;
    EqShapeCurve curve{equalizer, 0};
};

TEST_F(EqShapeCurveTest, DrawsTheResponseAsALineOverAnAreaToTheBaseline)
{
    PaintItem(curve);
    EXPECT_TRUE(IsBlank()) << "before set-up the curve draws nothing";

    equalizer.Setup(1, 48000.0);
    equalizer.needsUpdate = true;
    PaintItem(curve);
    ASSERT_EQ(curve.GetPoints().size(), 301u) << "one point per pixel column";
    EXPECT_NEAR(curve.GetPoints()[170].y, 120.0 - 5.0 * curve.shape.ResponseAt(curve.GetMapping().ToValueX(170)), 1e-9);
    EXPECT_NEAR(curve.GetPoints()[170].y, 75.0, 0.5);
    EXPECT_NE(At(170, 75), kBackground) << "line";
    const uint32_t area = At(170, 100);
    const uint32_t line = At(170, 75);
    EXPECT_NE(area, kBackground) << "area between curve and 0 dB";
    EXPECT_LT(area & 0xFF00, line & 0xFF00) << "the area is fainter than the line";
    EXPECT_EQ(At(170, 60), kBackground);
    EXPECT_EQ(At(170, 130), kBackground) << "nothing below the baseline where the curve is above";
    EXPECT_EQ(At(20, 110), kBackground);

    // Outside the clip nothing is drawn and the pending change stays pending.
    equalizer.needsUpdate = true;
    target.Fill(kBackground);
    drawer.SetClipRect(YRect{400, 400, 500, 500});
    curve.Paint(*editor, drawer);
    EXPECT_TRUE(equalizer.needsUpdate);
    EXPECT_TRUE(IsBlank());
}

} // namespace eq_shape_curve_test
} // namespace corvale
