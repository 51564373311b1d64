#pragma once

#include "core/maps/YNameIndex.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/filters/YFIRBank.h"
#include "dsp/filters/YIIRCrossover.h"
#include "dsp/dynamics/YLevelSplitter.h"
#include "dsp/analysis/YSpectralSplitter.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/filters/YStereoSplitter.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/multiband/YBandLimitParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YTaskScheduler;

// The per-block record of the multiband block: input gain (input x temporary gain) at the first
// sample and after the last, and the wet and dry amounts with their per-sample increments.
struct MBBlockState
{
    double InputGainStart = 1.0;
    double InputGainEnd = 1.0;
    float WetStart = 1.0f;
    float WetIncrement = 0.0f;
    float WetEnd = 1.0f;
    float DryStart = 0.0f;
    float DryIncrement = 0.0f;
    bool WetRamping = false;
    bool DryRamping = false;
};

// The crossover kinds, the value of "Crossover type" held at most at Serial.
enum : int32_t
{
    kCrossoverAnalog = 0,
    kCrossoverAnalogLP,
    kCrossoverLinearPhase,
    kCrossoverHybrid,
    kCrossoverLevel,
    kCrossoverPanorama,
    kCrossoverMidSide,
    kCrossoverParallel,
    kCrossoverSpectrum,
    kCrossoverTonalTransient,
    kCrossoverSerial,
};

// "Crossover type" and "Crossover analog mode" by name.
extern const char* const CrossoverTypeNames[14];
extern const char* const CrossoverModeNames[8];
extern const YNameIndex<14> CrossoverTypeIndex;
extern const YNameIndex<8> CrossoverModeIndex;

// The base of the processor modules that work in frequency bands. A module creates one complete
// band plug-in per possible band (AddBandPlugin, before initialisation), sets its option bits and
// leaves the rest here: per block a crossover splits the input into BandCount band signals; each
// gets its input and band gain and panorama, runs through its band plug-in's own block entry and
// gets its dry/wet, mute and bypass; the bands are aligned in time, summed, given the output gain
// and, optionally, run through a master plug-in.
//
// Threads: set-up, parameter definition and storing run on the calling (GUI) thread under the
// plug-in's locks; the block runs on the audio thread under the processing lock and the
// parameter lock and allocates nothing: every buffer and state is sized by Setup_Locked for the
// maximum block, channels and buses. A crossover change while audio runs is taken at a block
// start: in place when it needs no new memory, otherwise built on the task scheduler into spare
// records that replace the crossover in force at a later block start (the old one plays until
// then, and the latency is reported again afterwards).
class YAudioPluginMB : public YAudioPlugin
{
public:
    // The most bands any module has.
    static constexpr int32_t kMaxBands = 6;

    // First option byte.
    enum : uint8_t
    {
        FixedBandLayout = 0x01,
        DryWetParameter = 0x08,
        SeparateDryParameter = 0x10,
        InputGainParameter = 0x20,
        OutputGainParameter = 0x40,
        TempGainParameter = 0x80,
    };
    // Second option byte.
    enum : uint8_t
    {
        MBDryWetInputGainDefault = 0x02,
        MBDryWetOutputGainDefault = 0x04,
        BandLatencyCompensation = 0x08,
        MasterSwitchable = 0x40,
    };

    // The Alt bit of the editor window's key state.
    static constexpr int32_t kAltKey = 0x20;

    explicit YAudioPluginMB(const YPluginCreateInfo& record);
    ~YAudioPluginMB() override;

    // The module's constructor hands its band plug-ins over here, one per possible band.
    void AddBandPlugin(YAudioPlugin* plugin);
    // An optional plug-in run on the summed bands (owned).
    void SetMasterPlugin(YAudioPlugin* plugin);

