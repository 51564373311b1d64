#pragma once

#include "dsp/spectral/YFFTSpectrum.h"
#include "dsp/analysis/YPitchQuantizer.h"
#include "eq/YLogFrequencyParameter.h"
#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "modulators/YADSRParameterGroup.h"
#include "modulators/YHistoryMeterItem.h"
#include "modulators/YLFODetector.h"
#include "modulators/YLFOMeters.h"
#include "modulators/YLFOPitchWorker.h"
#include "modulators/YLFOShape.h"
#include "modulators/YLevelMeterItem.h"
#include "modulators/YLevelValueGraph.h"
#include "modulators/YPitchShiftParameters.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/transport/YTempoSync.h"
#include "plugin/midi/YMIDITrigger.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YLinearGainParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPhaseParameter.h"
#include "plugin/parameters/YPowerOfTwoParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

// The number property of the band-pass width: four decimals, fourth-root position curve.
using YLFOQParameter = YPropertyParameterOf<YQuarticLaw<YNumberProperty>>;

// The level follower of a modulator (mode 1, "Envelope").
struct YLFOFollower
{
    enum : int32_t
    {
        kLinear = 0,
        kSquared = 1,
        kLogarithmic = 2,
        kDirect = 3,
    };

    YPercentParameter lfoModulation;
    YTimeParameter attack;
    YTimeParameter release;
    YTimeParameter hold;
    YTimeParameter rmsLength;
    YTimeParameter delay;
    // "ReleaseTimeMode": 0 "Manual" .. 5 "Opto".
    int32_t releaseTimeMode = 0;
    bool project = false;
    YPhaseParameter phase;
    YPhaseParameter intervalSize;
    bool maximize = false;
    // "FollowerMode".
    int32_t followerMode = kLogarithmic;
    YDecibelParameter levelMin;
    YDecibelParameter levelMax;
    // The two levels' lines in the time graph.
    YLevelValueGraph levelMinLine;
    YLevelValueGraph levelMaxLine;
    YLinearGainParameter threshold;
    // log10 of the band-pass edges in Hz.
    YLogFrequencyParameter bandpassMin;
    YLogFrequencyParameter bandpassMax;
    YLFOQParameter bandpassQ;
    // The follower's meters ("Meters2"): the raw level in decibels, the modulation value and the
    // analysed input's band over time.
    YLFOMeters meters;
    YLevelMeterItem levelItem;
    YLinearMeterItem linearItem;
    YHistoryMeterItem historyItem;
};

// The triggered envelope of a modulator (mode 2, "MIDI Envelope").
struct YLFOEnvelope
{
    // The trigger kind (stored under "Threshold").
    enum : int32_t
    {
        kMIDITrigger = 0,
        kAudioTrigger = 1,
    };
    // The note-on and note-off actions ("ActionOn", "ActionOff").
    enum : int32_t
    {
        kStartSingle = 0,
        kStart = 1,
        kStartForced = 2,
        kStartLegato = 3,
        kStopSingle = 4,
        kStop = 5,
        kIgnore = 6,
    };

    YPercentParameter lfoModulation;
    YADSR adsr;
    // The envelope's fourteen settings as parameters, bound to adsr by InitParameters.
    YADSRParameterGroup adsrParameters;
    // The run state of the envelope: stage ends at -1e50 until the first reset, the evaluator's
    // three aligned work arrays with eight elements inline (heap only beyond that).
    YADSR::Voice voice;
    // With the audio trigger the gate (1 open, 0 closed); with MIDI the overlapping notes counted
    // for the single actions.
    int32_t gateOrNotes = 0;
    bool project = false;
    YPhaseParameter phase;
    YPhaseParameter intervalSize;
    int32_t triggerKind = kMIDITrigger;
    int32_t actionOn = kStartSingle;
    int32_t actionOff = kStopSingle;
    YToggleParameter trigger;
    bool triggerMemory = false;
    int32_t midiChannel = 0;
    int32_t noteMin = 0;
    int32_t noteMax = 127;
    YDecibelParameter thresholdOn;
    YDecibelParameter thresholdOff;
    // The two thresholds' lines in the time graph.
    YLevelValueGraph thresholdOnLine;
    YLevelValueGraph thresholdOffLine;
    YTimeParameter detectorAttack;
    YTimeParameter detectorRelease;
    YTimeParameter detectorHold;
    YTimeParameter rmsLength;
    int32_t releaseTimeMode = 0;
    YLogFrequencyParameter bandpassMin;
    YLogFrequencyParameter bandpassMax;
    YLFOQParameter bandpassQ;
    // The envelope's meters ("Meters2"): the detected level of the audio trigger, the modulation
    // value and the input's band over time.
    YLFOMeters meters;
    YLevelMeterItem levelItem;
    YLinearMeterItem linearItem;
    YHistoryMeterItem historyItem;
};

