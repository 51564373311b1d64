#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// Values the control base sets up when the module is loaded, before any window exists: the ends
// of the logarithmic frequency scale of analyzers and equalizer views (20 Hz to 20 kHz), the
// colour pairs of multi-channel meters and curves, and the time the GUI code was loaded. Read
// from any thread; never written after load.

// log10(20) and log10(20000): the frequency scale's ends as the scales use them.
inline constexpr double kLogFrequencyScaleLow = 1.3010299956639813;
inline constexpr double kLogFrequencyScaleHigh = 4.301029995663981;

inline constexpr int32_t kControlColorPairCount = 5;

// Five pairs of a brighter and a darker colour (0xAARRGGBB, alpha 255). Two tables with the same
// colours exist, one for meters (0) and one for curves (1); any other index answers table 0.
const uint32_t* GetControlColorPairs(int32_t table) noexcept;

// The monotonic milliseconds at load time.
int64_t GetGuiLoadTimeMilliseconds() noexcept;

inline constexpr int32_t kControlBaseCounterCount = 2;

// The two counters of the control base, 0 at load; the controls that count with them own what
// they mean. Any index other than 0 and 1 answers counter 0.
std::atomic<int32_t>& GetControlBaseCounter(int32_t index) noexcept;

} // namespace corvale
