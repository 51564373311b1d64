#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/maps/YNameIndex.h"
#include "dsp/analysis/YAnalyzerCurveDisplay.h"
#include "dsp/filters/YBiquadCascade.h"
#include "dsp/analysis/YCurveProcessing.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/analysis/YGraphRange.h"
#include "dsp/spectral/YSignalWindow.h"
#include "dsp/filters/YSmoothingBank.h"
#include "dsp/analysis/YSpectrumAnalyzerDisplay.h"
#include "dsp/spectral/YSpectrumMapping.h"
#include "dsp/analysis/YSpectrumSource.h"
#include "module/YEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YLockable;
class YStoreContext;

using YAlignedFloatBuffer = YArray<float, 0, YHeapKind::Aligned32>;

// The signal path of a spectrum analyzer: analysis rate and its reduction above 100 kHz, the FFT,
// window and work buffers, the display mappings of the whole display and the five resolution
// levels, the filters and the level range. Set up under the owner's lock; used by the feeding
// thread, except the mappings and the render buffers, which the renders use under a source's lock.
class YSpectrumAnalyzerCore : public YEventSubscriber
{
public:
    static constexpr int32_t kPoints = 1024;
    static constexpr int32_t kLevels = YSpectrumSource::kLevels;

    YSpectrumAnalyzerCore();
    ~YSpectrumAnalyzerCore() override;

    // Renders accumulator kind (0 to 3) of the source into a display curve of 1,024 linear
    // magnitudes, across the five levels with the multi-level analysis; all zeros when the source
    // has no such accumulator. Holds the source's lock and the render lock; display side.
    virtual void RenderCurve(YSpectrumSource& source, float* output, int32_t kind, double deharmonize);
    // The same render for the feeding thread (a listener of the source, which already holds the
    // source's lock): tries both locks once and answers false, leaving the output as it was, when
    // either is busy. Waits for nothing and allocates nothing.
    bool TryRenderCurve(YSpectrumSource& source, float* output, int32_t kind, double deharmonize) noexcept;
    // The prefilter hook for a rendered curve: does nothing here.
    virtual void ApplyPrefilter(float* curve);

    // Raises every bin by its second and third harmonics' band sums (amount 0 to 1), then scales
    // the result back to the input's largest bin. count is at most the set-up FFT size / 2.
    void Deharmonize(float* bins, int32_t count, double amount);

    double SampleRate = 0.0;
    double PeakDetection = 0.0;
    double PeakDetectionThreshold = -40.0;
    YFFT FFT{false};
    YSignalWindow Window;
    float MagnitudeScale = 1.0f;
    YAlignedFloatBuffer WorkBuffer;
    YAlignedFloatBuffer MagnitudeBuffer;
    double MinimumLevel = -120.0;
    YSpectrumMapping Mappings[6];
    int32_t LevelFirstPoint[5] = {613, 408, 203, 0, 0};
    int32_t LevelLastPoint[5] = {1023, 818, 613, 408, 203};
    int32_t LevelFadePoints[6] = {1023, 818, 613, 408, 203, 0};
    uint32_t Colors[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    double HostSampleRate = 0.0;
    int32_t RateReduction = 1;
    YAlignedFloatBuffer ReductionScratch;
    YBiquadCascade<4> ReductionFilter;
    YBiquadCascade<4> LevelFilter;
    // The transform size of the last set-up (0 before it).
    int32_t FFTSize = 0;

protected:
    // RenderCurve's work with both locks held.
    void RenderCurveHeld(YSpectrumSource& source, float* output, int32_t kind, double deharmonize) noexcept;
    // The level decimation's output (never the reduced block still being framed).
    YAlignedFloatBuffer LevelScratch;
    // The render's own storage: the bins read from an accumulator, the deharmonize copy and one
    // level's mapped points, with the mappings' work space; RenderLock (taken after a source's
    // lock, and nothing after it) keeps renders of the two sources on two threads apart.
    YCriticalSection RenderLock;
    YAlignedFloatBuffer RenderBins;
    YAlignedFloatBuffer DeharmonizeCopy;
    YAlignedFloatBuffer RenderPoints;
};

// The object behind every spectrum display: owners (the reverb's equalizer stages, the multiband
// plug-in's crossover, the editor's analyzer elements) feed it copies of the audio they process;
// it routes the channels to two analysis sources, frames, transforms and accumulates them on the
// feeding thread, stores its settings and renders display curves for its display part.
// The feeds run on the owner's audio thread and only try their locks: a busy lock (a render, a
// set-up) leaves that block out and counts it. Set-up and settings run on the owner's set-up or
// GUI side, under ExternalLock, and wait.
class YSpectrumAnalyzer : public YSpectrumAnalyzerCore
{
public:
    // Capabilities.
    static constexpr uint8_t AnalyzerHasSidechain = 2;
    static constexpr uint8_t AnalyzerHasInput = 4;
    static constexpr uint8_t AnalyzerFrequencyAxis = 8;
    static constexpr uint8_t AnalyzerLevelAxisLeft = 16;
    static constexpr uint8_t AnalyzerLevelAxisRight = 32;
    static constexpr uint8_t AnalyzerFrequencyLabels = 64;
    // The largest piece a feed hands a source at once.
    static constexpr int32_t kFeedPiece = 1024;

