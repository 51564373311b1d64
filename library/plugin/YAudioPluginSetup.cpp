// Set-up, oversampling, latency and sleep of YAudioPlugin.

#include "plugin/YAudioPlugin.h"
#include "plugin/YSleepInputs.h"

#include "core/YErrorReporting.h"
#include "core/YScopeExit.h"
#include "core/threads/YScopedLock.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/midi/YArp.h"
#include "plugin/YParameterRecord.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

constexpr int32_t kOversamplingFactors[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr int32_t kOversamplingOptionCount = 15;
// Above this processing rate a class that asks for it starts with 2x oversampling.
constexpr double kHighRateOversamplingDefault = 80000.0;
// The samples of the first block after a set-up whose reads the set-up's end brings into the
// cache: past this the block's own work outweighs what a cold cache costs it.
constexpr int32_t kTouchedBlockSamples = 256;

// Per channel mode: the channels it processes at most, the channels the plug-in sees and whether
// it works on mid and side.
constexpr int32_t kModeChannelCounts[YAudioPlugin::kChannelModeCount] = {2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 8, 64};
constexpr int32_t kModeMaxProcessingChannels[YAudioPlugin::kChannelModeCount] = {2, 2, 2, 2, 2, 2, 2,
                                                                                 2, 2, 2, 2, 8, 64};
constexpr bool kModeMidSide[YAudioPlugin::kChannelModeCount] = {false, false, false, true,  true,  true, false,
                                                                false, false, true,  true,  false, false};
constexpr int32_t kCustomAmbisonicsOrder = 7;
constexpr int32_t kMaxAmbisonicsChannels = 64;

// The option index of an oversampling factor.
int32_t OptionForFactor(int32_t factor)
{
    if (factor < 2)
        return 0;
    if (factor <= 8)
        return factor - 1;
    for (int32_t option = 8; option < kOversamplingOptionCount; ++option)
    {
        if (factor <= kOversamplingFactors[option])
            return option;
    }
    return 0;
}

// Gives a list of delay lines the count and the length.
void SizeDelayLines(std::vector<YDelayLine>& lines, int32_t count, int32_t length)
{
    lines.resize(size_t(std::max(count, 0)));
    for (YDelayLine& line : lines)
        line.SetLength(length);
}

} // namespace

int32_t YAudioPlugin::OversamplingOptionForFactor(int32_t factor) noexcept
{
    return OptionForFactor(factor);
}

int32_t YAudioPlugin::OversamplingFactorOfOption(int32_t option) noexcept
{
    return kOversamplingFactors[std::clamp(option, 0, kOversamplingOptionCount - 1)];
}

// --- Set-up -----------------------------------------------------------------------------------

void YAudioPlugin::Setup()
{
    if (!(hostSampleRate >= 1.0))
        return;
    GuardedCall("YAudioPlugin::Setup", [&] {
        YScopedLock processingHold(GetProcessingLock());
        YScopedLock parameterHold(GetParameterLock());
        // Only a plug-in never set up waits for its switch: one whose set-up ran before is set up
        // again with the switch off, by its own set-ups (a load of its settings) as by its
        // holder's, so that a switch back to it stays live at once.
        const bool held = setupSwitch != nullptr && !setupSwitch->IsOn() && !setupBodyCompleted;
        setupMissed.store(held, std::memory_order_relaxed);
        if (held)
        {
            ReleaseHeldStorage();
            return;
        }
        setupInProgress = true;
        const YScopeExit lower([this]() noexcept { setupInProgress = false; });
        // The host's last block before the set-up, which the set-up forgets: hosts resume with
        // the block length they used before.
        const int32_t lastBlock = lastHostBlockLength;
        Setup_Locked();
        // The record is taken after the whole set-up, the subclasses' and the children's too.
        if (setupBodyCompleted && GetParent() == nullptr)
        {
            lastSetup = MakeSetupRecord();
            lastSetup.valid = true;
            // The plug-in objects, the module's block code and then the state the first block
            // reads, for as many samples as the host's last block held (a resume's first block
            // is mostly as long): what the cache holds last is what it keeps when the three do
            // not fit in it, so the objects, of whose lines the block reads few, come first.
            PrefetchPluginObject();
            platform::TouchBlockCode();
            TouchProcessingState(lastBlock > 0 ? std::min(lastBlock, kTouchedBlockSamples)
                                               : std::min(std::max(GetMaxBlockSize(), 1), kTouchedBlockSamples));
            // Then what the meters read of their multiparameters, links and targets on the
            // heap: a few lines each, read by every block.
            for (const YMultiParameter* meter : meterMultiParameters)
                meter->PrefetchBlockReads();
        }
    });
}

