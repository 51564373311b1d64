#pragma once

#include "dsp/spectral/YFFTSpectrum.h"
#include "dsp/meters/YMeterItem.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YLockable;
class YStoreContext;
class YXMLNode;

// What a meters object asks of the editor side that shows it: the level-bar panel, the time-graph
// editor, the mode control and the pages. The GUI implements it and attaches itself to the meters
// (YMeters::displays); without it the meters run with no display at all. GUI thread only.
class YMeterDisplays
{
public:
    virtual ~YMeterDisplays() = default;
    // Repaints the level-bar panel and the time-graph editor.
    virtual void RepaintDisplays() = 0;
    // The mode control has a positive laid-out size and is shown.
    virtual bool IsModeControlShown() = 0;
    // Every level-bar view takes its source's newest values.
    virtual void UpdateViews() = 0;
    // Every time-graph curve's item takes the curve's newest values.
    virtual void AdvanceCurves() = 0;
    // The pages, the enable-dependent controls and the time-graph controls follow the settings.
    virtual void UpdateControls() = 0;
    // The time graph's axes, the views' layouts and the curves' styles follow the settings.
    virtual void SetupDisplays() = 0;
};

// The meters of a processing section: the parts its meter items register (data objects, level-bar
// views and time-graph curves, owned here), the channel layout and time step they are fed with,
// the display settings the owner stores and the flags that say whether anybody looks. The
// editor's meters page attaches its displays, marks the meters active and shows them; until then
// they want no data, and their stored settings are kept as loaded and stored back unchanged.
// Set-up, Reset, Update, SetupGUI and Store run on the set-up or GUI thread; the activity tests
// and the getters run on the audio thread and read atomics only.
class YMeters : public YMeterHost
{
public:
    static constexpr int32_t kMaxShownChannels = 8;
    static constexpr double kDefaultSecondsPerPixel = 0.005;
    static constexpr int32_t kGuideCount = 4;

    // Level-bar options (levelOptions bits).
    static constexpr uint8_t kHorizontalBars = 0x01;
    static constexpr uint8_t kContentButton = 0x02;
    static constexpr uint8_t kChannelButtons = 0x04;
    static constexpr uint8_t kTextForm = 0x08;

    // decibelRange: the range of the owner's gain displays.
    explicit YMeters(double decibelRange);
    ~YMeters() override;

    // Shows at most kMaxShownChannels channels (the first shown channel held inside the rest),
    // then SetSampleRate.
    void Setup(int32_t channels, double rate);
    // The time step follows "SecondsPerPixel" at the rate; with a rate of at least 1 every data
    // object is set up for the shown channels and rate, at once while the meters are active and
    // else when Activate first marks them so (inactive meters want no data, so that their
    // objects' buffers are made only for meters someone looks at). The displays repaint.
    void SetSampleRate(double rate);
    // Under the lock: every data object's values and histories return to their floor; the
    // displays repaint.
    void Reset();
    // While anybody looks: the curves advance (time-graph mode or no mode control), the views
    // take their values (level mode or no mode control), the displays repaint.
    void Update();
    // The displays follow the settings; the time step is recomputed.
    void SetupGUI();
    // With period detection offered and an analyser there: its detection settings and, at a rate
    // of at least 1, the frame size nearest to 4096 samples at 48 kHz (a power of two; the
    // smaller on a tie), rebuilt when it changed, and its history cleared. Set-up path (the
    // owner keeps blocks out); allocates when the size changes.
    void SetupAnalyzer();
    // The analyser's frame size at the rate: of the power of two at or above rate x 4096 / 48000
    // (rounded) and half of it, the one nearer (the smaller on a tie).
    static int32_t GetAnalyzerSize(double rate) noexcept;
    // Sets up the data objects a set-up left for the first look (under the lock, on the GUI
    // thread), marks the meters active (the displays exist) and applies settings loaded while
    // inactive.
    void Activate();
    // Marks the meters inactive (the displays go); their settings are kept as the held element,
    // so that storing without displays writes them unchanged.
    void Deactivate();
    // The display settings in the context's element; while inactive the element is kept as
    // loaded and stored back unchanged.
    void Store(YStoreContext& context);

