// The block path of YAudioPlugin: sleep on silence, the locks, the sub-block loop at MIDI events
// and automation steps, the transport and the update pass.

#include "plugin/YAudioPlugin.h"
#include "plugin/YSleepInputs.h"
#include "plugin/midi/YArp.h"

#include "core/YErrorReporting.h"
#include "core/threads/YSpinWait.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace corvale
{
namespace
{

// The two block locks a block further up this thread's stack holds for its whole length (a
// parent's, which its children share), null outside blocks. Both locks are recursive for their
// holder, so a child's block that meets them here takes them again for nothing: it skips them.
struct YHeldBlockLocks
{
    const YLockable* processing = nullptr;
    const YLockable* parameter = nullptr;
};
thread_local YHeldBlockLocks tHeldBlockLocks;

// How a block lock that is busy is waited for.
enum class YBusyLock
{
    kGiveUp, // tried once
    kSpin, // probed in stages without calling the system (the holders' holds are short)
    kWait // waited for: only where no deadline applies (an offline render)
};

// A lock held for the scope; tried first, then, while busy, handled as asked. One held further up
// (heldAbove) is neither taken nor given back.
class YBlockLock
{
public:
    YBlockLock(YLockable& lock, YBusyLock busy, bool heldAbove) : lock(lock), owned(!heldAbove)
    {
        held = heldAbove || lock.Lock(false, false, false);
        if (held || busy == YBusyLock::kGiveUp)
            return;
        if (busy == YBusyLock::kWait)
            held = lock.Lock(true, false, false);
        else
            held = SpinInStages(true, [&] { return lock.Lock(false, false, false); });
    }
    ~YBlockLock()
    {
        if (held && owned)
            lock.Unlock(false);
    }
    YBlockLock(const YBlockLock&) = delete;
    YBlockLock& operator=(const YBlockLock&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    YLockable& lock;
    bool owned = true;
    bool held = false;
};

// Marks both block locks held by this thread for the scope when they are and the plug-in has
// children (their blocks run inside it); the marks from further up come back at its end.
class YBlockLockMark
{
public:
    YBlockLockMark(const YLockable& processing, const YLockable& parameter, bool mark) noexcept
    {
        if (!mark)
            return;
        held = &tHeldBlockLocks;
        before = *held;
        *held = {&processing, &parameter};
    }
    ~YBlockLockMark()
    {
        if (held != nullptr)
            *held = before;
    }
    YBlockLockMark(const YBlockLockMark&) = delete;
    YBlockLockMark& operator=(const YBlockLockMark&) = delete;

private:
    YHeldBlockLocks* held = nullptr;
    YHeldBlockLocks before;
};

// The start of the bar holding a whole beat count (a whole number): whole - fmod(whole,
// numerator), by an integer remainder while the count is exact in one, the zero taking the sign
// of the count as fmod's does.
double BarStartOfBeat(double whole, int32_t numerator) noexcept
{
    if (!(std::fabs(whole) < 9007199254740992.0) || numerator <= 0)
        return whole - std::fmod(whole, double(numerator));
    const double remainder = double(int64_t(whole) % int64_t(numerator));
    return whole - std::copysign(remainder, whole);
}

// Whether a block further up this thread's stack holds both locks; only a child can meet its
// locks there.
bool AreBlockLocksHeldAbove(const YAudioPlugin& plugin, const YLockable& processing, const YLockable& parameter) noexcept
{
    if (plugin.GetParent() == nullptr)
        return false;
    const YHeldBlockLocks& held = tHeldBlockLocks;
    return held.processing == &processing && held.parameter == &parameter;
}

const YString kEmptyHostTexts[5];

// How a block waits for a busy parameter lock: not at all when one further up holds it, else as
// ProcessBlock says.
YBusyLock BusyParameterLockHandling(const YAudioPlugin& plugin, bool heldAbove) noexcept
{
    if (heldAbove)
        return YBusyLock::kGiveUp;
    return plugin.IsRenderingOffline() ? YBusyLock::kWait : YBusyLock::kSpin;
}

// Moves every channel pointer of both arrays by the offset.
void AdvancePointers(float** inputs, float** outputs, int32_t slots, int32_t offset) noexcept
{
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        if (inputs != nullptr && inputs[slot] != nullptr)
            inputs[slot] += offset;
        if (outputs[slot] != nullptr)
            outputs[slot] += offset;
    }
}

// Whether every non-null output channel the plug-in bounds (BoundOutputs' buses and channels) is
// one of the channels the writer bounds, wherever it sits there; the bus counts are the ones
// BoundOutputs reads. Kept out of line: it serves only layouts that differ between the two.
[[gnu::noinline]] bool AreChannelsAmongBounded(const YAudioPlugin& plugin, float* const* outputs, int32_t buses,
                                               const YAudioPlugin& writer, float* const* writerOutputs,
                                               int32_t writerBuses) noexcept
{
    const int32_t stride = plugin.GetBusStride();
    const int32_t channels = std::min(plugin.GetProcessingChannelCount(), stride);
    const int32_t writerStride = writer.GetBusStride();
    const int32_t writerChannels = std::min(writer.GetProcessingChannelCount(), writerStride);
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* channel = outputs[bus * stride + c];
            bool found = channel == nullptr;
            for (int32_t writerBus = 0; writerBus < writerBuses && !found; ++writerBus)
                for (int32_t k = 0; k < writerChannels && !found; ++k)
                    found = writerOutputs[writerBus * writerStride + k] == channel;
            if (!found)
                return false;
        }
    }
    return true;
}

} // namespace

