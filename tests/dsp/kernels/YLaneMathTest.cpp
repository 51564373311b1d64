// The lane math of the AVX levels (through MapLaneFunction, one group width at a time) and on the
// emulated lanes, against glibc: error bounds in units in the last place, special lanes,
// symmetries and exact points.

#include "dsp/EmulatedLanes.h"
#include "dsp/KernelTestSupport.h"

#include "dsp/kernels/YLaneMath.h"
#include "dsp/kernels/YVectorKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace corvale::test
{
namespace lane_math_test
{
namespace
{

using MapFunction = void (*)(YLaneFunction, const float*, const float*, float*, int32_t);

template <class L>
void MapEmulated(YLaneFunction function, const float* in, const float* exponents, float* out, int32_t count)
{
    for (int32_t i = 0; i + L::kWidth <= count; i += L::kWidth)
    {
        const auto x = L::Load(in + i);
        typename L::Value y;
        switch (function)
        {
        case YLaneFunction::Sine:
            y = kernels::lanes::LaneSin<L>(x);
            break;
        case YLaneFunction::Cosine:
            y = kernels::lanes::LaneCos<L>(x);
            break;
        case YLaneFunction::Exponential:
            y = kernels::lanes::LaneExp<L>(x);
            break;
        case YLaneFunction::Logarithm:
            y = kernels::lanes::LaneLog<L>(x);
            break;
        case YLaneFunction::Power:
            y = kernels::lanes::LanePow<L>(x, L::Load(exponents + i));
            break;
        case YLaneFunction::HyperbolicTangent:
            y = kernels::lanes::LaneTanh<L>(x);
            break;
        case YLaneFunction::ArcTangent:
            y = kernels::lanes::LaneAtan<L>(x);
            break;
        }
        L::Store(out + i, y);
    }
}

// One way of running the lane math: a level's body in groups of `group` values (so each call is
// one vector of that width), or the emulated lanes of that width.
struct LaneTarget
{
    const char* name;
    int32_t level; // 0: emulated, runs anywhere
    int32_t group;
    MapFunction emulated;
};

void PrintTo(const LaneTarget& target, std::ostream* out)
{
    *out << target.name;
}

const LaneTarget kLaneTargets[] = {
    {"AVX2x8", kInstructionSetAVX2, 8, nullptr},       {"AVX2x4", kInstructionSetAVX2, 4, nullptr},
    {"AVX512x16", kInstructionSetAVX512, 16, nullptr}, {"AVX512x8", kInstructionSetAVX512, 8, nullptr},
    {"AVX512x4", kInstructionSetAVX512, 4, nullptr},   {"Emulated16", 0, 16, MapEmulated<EmulatedLanes16>},
    {"Emulated8", 0, 8, MapEmulated<EmulatedLanes8>},  {"Emulated4", 0, 4, MapEmulated<EmulatedLanes4>},
};

class LaneMath : public ::testing::TestWithParam<LaneTarget>
{
protected:
    void SetUp() override
    {
        if (GetParam().level > ProcessorLevel())
            GTEST_SKIP() << "this processor lacks the instructions of " << GetParam().name;
    }

    // function over values, count rounded down to whole groups by the caller's sizes.
    std::vector<float> Map(YLaneFunction function, const std::vector<float>& in,
                           const std::vector<float>& exponents = {}) const
    {
        const LaneTarget& target = GetParam();
        const int32_t group = target.group;
        std::vector<float> padded(in);
        std::vector<float> paddedExponents(exponents);
        padded.resize((in.size() + group - 1) / group * group, 1.0f);
        paddedExponents.resize(padded.size(), 1.0f);
        std::vector<float> out(padded.size());
        for (size_t i = 0; i < padded.size(); i += group)
        {
            if (target.emulated)
                target.emulated(function, padded.data() + i, paddedExponents.data() + i, out.data() + i,
                                group);
            else
                YVectorKernels::MapLaneFunction.BodyForLevel(target.level)(
                    function, padded.data() + i, paddedExponents.data() + i, out.data() + i, group);
        }
        out.resize(in.size());
        return out;
    }

    float One(YLaneFunction function, float x, float exponent = 1.0f) const
    {
        return Map(function, {x}, {exponent})[0];
    }
};

INSTANTIATE_TEST_SUITE_P(Targets, LaneMath, ::testing::ValuesIn(kLaneTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Distance in representable floats between a and b (both finite).
int64_t UlpDistance(float a, float b)
{
    auto ordered = [](float x)
    {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? -static_cast<int64_t>(bits & 0x7FFFFFFF) : static_cast<int64_t>(bits);
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

bool SameBits(float a, float b)
{
    return BitsOfFloat(a) == BitsOfFloat(b);
}

std::vector<float> Uniform(float low, float high, int32_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> distribution(low, high);
    std::vector<float> values(count);
    for (float& x : values)
        x = distribution(random);
    return values;
}

// Positive values spread evenly over the exponents low..high.
std::vector<float> LogUniform(float lowExponent, float highExponent, int32_t count, uint32_t seed)
{
    std::vector<float> values = Uniform(lowExponent, highExponent, count, seed);
    for (float& x : values)
        x = std::exp2(x);
    return values;
}

// One accuracy check: the lane function against glibc over a set of arguments. The bounds: 1e-7
// absolute for sine and cosine up to 32 pi and for powers of bases in [0, 1] with exponents
// between e^-4 and e^4, 2 ulps for tanh (the construction's stated bounds); the ulp bounds of
// sine, cosine, exp, log (1) and arctan (3) are the largest errors measured on every width.
struct AccuracyCase
{
    const char* name;
    YLaneFunction function;
    std::vector<float> in;
    std::vector<float> exponents;
    float (*reference)(float, float);
    int64_t maxUlps;    // 0: not checked
    double maxAbsolute; // 0: not checked
};

TEST_P(LaneMath, AccuracyAgainstGlibc)
{
    const AccuracyCase cases[] = {
        // Sine and cosine: the absolute bound holds up to 32 pi; ulps within a quarter turn.
        {"sin 32pi",
         YLaneFunction::Sine,
         Uniform(-100.53f, 100.53f, 20000, 1),
         {},
         [](float x, float) { return static_cast<float>(std::sin(static_cast<double>(x))); },
         0,
         1e-7},
        {"cos 32pi",
         YLaneFunction::Cosine,
         Uniform(-100.53f, 100.53f, 20000, 2),
         {},
         [](float x, float) { return static_cast<float>(std::cos(static_cast<double>(x))); },
         0,
         1e-7},
        {"sin",
         YLaneFunction::Sine,
         Uniform(-0.785f, 0.785f, 20000, 3),
         {},
         [](float x, float) { return sinf(x); },
         1,
         0},
        {"cos",
         YLaneFunction::Cosine,
         Uniform(-0.785f, 0.785f, 20000, 4),
         {},
         [](float x, float) { return cosf(x); },
         1,
         0},
        {"exp",
         YLaneFunction::Exponential,
         Uniform(-87.0f, 87.0f, 20000, 5),
         {},
         [](float x, float) { return expf(x); },
         1,
         0},
        {"log",
         YLaneFunction::Logarithm,
         LogUniform(-125.9f, 127.9f, 20000, 6),
         {},
         [](float x, float) { return logf(x); },
         1,
         0},
        {"log near 1",
         YLaneFunction::Logarithm,
         Uniform(0.5f, 2.0f, 20000, 7),
         {},
         [](float x, float) { return logf(x); },
         1,
         0},
        {"pow", YLaneFunction::Power, Uniform(0.0f, 1.0f, 20000, 8), LogUniform(-5.77f, 5.77f, 20000, 9),
         [](float b, float k) { return powf(b, k); }, 0, 1e-7},
        {"tanh",
         YLaneFunction::HyperbolicTangent,
         Uniform(-44.4f, 44.4f, 20000, 10),
         {},
         [](float x, float) { return static_cast<float>(std::tanh(static_cast<double>(x))); },
         2,
         0},
        {"tanh small",
         YLaneFunction::HyperbolicTangent,
         Uniform(-1.5f, 1.5f, 20000, 11),
         {},
         [](float x, float) { return static_cast<float>(std::tanh(static_cast<double>(x))); },
         2,
         0},
        {"atan",
         YLaneFunction::ArcTangent,
         Uniform(-8.0f, 8.0f, 20000, 12),
         {},
         [](float x, float) { return atanf(x); },
         3,
         0},
        {"atan wide",
         YLaneFunction::ArcTangent,
         LogUniform(-60.0f, 60.0f, 20000, 13),
         {},
         [](float x, float) { return atanf(x); },
         3,
         0},
    };
    for (const AccuracyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = Map(c.function, c.in, c.exponents);
        int64_t worstUlps = 0;
        double worstAbsolute = 0;
        float worstAt = 0;
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            const float want = c.reference(c.in[i], c.exponents.empty() ? 0.0f : c.exponents[i]);
            ASSERT_TRUE(std::isfinite(out[i])) << c.in[i];
            const int64_t ulps = UlpDistance(out[i], want);
            const double absolute = std::fabs(static_cast<double>(out[i]) - want);
            if ((c.maxUlps && ulps > worstUlps) || (!c.maxUlps && absolute > worstAbsolute))
                worstAt = c.in[i];
            worstUlps = std::max(worstUlps, ulps);
            worstAbsolute = std::max(worstAbsolute, absolute);
        }
        if (c.maxUlps)
        {
            EXPECT_LE(worstUlps, c.maxUlps) << "worst at " << worstAt;
        }
        if (c.maxAbsolute > 0)
        {
            EXPECT_LE(worstAbsolute, c.maxAbsolute) << "worst at " << worstAt;
        }
    }
}

TEST_P(LaneMath, SpecialLanesOfExpAndLog)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        YLaneFunction function;
        float x;
        float want; // NaN: any NaN
    };
    const Case cases[] = {
        {YLaneFunction::Exponential, 0.0f, 1.0f},    {YLaneFunction::Exponential, 87.3f, inf},
        {YLaneFunction::Exponential, 88.0f, inf},    {YLaneFunction::Exponential, -87.3f, 0.0f},
        {YLaneFunction::Exponential, -100.0f, 0.0f}, {YLaneFunction::Exponential, inf, inf},
        {YLaneFunction::Exponential, -inf, 0.0f},    {YLaneFunction::Exponential, nan, nan},
        {YLaneFunction::Logarithm, 1.0f, 0.0f},      {YLaneFunction::Logarithm, 0.0f, -inf},
        {YLaneFunction::Logarithm, -0.0f, -inf},     {YLaneFunction::Logarithm, 1e-40f, -inf},
        {YLaneFunction::Logarithm, inf, inf},        {YLaneFunction::Logarithm, -1.0f, nan},
        {YLaneFunction::Logarithm, -inf, nan},       {YLaneFunction::Logarithm, nan, nan},
        {YLaneFunction::Power, 1.0f, 1.0f},          {YLaneFunction::Power, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const float got = One(c.function, c.x, 2.5f);
        if (std::isnan(c.want))
        {
            EXPECT_TRUE(std::isnan(got)) << static_cast<int>(c.function) << " of " << c.x;
        }
        else
        {
            EXPECT_TRUE(SameBits(got, c.want))
                << static_cast<int>(c.function) << " of " << c.x << " gave " << got;
        }
    }
    // A lane's result never depends on its neighbours: ordinary lanes beside special ones equal
    // the same lanes in a block without any.
    std::vector<float> ordinary = Uniform(-20.0f, 20.0f, 64, 14);
    std::vector<float> mixed = ordinary;
    for (size_t i = 0; i < mixed.size(); i += 3)
        mixed[i] = (i % 2) ? inf : -100.0f;
    for (const YLaneFunction function : {YLaneFunction::Exponential, YLaneFunction::Logarithm})
    {
        const std::vector<float> plain = Map(function, ordinary);
        const std::vector<float> beside = Map(function, mixed);
        for (size_t i = 0; i < mixed.size(); ++i)
            if (i % 3 != 0)
            {
                EXPECT_TRUE(SameBits(plain[i], beside[i]) || (std::isnan(plain[i]) && std::isnan(beside[i])))
                    << i;
            }
    }
}

TEST_P(LaneMath, SineAndCosineSymmetriesAndExactPoints)
{
    const float pi = 3.14159274f;
    const float halfPi = 1.57079637f;
    EXPECT_TRUE(SameBits(One(YLaneFunction::Cosine, 0.0f), 1.0f));
    EXPECT_TRUE(SameBits(One(YLaneFunction::Sine, 0.0f), 0.0f));
    EXPECT_TRUE(SameBits(One(YLaneFunction::Sine, -0.0f), -0.0f));
    EXPECT_EQ(One(YLaneFunction::Cosine, pi), -1.0f);
    EXPECT_EQ(One(YLaneFunction::Sine, halfPi), 1.0f);
    // The Hann window's ends: 0.5 - 0.5 cos x as one fused multiply-add.
    EXPECT_EQ(std::fma(-0.5f, One(YLaneFunction::Cosine, 0.0f), 0.5f), 0.0f);
    EXPECT_EQ(std::fma(-0.5f, One(YLaneFunction::Cosine, pi), 0.5f), 1.0f);

    std::vector<float> x = Uniform(0.0f, 1e6f, 4000, 15);
    const std::vector<float> small = Uniform(0.0f, 20.0f, 4000, 16);
    x.insert(x.end(), small.begin(), small.end());
    std::vector<float> negated(x);
    for (float& v : negated)
        v = -v;
    const auto sine = Map(YLaneFunction::Sine, x), sineOfNegated = Map(YLaneFunction::Sine, negated);
    const auto cosine = Map(YLaneFunction::Cosine, x), cosineOfNegated = Map(YLaneFunction::Cosine, negated);
    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE(SameBits(sineOfNegated[i], -sine[i])) << x[i];
        EXPECT_TRUE(SameBits(cosineOfNegated[i], cosine[i])) << x[i];
    }
    // Beyond the reach of the reduction the lanes give sine 0 and cosine 1.
    EXPECT_EQ(One(YLaneFunction::Sine, 3e9f), 0.0f);
    EXPECT_EQ(One(YLaneFunction::Cosine, -3e9f), 1.0f);
}

TEST_P(LaneMath, TanhAndAtanEdges)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        YLaneFunction function;
        float x;
        float want;
    };
    const Case cases[] = {
        {YLaneFunction::HyperbolicTangent, 0.0f, 0.0f},   {YLaneFunction::HyperbolicTangent, -0.0f, -0.0f},
        {YLaneFunction::HyperbolicTangent, 43.65f, 1.0f}, {YLaneFunction::HyperbolicTangent, -43.65f, -1.0f},
        {YLaneFunction::HyperbolicTangent, 44.0f, 1.0f},  {YLaneFunction::HyperbolicTangent, 1e30f, 1.0f},
        {YLaneFunction::HyperbolicTangent, inf, 1.0f},    {YLaneFunction::HyperbolicTangent, -inf, -1.0f},
        {YLaneFunction::ArcTangent, 0.0f, 0.0f},          {YLaneFunction::ArcTangent, -0.0f, -0.0f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBits(One(c.function, c.x), c.want)) << static_cast<int>(c.function) << " of " << c.x;
    EXPECT_TRUE(std::isnan(One(YLaneFunction::HyperbolicTangent, std::numeric_limits<float>::quiet_NaN())));
    // 0.625 is the polynomial's: the two sides meet there within the bound.
    EXPECT_LE(
        UlpDistance(One(YLaneFunction::HyperbolicTangent, 0.625f), static_cast<float>(std::tanh(0.625))), 2);
    EXPECT_LE(UlpDistance(One(YLaneFunction::HyperbolicTangent, std::nextafter(0.625f, 1.0f)),
                          static_cast<float>(std::tanh(static_cast<double>(std::nextafter(0.625f, 1.0f))))),
              2);
    // Arc tangent just below and above the range boundaries tan(pi/8) and tan(3pi/8).
    for (const float edge : {0.41421357f, 2.4142137f})
        for (const float x : {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 10.0f)})
            for (const float sign : {1.0f, -1.0f})
                EXPECT_LE(UlpDistance(One(YLaneFunction::ArcTangent, sign * x), atanf(sign * x)), 3)
                    << sign * x;
}

// The buffer form cuts a block into 16/8/4-lane groups and library calls for the rest: every value
// matches the same value computed alone, within the lane math's error.
TEST(LaneMathBuffer, EveryCountAndEveryLevelAgree)
{
    const std::vector<float> in = Uniform(-3.0f, 3.0f, 45, 17);
    for (const KernelLevel& level : kKernelLevels)
    {
        if (level.level > ProcessorLevel())
            continue;
        const auto map = YVectorKernels::MapLaneFunction.BodyForLevel(level.level);
        for (int32_t count = 0; count <= 45; ++count)
        {
            std::vector<float> out(count + 1, 42.0f);
            map(YLaneFunction::Sine, in.data(), nullptr, out.data(), count);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_LE(UlpDistance(out[i], sinf(in[i])), 2) << level.name << " " << i << "/" << count;
            EXPECT_EQ(out[count], 42.0f) << "wrote past the count";
        }
    }
}

} // namespace
} // namespace lane_math_test
} // namespace corvale::test

