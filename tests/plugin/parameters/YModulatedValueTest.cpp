/*
 * Checks how a parameter combines its own movement within a block with a modulator's signal, once
 * as a single value per block and once sample by sample. The start value is turned into a position
 * between 0 and 1, the signal is added there, and the parameter's law maps the sum back to a
 * value. The tests write the start, end and flags directly, so each case controls exactly which
 * source the result comes from.
 */
#include "plugin/ModulatorTestSupport.h"

#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

using test::DefineParameter;
using test::LineModulatorFactory;

TEST(YModulatedValueTest, ValueForABlockMovesTheStartPositionByTheSignal)
{
    LineModulatorFactory factory;
    YModulationContext context;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double start, signal;
        bool frequencyMode, wrapping;
        double expected;
    };
    // A linear parameter from 0 to 10: the position is a tenth of the value.
    const Case cases[] = {
        {"linear", 5.0, 0.3, false, false, 8.0},
        {"bounded at the maximum", 9.0, 0.3, false, false, 10.0},
        {"wrapped", 9.0, 0.3, false, true, 2.0},
        {"bounded at the minimum", 1.0, -0.5, false, false, 0.0},
        {"wrapped below", 1.0, -0.5, false, true, 6.0},
        // Position 0.5 is 632.46 Hz; 100 Hz more is position 0.52128.
        {"frequency", 5.0, 0.01, true, false, 10.0 * std::log(732.4555320336759 / 20.0) / std::log(1000.0)},
        {"frequency bounded", 5.0, 3.0, true, false, 10.0},
        {"frequency bounded and wrapped", 5.0, 3.0, true, true, 0.0},
        {"no number moves nothing", 5.0, nan, false, false, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YNumberParameter parameter;
        DefineParameter(parameter, 0.0, 10.0, 4.0);
        parameter.previousValue = c.start;
        // The end value differs from the start in each case, so reading it by mistake would show:
        // the linear case would give 10 instead of 8.
        parameter.currentValue = 7.0;
        auto& modulator = LineModulatorFactory::Attach(parameter);
        modulator.base = c.signal;
        modulator.SetModes(c.frequencyMode, c.wrapping);
        // Wrapping keeps the fractional part: 0.9 + 0.3 = 1.2 becomes 0.2, thus 2, and 0.1 - 0.5 =
        // -0.4 becomes 0.6, thus 6. In frequency mode the sum is bounded first, so an overshoot
        // ends at position 1, which wrapping then turns into 0.
        EXPECT_NEAR(parameter.GetModulatedValue(context, 64), c.expected, 1e-9);
        // With the modulated flag clear the applied value stands, whatever start and end are.
        parameter.modulatedFlag = 0;
        EXPECT_EQ(parameter.GetModulatedValue(context, 64), 4.0);
    }
    YNumberParameter plain;
    DefineParameter(plain, 0.0, 10.0, 4.0);
    plain.previousValue = 1.0;
    // The flag alone is not enough: with no modulator attached, the applied value is returned and
    // the start of 1.0 is ignored.
    plain.modulatedFlag = 1;
    EXPECT_EQ(plain.GetModulatedValue(context, 64), 4.0);
}

TEST(YModulatedValueTest, BlockRendersTheRampOrTheStartAndAddsTheSignalPerSample)
{
    LineModulatorFactory factory;
    YModulationContext context;
    struct Case
    {
        const char* name;
        double start, end;
        bool modulated, rampFlag;
        double slope;
        std::vector<float> expected;
    };
    // A ramp divides the distance by the sample count, (4 - 2) / 4 = 0.5, so the last sample is
    // 3.5 and the end value itself is not reached within the block. A slope of 0.01 in position is
    // 0.1 per sample over a range of 10.
    const Case cases[] = {
        {"ramp", 2.0, 4.0, false, false, 0.0, {2.0f, 2.5f, 3.0f, 3.5f}},
        {"constant", 2.0, 2.0, false, false, 0.0, {2.0f, 2.0f, 2.0f, 2.0f}},
        {"modulated without the ramp flag holds the start", 2.0, 4.0, true, false, 0.0, {2.0f, 2.0f, 2.0f, 2.0f}},
        {"modulated ramp", 2.0, 4.0, true, true, 0.0, {2.0f, 2.5f, 3.0f, 3.5f}},
        {"signal per sample", 2.0, 2.0, true, false, 0.01, {2.0f, 2.1f, 2.2f, 2.3f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YNumberParameter parameter;
        DefineParameter(parameter, 0.0, 10.0, 4.0);
        parameter.previousValue = c.start;
        parameter.currentValue = c.end;
        if (c.modulated)
        {
            LineModulatorFactory::Attach(parameter).slope = c.slope;
            // Only modulated cases set this flag; the plain ramp is expected to move without it.
            parameter.rampFlag = c.rampFlag ? 1 : 0;
        }
        std::vector<float> block(4);
        parameter.RenderModulatedBlock(context, 4, block.data());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(block[i], c.expected[i], 1e-6) << i;
    }
}

TEST(YModulatedValueTest, LawsMapPositionsBothWays)
{
    LineModulatorFactory factory;
    YModulationContext context;
    // A frequency between 20 Hz and 20 kHz is modulated on its logarithmic scale, a time on its
    // quartic one.
    YLogFrequencyOffParameter frequency;
    DefineParameter(frequency, 20.0, 20000.0, 632.4555320336759);
    LineModulatorFactory::Attach(frequency).base = 0.1;
    // The start lies at position 0.5, so a signal of 0.1 gives 0.6, about 1262 Hz.
    EXPECT_NEAR(frequency.GetModulatedValue(context, 0), 20.0 * std::pow(1000.0, 0.6), 1e-6);
    // Allocated ahead of the checker's scope, and sized for the longest block the loop requests, 1
    // + 255 samples.
    std::vector<float> block(256);
    {
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
            frequency.RenderModulatedBlock(context, 1 + call % 256, block.data());
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_NEAR(block[0], 20.0 * std::pow(1000.0, 0.6), 0.01);

    YTimeParameter time;
    DefineParameter(time, 0.0, 10.0, 0.0);
    time.previousValue = 0.0;
    time.currentValue = 10.0;
    // The ramp is straight in position, not in value: the second sample is the law's value at 0.25
    // rather than 2.5. This holds with no modulator attached.
    time.RenderModulatedBlock(context, 4, block.data());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(block[size_t(i)], time.property.NormalizedToValue(0.25 * i), 1e-5) << i;
}

} // namespace
} // namespace corvale