    YSpectrumAnalyzer();
    ~YSpectrumAnalyzer() override;
    YSpectrumAnalyzer(const YSpectrumAnalyzer&) = delete;
    YSpectrumAnalyzer& operator=(const YSpectrumAnalyzer&) = delete;

    // (Re)configures the analysis for the sample rate under ExternalLock; nothing below 1. Loaded
    // settings are used within bounds (FFT size 2^5 to 2^16, overlap power 0 to 6, time
    // resolution 0 to 1). Throws YException "Unknown signal window type." for a WindowType outside
    // 0 to 8, changing nothing. Allocates.
    void Setup(double sampleRate, bool reconfigure);
    // Setup(sampleRate, true) for an analyzer that only an open editor shows: an analyzer already
    // set up, one attached to a view or one that runs hidden is set up now; any other keeps the
    // rate and is set up when a view first asks for its display (EnsureDisplay) or a load makes
    // it run hidden, so that plug-ins whose editor never shows it hold none of its analysis
    // storage. Until then the feeds analyse nothing. Set-up path, under ExternalLock.
    void SetupWhenShown(double sampleRate);
    // Whether a set-up waits for the first view (SetupWhenShown).
    bool IsSetupPending() const noexcept { return pendingRate.load(std::memory_order_relaxed) >= 1.0; }
    // Applies the settings to the prefilter, the sources (with reconfigure) and the items.
    void UpdateProcessing(bool reconfigure);
    // Hands the display settings to the display part.
    void UpdateChannels();
    // Sets the smoothing bank's widths from Smoothness and MinSmoothness under ExternalLock.
    void UpdateSmoothing();
    void ApplyPrefilter(float* curve) override;

    // The feeds of an owner's block: its input and side-chain before it processes, its output
    // after; the editor's finish step hands the same block as all three. Audio thread: nothing
    // waits or allocates.
    void FeedInputOutput(const float* const* input, const float* const* sidechain, int32_t length,
                         int32_t channels) noexcept;
    void Feed(const float* const* output, int32_t length, int32_t channels) noexcept;
    void FeedEditor(const float* const* input, const float* const* sidechain, const float* const* output,
                    int32_t length, int32_t channels) noexcept;
    // Analyses the channels in one source (index -1: the default source) by the channel mode.
    void FeedSource(const float* const* channels, int32_t length, int32_t channelCount, int32_t sourceIndex) noexcept;

    // The routing code 0 to 5 from Source and Capabilities; -1 without a code (neither input nor
    // side-chain), -2 for a Source that routes nothing.
    int32_t GetRoutingCode() const noexcept;
    // Whether the curves of source 1 are shown beside source 0's.
    bool ShowsTwoSources() const noexcept;
    // The colour of curve kind k for source 0 or 1, by the channel mode and routing.
    uint32_t GetCurveColor(int32_t kind, int32_t source) const noexcept;
    // A processing record over this analyzer's settings, with or without the smoothing bank.
    YCurveProcessing MakeCurveProcessing(bool withSmoothing);

    // Stores or loads every setting on the context's element.
    void Store(YStoreContext& context);

    YSpectrumSource& GetSource(int32_t index) noexcept { return Sources[index]; }
    YSpectrumAnalyzerDisplay* GetDisplay() const noexcept { return display.get(); }
    // The display part, made from the installed factory when the analyzer has none yet (it was
    // made before the GUI installed the factory, as the reverb's equalizer stages are) and given
    // the current visibility and channels; null while no factory is installed. Views call it when
    // they attach. GUI thread, under ExternalLock.
    YSpectrumAnalyzerDisplay* EnsureDisplay();
    YSmoothingBank& GetSmoothing() noexcept { return Smoothing; }
    // Blocks the feeds left out because Lock was busy.
    int64_t GetDroppedBlocks() const noexcept { return droppedBlocks.load(std::memory_order_relaxed); }

    // The analysis processing steps (feeding thread, the source's lock held by FeedSourceSamples).
    void SetupAnalysis(double hostRate, int32_t fftSize, int32_t highestFrequency, double timeResolution);
    void SetupSource(YSpectrumSource& source, const YSpectrumSourceSettings& settings);
    void ResetSource(YSpectrumSource& source);
    void FeedSourceSamples(YSpectrumSource& source, const float* samples, int32_t length) noexcept;
    void ProcessFrame(YSpectrumSource& source, int32_t level) noexcept;
    void ProcessSpectrum(YSpectrumSource& source, float* spectrum, int32_t level) noexcept;