const YString* YAudioPlugin::GetHostTexts() const noexcept { return hostTexts != nullptr ? hostTexts : kEmptyHostTexts; }

// --- Block entry ----------------------------------------------------------------------------------

CORVALE_BLOCK_CODE bool YAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t n,
                                                   const YTransportInfo& transport)
{
    if (n < 1)
        return false;
    // Everything a set-up writes (the wake state, the sleep switches, the MIDI queue, the channel
    // layout) is read under the processing lock; the lock is only tried, never waited for.
    YLockable& processingLock = GetProcessingLock();
    YLockable& parameterLock = GetParameterLock();
    const bool heldAbove = AreBlockLocksHeldAbove(*this, processingLock, parameterLock);
    // Set-up, a load or the editor holds the plug-in: pass through, never wait. The channel counts
    // read here are atomics for that reason.
    const auto passWhileBusy = [&] {
        if (outputs == nullptr || outputs[0] == nullptr)
            return;
        if (inputBusCount <= 0 || inputs == nullptr)
        {
            ClearOutputs(outputs, n, GetBusStride());
        }
        else
        {
            // The input passes, inside the same bound as processed output: no NaN, infinity or
            // subnormal of the host's goes back to it.
            ProcessPassThrough(inputs, outputs, n, false);
            BoundOutputs(outputs, n);
        }
    };
    // The parameter lock guards the MIDI queue the sleep test reads. Its holders on other threads
    // hold it briefly (an edit queued, a value applied): a busy one is probed for a while without
    // calling the system, and a block that still finds it held passes through like one that finds
    // the processing lock held. Only an offline render, with no deadline, waits for it. A child
    // inside its parent's block holds both already and makes no hold of either.
    std::optional<YBlockLock> processingHold;
    std::optional<YBlockLock> parameterHold;
    bool locked = heldAbove;
    if (!locked)
    {
        processingHold.emplace(processingLock, YBusyLock::kGiveUp, false);
        if (processingHold->IsHeld())
            locked = parameterHold.emplace(parameterLock, BusyParameterLockHandling(*this, false), false).IsHeld();
    }
    // Only a processed block answers that its outputs left bounded.
    bool leftBounded = false;
    if (!locked)
    {
        passWhileBusy();
    }
    else
    {
        bool bound = false;
        try
        {
            // Read first: the exchange is a locked instruction, needed only when a wake was asked.
            if (wakeRequested.load(std::memory_order_relaxed) && wakeRequested.exchange(false, std::memory_order_acq_rel))
                MarkAwake();
            // The plug-in's own terms first: the global switch lives behind a call.
            const uint8_t flags5 = options.editorFlags[4];
            const bool candidate = sleepOnSilence && (flags5 & kSleepArmed) != 0 &&
                                   ((flags5 & kSleepWithParent) != 0 || GetParent() == nullptr) &&
                                   GetPluginSleepOnSilence().load(std::memory_order_relaxed);
            // A plug-in that makes sound of its own (a generator, an expression without an input
            // term) never stays asleep, also not on the first silent block after a set-up.
            if (candidate && IsSleeping() && midiQueue.IsEmpty() && AreInputsSilent(inputs, n) && MayStayAsleep())
            {
                // Asleep: silence out; the transport and the control-rate features still move on.
                ClearOutputs(outputs, n, std::max(GetBusStride(), GetProcessingChannelCount()));
                UpdateTransport(transport);
                lastHostBlockLength = n;
                ProcessBypassEdgeAsleep(n);
                // Of the modulation state only the multiparameters' activity serves an asleep
                // block; a processed block computes the rest before it reads it. The arpeggiator's
                // notes reach the handlers as in a processed block, with the whole state.
                if (arpeggiator != nullptr)
                    UpdateModulationState();
                else
                    UpdateMultiParameterActivity();
                const int32_t samples = n * std::max(options.oversamplingFactor, 1);
                StepMultiParametersUnlessResting(samples);
                if (arpeggiator != nullptr)
                {
                    // Its notes reach the MIDI handlers, which edit parameters as in a processed
                    // block.
                    SetSubBlockStart(0);
                    EnterBlockLoop();
                    arpeggiator->Process(samples);
                    LeaveBlockLoop();
                }
            }
            else
            {
                if (IsSleeping())
                    MarkAwake();
                // The block moves the effects' own state: the next consent is asked anew. The
                // meters a chain feeds while a view shows them note their own moves
                // (NoteMetersFed).
                sleepConsentKept = false;
                // Only a processed block runs the children's blocks, which meet the locks here.
                const YBlockLockMark mark(processingLock, parameterLock, !children.IsEmpty());
                bound = true;
                if (!ProcessBlockLocked(inputs, outputs, n, transport))
                    BoundOutputs(outputs, n);
                bound = false;
                leftBounded = true;
                if (candidate)
                    CheckSilence(inputs, outputs, n);
            }
        }
        catch (const YException&)
        {
            // Whatever the processing left in the outputs still leaves inside the bound.
            if (bound)
                BoundOutputs(outputs, n);
            leftBounded = bound;
        }
    }

    // The latency re-check: the block only asks; the interface's timer serves it on the GUI
    // thread, so the audio thread never waits for the set-up's locks.
    int32_t countdown = latencyRecheckCountdown.load(std::memory_order_relaxed);
    if (countdown >= 0)
    {
        const int32_t next = countdown - n < 0 ? -1 : countdown - n;
        if (latencyRecheckCountdown.compare_exchange_strong(countdown, next, std::memory_order_relaxed) && next < 0)
            RequestLatencyCheck();
    }
    return leftBounded;
}