void YAudioPlugin::TouchProcessingState(int32_t samples) const noexcept
{
    (void)samples;
    for (const std::vector<float*>* pointers :
         {&copiedInputPointers, &oversampledInputPointers, &oversampledOutputPointers, &subInputPointers,
          &subOutputPointers, &channelModeInputs, &channelModeOutputs})
        platform::TouchBytes(pointers->data(), sizeof(float*) * pointers->size());
}

void YAudioPlugin::PrefetchPluginObject() const noexcept
{
    platform::PrefetchBytes(this, sizeof(YAudioPlugin));
}

void YAudioPlugin::ReleaseHeldStorage()
{
    midiProcessor.ReleaseNoteTables();
    ReleaseAutomationSpares();
}

void YAudioPlugin::Setup_Locked()
{
    lastSetup.valid = false;
    setupBodyCompleted = false;
    GuardedCall("YAudioPlugin::Setup_Locked", [&] {
        // The note tables and spare automation records a set-up held by the switch freed come
        // back first.
        midiProcessor.ReserveNoteTables();
        ReserveAutomationSpares();
        // 1. The rate-dependent oversampling default of the first set-up.
        std::atomic<uint8_t>& flags5 = options.editorFlags[4];
        if ((flags5 & kRateOversamplingDefault) != 0 && (flags5 & kRateOversamplingDefaultDone) == 0)
        {
            flags5 |= kRateOversamplingDefaultDone;
            const int32_t option = processingSampleRate > kHighRateOversamplingDefault ? 1 : 0;
            for (YListParameter* parameter : {&oversamplingNormal, &oversamplingOffline})
            {
                if (parameter->property.Get() == option)
                    continue;
                parameter->property.Write(option);
                parameter->NotifyValueChanged(true, true, true);
            }
        }

        // 2 - 4. Factor, rates and the transport the steps in between see.
        UpdateOversamplingFactor();
        const int32_t factor = options.oversamplingFactor;
        processingSampleRate = factor * hostSampleRate;
        midiProcessor.sampleRate = processingSampleRate;
        midiProcessor.lock = &GetParameterLock();
        // The arpeggiator's part takes the same lock: its note operation runs inside the plug-in's.
        if (arpeggiator != nullptr)
            arpeggiator->GetMIDIPart().lock = &GetParameterLock();
        YTransportInfo& transport = midiProcessor.transport;
        transport.SetUnknown();
        transport.tempo = 120.0;
        transport.musicalPosition = 0.0;
        transport.barStart = 0.0;
        transport.samplePosition = 0;
        MarkSetupForEvents();
        SetEventTiming(processingSampleRate, 1, 0);
        ReserveModulation();
        lastHostBlockLength = 0;
        previousMusicalPosition = -1.0;
        blockStartSamplePosition = -1;
        blockStartMusicalPosition = -1.0;

        // 5 - 7. Channel mode and channel counts.
        int32_t mode = std::clamp(channelMode, 0, kChannelModeCount - 1);
        if ((mode == kSurround || mode == kAmbisonics) && options.maxChannelCount < 3)
            mode = kLeftRight;
        activeChannelMode = mode;
        modeChannelCount = kModeChannelCounts[mode];
        // The count is worked out in a local and published once: a block that finds the plug-in
        // busy reads it without a lock and must never see a value between two steps.
        const int32_t hostChannels = GetHostChannelCount();
        int32_t processing = std::min(hostChannels, kModeMaxProcessingChannels[mode]);
        const bool surroundMode = mode == kSurround || mode == kAmbisonics;
        if ((stateBitsA & kAttachedChild) != 0)
        {
            if (surroundMode)
            {
                modeChannelCount = hostChannels;
                processing = hostChannels;
            }
        }
        else
        {
            if (mode == kAmbisonics)
            {
                // An order the table does not know counts as first order.
                const int32_t order =
                    ambisonicsOrder >= 0 && ambisonicsOrder <= kCustomAmbisonicsOrder ? ambisonicsOrder : 0;
                modeChannelCount = order == kCustomAmbisonicsOrder
                                       ? std::clamp(ambisonicsCustomChannels, 1, kMaxAmbisonicsChannels)
                                       : (order + 2) * (order + 2);
                processing = std::min(hostChannels, modeChannelCount);
            }
            else if (mode == kSurround)
            {
                modeChannelCount = 8;
                processing = std::min(hostChannels, modeChannelCount);
            }
            busStride = std::max(2, hostChannels);
        }
        processing = std::max(processing, 1);
        processingChannelCount = processing;
        if (surroundMode)
        {
            // Channels beyond the stored mask count as enabled.
            channelEnableWorking.SetCount(processing);
            enabledChannelCount = 0;
            for (int32_t c = 0; c < processing; ++c)
            {
                channelEnableWorking[c] = c < channelEnableMask.Count() ? channelEnableMask[c] : uint8_t(1);
                if (channelEnableWorking[c] != 0)
                    ++enabledChannelCount;
            }
            if (enabledChannelCount == 0)
            {
                channelEnableWorking[0] = 1;
                enabledChannelCount = 1;
            }
            modeChannelCount = enabledChannelCount;
        }
        channelCount = std::min(processing, modeChannelCount);
        if (GetParent() == nullptr)
            GetSharedRecord().midSideMode = kModeMidSide[mode];

        // 8. Oversampler.
        EnsureOversampler(true);

        // 9. Multiparameters, modulators and the arpeggiator.
        UpdateMultiParameterProcessing();
        UpdateModulatorsActive();
        for (YMultiParameter* multiParameter : multiParameters)
            multiParameter->ResetRuntimeState();
        for (YLFOInterface* modulator : modulators)
            modulator->Setup();
        ResetArpeggiator();
        for (YLFOInterface* modulator : modulators)
        {
            if (modulator->IsRunning())
                modulator->Process(nullptr, 0, processingChannelCount);
        }

        // 10. Limiter.
        SetupOutputLimiter();

        // 11. MIDI.
        midiProcessor.Reset();
        midiQueue.Clear();
        midiQueueingDisabled = 0;

        // 12 - 13. The subclass's set-up, the deferred set-up and the latency compensation.
        SetupProcessing();
        DeferredSetup();
        stateBitsB &= uint8_t(~kDeferredSetupPending);
        ApplyLatency();

        // 14. Sleep: the first silent block after a set-up sleeps at once. What the consent to
        // sleep reads may be new: a sleeping host asks it again.
        NoteSleepInputChanged();
        if ((flags5 & kSleepWithParent) != 0 || GetParent() == nullptr)
            WakeUp();
        silenceCountdown = kSleepMarker;
        tailRequested = true;
        runningSamplePosition = 0;

        // 15 - 16. Displays, block limits, spare buffers and the parameter layer.
        SetupDisplays(false);
        UpdateMaxBlockSize();
        SizeBlockBuffers();
        YAudioPluginBase::Setup_Locked();
        // The set-up is a block of its own for the deferred set-up: it runs whatever ran before
        // it, and what it leaves is served by the next block.
        ++blockCount;
        RunDeferredSetup();
        ++blockCount;
        setupBodyCompleted = true;
    });
}

