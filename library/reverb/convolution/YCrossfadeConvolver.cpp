/*
 * Convolves audio with one bank while the other is rebuilt, then fades from the first to the
 * second and swaps them. A request flag is picked up by ProcessPass, which takes the snapshot and
 * queues the task; Execute builds into the next bank and reports through rebuildDone, and a later
 * pass sees that and starts the fade. No build starts while another is out or a fade runs, so
 * builder and fade never use the next bank together. A generation number marks builds that a rate
 * change or reset has made stale.
 */
#include "reverb/convolution/YCrossfadeConvolver.h"

#include "core/YErrorReporting.h"
#include "dsp/kernels/YVectorKernels.h"
#include "module/YTaskScheduler.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YCrossfadeConvolver::YCrossfadeConvolver()
{
    // Resolved here, on the set-up path: asking for the default scheduler takes locks, and the
    // block process queues its rebuilds without any.
    scheduler = &YConvolution::GetDefaultScheduler();
}

YCrossfadeConvolver::~YCrossfadeConvolver()
{
    // A worker may still be writing into a bank, so the rebuild has to end before the banks are
    // cleared.
    StopRebuild();
    banks[0].Clear();
    banks[1].Clear();
}

void YCrossfadeConvolver::SetThreaded(bool enabled)
{
    StopRebuild();
    threaded = enabled;
    banks[0].SetThreaded(enabled);
    banks[1].SetThreaded(enabled);
}

void YCrossfadeConvolver::SetScheduler(YTaskScheduler* taskScheduler)
{
    // The task sits on the old scheduler's queue, so it must be cancelled there before the pointer
    // changes.
    StopRebuild();
    scheduler = taskScheduler != nullptr ? taskScheduler : &YConvolution::GetDefaultScheduler();
    banks[0].SetScheduler(taskScheduler);
    banks[1].SetScheduler(taskScheduler);
}

void YCrossfadeConvolver::StopRebuild() noexcept
{
    GuardedCall("YCrossfadeConvolver::StopRebuild", [&] {
        YTaskScheduler& taskScheduler = scheduler != nullptr ? *scheduler : YConvolution::GetDefaultScheduler();
        // A queued rebuild is taken off its queue; a running one ends after its current run.
        taskScheduler.CancelTask(this, 0);
        WaitUntilIdle();
    });
    // No task is out any more. A done flag left set would make the next queued build look finished
    // at once.
    queued = false;
    rebuildDone.store(false, std::memory_order_relaxed);
}

void YCrossfadeConvolver::SetSampleRate(int32_t channels, double rate, bool rebuildNow)
{
    // The pointer and sample arrays in Process and ProcessPass have kMaxChannels entries, and this
    // clamp keeps their loops inside them.
    channelCount = std::clamp(channels, 0, kMaxChannels);
    sampleRate = rate;
    crossfading = false;
    fadeGain = 0.0f;
    fadeStep = 0.0f;
    fadeLeft = 0;
    rebuildRequested.store(false, std::memory_order_relaxed);
    // A build still out belongs to the old generation and is dropped when it ends.
    ++generation;
    if (threaded)
    {
        if (rebuildNow)
        {
            hasResponse = false;
            // queued is left alone: if an old build is still out, ProcessPass first sees it end
            // and drops it, then serves this request.
            rebuildRequested.store(true, std::memory_order_release);
        }
        return;
    }
    StopRebuild();
    if (rebuildNow)
    {
        rebuildChannelCount = channelCount;
        TakeRebuildSnapshot();
        YConvolutionBank* target = next.load(std::memory_order_relaxed);
        RunRebuild(*target);
        // No fade here: the banks trade places directly, and the old current bank becomes the
        // target of the following build.
        next.store(current.load(std::memory_order_relaxed), std::memory_order_relaxed);
        current.store(target, std::memory_order_relaxed);
        hasResponse = true;
    }
}

void YCrossfadeConvolver::ResetBanks()
{
    ++generation;
    hasResponse = false;
    crossfading = false;
    fadeLeft = 0;
    rebuildRequested.store(false, std::memory_order_relaxed);
    // With threading on, a worker may be building into a bank, so the banks are left as they are
    // and hasResponse alone silences the output.
    if (!threaded)
    {
        StopRebuild();
        banks[0].Clear();
        banks[1].Clear();
    }
}

void YCrossfadeConvolver::RunRebuild(YConvolutionBank& bank) noexcept
{
    bool built = false;
    GuardedCall("YCrossfadeConvolver::RunRebuild", [&] {
        // Stage tasks of the bank's last use may still be queued: stop them before the filters
        // change under them.
        for (int32_t c = 0; c < bank.GetChannelCount(); ++c)
            YConvolution::ClearState(bank.GetState(c));
        Rebuild(bank);
        built = true;
    });
    // built stays false unless Rebuild ran to its end; a threaded build that failed is then
    // dropped instead of faded in.
    finishedBuilt.store(built, std::memory_order_relaxed);
}

void YCrossfadeConvolver::Execute(YTaskScheduler&, YThread&)
{
    // The build is labelled with the generation it was queued under, since set-up may raise the
    // live one meanwhile.
    const uint32_t building = taskGeneration;
    RunRebuild(*next.load(std::memory_order_acquire));
    finishedGeneration.store(building, std::memory_order_relaxed);
    // This release store comes last: the acquire load in ProcessPass that sees it also sees the
    // finished bank and the two result fields.
    rebuildDone.store(true, std::memory_order_release);
}

