#pragma once

#include "dsp/YDynamicsSettings.h"
#include "dsp/YLevelDetector.h"

#include <cstdint>

namespace corvale
{

class YDynamicsProcessor;

// An attack or release law: moves the level a towards the target b with the time coefficient c
// (the share of the remaining distance kept per sample). The logarithmic laws work on the
// follower's log state *s towards d = ln(b + 1e-15) and return exp(*s). Called once per sample on
// the audio thread.
using YDynamicsLaw = double (*)(YLevelDetector& state, double a, double b, double c, double d, double* s);

double InterpolateLinear(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateSqrt(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolatePower(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateLog(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateLogRising(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateLogRisingSteep(YLevelDetector& state, double a, double b, double c, double d,
                                 double* s) noexcept;
double InterpolateLogFalling(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateLogFallingSteep(YLevelDetector& state, double a, double b, double c, double d,
                                  double* s) noexcept;
double InterpolateCustomRising(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateCustomRisingLog(YLevelDetector& state, double a, double b, double c, double d,
                                  double* s) noexcept;
double InterpolateCustomFalling(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept;
double InterpolateCustomFallingLog(YLevelDetector& state, double a, double b, double c, double d,
                                   double* s) noexcept;

// The attack and release law of a law mode (0..7) and whether it works on logarithms; false for
// a mode outside the table.
bool GetAttackLaw(int32_t mode, YDynamicsLaw& law, bool& logarithmic) noexcept;
bool GetReleaseLaw(int32_t mode, YDynamicsLaw& law, bool& logarithmic) noexcept;

// What the release-time functions read: k0 and k1 (mode-dependent factors), the shortest and
// longest release time, the threshold and the sample rate.
struct YReleaseTimeParameters
{
    double k0 = 0.0;
    double k1 = 0.0;
    double minimum = 0.0;
    double release = 0.0;
    double threshold = 0.0;
    double rate = 0.0;
};

// Returns the channel's next release coefficient for the envelope; recomputed every 16 samples.
using YReleaseTimeFunction = double (*)(const YReleaseTimeParameters& parameters, YLevelDetector& state,
                                        double coefficient, double envelope);

double ReleaseTimeManual(const YReleaseTimeParameters&, YLevelDetector&, double coefficient, double) noexcept;
double ReleaseTimeAutomatic(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                            double envelope) noexcept;
double ReleaseTimeAutomaticFast(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                                double envelope) noexcept;
double ReleaseTimeLinear1(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                          double envelope) noexcept;
double ReleaseTimeLinear2(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                          double envelope) noexcept;
double ReleaseTimeLinear2AtZero(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                                double envelope) noexcept;

// The smoothing coefficient of a time of T samples: e^(-1 / T), or 0 (no smoothing) when T is
// practically 0.
double CoefficientFromSamples(double samples) noexcept;

// The per-channel meaning of a YLevelDetector's state fields in the dynamics detector.
struct YDetectorStateFields
{
    static double& Average(YLevelDetector& s) noexcept { return s.leadingStates[0]; }
    static double& Envelope(YLevelDetector& s) noexcept { return s.leadingStates[1]; }
    static double& BlockMaximum(YLevelDetector& s) noexcept { return s.followerStates[0]; }
    static double& AttackCoefficient(YLevelDetector& s) noexcept { return s.followerStates[1]; }
    static double& ReleaseCoefficient(YLevelDetector& s) noexcept { return s.followerStates[2]; }
    static double& ReleaseSamples(YLevelDetector& s) noexcept { return s.followerStates[3]; }
};

// The framework's dynamics engine: a level detector with averaging, peak hold and attack/release
// laws, feeding a gain stage. Configured on the owner's set-up path; DetectLevel runs on the audio
// thread and neither allocates nor blocks. The owner serialises set-up and processing.
class YDynamicsProcessor
{
public:
    YDynamicsProcessor() noexcept;

    // Computes every detector parameter from the settings.
    void SetTimes(const YDynamicsSettings& settings);
    // Binds a channel state to this processor and sizes its windows (set-up path; may allocate).
    // Returns the release-time mode.
    int32_t InitDetectorState(YLevelDetector& state);
    // Clears a channel's followers and windows (level -1); InitDetectorState follows.
    void ResetDetectorState(YLevelDetector& state) noexcept;
    // Replaces count detector-input values (power) by envelope values (amplitude). Audio thread.
    void DetectLevel(YLevelDetector& state, float* buffer, int32_t count) noexcept;

    // The shape curves of the custom laws at x: the constant line of level 1.
    double EvaluateAttackShape(double) const noexcept { return 1.0; }
    double EvaluateReleaseShape(double) const noexcept { return 1.0; }

    // Detector parameters.
    double sampleRate = 0.0;
    bool trueRms = true;
    bool averagingOff = false;
    double rmsLengthSamples = 0.0;
    double averageInputFactor = 0.0;
    double averageFeedback = 0.0;
    bool trueHold = true;
    bool limitLevel = false;
    double holdCoefficient = 0.0;
    int32_t holdLength = 0;
    double attackCoefficient = 0.0;
    double envelopeFloor = 0.0;
    int32_t releaseTimeMode = 0;
    double releaseCoefficient = 0.0;
    YReleaseTimeParameters releaseTime;
    YReleaseTimeFunction releaseTimeFunction = ReleaseTimeManual;
    YDynamicsLaw attackLaw = InterpolateLinear;
    YDynamicsLaw releaseLaw = InterpolateLog;
    bool attackLogarithmic = false;
    bool releaseLogarithmic = true;

    // The longest averaging or hold window, in samples (about six minutes at 48 kHz); longer
    // stored times are cut to it so that a damaged preset cannot ask for gigabytes.
    static constexpr double kMaxWindowSamples = 16777216.0;
};

} // namespace corvale
