#pragma once

#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "generators/YVoiceModulator.h"
#include "module/YEvent.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YADSR;
class YSignalGenerator;
class YStoreContext;

// What the ADSR's events carry: the envelope that changed.
struct YADSREventPayload
{
    YEventQueue* queue = nullptr;
    YADSR* adsr = nullptr;
};
using YADSREvent = YEvent<YADSREventPayload>;

// The framework's envelope generator: delay, attack, hold, decay, sustain and release with shaped
// segments, optional drawn attack and release shapes, tempo sync and a tremolo read from a signal
// generator's table. It builds one curve (x in samples, y the level 0 .. 1) and runs voices along
// it. A modulator owns one: it gives the lock, sample rate and tempo, triggers and releases a voice
// on note events and steps it per block. The tremolo's generator is made only when asked for or
// when a load gives a shape other than the defaults; until then the voices read the default table
// that every generator of the default settings shares, and storing writes what such a generator
// writes.
//
// Threads: settings, storing and Update belong to the owner's GUI side under the lock; Trigger,
// Release and StepVoice run on the owner's audio thread and neither allocate nor wait (the lock is
// only tried there).
class YADSR : public YPresetTarget
{
public:
    // The 14 parameters, in storage order.
    struct Parameters
    {
        double Delay = 0.0;
        double Attack = 0.01;
        double Hold = 0.0;
        double Decay = 0.01;
        double Release = 0.05;
        double TremoloFadeIn = 0.0;
        double Sustain = 0.5;
        double Smoothing = 0.0;
        double HoldLevel = 1.0;
        double Tremolo = 0.0;
        double AttackShape = 0.0;
        double DecayShape = 0.0;
        double ReleaseShape = 0.0;
        double TremoloRate = 0.7781512503836436; // log10 of 6 Hz
    };

    // Point objects a rebuilt curve dropped, kept (as many as the set-up made room for: the most
    // points a curve of stages or the drawn shapes need) for the next rebuild, so that a curve
    // that grows back to its former size allocates nothing.
    using SparePoints = YEnvelope::SparePoints;

    // The stage times of a built curve and the tremolo's step values.
    struct CurveState
    {
        double delayEnd = -1e50;
        double attackEnd = -1e50;
        double holdEnd = -1e50;
        double decayEnd = -1e50;
        double sustainPoint = -1e50;
        double releaseEnd = -1e50;
        double fadeStep = 1.0;
        double releaseStep = 1.0;
        double tremoloIncrement = 0.0;
        double tremoloDepth = 0.0;
        YEnvelopeEvaluator evaluator;
        bool tremoloActive = false;
        bool ownValues = false;
        double ownTremoloRate = 0.0;
        double ownTremolo = 0.0;
        double ownSustain = 0.0;
        double ownTremoloFadeIn = 0.0;

        // Copies everything but the evaluator (which CopyFrom copies).
        void CopyValuesFrom(const CurveState& other) noexcept;
    };

    // One running note: a private copy of the curve and its position on it.
    struct Voice : CurveState
    {
        bool inRelease = false;
        bool released = false;
        bool done = false;
        bool fadingIn = false;
        double position = -1e50;
        double releaseCountdown = 1e50;
        double releaseLevel = 1.0;
        double tremoloPhase = 0.0;
        double fadeLevel = 0.0;
        Parameters own;
        // The voice's own curve when per-voice modulation rebuilds it, and the point objects its
        // last rebuild dropped.
        YEnvelope curve;
        SparePoints curveSpares;
    };

    enum : int32_t
    {
        kSyncOff = 0,
        kSyncStraight = 1,
        kSyncTriplets4 = 2,
        kSyncTriplets8 = 3,
        kSyncTriplets16 = 4,
        kSync16th = 5,
        kSync8th = 6,
        kSyncQuarter = 7,
    };
    static constexpr int32_t kTremoloNoteCount = 25;

    YADSR();
    ~YADSR() override;
    YADSR(const YADSR&) = delete;
    YADSR& operator=(const YADSR&) = delete;

    // The owner's lock (recursive); null uses the envelope's own. The tremolo generator renders
    // under the same lock.
    void SetLock(YLockable* ownerLock) noexcept;
    YLockable* GetLock() const noexcept { return lock; }
    void SetSampleRate(double rate) noexcept { sampleRate = rate; }
    double GetSampleRate() const noexcept { return sampleRate; }
    double GetTempo() const noexcept { return tempo.load(std::memory_order_relaxed); }

    // Rebuilds the shared curve, its evaluator and the tremolo values under the lock; with noWait
    // it only tries the lock and answers false when busy (the rebuild request stays set).
    bool Update(bool noWait = false);
    // Fills a curve state's stage times and release step and rebuilds the curve from parameters;
    // with spares the dropped point objects go there and new ones come from there first. A custom
    // shape is built only when the owner's lock is free at once; otherwise curve and state stay
    // as they were and a rebuild is requested (rebuildRequest).
    void BuildEnvelope(CurveState& state, YEnvelope& curve, const Parameters& parameters,
                       SparePoints* spares = nullptr);
    // Sets the tempo and the tremolo values of a curve state; a moved tempo rebuilds (under tempo
    // sync, without waiting) and posts the changed event. For the shared state the lock is only
    // tried: when the owner's side holds it, the rebuild request is set instead. Audio thread.
    void SetTempo(CurveState& state, double newTempo);
    void SetTempo(double newTempo) { SetTempo(shared, newTempo); }
    // A time moved to the beat grid of the ADSR tempo-sync mode.
    double QuantizeTime(double seconds) const noexcept;
    // The tremolo's cycles per whole note for a note index (0 for "Off").
    static double TremoloNoteCycles(int32_t note) noexcept;

