#include "plugin/modular/YAudioPluginModularProcessor.h"

#include "core/YErrorReporting.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginOptions.h"

#include <cstdlib>

namespace corvale
{

namespace
{

// The kind's name and the instance id: always written, read as text (a number or other variant
// converted), unchanged when absent.
void StoreName(YStoreContext& context, const char* key, YString& field)
{
    if (context.IsStoring())
    {
        context.node->SetAttribute(YHashedName(key), YVariant(field));
        return;
    }
    if (const YVariant* value = FindStoredValue(context.node, key))
        field = value->GetString();
}

} // namespace

YAudioPluginModular::Processor::Processor(YAudioPluginModular& host, const YModuleType& type,
                                          const YString& newInstanceId)
    : modularHost(&host), moduleType(&type)
{
    Initialize(host, type, newInstanceId, true);

    midiFilter.Attach(effect.get(), &host.noteMemory);
    routing.Reset(host.GetLaneCount(), type.inputCount, type.outputCount);
    midiFilter.midiInput = type.midiInput;

    enabled.Setup(nullptr, YString::Literal("Enabled"), YString::Literal("~"), YTinyString(), true, 0, 0);
    effect->HoldSetupWhileOff(&enabled);
    YAudioPluginModular* modular = &host;
    // Switching the processor on or off changes the routing: an offline block compiles it where
    // the switch lands, otherwise the GUI thread does unless a block did already.
    enabled.Applied.Subscribe(this, [modular, this](const YParameterEventPayload&) {
        modular->switchApplied.store(true, std::memory_order_release);
        TakeSetupStepAheadOfFirstBlock();
        // A processor switched on for the first time is set up on the worker at once, however
        // fast blocks come; offline the block sets it up where the switch lands.
        if (enabled.IsOn() && IsSetupDeferred() && !modular->GetTopPlugin().IsRenderingOffline())
            modular->AskAside(*this, kAsideSetUp);
    });
    enabled.ChangedLater.Subscribe(this, [modular](const YParameterEventPayload&) { modular->RebuildRouting(true); });

    if (type.inputCount == 0)
        effect->SetInputBusCount(0);
    // The plug-in's latency changes reach the host, which reports its own a little later.
    effect->SetupChangeRequested.Subscribe(this, [modular](const YPluginEventPayload& payload) {
        modular->SetupChangeRequested.ExecuteImmediately(payload);
    });
    effect->GetMIDIProcessor().eventFilter = &midiFilter;
    banks.Attach(effect.get(), &host);
}

YAudioPluginModular::Processor::~Processor()
{
    UnsubscribeAll();
    if (effect != nullptr)
        effect->GetMIDIProcessor().eventFilter = nullptr;
}

void YAudioPluginModular::Processor::RegisterMeters(YAudioPluginWithFX& owner, const YString& prefix)
{
    YSubPluginSlot::RegisterMeters(owner, prefix);
    owner.AddParameter(&enabled, prefix);
    owner.AddParameter(&banks.bankParameter, prefix);
}

void YAudioPluginModular::Processor::SetupIfSwitchedOn()
{
    if (enabled.IsOn() && IsSetupDeferred())
    {
        YSubPluginSlot::Setup();
        NoteSetUp();
    }
}

void YAudioPluginModular::Processor::SetupAheadOfSwitch()
{
    if (!IsSetupDeferred())
        return;
    SetupWhileSwitchedOff();
}

void YAudioPluginModular::Processor::SetupWhileSwitchedOff()
{
    modularHost->SetupChildPlugin(*effect, false);
    effect->SetupAheadOfSwitch();
    NoteSetUp();
}

void YAudioPluginModular::Processor::TakeSetupStepAheadOfFirstBlock() noexcept
{
    // Only a switch on that a block applied in real time (the next block swaps the routing in),
    // to a plug-in set up and not yet routed.
    YAudioPlugin& top = modularHost->GetTopPlugin();
    if (!enabled.IsOn() || routing.active.load(std::memory_order_relaxed) || IsSetupDeferred() ||
        !top.IsCallerInBlockLoop() || top.IsRenderingOffline() || effect == nullptr || effect->IsSetAside())
        return;
    GuardedCall("YAudioPluginModular::Processor::TakeSetupStepAheadOfFirstBlock",
                [&] { effect->RunDeferredSetup(); });
}

void YAudioPluginModular::Processor::NoteSetUp() noexcept
{
    if (IsSetupDeferred())
        return;
    setUpBefore = true;
    // The set-up cleared what it heard: nothing is owed for that any more.
    heardSinceSetUp.store(false, std::memory_order_release);
    asideWanted.fetch_and(uint8_t(~(kAsideSetUp | kAsideRefresh)), std::memory_order_acq_rel);
}

void YAudioPluginModular::Processor::Setup()
{
    if (!enabled.IsOn())
    {
        if (modularHost->keepSwitchedOffSetups && !IsSetupDeferred() && modularHost->HoldsChildSetup(*effect))
            return;
        // A processor that ran before is set up again with the rest, though its switch is off:
        // a switch back to it is then live from its first block. One never set up stays held back
        // and holds no running storage.
        if (setUpBefore)
        {
            SetupWhileSwitchedOff();
            return;
        }
    }
    YSubPluginSlot::Setup();
    NoteSetUp();
}

bool YAudioPluginModular::Processor::IsActive() const
{
    return enabled.IsOn() && !IsSetupDeferred() && YSubPluginSlot::IsActive();
}

void YAudioPluginModular::Processor::OnPluginChanged()
{
    YSubPluginSlot::OnPluginChanged();
    modularHost->SetupGUI();
}

void YAudioPluginModular::Processor::ComputeLaneMasks(int32_t ownLane)
{
    routing.ComputeLaneMasks(ownLane, moduleType->inputCount);
    midiFilter.ClearTriggerStates();
    if (moduleType->inputCount < 0)
        effect->SetInputBusCount(routing.inputCount);
    effect->SetOutputBusCount(routing.outputCount);
}

void YAudioPluginModular::Processor::ApplyMIDIInputSettings()
{
    midiFilter.ApplyInputSettings(effect->GetMIDIProcessor());
}

bool YAudioPluginModular::Processor::AcceptsNote(const YMIDIEvent& note, bool hostPedalDown) const noexcept
{
    return midiFilter.AcceptsNote(note.note, note.channel, note.value, hostPedalDown) && !effect->IsBypassed();
}

void YAudioPluginModular::Processor::Store(YStoreContext& context)
{
    StoreName(context, "Name", kindName);
    kindId = kindName;
    StoreName(context, "FullName", instanceId);
    enabled.StoreValue(context, YString::Literal("Enabled"), true);
    StoreSparseFlag(context, "Mute", mute, false);
    StoreSparseFlag(context, "DWB", skipWhenBypassed, false);
    banks.Store(context);

    routing.Store(context, moduleType->inputCount, moduleType->outputCount);
    midiFilter.StoreInputSettings(context);
    StoreSparseInt(context, "SynchronizePhaseIndex", synchronizePhaseIndex, -1);
    StoreSparseText(context, "Notes", notes, YString());
    midiFilter.StoreTriggerSettings(context, modularHost->IsPassive());

    YSubPluginSlot::Store(context);

    if (context.IsLoading() && effect != nullptr)
    {
        if (const YVariant* bypassed = FindStoredValue(context.node, "Bypass"))
            effect->bypass.Write(bypassed->GetBool());
    }
}

bool YAudioPluginModular::AcceptsNote(int32_t processorIndex, const YMIDIEvent& note, YVoiceRecord& voice)
{
    (void)voice;
    const auto* processor = dynamic_cast<const Processor*>(GetProcessor(processorIndex));
    return processor == nullptr || processor->AcceptsNote(note, midiProcessor.IsSustainDown());
}

} // namespace corvale
