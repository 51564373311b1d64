/*
 * Spreads the voice calls of a host over its processors and looks up module kinds by stored names.
 * A voice call first checks the record against the layout generation, then walks processors and
 * sub-records by the same index, holding one processor's locks at a time. StartVoice decides the
 * active flag of each sub-record it reaches, and the later operations go only to sub-records where
 * it is set, so a voice has to be started before they have any effect. The lookups try the
 * registered kinds first and fall back on the aliases.
 */
#include "plugin/modular/YAudioPluginProcessorHost.h"

#include "platform/BlockCode.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The shared holds of one processor's plug-in for a voice operation, on the audio thread: its
// processing lock, then its parameter lock, each only tried (a processor whose locks are busy sits
// the operation out); released in reverse order.
class YProcessorVoiceHold
{
public:
    // The parameter lock is tried only once the processing lock is held. If it fails, the
    // processing lock stays held until destruction while IsHeld answers false, so callers must ask
    // IsHeld before they touch the plug-in.
    explicit YProcessorVoiceHold(YAudioPlugin& plugin) : plugin(plugin)
    {
        processingHeld = plugin.GetProcessingLock().Lock(false, false, false);
        if (processingHeld)
            parameterHeld = plugin.GetParameterLock().Lock(false, false, false);
    }
    ~YProcessorVoiceHold()
    {
        if (parameterHeld)
            plugin.GetParameterLock().Unlock(false);
        if (processingHeld)
            plugin.GetProcessingLock().Unlock(false);
    }
    YProcessorVoiceHold(const YProcessorVoiceHold&) = delete;
    YProcessorVoiceHold& operator=(const YProcessorVoiceHold&) = delete;

    bool IsHeld() const noexcept { return processingHeld && parameterHeld; }

private:
    YAudioPlugin& plugin;
    bool processingHeld = false;
    bool parameterHeld = false;
};

// The voice as a record of this host's layout, or null when it is of another kind or stale.
YCompositeVoiceRecord* CurrentRecord(YVoiceRecord& voice, int32_t generation) noexcept
{
    // The cast catches a record of another type and the generation one built for an earlier
    // layout; both come out as null, so callers need a single test.
    auto* composite = dynamic_cast<YCompositeVoiceRecord*>(&voice);
    return composite != nullptr && composite->generation == generation ? composite : nullptr;
}

} // namespace

YAudioPluginProcessorHost::YAudioPluginProcessorHost(const YPluginCreateInfo& record) : YAudioPluginWithFX(record)
{
}

YAudioPluginProcessorHost::~YAudioPluginProcessorHost()
{
    // The processors point at their kinds: they go before the registry.
    ClearParameters();
    DeleteSlots();
    moduleTypes.DeleteAll();
}

// --- Voices ---------------------------------------------------------------------------------------------

bool YAudioPluginProcessorHost::StartVoice(const YMIDIEvent& note, YVoiceRecord& voice)
{
    YCompositeVoiceRecord* composite = CurrentRecord(voice, GetLayoutGeneration());
    if (composite == nullptr)
        return false;
    // The smaller count keeps the index valid for both the processors and the record's
    // sub-records.
    const int32_t count = std::min(GetProcessorCount(), composite->count);
    for (int32_t i = 0; i < count; ++i)
    {
        YAudioPlugin& plugin = *GetProcessor(i)->GetPlugin();
        YProcessorVoiceHold hold(plugin);
        // Processors already passed keep the voice they have started: with three processors and
        // the second one busy, the first is playing and the third has not been asked.
        if (!hold.IsHeld())
            return false;
        // A processor set aside plays no voice.
        if (plugin.IsSetAside())
        {
            composite->GetSubRecord(i)->active = 0;
            continue;
        }
        YVoiceRecord& sub = *composite->GetSubRecord(i);
        if (AcceptsNote(i, note, voice))
        {
            // Set before the call, so that the plug-in finds its sub-record active while it
            // starts, and taken back if it refuses. A refusal by one plug-in does not change the
            // answer for the whole voice.
            sub.active = 1;
            if (!plugin.StartVoice(note, sub))
                sub.active = 0;
        }
        else
        {
            sub.active = 0;
        }
    }
    return true;
}

// The hold lasts for one turn of the loop, so each processor is released before the next is tried.
// Unlike in StartVoice, a busy processor does not stop the walk: it misses this operation and the
// ones after it still get theirs.
template <typename Operation>
void YAudioPluginProcessorHost::ForwardVoiceOperation(YVoiceRecord& voice, Operation&& operation)
{
    YCompositeVoiceRecord* composite = CurrentRecord(voice, GetLayoutGeneration());
    if (composite == nullptr)
        return;
    const int32_t count = std::min(GetProcessorCount(), composite->count);
    for (int32_t i = 0; i < count; ++i)
    {
        YAudioPlugin& plugin = *GetProcessor(i)->GetPlugin();
        YProcessorVoiceHold hold(plugin);
        if (!hold.IsHeld() || plugin.IsSetAside())
            continue;
        YVoiceRecord& sub = *composite->GetSubRecord(i);
        if (sub.active != 0)
            operation(plugin, sub);
    }
}

