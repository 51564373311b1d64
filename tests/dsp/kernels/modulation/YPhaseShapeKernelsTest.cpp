#include "dsp/kernels/YVectorKernels.h"

#include "dsp/EmulatedLanes.h"
#include "dsp/EmulatedOscillatorKernels.h"
#include "dsp/KernelTestSupport.h"
#include "dsp/OscillatorTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace phase_shape_kernels_test
{
namespace
{

using test::GuardedBuffer;
using namespace test::oscillator;

constexpr int32_t kFirstType = 11;
constexpr int32_t kLastType = 19;
constexpr int32_t kTypeCount = kLastType - kFirstType + 1;

using Renderer = YVectorKernels::ShapeRendererKernel*;

struct PhaseShapeBodies
{
    Renderer renderers[kTypeCount]; // types 11 to 19
    YVectorKernels::WavetableReadKernel* readLinear;
    Renderer operator[](int32_t type) const { return renderers[type - kFirstType]; }
};

PhaseShapeBodies PhaseShapeBodiesOf(const OscillatorVariant& variant)
{
    if (variant.emulated)
    {
        namespace e = kernels::emulated;
        return {{e::RenderShapeSymmetricPower, e::RenderShapePhaseOffset, e::RenderShapeSplitCycle,
                 e::RenderShapeMirrorSkew, e::RenderShapeMirrorBend, e::RenderShapeReverseTail,
                 e::RenderShapeReverseBlend, e::RenderShapeInvertTail, e::RenderShapeFlipAbove},
                e::WavetableReadLinear};
    }
    const int32_t level = variant.level;
    using K = YVectorKernels;
    return {{K::RenderShapeSymmetricPower.BodyForLevel(level), K::RenderShapePhaseOffset.BodyForLevel(level),
             K::RenderShapeSplitCycle.BodyForLevel(level), K::RenderShapeMirrorSkew.BodyForLevel(level),
             K::RenderShapeMirrorBend.BodyForLevel(level), K::RenderShapeReverseTail.BodyForLevel(level),
             K::RenderShapeReverseBlend.BodyForLevel(level), K::RenderShapeInvertTail.BodyForLevel(level),
             K::RenderShapeFlipAbove.BodyForLevel(level)},
            K::WavetableReadLinear.BodyForLevel(level)};
}

YKernelEntry<YVectorKernels::ShapeRendererKernel>& EntryOf(int32_t type)
{
    using K = YVectorKernels;
    YKernelEntry<K::ShapeRendererKernel>* const entries[] = {
        &K::RenderShapeSymmetricPower, &K::RenderShapePhaseOffset, &K::RenderShapeSplitCycle,
        &K::RenderShapeMirrorSkew,     &K::RenderShapeMirrorBend,  &K::RenderShapeReverseTail,
        &K::RenderShapeReverseBlend,   &K::RenderShapeInvertTail,  &K::RenderShapeFlipAbove};
    return *entries[type - kFirstType];
}

// The table position of types 11 to 16 in double, for a phase p and a control value c.
double PositionReference(int32_t type, double p, double c)
{
    switch (type)
    {
    case 11:
    {
        const double k = std::exp(8.0 * c - 4.0);
        if (p <= 0.5)
            return 0.5 * std::pow(2.0 * p, k);
        return std::min(1.0 - 0.5 * std::pow(2.0 - 2.0 * p, k), 1.0);
    }
    case 12:
        return p + c;
    case 13:
    {
        const double b = 0.98 * c + 0.01;
        return p < b ? p / b : (p - b) / (1.0 - b);
    }
    case 14:
    {
        const double b = 0.98 * c + 0.01;
        const double a = std::fabs(2.0 * p - 1.0);
        return a <= b ? 0.5 * a / b : 0.5 + 0.5 * (a - b) / (1.0 - b);
    }
    case 15:
    {
        const double a = std::fabs(2.0 * p - 1.0);
        const double k = std::exp2(3.0 * std::fabs(2.0 * c - 1.0));
        return c >= 0.5 ? std::min(std::pow(a, k), 1.0) : std::max(1.0 - std::pow(1.0 - a, k), 0.0);
    }
    case 16:
        return p < c ? p : std::max(1.0 - p, 0.0);
    default:
        return p;
    }
}

// Types 11 to 19 in double. Type 19 can land on either side of its level when the read is that
// close to it; `other` then receives the value of the other side (else it equals the result).
double PhaseShapeReference(const Wavetable& table, int32_t type, double p, double c, bool cubic, double* other)
{
    double value = 0.0;
    if (type <= 16)
        value = ReadReferenceDouble(table, PositionReference(type, p, c), cubic);
    else if (type == 17)
    {
        const double forward = ReadReferenceDouble(table, p, cubic);
        const double backward = ReadReferenceDouble(table, std::max(1.0 - p, 0.0), cubic);
        value = forward + (backward - forward) * c;
    }
    else if (type == 18)
        value = c >= p ? ReadReferenceDouble(table, p, cubic) : -ReadReferenceDouble(table, p, cubic);
    else
    {
        const double y = ReadReferenceDouble(table, p, cubic);
        const double level = 2.0 * c - 1.0;
        value = y >= level ? level + 1.0 - y : y;
        if (other)
            *other = std::fabs(y - level) < 1e-5 ? (y >= level ? y : level + 1.0 - y) : value;
        return value;
    }
    if (other)
        *other = value;
    return value;
}

// The counts of the table-driven cases: 0 to 40 (every group split), the chunk boundary of the
// chunked type (255 to 257), 300 and 513.
std::vector<int32_t> PhaseShapeCounts()
{
    std::vector<int32_t> counts;
    for (int32_t count = 0; count <= 40; ++count)
        counts.push_back(count);
    for (const int32_t count : {255, 256, 257, 300, 513})
        counts.push_back(count);
    return counts;
}

class PhaseShapeKernels : public ::testing::TestWithParam<OscillatorVariant>
{
protected:
    void SetUp() override
    {
        if (!GetParam().emulated && test::ProcessorLevel() < GetParam().level)
            GTEST_SKIP() << "this processor lacks the " << GetParam().name
                         << " instructions: the body is compiled but cannot run here";
        bodies = PhaseShapeBodiesOf(GetParam());
    }

    // Renders a block of count samples at one phase and one control value (shift 30).
    std::vector<float> Render(Wavetable& table, int32_t type, float p, float c, int32_t count = 37,
                              bool cubic = false) const
    {
        std::vector<float> phase(static_cast<size_t>(count), p), out(static_cast<size_t>(count));
        bodies[type](table.Ref(), out.data(), phase.data(), &c, 30, count, cubic);
        return out;
    }

    PhaseShapeBodies bodies{};
};

INSTANTIATE_TEST_SUITE_P(Variants, PhaseShapeKernels, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// Every renderer follows its double reference for counts 0 to 40, 255 to 257, 300 and 513,
// control shifts 0, 2 and 30, linear and cubic reads, and writes nothing outside its output.
// Type 17's chunks of 256 read their controls by the sample's index in the whole block, so the
// chunked result equals the unchunked reference.
TEST_P(PhaseShapeKernels, RenderersFollowTheReference)
{
    Wavetable table(true);
    for (int32_t type = kFirstType; type <= kLastType; ++type)
    {
        for (const bool cubic : {false, true})
        {
            for (const int32_t shift : {0, 2, 30})
            {
                for (const int32_t count : PhaseShapeCounts())
                {
                    SCOPED_TRACE(testing::Message() << "type " << type << (cubic ? ", cubic" : ", linear")
                                                    << ", shift " << shift << ", count " << count);
                    GuardedBuffer phase = Phases(count, static_cast<uint32_t>(count + type));
                    const std::vector<float> control = Controls(count, shift, static_cast<uint32_t>(count * 3 + type));
                    GuardedBuffer out(count, 2);
                    bodies[type](table.Ref(), out.data(), phase.data(), control.data(), shift, count, cubic);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const float c = control[static_cast<size_t>(shift == 0 ? i : i >> shift)];
                        double other = 0.0;
                        const double want = PhaseShapeReference(table, type, phase[i], c, cubic, &other);
                        if (std::fabs(out[i] - other) <= 1e-4)
                            continue;
                        ASSERT_NEAR(out[i], want, 1e-4) << "sample " << i << ", phase " << phase[i] << ", control " << c;
                    }
                    ASSERT_TRUE(out.GuardsIntact());
                }
            }
        }
    }
}

// The landmarks of types 11 to 16: the control values and phases at which a position is exact or
// lands on a known point of the table.
TEST_P(PhaseShapeKernels, WarpLandmarks)
{
    Wavetable table(true);
    const auto plain = [&](float p) {
        std::vector<float> phase(37, p), out(37);
        bodies.readLinear(table.Ref(), out.data(), phase.data(), 37);
        return out;
    };
    const auto near = [](const std::vector<float>& got, double want, double tolerance) {
        for (size_t i = 0; i < got.size(); ++i)
            if (!(std::fabs(got[i] - want) <= tolerance))
                return testing::AssertionFailure() << "sample " << i << ": " << got[i] << ", want " << want;
        return testing::AssertionSuccess();
    };
    const float p = 0.3f;

    // Type 11: c = 0.5 is the plain read; phase 0 reads T[0] and 0.5 reads T[4096] for every c;
    // c = 1 holds the first quarter at the table's start (0.5 0.5^54.6, about 1.8e-17).
    EXPECT_TRUE(near(Render(table, 11, p, 0.5f), plain(p)[0], 2e-5));
    for (const float c : {0.0f, 0.3f, 1.0f})
    {
        EXPECT_EQ(Render(table, 11, 0.0f, c), std::vector<float>(37, table[0])) << c;
        EXPECT_TRUE(near(Render(table, 11, 0.5f, c), table[4096], 1e-5)) << c;
    }
    EXPECT_TRUE(near(Render(table, 11, 0.25f, 1.0f), table[0], 1e-9));
    // c = 0 keeps the positions near the middle: 0.25 just below it, 0.75 just above.
    EXPECT_TRUE(near(Render(table, 11, 0.25f, 0.0f), ReadReferenceDouble(table, 0.5 * std::pow(0.5, std::exp(-4.0)), false), 1e-5));

    // Type 12: c = 0 is the plain read, c = 1 reads the same wave (to the resolution of a sum in
    // [1, 2)), c = 0.5 half a cycle on.
    EXPECT_EQ(Render(table, 12, p, 0.0f), plain(p));
    EXPECT_TRUE(near(Render(table, 12, p, 1.0f), plain(p)[0], 1e-5));
    EXPECT_TRUE(near(Render(table, 12, p, 0.5f), plain(p + 0.5f)[0], 1e-6));

    // Type 13: c = 0.5 gives b = 0.5 exactly: the table twice per period (2p, then 2p - 1); a
    // phase equal to b reads the table's start.
    EXPECT_TRUE(near(Render(table, 13, 0.2f, 0.5f), plain(0.4f)[0], 1e-5));
    EXPECT_TRUE(near(Render(table, 13, 0.7f, 0.5f), plain(0.4f)[0], 1e-5));
    EXPECT_TRUE(near(Render(table, 13, 0.5f, 0.5f), table[0], 1e-5));
    EXPECT_TRUE(near(Render(table, 13, 0.0f, 0.37f), table[0], 0.0));

    // Type 14: c = 0.5 gives |2p - 1|; p = 0.5 reads T[0] and p = 0 position 1 (T[0] again) for
    // every c; a = b lands on the middle of the table.
    EXPECT_TRUE(near(Render(table, 14, 0.2f, 0.5f), plain(0.6f)[0], 1e-5));
    for (const float c : {0.0f, 0.4f, 1.0f})
    {
        EXPECT_TRUE(near(Render(table, 14, 0.5f, c), table[0], 0.0)) << c;
        EXPECT_TRUE(near(Render(table, 14, 0.0f, c), table[0], 1e-5)) << c;
    }
    const float b = 0.98f * 0.3f + 0.01f;
    EXPECT_TRUE(near(Render(table, 14, 0.5f * (1.0f - b), 0.3f), table[4096], 1e-4));

    // Type 15: c = 0.5 gives |2p - 1|, c = 1 a^8, c = 0 1 - (1 - a)^8; p = 0.5 reads T[0] for
    // every c and p = 0 position 1.
    EXPECT_TRUE(near(Render(table, 15, 0.2f, 0.5f), plain(0.6f)[0], 1e-5));
    EXPECT_TRUE(near(Render(table, 15, 0.2f, 1.0f), ReadReferenceDouble(table, std::pow(0.6, 8.0), false), 1e-5));
    EXPECT_TRUE(near(Render(table, 15, 0.2f, 0.0f), ReadReferenceDouble(table, 1.0 - std::pow(0.4, 8.0), false), 1e-5));
    for (const float c : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        EXPECT_EQ(Render(table, 15, 0.5f, c), std::vector<float>(37, table[0])) << c;
        EXPECT_TRUE(near(Render(table, 15, 0.0f, c), table[0], 1e-6)) << c;
    }

    // Type 16: c = 1 is the plain read; c = 0 reads 1 - p (p = 0 reads position 1, T[0]); c = 0.5
    // is a palindrome, no jump.
    EXPECT_EQ(Render(table, 16, p, 1.0f), plain(p));
    EXPECT_EQ(Render(table, 16, p, 0.0f), plain(1.0f - p));
    EXPECT_EQ(Render(table, 16, 0.0f, 0.0f), std::vector<float>(37, table[0]));
    EXPECT_EQ(Render(table, 16, 0.7f, 0.5f), plain(1.0f - 0.7f));
}

// The landmarks of types 17 to 19, with the block cut at every group size.
TEST_P(PhaseShapeKernels, SampleStageLandmarks)
{
    Wavetable table(true);
    constexpr int32_t kCount = 45;
    GuardedBuffer phase = Phases(kCount, 21);
    std::vector<float> forward(kCount), backward(kCount), backwardPhase(kCount), out(kCount);
    const auto read = bodies.readLinear;
    read(table.Ref(), forward.data(), phase.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i)
        backwardPhase[i] = std::max(1.0f - phase[i], 0.0f);
    read(table.Ref(), backward.data(), backwardPhase.data(), kCount);
    const auto render = [&](int32_t type, float c) {
        bodies[type](table.Ref(), out.data(), phase.data(), &c, 30, kCount, false);
        return out;
    };
    const auto within = [](const std::vector<float>& got, const std::vector<float>& want, double tolerance) {
        for (size_t i = 0; i < got.size(); ++i)
            if (!(std::fabs(got[i] - want[i]) <= tolerance))
                return testing::AssertionFailure() << "sample " << i << ": " << got[i] << ", want " << want[i];
        return testing::AssertionSuccess();
    };

    // Type 17: c = 0 the forward read, c = 1 the backward one (exactly: (b - f) 1 + f rounds to b
    // up to one rounding of the difference), c = 0.5 their mean.
    EXPECT_EQ(render(17, 0.0f), forward);
    EXPECT_TRUE(within(render(17, 1.0f), backward, 1e-6));
    std::vector<float> mean(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        mean[i] = 0.5f * (forward[i] + backward[i]);
    EXPECT_TRUE(within(render(17, 0.5f), mean, 1e-6));

    // Type 18: c >= 1 changes nothing; c = 0 negates every sample but those at phase 0 (whose
    // sign stays); a phase equal to c is kept.
    EXPECT_EQ(render(18, 1.0f), forward);
    const std::vector<float> negated = render(18, 0.0f);
    for (int32_t i = 0; i < kCount; ++i)
    {
        const float want = phase[i] == 0.0f ? forward[i] : -forward[i];
        ASSERT_TRUE(GuardedBuffer::SameBits(negated[i], want)) << i;
    }
    EXPECT_EQ(render(18, phase[7])[7], forward[7]);

    // Type 19: c = 0 (level -1) negates a wave within [-1, 1] (-y as (1 - y) - 1, exact for
    // these values up to one rounding); c = 0.5 (level 0) maps the positive part to 1 - y; c = 1
    // (level 1) leaves values below 1 alone.
    std::vector<float> want(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        want[i] = -forward[i];
    EXPECT_TRUE(within(render(19, 0.0f), want, 1e-7));
    for (int32_t i = 0; i < kCount; ++i)
        want[i] = forward[i] >= 0.0f ? 1.0f - forward[i] : forward[i];
    EXPECT_TRUE(within(render(19, 0.5f), want, 1e-7));
    for (int32_t i = 0; i < kCount; ++i)
        want[i] = forward[i] >= 1.0f ? 2.0f - forward[i] : forward[i];
    EXPECT_TRUE(within(render(19, 1.0f), want, 1e-7));
    // A sample exactly at the level becomes 1; just below it stays.
    Wavetable flat(true);
    for (int32_t k = -1; k <= kTableLength + 1; ++k)
        flat[k] = 0.25f;
    for (const int32_t count : {3, 21, 37})
    {
        std::vector<float> flatPhase(static_cast<size_t>(count), 0.4f), flatOut(static_cast<size_t>(count));
        const float atLevel = 0.625f; // 2c - 1 = 0.25
        bodies[19](flat.Ref(), flatOut.data(), flatPhase.data(), &atLevel, 30, count, true);
        EXPECT_EQ(flatOut, std::vector<float>(static_cast<size_t>(count), 1.0f)) << count;
        const float above = 0.62501f;
        bodies[19](flat.Ref(), flatOut.data(), flatPhase.data(), &above, 30, count, true);
        EXPECT_EQ(flatOut, std::vector<float>(static_cast<size_t>(count), 0.25f)) << count;
    }
}

// A table inside a larger block whose samples outside the cycle are NaNs with a payload no
// arithmetic makes: any read outside the 8192 samples shows up in the output.
class FencedWavetable
{
public:
    static constexpr int32_t kFence = 4096;
    static constexpr uint32_t kFenceBits = 0x7FC5A5A5u;

    explicit FencedWavetable(Wavetable& table) : block(kTableLength + 2 * kFence)
    {
        float fence;
        std::memcpy(&fence, &kFenceBits, sizeof fence);
        std::fill(block.begin(), block.end(), fence);
        for (int32_t k = 0; k < kTableLength; ++k)
            block[static_cast<size_t>(kFence + k)] = table[k];
        first = block.data() + kFence;
    }
    const float* const* Ref() const { return &first; }

    static bool IsFence(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return (bits & 0x7FFFFFFFu) == kFenceBits;
    }

private:
    std::vector<float> block;
    const float* first = nullptr;
};

// Controls outside [0, 1] are used unchanged: types 12, 13 and 14 follow their formulas for -1
// and 2 (type 12 reads at negative positions and beyond 1); at 0.99 / 0.98 (a split point at 1,
// a zero divisor) and NaN the positions are infinite or NaN. On every path, linear and cubic,
// every read stays inside the table.
TEST_P(PhaseShapeKernels, ControlsOutsideTheRangeReadInsideTheTable)
{
    Wavetable table(true);
    FencedWavetable fenced(table);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const int32_t type : {12, 13, 14})
    {
        for (const float c : {-1.0f, 2.0f, 0.99f / 0.98f, nan, -1e30f, 1e30f})
        {
            for (const bool cubic : {false, true})
            {
                for (const int32_t shift : {0, 30})
                {
                    SCOPED_TRACE(testing::Message() << "type " << type << ", control " << c
                                                    << (cubic ? ", cubic" : ", linear") << ", shift " << shift);
                    constexpr int32_t kCount = 45;
                    GuardedBuffer phase = Phases(kCount, 4);
                    std::vector<float> control(kCount, c);
                    GuardedBuffer out(kCount, 1);
                    bodies[type](fenced.Ref(), out.data(), phase.data(), control.data(), shift, kCount, cubic);
                    ASSERT_TRUE(out.GuardsIntact());
                    for (int32_t i = 0; i < kCount; ++i)
                    {
                        ASSERT_FALSE(FencedWavetable::IsFence(out[i])) << "sample " << i;
                        if (c == -1.0f || c == 2.0f)
                        {
                            const double want = ReadReferenceDouble(table, PositionReference(type, phase[i], c), cubic);
                            ASSERT_NEAR(out[i], want, 1e-4) << "sample " << i << ", phase " << phase[i];
                        }
                    }
                }
            }
        }
    }
}

// A control stream at one value per four samples renders the same samples as the same values
// repeated per sample, for every type.
TEST_P(PhaseShapeKernels, ControlShiftTwoEqualsTheExpandedStream)
{
    Wavetable table(true);
    for (const int32_t count : {45, 300})
    {
        GuardedBuffer phase = Phases(count, 5);
        const std::vector<float> quarter = Controls(count, 2, 9);
        std::vector<float> expanded(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            expanded[static_cast<size_t>(i)] = quarter[static_cast<size_t>(i / 4)];
        for (int32_t type = kFirstType; type <= kLastType; ++type)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", count " << count);
            std::vector<float> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
            bodies[type](table.Ref(), a.data(), phase.data(), quarter.data(), 2, count, true);
            bodies[type](table.Ref(), b.data(), phase.data(), expanded.data(), 0, count, true);
            EXPECT_EQ(a, b);
        }
    }
}

// ---- Which samples take which path: the recording lane at the sixteen-lane level ----

// 16-lane groups, then at most one group of each narrower width in `narrower`, then single
// samples.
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

std::vector<int32_t> Repeated(std::vector<int32_t> widths, int32_t times)
{
    std::vector<int32_t> all;
    for (int32_t k = 0; k < times; ++k)
        all.insert(all.end(), widths.begin(), widths.end());
    return all;
}

std::vector<int32_t> Joined(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Recording
{
    std::vector<test::LaneStep> log;
    Recording() { test::laneStepLog = &log; }
    ~Recording() { test::laneStepLog = nullptr; }
};

// The warp types cut the block into 16-lane groups, one of 8, one of 4 and single samples, for
// every control shift (per-sample controls loaded, the others gathered); the read in place
// converts the warped phases with the same cut.
TEST(PhaseShapeKernelSplit, WarpTypesCutTheBlockAsTheLevelDoes)
{
    Wavetable table(true);
    namespace e = kernels::emulated;
    const Renderer warps[] = {e::RenderShapeSymmetricPower, e::RenderShapePhaseOffset, e::RenderShapeSplitCycle,
                              e::RenderShapeMirrorSkew,     e::RenderShapeMirrorBend,  e::RenderShapeReverseTail};
    for (const int32_t count : {3, 4, 16, 29, 37})
    {
        const std::vector<int32_t> once = Split(count, {8, 4});
        GuardedBuffer phase = Phases(count, 3);
        std::vector<float> out(static_cast<size_t>(count));
        for (int32_t k = 0; k < 6; ++k)
        {
            for (const int32_t shift : {0, 30})
            {
                SCOPED_TRACE(testing::Message() << "type " << k + 11 << ", count " << count << ", shift " << shift);
                const std::vector<float> control = Controls(count, shift, 1);
                Recording recording;
                warps[k](table.Ref(), out.data(), phase.data(), control.data(), shift, count, k % 2 == 0);
                EXPECT_EQ(LoadWidths(recording.log, phase.data(), count), once);
                EXPECT_EQ(LoadWidths(recording.log, out.data(), count), once);
                // Per-sample controls come with the phases; the others are gathered, and only the
                // single samples load theirs (type 15 also those of its four-lane group, one by one).
                std::vector<int32_t> reduced;
                for (const int32_t width : once)
                    if (width == 1 || (k == 4 && width == 4))
                        reduced.insert(reduced.end(), static_cast<size_t>(width), 1);
                EXPECT_EQ(LoadWidths(recording.log, control.data(), static_cast<int32_t>(control.size())),
                          shift == 0 ? once : reduced);
            }
        }
    }
}

// Type 17 works in chunks of 256 starting at multiples of 256, each cut as the level cuts a
// block: the backward phases and the forward read each load the chunk's phases once, the
// crossfade loads the forward read.
TEST(PhaseShapeKernelSplit, ReverseBlendWorksInChunksOf256)
{
    Wavetable table(true);
    for (const int32_t count : {37, 256, 300, 513})
    {
        SCOPED_TRACE(count);
        GuardedBuffer phase = Phases(count, 3);
        const std::vector<float> control = Controls(count, 0, 2);
        std::vector<float> out(static_cast<size_t>(count));
        Recording recording;
        kernels::emulated::RenderShapeReverseBlend(table.Ref(), out.data(), phase.data(), control.data(), 0, count,
                                                   false);
        std::vector<int32_t> phaseWant, outWant;
        for (int32_t start = 0; start < count; start += 256)
        {
            const std::vector<int32_t> chunk = Split(std::min(256, count - start), {8, 4});
            phaseWant = Joined(phaseWant, Repeated(chunk, 2));
            outWant = Joined(outWant, chunk);
        }
        EXPECT_EQ(LoadWidths(recording.log, phase.data(), count), phaseWant);
        EXPECT_EQ(LoadWidths(recording.log, out.data(), count), outWant);
        EXPECT_EQ(LoadWidths(recording.log, control.data(), count), outWant);
    }
}

// Type 18's sign pass: 16-lane groups, one of 8, then up to 7 single samples, with the control
// values gathered in the lanes for every shift (0 included): only the single samples load them.
TEST(PhaseShapeKernelSplit, InvertTailGathersItsControlsAndLeavesUpToSevenSamples)
{
    Wavetable table(true);
    for (const int32_t count : {3, 7, 15, 21, 37, 47})
    {
        for (const int32_t shift : {0, 30})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", shift " << shift);
            GuardedBuffer phase = Phases(count, 3);
            const std::vector<float> control = Controls(count, shift, 3);
            std::vector<float> out(static_cast<size_t>(count));
            Recording recording;
            kernels::emulated::RenderShapeInvertTail(table.Ref(), out.data(), phase.data(), control.data(), shift,
                                                     count, true);
            const std::vector<int32_t> pass = Split(count, {8});
            EXPECT_EQ(LoadWidths(recording.log, phase.data(), count), Joined(Split(count, {8, 4}), pass));
            EXPECT_EQ(LoadWidths(recording.log, out.data(), count), pass);
            const std::vector<int32_t> singles(static_cast<size_t>(std::count(pass.begin(), pass.end(), 1)), 1);
            EXPECT_EQ(LoadWidths(recording.log, control.data(), static_cast<int32_t>(control.size())), singles);
        }
    }
}

// Type 19 with per-sample controls runs its 16-lane groups in pairs (both loads of the values,
// then both of the controls), then the odd group of 16, one of 8, one of 4 and single samples;
// with a control shift the groups come one at a time, the controls gathered in the groups of 16
// and 8 and loaded one by one in the group of 4.
TEST(PhaseShapeKernelSplit, FlipAbovePairsItsSixteenLaneGroups)
{
    Wavetable table(true);
    for (const int32_t count : {21, 37, 69, 80})
    {
        for (const int32_t shift : {0, 2})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", shift " << shift);
            GuardedBuffer phase = Phases(count, 3);
            const std::vector<float> control = Controls(count, shift, 4);
            std::vector<float> out(static_cast<size_t>(count));
            Recording recording;
            kernels::emulated::RenderShapeFlipAbove(table.Ref(), out.data(), phase.data(), control.data(), shift,
                                                    count, false);
            // The sequence of loads from out ('o') and control ('c') with their widths.
            std::string got;
            for (const test::LaneStep& step : recording.log)
            {
                if (step.address >= out.data() && step.address < out.data() + count)
                    got += "o" + std::to_string(step.width) + " ";
                else if (step.address >= control.data() && step.address < control.data() + control.size())
                    got += "c" + std::to_string(step.width) + " ";
            }
            std::string want;
            int32_t i = 0;
            if (shift == 0)
                for (; count - i >= 32; i += 32)
                    want += "o16 o16 c16 c16 ";
            for (const int32_t width : Split(count - i, {8, 4}))
            {
                want += "o" + std::to_string(width) + " ";
                if (shift == 0 || width == 1)
                    want += "c" + std::to_string(width) + " ";
                else if (width == 4)
                    want += "c1 c1 c1 c1 ";
            }
            EXPECT_EQ(got, want);
        }
    }
}

