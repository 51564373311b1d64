#pragma once

// What the tests of the oscillator kernels and of the shape renderers share: the bodies under test
// (a level's or the emulated lanes'), a wavetable with its guard samples, double references of the
// table reads, phase and control streams with their landmarks, and the widths of the loads the
// recording lane logged.

#include "core/threads/YProcessorInfo.h"

#include "EmulatedLanes.h"
#include "KernelTestSupport.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace corvale::test::oscillator
{

constexpr int32_t kTableLength = 8192;

// One set of bodies under test: a level's (run where the processor has it) or the emulated
// lanes' (16, 8 and 4 lanes as at the AVX-512 level, on any processor).
struct OscillatorVariant
{
    const char* name;
    int32_t level;
    bool emulated;
    // The lanes of the oscillators' vector groups (0: the linear oscillator runs sample by sample).
    int32_t linearOscillatorWidth;
    int32_t cubicOscillatorWidth;
};

inline void PrintTo(const OscillatorVariant& variant, std::ostream* out)
{
    *out << variant.name;
}

constexpr OscillatorVariant kVariants[] = {
    {"SSE2", kInstructionSetSSE2, false, 0, 4},
    {"AVX2", kInstructionSetAVX2, false, 8, 8},
    {"AVX512", kInstructionSetAVX512, false, 16, 16},
    {"Emulated", 0, true, 16, 16},
};

// The 8195-float block of a wavetable: guard, 8192 samples, two guards.
class Wavetable
{
public:
    // smooth: two slow sines (small steps between samples, so that a rounding of the position
    // moves the value little); otherwise reproducible noise in [-1, 1).
    explicit Wavetable(bool smooth, uint32_t seed = 7) : block(kTableLength + 3)
    {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int32_t k = 0; k < kTableLength; ++k)
        {
            const double x = 2.0 * M_PI * k / kTableLength;
            (*this)[k] = smooth ? static_cast<float>(0.8 * std::sin(x) + 0.2 * std::sin(3.0 * x + 1.0)) : noise(generator);
        }
        MakePeriodic();
    }

    void MakePeriodic()
    {
        (*this)[-1] = (*this)[kTableLength - 1];
        (*this)[kTableLength] = (*this)[0];
        (*this)[kTableLength + 1] = (*this)[1];
    }

    float& operator[](int32_t k) { return block[static_cast<size_t>(k + 1)]; }
    float operator[](int32_t k) const { return block[static_cast<size_t>(k + 1)]; }
    // Sample k of the cycle, k wrapped.
    double At(int64_t k) const { return (*this)[static_cast<int32_t>(k & (kTableLength - 1))]; }
    const float* const* Ref()
    {
        first = block.data() + 1;
        return &first;
    }

private:
    std::vector<float> block;
    const float* first = nullptr;
};

// The reads in double from the float position x = phase x 8192 (exact in float): n truncated
// toward zero (INT32_MIN for NaN and magnitudes from 2^31 on), neighbours wrapped.
struct Position
{
    int64_t n;
    double f;
};

inline Position PositionOf(float phase)
{
    const float x = phase * 8192.0f;
    const int64_t n = (x == x && std::fabs(x) < 2147483648.0f) ? static_cast<int64_t>(x) : INT32_MIN;
    return {n, static_cast<double>(x) - static_cast<double>(n)};
}

inline double CubicReference(double ym1, double y0, double y1, double y2, double f)
{
    const double c1 = 0.5 * (y1 - ym1);
    const double c2 = (2.0 * y1 + ym1) - 0.5 * (5.0 * y0 + y2);
    const double c3 = 0.5 * (3.0 * (y0 - y1) - ym1 + y2);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

inline double ReadReference(const Wavetable& table, double phase, bool cubic)
{
    const Position at = PositionOf(static_cast<float>(phase));
    if (!cubic)
        return table.At(at.n) + at.f * (table.At(at.n + 1) - table.At(at.n));
    return CubicReference(table.At(at.n - 1), table.At(at.n), table.At(at.n + 1), table.At(at.n + 2), at.f);
}

// The read of a warped phase computed in double: the position from the double phase itself.
inline double ReadReferenceDouble(const Wavetable& table, double phase, bool cubic)
{
    const double x = phase * 8192.0;
    const int64_t n = static_cast<int64_t>(std::trunc(x));
    const double f = x - static_cast<double>(n);
    if (!cubic)
        return table.At(n) + f * (table.At(n + 1) - table.At(n));
    return CubicReference(table.At(n - 1), table.At(n), table.At(n + 1), table.At(n + 2), f);
}

// Phases in [0, 1) with the cycle's landmarks among them.
inline GuardedBuffer Phases(int32_t count, uint32_t seed)
{
    GuardedBuffer phase(count, 1);
    phase.Random(seed, 0.0f, 1.0f);
    const float landmarks[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.01f, 0.99f, 0.9999999f, 0.125f};
    for (int32_t i = 0; i < count && i < 8; ++i)
        phase[(i * 5) % count] = landmarks[i];
    return phase;
}

// The control stream of a case: one value per sample (shift 0), one per four samples (shift 2)
// or one for the block (shift 30).
inline std::vector<float> Controls(int32_t count, int32_t shift, uint32_t seed)
{
    const int32_t values = shift == 0 ? count : (shift == 2 ? (count + 3) / 4 : 1);
    std::vector<float> control(static_cast<size_t>(values > 0 ? values : 1));
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float landmarks[] = {0.0f, 1.0f, 0.5f, 0.1f};
    for (size_t k = 0; k < control.size(); ++k)
        control[k] = k < 4 ? landmarks[(k + seed) % 4] : unit(generator);
    return control;
}

// The width of every load from [first, first + count) in the order made.
inline std::vector<int32_t> LoadWidths(const std::vector<LaneStep>& log, const float* first, int32_t count)
{
    std::vector<int32_t> widths;
    for (const LaneStep& step : log)
        if (step.address >= first && step.address < first + count)
            widths.push_back(step.width);
    return widths;
}

} // namespace corvale::test::oscillator
