#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "core/strings/YString.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/filters/YSmoothingFilter.h"
#include "module/YEvent.h"
#include "module/YTask.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

namespace corvale
{

class YSignalGenerator;
class YSampleBuffer;
class YStoreContext;
class YTaskScheduler;

// What the generator's events carry: the generator that changed.
struct YSignalGeneratorEventPayload
{
    YEventQueue* queue = nullptr;
    YSignalGenerator* generator = nullptr;
};
using YSignalGeneratorEvent = YEvent<YSignalGeneratorEventPayload>;

// What the per-setting events carry: the generator and, for the indexed settings, the index that
// changed (-1: all of them).
struct YSignalGeneratorSettingPayload
{
    YEventQueue* queue = nullptr;
    YSignalGenerator* generator = nullptr;
    int32_t index = -1;
};
using YSignalGeneratorSettingEvent = YEvent<YSignalGeneratorSettingPayload>;

class YLFOShape;

// One period of a periodic waveform as a table of 8192 floats (with one guard sample before and
// two after), built from a morph through 16 stock shapes mixed with a drawn shape, a step
// sequence and a custom sample and reshaped by a fixed chain of operations (shape mode), or from
// 256 harmonic magnitudes and phases (harmonics mode). Modulators play the table as their LFO
// shape, ADSR envelopes as their tremolo, editors preview it.
//
// Threads: the editor (GUI thread) changes the edited copies of the settings and commits them;
// Update renders the committed copy under the generator lock into the idle one of two tables and
// publishes it through an atomic word, so readers on any thread take GetTable() once per block.
// The work memory of a render is borrowed from a pool the process's generators share, made when
// no idle set is left. With noWait Update allocates nothing and waits on nothing. An owner whose
// block plays the table (the LFO) turns on RenderOnWorker: each commit then takes a snapshot of
// what a render reads on the committing thread, a worker of the task scheduler renders it into
// the idle table, and the block only asks for the render and swaps the finished table in
// (UpdateFromBlock).
class YSignalGenerator : public YPresetTarget
{
public:
    static constexpr int32_t kTableSize = 8192;
    static constexpr int32_t kHarmonicCount = 256;
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kAddedHarmonics = 7;

    enum : int32_t
    {
        kShapeMode = 0,
        kHarmonicsMode = 1,
    };
    // The single settings that have a change event of their own.
    enum Setting : int32_t
    {
        kSettingPosition = 0,
        kSettingEnvelopeDepth,
        kSettingStepDepth,
        kSettingSmoothness,
        kSettingSampleDepth,
        kSettingPhase,
        kSettingSkew,
        kSettingFullSkew,
        kSettingHalve,
        kSettingInvert,
        kSettingPostScale,
        kSettingPostAdd,
        kSettingCount,
    };
    // The settings arrays whose one event carries the index.
    enum IndexedSetting : int32_t
    {
        kIndexedStepValues = 0,
        kIndexedStepShapes,
        kIndexedHarmonicLevels,
        kIndexedHarmonicPhases,
        kIndexedCount,
    };
    // The request events that parameters bound to the settings relay their changes to.
    enum Request : int32_t
    {
        kRequestShape = 0,
        kRequestSteps,
        kRequestOperations,
        kRequestCount,
    };
    enum : int32_t
    {
        kDetectQuick = 0,
        kDetectAccurateByDetection = 1,
        kDetectAccurateByPitch = 2,
    };

    // The settings of shape mode that the editor changes; one edited and one rendering copy.
    struct ShapeSettings
    {
        ShapeSettings() noexcept { Reset(); }
        void Reset() noexcept;

        double position;       // 0 .. 15 in the stock shape list
        double envelopeDepth;  // weight of the drawn shape
        double stepDepth;      // weight of the step sequence
        double smoothness;     // 0 .. 1
        double sampleDepth;    // weight of the custom sample
        double Phase;          // rotation in periods
        double Skew;           // -1 .. 1
        double FullSkew;       // -1 .. 1
        double Halve;          // -1 .. 1
        double harmonics[kAddedHarmonics];      // amounts of harmonics 2 .. 8
        double harmonicPhases[kAddedHarmonics]; // their phases in periods
        double steps[kMaxSteps];                // one value per step
        bool PostEnable;
        bool PostWrap;
        double PostScale;
        double PostAdd;
    };

