/*
 * Ties the plug-in's table, set-up and GUI together through its own events, which the constructor
 * subscribes to private handlers. A change of the parameter set comes in two steps: one event
 * clears the table, a second rebuilds it, both under the same three locks taken in the same order.
 * Set-up does its work under locks and only posts SetupDone, whose handler later refreshes the
 * controls. That refresh ends by comparing a digest of the host-visible names with the stored one,
 * so the host is told only when they differ.
 */
#include "plugin/YAudioPluginBase.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "module/YHashStream.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YParameterControl.h"
#include "platform/MonotonicClock.h"

namespace corvale
{

std::atomic<int32_t>& GetProcessUndoSuppression() noexcept
{
    // A function-local static is initialised on first use, so code that runs during static
    // initialisation can call this too.
    static std::atomic<int32_t> counter{0};
    return counter;
}

YAudioPluginBase::YAudioPluginBase(const YPluginCreateInfo& record) : YParameterOwner(record)
{
    midiOutputSink = this;
    midiProcessor.outputSink = this;
    // Time since the last block counts from construction, not from a clock value of 0.
    lastBlockMilliseconds.store(platform::GetMonotonicMilliseconds(), std::memory_order_relaxed);
    undoSuppression.store(1, std::memory_order_release);
    SetupDone.Subscribe(this, &YAudioPluginBase::OnSetupDone);
    GUIUpdateRequested.Subscribe(this, &YAudioPluginBase::OnGUIUpdateRequested);
    LatencyRefreshRequested.Subscribe(this, &YAudioPluginBase::OnLatencyRefreshRequested);
    EventCodeReceived.Subscribe(this, &YAudioPluginBase::OnEventCodeReceived);
    ParametersAboutToChange.Subscribe(this, &YAudioPluginBase::OnParametersAboutToChange);
    ParameterSetChanged.Subscribe(this, &YAudioPluginBase::OnParameterSetChanged);
    // Room for the program-change notice, which the audio thread posts.
    GetGlobalEventQueue().Reserve(1);
}

YAudioPluginBase::~YAudioPluginBase()
{
    // Gives back the one entry the constructor reserved; the two counts must match.
    GetGlobalEventQueue().Release(1);
    ClearParameters();
    // ClearParameters only sets records aside for a later build, so they still have to be deleted.
    // Shutdown does the same; the repeat covers a plug-in destroyed without it.
    DeleteRecords();
    undoHistory.Clear(false, true);
}

void YAudioPluginBase::Initialize()
{
    // The table must exist first, since the signature is made from its names. Storing it here
    // without telling the host keeps the first check quiet while the names stay the same.
    UpdateParameterList(true);
    hostParameterSignature = ComputeHostParameterSignature();
}

void YAudioPluginBase::Shutdown()
{
    FreeParameterList();
    ClearParameters();
    DeleteRecords();
}

YString YAudioPluginBase::GetInputName(int32_t index) const
{
    if (inputBusCount == 1 || (inputBusCount == 2 && index == 0))
        return YString::Literal("In");
    if (inputBusCount == 2 && index == 1)
        return YString::Literal("Sidechain");
    YString name = YString::Literal("In ");
    // Bus numbers shown to the user start at 1: index 2 of three buses gives "In 3". Widening
    // before the addition keeps the largest index from overflowing.
    name.Append(YString::FromInteger(int64_t(index) + 1).GetRef());
    return name;
}

YString YAudioPluginBase::GetOutputName(int32_t index) const
{
    if (outputBusCount <= 1)
        return YString::Literal("Out");
    YString name = YString::Literal("Out ");
    name.Append(YString::FromInteger(int64_t(index) + 1).GetRef());
    return name;
}

void YAudioPluginBase::Setup_Locked()
{
    midiProcessor.transport.SetUnknown();
    SetMeterCoefficients(processingSampleRate);
    for (YParameterRecord* record : records)
    {
        record->parameter->SyncAppliedValue();
        // Loads write values without posting changes; the queries read them from here.
        record->parameter->PublishShownValue();
    }
    for (YParameter* parameter : GetOwnedParameters())
        parameter->ResetRamp();
    // Host changes that met the set-up's locks are kept for the next block: the host's latest
    // value must reach the parameters.
    ClearQueuedAutomation(false);
    stateBitsB |= kDeferredSetupPending;
    detail::YGlobalSectionHold hold;
    // Posted rather than fired, because the handler does GUI work and this runs under the
    // plug-in's locks. The pending count keeps one notice at most in the queue, so several set-ups
    // before it is handled lead to one refresh.
    if (SetupDone.HasSubscribers() && SetupDone.GetPendingCount() == 0)
        SetupDone.ExecuteLater(&GetGlobalEventQueue(), {nullptr, this, 0});
    if (OwnerEvent.HasSubscribers() && OwnerEvent.GetPendingCount() == 0)
        OwnerEvent.ExecuteLater(&GetGlobalEventQueue(), {nullptr, this, 0});
}

void YAudioPluginBase::SetupGUI()
{
    for (YParameter* parameter : GetOwnedParameters())
        parameter->UpdateControlAndGroup();
    UpdateGUI();
    UpdateUndoButtons();
    CheckHostParameterSignature(false);
}

void YAudioPluginBase::UpdateUndoButtons()
{
    if (undoButton != nullptr)
        undoButton->SetEnabled(undoHistory.IsUndoAvailable());
    if (redoButton != nullptr)
        redoButton->SetEnabled(undoHistory.IsRedoAvailable());
}

// --- Host parameter signature ----------------------------------------------------------------

YString YAudioPluginBase::ComputeHostParameterSignature()
{
    // Both cases give an empty string, which differs in length from a real digest. If an interface
    // is attached after Initialize, the next check therefore reports the names.
    if ((stateBitsA & kAttachedChild) != 0 || pluginInterface == nullptr)
        return {};
    return DigestHostParameterNames();
}

// The names go in by index, so a changed order alters the digest as a changed name does.
YString YAudioPluginBase::DigestHostParameterNames()
{
    YMD5Stream digestStream;
    const int32_t count = GetAutomatableCount();
    for (int32_t index = 0; index < count; ++index)
    {
        const YBuffer bytes = ToAnsiBuffer(GetHostParameterName(index, true), false);
        digestStream.Write(bytes.GetData(), bytes.GetSize());
    }
    digestStream.Finish();
    uint8_t digest[YMD5Stream::kDigestBytes];
    digestStream.GetDigest(digest);
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    char16_t text[YMD5Stream::kDigestBytes * 2];
    for (int32_t i = 0; i < YMD5Stream::kDigestBytes; ++i)
    {
        // High half first: the byte 0x3F becomes "3" and then "F".
        text[2 * i] = char16_t(kHexDigits[digest[i] >> 4]);
        text[2 * i + 1] = char16_t(kHexDigits[digest[i] & 15]);
    }
    return YString(std::u16string_view(text, YMD5Stream::kDigestBytes * 2));
}

void YAudioPluginBase::CheckHostParameterSignature(bool force)
{
    if (pluginInterface == nullptr)
        return;
    YString signature = ComputeHostParameterSignature();
    // The comparison covers only the new signature's length, so without the length test an empty
    // one would match anything.
    const bool differs = signature.GetLength() != hostParameterSignature.GetLength() ||
                         signature.CompareNoCase(0, hostParameterSignature.GetRef(), 0, signature.GetLength()) != 0;
    if (force || differs)
    {
        pluginInterface->UpdateParameterNames();
        hostParameterSignature = std::move(signature);
    }
}

// --- Events ------------------------------------------------------------------------------------

void YAudioPluginBase::RelayChildEvent(const YPluginEventPayload& payload)
{
    // Firing this plug-in's own event runs OnParameterSetChanged, so this table is rebuilt before
    // the child's event returns.
    if ((stateBitsC & kRelaySuspended) == 0)
        ParameterSetChanged.ExecuteImmediately(payload);
}

void YAudioPluginBase::OnParametersAboutToChange(const YPluginEventPayload&)
{
    // The leading table lock comes first because a child's change can reach its parent's table;
    // taking it after the other two could deadlock with a thread that follows the usual order.
    YScopedLock tableHold(GetLeadingTableLock());
    YScopedLock processingHold(GetProcessingLock());
    YScopedLock parameterHold(GetParameterLock());
    ClearParameters();
    ResetArpeggiator();
}

void YAudioPluginBase::OnParameterSetChanged(const YPluginEventPayload&)
{
    // Tested here as well as in the relay, since the event can also be fired directly. The request
    // is dropped, not remembered, so whoever suspends relaying has to rebuild the table
    // afterwards.
    if ((stateBitsC & kRelaySuspended) != 0)
        return;
    YScopedLock tableHold(GetLeadingTableLock());
    YScopedLock processingHold(GetProcessingLock());
    YScopedLock parameterHold(GetParameterLock());
    // The overload without an argument is virtual, so a derived plug-in's version runs; the base
    // version builds with notification.
    UpdateParameterList();
}

void YAudioPluginBase::OnSetupDone(const YPluginEventPayload&) { SetupGUI(); }

void YAudioPluginBase::OnGUIUpdateRequested(const YPluginEventPayload&) { UpdateGUI(); }

void YAudioPluginBase::OnLatencyRefreshRequested(const YPluginEventPayload&) { RefreshLatency(); }

void YAudioPluginBase::OnEventCodeReceived(const YPluginEventPayload& payload)
{
    // The low byte is the code and the rest the argument: 0x1205 gives code 5 and argument 0x12.
    OnEventCode(int32_t(payload.value & 0xFF), payload.value >> 8);
}

} // namespace corvale
