/*
 * Checks how a modulator mixes host sources into one signal and moves a parameter's normalized
 * position with it. Slots combine along a row, rows add up and depth scales the sum; drift joins
 * independently of depth. Each test builds its own ModulatorFixture and sends settings through the
 * single-value path (SumSources, MovePosition, ApplyModulation), the block path (RenderSignal,
 * ApplyModulationBlock) or both, which agree except where a test pins a difference. The context
 * keeps rendered sources until BeginBlock, so a changed source needs a new block. The storage
 * tests pass the same settings through XML elements.
 */
#include "plugin/ModulatorTestSupport.h"
#include "plugin/PluginTestSupport.h"

#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/parameters/YModulator.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{
namespace
{

// A source with a fixed value, or a value that moves with the offset (value + slope x offset),
// counting its renders; optionally constant over blocks, steady or behind a switch.
class TestSource : public YModulationSource
{
public:
    // The name belongs to the base class, so it is assigned in the body rather than in the
    // initializer list; FindSource and the stored "src" attributes work with it.
    TestSource(const char* sourceName, double v, double s = 0.0) : value(v), slope(s) { name = YString(sourceName); }
    bool IsConstant(YModulationContext&, void*, int32_t) override { return constant; }
    double GetValue(YModulationContext&, void*, YParameter*, int32_t offset, bool) override
    {
        // With slope 0.002 and start 0.2, the last sample of a 256 block is 0.2 + 0.002 x 255 =
        // 0.71, so the moving source stays inside 0..1 for a full block.
        return value + slope * double(offset);
    }
    void Render(YModulationContext& context, void* state, YParameter* parameter, float* buffer, int32_t count) override
    {
        // Counting here and then delegating leaves the rendered samples unchanged, while a test
        // can still tell a reused buffer from a second render.
        ++renders;
        YModulationSource::Render(context, state, parameter, buffer, count);
    }
    double value;
    double slope;
    // Promises one value for the whole block. The tests set it only on sources with slope 0, where
    // that promise holds; on a moving source the two paths would disagree.
    bool constant = false;
    int32_t renders = 0;
};

// A host with three sources ("Env 1" 0.8, "LFO 1" moving, "Velocity" 0.5), a modulated number
// parameter 0..1 at 0.5 and a context with room for blocks of 256.
struct ModulatorFixture
{
    // The order of these steps matters: sources first, because the context is sized by their
    // number, and the target's range and name before its modulator is created.
    ModulatorFixture()
    {
        // The order of adding fixes the indices that the tests use as plain numbers: 0 is "Env 1",
        // 1 is "LFO 1" and 2 is "Velocity".
        for (TestSource* source : {&env, &lfo, &velocity})
            host.AddSource(source);
        host.settings = &settings;
        test::DefineParameter(target, 0.0, 1.0, 0.5);
        // The modulator's own parameters carry this name, as in "Volume mod  - Depth", so it is in
        // place before CreateModulator runs.
        target.Name = YTinyString::Literal("Volume");
        target.CreateModulator(&host);
        // Room for three sources, 256 samples a block and four drift curves. A longer block would
        // not fit, which is why the longest one rendered with this context is 256.
        context.Reserve(host.GetSourceCount(), 256, 4);
    }
    YModulator& Modulator() { return *target.GetModulator(); }
    // Row i uses the given sources in its slots.
    void Use(int32_t row, std::initializer_list<int32_t> sources)
    {
        YModulator& m = Modulator();
        // Only ever raises the row count. Use(3, ...) on a new modulator therefore puts rows 0 to
        // 2 in use as well, with a source count of 0.
        m.rowCount = std::max(m.rowCount, row + 1);
        int32_t j = 0;
        for (const int32_t source : sources)
            m.GetSlot(row, j++).sourceIndex = source;
        // The count must follow the slots just filled, otherwise further slots would not take
        // part. A row has four slots, so a list may name four sources at most.
        m.sourceCounts[row] = j;
    }
    void Amount(int32_t row, int32_t slot, double amount)
    {
        Modulator().GetSlot(row, slot).amount.property.Write(amount);
    }