// The randomizer of a modulator (mode 3, "Random").
struct YLFORandomizer
{
    enum : int32_t
    {
        kSmooth = 0,
        kSteps = 1,
        kChangeOnNote = 2,
    };

    YPercentParameter lfoModulation;
    YPercentParameter speed;
    YPercentParameter smoothness;
    // "Mode" inside "Random".
    int32_t mode = kSmooth;
    bool eachTargetDifferent = false;
    bool syncToLFO = false;
    bool project = false;
    YPhaseParameter phase;
    YPhaseParameter intervalSize;
};

// The pitch detector settings of a modulator (mode 4, "Pitch"). The frequencies hold log10 Hz.
struct YLFOPitch
{
    YPercentParameter lfoModulation;
    YLogFrequencyParameter minFrequency;
    YLogFrequencyParameter maxFrequency;
    YLogFrequencyParameter minRecognizedFrequency;
    YLogFrequencyParameter maxRecognizedFrequency;
    YListParameter detectionMode;
    YTimeParameter stabilization;
    YPercentParameter speed;
    YLinearGainParameter threshold;
    YPercentParameter accuracy;
    // The exponent of the analysis size at 48 kHz (8 .. 14).
    YPowerOfTwoParameter fftSize;
    bool autoTune = false;
    YPercentParameter autoTuneSpeed;
    YPercentParameter autoTuneDepth;
    // "Shift octaves", "Shift semitones" and "Shift cents", added to the detected pitch.
    YPitchShiftParameters shift;
    // The analyser, made on the set-up, mode-change and load paths when the pitch is needed.
    std::unique_ptr<YFFTSpectrumAnalyzer> analyser;
    YPitchQuantizer quantiser;
    double lastPitch = 0.0;
    // The "Speed" last handed to the analyser.
    double appliedSpeed = -1.0;
    // Runs the analyser on the task scheduler once the set-up sized it (every hop transforms and
    // searches a spectrum: far more than a block's share of the audio thread). After the analyser,
    // so that it stops before the analyser goes.
    YLFOPitchWorker worker;
};

// A plug-in modulator: one value per block from the source its "Mode" selects (0 the LFO over its
// signal generator, 1 the level follower, 2 the triggered envelope, 3 the randomizer, 4 the pitch
// detector), each blended with the LFO by its own "LFO modulation", moves the enabled targets of
// its link list. Its MIDI part joins the plug-in's MIDI processors. Settings and links belong to
// the GUI or loading thread; Process, ProcessNote and the MIDI reset run on the audio thread,
// where nothing allocates or waits: the detector and the pitch analyser are made and sized on the
// set-up, mode-change and load paths, the link lock is only tried (busy: the targets move at the
// next block), a committed shape is rendered by a worker and swapped in by the block (offline
// rendered inside the block).
class YAudioPlugin::YLFO : public YParameterLinkOwner, public YMIDITrigger, public YAudioPlugin::YLFOInterface
{
public:
    enum : int32_t
    {
        kNormal = 0,
        kEnvelope = 1,
        kMIDIEnvelope = 2,
        kRandom = 3,
        kPitch = 4,
        kModeCount = 5,
    };
    // The transient measures ("TransientMode").
    enum : int32_t
    {
        kTransientEnhanced = 0,
        kTransientBasic = 1,
        kTransientEnhancedAttacks = 2,
        kTransientBasicAttacks = 3,
    };
    static constexpr int32_t kMaxRandomSlots = 64;
    // The version number of late modulators' parameters.
    static constexpr uint32_t kLateVersion = 90000;

    // Builds every member and defines the parameters (no targets, mode "Normal", no detector).
    explicit YLFO(YAudioPlugin* owner);
    ~YLFO() override;

