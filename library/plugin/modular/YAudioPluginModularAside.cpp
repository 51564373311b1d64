// The modular host's processors set aside: the set-ups that switches bring run on a worker of the
// task scheduler while the blocks run on (see YAudioPluginModular.h), and the blocks' part of it.

#include "plugin/modular/YAudioPluginModularRouting.h"

#include "core/YErrorReporting.h"
#include "core/YScopeExit.h"
#include "core/threads/YScopedLock.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YSleepInputs.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace corvale
{

namespace
{

// How often the worker looks whether a block served it.
constexpr auto kAsidePoll = std::chrono::microseconds(200);
// With no block serving it for this many of the chain's longest blocks (and at least the floor),
// the worker takes the blocks do not run (stopped, asleep on silence or passing their input
// through) and serves their part itself under a try of the block locks.
constexpr double kAsidePatiencePeriods = 3.0;
constexpr double kAsidePatienceFloorSeconds = 0.005;
// The rounds of one run: work asked during a round is looked at in the next.
constexpr int32_t kAsideRounds = 8;

} // namespace

// --- Asking ---------------------------------------------------------------------------------------

void YAudioPluginModular::StopAsideWork() noexcept
{
    asideClosing.store(true, std::memory_order_release);
    // Cancels a queued run and waits for a running one, which sees the plug-in close.
    asideTask.reset();
    delete routingsHandedOver.exchange(nullptr, std::memory_order_acq_rel);
    FreeGivenBackRoutings();
}

void YAudioPluginModular::RequestAsideWork() noexcept
{
    if (asideTask == nullptr || asideClosing.load(std::memory_order_acquire) ||
        GetTopPlugin().IsRenderingOffline())
        return;
    try
    {
        asideTask->Request();
    }
    catch (...)
    {
        // Only a follow-up of another task would make the scheduler refuse: the work waits for
        // the next request.
    }
}

void YAudioPluginModular::AskAside(Processor& processor, uint8_t work) noexcept
{
    // A request for bits asked already is under way: the worker takes them in its next round.
    if ((processor.asideWanted.fetch_or(work, std::memory_order_acq_rel) & work) == work)
        return;
    // Offline the next block does it in place.
    if (GetTopPlugin().IsRenderingOffline())
        asideAtBlock.store(true, std::memory_order_release);
    else
        RequestAsideWork();
}

void YAudioPluginModular::PrepareForComingValue(int32_t index, double value)
{
    YAudioPluginProcessorHost::PrepareForComingValue(index, value);
    if (index < 0 || index >= GetMultiParameterCount() || IsAudioThreadCaller())
        return;
    const YMultiParameter& multi = *GetMultiParameter(index);
    if (multi.mode != YMultiParameter::kBanks || multi.xyPad4Banks || !multi.enabled.IsOn())
        return;
    // The worker finds out what the value switches on: here nothing waits for anything.
    comingValue.store(value, std::memory_order_relaxed);
    comingIndex.store(index, std::memory_order_release);
    RequestAsideWork();
}

// --- The worker -------------------------------------------------------------------------------------

void YAudioPluginModular::NoteAsidePatience() noexcept
{
    const double rate = std::max(GetProcessingSampleRate(), 1.0);
    const double seconds = kAsidePatiencePeriods * double(GetLongestBlock()) / rate;
    asidePatienceSeconds.store(std::max(kAsidePatienceFloorSeconds, seconds), std::memory_order_relaxed);
}

void YAudioPluginModular::RunAsideWork()
{
    GuardedCall("YAudioPluginModular::RunAsideWork", [&] {
        for (int32_t round = 0; round < kAsideRounds; ++round)
        {
            if (asideClosing.load(std::memory_order_acquire))
                return;
            FreeGivenBackRoutings();
            std::vector<Processor*> chosen;
            bool compile = false;
            uint32_t generation = 0;
            {
                YScopedLock hold(asideLock);
                generation = chainGeneration.load(std::memory_order_acquire);
                ChooseAsideWork(chosen, compile);
            }
            if (chosen.empty() && !compile)
                return;
            if (!chosen.empty() && !AwaitSetAside(chosen, generation))
                continue;
            YScopedLock hold(asideLock);
            // A chain change took the processors back meanwhile: the next round looks again.
            if (chainGeneration.load(std::memory_order_acquire) != generation)
                continue;
            WorkAside(chosen, compile);
        }
    });
}

void YAudioPluginModular::ChooseAsideWork(std::vector<Processor*>& chosen, bool& compile)
{
    compile = false;
    if (laneBuffers.GetSlotCount() == 0 || GetTopPlugin().IsRenderingOffline())
        return;
    // The switches a value coming to a block sets: what they switch on is set up ahead of it.
    std::vector<uint8_t> coming;
    const int32_t index = comingIndex.exchange(-1, std::memory_order_acq_rel);
    if (index >= 0 && index < GetMultiParameterCount())
    {
        coming = CurrentSwitches();
        const double value = comingValue.load(std::memory_order_relaxed);
        if (!SwitchesAtValue(*GetMultiParameter(index), value, coming, false))
            coming.clear();
    }
    for (int32_t i = 0; i < slots.Count(); ++i)
    {
        auto* processor = dynamic_cast<Processor*>(slots[i]);
        if (processor == nullptr || processor->asideStage.load(std::memory_order_acquire) != kAttached)
            continue;
        // The wanted work is cleared only once the stage says asked: a block that switches the
        // processor back on meanwhile finds one of them set and keeps it standing in (cleared
        // first, a block between the two ran it with what it held when it went off). Work asked
        // after the read stays for the next round.
        const uint8_t wanted = processor->asideWanted.load(std::memory_order_acquire);
        const bool deferred = processor->IsSetupDeferred();
        const bool on = processor->enabled.IsOn() || (size_t(i) < coming.size() && coming[size_t(i)] != 0);
        const bool heard = processor->heardSinceSetUp.load(std::memory_order_acquire);
        uint8_t work = 0;
        if (deferred && on)
            work = kAsideSetUp;
        else if (!deferred && (wanted & kAsideRefresh) != 0 && heard)
            work = kAsideRefresh;
        if (work != 0)
        {
            processor->asideWork.store(work, std::memory_order_relaxed);
            processor->asideStage.store(kAsideAsked, std::memory_order_release);
        }
        processor->asideWanted.fetch_and(uint8_t(~wanted), std::memory_order_acq_rel);
        if (work == 0)
            continue;
        chosen.push_back(processor);
    }
    if (!chosen.empty())
        asideAtBlock.store(true, std::memory_order_release);
    else
        compile = IsRoutingBehindSwitches() && !asideLatencyChange.load(std::memory_order_acquire);
}

bool YAudioPluginModular::AwaitSetAside(std::vector<Processor*>& chosen, uint32_t generation)
{
    YAudioPlugin& top = GetTopPlugin();
    const auto patience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(asidePatienceSeconds.load(std::memory_order_relaxed)));
    uint32_t servings = asideServings.load(std::memory_order_acquire);
    auto lastServing = std::chrono::steady_clock::now();
    for (;;)
    {
        if (asideClosing.load(std::memory_order_acquire) ||
            chainGeneration.load(std::memory_order_acquire) != generation)
            return false;
        bool asked = false;
        for (const Processor* processor : chosen)
            asked = asked || processor->asideStage.load(std::memory_order_acquire) == kAsideAsked;
        if (!asked)
            break;
        std::this_thread::sleep_for(kAsidePoll);
        const uint32_t now = asideServings.load(std::memory_order_acquire);
        if (now != servings)
        {
            servings = now;
            lastServing = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() - lastServing < patience)
            continue;
        {
            // No block came: nothing runs under the block locks but what holds them, and a try
            // finds them free unless that is so.
            const YTriedLock processingHold(top.GetProcessingLock());
            if (processingHold.IsHeld())
            {
                const YTriedLock parameterHold(top.GetParameterLock());
                if (parameterHold.IsHeld())
                    ServeAside();
            }
        }
        lastServing = std::chrono::steady_clock::now();
    }
    // A chain change in between took them back: the next round looks again.
    return chainGeneration.load(std::memory_order_acquire) == generation;
}

