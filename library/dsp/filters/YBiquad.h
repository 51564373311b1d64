#pragma once

#include <cstdint>

namespace corvale
{

// Filter types of YBiquad. 0 to 10 are the equalizer's band types in the order of its type names;
// 11 to 15 are first-order sections of the multiband crossovers and the reverb's filter nodes.
enum YBiquadType : int32_t
{
    kBiquadPeak = 0,
    kBiquadPeakAnalog = 1,
    kBiquadLowShelf = 2,
    kBiquadHighShelf = 3,
    kBiquadLowPass = 4,
    kBiquadHighPass = 5,
    kBiquadLowPass6 = 6,       // one-pole low-pass
    kBiquadHighPass6 = 7,      // one-pole high-pass
    kBiquadBandPass = 8,       // 0 dB peak gain
    kBiquadNotch = 9,
    kBiquadAllPass = 10,
    kBiquadAllPass1 = 11,      // one-pole all-pass (bilinear pole)
    kBiquadLowPassZero = 12,   // first-order low-pass with a fixed zero, unit gain at DC
    kBiquadHighPassZero = 13,  // 1 minus type 12
    kBiquadLowPass1 = 14,      // first-order bilinear low-pass
    kBiquadHighPass1 = 15,     // 1 minus type 14
};

// The design record of one first- or second-order IIR section: the design inputs and the
// normalised coefficients b0, a1, b1, a2, b2 (feedback terms already negated, so a section runs on
// additions only: y = b0 x + a1 y1 + b1 x1 + a2 y2 + b2 x2). Every filter of the framework is
// designed through it; the cascade kernels embed it at the head of their section records. Plain
// data owned by its filter; designed from the owner's set-up path, or from the audio thread for
// ComputeBiquad's re-gain (which needs no trigonometry and allocates nothing).
struct YBiquad
{
    // Designs the section: stores type, frequency, sample rate and Q, computes the warped
    // frequency w = 2 pi frequency / rate and the coefficients for the type. Throws YException
    // "Invalid filter type." (code 2) for a type outside 0-15; the previous coefficients stay.
    void SetFilter(int32_t filterType, double gainDb, double frequencyHz, double sampleRateHz, double quality);

    // Recomputes the coefficients of a second-order type (0-5, 8-10) from the stored type, Q, w,
    // cos w and alpha with the amplitude factor a = 10^(gain / 40); the stored gain is not updated.
    // Throws YException "Invalid filter type." (code 2) for any other type, leaving the record
    // (changed flag included) as it was.
    void ComputeBiquad(double a);

    double gain = 0.0;       // dB; written by the second-order path only
    double frequency = 0.0;  // Hz
    double sampleRate = 0.0; // Hz
    double q = 0.0;          // quality factor, also the shelves' slope
    double b0 = 1.0;
    double a1 = 0.0;         // -a1 / a0
    double b1 = 0.0;
    double a2 = 0.0;         // -a2 / a0
    double b2 = 0.0;
    uint8_t changed = 0;     // set to 1 whenever coefficients are (re)computed; the cascades clear it
    int32_t type = 0;
    double cosW = 0.0;       // second-order path only
    double alpha = 0.0;      // sin(w) / (2 Q); second-order path only
    double w = 0.0;          // radians per sample
};

} // namespace corvale
