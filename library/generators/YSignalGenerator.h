#pragma once

#include "core/YCriticalSection.h"
#include "core/YSharedExclusiveLock.h"
#include "core/YString.h"
#include "dsp/YEnvelope.h"
#include "dsp/YEnvelopeEvaluator.h"
#include "dsp/YFFT.h"
#include "dsp/YSmoothingFilter.h"
#include "module/YEvent.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YSignalGenerator;
class YSampleBuffer;
class YStoreContext;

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
// publishes it through an atomic pointer, so readers on any thread take GetTable() once per block.
// After construction Update allocates nothing and, with noWait, waits on nothing: it may run on
// the audio thread. RenderTo (GUI) has its own work memory.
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
    // rendering copies and marks the table for the next Update. No lock, no render.
    void CommitState();
    // Renders the rendering copy into the idle table, fills its guard samples, publishes it and
    // posts the changed event. Waits for the generator lock, or with noWait only tries it and
    // answers false when it is busy (the table stays due). Audio thread with noWait.
    bool Update(bool noWait = false);
    // Whether a commit or load is waiting for Update.
    bool IsUpdatePending() const noexcept { return updatePending.load(std::memory_order_acquire); }
    // Renders the edited copy into a caller's 8192 floats: no lock, no guards, no event. GUI.
    void RenderTo(float* out);

    // The published table: 8192 samples with guard samples at -1, 8192 and 8193. Any thread.
    const float* GetTable() const noexcept { return table.load(std::memory_order_acquire); }
    // The two derived values kept beside the table pointer (1 and 8192).
    double GetTableScale() const noexcept { return tableScale; }
    double GetTableLength() const noexcept { return tableLength; }
    double GetMorphFraction() const noexcept { return morphFraction; }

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
    float customSample[kTableSize];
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
    // The work memory of one rendering path: three 8192-float buffers, an FFT, a smoothing
    // filter and the curve evaluators, made at construction.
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
        void Reserve(int32_t customPoints, int32_t transformPoints, int32_t amplitudePoints);
    };

    void RenderShapeWith(RenderSet& set, ShapeSettings& settings, float* out);
    void RenderHarmonicsWith(RenderSet& set, const HarmonicsSettings& settings, float* out);
    void GenerateHarmonicsLocked(HarmonicsSettings& settings);
    void ApplyOperations(RenderSet& set, const ShapeSettings& settings, float* out);
    void ReserveEvaluators();
    void OnPresetLoaded(const YPresetManagerEventPayload& payload);
    void PostSettingsChanged();
    void LoadCustomSampleElement(YXMLNode* element);

    YSharedExclusiveLock ownLock;
    YLockable* lock = &ownLock;
    // Two tables of 8195 floats; the published one is the one table points into.
    std::unique_ptr<float[]> tableMemory;
    std::atomic<float*> table{nullptr};
    std::atomic<bool> updatePending{false};
    double tableScale = 1.0;
    double tableLength = 8192.0;
    double morphFraction = 0.0;
    std::atomic<double> displayPosition{-1.0};

    // The editor's set, made at the first editor render (a generator nobody looks at needs only
    // Update's); the caller holds renderToLock.
    RenderSet& EditorSet();

    // Update's set (under the generator lock), made at construction: Update runs on the audio
    // thread. The editor's (under renderToLock), made when first used, with the evaluators'
    // room of the last ReserveEvaluators.
    std::unique_ptr<RenderSet> updateSet;
    std::unique_ptr<RenderSet> editorSet;
    int32_t editorReserve[3] = {};
    YCriticalSection renderToLock;

    YPresetManager presetManager;
    YString statusText;
    std::unique_ptr<YSampleBuffer> loadedSample;
    std::unique_ptr<YSampleBuffer> extractedPeriod;
};

} // namespace corvale