    // The harmonics of harmonics mode and the settings of their generator.
    struct HarmonicsSettings
    {
        HarmonicsSettings() noexcept { Reset(); }
        // Fundamental 1, the rest 0, phases 0, generator settings to their defaults.
        void Reset() noexcept;
        void ResetGenerator() noexcept;
        // Limits every generator setting to its range; non-finite ones get their default.
        void LimitGenerator() noexcept;

        float magnitudes[kHarmonicCount]; // square roots of the amplitudes, 0 .. 1
        float phases[kHarmonicCount];     // in periods, 0 .. 1
        double Harmonicity;               // -1 .. 1
        double Slope;                     // -1 .. 1
        double Fullness;                  // 0 .. 1
        double FundamentalMinimum;        // 0 .. 1
        double SampleRatio;               // 0 .. 1
        double Sharpen;                   // -1 .. 1
        double Noise;                     // 0 .. 1
        double Clean;                     // 0 .. 1
        double Compress;                  // 0 .. 1
        double Harmonize;                 // 0 .. 1
    };

    YSignalGenerator();
    ~YSignalGenerator() override;
    YSignalGenerator(const YSignalGenerator&) = delete;
    YSignalGenerator& operator=(const YSignalGenerator&) = delete;

    // Restores every default; with commitAndUpdate it then commits and updates.
    void Reset(bool commitAndUpdate);
    // Copies the edited shape settings, harmonics and harmonics-generator settings over the
    // rendering copies and marks the table for the next Update. No render; on a generator that
    // renders on a worker it also takes the snapshot the worker renders (under the render lock,
    // allocating where a custom sample or a curve needs room). Not on the audio thread.
    void CommitState();
    // Renders the rendering copy into the idle table, fills its guard samples, publishes it and
    // posts the changed event. Waits for the generator lock, or with noWait only tries it and a
    // set of the shared pool and answers false when either is busy (the table stays due). On a
    // generator that renders on a worker, Update without noWait renders the last commit without
    // the generator lock (its owner's blocks never meet it for a render) and swaps the table in
    // when that lock is free, else leaves the swap to the next block; it answers whether the
    // commit is in the table. Not on the audio thread of a generator that renders on a worker (it
    // shares the render lock with the worker).
    bool Update(bool noWait = false);
    // Whether a commit or load is waiting for Update (or, rendering on a worker, for a block to
    // ask for its render).
    bool IsUpdatePending() const noexcept { return updatePending.load(std::memory_order_acquire); }

    // From now on commits are rendered by a worker of the scheduler (null: the process's main
    // one, its workers started when none run) when a block asks for them. Once, on a set-up path
    // before the first block; a commit still due is taken at once.
    void RenderOnWorker(YTaskScheduler* scheduler = nullptr);
    bool IsRenderingOnWorker() const noexcept { return worker != nullptr; }
    // The block's update. Rendering on a worker: asks for the render of a new commit and swaps a
    // finished table in; until it lands the previous table stays. Realtime this takes no lock and
    // allocates nothing; offline (no deadline, and a bounce must not depend on a worker's speed)
    // it renders a commit that has not landed inside the block, waiting for a render in progress.
    // Otherwise an Update(true) when one is due. Audio thread.
    void UpdateFromBlock(bool offline);
    // Whether a commit has not reached the table yet. Any thread.
    bool IsCommitUnrendered() const noexcept
    {
        return committedGeneration.load(std::memory_order_acquire) > publishedGeneration.load(std::memory_order_acquire);
    }
    // Whether the worker's render task is queued or running (tests and benchmarks).
    bool IsWorkerRenderBusy() const noexcept;
    // Renders the edited copy into a caller's 8192 floats: no lock, no guards, no event. GUI.
    void RenderTo(float* out);