    // Members are destroyed in reverse order, so the target and its modulator go before the host,
    // and the host before the sources it refers to. Keep this order when adding members.
    TestSource env{"Env 1", 0.8};
    TestSource lfo{"LFO 1", 0.2, 0.002};
    TestSource velocity{"Velocity", 0.5};
    YModulationHost host;
    YPluginModulationContext settings;
    YNumberParameter target;
    YModulationContext context;
};

// Pins what an untouched modulator looks like. Other tests lean on these defaults: an amount of 1
// lets a source through unscaled, and a depth of 0 silences the rows until a test writes it.
TEST(YModulatorTest, NewModulatorHasItsDefaultsAndNames)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.circular);
    EXPECT_EQ(m.rowCount, 0);
    EXPECT_EQ(m.domain, 0);
    EXPECT_FALSE(m.outputTransformationEnabled);
    EXPECT_EQ(m.outputTransformation.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(m.outputTransformation.GetValue(0.25), 0.25);
    EXPECT_EQ(m.GetDepth().property.Get(), 0.0);
    EXPECT_EQ(m.GetAnalogDrift().property.Get(), 0.0);
    EXPECT_EQ(YString(m.GetDepth().Name), YString::Literal("Volume mod  - Depth"));
    EXPECT_EQ(YString(m.GetDepth().HostName), YString::Literal("Depth"));
    EXPECT_EQ(YString(m.GetDepth().ShortName), YString::Literal("Depth"));
    EXPECT_EQ(YString(m.GetAnalogDrift().Name), YString::Literal("Volume mod  - Analog drift"));
    EXPECT_EQ(YString(m.GetAnalogDrift().ShortName), YString::Literal("Analog"));
    // The short label is a row letter followed by a slot number from 1, so row 3, slot 3 is "D4"
    // and row 0, slot 1 is "A2".
    EXPECT_EQ(YString(m.GetSlot(3, 3).amount.Name), YString::Literal("Volume mod  - D4"));
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            const YModulatorAmountParameter& amount = m.GetSlot(i, j).amount;
            EXPECT_EQ(amount.property.Get(), 1.0);
            // Only the first slot of a row may be negative, since it sets the sign of the row. In
            // later slots the amount says how far the operation is applied, from 0 to 1.
            EXPECT_EQ(amount.property.minimum, j == 0 ? -1.0 : 0.0);
            EXPECT_EQ(amount.Flags & (YParameterBase::kStored | YParameterBase::kAutomatable), 0u);
            EXPECT_EQ(m.GetSlot(i, j).sourceIndex, -1);
        }
    // The fine step is 0.00025 of the range: the first slot spans 2 (-1 to 1) and gets 0.0005, the
    // others span 1 and get 0.00025.
    EXPECT_DOUBLE_EQ(m.GetSlot(0, 0).amount.property.fineIncrement, 0.0005);
    EXPECT_DOUBLE_EQ(m.GetSlot(0, 1).amount.property.fineIncrement, 0.00025);
    // A second call keeps the first modulator.
    f.target.CreateModulator(&f.host);
    // Keeping the same object matters because a plugin may already hold pointers to the
    // modulator's parameters, as AddToPlugin registers them by address.
    EXPECT_EQ(f.target.GetModulator(), &m);
    EXPECT_NE(f.target.Flags & YParameterBase::kHasModulator, 0u);
    // The target alone changes nothing but the clamp.
    for (const double x : {0.3, 1.2, -0.1})
        EXPECT_DOUBLE_EQ(m.ApplyModulation(x, f.context, 0), std::clamp(x, 0.0, 1.0));
}

// The order is a contract, because plugin parameters are reached by index: target, depth, drift,
// then the 16 amounts row by row. That makes 1 + 2 + 16 = 19 records. For k = 6 the slot is row 6
// / 4 = 1, column 6 % 4 = 2.
TEST(YModulatorTest, AddToPluginAppendsTheTargetThenItsEighteenParameters)
{
    ModulatorFixture f;
    test::TestPlugin plugin;
    const int32_t before = plugin.GetParameterCount();
    f.target.AddToPlugin(plugin, YString::Literal("P"));
    ASSERT_EQ(plugin.GetParameterCount(), before + 19);
    EXPECT_EQ(plugin.GetRecord(before).parameter, &f.target);
    EXPECT_EQ(plugin.GetRecord(before + 1).parameter, &f.Modulator().GetDepth());
    EXPECT_EQ(plugin.GetRecord(before + 2).parameter, &f.Modulator().GetAnalogDrift());
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_EQ(plugin.GetRecord(before + 3 + k).parameter, &f.Modulator().GetSlot(k / 4, k % 4).amount) << k;
}

struct SignalCase
{
    const char* name;
    double envValue;
    double amount;
    bool upAndDown;
    bool invert;
    // The operations are 0 multiply, 1 add, 2 subtract, 3 maximum and 4 minimum; any other number
    // leaves the row as it was.
    int32_t operation; // of slot 1 (velocity source set to furtherValue); -1: no slot 1
    double furtherValue;
    double furtherAmount;
    double depth;
    // The signal after depth, before it moves a position, so it may be negative.
    double expected;
};

