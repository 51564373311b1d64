#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YLockable.h"
#include "dsp/filters/YBiquadCascade.h"
#include "dsp/YBiquadSection.h"
#include "eq/YBandParameterSet.h"
#include "eq/YBandStage.h"
#include "dsp/dynamics/YDynamicsSettings.h"
#include "eq/YEqualizerBand.h"
#include "eq/YEqualizerDisplay.h"
#include "eq/YGraphAreas.h"
#include "eq/YLogFrequencyParameter.h"
#include "io/xml/YXMLNode.h"
#include "module/YEvent.h"
#include "module/YGrowthTask.h"
#include "plugin/parameters/YListParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YDynamicsProcessor;
class YParameterOwner;
class YStoreContext;

// One filter section of the plain configuration, with the channels it acts on and the band that
// made it.
struct YEqualizerSection : public YBiquadSection
{
    bool channelOn[2] = {false, false};
    YEqualizerBand* band = nullptr;
};

// Where the equalizer reads one pass filter: the applied log10 of its cutoff in Hz and its type
// index (0 off, 1 first order, 2 to 11 Butterworth rows 0 to 9). Null pointers mean no filter.
struct YPassFilterSource
{
    const double* appliedFrequency = nullptr;
    const int32_t* typeIndex = nullptr;
};

// The filter history one channel keeps: in the plain configuration one state per band section,
// then the high-pass and the low-pass cascade; in the dynamic configuration the section states and
// the detector of every stage index and the block's detector signal. Held by the block runner;
// sized on the set-up path.
struct YEqualizerChannelState
{
    static constexpr int32_t kPassSections = 10;

    YArray<YBiquadState> sectionStates;
    YBiquadState highPassStates[kPassSections];
    YBiquadState lowPassStates[kPassSections];

    // Dynamic configuration: one entry per stage index (reserved for every stage the bands can
    // build), the number of them the last block ran, and the detector signal of the running block.
    YObjectArray<YBandSectionStates> SectionStates;
    int32_t activeStages = 0;
    YObjectArray<YBandDetectorState> DetectorStates;
    float* DetectorBuffer = nullptr;
};

// The equalizer's bands and filters: the band list, the listening and solo settings, the section
// list that the rebuild fills and the high-pass and low-pass cascades. Settings change on the GUI
// thread under processLock (held exclusively) and set needsUpdate; the rebuild reads them under
// the same lock.
class YEqualizerModel : public YEventSubscriber
{
public:
    static constexpr int32_t kPassSections = YEqualizerChannelState::kPassSections;
    // The most sections one band builds: its own one and 16 harmonic or order copies.
    static constexpr int32_t kMaxSectionsPerBand = 17;

    explicit YEqualizerModel(YEqualizerConfiguration equalizerConfiguration);
    ~YEqualizerModel() override;

    // Records channel count and rate, re-syncs every band's applied values, makes sure the section
    // records exist and marks the equalizer changed. Set-up path.
    virtual void Setup(int32_t channels, double rate);
    // Rebuilds the high-pass and low-pass cascades from their sources.
    virtual void UpdatePassFilters() noexcept;
    // Silences a channel state.
    virtual void ResetState(YEqualizerChannelState& state) noexcept;

    // A band's "Detector delay", "RMS Length" or "Peak hold" changed (its late change, on the GUI
    // thread): the dynamic equalizer sizes its detectors for it. Nothing here.
    virtual void OnDetectorTimeChanged(const YParameterEventPayload&) {}
    // A band setting changed (any thread, the audio thread included): the dynamic equalizer asks
    // for more stage records when the settings now build more than it has. Nothing here.
    virtual void AskForRoom() noexcept {}

    // Makes the band list match bandCount (limited to 1 .. 32) and, when forced or when the count
    // changed, lays the bands out; then re-syncs the applied values and binds the band parameters.
    // Creates the section records for the new count. Set-up path or GUI thread, under processLock.
    void SetBandCount(bool force);

    // While a band is selected and held or auto-listened, only it is built, in its region form.
    bool IsSoloMode() const noexcept;
    YEqualizerConfiguration GetConfiguration() const noexcept { return configuration; }
    YEqualizerSection& GetSection(int32_t index) noexcept { return *sections[index]; }
    int32_t GetSectionCapacity() const noexcept { return sections.Count(); }