bool YAudioPlugin::PassBypassedBlock(float** inputs, float** outputs, int32_t n, const YTransportInfo& transport)
{
    // What ProcessBlock reads before it reaches the pass-through, each at the value for which it
    // does nothing else: the locks held above, no wake request, not asleep, no sleep test, no
    // latency re-check counting down, set up, and passing through (as IsBypassPassingThrough
    // answers) with a bypass edge that changes nothing: a smart bypass past its fade and without a
    // dry delay, a plain one with its fade at 1.
    const bool passing = smartBypass ? dryDelayLines.empty() && crossfadePosition >= kCrossfadeComplete
                                     : crossfadePosition == 1.0f;
    if (n < 1 || outputs == nullptr || !bypassState || !passing || !bypass.IsOn() || subOutputPointers.empty() ||
        IsSleeping() || wakeRequested.load(std::memory_order_acquire) ||
        latencyRecheckCountdown.load(std::memory_order_relaxed) >= 0)
        return false;
    // ProcessBlock's sleep test, its cheap terms first (a child sleeps only with its parent).
    const uint8_t flags5 = options.editorFlags[4];
    const bool candidate = sleepOnSilence && (flags5 & kSleepArmed) != 0 &&
                           ((flags5 & kSleepWithParent) != 0 || GetParent() == nullptr) &&
                           GetPluginSleepOnSilence().load(std::memory_order_relaxed);
    if (candidate || !AreBlockLocksHeldAbove(*this, GetProcessingLock(), GetParameterLock()))
        return false;
    try
    {
        UpdateTransport(transport);
        lastHostBlockLength = n;
        const int32_t stride = GetBusStride();
        if (std::min(GetHostChannelCount(), stride) > GetProcessingChannelCount())
            ProcessExtraChannels(inputs, outputs, n);
        if (!dryDelayLines.empty() || gainReductionData != nullptr)
        {
            ProcessPassThrough(inputs, outputs, n, true, true);
            return true;
        }
        // The plain pass: each input bounded into its output (a missing input leaves the output
        // bounded in place), outputs without an input bus silent.
        const int32_t channels = std::min(GetProcessingChannelCount(), stride);
        const int32_t pairs = inputs != nullptr ? std::min(inputBusCount, outputBusCount) : 0;
        // Most often one stereo bus in and out: both channels in one call.
        if (outputBusCount == 1 && pairs == 1 && channels == 2 && outputs[0] != nullptr && outputs[1] != nullptr)
        {
            YVectorKernels::BoundSamplesPair(outputs[0], inputs[0] != nullptr ? inputs[0] : outputs[0], outputs[1],
                                             inputs[1] != nullptr ? inputs[1] : outputs[1], n, kOutputBound);
            return true;
        }
        const auto bound = YVectorKernels::BoundSamples.Get();
        for (int32_t bus = 0; bus < outputBusCount; ++bus)
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                float* output = outputs[bus * stride + c];
                if (output == nullptr)
                    continue;
                if (bus >= pairs)
                {
                    platform::ZeroFloats(output, n);
                    continue;
                }
                const float* input = inputs[bus * stride + c];
                bound(output, input != nullptr ? input : output, n, kOutputBound);
            }
        }
    }
    catch (const YException&)
    {
        BoundOutputs(outputs, n);
    }
    return true;
}

int32_t YAudioPlugin::ProcessLocked(float** inputs, float** outputs, int32_t n, bool countAsWaitingReader)
{
    // The framework's shared/exclusive lock keeps no count of waiting readers; the flag is kept
    // for the processor hosts that pass it.
    (void)countAsWaitingReader;
    YLockable& processingLock = GetProcessingLock();
    YLockable& parameterLock = GetParameterLock();
    const bool heldAbove = AreBlockLocksHeldAbove(*this, processingLock, parameterLock);
    // As in ProcessBlock: either lock still busy sits the block out.
    YBlockLock processingHold(processingLock, YBusyLock::kGiveUp, heldAbove);
    std::optional<YBlockLock> parameterHold;
    if (processingHold.IsHeld())
        parameterHold.emplace(parameterLock, BusyParameterLockHandling(*this, heldAbove), heldAbove);
    if (!parameterHold || !parameterHold->IsHeld())
    {
        ClearOutputs(outputs, n, processingChannelCount);
        return 0;
    }
    try
    {
        const YBlockLockMark mark(processingLock, parameterLock, !children.IsEmpty());
        sleepConsentKept = false;
        return ProcessAsProcessor(inputs, outputs, n);
    }
    catch (const YException&)
    {
        return 0;
    }
}