// ---- Every level alike, reentrant, and through the shape switch ----

// The bodies of every runnable level and of the emulated lanes agree with each other within the
// lane approximations and the refined reciprocal estimates.
TEST(PhaseShapeKernelLevels, EveryLevelAgrees)
{
    Wavetable table(true);
    constexpr int32_t kCount = 300;
    GuardedBuffer phase = Phases(kCount, 17);
    for (int32_t type = kFirstType; type <= kLastType; ++type)
    {
        for (const int32_t shift : {0, 30})
        {
            const std::vector<float> control = Controls(kCount, shift, 5);
            std::vector<float> first(kCount);
            PhaseShapeBodiesOf(kVariants[0])[type](table.Ref(), first.data(), phase.data(), control.data(), shift,
                                                  kCount, true);
            for (const OscillatorVariant& variant : kVariants)
            {
                if (!variant.emulated && test::ProcessorLevel() < variant.level)
                    continue;
                SCOPED_TRACE(testing::Message() << "type " << type << ", shift " << shift << ", " << variant.name);
                std::vector<float> got(kCount);
                PhaseShapeBodiesOf(variant)[type](table.Ref(), got.data(), phase.data(), control.data(), shift,
                                                  kCount, true);
                for (int32_t i = 0; i < kCount; ++i)
                {
                    if (std::fabs(got[i] - first[i]) <= 2e-4)
                        continue;
                    // Type 19 may take either side of its level where the read is that close to it.
                    const float c = control[static_cast<size_t>(shift == 0 ? i : 0)];
                    double other = 0.0;
                    const double want = PhaseShapeReference(table, type, phase[i], c, true, &other);
                    const auto either = [&](double v) {
                        return std::fabs(v - want) <= 1e-4 || std::fabs(v - other) <= 1e-4;
                    };
                    ASSERT_TRUE(either(got[i]) && either(first[i]))
                        << "sample " << i << ": " << got[i] << " against " << first[i];
                }
            }
        }
    }
}