    int32_t bandCount = 0;
    // Whether the plain configuration makes its section records. An owner that keeps its
    // equalizer off (the dynamics side chain) clears it and sets it when the equalizer is
    // switched on, before the set-up that makes them; without records nothing is filtered.
    bool holdsSections = true;
    YEqualizerBandList bands;
    bool autoListenEnabled = false;
    bool bandHeld = false;
    int32_t selectedBand = -1;
    bool listening = false;
    double listenFrequency = 0.0;
    double listenPosition = 0.0;
    double frequencyFactor = 1.0;
    // The owning plug-in's parameter lock (recursive); null runs unlocked.
    YLockable* processLock = nullptr;
    double sampleRate = 0.0;
    int32_t channelCount = 1;
    int32_t sectionCount = 0;
    float depth = 1.0f;
    float gainCurve = 0.0f;
    bool highPassEnabled = false;
    bool lowPassEnabled = false;
    YBiquadCascade<kPassSections> highPassSections;
    YBiquadCascade<kPassSections> lowPassSections;
    YPassFilterSource highPassSource;
    YPassFilterSource lowPassSource;
    YBandParameterSet bandParameters;
    std::atomic<bool> needsUpdate{true};

    // --- Plug-in parameters and editor state ---
    // The pass-filter parameters, owned; null until their owner defines them. The filters read
    // the frequencies' applied values and the types' option indexes.
    std::unique_ptr<YHighPassFrequencyParameter> highPassFrequency;
    std::unique_ptr<YListParameter> highPassType;
    std::unique_ptr<YLowPassFrequencyParameter> lowPassFrequency;
    std::unique_ptr<YListParameter> lowPassType;
    // The frequency areas of the editor state ("Areas"), drawn by the editor's areas item.
    YGraphAreas areas;
    // The graph items the GUI's factory made for this equalizer; null without a display.
    std::unique_ptr<YEqualizerDisplay> display;

protected:
    // Grows the section records to hold every section bandCount bands can build; none in the
    // dynamic configuration, which builds band stages instead, nor without holdsSections.
    virtual void ReserveSections();

    YEqualizerConfiguration configuration;
    // Records stay allocated between rebuilds; sectionCount says how many are in use.
    YObjectArray<YEqualizerSection> sections;
};

// The equalizer that owners embed: Process turns the settings into the section list and the pass
// cascades when needsUpdate was set; FilterBlock applies the plain configuration's sections to a
// channel. The configuration is fixed at construction.
class YIntegratedEqualizer : public YEqualizerModel
{
public:
    explicit YIntegratedEqualizer(YEqualizerConfiguration equalizerConfiguration = YEqualizerConfiguration::Plain);
    ~YIntegratedEqualizer() override;

    // Rebuilds the pass filters and the band sections. Runs on the owner's audio thread or the
    // set-up path: it only tries processLock, and when that is busy it sets needsUpdate again and
    // the last build stays in use. Allocates nothing and throws nothing. Does nothing before a
    // Setup with a rate of at least 1 Hz.
    virtual void Process() noexcept;
    // Sizes the channel state for the section records (the stages, in the dynamic configuration)
    // and silences it; the dynamic configuration also clears its detectors and blockSeen. Set-up
    // path.
    virtual void ResetChannelState(YEqualizerChannelState& state);
    // Dynamic configuration: binds the channel's detectors to the dynamics units of the last
    // build; a detector window changes length only within the room reserved for it, so this
    // allocates nothing. Nothing in the plain configuration.
    virtual void PrepareChannelState(YEqualizerChannelState& state) noexcept;

    // Plain configuration, audio thread: filters one channel's block in place through the sections
    // of the last Process that act on the channel (channel 0 the first, any other the second),
    // then the high-pass and low-pass cascades when enabled. The state comes from
    // ResetChannelState; allocates nothing.
    void FilterBlock(YEqualizerChannelState& state, int32_t channel, float* buffer, int32_t count) noexcept;

    // --- Dynamic configuration ---