    // The published table: 8192 samples with guard samples at -1, 8192 and 8193. Until its first
    // render of its own a new generator publishes the default table every generator shares.
    // Any thread.
    const float* GetTable() const noexcept
    {
        const uint32_t word = tableSlots.load(std::memory_order_acquire);
        return (word & kSharedBit) != 0 ? sharedTable : SlotTable(int32_t(word & kPublishedBit));
    }
    // A share of the default table (what GetTable gives for a generator of the default settings,
    // guards included) for a reader that has no generator of its own: it stays until the share
    // goes back through ReleaseDefaultTable. Not on the audio thread (the first share renders).
    static const float* ShareDefaultTable();
    static void ReleaseDefaultTable() noexcept;
    // The two derived values kept beside the table pointer (1 and 8192).
    double GetTableScale() const noexcept { return tableScale; }
    double GetTableLength() const noexcept { return tableLength; }
    double GetMorphFraction() const noexcept { return morphFraction.load(std::memory_order_relaxed); }

    // The lock every render into the table runs under: the generator's own unless an owner
    // points it at one of its own (null restores the own lock).
    void SetLock(YLockable* ownerLock) noexcept { lock = ownerLock != nullptr ? ownerLock : &ownLock; }
    YLockable* GetLock() const noexcept { return lock; }

    // Shape mode.
    void RenderShape(ShapeSettings& settings, float* out);
    void RenderSteps(const ShapeSettings& settings, float* out, double depth) const;
    // Harmonics mode.
    void RenderHarmonics(const HarmonicsSettings& settings, float* out);
    void GenerateHarmonics(HarmonicsSettings& settings);
    void AnalyzeHarmonics(const float* source, float* magnitudes, float* phases);
    void ConvertToHarmonics();
    // Randomizes the edited harmonics-generator settings (1: a new set; less: a random walk).
    void Randomize(double amount);

    // Custom sample and sample analysis.
    void SetCustomSample(YSampleBuffer& sample);
    void ClearCustomSample();
    void AnalyzeSamplePitch();
    static void StretchPeriod(float* buffer, int32_t length);
    static void ResamplePeriod(const float* source, int32_t length, float* destination, double step);
    // The analysis frame for a rate: the power of two nearer round(0.0853 rate), the smaller on a tie.
    static int32_t AnalysisFrameSize(double rate) noexcept;

    // Storing (both directions by the context's flag): the whole generator, and its parts.
    bool Store(YStoreContext& context);
    void StoreShape(YStoreContext& context);
    void StoreHarmonics(YStoreContext& context);
    void StoreHarmonicsGenerator(YStoreContext& context);
    // The drawn shape's default: (0, 0), (0.25, 1), (0.75, -1), (1, 0) over y in [-1, 1].
    void ResetCustomShape();

    // Preset target.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;
    void PostProcessRandom() override;

    // The text of a shape position: one shape's name, or "{0}% {1}, {2}% {3}" between two.
    static YString FormatShapeMorphText(double position);

    // The position an owner shows on the table (negative: none); posts displayPositionEvent when
    // it changes, without waiting. Any thread.
    void SetDisplayPosition(double position) noexcept;
    double GetDisplayPosition() const noexcept { return displayPosition.load(std::memory_order_acquire); }

    YPresetManager& GetPresetManager() noexcept { return presetManager; }
    const YString& GetStatusText() const noexcept { return statusText; }
    YSampleBuffer& GetLoadedSample() noexcept { return *loadedSample; }
    YSampleBuffer& GetExtractedPeriod() noexcept { return *extractedPeriod; }

    // Settings. The edited copies are what the editor changes, stores and previews.
    ShapeSettings editedShape;
    ShapeSettings renderingShape;
    HarmonicsSettings editedHarmonics;
    HarmonicsSettings renderingHarmonics;

