#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

class YNameIndexBase;
class YStoreContext;

// The tuner's settings: the pitch standard, the single-pitch detector's accuracy, range,
// stabilisation and mode, the eight target notes and the matching thresholds of the polyphonic
// analysis, and the switches of both displays. Owned by the tuner display (its detector and tuner
// point at it) or embedded in a detector or tuner of its own. The settings window writes it on the
// GUI thread while the audio thread's analysis reads it: every field is a relaxed atomic.
struct YPitchDetectionSettings
{
    // Detection modes, in the order of their stored names.
    static constexpr int32_t kModeRobust = 0;
    static constexpr int32_t kModeSpectrum = 1;
    static constexpr int32_t kModeLoudestFrequency = 2;
    static constexpr int32_t kNoteCount = 8;
    static constexpr int32_t kDefaultNotes[kNoteCount] = {-1, 40, 45, 50, 55, 59, 64, -1};

    YPitchDetectionSettings() noexcept;
    YPitchDetectionSettings(const YPitchDetectionSettings& other) noexcept;
    YPitchDetectionSettings& operator=(const YPitchDetectionSettings& other) noexcept;

    // Stores or loads every field as an attribute of the context's element: written only when it
    // differs from its default (the mode always, by name); an absent attribute loads its default
    // ("HighAccuracy" then clear). Loaded values are kept as they are.
    void Store(YStoreContext& context);

    // The values the analysis uses: a harmonic count within 2 to 12 (its match list holds 12) and a
    // base frequency that is positive and finite, else 440.
    int32_t GetHarmonicCountInUse() const noexcept;
    double GetBaseFrequencyInUse() const noexcept;

    std::atomic<double> BaseFrequency;
    std::atomic<bool> HighAccuracy;
    std::atomic<double> MinFrequency;
    std::atomic<double> MaxFrequency;
    std::atomic<double> Stabilization;
    std::atomic<int32_t> PitchDetectionMode;
    std::atomic<int32_t> Notes[kNoteCount];
    std::atomic<double> LevelThreshold;
    std::atomic<double> MinAverageLevel;
    std::atomic<int32_t> HarmonicCount;
    std::atomic<double> MaxHarmonicDeviation;
    std::atomic<bool> TunerEnabled;
    std::atomic<bool> ChordpitchEnabled;
};

// The stored names of the detection modes: "Robust", "Spectrum", "Loudest frequency".
const YNameIndexBase& GetPitchDetectionModeNames() noexcept;

} // namespace corvale