// The first slot gives source x amount. A further slot computes its operation on the row so far
// and blends towards that result by its own amount: row + amount x (result - row).
TEST(YModulatorTest, RowsCombineAsTheOperationsSay)
{
    // Some rows worked out: up and down maps 0.8 to 2 x 0.8 - 1 = 0.6, then x 0.5 = 0.3. Invert
    // gives (1 - 0.8) x 0.5 = 0.1. Mul half goes halfway from 0.5 to 0.5 x 0 = 0, so 0.25. Max
    // goes halfway from 0.5 to 0.8, so 0.65. Min goes halfway from 0.5 to 0.1, so 0.3.
    const SignalCase cases[] = {
        {"amount", 0.8, 0.5, false, false, -1, 0, 0, 1.0, 0.4},
        {"up and down", 0.8, 0.5, true, false, -1, 0, 0, 1.0, 0.3},
        {"invert", 0.8, 0.5, false, true, -1, 0, 0, 1.0, 0.1},
        {"mul", 0.5, 1.0, false, false, 0, 0.0, 1.0, 1.0, 0.0},
        {"mul half", 0.5, 1.0, false, false, 0, 0.0, 0.5, 1.0, 0.25},
        {"add", 0.5, 1.0, false, false, 1, 0.2, 0.5, 1.0, 0.6},
        {"sub", 0.5, 1.0, false, false, 2, 0.2, 0.5, 1.0, 0.4},
        {"max", 0.5, 1.0, false, false, 3, 0.8, 0.5, 1.0, 0.65},
        {"min", 0.5, 1.0, false, false, 4, 0.1, 0.5, 1.0, 0.3},
        {"unknown operation", 0.5, 1.0, false, false, 7, 0.1, 0.5, 1.0, 0.5},
        {"depth", 0.8, 0.5, false, false, -1, 0, 0, -0.5, -0.2},
        {"depth 0", 0.8, 0.5, false, false, -1, 0, 0, 0.0, 0.0},
    };
    for (const SignalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps operations, flags and amounts of one case out of the
        // next.
        ModulatorFixture f;
        f.env.value = c.envValue;
        f.velocity.value = c.furtherValue;
        if (c.operation >= 0)
            f.Use(0, {0, 2});
        else
            f.Use(0, {0});
        YModulator& m = f.Modulator();
        f.Amount(0, 0, c.amount);
        m.GetRowBlock().upAndDown[0] = c.upAndDown;
        m.GetSlot(0, 0).invert = c.invert;
        if (c.operation >= 0)
        {
            m.GetSlot(0, 1).operation = c.operation;
            f.Amount(0, 1, c.furtherAmount);
        }
        m.GetDepth().property.Write(c.depth);
        // The single path works in double, hence the tight bound; the block path below works in
        // float buffers and gets 1e-6.
        EXPECT_NEAR(m.SumSources(f.context, 0), c.expected, 1e-12);
        // The block path agrees within float rounding, for constant and rendered sources.
        for (const bool constant : {false, true})
        {
            f.env.constant = constant;
            f.velocity.constant = constant;
            // Starts a new block, so the second pass takes the constant route instead of finding
            // the buffers rendered by the first.
            f.context.BeginBlock();
            std::vector<float> signal(17);
            m.RenderSignal(f.context, signal.data(), 17);
            for (const float s : signal)
                EXPECT_NEAR(s, c.expected, 1e-6) << constant;
        }
    }
}

// Tells apart three ways of having no source: a switched-off source silences its own row, an
// unassigned slot silences the whole signal, and a modulator without a host has no assigned slots
// at all.
TEST(YModulatorTest, RowsSumAndUnassignedOrSwitchedOffSourcesCount)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    m.GetDepth().property.Write(1.0);
    f.Use(0, {0});
    f.Use(1, {2});
    // Row 0 gives 0.8 and row 1 gives 0.5; the sum of 1.3 is not limited here, since only the
    // final position is clamped or wrapped.
    EXPECT_NEAR(m.SumSources(f.context, 0), 1.3, 1e-12);
    // A row in use with count 0 still evaluates its first slot.
    m.sourceCounts[1] = 0;
    EXPECT_NEAR(m.SumSources(f.context, 0), 1.3, 1e-12);
    // A first source switched off: the row gives nothing.
    YToggleParameter off;
    // Relies on a newly constructed toggle reading as off. Only row 1 uses velocity, so 1.3 drops
    // to the 0.8 of row 0.
    f.velocity.onSwitch = &off;
    EXPECT_NEAR(m.SumSources(f.context, 0), 0.8, 1e-12);
    f.velocity.onSwitch = nullptr;
    // An unassigned slot, or one naming no source of the host, makes the whole signal 0.
    for (const int32_t index : {-1, 3, 1000})
    {
        // Valid indices are 0 to 2. The value 3 is the first one past the end, and -1 is the
        // unassigned mark.
        m.GetSlot(1, 0).sourceIndex = index;
        EXPECT_EQ(m.SumSources(f.context, 0), 0.0) << index;
        f.context.BeginBlock();
        // Filled with 7 so that the zeros must have been written by RenderSignal and not left
        // over.
        std::vector<float> signal(8, 7.0f);
        m.RenderSignal(f.context, signal.data(), 8);
        for (const float s : signal)
            EXPECT_EQ(s, 0.0f) << index;
    }
    // Without a host nothing is assigned.
    YNumberParameter lone;
    test::DefineParameter(lone, 0.0, 1.0, 0.5);
    lone.CreateModulator(nullptr);
    lone.GetModulator()->rowCount = 1;
    lone.GetModulator()->sourceCounts[0] = 1;
    // Index 0 would name a source if there were a host, so the 0 result comes from the missing
    // host alone.
    lone.GetModulator()->GetSlot(0, 0).sourceIndex = 0;
    EXPECT_EQ(lone.GetModulator()->SumSources(f.context, 0), 0.0);
}

// Here the two paths differ on purpose of the test: one value at a time, an unassigned further
// slot makes the whole signal 0, while the block path keeps what the row had (0.8) and still adds
// row 1 (0.5), giving 1.3.
TEST(YModulatorTest, FurtherSlotWithoutSourceEndsOnlyItsRowInTheBlockPath)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    m.GetDepth().property.Write(1.0);
    f.Use(0, {0, 2});
    f.Use(1, {2});
    m.GetSlot(0, 1).sourceIndex = -1;
    EXPECT_EQ(m.SumSources(f.context, 0), 0.0);
    std::vector<float> signal(8);
    m.RenderSignal(f.context, signal.data(), 8);
    for (const float s : signal)
        EXPECT_NEAR(s, 1.3f, 1e-6);
}