YAudioPlugin::YSetupRecord YAudioPlugin::MakeSetupRecord() const noexcept
{
    YSetupRecord record;
    record.hostSampleRate = hostSampleRate;
    record.hostChannelCount = GetHostChannelCount();
    record.hostMaxBlockSize = hostMaxBlockSize;
    record.channelMode = channelMode;
    record.ambisonicsOrder = ambisonicsOrder;
    record.ambisonicsCustomChannels = ambisonicsCustomChannels;
    record.maxChannelCount = options.maxChannelCount;
    record.inputBusCount = inputBusCount;
    record.outputBusCount = outputBusCount;
    record.oversamplingOption = oversamplingNormal.property.Get();
    record.offlineOversamplingOption = oversamplingOffline.property.Get();
    record.sleepInputChanges = GetSleepInputChanges().load(std::memory_order_acquire);
    record.tableNotices = GetTableNoticeCount().load(std::memory_order_acquire);
    record.offline = offline;
    record.hqOversampling = hqOversampling.IsOn();
    return record;
}

bool YAudioPlugin::RepeatsLastSetup() const noexcept
{
    // Every host block that reaches the plug-in's state (processed, asleep or straight) gives its
    // length; the set-up made it 0.
    if (!lastSetup.valid || !notProcessedSinceSetup || lastHostBlockLength != 0 || GetParent() != nullptr)
        return false;
    YSetupRecord now = MakeSetupRecord();
    now.valid = true;
    return now == lastSetup;
}

