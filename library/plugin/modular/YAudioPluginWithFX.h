#pragma once

#include "core/containers/YArray.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YSleepInputs.h"
#include "plugin/modular/YSubPluginSlot.h"

#include <cstdint>

namespace corvale
{

// The effect-chain layer of the plug-in class chain: a plug-in that owns a list of sub-plug-in
// slots, each holding a complete effect plug-in with its meters. The layer adds no processing of
// its own; it attaches, sets up and deletes the effects, forwards the plug-in's life-cycle,
// parameter and editor operations to every effect in a fixed order relative to its own base
// behaviour, combines the effects' answers (block size, sleep tail and consent, parameter
// ownership) and feeds each slot's meters. Subclasses decide the effects' processing order.
// The layer takes no lock of its own: set-up, parameter collection and storing run under the
// locks the plug-in base takes; the meter feeds run on the audio thread.
class YAudioPluginWithFX : public YAudioPlugin
{
public:
    // Option bits.
    enum : uint8_t
    {
        // The effects' parameters enter the host's table without their host-automation flag.
        kEffectParametersHidden = 0x01,
        // Attaching an effect also relays its set-up-change requests to the host.
        kRelayEffectSetupChanges = 0x02,
        // The meters are registered and fed (the product sets it).
        kMetersEnabled = 0x04,
    };

    explicit YAudioPluginWithFX(const YPluginCreateInfo& record);
    // Deletes every slot (each deletes its effect) before the plug-in itself goes.
    ~YAudioPluginWithFX() override;

    // --- Forwarded operations ---------------------------------------------------------------
    void Shutdown() override;
    void OnSettingsLoaded() override;
    void RefreshEditor() override;
    // The base set-up, then every effect gets its index and its set-up (an effect whose set-up
    // waits for its slot's switch only takes the channels, rate and block size), then EffectsSetUp.
    void Setup_Locked() override;
    // The base update, then every set-up effect's. Guarded.
    void ProcessUpdate() override;
    void ResetArpeggiator() override;
    // The host's own table, then per slot its meters and the effect's parameters under the slot's
    // instance id.
    void DefineParameterTable() override;
    bool ReleaseParameters() override;
    // A host releases its effects' tables too: it is never sure.
    bool ReleaseKeepsEveryBlock(bool& answer) const override
    {
        (void)answer;
        return false;
    }
    bool IsParameterControlled(const YParameter* parameter) const override;
    // The host, then every effect (one level).
    void CollectPlugins(YArray<YAudioPlugin*>& plugins) override;
    void CancelLatencyCheck() override;
    void WakeUp() override;
    // The base limit, lowered to the smallest configured maximum block size of the effects, at
    // least 1. Guarded.
    void UpdateMaxBlockSize() override;
    // The longest sleep tail of the active effects.
    int32_t GetSleepTail() const override;
    // No sleep while an active, switched-on effect that is not bypassed refuses it.
    bool MaySleep() const override;
    // The slots' meters hold: the chain feeds them only while it processes.
    bool HoldsWhileAsleep(const YParameter& parameter) const override;
    void BroadcastValue(int32_t value) override;
    int32_t SumValues(int32_t first, int32_t second) override;
    // Rebuilds every effect's parameter set, then the host's, each with its replacement log.
    void RebuildParametersQuietly() override;
    void Notify() override;
    // An effect's gain-reduction data: the smallest gain into its slot's gain-reduction meter.
    // Audio thread.
    void ForwardDisplayData(YAudioPlugin& source, const float* const* gains, int32_t n, int32_t channels) override;
    // An effect's level data: the largest level into its slot's detector meter. Audio thread.
    void ForwardLevelData(YAudioPlugin& source, const float* const* levels, int32_t n, int32_t channels) override;
    // Runs after the effects were set up; nothing here.
    virtual void EffectsSetUp() {}

    // --- Slots ----------------------------------------------------------------------------------
    // The first free instance id of the base text: the base, a space and the smallest number from
    // 1 that no slot's instance id uses (compared without regard to case and accents).
    YString MakeUniqueId(const YString& base) const;
    int32_t GetSlotCount() const noexcept { return slots.Count(); }
    YSubPluginSlot* GetSlot(int32_t index) const noexcept { return slots[index]; }
    // Appends a slot the host takes over (Initialize with append does this).
    void AppendSlot(YSubPluginSlot* slot)
    {
        slots.Add(slot);
        NoteSleepInputChanged();
    }
    // Deletes every slot and empties the list.
    void DeleteSlots() noexcept;

    bool IsPassive() const noexcept { return (options.pluginFlags & YPluginOptions::kInheritedPluginFlag) != 0; }
    bool AreMetersEnabled() const noexcept { return (fxOptions & kMetersEnabled) != 0; }
    // The creation record this plug-in was made from, for the effects' factories.
    YPluginCreateInfo GetCreationRecord() const;

    uint8_t fxOptions = kEffectParametersHidden | kRelayEffectSetupChanges;

protected:
    // The slot whose effect is the plug-in (by its index), or null.
    YSubPluginSlot* FindSlotOf(const YAudioPlugin& effect) const noexcept;

    YArray<YSubPluginSlot*> slots;
};

} // namespace corvale