    YLockable* ExternalLock = nullptr;
    uint8_t Capabilities = AnalyzerFrequencyAxis | AnalyzerLevelAxisLeft | AnalyzerFrequencyLabels;
    YEnvelope Prefiltering;
    double Depth = 1.0;
    // Written by the set-up and read by the display's threads under PrefilterLock.
    bool PrefilterActive = false;
    float PrefilterCurve[kPoints] = {};
    YCriticalSection PrefilterLock;
    bool Enabled = true;
    std::atomic<bool> Active{false};
    int32_t Source = 1;
    bool SuperResolution = false;
    int32_t ViewType = 0;
    int32_t ResolutiondB = -60;
    int32_t AppliedResolutiondB = 0;
    int32_t FFTSizePow = 12;
    int32_t OverlapPow = 2;
    int32_t WindowType = 2;
    double Slope = 3.0;
    double Gain = 0.0;
    double Deharmonize = 0.0;
    double Decay = 0.0;
    double AverageLength = 0.3;
    double Smoothness = 0.05;
    double MinSmoothness = 1.0;
    double TimeResolution = 0.0;
    int32_t AnalyzerChannelMode = 2;
    int32_t ChannelModeInUse = 2;
    std::atomic<bool> Freeze{false};
    bool Normalize = true;
    bool NormalizeAbove0 = true;
    bool MaximizedSmoothing = false;
    bool LogAveraging = true;
    std::atomic<bool> EnableWhenHidden{false};
    float CurveMaximum = 1.0f;
    bool UsePeakMax = true;
    bool SonogramEnabled = false;
    std::atomic<bool> SonogramActive{false};
    float SonogramAlpha = 1.0f;
    bool RainbowEnabled = true;
    float RainbowAlpha = 0.6f;
    float Alpha = 0.75f;
    float DefaultAlpha = 0.75f;
    bool CurveEnabled[4] = {true, false, false, false};
    bool CurveShown[4] = {};
    // Which of the eight curve items are shown (2 k + s), the sonogram and the comparison item.
    bool CurveVisible[8] = {};
    bool SonogramVisible = false;
    bool ComparisonVisible = false;
    YAnalyzerCurveDisplay CurveDisplay[5];
    uint32_t AxisColor = 0;
    uint32_t GridColor = 0;
    float ComparisonCurve[kPoints] = {};
    bool ComparisonEnable = false;
    // Graph views attached by the display part; the feeds run only while there is one (or
    // EnableWhenHidden is set).
    std::atomic<int32_t> ViewCount{0};
    YGraphRange Zoom;
    YSpectrumSource Sources[2];
    YCriticalSection Lock;

private:
    // The gate of the feeds: whether the input-side feeds (or the output feed) run now.
    bool FeedsInput() const noexcept;
    bool FeedsOutput() const noexcept;
    // The feeds' common step: Lock tried, then the routing table of the feed for the code.
    static constexpr int32_t kInputOutputFeed = 0;
    static constexpr int32_t kOutputFeed = 1;
    static constexpr int32_t kEditorFeed = 2;
    void FeedRouted(int32_t feed, const float* const* input, const float* const* sidechain,
                    const float* const* output, int32_t length, int32_t channels) noexcept;
    void UpdateProcessingLocked(bool reconfigure);
    void PreparePrefilter();
    // Runs a set-up that SetupWhenShown kept back; a failed one leaves the analysis off.
    void RunPendingSetup() noexcept;

    // The rate of a set-up kept back by SetupWhenShown; 0 when none waits. Written under
    // ExternalLock; read without it to skip the lock when nothing waits.
    std::atomic<double> pendingRate{0.0};

    YSmoothingBank Smoothing;
    std::unique_ptr<YSpectrumAnalyzerDisplay> display;
    std::atomic<int64_t> droppedBlocks{0};
};

// The stored names of the channel modes and the window types.
extern const YNameIndex<4> AnalyzerChannelModeIndex;
extern const YNameIndex<9> WindowTypeIndex;
// The sonogram's default colour map.
extern const uint32_t SonogramDefaultColors[5];

// Stores or loads a comparison curve of 1,024 points as the element's value: 4,096 bytes of
// little-endian floats; a value of another length of at least 4 bytes is stretched to fit, a
// shorter one leaves the curve as it is.
void StoreComparisonCurve(float* curve, YStoreContext& context);
// Brings count loaded values to the 1,024 points of the curve by linear interpolation; values
// holds max(count, 1024) floats and may be the curve itself.
void StretchComparisonCurve(float* values, int32_t count, float* curve);

} // namespace corvale
