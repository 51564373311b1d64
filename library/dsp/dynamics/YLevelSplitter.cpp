/*
 * Turns a signal level into the gain of one of several level bands. Setup turns the thresholds
 * into pairs of transition edges, from which the band's decibels are summed, converted to a linear
 * factor and multiplied into the samples. The band calls only read what Setup stored.
 */
#include "dsp/dynamics/YLevelSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{
namespace
{
// ln(10) / 20: decibels to the exponent of a linear factor.
constexpr double kDecibelToExponent = 0.11512925464970228;
} // namespace

void YLevelSplitter::Reserve(int32_t bands)
{
    lower.reserve(size_t(std::max(bands, 1)));
    upper.reserve(size_t(std::max(bands, 1)));
}

void YLevelSplitter::Setup(int32_t bands, const double* levelsDb, double newSlope)
{
    bandCount = std::max(bands, 0);
    slope = std::fabs(newSlope);
    lower.assign(size_t(bandCount), 0.0);
    // The last entry of both arrays stays 0 and is not read by the gain sums, since n bands have n
    // - 1 crossover points.
    upper.assign(size_t(bandCount), 0.0);
    // A slope of 0 would put the transitions at infinity: the bands then stay at 0 dB.
    const double half = slope > 0.0 ? 6.0 / slope : 0.0;
    for (int32_t k = 0; k + 1 < bandCount; ++k)
    {
        // With a threshold of -20 dB and a slope of 3, half is 2 and the edges are -18 and -22. At
        // -24 dB the band above then gets (-24 + 22) x 3 = -6 dB.
        upper[size_t(k)] = levelsDb[k] + half;
        lower[size_t(k)] = levelsDb[k] - half;
    }
}

double YLevelSplitter::GetBandGainDb(int32_t band, double level) const noexcept
{
    double db = 0.0;
    for (int32_t k = 0; k < band && k + 1 < bandCount; ++k)
        db += std::min((level - lower[size_t(k)]) * slope, 0.0);
    for (int32_t k = std::max(band, 0); k + 1 < bandCount; ++k)
        db += std::min((upper[size_t(k)] - level) * slope, 0.0);
    return db;
}

float YLevelSplitter::GetBandFactor(int32_t band, float levelDb) const noexcept
{
    const float db = float(GetBandGainDb(band, double(levelDb)));
    return float(std::exp(double(db) * kDecibelToExponent));
}

void YLevelSplitter::ProcessBand(int32_t band, const float* input, float* output, int32_t count,
                                 const float* levels) const noexcept
{
    if (count <= 0)
        return;
    if (bandCount < 2)
    {
        // Without a crossover point the gain is 0 dB. The buffers may overlap, hence memmove.
        if (input != output)
            std::memmove(output, input, size_t(count) * sizeof(float));
        return;
    }
    for (int32_t k = 0; k < count; ++k)
        output[k] = input[k] * GetBandFactor(band, levels[k]);
}

} // namespace corvale