    // --- Virtual operations ---
    void Shutdown() override;
    void Setup_Locked() override;
    void SetupGUI() override;
    void DefineParameters() override;
    // The table in a fixed order: the base's groups, the module's global and crossover
    // parameters, the band parameters of every possible band, the master's and the bands' own
    // parameters ("Band " + number + " - " + name), the base's tail.
    void DefineParameterTable() override;
    // Rows of band plug-ins beyond BandCount are inactive (they stay in the table).
    bool IsParameterActive(int32_t row) const;
    // The base's notification, then band linking: with Link on (or Alt held in a shown editor)
    // a change of a band plug-in's parameter is copied to the same parameter of every other
    // active band, once (LinkGuard keeps the copies from linking again).
    void NotifyParameterChanged(int32_t index, double value) override;
    // The multiband items, the master and the bands, then the base layer's items.
    void Store(YStoreContext& context) override;
    void StoreBandLayout(YStoreContext& context);
    void UpdateMaxBlockSize() override;
    // After a crossover change moved the latency at a block start, an attached child tells its
    // parent, whose own layout of delays may depend on it (the latency update's GUI-thread pass).
    bool MayReportLatency() override;
    int32_t GetProcessingLatency() const override;
    int32_t GetTailSamples() const override;
    int32_t GetSleepTail() const override { return GetSilenceTailSamples(); }
    void CollectPlugins(YArray<YAudioPlugin*>& plugins) override;
    void WakeUp() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    void ProcessBypassed(float* buffer, int32_t n, bool flag) override;
    void ProcessUpdate() override;
    // Runs PrepareBlock at the start of every block.
    void OnBlockStart(float** inputs, float** outputs, int32_t n) override;

    // Samples the plug-in keeps processing after its input fell silent.
    int32_t GetSilenceTailSamples() const;
    float GetInputGainFactor() const;
    float GetOutputGainFactor() const;

    // --- Block preparation (audio thread, at the start of every block) ---
    void PrepareBlock(int32_t n);
    void InitMultiBandLatencyCompensation() noexcept;
    // Sizes the band alignment and dry delay lines for every band and the longest band latency
    // known now. Set-up path, or the GUI thread under the processing and parameter locks.
    void ReserveBandDelays();

    // --- Crossover ---
    // Rebuilds the crossover from the current settings under the parameter lock; with reset the
    // running filter states start from silence. Guarded: nothing leaves it.
    void ReInitializeCrossover(bool reset);
    // Builds the crossover of a type (held at most at Serial) for BandCount bands. On the set-up
    // path every kind is built; in a block (Level every block, pending changes) only a kind that
    // needs no new memory: Analog, Level, Panorama, Mid/Side, Parallel, Serial, or a spectral
    // kind whose splitters keep their frame geometry.
    void SetupCrossover(int32_t type, bool reset);
    // Applies the default layout of count bands (limits, gains, panoramas, mutes, bypasses); with
    // reloadBands the band plug-ins load the settings of a fresh band.
    void ResetBandLayout(int32_t count, bool reloadBands);

    // --- Band processing (audio thread) ---
    void PrepareBandInput(const MBBlockState& state, int32_t band, float* const* source, float* const* bandInputs,
                          int32_t count, const float* levelCurve);
    void ProcessBandOutput(const MBBlockState& state, int32_t band, float* const* bandInputs,
                           float* const* bandOutputs, float* const* sum, int32_t n);

    // --- Members ---
    int32_t DefaultBandCount = 3;
    uint8_t OptionBits1 = 0x68;
    uint8_t OptionBits2 = 0x41;
    bool DryWetAffectsInputGain = true;
    bool DryWetAffectsInputPan = true;
    bool MBDryWetAffectsInputGain = false;
    bool MBDryWetAffectsOutputGain = true;
    bool FilterSideChain = true;
    bool MasterEnabled = true;
    YString MasterName;
    int32_t OutputGainTag = 0;

    std::vector<std::unique_ptr<YBandLimitParameter>> BandLimits;
    std::vector<std::unique_ptr<YNumberParameter>> BandGains;
    std::vector<std::unique_ptr<YPanoramaParameter>> BandPans;
    std::vector<std::unique_ptr<YToggleParameter>> BandMutes;
    std::vector<std::unique_ptr<YToggleParameter>> BandBypasses;

