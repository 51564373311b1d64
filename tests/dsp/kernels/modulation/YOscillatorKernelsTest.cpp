#include "dsp/kernels/YVectorKernels.h"

#include "dsp/EmulatedLanes.h"
#include "dsp/EmulatedOscillatorKernels.h"
#include "dsp/KernelTestSupport.h"
#include "dsp/OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace oscillator_kernels_test
{
namespace
{

using test::GuardedBuffer;
using namespace test::oscillator;

struct Bodies
{
    YVectorKernels::WavetableReadKernel* readLinear;
    YVectorKernels::WavetableReadKernel* readCubic;
    YVectorKernels::PhaseRampKernel* phaseRamp;
    YVectorKernels::OscillateTableKernel* oscillateLinear;
    YVectorKernels::OscillateTableKernel* oscillateCubic;
    YVectorKernels::ShapeRendererKernel* renderers[10]; // types 1 to 10
};

Bodies BodiesOf(const OscillatorVariant& variant)
{
    if (variant.emulated)
    {
        namespace e = kernels::emulated;
        return {e::WavetableReadLinear,
                e::WavetableReadCubic,
                e::GeneratePhaseRamp,
                e::OscillateTableLinear,
                e::OscillateTableCubic,
                {e::RenderShapeSkew, e::RenderShapeBend, e::RenderShapeCompress, e::RenderShapeSync,
                 e::RenderShapeSyncTukey, e::RenderShapeSyncHann, e::RenderShapeSyncRing, e::RenderShapeSweep,
                 e::RenderShapeSweepTukey, e::RenderShapeSweepHann}};
    }
    const int32_t level = variant.level;
    using K = YVectorKernels;
    return {K::WavetableReadLinear.BodyForLevel(level),
            K::WavetableReadCubic.BodyForLevel(level),
            K::GeneratePhaseRamp.BodyForLevel(level),
            K::OscillateTableLinear.BodyForLevel(level),
            K::OscillateTableCubic.BodyForLevel(level),
            {K::RenderShapeSkew.BodyForLevel(level), K::RenderShapeBend.BodyForLevel(level),
             K::RenderShapeCompress.BodyForLevel(level), K::RenderShapeSync.BodyForLevel(level),
             K::RenderShapeSyncTukey.BodyForLevel(level), K::RenderShapeSyncHann.BodyForLevel(level),
             K::RenderShapeSyncRing.BodyForLevel(level), K::RenderShapeSweep.BodyForLevel(level),
             K::RenderShapeSweepTukey.BodyForLevel(level), K::RenderShapeSweepHann.BodyForLevel(level)}};
}

// The shape types 1 to 10 in double, for a phase p and a control value c.
double ShapeReference(const Wavetable& table, int32_t type, double p, double c, bool cubic)
{
    double warped = p;
    switch (type)
    {
    case 1:
    {
        const double b = 0.98 * c + 0.01;
        warped = p <= b ? 0.5 * p / b : 0.5 + 0.5 * (p - b) / (1.0 - b);
        break;
    }
    case 2:
    {
        const double k = std::pow(8.0, std::fabs(2.0 * c - 1.0));
        warped = c >= 0.5 ? std::pow(p, k) : std::max(1.0 - std::pow(1.0 - p, k), 0.0);
        break;
    }
    case 3:
    {
        const double v = 0.99 * c + 0.01;
        warped = p <= v ? p / v : 0.0;
        break;
    }
    case 4:
    case 5:
    case 6:
        warped = p * (1.0 + 15.0 * c);
        break;
    case 8:
    case 9:
    case 10:
        warped = p + 15.0 * c * p * p;
        break;
    default:
        break;
    }
    double value = ReadReferenceDouble(table, warped, cubic);
    if (type == 5 || type == 9)
        value *= (p < 0.25 || p > 0.75) ? 0.5 - 0.5 * std::cos(4.0 * M_PI * p) : 1.0;
    else if (type == 6 || type == 10)
        value *= 0.5 - 0.5 * std::cos(2.0 * M_PI * p);
    else if (type == 7)
        value *= std::sin(2.0 * M_PI * p * (1.0 + 15.0 * c));
    return value;
}

// The counts every table-driven case runs: 0 to 40 (every group split), 257 and 513.
std::vector<int32_t> Counts()
{
    std::vector<int32_t> counts;
    for (int32_t count = 0; count <= 40; ++count)
        counts.push_back(count);
    counts.push_back(257);
    counts.push_back(513);
    return counts;
}

class OscillatorKernels : public ::testing::TestWithParam<OscillatorVariant>
{
protected:
    void SetUp() override
    {
        if (!GetParam().emulated && test::ProcessorLevel() < GetParam().level)
            GTEST_SKIP() << "this processor lacks the " << GetParam().name
                         << " instructions: the body is compiled but cannot run here";
        bodies = BodiesOf(GetParam());
    }

    Bodies bodies{};
};

INSTANTIATE_TEST_SUITE_P(Variants, OscillatorKernels, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Wavetable reads ----

// Both reads follow the double reference for every count, in place and into a separate array,
// with phases inside and outside the cycle (several cycles, negative phases truncating toward
// zero); nothing outside the output is written.
TEST_P(OscillatorKernels, ReadsFollowTheReferenceInPlaceAndNot)
{
    Wavetable table(false);
    for (const bool cubic : {false, true})
    {
        const auto read = cubic ? bodies.readCubic : bodies.readLinear;
        for (const int32_t count : Counts())
        {
            SCOPED_TRACE(testing::Message() << (cubic ? "cubic" : "linear") << ", count " << count);
            GuardedBuffer phase(count, 1);
            phase.Random(static_cast<uint32_t>(count), -3.0f, 3.0f);
            GuardedBuffer out(count, 2);
            read(table.Ref(), out.data(), phase.data(), count);
            GuardedBuffer inPlace(count, 3);
            inPlace.CopyFrom(phase);
            read(table.Ref(), inPlace.data(), inPlace.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                const double want = ReadReference(table, phase[i], cubic);
                ASSERT_NEAR(out[i], want, 2e-5) << i;
                ASSERT_EQ(out[i], inPlace[i]) << i;
            }
            EXPECT_TRUE(out.GuardsIntact());
            EXPECT_TRUE(inPlace.GuardsIntact());
        }
    }
}

// The landmarks of the reads, at every position of a 37-sample block (16 + 16 + 4 + 1 at the
// widest level), with guards that are not periodic: the reads wrap with the mask on every path,
// so the guards never matter.
TEST_P(OscillatorKernels, ReadLandmarksAreTheSameOnEveryPath)
{
    Wavetable table(false);
    table[-1] = 100.0f;
    table[kTableLength] = 200.0f;
    table[kTableLength + 1] = 300.0f;
    const float t0 = table[0], t1 = table[1], t8190 = table[8190], t8191 = table[8191];
    struct Case
    {
        float phase;
        double linear;
        double cubic;
    };
    const Case cases[] = {
        {0.0f, t0, t0},
        {0.5f, table[4096], table[4096]},
        {1.0f, t0, t0},
        {1.25f, table[2048], table[2048]},
        {-2.0f, t0, t0},
        {8191.5f / 8192.0f, 0.5 * (t8191 + t0), CubicReference(t8190, t8191, t0, t1, 0.5)},
        {-0.5f / 8192.0f, t0 - 0.5 * (t1 - t0), CubicReference(t8191, t0, t1, table[2], -0.5)},
        {-1.5f / 8192.0f, t8191 - 0.5 * (t0 - t8191), CubicReference(t8190, t8191, t0, t1, -0.5)},
    };
    constexpr int32_t kCount = 37;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        std::vector<float> phase(kCount, c.phase), linear(kCount), cubic(kCount);
        bodies.readLinear(table.Ref(), linear.data(), phase.data(), kCount);
        bodies.readCubic(table.Ref(), cubic.data(), phase.data(), kCount);
        const bool onPoint = PositionOf(c.phase).f == 0.0;
        for (int32_t i = 0; i < kCount; ++i)
        {
            if (onPoint)
            {
                ASSERT_EQ(linear[i], static_cast<float>(c.linear)) << i;
                ASSERT_EQ(cubic[i], static_cast<float>(c.cubic)) << i;
            }
            ASSERT_NEAR(linear[i], c.linear, 1e-6) << i;
            ASSERT_NEAR(cubic[i], c.cubic, 4e-6) << i;
        }
    }
}

// A constant table reads back its value at every phase with both reads; positions that are NaN,
// infinite or beyond 2^31 read index 0x80000000 masked (sample 0) on every path: no undefined
// conversion and no read outside the table.
TEST_P(OscillatorKernels, ConstantTablesAndPositionsOutOfRange)
{
    Wavetable constant(false);
    for (int32_t k = -1; k <= kTableLength + 1; ++k)
        constant[k] = 0.375f;
    GuardedBuffer phase(37, 0);
    phase.Random(3, -10.0f, 10.0f);
    std::vector<float> out(37);
    for (const auto read : {bodies.readLinear, bodies.readCubic})
    {
        read(constant.Ref(), out.data(), phase.data(), 37);
        for (const float value : out)
            ASSERT_FLOAT_EQ(value, 0.375f);
    }

    Wavetable table(false);
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, 1e30f, -1e30f})
    {
        SCOPED_TRACE(odd);
        std::vector<float> oddPhase(37, odd), linear(37);
        bodies.readLinear(table.Ref(), linear.data(), oddPhase.data(), 37);
        const float x = odd * 8192.0f;
        const float f = x - static_cast<float>(INT32_MIN);
        for (int32_t i = 0; i < 37; ++i)
        {
            if (std::isnan(f))
            {
                ASSERT_TRUE(std::isnan(linear[i])) << i;
            }
            else
            {
                ASSERT_EQ(linear[i], linear[0]) << i;
            }
        }
        if (!std::isnan(f) && std::isfinite(f))
        {
            EXPECT_NEAR(linear[0], table[0] + static_cast<double>(f) * (table[1] - table[0]), 1e-6 * std::fabs(f));
        }
    }
}

