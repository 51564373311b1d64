#pragma once

#include <cstdint>

namespace corvale
{

// A bank's place in the unit square of an XY pad: x to the right, y downward as drawn (0, 0 is
// the top-left corner).
struct YXYBankPosition
{
    double x = 0.0;
    double y = 0.0;
};

// The places of n banks: for 4 banks the corners top-left, top-right, bottom-left, bottom-right;
// otherwise points on the circle inscribed in the square, bank 0 at the right middle and the rest
// clockwise on screen, except that 3 banks start at the top centre and run the other way. Used by
// the XY pad and the multiparameters' XY pairs; any thread, allocates nothing.
void ComputeXYBankPositions(int32_t n, YXYBankPosition* positions) noexcept;

// The weights (summing to 1 inside the square) that the point (x, y) gives n banks: bilinear for
// 4 banks, otherwise inverse distance raised to the exponent (each distance's power held at
// least 1e-10, so a point on a bank divides by nothing). positions, when not null, receives the
// banks' places. Runs on the audio thread when an XY pair of multiparameters propagates:
// allocates nothing.
void ComputeXYBankWeights(int32_t n, double x, double y, double* weights, YXYBankPosition* positions,
                          double exponent) noexcept;

} // namespace corvale
