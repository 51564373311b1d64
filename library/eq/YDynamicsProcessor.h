#pragma once

#include "dsp/dynamics/YDynamicsSettings.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/dynamics/YLevelDetector.h"
#include "eq/YSideChain.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YDynamicsProcessor;
class YLockable;
class YParameterOwner;
class YStoreContext;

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
    static double Envelope(const YLevelDetector& s) noexcept { return s.leadingStates[1]; }
    static double& BlockMaximum(YLevelDetector& s) noexcept { return s.followerStates[0]; }
    static double& AttackCoefficient(YLevelDetector& s) noexcept { return s.followerStates[1]; }
    static double& ReleaseCoefficient(YLevelDetector& s) noexcept { return s.followerStates[2]; }
    static double& ReleaseSamples(YLevelDetector& s) noexcept { return s.followerStates[3]; }
};

// One audio channel of a dynamics processor: its detector state (with the level and gain records
// in workA and workB), its side-chain filters, its filtered key and its look-ahead delay. Owned by the processor's owner in
// an array; sized on the set-up path, used on the audio thread.
struct YDynamicsChannel
{
    YDynamicsChannel();
    ~YDynamicsChannel();
    YDynamicsChannel(YDynamicsChannel&&) noexcept = default;
    YDynamicsChannel& operator=(YDynamicsChannel&&) noexcept = default;

    YLevelDetector detector;
    YSideChainState sideChain;
    YFloatArray key;
    YDelayLine lookAhead;
};

using YDynamicsChannelArray = YArray<YDynamicsChannel, 2>;

// The framework's dynamics engine: a level detector with averaging, peak hold and attack/release
// laws, feeding a gain stage. Configured on the owner's set-up path; DetectLevel runs on the audio
// thread and neither allocates nor blocks. The owner serialises set-up and processing.
class YDynamicsProcessor
{
public:
    // A processor used only as a level detector (an equalizer band's): it has no side chain and
    // takes only the detector calls (SetupDetector, SetTimes, the detector states, DetectLevel).
    struct YDetectorOnly
    {
    };

    YDynamicsProcessor();
    explicit YDynamicsProcessor(YDetectorOnly);

    // Computes every detector parameter from the settings.
    void SetTimes(const YDynamicsSettings& settings);
    // Binds a channel state to this processor and sizes its windows (set-up path; may allocate).
    // Returns the release-time mode.
    int32_t InitDetectorState(YLevelDetector& state);
    // InitDetectorState for the audio thread: the windows change length only within their
    // reserve (ReserveDetectorWindows) or by the growth they were given (SetDetectorWindowGrowth);
    // a window that cannot grow keeps its length.
    int32_t BindDetectorState(YLevelDetector& state) noexcept;
    // Grows a channel state's RMS and peak-hold windows to hold what these times ask for at the
    // rate, so that BindDetectorState up to them allocates nothing. Set-up path.
    static void ReserveDetectorWindows(YLevelDetector& state, double rate, double rmsLengthSeconds,
                                       double peakHoldSeconds);
    // For owners that size the windows for their current settings instead: keeps the process's
    // spare windows for these longest times (set-up path), and sets how a channel state's windows
    // grow when BindDetectorState needs more than they hold (any thread; allocates nothing).
    static void KeepDetectorSpares(double rate, double rmsLengthSeconds, double peakHoldSeconds);
    static void SetDetectorWindowGrowth(YLevelDetector& state, YStorageGrowth growth) noexcept;
    // Clears a channel's followers and windows (level -1); InitDetectorState follows.
    void ResetDetectorState(YLevelDetector& state) noexcept;
    // Replaces count detector-input values (power) by envelope values (amplitude). Audio thread.
    void DetectLevel(YLevelDetector& state, float* buffer, int32_t count) noexcept;

    // The shape curves of the custom laws at x (audio thread).
    double EvaluateAttackShape(double x) noexcept;
    double EvaluateReleaseShape(double x) noexcept;

    // --- gain stage and block processing ---