[[gnu::always_inline]] inline bool YAudioPlugin::ProcessBlockLocked(float** inputs, float** outputs, int32_t n,
                                      const YTransportInfo& transport)
{
    if (subOutputPointers.empty())
    {
        // Never set up: nothing to process with yet.
        ClearOutputs(outputs, n, std::max(busStride, processingChannelCount));
        return false;
    }
    UpdateTransport(transport);
    lastHostBlockLength = n;
    ProcessBypassEdge();
    // Only host channels beyond the processed ones pass alongside.
    if (GetHostChannelCount() > GetProcessingChannelCount())
        ProcessExtraChannels(inputs, outputs, n);
    if (IsBypassPassingThrough())
    {
        // Bypassed (a child of a chain, most often): the input is bounded on its way out instead
        // of copied and then bounded.
        ProcessPassThrough(inputs, outputs, n, true, true);
        return true;
    }
    UpdateModulationState();
    if (agcOn)
        MeasureGainCompensationInput(inputs, n);

    // Inputs that share the outputs' buffers, or that a stereo channel mode rewrites, are copied
    // first; the surround modes only pick channels and leave the inputs as they are.
    const int32_t slots = int32_t(copiedInputPointers.size());
    float** in = inputBusCount > 0 ? inputs : nullptr;
    const bool modeRewritesInputs = activeChannelMode != kLeftRight && activeChannelMode < kSurround;
    if (in != nullptr && outputs != nullptr && (in[0] == outputs[0] || modeRewritesInputs) &&
        slots >= inputBusCount * busStride)
    {
        if (n > inputCopyChannelSamples)
        {
            // Only a block longer than the host announced gets here.
            inputCopyChannelSamples = n;
            inputCopy.SetCount(inputBusCount * std::max(GetProcessingChannelCount(), 1) * n);
        }
        for (int32_t slot = 0; slot < slots; ++slot)
            copiedInputPointers[size_t(slot)] = slot < inputBusCount * busStride ? in[slot] : nullptr;
        for (int32_t bus = 0; bus < inputBusCount; ++bus)
        {
            for (int32_t c = 0; c < processingChannelCount && c < busStride; ++c)
            {
                const float* source = in[bus * busStride + c];
                if (source == nullptr)
                    continue;
                float* copy = inputCopy.Data() + size_t(bus * processingChannelCount + c) * size_t(inputCopyChannelSamples);
                platform::CopyFloats(source, copy, n);
                copiedInputPointers[size_t(bus * busStride + c)] = copy;
            }
        }
        in = copiedInputPointers.data();
    }

    const int32_t factor = std::max(options.oversamplingFactor, 1);
    const bool direct = factor < 2 || oversampler == nullptr;
    outputsLeftBounded = false;
    // One call of the sub-block loop for both paths: it is inlined here, and the oversampled path
    // only points it at the oversampler's channels.
    float** subInputs = in;
    float** subOutputs = outputs;
    int32_t subLength = n;
    const int32_t states = int32_t(oversamplerChannels.size());
    if (!direct)
    {
        const int32_t buses = std::max(inputBusCount, outputBusCount);
        std::fill(oversampledInputPointers.begin(), oversampledInputPointers.end(), nullptr);
        std::fill(oversampledOutputPointers.begin(), oversampledOutputPointers.end(), nullptr);
        for (int32_t bus = 0; bus < buses; ++bus)
        {
            for (int32_t c = 0; c < processingChannelCount; ++c)
            {
                const int32_t state = bus * processingChannelCount + c;
                const int32_t slot = bus * busStride + c;
                if (state >= states || c >= busStride || size_t(slot) >= oversampledInputPointers.size())
                    continue;
                YOversamplerChannel& channel = *oversamplerChannels[size_t(state)];
                if (inputBusCount <= 0)
                    oversampler->PrepareOutput(channel, n);
                else
                    oversampler->Upsample(channel, bus < inputBusCount && in != nullptr ? in[slot] : nullptr, n);
                oversampledInputPointers[size_t(slot)] = inputBusCount > 0 ? channel.GetInput() : nullptr;
                oversampledOutputPointers[size_t(slot)] = channel.GetOutput();
            }
        }
        subInputs = inputBusCount > 0 ? oversampledInputPointers.data() : nullptr;
        subOutputs = oversampledOutputPointers.data();
        subLength = n * factor;
    }
    ProcessSubBlocks(subInputs, subOutputs, subLength);
    if (!direct)
    {
        for (int32_t bus = 0; bus < outputBusCount; ++bus)
        {
            for (int32_t c = 0; c < processingChannelCount && c < busStride; ++c)
            {
                const int32_t state = bus * processingChannelCount + c;
                float* output = outputs[bus * busStride + c];
                if (output != nullptr && state < states)
                    oversampler->Downsample(*oversamplerChannels[size_t(state)], output, n, false);
            }
        }
        ClipOversampledOutput(outputs, n);
    }
    if (agcOn)
        ApplyGainCompensation(outputs, n);
    if (limiterEnabled)
        ApplyOutputLimiter(outputs, n);
    // A bypass, its fade or the dry lines kept filled.
    if (bypassState || crossfadePosition < kCrossfadeComplete || !dryDelayLines.empty())
        ProcessBypassTail(in, outputs, n);
    // Processing that left its outputs bounded (a modular host's last processor bounds the host's
    // channels) needs no second bound, unless a step after it here wrote them again.
    return outputsLeftBounded && direct && lastBlockStraight && !agcOn && !limiterEnabled && !bypassState &&
           crossfadePosition >= kCrossfadeComplete && dryDelayLines.empty() && !auditionDifference &&
           !(activeChannelMode >= kSurround && surroundGainsApply);
}

// --- Sub-blocks -----------------------------------------------------------------------------------