void YAudioPlugin::SizeBlockBuffers()
{
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    const int32_t buses = std::max(std::max(inputBusCount, outputBusCount), 1);
    const int32_t slots = buses * std::max(busStride, processingChannelCount);
    const int32_t samples = std::max(hostMaxBlockSize, 1);
    inputCopyChannelSamples = samples;
    inputCopy.SetCount(std::max(inputBusCount, 0) * std::max(GetProcessingChannelCount(), 1) * samples);
    copiedInputPointers.assign(size_t(slots), nullptr);
    oversampledInputPointers.assign(size_t(slots), nullptr);
    oversampledOutputPointers.assign(size_t(slots), nullptr);
    subInputPointers.assign(size_t(slots), nullptr);
    subOutputPointers.assign(size_t(slots), nullptr);
    for (const std::unique_ptr<YOversamplerChannel>& channel : oversamplerChannels)
        channel->Reserve(samples * factor);
    SizeChannelModeBuffers(samples * factor, slots);
}

void YAudioPlugin::ApplySetupChange()
{
    Setup();
    GuardedCall("YAudioPlugin::ApplySetupChange", [&] {
        reportedLatency = ComputeLatency();
        if (pluginInterface != nullptr)
        {
            pluginInterface->ReportLatency(enableLatencyReporting ? reportedLatency : 0);
            pluginInterface->MarkLatencyChanged(1);
        }
        CancelLatencyCheck();
        if ((stateBitsA & kAttachedChild) != 0)
            SetupChangeRequested.ExecuteImmediately({nullptr, this, 0});
    });
}

void YAudioPlugin::Restart()
{
    GuardedCall("YAudioPlugin::Restart", [&] {
        YScopedLock processingHold(GetProcessingLock());
        YScopedLock parameterHold(GetParameterLock());
        // The set-up and the latency report, then what a restart adds.
        RefreshLatency();
        YArray<YAudioPlugin*> plugins;
        CollectPlugins(plugins);
        for (YAudioPlugin* each : plugins)
            each->CancelLatencyCheck();
        stateBitsB |= kDeferredSetupPending;
    });
}

void YAudioPlugin::SetupChildPlugin(YAudioPlugin& child, bool runSetup)
{
    child.options.maxChannelCount = std::min(child.options.maxChannelCount, options.maxChannelCount);
    child.busStride = GetBusStride();
    const int32_t channels = std::max(channelCount, child.options.minChannelCount);
    child.SetHostChannelCount(channels);
    child.processingChannelCount = channels;
    child.channelCount = channels;
    child.processingSampleRate = processingSampleRate;
    child.SetHostSampleRate(processingSampleRate);
    child.SetRenderingOffline(IsRenderingOffline());
    // The child's blocks are this plug-in's sub-blocks: its spare buffers are sized for them.
    child.hostMaxBlockSize = std::max(maxBlockSize, 1) * std::max(options.oversamplingFactor, 1);
    if (runSetup)
        child.Setup();
}

bool YAudioPlugin::HoldsChildSetup(const YAudioPlugin& child) const noexcept
{
    const int32_t channels = std::max(channelCount, child.options.minChannelCount);
    return child.setupBodyCompleted && !child.subOutputPointers.empty() && child.options.maxChannelCount <= options.maxChannelCount && child.busStride == GetBusStride() &&
           child.GetHostChannelCount() == channels && child.processingChannelCount == channels &&
           child.channelCount == channels && child.processingSampleRate == processingSampleRate &&
           child.hostSampleRate == processingSampleRate &&
           child.IsRenderingOffline() == IsRenderingOffline() &&
           child.hostMaxBlockSize == std::max(maxBlockSize, 1) * std::max(options.oversamplingFactor, 1);
}

// --- Oversampling ---------------------------------------------------------------------------------