// The four operations differ only in the call they make on the plug-in; the stale check, the
// locking and the active test are shared in ForwardVoiceOperation.
void YAudioPluginProcessorHost::VoiceOperation1(intptr_t argument, YVoiceRecord& voice)
{
    ForwardVoiceOperation(voice, [argument](YAudioPlugin& plugin, YVoiceRecord& sub) { plugin.VoiceOperation1(argument, sub); });
}

void YAudioPluginProcessorHost::VoiceOperation2(intptr_t argument, YVoiceRecord& voice)
{
    ForwardVoiceOperation(voice, [argument](YAudioPlugin& plugin, YVoiceRecord& sub) { plugin.VoiceOperation2(argument, sub); });
}

void YAudioPluginProcessorHost::VoiceOperation3(intptr_t argument, YVoiceRecord& voice)
{
    ForwardVoiceOperation(voice, [argument](YAudioPlugin& plugin, YVoiceRecord& sub) { plugin.VoiceOperation3(argument, sub); });
}

void YAudioPluginProcessorHost::VoiceOperation4(intptr_t argument, YVoiceRecord& voice)
{
    ForwardVoiceOperation(voice, [argument](YAudioPlugin& plugin, YVoiceRecord& sub) { plugin.VoiceOperation4(argument, sub); });
}

CORVALE_BLOCK_CODE void YAudioPluginProcessorHost::RunDeferredSetup()
{
    // A deferred set-up of its own may change what moves in the block (its modulators, its
    // multiparameters): only one that ran asks the modulation state again, which the block
    // computed before its first sub-block.
    const uint64_t ranAt = deferredSetupBlock;
    YAudioPlugin::RunDeferredSetup();
    if (deferredSetupBlock != ranAt)
        UpdateModulationState();
    const int32_t count = GetProcessorCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // One set aside is the worker's.
        YAudioPlugin& plugin = *GetProcessor(i)->GetPlugin();
        if (!plugin.IsSetAside())
            plugin.RunDeferredSetup();
    }
}

void YAudioPluginProcessorHost::TouchProcessingState(int32_t samples) const noexcept
{
    YAudioPluginWithFX::TouchProcessingState(samples);
    const int32_t count = GetProcessorCount();
    // A slot without a plug-in is passed over, but one set aside is still touched, unlike in the
    // voice operations.
    for (int32_t i = 0; i < count; ++i)
        if (const YAudioPlugin* plugin = GetProcessor(i)->GetPlugin())
            plugin->TouchProcessingState(samples);
}

void YAudioPluginProcessorHost::PrefetchPluginObject() const noexcept
{
    YAudioPluginWithFX::PrefetchPluginObject();
    const int32_t count = GetProcessorCount();
    for (int32_t i = 0; i < count; ++i)
        if (const YAudioPlugin* plugin = GetProcessor(i)->GetPlugin())
            plugin->PrefetchPluginObject();
}

// --- Module registry ------------------------------------------------------------------------------------

YModuleType* YAudioPluginProcessorHost::FindModuleType(const YString& text) const noexcept
{
    // Names are tried over the whole registry before ids and captions, so a later kind's name
    // beats an earlier kind's id: if the first kind has the id "Echo" and the second the name
    // "Echo", the second is found.
    for (YModuleType* type : moduleTypes)
    {
        if (CompareNoCase(type->name, text) == 0)
            return type;
    }
    for (YModuleType* type : moduleTypes)
    {
        if (CompareNoCase(type->id, text) == 0 || CompareNoCase(type->caption, text) == 0)
            return type;
    }
    return nullptr;
}

YModuleType* YAudioPluginProcessorHost::FindModuleTypeWithAliases(const YString& text) const
{
    // A registered kind goes before an alias of the same text.
    if (YModuleType* type = FindModuleType(text))
        return type;
    YString current = text;
    // The step limit ends a circle of aliases that never returns to the starting text, such as A
    // to B, B to C and C to B; with four kinds it gives up after four steps. With no kinds
    // registered no alias is followed.
    for (int32_t step = 0; step < moduleTypes.Count(); ++step)
    {
        const YString* mapped = aliases.Find(current);
        if (mapped == nullptr)
            return nullptr;
        current = *mapped;
        if (CompareNoCase(current, text) == 0)
            return nullptr;
        if (YModuleType* type = FindModuleType(current))
            return type;
    }
    return nullptr;
}

void YAudioPluginProcessorHost::AppendMessage(const YString& text, const YString& caption)
{
    YPluginSharedRecord& shared = GetSharedRecord();
    // The caption depends on whether a message exists, so this is tested before the text is added.
    // Adding "A" and then "B" gives both with an empty line between; an empty first text leaves
    // the message empty, so the next call sets the caption again.
    if (!shared.loadMessage.IsEmpty())
        shared.loadMessage += "\n\n";
    else
        shared.loadMessageCaption = caption;
    shared.loadMessage += text;
}

} // namespace corvale
