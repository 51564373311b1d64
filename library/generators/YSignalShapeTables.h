#pragma once

#include <cstdint>

namespace corvale
{

// The stock waveforms and step shapes every signal generator draws from: 16 named periods of
// 8192 samples (plus the unnamed hard rectangle as table 16) and 37 step shapes of 1024 samples.
// Built once per process by InitSignalShapeTables (any thread; later calls return at once) and
// read-only afterwards, so any thread may read them.
struct YSignalShapeTables
{
    static constexpr int32_t kWaveSize = 8192;
    static constexpr int32_t kWaveCount = 16;
    static constexpr int32_t kHardRectangle = 16;
    static constexpr int32_t kStepSize = 1024;
    static constexpr int32_t kStepShapeCount = 37;

    // Shape positions other code refers to.
    static constexpr double kSinePosition = 5.0;
    static constexpr double kSawPosition = 13.0;
    static constexpr double kRectanglePosition = 11.0;
    static constexpr double kTrianglePosition = 1.0;

    float waves[kWaveCount + 1][kWaveSize];
    float steps[kStepShapeCount][kStepSize];
};

// Builds the tables on the first call and answers them; also a way to read them after that.
const YSignalShapeTables& InitSignalShapeTables();
// How many times the tables were built (1 once any generator exists).
int32_t GetSignalShapeTableBuildCount() noexcept;

// The names of the waveforms (16) and of the step shapes (37; some names repeat).
const char* GetSignalShapeName(int32_t index) noexcept;
const char* GetStepShapeName(int32_t index) noexcept;

} // namespace corvale