    // --- YMeterHost (audio thread) ---
    int32_t GetSamplesPerStep() const noexcept override { return samplesPerStep.load(std::memory_order_relaxed); }
    int32_t GetMaximumChannels() const noexcept override { return shownChannels.load(std::memory_order_relaxed); }
    double GetDecibelRange() const noexcept override { return decibelRange; }
    bool TakesHistoryPosition() const noexcept override { return timeGraphStatic.load(std::memory_order_relaxed); }
    void SetHistoryPosition(int32_t position) noexcept override { sweepPosition.store(position, std::memory_order_relaxed); }
    // Looking, not in time-graph mode behind a mode control, and the view's source on.
    bool IsActive(const YMeterSource* view) const noexcept override;
    // Looking and hidden graphs processed, or (time-graph mode or no mode control) the curve on
    // and visible.
    bool NeedsData(const YMeterSource* curve) const noexcept override;

    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetFirstShownChannel() const noexcept { return firstShownChannel; }
    int32_t GetSweepPosition() const noexcept { return sweepPosition.load(std::memory_order_relaxed); }
    bool HasPendingSettings() const noexcept { return pendingSettings; }
    // The mode byte in use: 0 level bars, anything else the time graph.
    uint8_t GetMode() const noexcept { return mode->load(std::memory_order_relaxed); }
    void SetMode(uint8_t value) noexcept { mode->store(value, std::memory_order_relaxed); }
    // Points the mode at a byte the owner shares (null: the meters' own).
    void ShareMode(std::atomic<uint8_t>* shared) noexcept { mode = shared != nullptr ? shared : &ownMode; }
    // Anybody looks: active, not paused, enabled, and shown or kept running.
    bool IsLooking() const noexcept;

    // Guards resets and the sweep hand-over against a running block (the plug-in's processing
    // lock); null locks nothing.
    YLockable* lock = nullptr;
    // The editor side, or none.
    YMeterDisplays* displays = nullptr;
    // How many time steps a graph shows; the display sets it.
    int32_t historyLength = 0;
    int32_t maximumShownChannels = kMaxShownChannels;

    // Stored settings.
    std::atomic<bool> enabled{true};
    double secondsPerPixel = kDefaultSecondsPerPixel;
    bool detectSecondsPerPixel = false;
    int32_t tempoSyncValue = 0;
    std::atomic<bool> timeGraphStatic{true};
    std::atomic<bool> processHiddenGraphs{false};
    double guides[kGuideCount] = {1.0, 1.0, 1.0, 1.0};

    // The spectrum analyser of the period detection ("DetectSecondsPerPixel"), for owners that
    // offer it; SetupAnalyzer sets it up.
    std::unique_ptr<YFFTSpectrumAnalyzer> analyzer;
    static constexpr double kAnalyzerMinimumPower = 0.001;
    static constexpr double kAnalyzerLowestFrequency = 20.0;
    static constexpr double kAnalyzerAveragingSeconds = 0.001;
    static constexpr double kAnalyzerOverlap = 0.8;
    static constexpr double kAnalyzerSmoothness = 0.75;
    // Two values the meters carry for the parts that follow the host's tempo: a tempo in beats
    // per minute and a count.
    double tempo = 120.0;
    int32_t tempoCount = 30;

    // What the owner offers and stores.
    bool offersPeriodDetection = false;
    bool offersTempoSync = false;
    bool storesTimeGraphStatic = false;
    bool storesMode = true;

    // The level-bar views' options and layout values.
    uint8_t levelOptions = kContentButton;
    int32_t nameFontIndex = 1;
    int32_t valueFontIndex = 0;
    int32_t valueButtonWidth = 40;
    int32_t nameLabelWidth = 80;
    int32_t levelFloor = -40;

    // Set by the editor: the displays exist, are paused, are shown; a mode control exists; a
    // display object keeps the meters running while their page is hidden.
    std::atomic<bool> active{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> shown{true};
    std::atomic<bool> hasModeControl{false};
    std::atomic<bool> keptRunning{false};

    // A set-up left the data objects for Activate.
    bool HasPendingSourceSetup() const noexcept { return sourcesPending; }

private:
    void StoreChildren(YStoreContext& context);
    // Every data object set up for the shown channels and the rate.
    void SetupSources();

    double decibelRange;
    std::atomic<uint8_t> ownMode{0};
    std::atomic<uint8_t>* mode = &ownMode;
    std::atomic<int32_t> shownChannels{2};
    int32_t firstShownChannel = 0;
    double sampleRate = 0.0;
    std::atomic<int32_t> samplesPerStep{1};
    std::atomic<int32_t> sweepPosition{0};
    // The element loaded while inactive, stored back as it is.
    std::unique_ptr<YXMLNode, void (*)(YXMLNode*)> held;
    bool pendingSettings = false;
    bool sourcesPending = false;
};

} // namespace corvale
