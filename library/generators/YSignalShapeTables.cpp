/*
 * Fills the lookup tables of periodic waves and step curves once and hands out a reference to
 * them. InitSignalShapeTables builds into a private object, waves first and then steps, and
 * publishes it only when both are complete. The builders run small formulas through shared fill
 * helpers and derive negative, falling and mirrored shapes from samples already written, so the
 * order inside them matters. Looking up names does not need the tables.
 */
#include "generators/YSignalShapeTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace corvale
{

namespace
{

constexpr const char* kWaveNames[YSignalShapeTables::kWaveCount] = {
    "Exponential", "Triangle",       "Sine power 8",     "Sine power 4", "Sine square", "Sine",
    "Harmonics",   "More harmonics", "Disharmonics",     "Sine square root", "Sine 4-root", "Rectangle",
    "Rect-saw",    "Saw",            "Noise",            "Mess",
};

// Positions follow BuildSteps. The repeated wobble names are distinct curves: 21 to 24 use
// exponent 1.6 and 25 to 28 use 0.625, and their mirrors follow at 29 to 36 in the same order.
constexpr const char* kStepNames[YSignalShapeTables::kStepShapeCount] = {
    "Default",         "Linear up",        "Linear down",     "Sqr up",          "Sqr down",
    "4th up",          "4th down",         "SqrRoot up",      "SqrRoot down",    "1/4th up",
    "1/4th down",      "Sine up",          "Sine down",       "Step left smooth", "Step right smooth",
    "Step left",       "Step right",       "Saw",             "Saw down",        "Sine saw",
    "Sine saw down",   "Wobble 1",         "Wobble 2",        "Wobble 3",        "Wobble 4",
    "Wobble 1",        "Wobble 2",         "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror", "Wobble 1 mirror", "Wobble 2 mirror",
    "Wobble 3 mirror", "Wobble 4 mirror",
};

std::once_flag buildOnce;
std::unique_ptr<YSignalShapeTables> tables;
std::atomic<int32_t> buildCount{0};

constexpr int32_t N = YSignalShapeTables::kWaveSize;
constexpr int32_t kHalf = N / 2;
constexpr int32_t S = YSignalShapeTables::kStepSize;

// sign(sin x) f(|sin x|) over one period.
template <typename F>
void FillOddSymmetric(float* out, F f)
{
    for (int32_t n = 0; n < N; ++n)
    {
        const double s = std::sin(2.0 * std::numbers::pi * n / N);
        const double magnitude = f(std::abs(s));
        out[n] = static_cast<float>(s < 0.0 ? -magnitude : (s > 0.0 ? magnitude : 0.0));
    }
    // In floating point sin(pi) comes out near 1.2e-16, not zero, and a small power magnifies it:
    // exponent 0.2 would make it roughly 0.0007. Both zero crossings are therefore written
    // explicitly.
    out[0] = 0.0f;
    out[kHalf] = 0.0f;
}

// Reads the first half, so that half must be filled before the call.
void NegateSecondHalf(float* out)
{
    for (int32_t n = 0; n < kHalf; ++n)
        out[kHalf + n] = -out[n];
}

template <typename F>
void FillSines(float* out, F f)
{
    for (int32_t n = 0; n < N; ++n)
        out[n] = static_cast<float>(f(2.0 * std::numbers::pi * n / N));
}

void BuildWaves(YSignalShapeTables& t)
{
    for (int32_t n = 0; n < kHalf; ++n)
    {
        const double distance = std::min(n, kHalf - n) / 2048.0;
        t.waves[0][n] = static_cast<float>(distance * distance * distance * distance);
        t.waves[1][n] = static_cast<float>(distance);
    }
    NegateSecondHalf(t.waves[0]);
    NegateSecondHalf(t.waves[1]);
    FillOddSymmetric(t.waves[2], [](double s) { return std::pow(s, 8.0); });
    FillOddSymmetric(t.waves[3], [](double s) { return std::pow(s, 4.0); });
    FillOddSymmetric(t.waves[4], [](double s) { return s * s; });
    FillSines(t.waves[5], [](double x) { return std::sin(x); });
    const auto harmonics = [](double x) { return 0.5 * std::sin(x) + 0.3 * std::sin(2.0 * x) + 0.1 * std::sin(4.0 * x); };
    FillSines(t.waves[6], harmonics);
    FillSines(t.waves[7], [&](double x) { return harmonics(x) + 0.05 * std::sin(8.0 * x) + 0.02 * std::sin(16.0 * x); });
    FillSines(t.waves[8], [](double x) {
        return 0.3 * std::sin(x) + 0.2 * (std::sin(1.1 * x) + std::sin(1.2 * x) + std::sin(1.3 * x)) +
               0.1 * std::sin(1.4 * x);
    });
    // The factors 1.1 to 1.4 do not complete whole cycles within the period, so its end would not
    // meet its start. Fading the first and last 1024 samples linearly to zero closes the loop
    // without a jump.
    for (int32_t n = 0; n < 1024; ++n)
    {
        t.waves[8][n] = static_cast<float>(t.waves[8][n] * (n / 1023.0));
        const int32_t m = N - 1024 + n;
        t.waves[8][m] = static_cast<float>(t.waves[8][m] * ((N - 1 - m) / 1023.0));
    }
    FillOddSymmetric(t.waves[9], [](double s) { return std::sqrt(s); });
    FillOddSymmetric(t.waves[10], [](double s) { return std::pow(s, 0.2); });
    for (int32_t n = 0; n < kHalf; ++n)
    {
        // Ramps of 16 samples soften the edges: n = 0 gives 0, 15 and 4080 give 1, 4095 gives 0.
        // Table 16 has the bare edges.
        double value = 1.0;
        if (n < 16)
            value = n / 15.0;
        else if (n >= 4080)
            value = (4095 - n) / 15.0;
        t.waves[11][n] = static_cast<float>(value);
    }
    NegateSecondHalf(t.waves[11]);
    for (int32_t n = 0; n < N; ++n)
    {
        t.waves[12][n] = static_cast<float>(std::clamp(2.0 - n / 2048.0, -1.0, 1.0));
        t.waves[13][n] = static_cast<float>(1.0 - n / 4096.0);
    }
    uint32_t state = 0;
    for (int32_t n = 0; n < N; ++n)
    {
        state = state * 214013u + 2531011u;
        // Fifteen bits from the upper half of the state. 32767 is folded to 0 so the result stays
        // below 1; the first sample has r = 38 and becomes about -0.998.
        uint32_t r = (state >> 16) & 0x7FFFu;
        if (r == 32767u)
            r = 0;
        t.waves[14][n] = static_cast<float>(r * 2.0 / 32767.0 - 1.0);
    }
    for (int32_t n = 0; n < N; ++n)
    {
        const uint32_t mixed = 0xCCDD1122u ^ (static_cast<uint32_t>(n) * 1111917978u);
        t.waves[15][n] = static_cast<float>((mixed % 1000000u) * 2e-6 - 1.0);
    }
    for (int32_t n = 0; n < N; ++n)
        t.waves[YSignalShapeTables::kHardRectangle][n] = n < kHalf ? 1.0f : -1.0f;
}

template <typename F>
void FillStep(float* out, F f)
{
    // Dividing by 1023, not 1024, makes the second argument reach exactly 1 at the last sample.
    for (int32_t i = 0; i < S; ++i)
        out[i] = static_cast<float>(f(i, i / 1023.0));
}

void Reverse(float* out, const float* in)
{
    for (int32_t i = 0; i < S; ++i)
        out[i] = in[S - 1 - i];
}

void BuildSteps(YSignalShapeTables& t)
{
    const double pi = std::numbers::pi;
    FillStep(t.steps[0], [](int32_t, double) { return 1.0; });
    FillStep(t.steps[1], [](int32_t, double x) { return x; });
    FillStep(t.steps[3], [](int32_t, double x) { return x * x; });
    FillStep(t.steps[5], [](int32_t, double x) { return x * x * x * x; });
    FillStep(t.steps[7], [](int32_t, double x) { return std::sqrt(x); });
    FillStep(t.steps[9], [](int32_t, double x) { return std::sqrt(std::sqrt(x)); });
    FillStep(t.steps[11], [&](int32_t i, double) { return 0.5 + 0.5 * std::sin(pi * i / 1023.0 - pi / 2.0); });
    FillStep(t.steps[13], [&](int32_t i, double) { return std::pow(0.5 + 0.5 * std::cos(pi * i / 1023.0 - pi / 2.0), 8.0); });
    FillStep(t.steps[15], [](int32_t i, double) { return i < 512 ? 0.0 : 1.0; });
    // Each even shape from 2 to 16 is the odd shape before it read backwards, so the odd ones have
    // to be filled first.
    for (int32_t pair = 1; pair <= 15; pair += 2)
        Reverse(t.steps[pair + 1], t.steps[pair]);
    FillStep(t.steps[17], [](int32_t i, double) { return 1.0 - std::abs(2.0 * i / 1023.0 - 1.0); });
    FillStep(t.steps[19], [&](int32_t i, double) { return 0.5 + 0.5 * std::sin(2.0 * pi * i / 1023.0 - pi / 2.0); });
    // Shapes 17 and 19 are symmetric about the middle, so reversing them would change nothing;
    // their counterparts are turned upside down instead.
    for (int32_t i = 0; i < S; ++i)
    {
        t.steps[18][i] = 1.0f - t.steps[17][i];
        t.steps[20][i] = 1.0f - t.steps[19][i];
    }
    const double exponents[2] = {1.6, 0.625};
    for (int32_t e = 0; e < 2; ++e)
    {
        for (int32_t k = 1; k <= 4; ++k)
        {
            float* out = t.steps[21 + 4 * e + (k - 1)];
            FillStep(out, [&](int32_t i, double x) {
                // With k = 1 the phase below would wrap at i = 1023 and drop the last sample to 0;
                // the direct power ends at 1.
                if (k == 1)
                    return std::pow(x, exponents[e]);
                // Gives k ramps that each restart from 0, under a gain rising from 0.8 to 1. For k
                // = 2, i = 512 has a phase just past 1, which wraps to about 0.001.
                const double phase = k * i / 1023.0;
                return std::pow(phase - std::floor(phase), exponents[e]) * (0.8 + 0.2 * x);
            });
            Reverse(t.steps[29 + 4 * e + (k - 1)], out);
        }
    }
}

} // namespace

const YSignalShapeTables& InitSignalShapeTables()
{
    // Concurrent first callers wait here until the build has finished. If the allocation throws,
    // the flag stays unset and the next call tries again.
    std::call_once(buildOnce, [] {
        auto built = std::make_unique<YSignalShapeTables>();
        BuildWaves(*built);
        BuildSteps(*built);
        tables = std::move(built);
        buildCount.fetch_add(1);
    });
    return *tables;
}

int32_t GetSignalShapeTableBuildCount() noexcept { return buildCount.load(); }

const char* GetSignalShapeName(int32_t index) noexcept
{
    // An index outside the table, negative ones included, yields an empty string, never null.
    return index >= 0 && index < YSignalShapeTables::kWaveCount ? kWaveNames[index] : "";
}

const char* GetStepShapeName(int32_t index) noexcept
{
    return index >= 0 && index < YSignalShapeTables::kStepShapeCount ? kStepNames[index] : "";
}

} // namespace corvale
