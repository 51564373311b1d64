#pragma once

#include "dsp/envelopes/YEnvelope.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// Release-time modes of the level detector: how the release time follows the envelope.
enum class YReleaseTimeMode : int32_t
{
    Manual = 0,
    Automatic = 1,
    AutomaticFast = 2,
    Linear1 = 3,
    Linear2 = 4,
    Opto = 5,
};

// The plain settings from which a dynamics processor is configured: the detector's time constants
// and modes (persistent through Store), and the gain-stage fields the owner fills from its own
// parameters. Holds no processing state. Owned by one component; set-up path only.
class YDynamicsSettings
{
public:
    // Sets the detector fields (attack .. release mode) to their defaults; the sample rate, the
    // gain-stage fields and the curves are left to the owner.
    void Reset() noexcept;
    // Stores or loads the thirteen detector keys as attributes of the context's element. Keys at
    // their defaults are not written; missing or empty keys load their defaults.
    void Store(YStoreContext& context);

    // Mode names as stored ("AttackMode" and "ReleaseMode" share one table).
    static const char* GetReleaseTimeModeName(int32_t mode) noexcept;
    static const char* GetLawModeName(int32_t mode) noexcept;

    static constexpr int32_t kReleaseTimeModeCount = 6;
    static constexpr int32_t kLawModeCount = 8;
    // The law modes that read the processor's shape curves.
    static constexpr int32_t kLawCustom = 6;
    static constexpr int32_t kLawCustomLogarithmic = 7;
    static constexpr int32_t kLawFast = 3;

    double sampleRate = 44100.0;
    double attackSeconds = 0.001;
    // The lowest value the envelope may take (linear); 1e-5 or less means no floor. Filled by the
    // processor's set-up.
    double envelopeFloor = 0.0;
    double releaseSeconds = 0.01;
    double releaseMinimumSeconds = 0.0;
    double autoReleaseSpeed = 0.1;
    double threshold = 0.3;
    double rmsLengthSeconds = 0.0;
    double peakHoldSeconds = 0.0;
    bool trueRms = true;
    bool trueHold = true;
    bool limitLevel = false;
    int32_t releaseTimeMode = 0;
    int32_t attackMode = kLawFast;
    int32_t releaseMode = kLawFast;

    // Gain stage, filled by the owner.
    double amount = 1.0;
    double detectorInputGain = 1.0;
    double outputGain = 1.0;
    double gainFactor = 1.0;
    // 0..1 share of normalisation by the first curve's value at level 1; 1e-8 or less: none.
    double normalization = 0.0;
    bool invert = false;
    // Domain of the first curve: 0 linear, 1 square root, 2 logarithmic.
    int32_t levelMapping = 0;
    bool useSecondCurve = false;
    // Transfer curves from detected level to output level; set-up maps their points into the
    // level mapping's domain in place, so owners rebuild them before every set-up.
    YEnvelope firstCurve;
    YEnvelope secondCurve;
};

} // namespace corvale