// ---- Phase accumulator and table oscillators ----

uint32_t FixedPoint(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>((value - std::trunc(value)) * 4294967295.0));
}

// The phase ramp equals the fixed-point formula bit for bit at every level and count, and
// returns float(P(count)) 2^-32.
TEST_P(OscillatorKernels, PhaseRampIsTheFixedPointFormula)
{
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> any(-3.0, 3.0);
    for (const int32_t count : Counts())
    {
        const double start = any(generator);
        const double increment = any(generator) / 64.0;
        SCOPED_TRACE(testing::Message() << "count " << count << ", start " << start << ", increment " << increment);
        GuardedBuffer out(count, 1);
        const double next = bodies.phaseRamp(out.data(), start, increment, count);
        uint32_t p = FixedPoint(start);
        const uint32_t s = FixedPoint(increment);
        for (int32_t i = 0; i < count; ++i, p += s)
            ASSERT_EQ(out[i], static_cast<float>(p * (1.0 / 4294967295.0))) << i;
        EXPECT_EQ(next, static_cast<double>(static_cast<float>(p) * 0x1p-32f));
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST_P(OscillatorKernels, PhaseRampLandmarks)
{
    float out[4];
    EXPECT_EQ(bodies.phaseRamp(out, 0.0, 0.25, 4), 1.0);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(bodies.phaseRamp(out, 0.5, 0.25, 4), 0.5);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.5f, 0.75f, 1.0f, 0.25f}));
    // Whole start phases give P0 = 0; -0.25 wraps to 0xC0000001; a whole increment stands still.
    for (const double start : {1.0, 2.0})
    {
        bodies.phaseRamp(out, start, 1.0, 4);
        EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f));
    }
    bodies.phaseRamp(out, -0.25, 0.0, 1);
    EXPECT_EQ(out[0], static_cast<float>(0xC0000001u / 4294967295.0));
    // A negative increment runs backwards, wrapping below 0.
    bodies.phaseRamp(out, 0.0, -0.25, 4);
    EXPECT_EQ(out[1], static_cast<float>(0xC0000001u / 4294967295.0));
    // Non-finite phases and increments count as 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(bodies.phaseRamp(out, nan, infinity, 4), 0.0);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(bodies.oscillateLinear(Wavetable(false).Ref(), out, -infinity, nan, 4), 0.0);
    // A count of 0 or less writes nothing and returns the start phase through the conversion.
    out[0] = 9.0f;
    EXPECT_EQ(bodies.phaseRamp(out, 0.3, 0.1, 0), static_cast<double>(static_cast<float>(FixedPoint(0.3)) * 0x1p-32f));
    EXPECT_EQ(bodies.oscillateCubic(Wavetable(false).Ref(), out, 0.3, 0.1, -5), FixedPoint(0.3) / 4294967295.0);
    EXPECT_EQ(out[0], 9.0f);
}

