#pragma once

#include "dsp/YMeterItem.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YLockable;
class YStoreContext;
class YXMLNode;

// The meters of a modulator's follower or envelope: the parts its three meter items register, the
// channel layout and time step they are fed with, the display settings the modulator stores
// ("Meters2") and the flags that say whether anybody looks. The editor's meters page marks them
// active and shows them; until then they want no data, and their stored settings are kept as
// loaded and stored back unchanged. Set-up, Reset, Update and Store run on the set-up or GUI
// thread; the activity tests and the getters run on the audio thread and read atomics.
class YLFOMeters : public YMeterHost
{
public:
    static constexpr int32_t kMaxShownChannels = 8;
    static constexpr double kDefaultSecondsPerPixel = 0.005;
    static constexpr int32_t kGuideCount = 4;

    YLFOMeters();
    ~YLFOMeters() override;

    // Shows at most kMaxShownChannels channels; the time step follows "SecondsPerPixel" at the
    // rate; with a rate of at least 1 every data object is set up for the shown channels and rate.
    void Setup(int32_t channels, double rate);
    // Under the lock: every data object's values and histories return to their floor.
    void Reset();
    // While anybody looks: every time-graph entry takes its data object's newest history.
    void Update();
    // The display settings in the context's element; while inactive the element is kept as loaded
    // and stored back unchanged.
    void Store(YStoreContext& context);

    // --- YMeterHost (audio thread) ---
    int32_t GetSamplesPerStep() const noexcept override { return samplesPerStep.load(std::memory_order_relaxed); }
    int32_t GetMaximumChannels() const noexcept override { return shownChannels.load(std::memory_order_relaxed); }
    double GetDecibelRange() const noexcept override { return kDecibelRange; }
    bool TakesHistoryPosition() const noexcept override { return timeGraphStatic.load(std::memory_order_relaxed); }
    void SetHistoryPosition(int32_t position) noexcept override { sweepPosition.store(position, std::memory_order_relaxed); }
    // Looking and the view's source on.
    bool IsActive(const YMeterSource* view) const noexcept override;
    // Looking and hidden graphs processed, or the entry on and visible.
    bool NeedsData(const YMeterSource* curve) const noexcept override;

    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetSweepPosition() const noexcept { return sweepPosition.load(std::memory_order_relaxed); }
    bool HasPendingSettings() const noexcept { return pendingSettings; }

    // Guards resets against a running block (the plug-in's processing lock); null locks nothing.
    YLockable* lock = nullptr;
    // How many time steps a graph shows; the display sets it.
    int32_t historyLength = 0;

    // Stored settings.
    std::atomic<bool> enabled{true};
    double secondsPerPixel = kDefaultSecondsPerPixel;
    std::atomic<bool> timeGraphStatic{true};
    std::atomic<bool> processHiddenGraphs{false};
    double guides[kGuideCount] = {1.0, 1.0, 1.0, 1.0};

    // Set by the editor: the displays exist, are paused, are shown.
    std::atomic<bool> active{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> shown{true};

private:
    static constexpr double kDecibelRange = 80.0;

    bool Looking() const noexcept;

    std::atomic<int32_t> shownChannels{2};
    double sampleRate = 0.0;
    std::atomic<int32_t> samplesPerStep{1};
    std::atomic<int32_t> sweepPosition{0};
    // The element loaded while inactive, stored back as it is.
    std::unique_ptr<YXMLNode, void (*)(YXMLNode*)> held;
    bool pendingSettings = false;
};

} // namespace corvale