[[gnu::always_inline]] inline void YAudioPlugin::ProcessSubBlocks(float** inputs, float** outputs, int32_t n)
{
    // Every instance publishes here: written only when the tempo moved, so that instances running
    // blocks on several threads do not keep taking the line from each other.
    std::atomic<double>& publishedTempo = GetPublishedTempo();
    if (publishedTempo.load(std::memory_order_relaxed) != midiProcessor.transport.tempo)
        publishedTempo.store(midiProcessor.transport.tempo, std::memory_order_relaxed);
    const YAudioPlugin* parent = GetParent();
    NoteBlockProcessed(parent != nullptr && parent->blockRunning.load(std::memory_order_relaxed) ? parent : nullptr);
    struct RunningMark
    {
        std::atomic<bool>& running;
        ~RunningMark() { running.store(false, std::memory_order_relaxed); }
    } runningMark{blockRunning};
    blockRunning.store(true, std::memory_order_relaxed);

    // The slots of the buses present take the given pointers, the rest none.
    const size_t slots = subOutputPointers.size();
    const int32_t stride = GetBusStride();
    const size_t inputSlots = inputs != nullptr ? std::min(slots, size_t(std::max(inputBusCount * stride, 0))) : 0;
    const size_t outputSlots = std::min(slots, size_t(std::max(outputBusCount * stride, 0)));
    float** const subInputs = subInputPointers.data();
    float** const subOutputs = subOutputPointers.data();
    if (slots == 2 && inputSlots == 2 && outputSlots == 2)
    {
        // Most often one stereo bus in and out: the four pointers, no loop.
        subInputs[0] = inputs[0];
        subInputs[1] = inputs[1];
        subOutputs[0] = outputs[0];
        subOutputs[1] = outputs[1];
    }
    else
    {
        // One pass over the few slots: separate copy and clear loops cost more in their set-up
        // than in their work.
        for (size_t slot = 0; slot < slots; ++slot)
        {
            subInputs[slot] = slot < inputSlots ? inputs[slot] : nullptr;
            subOutputs[slot] = slot < outputSlots ? outputs[slot] : nullptr;
        }
    }
    float** in = inputs != nullptr ? subInputPointers.data() : nullptr;
    float** out = subOutputPointers.data();

    OnBlockStart(in, out, n);
    lastBlockStraight = straightBlocksAllowed && IsStraightBlock(n);
    if (lastBlockStraight)
    {
        // Only the plug-in's own processing between the interpolation's idle steps, with the
        // output and state the sub-block loop would leave.
        const int32_t limit = subBlockLimit;
        InterpolationPrepareIdle(runningSamplePosition);
        blockOffset = 0;
        SetSubBlockStart(0);
        ProcessAudio(in, out, n, true);
        // The processing may have queued automation (a MIDI controller, the editor on this
        // thread): the interpolation then moves it on as after any sub-block.
        if (automation.IsEmpty())
        {
            InterpolationFinishIdle(n);
        }
        else
        {
            InterpolationProcess(n, limit);
            InterpolationFinish();
        }
        runningSamplePosition += n;
        if (activeChannelMode >= kSurround && surroundGainsApply)
            ApplySurroundGains(out, n);
        if (auditionDifference)
            ProcessAuditionDifference(inputs, outputs, n);
        return;
    }
    PrepareChannelModes(in, out, n);

    int32_t limit = subBlockLimit;
    int32_t step = InterpolationPrepare(n, limit, modulationStep, runningSamplePosition,
                                        modulationActive || multiParameterStepsDue);
    // A macro moved by queued automation changes inside the block, on the grid: its block step
    // runs with every sub-block, so that its targets follow at that line and not at the start of
    // the host's next block.
    if (!automation.IsEmpty() && multiParametersEnabled.load(std::memory_order_acquire))
        multiParameterStepsDue = true;
    if (step < 2)
        step = 1;
    int32_t eventCut = INT_MAX;
    if (midiQueueingDisabled == 0)
    {
        midiQueue.SortByPosition();
        for (int32_t i = 0; i < midiQueue.GetCount(); ++i)
        {
            if (midiQueue[i].position > 0)
            {
                eventCut = midiQueue[i].position;
                break;
            }
        }
    }
    blockOffset = 0;
    SetSubBlockStart(0);
    const int32_t first = std::min(step, eventCut);
    if (first >= n)
    {
        DispatchDueMIDIEvents(n, false);
        ProcessAudio(in, out, n);
        InterpolationProcess(n, limit);
    }
    else
    {
        YTransportInfo& transport = midiProcessor.transport;
        int32_t remaining = n;
        int32_t next = first;
        int32_t advanced = 0;
        while (remaining > 0)
        {
            int32_t length = std::max(std::min(next, remaining), 1);
            if (midiQueueingDisabled == 0)
                length = std::max(std::min(DispatchDueMIDIEvents(length, true), remaining), 1);
            ProcessAudio(in, out, length);
            next = InterpolationProcess(length, limit);
            remaining -= length;
            if (remaining <= 0)
                break;
            transport.samplePosition += length;
            blockOffset += length;
            SetSubBlockStart(blockOffset);
            transport.musicalPosition += length * transport.tempo / 60.0 / processingSampleRate;
            AdvancePointers(in, out, int32_t(slots), length);
            advanced += length;
        }
        // The steps after the loop see the block from its start again, and so do events sent
        // before the next block (passed-through host events keep their own positions).
        AdvancePointers(in, out, int32_t(slots), -advanced);
        SetSubBlockStart(0);
    }
    InterpolationFinish();
    runningSamplePosition += n;
    CompleteChannelModes(in, out, n);
    ProcessAuditionDifference(inputs, outputs, n);
}