    // The owner's reset of a voice; also makes room for the curve's points (set-up path).
    void ResetVoice(Voice& voice);
    // Makes room in a voice's curve and evaluator (and the shared ones) for the points the current
    // drawn shapes need, as ResetVoice does, leaving the voice's state alone: a trigger then
    // copies the shared curve into the voice without allocating. The owner's load calls it.
    void ReserveVoice(Voice& voice);
    // Starts or restarts a voice offset samples into the block; source is the note's per-voice
    // modulation (or null). Audio thread.
    void Trigger(Voice& voice, double offset, const YVoiceModulationSource* source = nullptr);
    // Ends the note offset samples into the block. Audio thread.
    void Release(Voice& voice, double offset, bool immediate = true, const YVoiceModulationSource* source = nullptr);
    // Advances the voice by dt samples and answers its level. Audio thread.
    double StepVoice(Voice& voice, double dt);

    // Links the owner's 14-entry parameter set for per-voice modulation (null unlinks).
    void SetParameterLinks(YADSRParameterLinks* links) noexcept { parameterLinks = links; }

    // Storing in both directions by the context's flag; answers the preset manager's result.
    bool Store(YStoreContext& context);
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;
    void PostProcessRandom() override;

    // Resets the drawn shapes to their defaults.
    void ResetDrawnShapes();
    // Makes the shared curve, the drawn shapes' work copies and the evaluator ready for the points
    // the current drawn shapes need, so that rebuilds on the audio thread allocate nothing. Set-up
    // path: a load calls it, and so must whoever edits the drawn shapes (before the next rebuild,
    // under the lock); ResetVoice does it for a voice's own curve as well.
    void ReserveBuildPoints();
    // The points the shared and voice evaluators hold room for: a curve of stages (at most eight
    // points, or the drawn shapes' points when more) while drawn shapes are off, the drawn
    // shapes' points with room for a few more edited in while they are on.
    int32_t GetEvaluatorRoom() const noexcept;
    // Copies the edited parameters over the ones the voices and the curve build read (the bound
    // parameters' commit). GUI thread.
    void CommitState() noexcept { working = stored; }

    // The tremolo's generator, made on the first call (not on the audio thread).
    YSignalGenerator& GetTremoloGenerator();
    bool HasTremoloGenerator() const noexcept { return tremoloGenerator.load(std::memory_order_acquire) != nullptr; }
    YPresetManager& GetPresetManager() noexcept { return presetManager; }
    YEnvelope& GetCurve() noexcept { return curve; }
    CurveState& GetSharedState() noexcept { return shared; }

    Parameters working;
    Parameters stored;
    // The switches and choices the voices read on the audio thread while a load may set them.
    std::atomic<bool> CustomShape{false};
    YEnvelope drawnAttack;
    YEnvelope drawnRelease;
    std::atomic<bool> ImmediateRelease{true};
    std::atomic<bool> TremoloInDecayStage{false};
    std::atomic<bool> TremoloInReleaseStage{false};
    std::atomic<bool> TremoloRandomPhase{false};
    std::atomic<bool> TremoloBySustain{false};
    std::atomic<int32_t> TremoloTempoSync{0}; // 0 .. 24 in the note list
    std::atomic<int32_t> ADSRTempoSync{kSyncOff};
    // Set by a load; the owner clears it and calls Update.
    std::atomic<bool> rebuildRequest{false};
    // Posted (without waiting) when the tempo moved.
    YADSREvent changedEvent;

private:
    double QuantizeTimeAt(double seconds, double beatsPerMinute) const noexcept;
    // The most points a built curve has with the current drawn shapes.
    int32_t GetBuildPointCount() const noexcept;
    double PlateauSeconds() const noexcept;
    void BuildDrawnCurve(CurveState& state, YEnvelope& target, SparePoints* spares, double attackSamples,
                         double releaseSamples);
    double OwnValue(int32_t linkIndex, double current, const YVoiceModulationSource* source) const;
    void ApplyOwnValues(Voice& voice, const YVoiceModulationSource* source, bool releaseOnly);
    void RebuildVoiceCurve(Voice& voice);
    double LevelAt(Voice& voice, double position) { return voice.evaluator.GetValue(position); }

    CurveState shared;
    double sampleRate = 0.0;
    std::atomic<double> tempo{120.0};
    YEnvelope curve;
    // Kept copies of the drawn shapes for building (their points are reused between builds).
    YEnvelope attackCopy;
    YEnvelope releaseCopy;
    SparePoints curveSpares;
    SparePoints attackSpares;
    SparePoints releaseSpares;
    // The table the voices read: the generator's once it exists, else the shared default one.
    const float* TremoloTable() const noexcept;
    // Publishes a generator made for this envelope unless another thread published one first;
    // answers the one in use.
    YSignalGenerator* PublishTremoloGenerator(std::unique_ptr<YSignalGenerator> made);
    // What a generator of the default settings stores, shared by every envelope while one holds a
    // share (taken at construction, given back by the destructor).
    static void ShareDefaultTremoloShape();
    static void ReleaseDefaultTremoloShape() noexcept;
    // Makes target a copy of that element.
    static void CopyDefaultTremoloShape(YXMLNode& target);
    // Whether a loaded generator stores exactly those bytes.
    static bool HoldsDefaultTremoloShape(YSignalGenerator& generator);

    YSharedExclusiveLock ownLock;
    YLockable* lock = &ownLock;
    // Owned; null until made (GetTremoloGenerator or a load), then published with release and
    // kept until the envelope goes.
    std::atomic<YSignalGenerator*> tremoloGenerator{nullptr};
    // A share of the default table, held from construction on.
    const float* defaultTremoloTable = nullptr;
    YPresetManager presetManager;
    YADSRParameterLinks* parameterLinks = nullptr;
};

} // namespace corvale