// Two threads render into their own outputs at once through the dispatched entries: neither
// allocates nor waits, and each gets what a single thread gets.
TEST(PhaseShapeKernelLevels, RenderersAreReentrantAndRealtimeClean)
{
    Wavetable table(true);
    constexpr int32_t kCount = 513;
    GuardedBuffer phase = Phases(kCount, 23);
    const std::vector<float> control = Controls(kCount, 0, 6);
    std::vector<float> want[kTypeCount];
    for (int32_t type = kFirstType; type <= kLastType; ++type)
    {
        want[type - kFirstType].resize(kCount);
        EntryOf(type)(table.Ref(), want[type - kFirstType].data(), phase.data(), control.data(), 0, kCount, true);
    }
    std::atomic<int32_t> unclean{0};
    std::atomic<int32_t> mismatches{0};
    const auto run = [&](uint32_t seed) {
        std::vector<float> out(kCount);
        test::YRealtimeChecker checker;
        for (int32_t round = 0; round < 50; ++round)
        {
            const int32_t type = kFirstType + static_cast<int32_t>((seed + round) % kTypeCount);
            EntryOf(type)(table.Ref(), out.data(), phase.data(), control.data(), 0, kCount, true);
            if (out != want[type - kFirstType])
                mismatches.fetch_add(1);
        }
        if (!checker.IsClean())
            unclean.fetch_add(1);
    };
    std::thread a(run, 0u), b(run, 4u);
    a.join();
    b.join();
    EXPECT_EQ(unclean.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

// Types 11 to 19 through the shape switch are their entries; the switch with every type 0 to 29
// agrees across the levels the processor runs.
TEST(PhaseShapeKernelLevels, TheShapeSwitchRoutesTypes11To19)
{
    Wavetable table(true);
    constexpr int32_t kCount = 23;
    GuardedBuffer phase = Phases(kCount, 8);
    const float control = 0.6f;
    for (int32_t type = kFirstType; type <= kLastType; ++type)
    {
        SCOPED_TRACE(type);
        std::vector<float> got(kCount, 42.0f), want(kCount);
        YVectorKernels::RenderGeneratorShape(table.Ref(), type, got.data(), phase.data(), &control, 30, kCount, true);
        EntryOf(type)(table.Ref(), want.data(), phase.data(), &control, 30, kCount, true);
        EXPECT_EQ(got, want);
    }
}

// Shape types 0 to 19 through the shape switch, with the entries bound at each level the
// processor runs, agree with the SSE2 level within the lane approximations (types 20 to 29 are
// checked across the levels with their own tolerances in YValueShapeKernelsTest).
TEST(PhaseShapeKernelLevels, EveryTypeThroughTheShapeSwitchAgreesAcrossLevels)
{
    using K = YVectorKernels;
    YKernelEntry<K::WavetableReadKernel>* const reads[] = {&K::WavetableReadLinear, &K::WavetableReadCubic};
    YKernelEntry<K::ShapeRendererKernel>* const renderers[] = {
        &K::RenderShapeSkew,           &K::RenderShapeBend,         &K::RenderShapeCompress,
        &K::RenderShapeSync,           &K::RenderShapeSyncTukey,    &K::RenderShapeSyncHann,
        &K::RenderShapeSyncRing,       &K::RenderShapeSweep,        &K::RenderShapeSweepTukey,
        &K::RenderShapeSweepHann,      &K::RenderShapeSymmetricPower, &K::RenderShapePhaseOffset,
        &K::RenderShapeSplitCycle,     &K::RenderShapeMirrorSkew,   &K::RenderShapeMirrorBend,
        &K::RenderShapeReverseTail,    &K::RenderShapeReverseBlend, &K::RenderShapeInvertTail,
        &K::RenderShapeFlipAbove};
    const auto bindAt = [&](int32_t level) {
        SetInstructionSetLevelForTesting(level);
        for (auto* entry : reads)
            entry->ResetForTesting();
        for (auto* entry : renderers)
            entry->ResetForTesting();
    };
    Wavetable table(true);
    constexpr int32_t kCount = 300;
    GuardedBuffer phase = Phases(kCount, 29);
    const std::vector<float> control = Controls(kCount, 0, 8);
    std::vector<float> plain(kCount);
    K::WavetableReadCubic.BodyForLevel(kInstructionSetSSE2)(table.Ref(), plain.data(), phase.data(), kCount);
    const auto render = [&](int32_t type) {
        std::vector<float> out(kCount, 42.0f);
        K::RenderGeneratorShape(table.Ref(), type, out.data(), phase.data(), control.data(), 0, kCount, true);
        return out;
    };
    std::vector<std::vector<float>> first;
    bindAt(kInstructionSetSSE2);
    constexpr int32_t kTypesChecked = 20;
    for (int32_t type = 0; type < kTypesChecked; ++type)
        first.push_back(render(type));
    for (const int32_t level : {kInstructionSetAVX2, kInstructionSetAVX512})
    {
        if (test::ProcessorLevel() < level)
            continue;
        bindAt(level);
        for (int32_t type = 0; type < kTypesChecked; ++type)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", level " << level);
            const std::vector<float> got = render(type);
            for (int32_t i = 0; i < kCount; ++i)
            {
                const double level19 = 2.0 * control[static_cast<size_t>(i)] - 1.0;
                const bool nearTheLevel = type == 19 && std::fabs(plain[static_cast<size_t>(i)] - level19) < 1e-5;
                if (!nearTheLevel)
                {
                    ASSERT_NEAR(got[static_cast<size_t>(i)], first[static_cast<size_t>(type)][static_cast<size_t>(i)], 2e-4)
                        << "sample " << i;
                }
            }
        }
    }
    bindAt(-1);
}

} // namespace
} // namespace phase_shape_kernels_test
} // namespace corvale