    YPercentParameter DryWet;
    YPercentParameter DryWet2;
    bool DryWet0 = false;
    bool DryWet100 = false;
    bool DryWet20 = false;
    bool DryWet2100 = false;
    YNumberParameter InputGain;
    YNumberParameter OutputGain;
    YNumberParameter TempGain;
    double TempGainReversal = 1.0;
    YPercentParameter CrossoverLevelSlope;
    YPercentParameter CrossoverLevelValue;
    YNumberParameter CSSlope;
    YPercentParameter CSSmoothing;
    YPercentParameter CSSpectralResolution;
    YNumberParameter CSTransientResolution;
    YNumberParameter CSTransientRelease;
    YListParameter CrossoverTypeParameter;
    YListParameter CrossoverModeParameter;

    int32_t BandCount = 1;
    int32_t CrossoverType = 0;
    int32_t CrossoverLatency = 0;
    bool SideChainInBands = false;
    bool Link = false;
    std::atomic<int32_t> LinkGuard{0};
    std::atomic<bool> CrossoverReinitPending{false};

    YIIRCrossover IIRCrossover;
    std::vector<std::unique_ptr<YIIRCrossoverState>> IIRStates;
    std::unique_ptr<YFIRBank> FIRBank;
    std::vector<std::unique_ptr<YFIRBankState>> FIRStates;
    // Spectrum and Tonal/Transient: one splitter per input bus.
    std::vector<std::unique_ptr<YSpectralSplitter>> SpectralSplitters;
    YLevelSplitter LevelSplitter;
    YStereoSplitter StereoSplitter;
    std::vector<std::unique_ptr<YAudioPlugin>> BandPlugins;
    YXMLNode BandDefaults;
    std::unique_ptr<YAudioPlugin> MasterPlugin;
    YSpectrumAnalyzer Analyzer;
    // Per band one delay line per bus and channel in use (bus by bus); a set is in use only while
    // its flag is on (a set not needed is emptied, so it starts silent when needed again).
    std::vector<std::vector<YDelayLine>> BandAlignDelays;
    std::vector<std::vector<YDelayLine>> BandDryDelays;
    bool BandAlignActive = false;
    bool BandDryActive = false;
    bool CollapsedBandEditor = false;
    bool CollapsedMultiBandMeters = true;