// Both oscillators follow the reference at every count (a periodic table, so masked neighbours
// and guards agree) and return P(count) / (2^32 - 1) in double.
TEST_P(OscillatorKernels, OscillatorsFollowTheReference)
{
    Wavetable table(false);
    std::mt19937 generator(13);
    std::uniform_real_distribution<double> any(0.0, 1.0);
    for (const bool cubic : {false, true})
    {
        const auto oscillate = cubic ? bodies.oscillateCubic : bodies.oscillateLinear;
        for (const int32_t count : Counts())
        {
            const double start = any(generator);
            const double increment = any(generator) / 16.0;
            SCOPED_TRACE(testing::Message() << (cubic ? "cubic" : "linear") << ", count " << count);
            GuardedBuffer out(count, 1);
            const double next = oscillate(table.Ref(), out.data(), start, increment, count);
            uint32_t p = FixedPoint(start);
            const uint32_t s = FixedPoint(increment);
            for (int32_t i = 0; i < count; ++i, p += s)
            {
                const int64_t n = p >> 19;
                const double f = (p & 0x7FFFFu) / 524288.0;
                const double want =
                    cubic ? CubicReference(table.At(n - 1), table.At(n), table.At(n + 1), table.At(n + 2), f)
                          : table.At(n) + f * (table.At(n + 1) - table.At(n));
                ASSERT_NEAR(out[i], want, 1e-5) << i;
            }
            EXPECT_EQ(next, p / 4294967295.0);
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

// Which samples take the vector groups and which the single-sample path: with guards that are
// not periodic and every sample at index 8191, the groups interpolate towards sample 0 (masked)
// and the samples after the last whole group towards the guard after 8191.
TEST_P(OscillatorKernels, OscillatorGroupsMaskAndSingleSamplesReadTheGuards)
{
    Wavetable table(false);
    table[-1] = 5.0f;
    table[kTableLength] = 7.0f;
    table[kTableLength + 1] = 9.0f;
    const double start = (8191.5 / 8192.0);
    constexpr int32_t kCount = 37;
    for (const bool cubic : {false, true})
    {
        SCOPED_TRACE(cubic ? "cubic" : "linear");
        const int32_t width = cubic ? GetParam().cubicOscillatorWidth : GetParam().linearOscillatorWidth;
        const int32_t grouped = width == 0 ? 0 : kCount - kCount % width;
        std::vector<float> out(kCount);
        (cubic ? bodies.oscillateCubic : bodies.oscillateLinear)(table.Ref(), out.data(), start, 0.0, kCount);
        const uint32_t p = FixedPoint(start);
        const double f = (p & 0x7FFFFu) / 524288.0;
        const auto value = [&](double y1, double y2) {
            return cubic ? CubicReference(table[8190], table[8191], y1, y2, f) : table[8191] + f * (y1 - table[8191]);
        };
        const double masked = value(table[0], table[1]);
        const double guarded = value(7.0, 9.0);
        for (int32_t i = 0; i < kCount; ++i)
            ASSERT_NEAR(out[i], i < grouped ? masked : guarded, 1e-5) << i;
    }
}

TEST_P(OscillatorKernels, OscillatorLandmarks)
{
    Wavetable table(false);
    // Start 0, increment 1/8192: the step is 524287, so sample i lands at index i - 1 with the
    // fraction 1 - i 2^-19.
    std::vector<float> out(40);
    bodies.oscillateLinear(table.Ref(), out.data(), 0.0, 1.0 / 8192.0, 40);
    EXPECT_EQ(out[0], table[0]);
    for (int32_t i = 1; i < 40; ++i)
    {
        const double f = 1.0 - i * 0x1p-19;
        ASSERT_NEAR(out[i], table[i - 1] + f * (table[i] - table[i - 1]), 1e-6) << i;
    }
    // Start 0.25 is one fixed-point step short of a quarter cycle.
    bodies.oscillateLinear(table.Ref(), out.data(), 0.25, 0.0, 20);
    const double f = (0x7FFFF) * 0x1p-19;
    EXPECT_NEAR(out[19], table[2047] + f * (table[2048] - table[2047]), 1e-6);
    // On a multiple of 2^19 (f = 0) both oscillators return the sample exactly.
    const double exact = 1000.0 * 524288.0 / 4294967295.0 + 1e-12;
    for (const auto oscillate : {bodies.oscillateLinear, bodies.oscillateCubic})
    {
        oscillate(table.Ref(), out.data(), exact, 0.0, 20);
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(out[i], table[1000]) << i;
    }
}

// ---- Shape renderers, types 1 to 10 ----

// Every renderer follows its double reference for counts 0 to 40, 257 and 513, control shifts 0,
// 2 and 30, linear and cubic reads; nothing outside the output is written.
TEST_P(OscillatorKernels, RenderersFollowTheReference)
{
    Wavetable table(true);
    for (int32_t type = 1; type <= 10; ++type)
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
                    const std::vector<float> control = Controls(count, shift, static_cast<uint32_t>(type + count));
                    GuardedBuffer out(count, 2);
                    bodies.renderers[type - 1](table.Ref(), out.data(), phase.data(), control.data(), shift, count,
                                               cubic);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const float c = control[static_cast<size_t>(shift == 0 ? i : i >> shift)];
                        ASSERT_NEAR(out[i], ShapeReference(table, type, phase[i], c, cubic), 1e-4)
                            << "sample " << i << ", phase " << phase[i] << ", control " << c;
                    }
                    ASSERT_TRUE(out.GuardsIntact());
                }
            }
        }
    }
}

