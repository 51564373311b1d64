#include "reverb/ReverbTestSupport.h"

#include "reverb/modulation/YFreqShiftNode.h"

#include <cmath>
#include <numbers>

using namespace corvale;
using corvale::test::Sine;
using corvale::test::TreeFixture;

namespace
{

YFreqShiftNode& Shifter(TreeFixture& tree)
{
    return dynamic_cast<YFreqShiftNode&>(*tree.root);
}

// The amplitude of one frequency in x from sample `from` on.
double Amplitude(const std::vector<float>& x, size_t from, double frequency)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 48000.0;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

} // namespace

// The shift is the given one, range x factor when a factor is given, or drawn per channel within
// the range (a factor is not limited: the low-pass corner of a shift beyond half the rate stays at
// 1 Hz); shifts above 20 Hz run a low-pass (upwards) or high-pass (downwards) first.
TEST(YFreqShiftNode, ShiftAndAntiAliasingFilter)
{
    struct Case
    {
        const char* text;
        double shift;
        int32_t filterType; // -1: none
        double corner;
    };
    const Case cases[] = {
        {"freqshift(500;5)", 5.0, -1, 0.0},
        {"freqshift(500;100)", 100.0, kBiquadLowPass, 23900.0},
        {"freqshift(500;100;0.5)", 250.0, kBiquadLowPass, 23750.0},
        {"freqshift(1000;-30)", -30.0, kBiquadHighPass, 30.0},
        {"freqshift(20000;-20000)", -10000.0, kBiquadHighPass, 10000.0},
        {"freqshift(1000;;3)", 3000.0, kBiquadLowPass, 21000.0},
        {"freqshift(10000;;5)", 50000.0, kBiquadLowPass, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        YFreqShiftNode& node = Shifter(tree);
        EXPECT_DOUBLE_EQ(node.GetShift(0), c.shift);
        EXPECT_EQ(node.IsAntiAliasing(0), c.filterType >= 0);
        if (c.filterType >= 0)
        {
            EXPECT_EQ(node.GetAntiAliasingFilter(0).type, c.filterType);
            EXPECT_DOUBLE_EQ(node.GetAntiAliasingFilter(0).frequency, c.corner);
        }
        const std::vector<float> y = tree.Run(corvale::test::Noise(3000, 5));
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v));
    }
    TreeFixture drawn("freqshift", 4);
    YFreqShiftNode& node = Shifter(drawn);
    for (int32_t c = 0; c < 4; ++c)
    {
        EXPECT_GE(node.GetShift(c), -1000.0);
        EXPECT_LT(node.GetShift(c), 1000.0);
    }
}

// A sine comes out moved by the shift, up or down, with the mirror image suppressed; a shift of 0
// keeps the frequency and the level (the all-pass chains change only the phase).
TEST(YFreqShiftNode, MovesASineByTheShift)
{
    struct Case
    {
        const char* text;
        double want;
        double mirror;
    };
    for (const Case c : {Case{"freqshift(1000;300)", 1300.0, 700.0}, Case{"freqshift(1000;-300)", 700.0, 1300.0},
                         Case{"freqshift(1000;0)", 1000.0, 1300.0}})
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text);
        const std::vector<float> y = tree.Run(Sine(1000.0, 24000));
        EXPECT_NEAR(Amplitude(y, 4800, c.want), 1.0, 0.03);
        EXPECT_LT(Amplitude(y, 4800, c.mirror), 0.03);
    }
}

TEST(YFreqShiftNode, RealtimeProcessing)
{
    TreeFixture tree("freqshift(1000;300)", 2);
    corvale::test::ExpectRealtimeProcessing(tree, 2);
}
