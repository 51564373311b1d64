#pragma once

#include "eq/YGraphAreas.h"

#include "core/threads/YLockable.h"
#include "dsp/filters/YBiquadCascade.h"
#include "dsp/YBiquadSection.h"
#include "eq/YIntegratedEqualizer.h"
#include "io/xml/YXMLNode.h"
#include "module/YEvent.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YParameterOwner;
class YStoreContext;

// One channel's history of the side chain's filters. The equalizer state is made on the set-up
// path (YSideChain::PrepareState) and moves with its channel record.
struct YSideChainState
{
    YBiquadState lowPass;
    YBiquadState highPass;
    std::unique_ptr<YEqualizerChannelState> equalizer;
    YBiquadState weighting[4];
    YBiquadState kWeighting[2];
    // In the network's order: chain B section 1, chain A section 1, chain B section 2 ...
    YBiquadState allpass[8];
};

// The filter block that shapes a dynamics processor's key before level detection: band-limiting
// high-pass and low-pass, a psychoacoustic weighting, the BS.1770 K-weighting pre-filter, a
// six-band equalizer, a three-phase rectifier over two all-pass chains and a final gain. Embedded
// in YDynamicsProcessor; configured on the owner's set-up path, Process runs on the audio thread
// under the owner's serialisation and neither allocates nor blocks.
class YSideChain : public YEventSubscriber
{
public:
    static constexpr int32_t kWeightingSections = 4;
    static constexpr int32_t kKWeightingSections = 2;
    static constexpr int32_t kAllpassSections = 8;
    static constexpr int32_t kEqualizerBands = 6;
    // Band-limiting filters at these corners count as off.
    static constexpr double kDefaultMinimumFrequency = 20.0;
    static constexpr double kDefaultMaximumFrequency = 20000.0;

    YSideChain();
    ~YSideChain() override;

    // The settings back to their defaults.
    void Reset() noexcept;
    // Defaults, the owner of the band parameters, the equalizer's six plain band parameters
    // (groups "EQ 1" to "EQ 6"; an owner that wants them in its table sets the set's Tag and
    // Automatable before and registers the set after) and its bands laid out; the rate returns to
    // 0 until SetSampleRate. Set-up path.
    void Init(YParameterOwner* bandParameterOwner);
    // Designs every filter for the rate; below 1 Hz only the rate is kept. The equalizer's
    // section records are made here once the equalizer is on (none while it has always been
    // off). Set-up path.
    void SetSampleRate(double rate);
    // Designs only the band-limiting pair from the current settings.
    void SetupListenFilters(double rate);
    // Makes a channel's equalizer state (silent) or grows it to every section the equalizer can
    // build, so that Process never allocates; none while the equalizer is off. Set-up path.
    void PrepareState(YSideChainState& state);
    // Silences one channel's filters, the equalizer's included; its storage is kept.
    void ResetState(YSideChainState& state) noexcept;
    // Silences every filter but the equalizer's (a silent gap does not reset its bands).
    void ResetFilterStates(YSideChainState& state) noexcept;
    // Rebuilds the equalizer's band sections (it only tries the owner's lock).
    void UpdateEq() noexcept;
    // Whether any stage changes the key.
    bool IsActive() const noexcept;
    // Filters one channel's key block from source into destination (which may be the source).
    // Three-phase rectifying runs only when allowed (the owner forbids it while listening). A
    // channel without a prepared equalizer state passes the equalizer stage unchanged. Audio
    // thread.
    void Process(YSideChainState& state, const float* source, float* destination, int32_t count,
                 bool allowThreePhase) noexcept;
    // Stores or loads the settings; the band-limiting range keys only with withRange.
    void Store(YStoreContext& context, bool withRange);

    // The lock the equalizer's rebuild tries; the owner's processing lock or null.
    void SetLock(YLockable* lock) noexcept { equalizer.processLock = lock; }

    double GetSampleRate() const noexcept { return sampleRate; }
    YParameterOwner* GetOwner() const noexcept { return owner; }
    bool IsLowPassActive() const noexcept { return lowPassActive; }
    bool IsHighPassActive() const noexcept { return highPassActive; }
    const YBiquadCascade<kWeightingSections>& GetWeighting() const noexcept { return weighting; }
    const YBiquadCascade<kKWeightingSections>& GetKWeighting() const noexcept { return kWeighting; }

    // Settings.
    bool enabled = false;
    double minimumFrequency = kDefaultMinimumFrequency;
    double maximumFrequency = kDefaultMaximumFrequency;
    double resonance = 0.7071067811865476;
    double maximumQ = 0.5;
    double gain = 1.0;
    bool psychoacousticPrefiltering = false;
    bool bs1770Prefiltering = false;
    bool threePhaseFiltering = false;
    bool equalizerEnabled = false;

    // The side chain's equalizer (plain configuration, serial bands) and the log10 frequency and
    // type index of its high-pass and low-pass (types: 0 off, 1 first order, 2 .. 11 orders 2 ..
    // 20; the defaults leave both off).
    YIntegratedEqualizer equalizer;
    double highPassFrequency = 1.3010299956639813;
    int32_t highPassType = 2;
    double lowPassFrequency = 4.301029995663981;
    int32_t lowPassType = 2;

private:
    void StoreEq(YStoreContext& context);
    void ProcessEqBands(YSideChainState& state, const float* source, float* destination, int32_t count) noexcept;
    void ProcessThreePhase(YSideChainState& state, const float* source, float* destination, int32_t count) noexcept;

    YParameterOwner* owner = nullptr;
    double sampleRate = 0.0;
    YBiquadSection lowPass;
    YBiquadSection highPass;
    bool lowPassActive = false;
    bool highPassActive = false;
    YBiquadCascade<kWeightingSections> weighting;
    YBiquadCascade<kKWeightingSections> kWeighting;
    YBiquadSection allpass[kAllpassSections];
    // The frequency areas of the stored equalizer ("Areas").
    YGraphAreas areas;
};

} // namespace corvale
