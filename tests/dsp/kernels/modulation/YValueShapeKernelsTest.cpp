#include "dsp/kernels/YVectorKernels.h"

#include "dsp/EmulatedLanes.h"
#include "dsp/EmulatedOscillatorKernels.h"
#include "dsp/KernelTestSupport.h"
#include "dsp/OscillatorTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace value_shape_kernels_test
{
namespace
{

using test::GuardedBuffer;
using test::oscillator::kTableLength;
using test::oscillator::kVariants;
using test::oscillator::LoadWidths;
using test::oscillator::OscillatorVariant;
using test::oscillator::Phases;
using test::oscillator::ReadReference;
using test::oscillator::Wavetable;

constexpr int32_t kFirstType = 20;
constexpr int32_t kTypes = 10; // 20 to 29

struct Bodies
{
    YVectorKernels::WavetableReadKernel* readLinear;
    YVectorKernels::WavetableReadKernel* readCubic;
    YVectorKernels::ShapeRendererKernel* renderers[kTypes];
};

Bodies BodiesOf(const OscillatorVariant& variant)
{
    if (variant.emulated)
    {
        namespace e = kernels::emulated;
        return {e::WavetableReadLinear,
                e::WavetableReadCubic,
                {e::RenderShapeClipBelow, e::RenderShapeGate, e::RenderShapeAmplitudePower, e::RenderShapePhaseSteps,
                 e::RenderShapeOffsetRing, e::RenderShapeReverseRing, e::RenderShapeSelfWaveshape, e::RenderShapeSelfWaveshapeTwice,
                 e::RenderShapeSelfModulate, e::RenderShapeSelfModulateTwice}};
    }
    const int32_t level = variant.level;
    using K = YVectorKernels;
    return {K::WavetableReadLinear.BodyForLevel(level),
            K::WavetableReadCubic.BodyForLevel(level),
            {K::RenderShapeClipBelow.BodyForLevel(level), K::RenderShapeGate.BodyForLevel(level),
             K::RenderShapeAmplitudePower.BodyForLevel(level), K::RenderShapePhaseSteps.BodyForLevel(level),
             K::RenderShapeOffsetRing.BodyForLevel(level),
             K::RenderShapeReverseRing.BodyForLevel(level), K::RenderShapeSelfWaveshape.BodyForLevel(level),
             K::RenderShapeSelfWaveshapeTwice.BodyForLevel(level), K::RenderShapeSelfModulate.BodyForLevel(level),
             K::RenderShapeSelfModulateTwice.BodyForLevel(level)}};
}

// float(v) limited to [low, high], the upper limit first, as the kernels limit (NaN gives high).
float Limited(float v, float low, float high)
{
    const float upper = v < high ? v : high;
    return upper > low ? upper : low;
}

// The value of shape type `type` in double for one sample: x is the plain read of the level under
// test at the sample's phase p (so the value stages are checked on the value the body reads), c the
// sample's control. Positions are formed in float as the kernels form them; the reads at them are
// the double reference.
double ShapeReference(const Wavetable& table, int32_t type, float x, float p, float c, bool cubic, bool fused)
{
    const auto read = [&](float position) { return ReadReference(table, position, cubic); };
    switch (type)
    {
    case 20:
    {
        const float level = 2.0f * c - 1.0f;
        return level > x ? level : x;
    }
    case 21:
        return std::fabs(x) >= c ? x : 0.0;
    case 22:
    {
        const double k = std::pow(20.0, 2.0 * c - 1.0);
        return x < 0.0f ? -std::pow(-static_cast<double>(x), k) : std::pow(static_cast<double>(x), k);
    }
    case 23:
    {
        const float a = fused ? std::fma(c * c, 100.0f, 2.0f) : c * c * 100.0f + 2.0f;
        const float steps = std::floor(p * a);
        return read(static_cast<float>(static_cast<double>(steps) / a));
    }
    case 24:
        return x * read(p + c);
    case 25:
    {
        const double z = read(std::max(1.0f - p, 0.0f));
        return x + (z * x - x) * c;
    }
    case 26:
    case 27:
    {
        double y = x;
        for (int32_t link = 0; link < type - 25; ++link)
            y = read(Limited(static_cast<float>(0.5 * static_cast<float>(y) + 0.5), 0.0f, 1.0f));
        return x + (y - x) * c;
    }
    case 28:
    case 29:
    {
        const float g = static_cast<float>(static_cast<double>(c * c) * (type == 28 ? 8.0 : 2.0) + 0.5);
        double y = x;
        for (int32_t link = 0; link < type - 27; ++link)
        {
            const float v = Limited(static_cast<float>(y), -1.0f, 1.0f);
            y = read(fused ? std::fma(v, g, g) : (v + 1.0f) * g);
        }
        return y;
    }
    default:
        return 0.0;
    }
}

// How far a body may stand from the reference: exact for the floor and the gate, within the lane
// approximations (relative) for the power, within a few units of a rounded position elsewhere.
double Tolerance(int32_t type, double want)
{
    switch (type)
    {
    case 20:
    case 21:
        return 0.0;
    case 22:
        return 2e-4 * std::fabs(want) + 1e-6;
    default:
        return 1e-4;
    }
}

// The counts of the table-driven cases: 0 to 40 (every group split), 255 to 257 and 300 and 513
// (chunks of 256 and their remainders).
std::vector<int32_t> Counts()
{
    std::vector<int32_t> counts;
    for (int32_t count = 0; count <= 40; ++count)
        counts.push_back(count);
    for (const int32_t count : {255, 256, 257, 300, 513})
        counts.push_back(count);
    return counts;
}

// The control stream of a case: one value per sample (shift 0), one per four samples (shift 2) or
// one for the block (shift 30); the landmarks 0, 1, 0.5 and values outside [0, 1], which the
// renderers use unchanged, among random values in [0, 1].
std::vector<float> WideControls(int32_t count, int32_t shift, uint32_t seed)
{
    const int32_t values = shift == 0 ? count : (shift == 2 ? (count + 3) / 4 : 1);
    std::vector<float> control(static_cast<size_t>(values > 0 ? values : 1));
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float landmarks[] = {0.0f, 1.0f, 0.5f, 0.98f, -1.0f, 2.0f, 0.99f};
    for (size_t k = 0; k < control.size(); ++k)
        control[k] = k < 7 ? landmarks[(k + seed) % 7] : unit(generator);
    return control;
}

class ValueShapeKernels : public ::testing::TestWithParam<OscillatorVariant>
{
protected:
    void SetUp() override
    {
        if (!GetParam().emulated && test::ProcessorLevel() < GetParam().level)
            GTEST_SKIP() << "this processor lacks the " << GetParam().name
                         << " instructions: the body is compiled but cannot run here";
        bodies = BodiesOf(GetParam());
    }

    // Whether the bodies under test fuse multiply-adds: the positions of the reference are
    // rounded as theirs are, since the self-modulating chains magnify a rounding of a position.
    static bool Fused() { return GetParam().emulated || GetParam().level >= kInstructionSetAVX2; }

    YVectorKernels::ShapeRendererKernel* Renderer(int32_t type) const { return bodies.renderers[type - kFirstType]; }

    std::vector<float> PlainRead(const Wavetable& table, const float* phase, int32_t count, bool cubic)
    {
        std::vector<float> plain(static_cast<size_t>(std::max(count, 0)));
        Wavetable copy = table;
        (cubic ? bodies.readCubic : bodies.readLinear)(copy.Ref(), plain.data(), phase, count);
        return plain;
    }

    // Renders one constant-control block of 37 samples (16 + 16 + 4 + 1 at the widest level) at
    // one phase.
    std::vector<float> Render(Wavetable& table, int32_t type, float p, float c, bool cubic = false)
    {
        std::vector<float> phase(37, p), out(37);
        Renderer(type)(table.Ref(), out.data(), phase.data(), &c, 30, 37, cubic);
        return out;
    }

    Bodies bodies{};
};

INSTANTIATE_TEST_SUITE_P(Variants, ValueShapeKernels, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// Every renderer follows its reference for counts 0 to 40, 255 to 257, 300 and 513, control shifts
// 0, 2 and 30 and both reads: sample i takes control[i >> shift] by its index in the whole block,
// so the chunks of 256 change nothing; nothing outside the output is written.
TEST_P(ValueShapeKernels, RenderersFollowTheReference)
{
    Wavetable table(true);
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
    {
        for (const bool cubic : {false, true})
        {
            for (const int32_t shift : {0, 2, 30})
            {
                for (const int32_t count : Counts())
                {
                    SCOPED_TRACE(testing::Message() << "type " << type << (cubic ? ", cubic" : ", linear") << ", shift "
                                                    << shift << ", count " << count);
                    GuardedBuffer phase = Phases(count, static_cast<uint32_t>(count + type));
                    const std::vector<float> control = WideControls(count, shift, static_cast<uint32_t>(type + count));
                    const std::vector<float> plain = PlainRead(table, phase.data(), count, cubic);
                    GuardedBuffer out(count, 2);
                    Renderer(type)(table.Ref(), out.data(), phase.data(), control.data(), shift, count, cubic);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const float c = control[static_cast<size_t>(shift == 0 ? i : i >> shift)];
                        const double want = ShapeReference(table, type, plain[static_cast<size_t>(i)], phase[i], c,
                                                           cubic, Fused());
                        ASSERT_NEAR(out[i], want, Tolerance(type, want))
                            << "sample " << i << ", phase " << phase[i] << ", control " << c;
                    }
                    ASSERT_TRUE(out.GuardsIntact());
                }
            }
        }
    }
}

// A control stream at one value per four samples renders the same samples as the same values
// repeated per sample, also across a chunk boundary.
TEST_P(ValueShapeKernels, ControlShiftTwoEqualsTheExpandedStream)
{
    Wavetable table(true);
    constexpr int32_t kCount = 301;
    GuardedBuffer phase = Phases(kCount, 5);
    const std::vector<float> quarter = WideControls(kCount, 2, 9);
    std::vector<float> expanded(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        expanded[static_cast<size_t>(i)] = quarter[static_cast<size_t>(i / 4)];
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
    {
        SCOPED_TRACE(type);
        std::vector<float> a(kCount), b(kCount);
        Renderer(type)(table.Ref(), a.data(), phase.data(), quarter.data(), 2, kCount, false);
        Renderer(type)(table.Ref(), b.data(), phase.data(), expanded.data(), 0, kCount, false);
        EXPECT_EQ(a, b);
    }
}

// Controls that are negative, above 1 or NaN and phases outside the cycle: every read stays inside
// the table (the table is a heap block of exactly 8195 floats, so a stray read fails under the
// address sanitizer), nothing outside the output is written, and a finite control with finite
// phases gives finite samples.
TEST_P(ValueShapeKernels, AnyControlReadsInsideTheTable)
{
    Wavetable table(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
    {
        for (const float c : {-1.0f, 2.0f, 0.99f, 0.98f, nan, -infinity, 1e30f})
        {
            for (const int32_t count : {37, 300})
            {
                SCOPED_TRACE(testing::Message() << "type " << type << ", control " << c << ", count " << count);
                GuardedBuffer phase = Phases(count, 3);
                for (const bool oddPhases : {false, true})
                {
                    if (oddPhases)
                    {
                        phase[1] = -0.75f;
                        phase[2] = nan;
                        phase[3] = 3e9f;
                    }
                    GuardedBuffer out(count, 1);
                    const std::vector<float> perSample(static_cast<size_t>(count), c);
                    Renderer(type)(table.Ref(), out.data(), phase.data(), &c, 30, count, oddPhases);
                    const std::vector<float> once = out.Values();
                    Renderer(type)(table.Ref(), out.data(), phase.data(), perSample.data(), 0, count, oddPhases);
                    ASSERT_TRUE(out.GuardsIntact());
                    for (int32_t i = 0; i < count; ++i)
                    {
                        ASSERT_TRUE(GuardedBuffer::SameBits(out[i], once[static_cast<size_t>(i)]) ||
                                    (std::isnan(out[i]) && std::isnan(once[static_cast<size_t>(i)])))
                            << i;
                        if (!oddPhases && std::isfinite(c) && std::fabs(c) < 10.0f && type != 22)
                        {
                            ASSERT_TRUE(std::isfinite(out[i])) << i;
                        }
                    }
                }
            }
        }
    }
}

// A count of 0 or less writes nothing.
TEST_P(ValueShapeKernels, NothingForCountsOfZeroOrLess)
{
    Wavetable table(true);
    const float control = 0.5f;
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
    {
        for (const int32_t count : {0, -1, -300})
        {
            std::vector<float> phase(4, 0.25f), out(4, 42.0f);
            Renderer(type)(table.Ref(), out.data(), phase.data(), &control, 30, count, true);
            EXPECT_EQ(out, std::vector<float>(4, 42.0f)) << type << ", " << count;
        }
    }
}

// The landmarks of types 20 to 23.
TEST_P(ValueShapeKernels, LevelPowerAndStepLandmarks)
{
    Wavetable table(true);
    const float p = 0.3f;
    std::vector<float> phase(37, p);
    const std::vector<float> plain = PlainRead(table, phase.data(), 37, false);
    // Type 20: c = 0 is the plain read of a wave within [-1, 1], c = 1 the constant 1, c = 0.5
    // flattens the negative half-waves to 0.
    EXPECT_EQ(Render(table, 20, p, 0.0f), plain);
    EXPECT_EQ(Render(table, 20, p, 1.0f), std::vector<float>(37, 1.0f));
    EXPECT_EQ(Render(table, 20, 0.7f, 0.5f), std::vector<float>(37, 0.0f)); // the wave is negative there
    // Type 21: c = 0 keeps every sample; a sample of magnitude exactly c survives; gated samples
    // are +0, also where the read was negative.
    EXPECT_EQ(Render(table, 21, p, 0.0f), plain);
    EXPECT_EQ(Render(table, 21, p, plain[0]), plain);
    EXPECT_EQ(Render(table, 21, p, std::nextafter(plain[0], 2.0f)), std::vector<float>(37, 0.0f));
    for (const float value : Render(table, 21, 0.7f, 1.0f))
        ASSERT_TRUE(GuardedBuffer::SameBits(value, 0.0f));
    // Type 22: c = 0.5 gives k = 1 (exactly the read where the library computes it); c = 1 takes
    // 0.5 to about 9.53676e-7 and -0.5 to its negative; 0 stays 0 at every c.
    const auto power = Render(table, 22, p, 0.5f);
    for (int32_t i = 0; i < 37; ++i)
    {
        if (GetParam().level == kInstructionSetSSE2 && !GetParam().emulated)
        {
            ASSERT_EQ(power[i], plain[i]) << i;
        }
        ASSERT_NEAR(power[i], plain[i], 4e-7) << i;
    }
    Wavetable halves(true);
    for (int32_t k = -1; k <= kTableLength + 1; ++k)
        halves[k] = k < kTableLength / 2 ? 0.5f : -0.5f;
    halves[kTableLength] = halves[kTableLength + 1] = 0.5f;
    for (const float value : Render(halves, 22, 0.25f, 1.0f))
        ASSERT_NEAR(value, 9.53676e-7, 2e-11);
    for (const float value : Render(halves, 22, 0.75f, 1.0f))
        ASSERT_NEAR(value, -9.53676e-7, 2e-11);
    Wavetable zeros(true);
    for (int32_t k = -1; k <= kTableLength + 1; ++k)
        zeros[k] = 0.0f;
    for (const float c : {0.0f, 0.3f, 1.0f})
        for (const float value : Render(zeros, 22, p, c))
            ASSERT_EQ(value, 0.0f) << c;
    // Type 23: c = 0 gives two steps, W(0) below phase 0.5 and W(0.5) from it on; phase 0 always
    // reads W(0); one control for the block makes the steps uniform.
    for (const float q : {0.0f, 0.2f, 0.4999f})
        EXPECT_EQ(Render(table, 23, q, 0.0f), std::vector<float>(37, table[0])) << q;
    for (const float value : Render(table, 23, 0.75f, 0.0f))
        ASSERT_NEAR(value, table[4096], 1e-6);
    for (const float c : {0.5f, 1.0f})
        EXPECT_EQ(Render(table, 23, 0.0f, c), std::vector<float>(37, table[0])) << c;
    // c = 1: 102 steps; phase 0.5 lies in step 51, which starts at 51 / 102 = 0.5.
    for (const float value : Render(table, 23, 0.5f, 1.0f))
        ASSERT_NEAR(value, table[4096], 1e-6);
}

// The landmarks of the ring types (24 and 25).
TEST_P(ValueShapeKernels, RingLandmarks)
{
    Wavetable sine(true);
    for (int32_t k = 0; k < kTableLength; ++k)
        sine[k] = static_cast<float>(std::sin(2.0 * M_PI * k / kTableLength));
    sine.MakePeriodic();
    const float p = 0.3f;
    std::vector<float> phase(37, p);
    const std::vector<float> plain = PlainRead(sine, phase.data(), 37, false);
    // Type 25: c = 0 is exactly the plain read; at phase 0 the second copy reads position 1,
    // which wraps to the first sample; c = 1 gives W(p) W(1 - p) = -sin^2.
    EXPECT_EQ(Render(sine, 25, p, 0.0f), plain);
    Wavetable table(true);
    for (const float value : Render(table, 25, 0.0f, 0.6f))
        ASSERT_NEAR(value, table[0] * (1.0 - 0.6 + 0.6 * table[0]), 1e-6);
    const double s = std::sin(2.0 * M_PI * p);
    for (const float value : Render(sine, 25, p, 1.0f))
        ASSERT_NEAR(value, -s * s, 1e-6);
    // Type 24: c = 0 squares the plain read exactly; c = 0.5 on a sine gives -sin^2; c = 1 reads
    // one cycle later, the square again up to the coarser positions between 1 and 2.
    const auto square = Render(sine, 24, p, 0.0f);
    const auto shifted = Render(sine, 24, p, 0.5f);
    const auto later = Render(sine, 24, p, 1.0f);
    for (int32_t i = 0; i < 37; ++i)
    {
        ASSERT_EQ(square[i], plain[i] * plain[i]) << i;
        ASSERT_NEAR(shifted[i], -s * s, 1e-6) << i;
        ASSERT_NEAR(later[i], square[i], 1e-5) << i;
    }
}

// The landmarks of the self-referencing types.
TEST_P(ValueShapeKernels, SelfReferencingLandmarks)
{
    Wavetable table(true);
    const float p = 0.3f;
    std::vector<float> phase(37, p);
    const std::vector<float> plain = PlainRead(table, phase.data(), 37, false);
    // Types 26 and 27 at c = 0 are exactly the plain read.
    EXPECT_EQ(Render(table, 26, p, 0.0f), plain);
    EXPECT_EQ(Render(table, 27, p, 0.0f), plain);
    // Type 28 at c = 0 reads where type 26 reads its second copy: type 26 at c = 1.
    const auto modulated = Render(table, 28, p, 0.0f);
    const auto shaped = Render(table, 26, p, 1.0f);
    for (int32_t i = 0; i < 37; ++i)
        ASSERT_NEAR(modulated[i], shaped[i], 1e-6) << i;
    // A rising saw (W(q) = 2q - 1): u(x) gives the phase back, so types 26 and 27 return the plain
    // read at every c, and type 28 runs 16c^2 + 1 saws per cycle.
    Wavetable saw(true);
    for (int32_t k = 0; k < kTableLength; ++k)
        saw[k] = 2.0f * static_cast<float>(k) / kTableLength - 1.0f;
    saw.MakePeriodic();
    const float q = 0.2f;
    for (const float c : {0.25f, 1.0f})
    {
        for (const float value : Render(saw, 26, q, c))
            ASSERT_NEAR(value, 2.0f * q - 1.0f, 1e-5) << c;
        for (const float value : Render(saw, 27, q, c))
            ASSERT_NEAR(value, 2.0f * q - 1.0f, 1e-5) << c;
    }
    const double cycles = 16.0 * 0.25 * 0.25 + 1.0; // c = 0.25: 2g = 2
    const double position = q * cycles;
    for (const float value : Render(saw, 28, q, 0.25f))
        ASSERT_NEAR(value, 2.0 * (position - std::floor(position)) - 1.0, 1e-5);
    // Reads of -1 or below take position 0; at c = 1 a read of 1 takes position 17, which wraps to
    // 0: both give W(0). A table beyond +-1 reads at the ends of the span.
    Wavetable loud(true);
    for (int32_t k = -1; k <= kTableLength + 1; ++k)
        loud[k] = k < kTableLength / 2 ? -3.0f : 1.0f;
    loud[kTableLength] = loud[kTableLength + 1] = -3.0f;
    for (const float c : {0.0f, 1.0f})
    {
        for (const float value : Render(loud, 28, 0.25f, c))
            ASSERT_EQ(value, -3.0f) << c;
    }
    for (const float value : Render(loud, 28, 0.75f, 1.0f))
        ASSERT_EQ(value, -3.0f);
    // Type 26 with a read of 1 takes u = 1 (entry 0), with -3 u = 0 (entry 0): -3 either way.
    for (const float value : Render(loud, 26, 0.75f, 1.0f))
        ASSERT_EQ(value, -3.0f);
}

// ---- Which samples take which path: the recording lane ----

std::vector<int32_t> Split(int32_t count, std::initializer_list<int32_t> narrower)
{
    std::vector<int32_t> widths;
    int32_t i = 0;
    for (; count - i >= 16; i += 16)
        widths.push_back(16);
    for (const int32_t width : narrower)
        if (count - i >= width)
        {
            widths.push_back(width);
            i += width;
        }
    for (; i < count; ++i)
        widths.push_back(1);
    return widths;
}

// The widest level's level floor and gate run 16-lane groups, one group of 8 and then up to 7
// single samples; the floor gathers its control values also at one value per sample (only single
// samples load them), the gate loads them; the other stages run 16, 8, 4 and single samples, with
// one lane stage and single samples after it at a reduced control rate.
TEST(ValueShapeKernelSplit, EveryStageCutsTheBlockAsItsLevelDoes)
{
    namespace e = kernels::emulated;
    Wavetable table(true);
    for (const int32_t count : {3, 7, 21, 29, 31, 37})
    {
        SCOPED_TRACE(count);
        GuardedBuffer phase = Phases(count, 3);
        const std::vector<float> control = WideControls(count, 0, 4);
        std::vector<float> out(static_cast<size_t>(count));
        std::vector<test::LaneStep> log;
        const auto record = [&](YVectorKernels::ShapeRendererKernel* renderer, int32_t shift) {
            log.clear();
            test::laneStepLog = &log;
            renderer(table.Ref(), out.data(), phase.data(), control.data(), shift, count, false);
            test::laneStepLog = nullptr;
        };
        const std::vector<int32_t> level = Split(count, {8});
        const std::vector<int32_t> full = Split(count, {8, 4});
        const auto singles = [](const std::vector<int32_t>& widths) {
            return std::vector<int32_t>(static_cast<size_t>(std::count(widths.begin(), widths.end(), 1)), 1);
        };

        record(e::RenderShapeClipBelow, 0);
        EXPECT_EQ(LoadWidths(log, out.data(), count), level);
        EXPECT_EQ(LoadWidths(log, control.data(), count), singles(level));
        record(e::RenderShapeGate, 0);
        EXPECT_EQ(LoadWidths(log, out.data(), count), level);
        EXPECT_EQ(LoadWidths(log, control.data(), count), level);
        for (const int32_t shift : {0, 1})
        {
            record(e::RenderShapeAmplitudePower, shift);
            EXPECT_EQ(LoadWidths(log, out.data(), count), full) << shift;
            record(e::RenderShapePhaseSteps, shift);
            EXPECT_EQ(LoadWidths(log, phase.data(), count), full) << shift;
        }
        record(e::RenderShapeSelfWaveshape, 0);
        EXPECT_EQ(LoadWidths(log, control.data(), count), full);
    }
}

// ---- The shape switch and threads ----

// Types 20 to 29 route to their renderers, and the bodies of every runnable level agree with the
// dispatched one within the tolerance of their lane math.
TEST(RenderGeneratorShapeValueTypes, RoutesAndAgreesAcrossLevels)
{
    Wavetable table(true);
    constexpr int32_t kCount = 300;
    GuardedBuffer phase = Phases(kCount, 8);
    const std::vector<float> control = WideControls(kCount, 0, 12);
    YKernelEntry<YVectorKernels::ShapeRendererKernel>* const entries[kTypes] = {
        &YVectorKernels::RenderShapeClipBelow,  &YVectorKernels::RenderShapeGate,
        &YVectorKernels::RenderShapeAmplitudePower, &YVectorKernels::RenderShapePhaseSteps,
        &YVectorKernels::RenderShapeOffsetRing, &YVectorKernels::RenderShapeReverseRing,
        &YVectorKernels::RenderShapeSelfWaveshape, &YVectorKernels::RenderShapeSelfWaveshapeTwice,
        &YVectorKernels::RenderShapeSelfModulate, &YVectorKernels::RenderShapeSelfModulateTwice};
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
    {
        SCOPED_TRACE(type);
        for (const bool cubic : {false, true})
        {
            std::vector<float> got(kCount), want(kCount);
            YVectorKernels::RenderGeneratorShape(table.Ref(), type, got.data(), phase.data(), control.data(), 0, kCount,
                                                 cubic);
            (*entries[type - kFirstType])(table.Ref(), want.data(), phase.data(), control.data(), 0, kCount, cubic);
            EXPECT_EQ(got, want);
            for (const test::KernelLevel& level : test::kKernelLevels)
            {
                if (test::ProcessorLevel() < level.level)
                    continue;
                std::vector<float> body(kCount);
                entries[type - kFirstType]->BodyForLevel(level.level)(table.Ref(), body.data(), phase.data(),
                                                                       control.data(), 0, kCount, cubic);
                for (int32_t i = 0; i < kCount; ++i)
                    ASSERT_NEAR(body[i], got[i], Tolerance(type == 20 || type == 21 ? 25 : type, got[i]))
                        << level.name << ", sample " << i;
            }
        }
    }
}

// The renderers keep no state and allocate nothing: two threads rendering different outputs at
// once, each under the realtime checker, get what one thread gets alone.
TEST(RenderGeneratorShapeValueTypes, ReentrantAndRealtimeClean)
{
    Wavetable table(true);
    constexpr int32_t kCount = 700;
    GuardedBuffer phase = Phases(kCount, 21);
    const std::vector<float> control = WideControls(kCount, 0, 22);
    std::vector<std::vector<float>> alone(kTypes, std::vector<float>(kCount));
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
        YVectorKernels::RenderGeneratorShape(table.Ref(), type, alone[type - kFirstType].data(), phase.data(),
                                             control.data(), 0, kCount, true);
    const float* const* ref = table.Ref();
    const auto worker = [&](std::vector<std::vector<float>>* outs, bool* clean, bool* same) {
        test::YRealtimeChecker checker;
        for (int32_t round = 0; round < 20; ++round)
            for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
                YVectorKernels::RenderGeneratorShape(ref, type, (*outs)[type - kFirstType].data(), phase.data(),
                                                     control.data(), 0, kCount, true);
        *clean = checker.IsClean();
        *same = *outs == alone;
    };
    std::vector<std::vector<float>> a(kTypes, std::vector<float>(kCount)), b = a;
    bool cleanA = false, cleanB = false, sameA = false, sameB = false;
    std::thread first(worker, &a, &cleanA, &sameA);
    std::thread second(worker, &b, &cleanB, &sameB);
    first.join();
    second.join();
    EXPECT_TRUE(cleanA && cleanB);
    EXPECT_TRUE(sameA && sameB);
    std::vector<float> out(kCount);
    test::YRealtimeChecker checker;
    for (int32_t type = kFirstType; type < kFirstType + kTypes; ++type)
        YVectorKernels::RenderGeneratorShape(ref, type, out.data(), phase.data(), control.data(), 30, kCount, false);
    EXPECT_REALTIME_CLEAN(checker);
}

} // namespace
} // namespace value_shape_kernels_test
} // namespace corvale