void YAudioPluginModular::WorkAside(const std::vector<Processor*>& chosen, bool compile)
{
    YAudioPlugin& top = GetTopPlugin();
    bool changed = compile;
    {
        // What the set-ups take of the block locks guards the processors' own part, which the
        // blocks leave alone while they are set aside: a pass. Locks without passes are taken.
        const bool passed = top.GrantLockPass();
        const YScopeExit revoke([&top, passed]() noexcept {
            if (passed)
                top.RevokeLockPass();
        });
        std::optional<YScopedLock> processingHold;
        std::optional<YScopedLock> parameterHold;
        if (!passed)
        {
            processingHold.emplace(top.GetProcessingLock());
            parameterHold.emplace(top.GetParameterLock());
        }
        for (Processor* processor : chosen)
        {
            GuardedCall("YAudioPluginModular::WorkAside", [&] {
                YAudioPlugin& plugin = *processor->GetPlugin();
                const bool deferred = processor->IsSetupDeferred();
                // The values that waited while it was off reach it before the set-up reads them.
                plugin.CatchUpWaitingPropagations();
                if (processor->asideWork.load(std::memory_order_relaxed) != kAsideSetUp)
                    processor->Setup();
                else if (processor->enabled.IsOn())
                    processor->SetupIfSwitchedOn();
                else
                    processor->SetupAheadOfSwitch();
                changed = changed || deferred != processor->IsSetupDeferred() ||
                          plugin.ComputeLatency() != processor->latency;
            });
        }
        if (changed)
        {
            auto handOver = std::make_unique<RoutingHandOver>();
            handOver->generation = chainGeneration.load(std::memory_order_acquire);
            CompileRoutingSet(true, false, handOver->routings);
            // A routing for the switches as they are whose latency differs is no block's to take.
            const std::vector<uint8_t> switches = CurrentSwitches();
            const int32_t installed = latency.load(std::memory_order_relaxed);
            for (const std::unique_ptr<CompiledRouting>& routing : handOver->routings)
            {
                if (routing->switches == switches && routing->latency != installed)
                    asideLatencyChange.store(true, std::memory_order_release);
            }
            // One the blocks have not taken yet is replaced: they can no longer take it.
            delete routingsHandedOver.exchange(handOver.release(), std::memory_order_acq_rel);
        }
    }
    for (Processor* processor : chosen)
        processor->asideStage.store(kAsideDone, std::memory_order_release);
    asideAtBlock.store(true, std::memory_order_release);
}