    int32_t mode = kShapeMode;
    bool Normalize = true;
    bool Invert = false;
    bool InterpolateShapeChanges = true;
    bool Interpolate10 = true;
    bool Assignable = true;
    std::atomic<bool> changed{false};
    std::atomic<bool> harmonicsDirty{false};
    // Shared by every generator; stored and loaded with each.
    static std::atomic<bool> ShowHighlightPosition;

    // Shape data shared by both copies.
    YEnvelope customShape;
    YEnvelope transformCurve;
    YEnvelope amplitudeCurve;
    bool hasCustomSample = false;
    // The custom sample's 8192 values: zeros until the first write, which makes its storage
    // (committing or loading thread).
    const float* GetCustomSample() const noexcept;
    float* CustomSampleForWriting();
    int32_t StepCount = 8;
    int32_t StepTypes[kMaxSteps];
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double Fundamental = 1.0;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;

    // Harmonics mode and sample analysis.
    int32_t HarmonicCount = 32;
    uint64_t Seed = 0;
    double SamplePosition = 0.2;
    double SampleAveraging = 1.0;
    int32_t DetectionMode = kDetectAccurateByPitch;
    bool SampleAvailable = false;
    float sampleMagnitudes[kHarmonicCount];
    float samplePhases[kHarmonicCount];
    YString SampleFilePath;

    // Posted after every Update; the settings-changed event after preset loads and custom-sample
    // changes; displayPositionEvent when the display position moves. Handled on the GUI tick.
    YSignalGeneratorEvent changedEvent;
    YSignalGeneratorEvent settingsChangedEvent;
    YSignalGeneratorEvent displayPositionEvent;
    // Fired on the GUI tick after the generator changed its settings itself (a load, a preset):
    // one event per single setting, one per settings array (index -1), and the three shapes'
    // change events (point -1). Parameters bound to the settings listen to announce the change.
    YSignalGeneratorSettingEvent settingChanged[kSettingCount];
    YSignalGeneratorSettingEvent indexedSettingChanged[kIndexedCount];
    // Where the bound parameters' changes are relayed: the morph and depths to the shape request,
    // the steps to the step request, everything else to the operations request.
    YSignalGeneratorSettingEvent requests[kRequestCount];
    // The parameter set exposing the settings to the host (not owned; null when none).
    YLFOShape* parameterSet = nullptr;
    // Posts every per-setting event and the shapes' change events for the next GUI tick (each
    // only when it has a subscriber and nothing pending). Any thread but the audio thread.
    void AnnounceSettings();

private:
    // The work memory of one render: three 8192-float buffers, an FFT, a smoothing filter and the
    // curve evaluators. Renders are short and few run at once, so every generator of the process
    // borrows one from a shared pool for each render and keeps none of its own.
    struct RenderSet
    {
        RenderSet();
        std::unique_ptr<float[]> memory;
        float* w0;
        float* w1;
        float* w2;
        YFFT fft;
        YSmoothingFilter smoothing;
        YEnvelopeEvaluator customEvaluator;
        YEnvelopeEvaluator transformEvaluator;
        YEnvelopeEvaluator amplitudeEvaluator;
        // The generator whose curve each evaluator was prepared from last (0: none).
        uint64_t curveUsers[3] = {};
        // The point counts the evaluators hold room for (custom, transform, amplitude).
        int32_t reservedPoints[3] = {};
        void Reserve(int32_t customPoints, int32_t transformPoints, int32_t amplitudePoints);
    };
    struct RenderSetPool;

    // A set borrowed from the pool for one scope. With mayMake a missing set is made (and an idle
    // one's evaluators grown to the room generators asked for); without, it never allocates or
    // waits and may come back empty (every set busy).
    class BorrowedSet
    {
    public:
        explicit BorrowedSet(bool mayMake);
        ~BorrowedSet();
        BorrowedSet(const BorrowedSet&) = delete;
        BorrowedSet& operator=(const BorrowedSet&) = delete;
        explicit operator bool() const noexcept { return set != nullptr; }
        RenderSet& operator*() const noexcept { return *set; }

