/*
 * Makes a plug-in out of a chain of effects by owning their slots and passing its own operations
 * on to them. Most methods join the base class's step with a walk over the slots, and which comes
 * first matters where one side uses what the other has built. Setup_Locked numbers the effects,
 * and the display and level data they send back finds its slot by that number. The host's
 * parameter table borrows the effects' parameters, so it is cleared before the slots are deleted
 * and rebuilt after theirs.
 */
#include "plugin/modular/YAudioPluginWithFX.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"

#include <algorithm>

namespace corvale
{

YAudioPluginWithFX::YAudioPluginWithFX(const YPluginCreateInfo& record) : YAudioPlugin(record) {}

YAudioPluginWithFX::~YAudioPluginWithFX()
{
    // The table borrows the effects' parameters and the meters: it goes first.
    ClearParameters();
    DeleteSlots();
}

// Deletes from the last slot to the first. The array holds dangling pointers until it is cleared,
// so nothing may walk it in between. The sleep answer depends on the slots, so the change is
// noted. Shutdown and the destructor both come here; the second call finds no slots left.
void YAudioPluginWithFX::DeleteSlots() noexcept
{
    for (int32_t i = slots.Count() - 1; i >= 0; --i)
        delete slots[i];
    slots.Clear(false, true);
    NoteSleepInputChanged();
}

YPluginCreateInfo YAudioPluginWithFX::GetCreationRecord() const
{
    return YPluginCreateInfo{GetModule(), GetName(), GetCategory()};
}

YSubPluginSlot* YAudioPluginWithFX::FindSlotOf(const YAudioPlugin& effect) const noexcept
{
    // The number comes from the last Setup_Locked and the slot found is not compared with the
    // effect, so a change in the order of slots needs a new set-up before this is asked. A number
    // out of range gives null.
    const int64_t index = effect.effectIndex;
    if (index < 0 || index >= slots.Count())
        return nullptr;
    return slots[int32_t(index)];
}

// --- Forwarded operations ----------------------------------------------------------------------------

void YAudioPluginWithFX::Shutdown()
{
    YAudioPlugin::Shutdown();
    DeleteSlots();
}

void YAudioPluginWithFX::OnSettingsLoaded()
{
    // The effects go first, so the host's own step runs with theirs done; RefreshEditor and
    // ResetArpeggiator keep the same order.
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->OnSettingsLoaded();
    YAudioPlugin::OnSettingsLoaded();
}

void YAudioPluginWithFX::RefreshEditor()
{
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->RefreshEditor();
    YAudioPlugin::RefreshEditor();
}

void YAudioPluginWithFX::Setup_Locked()
{
    YAudioPlugin::Setup_Locked();
    for (int32_t i = 0; i < slots.Count(); ++i)
    {
        // Numbered before its slot is set up, so that FindSlotOf can already find the effect
        // during that set-up. EffectsSetUp runs once all slots are through.
        slots[i]->GetPlugin()->effectIndex = i;
        slots[i]->Setup();
    }
    EffectsSetUp();
}

void YAudioPluginWithFX::ProcessUpdate()
{
    GuardedCall("YAudioPluginWithFX::ProcessUpdate", [&] {
        YAudioPlugin::ProcessUpdate();
        const int32_t count = slots.Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // An effect whose set-up is still deferred gets no update.
            if (!slots[i]->IsSetupDeferred())
                slots[i]->GetPlugin()->ProcessUpdate();
        }
    });
}

void YAudioPluginWithFX::ResetArpeggiator()
{
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->ResetArpeggiator();
    YAudioPlugin::ResetArpeggiator();
}

void YAudioPluginWithFX::DefineParameterTable()
{
    YAudioPlugin::DefineParameterTable();
    for (YSubPluginSlot* slot : slots)
    {
        // Meters and parameters are both registered under the slot's instance id, which is why ids
        // must differ within the chain (see MakeUniqueId).
        slot->RegisterMeters(*this, slot->GetInstanceId());
        AddParametersOf(*slot->GetPlugin(), slot->GetInstanceId(), (fxOptions & kEffectParametersHidden) != 0);
    }
}

bool YAudioPluginWithFX::ReleaseParameters()
{
    bool changed = YAudioPlugin::ReleaseParameters();
    for (YSubPluginSlot* slot : slots)
    {
        // An effect whose blocks of parameters all stay keeps its table: built again from the
        // same definitions it would come out the same, and a load of the host (a creation loads
        // its configuration) would otherwise build every effect's table once more.
        YAudioPlugin& effect = *slot->GetPlugin();
        // Receives the effect's answer when its table is kept. The results are joined with |= and
        // not with a short-circuit, so that every effect is handled even after one has reported a
        // change.
        bool answer = false;
        if (effect.GetParameterCount() > 0 && effect.ReleaseKeepsEveryBlock(answer))
            changed |= answer;
        else
            changed |= effect.ReleaseParameters();
    }
    return changed;
}

bool YAudioPluginWithFX::IsParameterControlled(const YParameter* parameter) const
{
    if (YAudioPlugin::IsParameterControlled(parameter))
        return true;
    for (const YSubPluginSlot* slot : slots)
    {
        if (slot->GetPlugin()->IsParameterControlled(parameter))
            return true;
    }
    return false;
}

void YAudioPluginWithFX::CollectPlugins(YArray<YAudioPlugin*>& plugins)
{
    // The host comes first, then the effects in slot order. Only the plug-ins directly in the
    // slots are added, not what they may hold themselves.
    plugins.Add(this);
    for (YSubPluginSlot* slot : slots)
        plugins.Add(slot->GetPlugin());
}