void YAudioPluginModular::FreeGivenBackRoutings() noexcept
{
    RoutingHandOver* given = routingsGivenBack.exchange(nullptr, std::memory_order_acq_rel);
    while (given != nullptr)
    {
        RoutingHandOver* next = given->next;
        delete given;
        given = next;
    }
}

void YAudioPluginModular::WaitForAsideWork()
{
    if (asideTask == nullptr)
        return;
    for (;;)
    {
        asideTask->WaitUntilIdle();
        bool pending = comingIndex.load(std::memory_order_acquire) >= 0;
        {
            YScopedLock hold(asideLock);
            for (YSubPluginSlot* slot : slots)
            {
                if (const auto* processor = dynamic_cast<const Processor*>(slot))
                    pending = pending || processor->asideWanted.load(std::memory_order_acquire) != 0 ||
                              processor->asideStage.load(std::memory_order_acquire) == kAsideAsked ||
                              processor->asideStage.load(std::memory_order_acquire) == kAside;
            }
        }
        if (!pending || asideClosing.load(std::memory_order_acquire))
            return;
        RequestAsideWork();
        // Work asked of a worker that finds nothing to do (offline) never ends: give it up then.
        if (GetTopPlugin().IsRenderingOffline())
            return;
        std::this_thread::sleep_for(kAsidePoll);
    }
}

// --- The blocks' part ---------------------------------------------------------------------------------