    private:
        RenderSet* set;
    };

    // What one render reads besides its shape or harmonics settings: the generator's own members
    // (Update and the editor's renders) or a commit's snapshot (the worker).
    struct RenderInputs
    {
        bool normalize;
        bool invert;
        bool hasCustomSample;
        const float* customSample;
        int32_t stepCount;
        const int32_t* stepTypes;
        bool stepBaseLowest;
        double fundamental;
        bool transformEnable;
        bool amplitudeTransformEnable;
        int32_t harmonicCount;
        // The evaluators of the three curves. With the curves given they are prepared from them
        // where the render uses them (a live render); without, they are prepared already (a
        // snapshot's), and what preparing one threw is thrown again where the render uses it.
        YEnvelopeEvaluator* customEvaluator;
        YEnvelopeEvaluator* transformEvaluator;
        YEnvelopeEvaluator* amplitudeEvaluator;
        YEnvelope* customCurve;
        YEnvelope* transformCurve;
        YEnvelope* amplitudeCurve;
        const std::exception_ptr* curveErrors;
        // A live render's set marks and the generator rendering (see RenderSet::curveUsers).
        uint64_t* curveUsers;
        uint64_t user;
        // The smoothing width this generator's renders of this kind hold (see smoothingWidths).
        double* smoothingWidth;
    };

    // What the render of one commit reads, taken by the committing thread; the render lock
    // guards it.
    struct Snapshot
    {
        uint64_t generation = 0;
        // Taken and not rendered yet.
        bool fresh = false;
        int32_t mode = kShapeMode;
        bool normalize = true;
        bool invert = false;
        bool interpolate10 = true;
        bool hasCustomSample = false;
        bool stepBaseLowest = true;
        bool transformEnable = false;
        bool amplitudeTransformEnable = false;
        int32_t stepCount = 8;
        int32_t harmonicCount = 32;
        double fundamental = 1.0;
        int32_t stepTypes[kMaxSteps] = {};
        ShapeSettings shape;
        HarmonicsSettings harmonics;
        // Made at the first commit with a custom sample.
        std::unique_ptr<float[]> customSample;
        YEnvelopeEvaluator customEvaluator;
        YEnvelopeEvaluator transformEvaluator;
        YEnvelopeEvaluator amplitudeEvaluator;
        std::exception_ptr curveErrors[3];
    };

    // The worker's run: renders the snapshot.
    class RenderTask final : public YTask
    {
    public:
        explicit RenderTask(YSignalGenerator& owner) noexcept : generator(owner) {}
        void Execute(YTaskScheduler& scheduler, YThread& worker) override;

    private:
        YSignalGenerator& generator;
    };

    struct WorkerState
    {
        WorkerState(YSignalGenerator& owner, YTaskScheduler& taskScheduler) : task(owner), scheduler(taskScheduler) {}
        // Made at the first commit taken.
        std::unique_ptr<Snapshot> snapshot;
        RenderTask task;
        YTaskScheduler& scheduler;
    };

    // The table word: bit 0 the published table, bit 1 set while the other table holds a
    // finished render the block has not swapped in yet, bit 2 while the shared default table is
    // published in place of both (every publish of a render clears it).
    static constexpr uint32_t kPublishedBit = 1;
    static constexpr uint32_t kReadyBit = 2;
    static constexpr uint32_t kSharedBit = 4;