struct MoveCase
{
    const char* name;
    double position;
    double signal;
    int32_t domain;
    bool circular;
    double expected;
};

// In domain 0 the signal is added to the normalized position itself. In domain 1 the position
// stands for a frequency from 20 to 20000 on a logarithmic scale, and the signal is added in hertz
// at 10000 per unit.
TEST(YModulatorTest, DomainAndWrapMoveThePosition)
{
    // For "frequency", position 0.5 is 20 x 1000^0.5 = 632.46 Hz; 0.01 adds 100 Hz, and 732.46 Hz
    // is turned back into a position. "frequency top wrapped" shows that the limit at 20000 Hz
    // comes before the wrap: the position becomes 1 and wraps to 0, where wrapping the unlimited
    // frequency would leave about 0.06. "wrap at one" shows that 1 itself counts as 0.
    const MoveCase cases[] = {
        {"wrap above", 0.75, 0.5, 0, true, 0.25},
        {"wrap below", 0.25, -0.5, 0, true, 0.75},
        {"wrap at one", 0.5, 0.5, 0, true, 0.0},
        {"wrap 0.9 + 0.2", 0.9, 0.2, 0, true, 0.1},
        {"wrap 0.1 - 0.4", 0.1, -0.4, 0, true, 0.7},
        {"clamp", 0.9, 0.3, 0, false, 1.0},
        {"frequency", 0.5, 0.01, 1, false, std::log(732.4555320336759 / 20.0) / std::log(1000.0)},
        {"frequency top", 0.5, 2.0, 1, false, 1.0},
        {"frequency bottom", 0.5, -1.0, 1, false, 0.0},
        {"frequency top wrapped", 0.5, 3.0, 1, true, 0.0},
        {"other domain is 0", 0.5, 0.25, 5, false, 0.75},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatorFixture f;
        YModulator& m = f.Modulator();
        m.domain = c.domain;
        m.circular = c.circular;
        EXPECT_NEAR(m.MovePosition(c.position, c.signal), c.expected, 1e-9);
        // The same through the block path with a constant source giving the signal.
        f.env.value = c.signal;
        // With amount and depth at 1, the constant source passes its value on as the signal,
        // negative values and values above 1 included.
        f.env.constant = true;
        f.Use(0, {0});
        m.GetDepth().property.Write(1.0);
        std::vector<float> values(5, float(c.position));
        f.context.BeginBlock();
        m.ApplyModulationBlock(f.context, values.data(), 5);
        // Wider than the bound above because position and signal pass through float on this path.
        for (const float v : values)
            EXPECT_NEAR(v, c.expected, 2e-6);
    }
}

// IsActive says whether the modulator has anything to apply; IsIdle says whether its result can be
// taken as unchanging. Rows count only if rowCount is above 0, and drift counts separately.
TEST(YModulatorTest, ActivityAndIdleness)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    EXPECT_FALSE(m.IsActive());
    EXPECT_TRUE(m.IsIdle());
    f.Use(0, {0});
    EXPECT_FALSE(m.IsIdle());
    f.env.steady = true;
    // A steady source does not move by itself, so a row made of it alone leaves the modulator
    // idle. A switched-off source has the same effect.
    EXPECT_TRUE(m.IsIdle());
    f.env.steady = false;
    YToggleParameter off;
    f.env.onSwitch = &off;
    EXPECT_TRUE(m.IsIdle());
    m.GetSlot(0, 0).sourceIndex = -1;
    // An unassigned slot does not count as idle, even though it gives a signal of 0.
    EXPECT_FALSE(m.IsIdle());
    // Drift: the gate and an amount above 1e-8.
    m.rowCount = 0;
    f.settings.modulationOn = 1;
    // The limit is exclusive: exactly 1e-8 is still no drift.
    m.GetAnalogDrift().property.Write(1e-8);
    EXPECT_FALSE(m.IsActive());
    m.GetAnalogDrift().property.Write(0.5);
    EXPECT_TRUE(m.IsActive());
    EXPECT_FALSE(m.IsIdle());
    // Lock-free processing on the host suppresses drift even with the gate open and an amount set.
    f.host.lockFreeProcessing = true;
    EXPECT_FALSE(m.IsActive());
    f.host.lockFreeProcessing = false;
    f.settings.modulationOn = 0;
    EXPECT_FALSE(m.IsActive());
}