void YAudioPlugin::UpdateOversamplingFactor()
{
    int32_t option = oversamplingNormal.property.Get();
    if (offline)
        option = std::max(option, oversamplingOffline.property.Get());
    option = std::clamp(option, 0, kOversamplingOptionCount - 1);
    // The oversampler's filters are designed up to its largest factor; higher options run at it.
    options.oversamplingFactor = std::min(kOversamplingFactors[option], YOversampler::kMaxFactor);
}

void YAudioPlugin::SetOversamplingFactor(int32_t factor)
{
    const int32_t option = OptionForFactor(factor);
    YListProperty& property = oversamplingNormal.property;
    const bool changed = property.Get() != option;
    if (changed)
        property.Write(option);
    property.holder.changed = true;
    if (changed)
        oversamplingNormal.NotifyValueChanged(true, true, true);
}

void YAudioPlugin::EnsureOversampler(bool configure)
{
    const int32_t factor = options.oversamplingFactor;
    if (factor <= 1)
    {
        SetEventTiming(processingSampleRate, 1, 0);
        return;
    }
    if (oversampler == nullptr)
        oversampler = std::make_unique<YOversampler>();
    if (!configure)
        return;
    YScopedLock parameterHold(GetParameterLock());
    oversampler->Setup(hostSampleRate, factor, hqOversampling.IsOn());
    SetEventTiming(processingSampleRate, factor, factor * oversampler->GetLatency() / 2);
    const size_t states = size_t(std::max(std::max(inputBusCount, outputBusCount), 0) * processingChannelCount);
    while (oversamplerChannels.size() < states)
        oversamplerChannels.push_back(std::make_unique<YOversamplerChannel>());
    oversamplerChannels.resize(states);
    for (const std::unique_ptr<YOversamplerChannel>& channel : oversamplerChannels)
    {
        oversampler->ResetChannel(*channel);
        channel->Reserve(std::max(hostMaxBlockSize, 1) * factor);
    }
}

// --- Latency ----------------------------------------------------------------------------------------

int32_t YAudioPlugin::ComputeLatency()
{
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    int32_t latency = GetProcessingLatency() / factor;
    if (factor >= 2)
    {
        EnsureOversampler(false);
        latency += oversampler->GetLatency();
    }
    return latency;
}

int32_t YAudioPlugin::GetReportedLatency() { return enableLatencyReporting ? ComputeLatency() : 0; }

int32_t YAudioPlugin::GetHostTailSamples()
{
    const int32_t tail = GetTailSamples();
    if (tail < 0)
        return -1;
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2)
        return tail;
    EnsureOversampler(false);
    return tail / factor + oversampler->GetTailSamples();
}

bool YAudioPlugin::UpdateLatency(bool reapply, bool forceReport)
{
    if (reapply && !MayReportLatency())
        return false;
    const int32_t latency = ComputeLatency();
    if (forceReport || latency != reportedLatency)
    {
        reportedLatency = latency;
        if (pluginInterface != nullptr)
            pluginInterface->ReportLatency(enableLatencyReporting ? latency : 0);
        if (reapply)
        {
            YScopedLock processingHold(GetProcessingLock());
            YScopedLock parameterHold(GetParameterLock());
            ApplyLatency();
        }
    }
    CancelLatencyCheck();
    return true;
}

void YAudioPlugin::RefreshLatency()
{
    GuardedCall("YAudioPlugin::RefreshLatency", [&] {
        YScopedLock processingHold(GetProcessingLock());
        YScopedLock parameterHold(GetParameterLock());
        Setup();
        reportedLatency = ComputeLatency();
        if (pluginInterface != nullptr)
            pluginInterface->ReportLatency(enableLatencyReporting ? reportedLatency : 0);
        CancelLatencyCheck();
    });
    stateBitsC |= kJumpOnNextBlock;
}

namespace
{

std::atomic<uint32_t>& LatencyCheckRequests() noexcept
{
    static std::atomic<uint32_t> requests{0};
    return requests;
}

} // namespace

void YAudioPlugin::RequestLatencyCheck() noexcept
{
    latencyCheckRequested.store(true, std::memory_order_release);
    LatencyCheckRequests().fetch_add(1, std::memory_order_acq_rel);
}