void YAudioPluginWithFX::CancelLatencyCheck()
{
    YAudioPlugin::CancelLatencyCheck();
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->CancelLatencyCheck();
}

void YAudioPluginWithFX::WakeUp()
{
    YAudioPlugin::WakeUp();
    // The effects are woken only if the host's own wake-up left the flag set. The first active
    // effect whose flag is then clear clears the host's too and ends the walk. The flags are
    // atomic and &= is one atomic step, so a bit another thread sets meanwhile is not lost.
    std::atomic<uint8_t>& flags5 = options.editorFlags[4];
    if ((flags5 & kSleepArmed) == 0)
        return;
    for (YSubPluginSlot* slot : slots)
    {
        if (!slot->IsActive())
            continue;
        YAudioPlugin* effect = slot->GetPlugin();
        effect->WakeUp();
        if ((effect->options.editorFlags[4] & kSleepArmed) == 0)
        {
            flags5 &= uint8_t(~kSleepArmed);
            return;
        }
    }
}

void YAudioPluginWithFX::UpdateMaxBlockSize()
{
    GuardedCall("YAudioPluginWithFX::UpdateMaxBlockSize", [&] {
        YAudioPlugin::UpdateMaxBlockSize();
        // The chain can take no longer block than its most limited effect: 512 for the host with
        // effects of 256 and 128 gives 128. The floor of 1 comes after the loop, so it also covers
        // an effect that answers 0.
        for (const YSubPluginSlot* slot : slots)
            maxBlockSize = std::min(maxBlockSize, slot->GetPlugin()->GetHostMaxBlockSize());
        maxBlockSize = std::max(maxBlockSize, 1);
    });
}

int32_t YAudioPluginWithFX::GetSleepTail() const
{
    // The longest tail counts, not the sum: effects with 100 and 300 give 300. Without an active
    // effect the answer is 0.
    int32_t tail = 0;
    for (const YSubPluginSlot* slot : slots)
    {
        if (slot->IsActive() && !slot->GetPlugin()->IsSetAside())
            tail = std::max(tail, slot->GetPlugin()->GetSleepTail());
    }
    return tail;
}

bool YAudioPluginWithFX::MaySleep() const
{
    // What this reads changes only where a sleep input change is noted (the switches, the slots,
    // their effects, set-ups), so that a sleeping host can keep the answer (MayStayAsleep).
    // The slot's own switch first (a plain read, off in most slots), then the effect's answer,
    // which is mostly yes and settles the slot; only a no asks whether the slot runs the effect.
    for (const YSubPluginSlot* slot : slots)
    {
        // An effect set aside (its holder's worker sets it up) is left alone and plays nothing.
        const YAudioPlugin* effect = slot->GetPlugin();
        if (slot->enabled.IsOn() && effect != nullptr && !effect->IsSetAside() && !effect->MaySleep() &&
            slot->IsActive() && !effect->IsBypassed())
            return false;
    }
    // Reached too when there are no slots, so an empty chain may sleep.
    return true;
}

bool YAudioPluginWithFX::HoldsWhileAsleep(const YParameter& parameter) const
{
    // A meter of one of the slots is held at once; the base class decides for other parameters.
    for (const YSubPluginSlot* slot : slots)
    {
        if (slot->IsMeter(parameter))
            return true;
    }
    return YAudioPlugin::HoldsWhileAsleep(parameter);
}

void YAudioPluginWithFX::BroadcastValue(int32_t value)
{
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->BroadcastValue(value);
}

int32_t YAudioPluginWithFX::SumValues(int32_t first, int32_t second)
{
    int32_t sum = 0;
    for (YSubPluginSlot* slot : slots)
        sum += slot->GetPlugin()->SumValues(first, second);
    return sum;
}

void YAudioPluginWithFX::RebuildParametersQuietly()
{
    // The effects rebuild first, because the host's table takes in their parameters and would
    // otherwise point at the old ones.
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->RebuildParameters(true);
    RebuildParameters(true);
}

void YAudioPluginWithFX::Notify()
{
    YAudioPlugin::Notify();
    for (YSubPluginSlot* slot : slots)
        slot->GetPlugin()->Notify();
}

void YAudioPluginWithFX::ForwardDisplayData(YAudioPlugin& source, const float* const* gains, int32_t n,
                                            int32_t channels)
{
    if (slots.IsEmpty())
        return;
    // Data from a plug-in without a valid slot number is dropped.
    if (YSubPluginSlot* slot = FindSlotOf(source))
        slot->FeedGainReduction(gains, n, channels);
}

void YAudioPluginWithFX::ForwardLevelData(YAudioPlugin& source, const float* const* levels, int32_t n,
                                          int32_t channels)
{
    if (slots.IsEmpty())
        return;
    if (YSubPluginSlot* slot = FindSlotOf(source))
        slot->FeedDetectorLevel(levels, n, channels);
}

// --- Slots -------------------------------------------------------------------------------------------

YString YAudioPluginWithFX::MakeUniqueId(const YString& base) const
{
    // Takes the lowest free number, so gaps are filled: with "Echo 1" and "Echo 3" in use, the
    // base "Echo" gives "Echo 2". Ids that differ only in case count as the same. The loop ends
    // because the slots can take only so many numbers.
    for (int32_t number = 1;; ++number)
    {
        const YString candidate = base + " " + YString::FromInteger(number, 10, 0, u' ');
        bool taken = false;
        for (const YSubPluginSlot* slot : slots)
        {
            if (CompareNoCase(slot->GetInstanceId(), candidate) == 0)
            {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
    }
}

} // namespace corvale