namespace corvale::test
{
namespace lane_math_test
{
namespace
{

// LaneExp with the caller's integer step: e^x for x = d ln 8, reduced by n = 3d rounded to even
// (the bend renderers' narrower groups), stays within two units in the last place for d in [0, 1],
// equals LaneExp where the two steps agree, and keeps NaN.
template <class L>
void CheckExpWithStep()
{
    float d[L::kWidth];
    for (int32_t step = 0; step <= 4096; step += L::kWidth)
    {
        for (int32_t k = 0; k < L::kWidth; ++k)
            d[k] = std::min(1.0f, static_cast<float>(step + k) / 4096.0f);
        const auto dv = L::Load(d);
        const auto x = L::Mul(dv, L::Set(2.0794415f));
        typename L::Value withStep = kernels::lanes::LaneExpWithStep<L>(x, L::RoundToEven(L::Mul(dv, L::Set(3.0f))));
        typename L::Value plain = kernels::lanes::LaneExp<L>(x);
        for (int32_t k = 0; k < L::kWidth; ++k)
        {
            const double want = std::exp(static_cast<double>(x.v[k]));
            ASSERT_NEAR(withStep.v[k], want, 2.0 * std::ldexp(FLT_EPSILON, std::ilogb(want))) << d[k];
            const float n3 = std::nearbyint(3.0f * d[k]);
            const float nLog = std::nearbyint(x.v[k] * 1.442695f);
            if (n3 == nLog)
            {
                ASSERT_EQ(withStep.v[k], plain.v[k]) << d[k];
            }
        }
    }
    const auto nan = L::Set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(kernels::lanes::LaneExpWithStep<L>(nan, L::Set(0.0f)).v[0]));
    EXPECT_EQ(kernels::lanes::LaneExpWithStep<L>(L::Set(0.0f), L::Set(0.0f)).v[0], 1.0f);
}

TEST(LaneMathExpWithStep, FollowsTheCallersStepAtEveryWidth)
{
    CheckExpWithStep<EmulatedLanes16>();
    CheckExpWithStep<EmulatedLanes8>();
    CheckExpWithStep<EmulatedLanes4>();
}

} // namespace
} // namespace lane_math_test
} // namespace corvale::test