    bool HasOption1(uint8_t bit) const noexcept { return (OptionBits1 & bit) != 0; }
    bool HasOption2(uint8_t bit) const noexcept { return (OptionBits2 & bit) != 0; }
    // Whether the master runs (present, and switched on where it is switchable).
    bool MasterRuns() const noexcept
    {
        return MasterPlugin != nullptr && (!HasOption2(MasterSwitchable) || MasterEnabled);
    }
    // Whether a crossover type convolves with FIR filters (Analog LP, Linear-phase, Hybrid).
    static bool IsFIRType(int32_t type) noexcept { return type >= kCrossoverAnalogLP && type <= kCrossoverHybrid; }
    // Whether a crossover type splits FFT frames (Spectrum, Tonal/Transient).
    static bool IsSpectralType(int32_t type) noexcept
    {
        return type == kCrossoverSpectrum || type == kCrossoverTonalTransient;
    }
    // The FFT size of the spectral kinds at the processing rate and "Crossover spectral
    // resolution": 512 to 8192 at 48 kHz.
    int32_t GetSpectralFFTSize() const noexcept;
    // The FIR size N of a kind at the processing rate: Analog LP from the slope, the others
    // from the rate alone.
    int32_t GetFIRSize(int32_t type) const noexcept;
    // The crossover type the list parameter asks for, held at most at Serial.
    int32_t GetRequestedCrossoverType() const noexcept;
    // The input bus count the band buffers carry: the plug-in's, or more when a band plug-in
    // reads more buses.
    int32_t GetBandInputBusCount() const noexcept { return bandInputBuses; }

protected:
    // Reactions of the crossover settings.
    void OnCrossoverChanged();

private:
    class YDesignTask;
    friend class YDesignTask;
    // The records a crossover change prepares off the audio thread: the settings taken at the
    // block start that asked for it, and the bank, states or splitters built from them.
    struct YCrossoverBuild
    {
        YCrossoverBuild();
        int32_t type = 0;       // the kind in force once swapped in
        int32_t bands = 0;
        int32_t slope = 0;
        int32_t firSize = 0;
        int32_t stateCount = 0; // one FIR state per input bus and channel
        int32_t buses = 0;      // one spectral splitter per input bus
        double sampleRate = 0.0;
        double frequencies[kMaxBands] = {};
        // The FIR layout in force when the build was asked for: states of the same layout go on.
        bool firInForce = false;
        int32_t inForceFFTSize = 0;
        int32_t inForceFilters = 0;
        YSpectralSplitterSettings spectral;
        // Results.
        int32_t latency = 0;
        bool freshStates = false;
        std::unique_ptr<YFIRBank> bank;
        YIIRCrossover iir;
        std::vector<std::unique_ptr<YFIRBankState>> firStates;
        std::vector<std::unique_ptr<YSpectralSplitter>> splitters;
    };
    // The audio thread's side of a crossover change, at a block start: a finished build is
    // swapped in, and a pending change is made in place or handed to the task scheduler.
    void ServeCrossoverRebuild() noexcept;
    void SwapInCrossoverBuild() noexcept;
    // Asks the GUI thread to report the latency again (audio thread).
    void RequestLatencyReport() noexcept;
    // The design task's work (worker thread): reads and writes the build record only.
    void RunCrossoverBuild();
    // Waits for a build in progress and forgets its result (set-up path).
    void CancelCrossoverBuild() noexcept;
    // The kind a type builds with the current slope (Analog LP below 12 dB/oct is Analog).
    int32_t GetEffectiveKind(int32_t type) const noexcept;
    void ReadLimitValues(double* values, int32_t bands) const noexcept;
    void LimitFrequencies(const double* values, int32_t bands, double* frequencies) const noexcept;
    // Threshold levels in dB of the Level and Spectrum kinds from the limits' positions.
    static void LimitLevels(const double* values, int32_t bands, double* levels) noexcept;
    // The settings of the spectral splitters from the current parameters (no allocation: the
    // thresholds' room is reserved).
    void FillSpectralSettings(YSpectralSplitterSettings& settings, int32_t type, const double* values,
                              int32_t bands) const noexcept;
    static void DesignFIRBank(YFIRBank& bank, YIIRCrossover& iir, int32_t type, int32_t bands,
                              const double* frequencies, int32_t slope, int32_t firSize, double sampleRate);
    void SetLimitDisplay(int32_t type) noexcept;

    // Sizes every block buffer, crossover state and delay line for the maximum block, channels
    // and buses. Set-up path.
    void SizeBlockBuffers();
    void DefineBandParameters();
    // Stores or loads every band plug-in in its "band" + index child (the single-band form: the
    // module's own element); a band whose load fails and every later band load a fresh band's
    // settings, and the failure joins the load's notice.
    void StoreBands(YStoreContext& context);
    void ReportBandLoadFailure(int32_t band, const YString& failure);

    int32_t bandInputBuses = 1;
    int32_t sizedBlock = 0;
    int32_t sizedChannels = 0;
    // One chunk of sizedBlock floats per slot: sum, band inputs, band outputs, the delayed dry
    // signal, the level curve.
    YFloatArray blockStorage;
    std::vector<float*> sumPointers;
    std::vector<float*> bandInputPointers;
    std::vector<float*> bandOutputPointers;
    float* dryBuffer = nullptr;
    float* levelCurve = nullptr;
    double lastLevelValue = 0.0;
    bool levelValueKnown = false;
    bool masterPassThroughHook = false;
    // The crossover build prepared off the audio thread and its state: 0 idle, 1 building, 2 ready
    // to swap in.
    std::unique_ptr<YCrossoverBuild> build;
    std::unique_ptr<YDesignTask> designTask;
    std::atomic<int32_t> designState{0};
    // Set when a block start changed the crossover latency; consumed by MayReportLatency.
    std::atomic<bool> crossoverLatencyMoved{false};
    // Set when a block found a band delay longer than its reserve; consumed by MayReportLatency,
    // which makes the room on the GUI thread.
    std::atomic<bool> bandDelaysShort{false};
    YTaskScheduler* designScheduler = nullptr;
    // The spectral settings the block's in-place rebuilds fill.
    YSpectralSplitterSettings spectralSettings;
};

} // namespace corvale