// A control stream at one value per four samples renders the same samples as the same values
// repeated per sample.
TEST_P(OscillatorKernels, ControlShiftTwoEqualsTheExpandedStream)
{
    Wavetable table(true);
    constexpr int32_t kCount = 45;
    GuardedBuffer phase = Phases(kCount, 5);
    const std::vector<float> quarter = Controls(kCount, 2, 9);
    std::vector<float> expanded(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        expanded[static_cast<size_t>(i)] = quarter[static_cast<size_t>(i / 4)];
    for (int32_t type = 1; type <= 10; ++type)
    {
        SCOPED_TRACE(type);
        std::vector<float> a(kCount), b(kCount);
        bodies.renderers[type - 1](table.Ref(), a.data(), phase.data(), quarter.data(), 2, kCount, false);
        bodies.renderers[type - 1](table.Ref(), b.data(), phase.data(), expanded.data(), 0, kCount, false);
        EXPECT_EQ(a, b);
    }
}

// The landmarks of the renderers: at these values the warps, windows and ring sine are exact.
TEST_P(OscillatorKernels, RendererLandmarks)
{
    Wavetable table(true);
    const auto render = [&](int32_t type, float p, float c) {
        std::vector<float> phase(37, p), out(37);
        bodies.renderers[type - 1](table.Ref(), out.data(), phase.data(), &c, 30, 37, false);
        return out;
    };
    const auto plain = [&](float p) {
        std::vector<float> phase(37, p), out(37);
        bodies.readLinear(table.Ref(), out.data(), phase.data(), 37);
        return out;
    };
    const float p = 0.3f;
    // c = 0: sync and sweep are the plain read; c = 1: sync reads at 16 p.
    EXPECT_EQ(render(4, p, 0.0f), plain(p));
    EXPECT_EQ(render(8, p, 0.0f), plain(p));
    EXPECT_EQ(render(4, p, 1.0f), plain(16.0f * p));
    // Phase 0: both windows and the ring sine are 0.
    for (const int32_t type : {5, 6, 7, 9, 10})
        EXPECT_EQ(render(type, 0.0f, 0.37f), std::vector<float>(37, 0.0f)) << type;
    // The Tukey window is 1 over the middle half, the Hann window at 0.5.
    for (const float middle : {0.25f, 0.5f, 0.6f, 0.75f})
    {
        EXPECT_EQ(render(5, middle, 0.1f), render(4, middle, 0.1f)) << middle;
        EXPECT_EQ(render(9, middle, 0.1f), render(8, middle, 0.1f)) << middle;
    }
    EXPECT_EQ(render(6, 0.5f, 0.2f), render(4, 0.5f, 0.2f));
    // Skew at c = 0: 0.01 maps to 0.5 (T[4096]); compress at c = 1 is the plain read.
    for (const float value : render(1, 0.01f, 0.0f))
        ASSERT_NEAR(value, table[4096], 1e-5);
    for (const float value : render(3, 0.0f, 0.0f))
        ASSERT_EQ(value, table[0]);
    const auto compressed = render(3, 0.5f, 0.0f);
    for (const float value : compressed)
        ASSERT_EQ(value, table[0]);
    // Bend at c = 0.5 leaves the phase unchanged (to the lane approximations), and 0 and 1 map to
    // themselves for every control.
    const auto bent = render(2, p, 0.5f);
    const auto straight = plain(p);
    for (int32_t i = 0; i < 37; ++i)
        ASSERT_NEAR(bent[i], straight[i], 1e-3) << i;
    for (const float c : {0.0f, 0.3f, 1.0f})
    {
        EXPECT_EQ(render(2, 0.0f, c), std::vector<float>(37, table[0])) << c;
        EXPECT_EQ(render(2, 1.0f, c), std::vector<float>(37, table[0])) << c;
    }
}

// ---- Which samples take which path: the recording lane ----

// The split of the emulated bodies: 16-lane groups, one group of 8, one of 4, then single
// samples; every stage that reads the master phase runs it once (the warp, then the window or
// the ring sine).
TEST(OscillatorKernelSplit, EveryStageCutsTheBlockAlike)
{
    Wavetable table(true);
    const auto split = [](int32_t count) {
        std::vector<int32_t> widths;
        int32_t i = 0;
        for (; count - i >= 16; i += 16)
            widths.push_back(16);
        for (const int32_t width : {8, 4})
            if (count - i >= width)
            {
                widths.push_back(width);
                i += width;
            }
        for (; i < count; ++i)
            widths.push_back(1);
        return widths;
    };
    namespace e = kernels::emulated;
    YVectorKernels::ShapeRendererKernel* const renderers[] = {
        e::RenderShapeSkew,  e::RenderShapeBend,       e::RenderShapeCompress, e::RenderShapeSync,
        e::RenderShapeSyncTukey, e::RenderShapeSyncHann, e::RenderShapeSyncRing, e::RenderShapeSweep,
        e::RenderShapeSweepTukey, e::RenderShapeSweepHann};
    for (const int32_t count : {3, 4, 16, 29, 37})
    {
        SCOPED_TRACE(count);
        const std::vector<int32_t> once = split(count);
        GuardedBuffer phase = Phases(count, 3);
        std::vector<float> out(static_cast<size_t>(count));
        std::vector<test::LaneStep> log;
        test::laneStepLog = &log;
        e::WavetableReadCubic(table.Ref(), out.data(), phase.data(), count);
        test::laneStepLog = nullptr;
        EXPECT_EQ(LoadWidths(log, phase.data(), count), once);
        for (int32_t type = 1; type <= 10; ++type)
        {
            SCOPED_TRACE(type);
            const float control = 0.4f;
            log.clear();
            test::laneStepLog = &log;
            renderers[type - 1](table.Ref(), out.data(), phase.data(), &control, 30, count, type % 2 == 0);
            test::laneStepLog = nullptr;
            std::vector<int32_t> want = once;
            const bool secondPass = type == 5 || type == 6 || type == 7 || type == 9 || type == 10;
            if (secondPass)
                want.insert(want.end(), once.begin(), once.end());
            EXPECT_EQ(LoadWidths(log, phase.data(), count), want);
            // The read in place converts the warped phases once, group by group.
            if (!secondPass)
            {
                EXPECT_EQ(LoadWidths(log, out.data(), count), once);
            }
        }
    }
}

// ---- The shape switch ----

// Type 0 is the plain read (slot 1 when cubic), types 1 to 10 their renderers (types 11 to 29 are
// checked with their renderers' tests); 30 and more and negative types leave the output untouched.
TEST(RenderGeneratorShape, RoutesEveryType)
{
    Wavetable table(true);
    constexpr int32_t kCount = 23;
    GuardedBuffer phase = Phases(kCount, 8);
    const float control = 0.6f;
    std::vector<float> got(kCount), want(kCount);
    for (const bool cubic : {false, true})
    {
        YVectorKernels::RenderGeneratorShape(table.Ref(), 0, got.data(), phase.data(), &control, 30, kCount, cubic);
        (cubic ? YVectorKernels::WavetableReadCubic : YVectorKernels::WavetableReadLinear)(table.Ref(), want.data(),
                                                                                         phase.data(), kCount);
        EXPECT_EQ(got, want);
    }
    YKernelEntry<YVectorKernels::ShapeRendererKernel>* const entries[] = {
        &YVectorKernels::RenderShapeSkew,       &YVectorKernels::RenderShapeBend,
        &YVectorKernels::RenderShapeCompress,   &YVectorKernels::RenderShapeSync,
        &YVectorKernels::RenderShapeSyncTukey,  &YVectorKernels::RenderShapeSyncHann,
        &YVectorKernels::RenderShapeSyncRing,   &YVectorKernels::RenderShapeSweep,
        &YVectorKernels::RenderShapeSweepTukey, &YVectorKernels::RenderShapeSweepHann};
    for (int32_t type = 1; type <= 10; ++type)
    {
        SCOPED_TRACE(type);
        YVectorKernels::RenderGeneratorShape(table.Ref(), type, got.data(), phase.data(), &control, 30, kCount, true);
        (*entries[type - 1])(table.Ref(), want.data(), phase.data(), &control, 30, kCount, true);
        EXPECT_EQ(got, want);
    }
    for (const int32_t type : {30, 31, 1000, -1, -4, INT32_MIN})
    {
        SCOPED_TRACE(type);
        std::vector<float> untouched(kCount, 42.0f);
        YVectorKernels::RenderGeneratorShape(table.Ref(), type, untouched.data(), phase.data(), &control, 30, kCount,
                                             false);
        EXPECT_EQ(untouched, std::vector<float>(kCount, 42.0f));
    }
}

// The first call of the phase ramp's entry binds it and returns what the body returns: with a
// count of 0 it writes nothing and returns the start phase's fraction through the conversion.
TEST(RenderGeneratorShape, FirstCallBindsAndForwards)
{
    YVectorKernels::GeneratePhaseRamp.ResetForTesting();
    float out = 3.0f;
    const double first = YVectorKernels::GeneratePhaseRamp(&out, 2.5, 0.1, 0);
    EXPECT_TRUE(YVectorKernels::GeneratePhaseRamp.IsBound());
    EXPECT_EQ(first, 0.5);
    EXPECT_EQ(YVectorKernels::GeneratePhaseRamp(&out, 2.5, 0.1, 0), first);
    EXPECT_EQ(out, 3.0f);
}

} // namespace
} // namespace oscillator_kernels_test
} // namespace corvale
