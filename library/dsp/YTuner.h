#pragma once

#include <cstdint>

namespace corvale
{

// The tuner's eight target notes and their frequencies against the reference pitch. Owned by the
// tuner panel; set and converted on the GUI thread, the frequencies read by the pitch display.
class YTuner
{
public:
    static constexpr int32_t kTargetCount = 8;

    YTuner() noexcept;

    // Converts every target note to base x 2^((note - 69) / 12); a negative note (no target) gives -1.
    void UpdateTargetFrequencies() noexcept;

    // A MIDI note number, or a negative value for none; takes effect at UpdateTargetFrequencies.
    void SetTargetNote(int32_t index, int32_t note) noexcept;
    int32_t GetTargetNote(int32_t index) const noexcept;
    double GetTargetFrequency(int32_t index) const noexcept;
    // The frequency of note 69 (A4); takes effect at UpdateTargetFrequencies.
    void SetBaseFrequency(double hz) noexcept { baseFrequency = hz; }
    double GetBaseFrequency() const noexcept { return baseFrequency; }

private:
    double baseFrequency = 440.0;
    int32_t targetNotes[kTargetCount];
    double targetFrequencies[kTargetCount];
};

} // namespace corvale