    // Deletes the targets and gives every parameter and plain setting its initial value.
    void DefineParameters() override;
    // Once, after the plug-in created the modulator and gave it its index and version number:
    // prepares the envelope, sets the LFO shape set up (version number at least 5) and binds the
    // envelope's parameter group (automatable until the plug-in registers it).
    void InitParameters();
    // "Enabled" changed: remembers or restores the targets' values when "RestoreWhenDisabled".
    void OnEnabledChanged();

    // --- Set-up (set-up, mode-change and load paths; GUI or set-up thread) ---
    // Resets the running state of every source, binds the detector and sizes the analyser.
    void Setup() override;
    // Applies the current mode's detector settings, making the detector when the plug-in has
    // audio input and the mode needs one.
    void UpdateDetector();
    // Changes "Mode"; a mode that needs the detector or the analyser gets it here, under the
    // plug-in's processing lock.
    void SetMode(int32_t mode);
    int32_t GetMode() const noexcept { return mode.load(std::memory_order_relaxed); }
    // Serves what a block asked for and could not do without allocating (a detector or analyser to
    // make, windows to grow, an analysis size or overlap to apply), under the plug-in's processing
    // lock. GUI thread; the change events of the settings concerned and ProcessUpdate call it.
    void ServeDeferredSetup();
    bool IsDeferredSetupWanted() const noexcept { return deferredSetupWanted.load(std::memory_order_acquire); }

    // --- Block (audio thread) ---
    void Process(const float* const* inputs, int32_t length, int32_t channelCount) override;
    void ProcessUpdate() override;
    // The analysis of one block of input into the detector's level buffer; the follower level
    // takes its last value (or, direct, the midpoint of the block's extremes). Answers the level
    // buffer, or null when nothing was analysed.
    float* AnalyseInput(const float* const* inputs, int32_t n, int32_t c, bool direct, double lowEdge,
                        double highEdge, double q, bool maximizeOn) noexcept;
    // Blends the detected pitch and the transient measure into the levels; answers whether the
    // result must be squared after the level detection.
    bool ApplyPitchAndTransients(const float* const* inputs, int32_t n, float* level) noexcept;
    // The detected pitch mapped into the frequency range: 0..1 linear, -1..1 otherwise; the last
    // value while nothing is detected.
    double DetectPitch(const float* const* inputs, int32_t n, bool linear) noexcept;
    // The analysis size for a rate and an exponent s: 2^s at 48 kHz, scaled and rounded to a
    // power of two.
    static int32_t AnalyserSize(double rate, int32_t exponent) noexcept;
    // The analyser's overlap for a "Detection accuracy".
    static double AnalyserOverlap(double accuracy) noexcept;
    // The frequency ratio of a shift: 2^(octaves + semitones / 12 + cents / 1200).
    static double ShiftRatio(int32_t octaves, int32_t semitones, double cents) noexcept;
    // The value of the LFO table at a position (cycles), linearly interpolated.
    double ShapeAt(double position) const noexcept;

    // --- MIDI (audio thread) ---
    bool ProcessNote(YMIDIEvent& event) override;
    void OnMIDIReset() override;
    void OnGateChange(bool gate) noexcept;
    void RunAction(int32_t action, int32_t offset) noexcept;

    // --- The plug-in's interface ---
    // The exposed link settings follow their switch, then the shape set's assignable block follows
    // the generator's "Assignable" (both always run); true when either reports a change.
    bool UpdateRangeParameters() override;
    bool RangeParametersAreCurrent(bool& answer) const override;
    // The range parameters stay while some link of the root plug-in targets one of them:
    // otherwise "ParameterRangesEnabled" goes off and the next UpdateRangeParameters deletes them.
    // Then the same for the shape set's block through the generator's "Assignable"; answers
    // whether a parameter of that block is targeted.
    bool RegisterRangeParameters() override;
    // Appends the modulator's parameters under "Modulators - Mod n".
    void AddParameters(YAudioPlugin& plugin) override;
    void ResolveParameterReferences() override { YParameterLinkOwner::ResolveParameterReferences(); }
    bool IsLinkTarget(const YParameter* parameter) const override { return YParameterLinkOwner::IsLinkTarget(parameter); }
    void SetParameterAddNumber(uint32_t addNumber) override { versionNumber = addNumber; }
    bool IsInUse() const override;
    bool IsRunning() const override { return enabled.IsOn(); }
    void Store(YStoreContext& context) override;
    YParameterLinkOwner* GetLinkList() override { return this; }
    YToggleParameter* GetListSwitch() override { return &enabled; }
    YMIDITrigger* GetMIDITrigger() override { return this; }
    void RestartForArpeggiator() override;

