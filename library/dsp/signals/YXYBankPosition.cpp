/*
 * Turns a point on an XY pad into one weight per bank. Both public functions take a bank's place
 * from BankPosition, which picks a fixed corner for 4 banks and a point on the circle otherwise.
 * The weights are products of x and y for 4 banks; for other counts they come from the distances
 * to those places, normalised by their sum.
 */
#include "dsp/signals/YXYBankPosition.h"

#include <cmath>

namespace corvale
{
namespace
{

constexpr double kTolerance = 1e-10;
constexpr double kPi = 3.141592653589793;

const YXYBankPosition kCorners[4] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};

YXYBankPosition CirclePosition(int32_t n, int32_t bank) noexcept
{
    double step = 2.0 * kPi / n;
    double start = 0.0;
    if (n == 3)
    {
        // Bank 0 lands at (0.5, 0), bank 1 at about (0.07, 0.75) and bank 2 at about (0.93, 0.75).
        step = -2.0 * kPi / 3.0;
        start = -kPi / 2.0;
    }
    const double angle = std::fabs(step) < kTolerance ? start : start + bank * step;
    return {(std::cos(angle) + 1.0) * 0.5, (std::sin(angle) + 1.0) * 0.5};
}

YXYBankPosition BankPosition(int32_t n, int32_t bank) noexcept
{
    return n == 4 ? kCorners[bank] : CirclePosition(n, bank);
}

// The distance raised to the exponent, with the common exponents worked out by products.
double Power(double distance, double exponent) noexcept
{
    if (std::fabs(exponent - 1.0) < kTolerance)
        return distance;
    if (std::fabs(exponent - 2.0) < kTolerance)
        return distance * distance;
    if (std::fabs(exponent - 3.0) < kTolerance)
        return distance * distance * distance;
    if (std::fabs(exponent - 4.0) < kTolerance)
    {
        const double square = distance * distance;
        return square * square;
    }
    if (std::fabs(exponent - 0.5) < kTolerance)
        return std::sqrt(distance);
    return std::pow(distance, exponent);
}

} // namespace

void ComputeXYBankPositions(int32_t n, YXYBankPosition* positions) noexcept
{
    for (int32_t bank = 0; bank < n; ++bank)
        positions[bank] = BankPosition(n, bank);
}

void ComputeXYBankWeights(int32_t n, double x, double y, double* weights, YXYBankPosition* positions,
                          double exponent) noexcept
{
    if (n <= 0)
        return;
    // Filled before the 4-bank return, so both paths deliver the places; the loop below reads them
    // back instead of computing them again.
    if (positions != nullptr)
        ComputeXYBankPositions(n, positions);
    if (n == 4)
    {
        weights[0] = (1.0 - x) * (1.0 - y);
        weights[1] = x * (1.0 - y);
        weights[2] = (1.0 - x) * y;
        weights[3] = x * y;
        return;
    }
    double sum = 0.0;
    for (int32_t bank = 0; bank < n; ++bank)
    {
        const YXYBankPosition place = positions != nullptr ? positions[bank] : BankPosition(n, bank);
        const double dx = x - place.x;
        const double dy = y - place.y;
        double e = Power(std::sqrt(dx * dx + dy * dy), exponent);
        // Written so that a NaN power also takes the floor.
        e = e > kTolerance ? e : kTolerance;
        // With 2 banks at (1, 0.5) and (0, 0.5), the point (0.75, 0.5) and exponent 2 give
        // 1/0.0625 = 16 and 1/0.5625 = 1.78, which scale to 0.9 and 0.1.
        weights[bank] = 1.0 / e;
        sum += weights[bank];
    }
    const double scale = 1.0 / (sum > kTolerance ? sum : kTolerance);
    for (int32_t bank = 0; bank < n; ++bank)
        weights[bank] *= scale;
}

} // namespace corvale