int32_t YAudioPlugin::DispatchDueMIDIEvents(int32_t length, bool limitByAutomation)
{
    if (midiQueue.IsEmpty())
        return length;
    if (midiQueue[0].position > 0)
    {
        length = std::min(length, midiQueue[0].position);
        midiQueue.Advance(length);
        return length;
    }
    int32_t dispatched = 0;
    while (dispatched < midiQueue.GetCount() && midiQueue[dispatched].position <= 0)
    {
        midiProcessor.ProcessMIDIEvent(0, midiQueue[dispatched].message);
        ++dispatched;
    }
    if (dispatched < midiQueue.GetCount())
        length = std::min(length, midiQueue[dispatched].position);
    if (limitByAutomation)
    {
        for (const YQueuedAutomation* record = automation.GetHead(); record != nullptr; record = record->next)
        {
            const int32_t cut = record->NextCut();
            if (cut >= 1)
                length = std::min(length, cut);
        }
    }
    midiQueue.RemoveFront(dispatched);
    midiQueue.Advance(length);
    return length;
}

[[gnu::always_inline]] inline void YAudioPlugin::ProcessAudio(float** inputs, float** outputs, int32_t n,
                                                              bool straight)
{
    // The prepare step has something to do only for these.
    if (!GetModulatedParameters().IsEmpty() || meterUpdatesDue ||
        (!straight && (modulationActive || multiParameterStepsDue || arpeggiator != nullptr)))
        GuardedCall("YAudioPlugin::ProcessAudio_Prepare", [&] { ProcessAudio_Prepare(inputs, n); });
    GuardedCall("YAudioPlugin::ProcessAudio", [&] {
        RunDeferredSetup();
        ProcessBasicPlugin(inputs, outputs, n);
    });
    ++blockCount;
    // The finish step feeds the editor's displays: without an editor it has nothing to do.
    if (editorPresent.load(std::memory_order_relaxed))
        GuardedCall("YAudioPlugin::ProcessAudio_Finish", [&] { ProcessAudio_Finish(); });
}

CORVALE_BLOCK_CODE void YAudioPlugin::ProcessAudio_Prepare(float** inputs, int32_t n)
{
    // Per-parameter modulation: a new block of the plug-in's context, and each parameter with a
    // modulator moves its block values on and takes its flags for the block.
    // Only a modulated parameter reads the block's context.
    const YArray<YParameter*>& modulated = GetModulatedParameters();
    if (!modulated.IsEmpty())
    {
        blockModulationContext.BeginBlock();
        for (YParameter* parameter : modulated)
            static_cast<YPropertyParameter*>(parameter)->PrepareModulation();
    }
    if (modulationActive)
    {
        // A new round of the modulators' phase groups: each starts where its leader left it. Only
        // the modulators move a group on, so a round without them would leave it as it is.
        for (YLFOTempoPhase& group : modulatorPhaseGroups)
        {
            group.startPhase = group.nextPhase;
            group.increment = 0.0;
            group.calls = 0;
            group.changed = false;
        }
        for (YLFOInterface* modulator : modulators)
        {
            if (modulator->IsRunning())
                modulator->Process(inputs, n, channelCount);
        }
    }
    if (multiParameterStepsDue || meterUpdatesDue)
        StepMultiParametersUnlessResting(n);
    if (arpeggiator != nullptr)
        arpeggiator->Process(n);
}

void YAudioPlugin::StepMultiParameters(int32_t n)
{
    if (multiParameterStepsDue || meterMultiParameters.capacity() < size_t(multiParameters.Count()))
    {
        // Each meter reads its target after the block steps of the multiparameters before it.
        for (YMultiParameter* multiParameter : multiParameters)
        {
            if (meterUpdatesDue)
                multiParameter->UpdateMeter();
            if (multiParameterStepsDue)
                multiParameter->ProcessBlock(n);
        }
        return;
    }
    // No block step: only the meters have something to do (UpdateMeter does nothing for the other
    // kinds).
    if (meterUpdatesDue)
        for (YMultiParameter* multiParameter : meterMultiParameters)
            multiParameter->UpdateMeter();
}

void YAudioPlugin::StepMultiParametersUnlessResting(int32_t n)
{
    // An editor's edits and the block steps reach parameters without a note; a meter list without
    // room for every multiparameter is not complete.
    if (multiParameterStepsDue || !meterUpdatesDue || arpeggiator != nullptr || IsEditorShown() ||
        meterMultiParameters.capacity() < size_t(multiParameters.Count()))
    {
        metersAtRest = false;
        StepMultiParameters(n);
        return;
    }
    // The counts are read before the pass: a change while it runs makes the next block step again.
    const uint32_t sleepChanges = GetSleepInputChanges().load(std::memory_order_acquire);
    const uint32_t changes = multiParameterChanges.load(std::memory_order_acquire);
    if (metersAtRest && sleepChanges == meterRestSleepChanges && changes == meterRestMultiParameterChanges)
        return;
    bool rest = true;
    for (YMultiParameter* meter : meterMultiParameters)
    {
        const YParameter* followed = nullptr;
        if (meter->UpdateMeter(&followed) || followed == nullptr || !HoldsWhileAsleep(*followed))
            rest = false;
    }
    metersAtRest = rest;
    meterRestSleepChanges = sleepChanges;
    meterRestMultiParameterChanges = changes;
}

void YAudioPlugin::ProcessAudio_Finish() { FeedDisplays(); }