uint32_t YAudioPlugin::GetLatencyCheckRequests() noexcept
{
    return LatencyCheckRequests().load(std::memory_order_acquire);
}

bool YAudioPlugin::ServeLatencyCheck()
{
    if (!latencyCheckRequested.exchange(false, std::memory_order_acq_rel))
        return false;
    return GuardedCall("YAudioPlugin::UpdateLatency", false, [&] {
        if (UpdateLatency(true, false))
            return true;
        // Refused for now: asked again after the next block.
        latencyRecheckCountdown.store(0, std::memory_order_relaxed);
        return false;
    });
}

void YAudioPlugin::ApplyLatency()
{
    ownLatency = GetProcessingLatency();
    const int32_t latency = ComputeLatency();
    const int32_t buses = std::max(std::max(inputBusCount, outputBusCount), 0);
    const int32_t throughBuses = std::max(std::min(inputBusCount, outputBusCount), 0);
    const int32_t extraChannels = std::max(GetHostChannelCount() - processingChannelCount, 0);

    SizeDelayLines(extraChannelDelayLines, latency > 0 ? throughBuses * extraChannels : 0, latency);
    if (inputBusCount > 0)
    {
        // A stereo mode's unprocessed channel gets one line per bus, so that buses never hand
        // each other their samples.
        int32_t count = 0;
        if (ownLatency != 0 && activeChannelMode <= kStereoZeroMono && modeChannelCount <= 1)
            count = throughBuses;
        else if (activeChannelMode >= kSurround && ownLatency != 0 && enabledChannelCount != processingChannelCount)
            count = buses * processingChannelCount;
        SizeDelayLines(channelModeDelayLines, count, ownLatency);
    }
    SizeDelayLines(auditionDelayLines, auditionDifference && ownLatency != 0 ? buses * processingChannelCount : 0,
                   ownLatency);
    SizeDelayLines(dryDelayLines, latency > 0 ? throughBuses * processingChannelCount : 0, latency);
    if (agcOn)
    {
        gainCompensation.delayLength = latency;
        gainCompensation.Setup(processingChannelCount, hostSampleRate);
    }
}

// --- Sleep ------------------------------------------------------------------------------------------

void YAudioPlugin::WakeUp()
{
    std::atomic<uint8_t>& flags5 = options.editorFlags[4];
    const bool maySleep = (flags5 & kMaySleep) != 0;
    if (maySleep)
        flags5 |= kSleepArmed;
    else
        flags5 &= uint8_t(~kSleepArmed);
    if (!maySleep)
        MarkAwake();
}

CORVALE_BLOCK_CODE void YAudioPlugin::MarkAwake() noexcept
{
    sleeping.store(false, std::memory_order_relaxed);
    processingStateChanged = true;
    silenceCountdown = awakeSilenceSamples;
    tailRequested = false;
}

void YAudioPlugin::WakeUpChain()
{
    // The silence count belongs to the audio thread: it restarts with the next block.
    for (YAudioPlugin* plugin = this; plugin != nullptr; plugin = plugin->GetParent())
    {
        plugin->sleeping.store(false, std::memory_order_relaxed);
        plugin->wakeRequested.store(true, std::memory_order_release);
    }
}

// --- Features at set-up -----------------------------------------------------------------------------

void YAudioPlugin::UpdateMultiParameterProcessing()
{
    bool needed = false;
    for (const YMultiParameter* multiParameter : multiParameters)
    {
        if (multiParameter->GetLinkCount() == 0)
            continue;
        switch (multiParameter->mode)
        {
        case YMultiParameter::kNormal:
        case YMultiParameter::kBanks:
            needed |= multiParameter->speed.property.Get() > 1e-10;
            break;
        case YMultiParameter::kSwitch:
            needed |= multiParameter->switchTime.property.Get() > 1e-10;
            break;
        case YMultiParameter::kTrigger:
        case YMultiParameter::kMeter:
            needed = true;
            break;
        default:
            break;
        }
    }
    multiParametersEnabled.store(needed, std::memory_order_release);
}

