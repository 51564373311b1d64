#pragma once

#include "core/containers/YArray.h"
#include "core/maps/YStringMap.h"
#include "plugin/modular/YAudioPluginWithFX.h"
#include "plugin/modular/YModuleType.h"
#include "plugin/midi/YVoiceRecord.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The processor host layer: an effect-chain plug-in whose slots are processors. It keeps the
// registry of module kinds (the kinds in registration order, the alias map from earlier module
// names to current ids and the equivalence map used when settings of another plug-in are
// converted), finds a kind by a stored name, enumerates the processors, forwards the per-voice
// operations to every processor under that processor's locks, and gathers the messages of a load.
// The registry is filled by the constructor of the modular plug-in and not changed afterwards.
// Voice operations never wait for a busy processor: a processor whose processing lock is held
// elsewhere is skipped.
class YAudioPluginProcessorHost : public YAudioPluginWithFX
{
public:
    explicit YAudioPluginProcessorHost(const YPluginCreateInfo& record);
    // Deletes the registry's records; the processors go with the effect-chain layer.
    ~YAudioPluginProcessorHost() override;

    // --- Voices ---------------------------------------------------------------------------------
    // Starts the voice in every processor that accepts the note, each under its processing lock
    // (tried, never waited for) and its parameter lock; answers false for a stale voice or as soon
    // as a processor is busy (the processors after it are left untouched), true otherwise.
    bool StartVoice(const YMIDIEvent& note, YVoiceRecord& voice) override;
    // Pass the operation to every processor playing the voice; busy processors are skipped and a
    // stale voice reaches none.
    void VoiceOperation1(intptr_t argument, YVoiceRecord& voice) override;
    void VoiceOperation2(intptr_t argument, YVoiceRecord& voice) override;
    void VoiceOperation3(intptr_t argument, YVoiceRecord& voice) override;
    void VoiceOperation4(intptr_t argument, YVoiceRecord& voice) override;
    // The own deferred set-up, the block limits, then every processor's.
    void RunDeferredSetup() override;
    // The host's own, then every routed processor's.
    void TouchProcessingState(int32_t samples) const noexcept override;
    void PrefetchPluginObject() const noexcept override;

    // --- Processors -------------------------------------------------------------------------------
    virtual int32_t GetProcessorCount() const { return GetSlotCount(); }
    // No range check: callers stay below the count.
    virtual YSubPluginSlot* GetProcessor(int32_t index) const { return GetSlot(index); }
    // Whether the processor of the index takes the note of a starting voice; all do here.
    virtual bool AcceptsNote(int32_t processorIndex, const YMIDIEvent& note, YVoiceRecord& voice)
    {
        (void)processorIndex;
        (void)note;
        (void)voice;
        return true;
    }

    // The layout generation that voice records are stamped with; a routing rebuild advances it.
    int32_t GetLayoutGeneration() const noexcept { return layoutGeneration.load(std::memory_order_acquire); }
    int32_t AdvanceLayoutGeneration() noexcept { return layoutGeneration.fetch_add(1, std::memory_order_acq_rel) + 1; }

    // --- Module registry ----------------------------------------------------------------------------
    // The kind whose name equals the text, else the first whose id or caption does (compared
    // without regard to case and accents); null when none does.
    YModuleType* FindModuleType(const YString& text) const noexcept;
    // The same, then following the alias map from earlier module names (at most as many steps as
    // there are kinds; a chain that comes back to the text ends in null).
    YModuleType* FindModuleTypeWithAliases(const YString& text) const;
    // Appends a kind the host takes over.
    void AddModuleType(YModuleType* type) { moduleTypes.Add(type); }
    int32_t GetModuleTypeCount() const noexcept { return moduleTypes.Count(); }
    YModuleType* GetModuleType(int32_t index) const noexcept { return moduleTypes[index]; }
    YStringMap& GetAliasMap() noexcept { return aliases; }
    const YStringMap& GetAliasMap() const noexcept { return aliases; }
    YStringMap& GetEquivalenceMap() noexcept { return equivalences; }
    const YStringMap& GetEquivalenceMap() const noexcept { return equivalences; }

    // Adds a text to the message a load gathers: after an empty line when there is one already,
    // else under the caption given (the first message's caption stays).
    void AppendMessage(const YString& text, const YString& caption);

protected:
    YObjectArray<YModuleType> moduleTypes;
    YStringMap aliases;
    YStringMap equivalences;
    std::atomic<int32_t> layoutGeneration{0};

private:
    template <typename Operation>
    void ForwardVoiceOperation(YVoiceRecord& voice, Operation&& operation);
};

} // namespace corvale