bool YAudioPlugin::SyncModulatorPhase(int32_t group, double& phase, double& increment, int32_t n) noexcept
{
    if (group < 0 || group >= kModulatorPhaseGroups)
        return false;
    YLFOTempoPhase& record = modulatorPhaseGroups[group];
    ++record.calls;
    if (!record.changed && increment != record.increment)
    {
        // The leader of this block: its phase and rate become the group's.
        record.changed = true;
        record.changeCall = record.calls;
        record.startPhase = phase;
        record.increment = increment;
        const double next = phase + double(n) * increment;
        record.nextPhase = std::isfinite(next) ? next - std::floor(next) : 0.0;
        return false;
    }
    const bool replaced = increment != record.increment;
    phase = record.startPhase;
    increment = record.increment;
    return replaced;
}

// --- Modulation state and transport ---------------------------------------------------------------

bool YAudioPlugin::IsAnyModulatorRunning() const
{
    bool anyRunning = false;
    for (const YLFOInterface* modulator : modulators)
        anyRunning |= modulator->IsRunning();
    return anyRunning;
}

CORVALE_BLOCK_CODE void YAudioPlugin::UpdateModulationState()
{
    // The modulators are asked only when there are some (IsRunning only reads their switch).
    modulationActive = modulatorsCreated && modulatorsActive && !modulators.IsEmpty() && IsAnyModulatorRunning();
    const bool stepAsked = UpdateMultiParameterActivity();
    FinishModulationState(modulationActive || stepAsked);
}

CORVALE_BLOCK_CODE bool YAudioPlugin::WalkMultiParameterActivity(bool retry, bool enabled, uint32_t changes)
{
    // The activity check of the multiparameters: a true PrepareBlock sets both per-block flags, a
    // meter the meter flag. A propagation that found a lock busy asks for this once.
    multiParameterWalkValid = true;
    walkedMultiParameterChanges = changes;
    walkedMultiParametersEnabled = enabled;
    walkedMultiParameterRetry = retry;
    bool stepAsked = false;
    bool meterAsked = false;
    meterMultiParameters.clear();
    if (enabled || retry)
    {
        // Only a multiparameter of the meter kind has a meter step; the list never outgrows the
        // room made for every multiparameter.
        const bool listed = meterMultiParameters.capacity() >= size_t(multiParameters.Count());
        for (YMultiParameter* multiParameter : multiParameters)
        {
            if (multiParameter->PrepareBlock())
            {
                stepAsked = true;
                meterAsked = true;
            }
            if (multiParameter->mode == YMultiParameter::kMeter)
            {
                meterAsked = true;
                if (listed)
                    meterMultiParameters.push_back(multiParameter);
            }
        }
    }
    multiParameterStepsDue = stepAsked;
    meterUpdatesDue = meterAsked;
    return stepAsked;
}

void YAudioPlugin::FinishModulationState(bool busy)
{
    const YPluginSharedRecord& shared = GetSharedRecord();
    int32_t step = shared.maxLFOBlockSize;
    if (offline)
        step = std::min(step, shared.maxLFOBlockSizeOffline);
    step = std::max(step, 1);
    modulationStep = std::min(maxBlockSize, step);
    subBlockLimit = busy ? modulationStep : maxBlockSize;
}

CORVALE_BLOCK_CODE void YAudioPlugin::UpdateTransport(const YTransportInfo& host)
{
    YTransportInfo& own = midiProcessor.transport;
    const int32_t previousBlock = lastHostBlockLength;
    const double tempo = host.tempo >= 0.0 ? host.tempo : (own.tempo >= 0.0 ? own.tempo : 120.0);
    own.tempo = tempo;
    own.samplePosition = host.samplePosition >= 0 ? host.samplePosition
                                                   : std::max<int64_t>(blockStartSamplePosition, 0) + previousBlock;
    own.musicalPosition = host.musicalPosition >= 0.0
                              ? host.musicalPosition
                              : tempo * previousBlock / (hostSampleRate * 60.0) + std::max(blockStartMusicalPosition, 0.0);
    if (host.timeSignatureNumerator > 0)
        own.timeSignatureNumerator = host.timeSignatureNumerator;
    if (host.timeSignatureDenominator > 0)
        own.timeSignatureDenominator = host.timeSignatureDenominator;
    if (host.barStart >= 0.0)
    {
        own.barStart = host.barStart;
    }
    else
    {
        const int32_t numerator = own.timeSignatureNumerator > 0 ? own.timeSignatureNumerator : 4;
        const double whole = std::trunc(own.musicalPosition);
        own.barStart = BarStartOfBeat(whole, numerator);
    }
    own.cycleStart = host.cycleStart;
    own.cycleEnd = host.cycleEnd;
    uint8_t flags = 0;
    if ((host.flags & YTransportInfo::kPlayStateChanged) != 0 ||
        (host.flags & YTransportInfo::kPlaying) != (own.flags & YTransportInfo::kPlaying))
        flags |= YTransportInfo::kPlayStateChanged;
    flags |= host.flags & YTransportInfo::kPlaying;
    if ((host.flags & YTransportInfo::kPositionJumped) != 0 ||
        std::fabs(own.musicalPosition - previousMusicalPosition) > 2.0)
        flags |= YTransportInfo::kPositionJumped;
    own.flags = flags;
    previousMusicalPosition = own.musicalPosition;
    blockStartSamplePosition = own.samplePosition;
    blockStartMusicalPosition = own.musicalPosition;
}

// --- Silence and sleep ------------------------------------------------------------------------------