    // A modulator preset holds its name and targets; loading one takes the plug-in's processing
    // lock, then the link lock.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;

    YAudioPlugin* GetOwner() const noexcept { return plugin; }
    int32_t GetInputBusCount() const noexcept;

    YToggleParameter enabled;
    bool enabledSeen = false;
    YSignalGenerator generator;
    // The generator's settings as parameters ("Shape", "Custom morph", "Step sequencer",
    // "Smoothness" and the assignable block); destroyed before the generator.
    YLFOShape shape;
    YLFOFrequencyParameter frequency;
    YToggleParameter sideChain;
    int32_t feedbackChannel = 0;
    YLFOFollower follower;
    YLFOEnvelope envelope;
    YLFORandomizer randomizer;
    double randomClock = 0.0;
    bool trueRandom = false;
    uint64_t lastRandomCell = 0;
    uint32_t randomHistory[4] = {0, 0, 0, 0};
    double heldRandom = 0.0;
    // The random values' source: a sequence of this modulator's own, started again by Setup from a
    // fixed seed and the modulator's index, so that two instances with the same state modulate
    // alike. A draw gives its upper 32 bits, the largest counting as 0.
    uint64_t randomState = 0;
    uint32_t DrawRandomKey() noexcept;
    YLFOPitch pitch;
    YPercentParameter pitchModulation;
    YPercentParameter transientModulation;
    int32_t transientMode = kTransientEnhanced;
    std::unique_ptr<YLFODetector> detector;
    bool restoreWhenDisabled = false;
    double phase = 1.0;
    double followerLevel = 0.0;
    double envelopeLevel = 0.0;
    int32_t phaseSyncGroup = 0;
    YTempoSync tempoSync;
    YToggleParameter midiResetParameter;
    bool resetSeen = false;
    bool arpReset = false;
    int32_t index = 0;
    uint32_t versionNumber = 0;
    // Set by the change events of the follower's and the envelope detector's timing (GUI thread),
    // read and cleared by the block.
    std::atomic<uint8_t> followerChanged{0};
    std::atomic<uint8_t> detectorChanged{0};
    // The value of the last block (for tests and displays) and the per-target values of the
    // randomizer.
    double lastValue = 0.0;
    double randomSlots[kMaxRandomSlots] = {};

private:
    // The time and detector settings the detector runs with in the current mode.
    void FillDetectorSettings(YDynamicsSettings& settings) const noexcept;
    int32_t DelaySamples() const noexcept;
    // Makes the detector or the analyser the current mode needs (set-up, mode-change, load paths).
    void EnsureAnalysisObjects();
    // Sizes the analyser for the rate, "FFT size" and "Detection accuracy"; unless forced only
    // when one of them moved. The analysis worker stops for it and starts again.
    void SetupAnalyser(bool force);
    // Hands the detection settings to the analyser's spectrum (the analysis worker, before each
    // run; the block itself when no worker runs).
    void ApplyPitchSettings(YFFTSpectrum& spectrum) noexcept;
    // The randomizer's value of a block of n for the first slots slots (each target its own).
    double RandomValue(int32_t slots, double v, int32_t n) noexcept;
    void MoveTargets(double value, bool perTarget) noexcept;
    void Subscribe();
    // The meters: their parts and level lines (construction), their channel and rate with the
    // plug-in's processing lock (set-up), the follower's and the envelope's feeds (block).
    void CreateMeters();
    void SetupMeters(double rate);
    void FeedFollowerMeters(const float* const* inputs, int32_t n, int32_t channels, double value) noexcept;
    // The detected levels (made square roots in place while the level meter looks) or, without
    // them, silence for n samples.
    void FeedEnvelopeLevels(float* levels, int32_t count, int32_t n) noexcept;
    void FeedEnvelopeMeters(const float* const* inputs, int32_t inputLength, int32_t n, int32_t channels,
                            double value) noexcept;

    std::atomic<int32_t> mode{kNormal};
    std::atomic<bool> deferredSetupWanted{false};
    bool subscribed = false;
};

// Installs the factory that makes plug-ins' modulators; tests and the product's start-up call it.
void RegisterModulators();

} // namespace corvale