// Depth keeps its default of 0 and no row is in use, so whatever comes out is drift alone and
// shows that depth does not scale it.
TEST(YModulatorTest, DriftIsNoiseForSingleValuesAndASmoothBoundedCurveForBlocks)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    f.settings.modulationOn = 1;
    f.settings.modulationAmount = 0.5;
    m.GetAnalogDrift().property.Write(0.5);
    // Lies outside the possible range, so the first comparison cannot match by chance.
    double previous = 2.0;
    for (int32_t i = 0; i < 50; ++i)
    {
        const double s = m.SumSources(f.context, 0);
        // The bound is the product of the setting's amount and the parameter: 0.5 x 0.5 = 0.25.
        EXPECT_LE(std::fabs(s), 0.25);
        EXPECT_NE(s, previous);
        previous = s;
    }
    // Full drift and amount: within -1 to 1; new points once a second at rate 0 (48000 samples),
    // 16 a second at rate 1 (every 3000 samples).
    f.settings.modulationAmount = 1.0;
    m.GetAnalogDrift().property.Write(1.0);
    f.host.sampleRate = 48000.0;
    for (const double rate : {0.0, 1.0})
    {
        SCOPED_TRACE(rate);
        f.settings.driftRate = rate;
        // A new context for each rate starts the curve afresh, because the context holds the drift
        // curves; the 1 in Reserve is room for a single one.
        YModulationContext context;
        context.Reserve(3, 256, 1);
        std::vector<float> signal(256);
        int64_t samples = 0;
        float last = 0.0f;
        double largestStep = 0.0;
        // 200 x 256 = 51200 samples, a little over one second at 48000, so even the slow rate
        // passes one new point and the fast one about 17.
        for (int32_t block = 0; block < 200; ++block)
        {
            context.BeginBlock();
            m.RenderSignal(context, signal.data(), 256);
            for (const float s : signal)
            {
                ASSERT_LE(std::fabs(s), 1.0f);
                // The first sample has no predecessor. After that, last carries over from block to
                // block, so a jump at a block border would be caught too.
                if (samples > 0)
                    largestStep = std::max(largestStep, double(std::fabs(s - last)));
                last = s;
                ++samples;
            }
        }
        // Smooth: the curve moves little from sample to sample.
        EXPECT_LT(largestStep, rate == 0.0 ? 1e-3 : 1e-2);
    }
    // Past the drift pool no curve is added.
    YModulationContext small;
    small.Reserve(3, 64, 0);
    std::vector<float> signal(64, 0.0f);
    small.BeginBlock();
    m.RenderSignal(small, signal.data(), 64);
    for (const float s : signal)
        EXPECT_EQ(s, 0.0f);
}

// Mixes every feature that could make the paths drift apart: three rows of different length,
// several operations, a negative amount, inversion, up and down, a slot curve and the output
// curve.
TEST(YModulatorTest, BlockPathEqualsSinglePathAndNeitherAllocatesNorWaits)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    f.Use(0, {1, 0, 2});
    f.Use(1, {2, 1});
    f.Use(2, {1});
    m.GetRowBlock().upAndDown[2] = true;
    m.GetSlot(0, 1).operation = 3;
    m.GetSlot(0, 2).operation = 1;
    m.GetSlot(1, 1).operation = 0;
    m.GetSlot(1, 1).invert = true;
    f.Amount(0, 0, -0.7);
    f.Amount(0, 1, 0.4);
    f.Amount(1, 1, 0.9);
    // The slot's curve is created before it is enabled, and before the checker exists, because
    // creating it allocates.
    m.GetSlot(2, 0).CreateTransformation();
    m.GetSlot(2, 0).transformationEnabled = true;
    m.outputTransformationEnabled = true;
    m.GetDepth().property.Write(0.6);
    std::vector<float> values(256);
    std::vector<float> expected(256);
    // Declared after the vectors and the curve, so that only the calls in the loop fall under its
    // watch.
    test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        // 37 is odd and so shares no factor with 256, which makes the lengths run through all
        // values from 1 to 256 in 256 calls: 1, 38, 75 and so on. The last call is forced to the
        // full block.
        const int32_t n = call == 999 ? 256 : 1 + (call * 37) % 256;
        f.context.BeginBlock();
        for (int32_t i = 0; i < n; ++i)
        {
            values[size_t(i)] = float(i) / float(n);
            // Must run before the block call, which overwrites values in place. The sample index
            // goes in as the offset so that moving sources are read at the same moment as in the
            // block.
            expected[size_t(i)] = float(m.ApplyModulation(double(values[size_t(i)]), f.context, i));
        }
        m.ApplyModulationBlock(f.context, values.data(), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(values[size_t(i)], expected[size_t(i)], 2e-5) << call << " " << i;
    }
    EXPECT_REALTIME_CLEAN(checker);
}

