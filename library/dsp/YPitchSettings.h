#pragma once

#include <cstdint>

namespace corvale
{

// The pitch-detection settings that the tuner and pitch panels edit and copy into a detector's
// spectrum (YFFTSpectrum::ApplyPitchSettings). A plain record owned by its panel; read and written
// on the GUI thread, applied under the detector's serialisation.
struct YPitchSettings
{
    // Detection modes: automatic (seeded walk or peak pick), peak pick, strongest bin.
    static constexpr int32_t kModeAutomatic = 0;
    static constexpr int32_t kModePeakPick = 1;
    static constexpr int32_t kModeStrongestBin = 2;

    double minimumFrequency = 20.0;
    double maximumFrequency = 1000.0;
    double averagingTimeSeconds = 0.0;
    int32_t mode = kModeAutomatic;
};

} // namespace corvale