    // Setup, then (dynamic configuration) the equalizer's own channel states for the channels,
    // reset, and the detector delays sized for the bands' settings. Set-up path.
    void Setup(int32_t channels, double rate) override;
    // Appends the band's stages (fundamental and enabled harmonics) from index sectionCount on
    // and configures their dynamics units. Called by Process under processLock.
    void BuildBandStages(YEqualizerBand& band, float bandDepth) noexcept;
    // One pass over a block on the audio thread: ProcessBands with the equalizer's channel
    // states, then ProcessAfterBands. inputs may be outputs; sideChain (or null) is read by stages
    // that listen to the side chain. Takes no lock: everything it reads is written by Process on
    // the same thread. Allocates nothing for blocks up to 1024 samples and 4 channels; longer
    // ones take pooled scratch.
    void ProcessBlock(const float* const* inputs, const float* const* sideChain, float* const* outputs,
                      int32_t sampleCount, int32_t channels) noexcept;
    // The global pass filters, then every stage of the last build: static ones as fixed filters,
    // dynamic ones with their linked detectors and per-sample gains. Sets blockSeen.
    void ProcessBands(YObjectArray<YEqualizerChannelState>& states, const float* const* inputs,
                      const float* const* sideChain, float* const* outputs, int32_t sampleCount,
                      int32_t channels) noexcept;
    // The dynamics law of one stage for one detector channel: turns the squared detector signal x
    // in place into the dynamic gain in dB and reports the block's extreme gain.
    void ProcessBandDynamics(YObjectArray<YEqualizerChannelState>& states, float* x, int32_t sampleCount,
                             int32_t channel, int32_t stageIndex, float& extreme) noexcept;
    // The stage's detector high-pass and low-pass (each when on) from source into the block's
    // detector scratch; source itself when both are off.
    const float* ApplyDetectorBandPass(YBandStage& stage, YBandDetectorState& state, const float* source,
                                       int32_t sampleCount) noexcept;
    // Sizes every detector delay and every detector's RMS and peak-hold window of the
    // equalizer's channel states for the longest delay, RMS length and peak hold a band asks,
    // then asks for a rebuild; until then a longer delay or window keeps the old length. Takes
    // processLock exclusively, waiting: call after a load or a change of a band's "Detector
    // delay", "RMS Length" or "Peak hold", off the audio thread. Setup and a band count change
    // size them too.
    void ReserveDetectorDelays();
    // The late change of those parameters (posted from whatever thread set them, run by the GUI
    // tick) reserves here, so that a longer time acts from the next block on while the audio
    // thread only takes the room over.
    void OnDetectorTimeChanged(const YParameterEventPayload&) override;

    // Dynamic configuration: the stage records follow what the current settings can build (one
    // per band, so that switching a band on needs none, and a band's harmonic copies while its
    // harmonics have depth), not every setting's maximum. A change that needs more asks for them
    // (AskForRoom); they are added on the task scheduler under processLock, or at once in place
    // (offline rendering; and without processLock, whose owner runs everything on one thread).
    // Until they are there, Process keeps the last build.
    void AskForRoom() noexcept override;
    // The most stages the bands' current settings build (at least 1, for listening).
    int32_t CountWantedStages() const noexcept;
    // The stage records there are. Any thread.
    int32_t GetStageRoom() const noexcept { return stageRoom.load(std::memory_order_acquire); }
    // The most sections one design of the bands' current types builds (at least 1, for
    // listening). Every stage's designs and filter states hold room for that many, not for what
    // any type could build: a band type that needs more asks for it like a missing stage record.
    int32_t CountWantedSections() const noexcept;
    // The sections every stage record holds room for. Any thread.
    int32_t GetSectionRoom() const noexcept { return sectionRoom.load(std::memory_order_acquire); }
    // Whether a band in use switches its gain shape on. The stage records hold a gain-shape room
    // only from the first set-up, load or growth that finds one: a shape switched on before then
    // asks for the rooms like a missing stage record.
    bool WantsGainShapes() const noexcept;
    // Every stage record holds a gain-shape room. Any thread.
    bool HasGainShapeRoom() const noexcept { return shapeRoom.load(std::memory_order_acquire); }
    // Adds the records on the requesting thread (offline rendering). Set-up path.
    void SetGrowInPlace(bool on) noexcept { stageGrowth.SetInPlace(on); }
    YGrowthTask& GetStageGrowth() noexcept { return stageGrowth; }

    YBandStage& GetStage(int32_t index) noexcept { return *stages[index]; }
    int32_t GetStageCapacity() const noexcept { return stages.Count(); }
    YDynamicsProcessor& GetDynamicsUnit(int32_t index) noexcept { return *dynamicsUnits[index]; }
    int32_t GetDynamicsUnitCount() const noexcept { return dynamicsUnitCount; }
    // The current gains (dB, one per channel) of a stage index, or null beyond the rows in use.
    const double* GetCurrentGains(int32_t index) const noexcept
    {
        return index < channelBufferRows ? channelBuffers[index]->Data() : nullptr;
    }
    YObjectArray<YEqualizerChannelState>& GetChannelStates() noexcept { return channelStates; }

    // Set by every block pass, cleared by ResetChannelState: stages are then designed at their
    // current gains.
    bool blockSeen = false;
    // A band of the last build measures the equalizer's input.
    bool inputMeasured = false;

