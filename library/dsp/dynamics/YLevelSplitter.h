#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvale
{

// The level crossover: each crossover point k has a threshold level in dB with a transition from
// lower[k] to upper[k] (the threshold -+ 6 / slope); a band's gain in dB is the sum of the
// transitions below it (sound quieter than the lower level is attenuated by slope dB per dB) and
// above it. Set up on the owner's set-up path (allocates only when the band count grows); the
// band calls run on the audio thread.
class YLevelSplitter
{
public:
    // Stores the band count and |slope| and the transition levels of the bandCount - 1 levels.
    void Setup(int32_t bandCount, const double* levelsDb, double slope);
    // Makes room for bandCount bands, so that Setup of up to that many bands allocates nothing.
    void Reserve(int32_t bandCount);

    // The band's gain in dB for a signal level in dB.
    double GetBandGainDb(int32_t band, double levelDb) const noexcept;
    // The linear factor of the band at a level, through single precision as the block uses it.
    float GetBandFactor(int32_t band, float levelDb) const noexcept;
    // out[k] = in[k] x the band's factor at levels[k]; a single band copies. In place allowed.
    void ProcessBand(int32_t band, const float* input, float* output, int32_t count,
                     const float* levels) const noexcept;

    int32_t GetBandCount() const noexcept { return bandCount; }
    double GetSlope() const noexcept { return slope; }
    double GetLower(int32_t point) const noexcept { return lower[size_t(point)]; }
    double GetUpper(int32_t point) const noexcept { return upper[size_t(point)]; }

private:
    int32_t bandCount = 0;
    double slope = 0.0;
    std::vector<double> lower;
    std::vector<double> upper;
};

} // namespace corvale