// Covers the early exits and the sharing of rendered sources through the context.
TEST(YModulatorTest, BlockPathLeavesValuesAloneWhenOffAndRendersEachSourceOnce)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    std::vector<float> values = {1.5f, -0.5f, 0.5f};
    // No rows, no drift: unchanged, not even clamped.
    m.ApplyModulationBlock(f.context, values.data(), 3);
    // ApplyModulation would clamp 1.5 to 1; the block call returns early instead, so callers must
    // not count on it to limit values.
    EXPECT_EQ(values[0], 1.5f);
    f.Use(0, {1});
    m.enabled = false;
    m.ApplyModulationBlock(f.context, values.data(), 3);
    EXPECT_EQ(values[1], -0.5f);
    m.enabled = true;
    // Two modulators reading the same rendered source in one block: one render.
    YNumberParameter second;
    test::DefineParameter(second, 0.0, 1.0, 0.5);
    second.CreateModulator(&f.host);
    second.GetModulator()->rowCount = 1;
    second.GetModulator()->sourceCounts[0] = 1;
    second.GetModulator()->GetSlot(0, 0).sourceIndex = 1;
    f.context.BeginBlock();
    m.ApplyModulationBlock(f.context, values.data(), 3);
    second.GetModulator()->ApplyModulationBlock(f.context, values.data(), 3);
    // Also shows that the disabled call above rendered nothing, and that depth, still 0 here, does
    // not stop a source from being rendered.
    EXPECT_EQ(f.lfo.renders, 1);
    // Without this the buffer of the previous block would be reused and the count would stay at 1.
    f.context.BeginBlock();
    m.ApplyModulationBlock(f.context, values.data(), 3);
    EXPECT_EQ(f.lfo.renders, 2);
    // An inactive source gives zeros.
    f.context.SetSourceActive(1, false);
    f.context.BeginBlock();
    // Depth is raised so that the zeros below come from the inactive source and not from a depth
    // of 0.
    m.GetDepth().property.Write(1.0);
    std::vector<float> signal(3, 9.0f);
    m.RenderSignal(f.context, signal.data(), 3);
    EXPECT_EQ(signal[2], 0.0f);
}

// The amount law is a signed square around the middle. For 0.75, 2 x 0.75 - 1 = 0.5, squared 0.25:
// over -1..1 that is 0.25, over 0..1 it is (0.25 + 1) / 2 = 0.625. It gives finer control near the
// centre.
TEST(YModulatorTest, AmountLawAndDepthTexts)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    EXPECT_DOUBLE_EQ(m.GetSlot(0, 0).amount.property.NormalizedToValue(0.75), 0.25);
    EXPECT_DOUBLE_EQ(m.GetSlot(0, 0).amount.property.NormalizedToValue(0.25), -0.25);
    EXPECT_DOUBLE_EQ(m.GetSlot(0, 1).amount.property.NormalizedToValue(0.75), 0.625);
    EXPECT_NEAR(m.GetSlot(0, 1).amount.property.ValueToNormalized(0.625), 0.75, 1e-12);
    EXPECT_NEAR(m.GetSlot(0, 0).amount.property.ValueToNormalized(-0.25), 0.25, 1e-12);
    EXPECT_EQ(m.GetSlot(0, 1).amount.NormalizedToText(1.0), YString::Literal("100.0%"));
    // "A1" accepts -1, "A2" holds -0.5 at 0.
    m.GetSlot(0, 0).amount.property.Write(-1.0);
    m.GetSlot(0, 0).amount.Validate();
    EXPECT_EQ(m.GetSlot(0, 0).amount.property.Get(), -1.0);
    m.GetSlot(0, 1).amount.property.Write(-0.5);
    m.GetSlot(0, 1).amount.Validate();
    EXPECT_EQ(m.GetSlot(0, 1).amount.property.Get(), 0.0);

    // The text shows the depth, then the value the target reaches at full signal. Depth is linear
    // from -1 to 1, so position 0.75 is 50%.
    YModulatorDepthParameter& depth = m.GetDepth();
    const auto text = [&](double p) { return depth.NormalizedToText(p); };
    YString expected = YString::Literal("0.00% , max ");
    expected += f.target.NormalizedToText(0.5);
    EXPECT_EQ(text(0.5), expected);
    // 0.7 + 0.5 = 1.2 is clamped to 1.0; once circular is set the same sum wraps to 0.2.
    f.target.property.Write(0.7);
    YString top = YString::Literal("50.00% , max ");
    top += f.target.NormalizedToText(1.0);
    EXPECT_EQ(text(0.75), top);
    m.circular = true;
    YString wrapped = YString::Literal("50.00% , max ");
    wrapped += f.target.NormalizedToText(0.2);
    EXPECT_EQ(text(0.75), wrapped);
    // Text is read as percent: 25 gives (0.25 + 1) / 2 = 0.625.
    EXPECT_DOUBLE_EQ(depth.TextToNormalized(YString::Literal("25")), 0.625);
    EXPECT_DOUBLE_EQ(depth.TextToNormalized(YString::Literal("-100")), 0.0);
    EXPECT_TRUE(std::isnan(depth.TextToNormalized(YString::Literal("x")))) << "a text without a number is no depth";
}

// Names match regardless of case, with an optional leading "Note ". The prefix alone leaves no
// name to look up and gives -1.
TEST(YModulatorTest, FindSourceTakesTheNotePrefix)
{
    ModulatorFixture f;
    EXPECT_EQ(f.host.FindSource(YString::Literal("lfo 1")), 1);
    EXPECT_EQ(f.host.FindSource(YString::Literal("Note velocity")), 2);
    EXPECT_EQ(f.host.FindSource(YString::Literal("NOTE env 1")), 0);
    EXPECT_EQ(f.host.FindSource(YString::Literal("Note ")), -1);
    EXPECT_EQ(f.host.FindSource(YString::Literal("Pitch")), -1);
}

// --- Storage -------------------------------------------------------------------------------------