    // Maps the settings' curves into the level mapping's domain in place, then takes the gain
    // factors and prepares the evaluators. Runs SetTimes first.
    void SetupDetector(YDynamicsSettings& settings);
    // Configures the processor from the settings, hands processLock to the side chain and designs
    // its band-limiting filters at the settings' rate; returns whether the secondary key is in use.
    bool Setup(YDynamicsSettings& settings);
    // Defaults for the side chain and its equalizer's bands, whose parameters the owner holds.
    void InitSideChain(YParameterOwner* bandParameterOwner);
    // Designs every side-chain filter for a new rate (set-up path).
    void SetSideChainSampleRate(double rate);
    // Binds a channel record and sizes its buffers for maximumBlock samples and its side-chain
    // state for the equalizer's sections (set-up path).
    void InitChannelState(YDynamicsChannel& channel);
    // Clears a channel's detector, side chain and look-ahead; InitChannelState follows before
    // processing.
    void ResetChannelState(YDynamicsChannel& channel);
    // After a link change: partly linked channels continue from channel 1's envelope; fully
    // linked ones are reset.
    void SyncChannelStates(YDynamicsChannel* channels, int32_t count);
    // One block on the audio thread: inputs, outputs and keys are channel tables; the key (keys
    // with the secondary channel, else the inputs) runs through the side chain when it is active
    // or listened to; with gainOnly the outputs receive the gains and the audio is not touched;
    // listening to an enabled side chain replaces the outputs by the filtered key.
    void Process(float* const* inputs, float* const* outputs, float* const* keys, int32_t sampleCount,
                 int32_t channelCount, YDynamicsChannel* channels, bool gainOnly) noexcept;
    // Advances the detectors over a block of silence.
    void DetectChannels(int32_t sampleCount, int32_t channelCount, YDynamicsChannel* channels) noexcept;
    // True when bypassed, without channels, or while every channel's envelope is below 1e-5.
    bool AllChannelsQuiet(const YDynamicsChannel* channels, int32_t count) const noexcept;
    // Stores or loads the options, then the side chain (its range keys only with withRange).
    void Store(YStoreContext& context, bool withRange);
    // The applied gain of one level through the first curve (per-sample form).
    double GetCurveGain(double level) noexcept;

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
    // The longest RMS length and peak hold, in seconds, as the equalizer bands' detector delay:
    // longer times from a document or a parameter give windows of this length, so that no stored
    // value can ask for hundreds of megabytes or seconds of work to set up.
    static constexpr double kMaxWindowSeconds = 1.0;

    // Resets the attack and release shape curves to the constant line of level 1.
    void ResetCurves();

    // Gain stage.
    double amount = 1.0;
    double oneMinusAmount = 0.0;
    double detectorInputGain = 1.0;
    double outputGain = 1.0;
    // amount x E (negated when inverted), E = detector input gain x gain factor x output gain.
    double gainScale = 1.0;
    double inverseScale = 1.0;
    // Owner flags: keep each block's levels (workA) and gains (workB) per channel.
    bool recordLevels = false;
    bool recordGains = false;
    // Written by the processing: 1 when fully linked, else the channel count.
    int32_t channelsUsed = 0;
    int32_t levelMapping = 0;
    bool useSecondCurve = false;
    YEnvelopeEvaluator transfer[2];
    // On: the key is squared and detected; off: the key value itself is the level.
    bool detectorEnabled = true;
    bool bypassed = false;

    // Persistent options.
    // 0: independent channels; 1: fully linked.
    double channelLink = 0.0;
    int32_t lookAheadDelay = 0;
    bool trueRmsOption = true;
    bool superFastAttack = false;
    bool sideChainPlay = false;
    bool sideChainSecondaryChannel = false;

    // The key filter; its equalizer's rebuild tries processLock (the owner's processing lock, or
    // null), which Setup hands on. Null in a detector-only processor.
    std::unique_ptr<YSideChain> sideChain;
    YLockable* processLock = nullptr;
    bool sideChainInitialized = false;

    bool secondaryKeyInUse = false;
    bool lookAheadActive = false;

    // The longest block the owner passes: InitChannelState sizes the buffers for it and Process
    // cuts longer blocks into pieces of this size.
    int32_t maximumBlock = 1024;

    // Shape curves of the custom attack and release laws and their evaluators.
    YEnvelope attackShape;
    YEnvelope releaseShape;
    YEnvelopeEvaluator attackShapeEvaluator;
    YEnvelopeEvaluator releaseShapeEvaluator;

    static constexpr int32_t kMaxChannels = 64;
    // The longest look-ahead a stored setting may ask for (about 10 s at 192 kHz).
    static constexpr int32_t kMaxLookAhead = 1 << 21;

private:
    void ProcessPiece(float* const* inputs, float* const* outputs, float* const* keys, int32_t n,
                      int32_t channelCount, YDynamicsChannel* channels, bool gainOnly) noexcept;
    // Runs each channel's key through the side chain into its key buffer; false when the keys are
    // used as they are.
    bool FilterKeys(const float** source, int32_t n, int32_t channelCount, YDynamicsChannel* channels) noexcept;
    void ComputeGains(const float* const* keys, float* const* outputs, int32_t n, int32_t channelCount,
                      YDynamicsChannel* channels, bool gainOnly) noexcept;
    void ComputeChannelGain(YDynamicsChannel& channel, float* e, int32_t n) noexcept;
    void DetectSilence(YDynamicsChannel& channel, int32_t n) noexcept;
    void ClearRecords(YDynamicsChannel& channel, int32_t n) noexcept;

    YFloatArray work;
    YFloatArray curveWork;
};

} // namespace corvale