CORVALE_BLOCK_CODE bool YAudioPlugin::AreInputsSilent(float** inputs, int32_t n) const noexcept
{
    if (inputs == nullptr)
        return true;
    // The counts in locals: the kernel calls between the tests would make the compiler load them
    // again.
    const int32_t buses = inputBusCount;
    const int32_t stride = busStride.load(std::memory_order_relaxed);
    const int32_t channels = std::min(processingChannelCount.load(std::memory_order_relaxed), stride);
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* channel = inputs[bus * stride + c];
            if (channel != nullptr && YVectorKernels::AnyAbsAtLeast(channel, n, kSilenceThreshold))
                return false;
        }
    }
    return true;
}

bool YAudioPlugin::CheckSilence(float* const* inputs, float* const* outputs, int32_t n)
{
    bool sound = !AreInputsSilent(const_cast<float**>(inputs), n);
    for (int32_t bus = 0; bus < outputBusCount && !sound && outputs != nullptr; ++bus)
    {
        for (int32_t c = 0; c < processingChannelCount && c < busStride && !sound; ++c)
        {
            const float* channel = outputs[bus * busStride + c];
            sound = channel != nullptr && YVectorKernels::AnyAbsAtLeast(channel, n, kSilenceThreshold);
        }
    }
    if (sound)
    {
        MarkAwake();
        return false;
    }
    if (silenceCountdown > 0)
        silenceCountdown -= n;
    if (silenceCountdown >= 1)
        return false;
    if (!tailRequested)
    {
        tailRequested = true;
        silenceCountdown = GetSleepTail();
        if (silenceCountdown >= 1)
            return false;
    }
    if (!ConsentToSleep())
        return false;
    silenceCountdown = kSleepMarker;
    sleeping.store(true, std::memory_order_relaxed);
    processingStateChanged = true;
    return true;
}

bool YAudioPlugin::ConsentToSleep()
{
    // The count is read before the walk: a change while it runs makes the next block walk again.
    const uint32_t changes = GetSleepInputChanges().load(std::memory_order_acquire);
    sleepConsentKept = MaySleep();
    sleepConsentChanges = changes;
    return sleepConsentKept;
}

bool YAudioPlugin::MayStayAsleep()
{
    if (sleepConsentKept && GetSleepInputChanges().load(std::memory_order_acquire) == sleepConsentChanges)
        return true;
    return ConsentToSleep();
}

void YAudioPlugin::ClearOutputs(float** outputs, int32_t n, int32_t channels) const noexcept
{
    if (outputs == nullptr)
        return;
    const int32_t buses = outputBusCount;
    const int32_t stride = busStride.load(std::memory_order_relaxed);
    const int32_t cleared = std::min(channels, stride);
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        for (int32_t c = 0; c < cleared; ++c)
        {
            if (float* channel = outputs[bus * stride + c])
                platform::ZeroFloats(channel, n);
        }
    }
}

CORVALE_BLOCK_CODE void YAudioPlugin::BoundOutputs(float** outputs, int32_t n) const noexcept
{
    if (outputs == nullptr)
        return;
    // Most often one stereo bus: both channels in one call, on a path that keeps nothing in saved
    // registers (every processor of a chain bounds its outputs each block).
    if (outputBusCount == 1 && std::min(GetProcessingChannelCount(), GetBusStride()) == 2 && outputs[0] != nullptr &&
        outputs[1] != nullptr)
    {
        YVectorKernels::BoundSamplesPair(outputs[0], outputs[0], outputs[1], outputs[1], n, kOutputBound);
        return;
    }
    BoundOutputChannels(outputs, n);
}

void YAudioPlugin::BoundOutputChannels(float** outputs, int32_t n) const noexcept
{
    // The counts are read once.
    const int32_t buses = outputBusCount;
    const int32_t stride = GetBusStride();
    const int32_t channels = std::min(GetProcessingChannelCount(), stride);
    const auto bound = YVectorKernels::BoundSamples.Get();
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            float* channel = outputs[bus * stride + c];
            if (channel == nullptr)
                continue;
            // A NaN becomes 0, and so does a subnormal (which slows every later stage of the host
            // down).
            bound(channel, channel, n, kOutputBound);
        }
    }
}

bool YAudioPlugin::AreOutputsBoundedBy(const YAudioPlugin& writer, float* const* writerOutputs,
                                       float* const* outputs) const noexcept
{
    if (outputs == nullptr)
        return true;
    if (writerOutputs == nullptr)
        return false;
    // Most often one output bus of the writer's layout, each channel the writer's of the same
    // slot: a compare per channel.
    const int32_t stride = GetBusStride();
    const int32_t channels = std::min(GetProcessingChannelCount(), stride);
    if (outputBusCount == 1 && writer.outputBusCount >= 1 && writer.GetBusStride() == stride &&
        channels <= writer.GetProcessingChannelCount())
    {
        bool same = true;
        for (int32_t c = 0; c < channels; ++c)
            same &= outputs[c] == nullptr || outputs[c] == writerOutputs[c];
        if (same)
            return true;
    }
    return AreChannelsAmongBounded(*this, outputs, outputBusCount, writer, writerOutputs, writer.outputBusCount);
}

// --- Update pass --------------------------------------------------------------------------------------

void YAudioPlugin::ProcessUpdate()
{
    if (!IsEditorShown() || processingSampleRate < 1.0)
        return;
    for (YLFOInterface* modulator : modulators)
        modulator->ProcessUpdate();
    UpdateDisplays();
}

} // namespace corvale