struct StoredModulator
{
    // Stores the fixture's modulator through its parameter into a fresh element.
    static std::unique_ptr<YXMLNode> Save(ModulatorFixture& f)
    {
        // The returned element owns everything stored in it; the context only borrows it and ends
        // with this call.
        auto element = std::make_unique<YXMLNode>(YTextRef("Item"));
        YStoreContext context(YStoreContext::kStoring, element.get());
        f.target.StoreModulator(context, YString::Literal("P"));
        return element;
    }
    static void Load(ModulatorFixture& f, YXMLNode& element)
    {
        // Flags of 0 mean loading. The "P" must equal the one used in Save, because it is part of
        // the child element's name, "MODP".
        YStoreContext context(0, &element);
        f.target.StoreModulator(context, YString::Literal("P"));
    }
};

// A modulator at its defaults leaves no child element, so loading has to treat a missing one as
// defaults.
TEST(YModulatorTest, DefaultModulatorStoresNothing)
{
    ModulatorFixture f;
    const auto element = StoredModulator::Save(f);
    EXPECT_EQ(element->GetFirstSubItem(), nullptr);
}

TEST(YModulatorTest, StoredSettingsLoadBack)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    m.enabled = false;
    m.circular = true;
    m.domain = 1;
    m.GetDepth().property.Write(-0.25);
    m.GetAnalogDrift().property.Write(0.3);
    f.Use(0, {1, 2});
    f.Use(1, {0});
    m.GetRowBlock().upAndDown[1] = true;
    m.GetSlot(0, 1).operation = 3;
    m.GetSlot(0, 1).invert = true;
    f.Amount(0, 1, 0.4);
    m.GetSlot(0, 0).CreateTransformation();
    m.GetSlot(0, 1).CreateTransformation();
    m.GetSlot(0, 1).transformationEnabled = true;
    m.outputTransformationEnabled = true;
    // Sources and operations are written by name, not by number, so index 1 appears as "LFO 1" and
    // operation 3 as "Max". The digit in "src0" or "op1" is the slot within the row.
    const auto element = StoredModulator::Save(f);
    YXMLNode* item = element->FindSubItem(YTextRef("MODP"));
    ASSERT_NE(item, nullptr);
    YXMLNode* row = item->FindSubItem(YTextRef("R0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetAttributeString(YHashedName("src0"), YString()), YString::Literal("LFO 1"));
    EXPECT_EQ(row->GetAttributeString(YHashedName("op1"), YString()), YString::Literal("Max"));
    EXPECT_NE(row->FindSubItem(YTextRef("Transformation1")), nullptr);

    // A second fixture with the same source names: loading has to look the names up in its host to
    // get the indices back.
    ModulatorFixture g;
    StoredModulator::Load(g, *element);
    YModulator& l = g.Modulator();
    EXPECT_FALSE(l.enabled);
    EXPECT_TRUE(l.circular);
    EXPECT_EQ(l.domain, 1);
    EXPECT_DOUBLE_EQ(l.GetDepth().property.Get(), -0.25);
    EXPECT_DOUBLE_EQ(l.GetAnalogDrift().property.Get(), 0.3);
    EXPECT_EQ(l.rowCount, 2);
    EXPECT_EQ(l.sourceCounts[0], 2);
    EXPECT_EQ(l.sourceCounts[1], 1);
    EXPECT_EQ(l.GetSlot(0, 0).sourceIndex, 1);
    EXPECT_EQ(l.GetSlot(0, 1).sourceIndex, 2);
    EXPECT_EQ(l.GetSlot(1, 0).sourceIndex, 0);
    EXPECT_TRUE(l.GetRowBlock().upAndDown[1]);
    EXPECT_EQ(l.GetSlot(0, 1).operation, 3);
    EXPECT_TRUE(l.GetSlot(0, 1).invert);
    EXPECT_DOUBLE_EQ(l.GetSlot(0, 1).amount.property.Get(), 0.4);
    // The row's shared "Enabled" turns on every slot of the row that has a curve.
    EXPECT_TRUE(l.GetSlot(0, 0).transformationEnabled);
    EXPECT_TRUE(l.GetSlot(0, 1).transformationEnabled);
    EXPECT_NE(l.GetSlot(0, 0).transformation, nullptr);
    EXPECT_TRUE(l.outputTransformationEnabled);
    EXPECT_EQ(l.outputTransformation.GetPointCount(), 2);
}

struct LoadCase
{
    const char* name;
    const char* element; // attributes of the modulator element
    const char* row;     // attributes of R0 (null: no row element)
    int32_t rowCount;
    int32_t slots;
    int32_t domain;
    int32_t operation;
    int32_t source;
    double amount;
};

// Loading must end in a usable state whatever the element holds: counts are limited to 0..4,
// unknown names fall back to 0 and amounts are held in their range.
TEST(YModulatorTest, LoadsDamagedAndUnusualForms)
{
    // A missing or unknown source name gives index 0, the first source, while rows not in use go
    // back to -1. Domain and operation names match in any case. An amount of 2 is held at 1, but
    // -0.5 stays, since slot 0 reaches down to -1.
    const LoadCase cases[] = {
        {"empty", "", nullptr, 0, 0, 0, 0, -1, 1.0},
        {"domain in other case", "Domain=linear FREQUENCY", nullptr, 0, 0, 1, 0, -1, 1.0},
        {"unknown domain", "Domain=Pitch", nullptr, 0, 0, 0, 0, -1, 1.0},
        {"count too large", "Count=9", "Count=7|src0=LFO 1|op0=max", 4, 4, 0, 3, 1, 1.0},
        {"count negative", "Count=-3", nullptr, 0, 0, 0, 0, -1, 1.0},
        {"missing source", "Count=1", "Count=1", 1, 1, 0, 0, 0, 1.0},
        {"unknown source", "Count=1", "Count=1|src0=Nothing", 1, 1, 0, 0, 0, 1.0},
        {"unknown operation", "Count=1", "Count=1|op0=Pow", 1, 1, 0, 0, 0, 1.0},
        {"amount above", "Count=1", "Count=1|x0=2", 1, 1, 0, 0, 0, 1.0},
        {"amount negative", "Count=1", "Count=1|x0=-0.5", 1, 1, 0, 0, 0, -0.5},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatorFixture f;
        // Something to be reset.
        f.Use(0, {2, 2, 2, 2});
        f.Use(3, {1});
        YXMLNode element(YTextRef("MOD"));
        const auto apply = [](YXMLNode& node, const char* attributes) {
            YStringArray pieces;
            YString(attributes).Split(u'|', pieces);
            for (int32_t k = 0; k < pieces.Count(); ++k)
            {
                const YString& piece = pieces[k];
                const int32_t equals = piece.FindNoCase(YString::Literal("="));
                // Pieces without a name before "=" are skipped, which lets an empty text set no
                // attributes. Splitting only at "|" keeps the space in "LFO 1".
                if (equals > 0)
                    node.SetAttribute(YHashedName(piece.Left(equals)),
                                      YVariant(piece.Mid(equals + 1, piece.GetLength() - equals - 1)));
            }
        };
        apply(element, c.element);
        if (c.row != nullptr)
            apply(*element.AddSubItem(YTextRef("R0")), c.row);
        YStoreContext loading(0, &element);
        YModulator& m = f.Modulator();
        // Store reads straight from the given element, unlike StoreModulator, which goes through
        // the "MODP" child.
        m.Store(loading);
        EXPECT_EQ(m.rowCount, c.rowCount);
        EXPECT_EQ(m.sourceCounts[0], c.slots);
        EXPECT_EQ(m.domain, c.domain);
        EXPECT_EQ(m.GetSlot(0, 0).operation, c.operation);
        EXPECT_EQ(m.GetSlot(0, 0).sourceIndex, c.source);
        EXPECT_DOUBLE_EQ(m.GetSlot(0, 0).amount.property.Get(), c.amount);
        // Does nothing when all four rows are in use, so the limit on the counts is checked
        // separately below.
        for (int32_t i = c.rowCount; i < 4; ++i)
        {
            EXPECT_EQ(m.sourceCounts[i], 0) << i;
            EXPECT_EQ(m.GetSlot(i, 0).sourceIndex, -1) << i;
        }
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_LE(m.sourceCounts[i], 4);
        // Whatever loaded evaluates to a finite value inside 0..1.
        for (int32_t offset : {0, 100})
        {
            const double x = m.ApplyModulation(0.5, f.context, offset);
            // NaN fails both comparisons, so this catches it as well as values out of range.
            EXPECT_TRUE(x >= 0.0 && x <= 1.0);
        }
    }
}

// --- Modulated parameter values on the real modulator --------------------------------------------

TEST(YModulatorTest, ParameterValuesWithEqualEndsAnswerTheMinimum)
{
    test::LineModulatorFactory factory;
    YModulationContext context;
    context.Reserve(1, 64, 1);
    YNumberParameter flat;
    test::DefineParameter(flat, 3.0, 3.0, 3.0);
    test::LineModulatorFactory::Attach(flat).base = 0.3;
    EXPECT_EQ(flat.GetModulatedValue(context, 0), 3.0);
    std::vector<float> block(16, 0.0f);
    flat.RenderModulatedBlock(context, 16, block.data());
    for (const float v : block)
        EXPECT_EQ(v, 3.0f);
}

// PrepareModulation moves the old current value to previousValue, takes the parameter's value as
// the new one and picks the flags: one value per block while the modulator is idle, modulated
// values once a moving source is in use.
TEST(YModulatorTest, PreparationFollowsTheModulator)
{
    ModulatorFixture f;
    YModulator& m = f.Modulator();
    f.target.currentValue = 0.2;
    f.target.PrepareModulation();
    EXPECT_EQ(f.target.previousValue, 0.2);
    EXPECT_EQ(f.target.currentValue, 0.5);
    EXPECT_EQ(f.target.modulatedFlag, 0);
    EXPECT_EQ(f.target.perBlockFlag, 1);
    f.Use(0, {1});
    f.target.PrepareModulation();
    EXPECT_EQ(f.target.modulatedFlag, 1);
    EXPECT_EQ(f.target.perBlockFlag, 0);
    m.enabled = false;
    f.target.PrepareModulation();
    EXPECT_EQ(f.target.modulatedFlag, 0);
}

} // namespace
} // namespace corvale
