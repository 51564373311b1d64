#pragma once

#include "dsp/filters/YBiquad.h"

#include <cstdint>

namespace corvale
{

// The history of one second-order section for one channel: y[n-1], x[n-1], y[n-2], x[n-2], in
// the order of the section's coefficients a1, b1, a2, b2. Owned by the caller (one per section
// and channel), zero for a silent past; the cascade kernels carry it from block to block.
struct YBiquadState
{
    double y1 = 0.0;
    double x1 = 0.0;
    double y2 = 0.0;
    double x2 = 0.0;
};

// The history of a fourth-order pair: inputs x[n-1] .. x[n-4], then outputs y[n-1] .. y[n-4].
// The cascade runners gather it from, and write it back to, the two sections' states.
struct YBiquadPairState
{
    double x1 = 0.0;
    double x2 = 0.0;
    double x3 = 0.0;
    double x4 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    double y3 = 0.0;
    double y4 = 0.0;
};

// The fourth-order product of a section and the one after it in its cascade, so that paired
// cascades run one recurrence per two sections. Owned by the first section of the pair; built
// and refreshed, look-ahead block included, by YIIRCascade::PreparePairedSections, so that the
// pair kernels only read it on the audio thread.
struct YBiquadPair
{
    YBiquadPair() = default;
    YBiquadPair(const YBiquadPair&) = delete;
    YBiquadPair& operator=(const YBiquadPair&) = delete;

    // Numerator x[n] .. x[n-4], then the denominator's y[n-1] .. y[n-4] with the sign with which
    // they are added.
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b3 = 0.0;
    double b4 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;
    // Set when the coefficients were combined, cleared when the look-ahead block is rebuilt.
    uint8_t changed = 1;
    // The 48-double look-ahead block (12 rows of 4 lanes) at its first 32-byte aligned address.
    double lookAheadStorage[48 + 3] = {};
    double* lookAhead = nullptr;
};

// A YBiquad in the form the cascade kernels run: the design record followed by the section's
// look-ahead block (24 doubles, 6 rows of 4 lanes) and its pair table. The owner designs it
// through the YBiquad operations (which set changed) and sets pairable on the first section of a
// cascade that may run in pairs. Plain member of its cascade; processing runs on the audio thread
// under the owner's serialisation, never at the same time as a design of the same section.
struct YBiquadSection : public YBiquad
{
    YBiquadSection() = default;
    // A copy takes the design and the pairable flag and builds its derived data anew.
    YBiquadSection(const YBiquadSection& other) noexcept : YBiquad(other), pairable(other.pairable) { changed = 1; }
    YBiquadSection& operator=(const YBiquadSection& other) noexcept
    {
        if (this != &other)
        {
            static_cast<YBiquad&>(*this) = other;
            pairable = other.pairable;
            changed = 1;
        }
        return *this;
    }
    // Takes a design; the look-ahead block and the pair are refreshed before the next run.
    YBiquadSection& operator=(const YBiquad& design) noexcept
    {
        static_cast<YBiquad&>(*this) = design;
        changed = 1;
        return *this;
    }
    ~YBiquadSection() { delete pair; }

    // On the first section: lets the cascade runners combine sections 0 and 1, 2 and 3 ... into
    // fourth-order steps. The designs never touch it.
    uint8_t pairable = 0;
    // Room for the look-ahead block at the first 32-byte aligned address inside.
    double lookAheadStorage[24 + 3] = {};
    double* lookAhead = nullptr;
    // The pair of this section and the next one: made by the cascade's PreparePairs on the set-up
    // path (a cascade run paired without it makes the pair on its first paired run).
    YBiquadPair* pair = nullptr;
};

} // namespace corvale