void YCrossfadeConvolver::StartCrossfade() noexcept
{
    // At 48000 Hz the fade takes 2400 samples. The minimum of 1 avoids a division by zero at rate
    // 0.
    const int32_t length = std::max(1, static_cast<int32_t>(kFadeSeconds * sampleRate));
    fadeGain = 1.0f;
    fadeStep = static_cast<float>(1.0 / length);
    fadeLeft = length;
    crossfading = true;
}

void YCrossfadeConvolver::Process(const float* const* inputs, float* const* outputs, int32_t count) noexcept
{
    const int32_t channels = channelCount;
    const float* in[kMaxChannels];
    float* out[kMaxChannels];
    for (int32_t done = 0; done < count;)
    {
        // The stack buffers of ProcessPass hold kMaxPass samples, so 2500 samples run as 1024,
        // 1024 and 452.
        const int32_t n = std::min(kMaxPass, count - done);
        for (int32_t c = 0; c < channels; ++c)
        {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        ProcessPass(in, out, n);
        done += n;
    }
}

void YCrossfadeConvolver::ProcessPass(const float* const* inputs, float* const* outputs, int32_t count) noexcept
{
    const int32_t channels = channelCount;
    if (queued && rebuildDone.load(std::memory_order_acquire))
    {
        queued = false;
        rebuildDone.store(false, std::memory_order_relaxed);
        // A build queued under generation 4 that ends after a reset has raised it to 5 is dropped
        // here.
        if (finishedGeneration.load(std::memory_order_relaxed) == generation &&
            finishedBuilt.load(std::memory_order_relaxed))
            StartCrossfade();
        else
            ++droppedRebuilds;
    }
    // A request made during a build or fade stays set until both are over, so several requests
    // merge into one rebuild with the latest parameters.
    if (!crossfading && !queued && rebuildRequested.load(std::memory_order_acquire))
    {
        // Cleared before the snapshot: a request that arrives during the copy then stays set and
        // leads to another build.
        rebuildRequested.store(false, std::memory_order_relaxed);
        rebuildChannelCount = channelCount;
        TakeRebuildSnapshot();
        if (threaded)
        {
            // Label and flag are written before AddTask because a worker may start the task at
            // once.
            taskGeneration = generation;
            queued = true;
            YTaskScheduler& taskScheduler = scheduler != nullptr ? *scheduler : YConvolution::GetDefaultScheduler();
            taskScheduler.AddTask(this, kRebuildPriority, true);
        }
        else
        {
            RunRebuild(*next.load(std::memory_order_relaxed));
            if (finishedBuilt.load(std::memory_order_relaxed))
                StartCrossfade();
        }
    }

    if (!crossfading)
    {
        if (hasResponse)
            ProcessBank(*current.load(std::memory_order_relaxed), inputs, outputs, count, channels);
        else
            for (int32_t c = 0; c < channels; ++c)
                platform::ZeroFloats(outputs[c], count);
        return;
    }

    // Both banks see the same input, also when the call works in place.
    alignas(32) float kept[kMaxChannels][kMaxPass];
    alignas(32) float faded[kMaxChannels][kMaxPass];
    const float* sources[kMaxChannels];
    float* targets[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c)
    {
        sources[c] = inputs[c];
        if (inputs[c] == outputs[c])
        {
            platform::CopyFloats(inputs[c], kept[c], count);
            sources[c] = kept[c];
        }
        targets[c] = faded[c];
    }
    if (hasResponse)
        ProcessBank(*current.load(std::memory_order_relaxed), inputs, outputs, count, channels);
    else
        for (int32_t c = 0; c < channels; ++c)
            platform::ZeroFloats(outputs[c], count);

    // Samples left until the outgoing gain reaches 0. In a 2400-sample fade, after two passes of
    // 1024 the gain is about 0.147 and k about 352, so a third full pass ramps that many samples
    // and copies the rest from the incoming bank.
    const float k = std::ceil(fadeGain / fadeStep);
    const int32_t m = k < static_cast<float>(count) ? std::max(0, static_cast<int32_t>(k)) : count;
    ProcessBank(*next.load(std::memory_order_relaxed), sources, targets, count, channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        // The gains start at fadeGain and 1 - fadeGain and move by the same step in opposite
        // directions, so they add up to 1 throughout.
        YVectorKernels::MultiplyByRamp(outputs[c], outputs[c], m, fadeGain, -static_cast<double>(fadeStep));
        YVectorKernels::AddScaledByRamp(outputs[c], faded[c], m, 1.0 - fadeGain, fadeStep);
        if (m < count)
            platform::CopyFloats(faded[c] + m, outputs[c] + m, count - m);
    }
    fadeGain -= static_cast<float>(m) * fadeStep;
    fadeLeft -= m;
    // The sample counter ends the fade even if rounding leaves a trace of gain; m < count covers a
    // ramp that ended inside this pass.
    if (fadeLeft <= 0 || m < count)
    {
        YConvolutionBank* incoming = next.load(std::memory_order_relaxed);
        // The release store pairs with the acquire load in Execute, which builds into this bank
        // next.
        next.store(current.load(std::memory_order_relaxed), std::memory_order_release);
        current.store(incoming, std::memory_order_release);
        crossfading = false;
        hasResponse = true;
        fadeGain = 0.0f;
        fadeLeft = 0;
    }
}

} // namespace corvale