    // --- Plug-in parameters and editor state ---
    // Create (or create anew, deleting the old ones) the cutoff and slope parameters of the
    // high-pass or low-pass filter, entered in the owner's parameter list with the short names
    // "High-pass", "HPType" or "Low-pass", "LPType" followed by the suffix; their changes mark the
    // equalizer changed. Run while the owner defines its parameters, before processing starts.
    void DefineHighPassParameters(YParameterOwner* owner, const YString& suffix);
    void DefineLowPassParameters(YParameterOwner* owner, const YString& suffix);
    // The change handler of the pass-filter parameters: marks the equalizer changed.
    void OnPassParameterChanged(const YParameterEventPayload& payload);
    // Stores or loads the editor state on the context's element: the bands with their dynamics
    // ("Graph"), the graph areas ("Areas"), "AutoListenEnabled" and, where the pass-filter
    // parameters exist, their frequencies and slopes. A load lays the bands out anew first (bands
    // missing from it end off), limits loaded frequencies to their ranges and makes every applied
    // value its target, so the loaded state acts at the next Process; the detector delays are
    // sized for the loaded bands (taking processLock). Runs under the owner's store lock, off the
    // audio thread.
    void StoreEditorState(YStoreContext& context);

protected:
    // The step after the bands of every ProcessBlock (an owner's saturation); nothing here.
    virtual void ProcessAfterBands(float* const* outputs, int32_t sampleCount, int32_t channels) noexcept;
    void ReserveSections() override;

private:
    void BuildDynamicStages(int32_t first, int32_t last) noexcept;
    YBandStage* MakeStage(int32_t index) noexcept;
    void PrepareChannelStates() noexcept;
    // Detector records of a channel state for every stage record, and room for the given
    // sections in each record's filter states (set-up path).
    void ReserveChannelState(YEqualizerChannelState& state, int32_t sections);
    // Gives the records in use the storage of a larger section room, made away from processLock
    // and taken under it; false when the records changed meanwhile.
    bool GrowSectionRoom(int32_t sections);
    // Gives every record a gain-shape room, made away from processLock and moved in under it;
    // false when the records changed meanwhile.
    bool GrowGainShapeRoom();
    bool IsGainShapeRoomShort() const noexcept;
    void SizeDetectorStorage();
    // The longest detector delay and windows the bands ask for, at the rate.
    struct YDetectorRoom
    {
        int32_t longestDelay = 0;
        double rmsLength = 0.0;
        double peakHold = 0.0;
        double sampleRate = 0.0;
    };
    YDetectorRoom GetDetectorRoom() const noexcept;
    static void ReserveDetector(YBandDetectorState& detector, const YDetectorRoom& room);
    void RunStages(YObjectArray<YEqualizerChannelState>& states, const float* const* input,
                   const float* const* sideChain, float* const* outputs, int32_t n, int32_t channelTotal,
                   int32_t stageCount, int32_t dynamicLimit) noexcept;

    // Stage records, dynamics units and rows of current gains for every stage the current settings
    // can build (see AskForRoom); a rebuild reuses them.
    YObjectArray<YBandStage> stages;
    YObjectArray<YDynamicsProcessor> dynamicsUnits;
    int32_t dynamicsUnitCount = 0;
    YObjectArray<YArray<double>> channelBuffers;
    int32_t channelBufferRows = 0;
    YObjectArray<YEqualizerChannelState> channelStates;
    YDynamicsSettings detectorSettings;
    // A band of the last build listens to the side chain.
    bool sideChainMeasured = false;
    // stages.Count() for other threads; and the growth of the records (see AskForRoom).
    std::atomic<int32_t> stageRoom{0};
    std::atomic<int32_t> sectionRoom{0};
    std::atomic<bool> shapeRoom{false};
    void RequestStages() noexcept;
    void GrowStages();
    // ReserveSections for the stage records from index from on (the earlier ones are in use).
    void ReserveStages(int32_t from);
    YGrowthTask stageGrowth{[this] { GrowStages(); }};
    // The running block's scratch for the detector band-pass and the transient measure.
    float* detectorScratch = nullptr;
    float* transientScratch = nullptr;

    // --- Plain configuration ---
    void AppendBandSections(YEqualizerBand& band, bool region) noexcept;
    YEqualizerSection* AppendSection(YEqualizerBand* band, int32_t kind, double gain, double frequency,
                                     double q) noexcept;
};

// The option names of the pass-filter slopes: "Off", "HP 6", "HP 12", "HP 24" ... "HP 120", or
// the same with "LP".
const YNameIndexBase& GetPassTypeNames(bool highPass) noexcept;

} // namespace corvale