void YAudioPluginModular::ServeAside() noexcept
{
    if (!asideAtBlock.exchange(false, std::memory_order_acq_rel))
        return;
    // Offline nothing waits for a worker: what went off is set up again here.
    if (GetTopPlugin().IsRenderingOffline())
        GuardedCall("YAudioPluginModular::ServeAside", [&] { RefreshInPlace(); });
    if (RoutingHandOver* handed = routingsHandedOver.exchange(nullptr, std::memory_order_acq_rel))
    {
        // Routings of a chain that changed since are dropped; either way the ones the vector
        // holds then go back to the worker.
        if (handed->generation == chainGeneration.load(std::memory_order_acquire))
            preparedRoutings.swap(handed->routings);
        RoutingHandOver* given = routingsGivenBack.load(std::memory_order_relaxed);
        do
            handed->next = given;
        while (!routingsGivenBack.compare_exchange_weak(given, handed, std::memory_order_acq_rel,
                                                        std::memory_order_relaxed));
    }
    bool moved = false;
    for (YSubPluginSlot* slot : slots)
    {
        auto* processor = dynamic_cast<Processor*>(slot);
        if (processor == nullptr)
            continue;
        const uint8_t stage = processor->asideStage.load(std::memory_order_acquire);
        if (stage == kAsideAsked)
        {
            processor->GetPlugin()->MarkSetAside(true);
            processor->asideStage.store(kAside, std::memory_order_release);
            moved = true;
        }
        else if (stage == kAsideDone)
        {
            processor->GetPlugin()->MarkSetAside(false);
            processor->asideStage.store(kAttached, std::memory_order_release);
            moved = true;
        }
    }
    // What a sleeping host's consent read: its effects set aside are left out of it.
    if (moved)
        NoteSleepInputChanged();
    if (IsRoutingBehindSwitches())
        TakePreparedRouting();
    asideServings.fetch_add(1, std::memory_order_acq_rel);
}

void YAudioPluginModular::TakeBackAside() noexcept
{
    chainGeneration.fetch_add(1, std::memory_order_acq_rel);
    bool wanted = false;
    for (YSubPluginSlot* slot : slots)
    {
        auto* processor = dynamic_cast<Processor*>(slot);
        if (processor == nullptr)
            continue;
        if (processor->asideStage.load(std::memory_order_acquire) != kAttached)
        {
            processor->GetPlugin()->MarkSetAside(false);
            processor->asideStage.store(kAttached, std::memory_order_release);
            NoteSleepInputChanged();
        }
        wanted = wanted || processor->asideWanted.load(std::memory_order_acquire) != 0;
    }
    delete routingsHandedOver.exchange(nullptr, std::memory_order_acq_rel);
    FreeGivenBackRoutings();
    asideLatencyChange.store(false, std::memory_order_release);
    // What was asked stays asked: the worker looks at it again after the change.
    if (wanted)
        RequestAsideWork();
}

void YAudioPluginModular::RefreshInPlace()
{
    for (YSubPluginSlot* slot : slots)
    {
        auto* processor = dynamic_cast<Processor*>(slot);
        if (processor == nullptr || (processor->asideWanted.load() & kAsideRefresh) == 0)
            continue;
        processor->asideWanted.fetch_and(uint8_t(~kAsideRefresh), std::memory_order_acq_rel);
        if (!processor->IsSetupDeferred() && processor->heardSinceSetUp.load(std::memory_order_acquire))
            processor->Setup();
    }
}

void YAudioPluginModular::Processor::StandIn(RoutingNode& node, const YModularBlockContext& context,
                                              bool passInput) noexcept
{
    const int32_t n = context.sampleCount;
    const int32_t stride = context.stride;
    const int32_t channels = std::min(std::max(context.channelCount, 1), stride);
    const int32_t inputs = passInput ? node.GetInputCount() : 0;
    const auto bound = YVectorKernels::BoundSamples.Get();
    for (int32_t j = 0; j < node.GetOutputCount(); ++j)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            float* output = node.outputPointers[j * stride + c];
            if (output == nullptr)
                continue;
            const float* input = j < inputs ? node.inputPointers[j * stride + c] : nullptr;
            if (input != nullptr)
                bound(output, input, n, YAudioPlugin::kOutputBound);
            else
                platform::ZeroFloats(output, n);
        }
    }
}

} // namespace corvale