bool YAudioPlugin::CatchUpWaitingPropagations()
{
    if (!propagationsWaiting.load(std::memory_order_relaxed))
        return false;
    propagationsWaiting.store(false, std::memory_order_relaxed);
    catchingUpPropagations = true;
    const YScopeExit done([this]() noexcept { catchingUpPropagations = false; });
    bool busy = false;
    for (YMultiParameter* multiParameter : multiParameters)
    {
        if (multiParameter->IsPropagationPending())
        {
            multiParameter->PropagateValue(false, false);
            busy |= multiParameter->IsPropagationPending();
        }
    }
    if (busy)
        NotePropagationWaiting();
    return true;
}

void YAudioPlugin::UpdateModulatorsActive()
{
    modulatorsActive = false;
    for (const YLFOInterface* modulator : modulators)
        modulatorsActive |= modulator->IsRunning() && modulator->IsInUse();
}

// --- Displays ---------------------------------------------------------------------------------------
// The analyzers and pitch displays live in the editor's display document, which the editor creates
// with its analyzer views; while there is none, set-up, feeding and refreshing have nothing to do.

void YAudioPlugin::SetupDisplays(bool force)
{
    // The set-up holds the parameter lock, which a thread holding the editor lock may be waiting
    // for: the editor lock is only tried. Its holder is creating, placing or destroying the
    // editor, and a new editor sets its displays up itself when it builds them.
    YTriedLock hold(GetEditorLock());
    if (!hold.IsHeld())
        return;
    YPluginEditorWindow* editor = GetDialogOwner();
    YPluginDefinition* document = editor != nullptr ? editor->GetDisplayDocument() : nullptr;
    if (document != nullptr)
        SetupEditorFeeds(*document, GetProcessingSampleRate(), force, &GetParameterLock());
}

void YAudioPlugin::FeedDisplays()
{
    // Audio thread: every lock on the way is only tried, and a busy one leaves this block's
    // display data out (the feeds are filled again by the next block).
    if (!editorPresent.load(std::memory_order_relaxed))
        return;
    YHostSideTable* table = GetSharedRecord().hostSide.get();
    if (table == nullptr)
        return;
    // The editor lock keeps the editor (and with it its document) from going while it is used.
    YTriedLock editorHold(GetEditorLock());
    if (!editorHold.IsHeld())
        return;
    YPluginEditorWindow* editor = GetDialogOwner();
    YPluginDefinition* document = editor != nullptr ? editor->GetDisplayDocument() : nullptr;
    if (document == nullptr || !document->feedsOn.load(std::memory_order_acquire))
        return;
    YTriedLock documentHold(document->lock);
    if (!documentHold.IsHeld())
        return;
    constexpr int32_t kMaxFeedChannels = 64;
    const float* pointers[kMaxFeedChannels] = {};
    for (int32_t k = 0; k < YHostSideTable::kEntryCount; ++k)
    {
        YEditorAnalyzerFeed* analyzer = GetAnalyzerFeed(*document, k);
        YEditorTunerFeed* tuner = GetTunerFeed(*document, k);
        if (analyzer == nullptr && tuner == nullptr)
            continue;
        YDisplayFeed& feed = table->feeds[k];
        const int32_t channels = std::min({GetChannelCount(), int32_t(feed.channels.size()), kMaxFeedChannels});
        if (feed.collectedSamples > 0 && channels > 0 && feed.Fits(feed.collectedSamples, channels))
        {
            for (int32_t c = 0; c < channels; ++c)
                pointers[c] = feed.channels[size_t(c)].Data();
            if (analyzer != nullptr)
                FeedEditorAnalyzer(analyzer->analyzer, pointers, pointers, pointers, feed.collectedSamples, channels);
            if (tuner != nullptr)
                FeedPitchAnalyzers(tuner->analysis, pointers[0], feed.collectedSamples);
        }
        feed.Reset();
    }
}

void YAudioPlugin::UpdateDisplays()
{
    // The display document of the editor window, else of the editor object kept beside it.
    YPluginEditorWindow* editor = GetDialogOwner();
    YPluginDefinition* document = editor != nullptr ? editor->GetDisplayDocument() : nullptr;
    if (document == nullptr || !document->feedsOn.load(std::memory_order_acquire))
        return;
    YScopedLock hold(document->lock);
    for (int32_t slot = 0; slot < YObjectSlots::kSlotCount; ++slot)
        if (YEditorAnalyzerFeed* feed = GetAnalyzerFeed(*document, slot))
            InvalidateAnalyzerViews(feed->analyzer);
}

} // namespace corvale
