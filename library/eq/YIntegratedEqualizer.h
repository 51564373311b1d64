#pragma once

#include "core/YArray.h"
#include "core/YLockable.h"
#include "dsp/YBiquadCascade.h"
#include "dsp/YBiquadSection.h"
#include "eq/YBandParameterSet.h"
#include "eq/YEqualizerBand.h"
#include "module/YEvent.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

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

// The filter history one channel keeps for the plain configuration's block routine: one state per
// band section, then the high-pass and the low-pass cascade. Held by the block runner.
struct YEqualizerChannelState
{
    static constexpr int32_t kPassSections = 10;

    YArray<YBiquadState> sectionStates;
    YBiquadState highPassStates[kPassSections];
    YBiquadState lowPassStates[kPassSections];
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

protected:
    // Grows the section records to hold every section bandCount bands can build.
    void ReserveSections();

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
    explicit YIntegratedEqualizer(YEqualizerConfiguration equalizerConfiguration = YEqualizerConfiguration::Plain)
        : YEqualizerModel(equalizerConfiguration)
    {
    }

    // Rebuilds the pass filters and the band sections. Runs on the owner's audio thread or the
    // set-up path: it only tries processLock, and when that is busy it sets needsUpdate again and
    // the last build stays in use. Allocates nothing and throws nothing. Does nothing before a
    // Setup with a rate of at least 1 Hz.
    virtual void Process() noexcept;
    // Sizes the channel state for the section records and silences it. Set-up path.
    virtual void ResetChannelState(YEqualizerChannelState& state);
    // Nothing to bind in the plain configuration.
    virtual void PrepareChannelState(YEqualizerChannelState& state);

    // Plain configuration, audio thread: filters one channel's block in place through the sections
    // of the last Process that act on the channel (channel 0 the first, any other the second),
    // then the high-pass and low-pass cascades when enabled. The state comes from
    // ResetChannelState; allocates nothing.
    void FilterBlock(YEqualizerChannelState& state, int32_t channel, float* buffer, int32_t count) noexcept;

private:
    void AppendBandSections(YEqualizerBand& band, bool region) noexcept;
    YEqualizerSection* AppendSection(YEqualizerBand* band, int32_t kind, double gain, double frequency,
                                     double q) noexcept;
};

} // namespace corvale