    const float* SlotTable(int32_t slot) const noexcept { return tableMemory.get() + 1 + slot * (kTableSize + 3); }
    float* SlotTable(int32_t slot) noexcept { return tableMemory.get() + 1 + slot * (kTableSize + 3); }
    // The table a render may write: the unpublished one, a finished render waiting there taken
    // back. Under the render lock.
    int32_t TakeIdleSlot() noexcept;
    // The construction's commit and update of the default settings: the table every generator
    // shares (rendered by the first one made) published.
    void PublishDefaultTable();
    // Makes the two tables of this generator's own renders (committing thread, set-up path);
    // under the render lock.
    void MakeOwnTables();
    // The generation of the published table only grows.
    void RaisePublishedGeneration(uint64_t generation) noexcept;
    // The block's swap of a finished render.
    void SwapInRender() noexcept;
    // The worker's render (or the offline block's): the snapshot, when it is newer than the table,
    // into the idle table, marked finished for the block.
    void RenderSnapshot() noexcept;
    // Update of a generator that renders on a worker, away from its blocks.
    bool UpdateBesideBlocks();
    // The snapshot of the rendering copies and the members a render reads; the settings that
    // Update writes back (the limited morph position, generated harmonics) are written back here.
    // Under the render lock.
    void TakeSnapshot();

    // A live render's inputs in a borrowed set: the set's evaluators, rebuilt from this
    // generator's curves where another generator prepared them last. renderKind 0 renders the
    // table (Update, the worker), 1 the editor's previews.
    RenderInputs LiveInputs(RenderSet& set, int32_t renderKind) noexcept;
    RenderInputs SnapshotInputs(Snapshot& snapshot) noexcept;
    static void LimitShapeSettings(ShapeSettings& settings, bool customSampleLoaded) noexcept;
    static void RenderStepsWith(int32_t stepCount, const int32_t* stepTypes, bool stepBaseLowest,
                                const ShapeSettings& settings, float* out, double depth);
    // Answers the morph fraction of the render.
    static double RenderShapeWith(RenderSet& set, const RenderInputs& inputs, ShapeSettings& settings, float* out);
    static void RenderHarmonicsWith(RenderSet& set, const RenderInputs& inputs, const HarmonicsSettings& settings,
                                    float* out);
    static void ApplyOperations(RenderSet& set, const RenderInputs& inputs, const ShapeSettings& settings, float* out);
    static void FillGuards(float* out, bool interpolate) noexcept;
    void GenerateHarmonicsLocked(HarmonicsSettings& settings);
    void ReserveEvaluators();
    void OnPresetLoaded(const YPresetManagerEventPayload& payload);
    void PostSettingsChanged();
    void LoadCustomSampleElement(YXMLNode* element);

    YSharedExclusiveLock ownLock;
    YLockable* lock = &ownLock;
    // Two tables of 8195 floats, made at the first render of this generator's own; tableSlots
    // names the published one. sharedTable: the default table this generator holds a share of.
    std::unique_ptr<float[]> tableMemory;
    const float* sharedTable = nullptr;
    std::unique_ptr<float[]> customSampleMemory;
    std::atomic<uint32_t> tableSlots{0};
    std::atomic<bool> updatePending{false};
    // Commits counted, and the commit the published table renders.
    std::atomic<uint64_t> committedGeneration{0};
    std::atomic<uint64_t> publishedGeneration{0};
    // What a worker's finished render in each table renders; written before the ready bit.
    uint64_t slotGeneration[2] = {};
    double slotMorphFraction[2] = {};
    double tableScale = 1.0;
    double tableLength = 8192.0;
    std::atomic<double> morphFraction{0.0};
    std::atomic<double> displayPosition{-1.0};

    // Every generator's own number, which tells a borrowed set's evaluators whose curves they hold.
    const uint64_t renderUser;
    // The smoothing width each kind of render holds, kept per generator as its own filter would
    // keep it (a width within 1e-10 of the held one keeps it), so that a shared filter smooths
    // exactly as that one did: [0] under renderLock, [1] under renderToLock.
    double smoothingWidths[2];
    // Guards the editor's renders.
    YCriticalSection renderToLock;
    // Guards the table renders and the snapshot between Update, the commits and the worker; never
    // taken by a realtime block. Inside the generator lock where both are held.
    YCriticalSection renderLock;
    std::unique_ptr<WorkerState> worker;

    YPresetManager presetManager;
    YString statusText;
    std::unique_ptr<YSampleBuffer> loadedSample;
    std::unique_ptr<YSampleBuffer> extractedPeriod;
};

} // namespace corvale
