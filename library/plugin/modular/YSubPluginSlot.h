#pragma once

#include "core/strings/YString.h"
#include "module/YEvent.h"
#include "plugin/modular/YModuleType.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YAudioPluginWithFX;
class YStoreContext;

// One sub-plug-in slot of an effect-chain host (YAudioPluginWithFX): the effect plug-in it owns
// (a complete plug-in built by a module factory and attached to the host as a child), the ids of
// its module kind and of this instance (the instance id prefixes the effect's parameters in the
// host's table), the mark that the effect reported a change, an on/off switch and six meters of
// the audio around the effect. The processors of the modular host are slots.
// Built, stored and deleted on the GUI or loading thread; the meter feeds run on the audio thread
// and allocate nothing.
class YSubPluginSlot : public YEventSubscriber
{
public:
    YSubPluginSlot();
    // Deletes the effect (shut down first).
    ~YSubPluginSlot() override;
    YSubPluginSlot(const YSubPluginSlot&) = delete;
    YSubPluginSlot& operator=(const YSubPluginSlot&) = delete;

    // Builds the slot for the host: records the ids and name, builds the effect with the kind's
    // factory from the host's creation record (replacing an effect the slot already holds),
    // attaches it to the host, appends the slot to the host's list when asked, sets the meters up
    // (not for a passive host) and subscribes to the effect's change notice. A kind without a
    // factory raises YException "Module not found: " with the kind's name, leaving the slot as
    // it was.
    void Initialize(YAudioPluginWithFX& host, const YModuleType& type, const YString& instanceId, bool append);
    // The same with a factory of the caller's (no module flag is set).
    void Initialize(YAudioPluginWithFX& host, const YString& kindId, const YString& instanceId,
                    const YString& kindName, YModuleFactory factory, bool append);

    // Gives the effect the host's channels, rate, block size and offline flag and runs its set-up.
    virtual void Setup();
    // Whether the effect's last set-up waits for the slot's switch (YAudioPlugin::HoldSetupWhileOff):
    // until it runs, the effect holds no set-up storage and nothing runs its blocks or deferred
    // set-up. Changed under the host's locks.
    bool IsSetupDeferred() const noexcept;
    // Enters the meters in the host's table under the prefix (only for a host that is not passive
    // and has its meters switch on): input and output levels in linear and dB form, then the
    // gain-reduction meter for an effect with gain-reduction data and the detector meter for one
    // with level data.
    virtual void RegisterMeters(YAudioPluginWithFX& host, const YString& prefix);
    // Whether the effect takes part in sleeping and waking: not when it is passive.
    virtual bool IsActive() const;
    // The effect reported a change (its Notification event, which a plug-in fires when its
    // displayed name changes): marks the name changed and repaints the host's editor.
    virtual void OnPluginChanged();

    // Stores or loads "Renamed" and the effect's whole state below "PluginSettings" (the child is
    // left out when the effect stores nothing). The slot's further settings belong to its owner.
    void Store(YStoreContext& context);

    // Feed the input meters before and the output meters after the effect runs a block: the
    // largest absolute sample over the channels, as its square root and in dB. Missing buffers
    // (or a missing first channel) and a host without meters feed nothing. Audio thread.
    void MeasureInput(const float* const* buffers, int32_t n, int32_t channels) noexcept;
    void MeasureOutput(const float* const* buffers, int32_t n, int32_t channels) noexcept;
    // While no view shows the meters the chain does not measure; it counts the samples here, and
    // the first measured block lets the input and output meters fall over them as over silence.
    void SkipMeters(int32_t n) noexcept
    {
        skippedMeterSamples = std::min(skippedMeterSamples + std::max(n, 0), kMaxSkippedMeterSamples);
    }
    // The reports an effect passes up: the smallest gain (1 when there is none) into the
    // gain-reduction meter, the largest absolute level into the detector meter. Audio thread.
    void FeedGainReduction(const float* const* gains, int32_t n, int32_t channels) noexcept;
    void FeedDetectorLevel(const float* const* levels, int32_t n, int32_t channels) noexcept;

    // Whether the parameter is one of the slot's six meters.
    bool IsMeter(const YParameter& parameter) const noexcept
    {
        for (const YNumberParameter* meter :
             {&inputLevel, &outputLevel, &detectorLevel, &inputDecibels, &outputDecibels, &gainReduction})
        {
            if (&parameter == meter)
                return true;
        }
        return false;
    }

    YAudioPluginWithFX* GetHost() const noexcept { return host; }
    YAudioPlugin* GetPlugin() const noexcept { return effect.get(); }
    const YString& GetKindId() const noexcept { return kindId; }
    const YString& GetInstanceId() const noexcept { return instanceId; }
    // A new instance id (a loaded processor whose stored id another one already has).
    void SetInstanceId(const YString& id) { instanceId = id; }
    const YString& GetKindName() const noexcept { return kindName; }

    // Meter ranges in dB.
    static constexpr double kMeterFloorDecibels = -80.0;
    static constexpr double kGainReductionFloorDecibels = -40.0;

    bool nameChanged = false;
    // The slot's on/off switch; its owner names and stores it.
    YToggleParameter enabled;
    YNumberParameter inputLevel;
    YNumberParameter outputLevel;
    YNumberParameter detectorLevel;
    YNumberParameter inputDecibels;
    YNumberParameter outputDecibels;
    YNumberParameter gainReduction;

protected:
    template <typename Create>
    void InitializeWith(YAudioPluginWithFX& host, const YString& kindId, const YString& instanceId,
                        const YString& kindName, Create&& create, bool append);
    void FeedLevelMeters(YNumberParameter& linear, YNumberParameter& decibels, const float* const* buffers, int32_t n,
                         int32_t channels) noexcept;
    void CatchUpSkippedMeters() noexcept;
    // Tells the host that a meter of the slot moved, so that its meters resting on them step
    // again (YAudioPlugin::NoteMetersFed). Audio thread.
    void NoteFed() noexcept;

    YAudioPluginWithFX* host = nullptr;
    std::unique_ptr<YAudioPlugin> effect;
    YString kindId;
    YString instanceId;
    YString kindName;
    // Samples the chain did not measure (SkipMeters), at most kMaxSkippedMeterSamples.
    int32_t skippedMeterSamples = 0;
    static constexpr int32_t kMaxSkippedMeterSamples = 1 << 28;
};

} // namespace corvale
