/*
 * Convolves a signal with a long response without added latency: the first samples run as a
 * direct-form filter, the rest as FFT partitions in up to four stages of growing block size.
 * Initialize splits a response into spectra, InitializeState builds one channel's buffers from
 * that layout, and Process streams through them, so they are called in that order. Process calls
 * CompleteBlock after every 128 samples, which feeds larger stages from smaller ones and starts
 * the due runs. Stages after the first can run on a scheduler's worker; an atomic phase decides
 * whether the worker or the audio thread performs a run.
 */
#include "dsp/spectral/YConvolution.h"

#include "core/YErrorReporting.h"
#include "dsp/kernels/convolution/YConvolutionKernels.h"
#include "dsp/kernels/convolution/YPartitionKernels.h"
#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"
#include "platform/signalkit/SignalKit.h"
#include "platform/Sync.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace corvale
{

namespace
{

constexpr int32_t kSmallBlock = YConvolution::kStageBlocks[0];

void ZeroArray(YArray<float, 0, YHeapKind::Aligned32>& values, int32_t count)
{
    values.SetCount(count);
    platform::ZeroFloats(values.Data(), count);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

YConvolution::Layout YConvolution::ComputeLayout(int32_t length) noexcept
{
    Layout result;
    if (length < 1)
        return result;
    const int64_t L = length;
    // The head covers 256 samples and small partitions the rest, rounded up. Each trade below
    // swaps four partitions for one four times as long, so the covered total stays the length
    // rounded up to 128: 1800 samples give 13 small partitions, then 9 and one of 512, and 256 +
    // 1152 + 512 = 1920.
    int64_t n128 = std::max<int64_t>(0, (L + 127) / 128 - 2);
    int64_t n512 = 0;
    int64_t n2048 = 0;
    int64_t d1 = 0;
    int64_t d2 = 0;
    if (n128 > 0)
        result.stageCount = 1;
    if (L >= 1536)
    {
        n512 = (L - 1024) / 512;
        n128 -= 4 * n512;
        result.stageCount = 2;
        // A stage's output starts two of its blocks after its input, so the 512-sample stage can
        // begin no earlier than tap 1024. r is how far the small partitions reach past that: 384
        // for 1800 samples, so the stage's input is held back by d1 = 3 small blocks.
        const int64_t r = 256 + 128 * n128 - 1024;
        d1 = r / 128;
        if (r == 512)
        {
            // Four small partitions make one more 512-sample partition.
            d1 = 0;
            n128 -= 4;
            ++n512;
        }
    }
    if (L >= 6144)
    {
        n2048 = (L - 4096) / 2048;
        n512 -= 4 * n2048;
        result.stageCount = 3;
        const int64_t m = 256 + 128 * n128 + 512 * n512;
        d2 = (m - 4096) / 512;
        // m is rounded down because it still carries the d1 * 128 samples of the stage before,
        // whose delayed input feeds this stage. For 7000 samples m = 4992, d2 = 1, and the stage
        // starts at 4096 + 512 + 384.
        if (m / 512 * 512 == 6144)
        {
            d2 = 0;
            n512 -= 4;
            ++n2048;
        }
    }
    int64_t n8192 = 0;
    int64_t d3 = 0;
    if (L >= kFourthStageLength)
    {
        // The same step once more: the 8192-sample stage starts two of its blocks in, after
        // 6 to 9 partitions of 2048 samples.
        n8192 = (L - 16384) / 8192;
        n2048 -= 4 * n8192;
        result.stageCount = 4;
        const int64_t m = 256 + 128 * n128 + 512 * n512 + 2048 * n2048;
        d3 = (m - 16384) / 2048;
        if (m / 2048 * 2048 == 24576)
        {
            d3 = 0;
            n2048 -= 4;
            ++n8192;
        }
    }
    result.partitionCounts[0] = static_cast<int32_t>(n128);
    result.partitionCounts[1] = static_cast<int32_t>(n512);
    result.partitionCounts[2] = static_cast<int32_t>(n2048);
    result.partitionCounts[3] = static_cast<int32_t>(n8192);
    result.firstDelay = static_cast<int32_t>(d1);
    result.secondDelay = static_cast<int32_t>(d2);
    result.thirdDelay = static_cast<int32_t>(d3);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Filter set-up

void YConvolution::Initialize(const float* response, int32_t length) noexcept
{
    GuardedCall("YConvolution::Initialize", [&] {
        if (length < 1 || response == nullptr)
        {
            Clear();
            return;
        }
        layout = ComputeLayout(length);

        const int32_t headCount = std::min(length, kHeadSamples);
        const int32_t rounded = (headCount + 15) / 16 * 16;
        // The direct-form kernel applies whole groups of 16 taps: the head is padded with zeros.
        std::fill(std::begin(head), std::end(head), 0.0f);
        std::memcpy(head, response, sizeof(float) * static_cast<size_t>(headCount));
        headLength = rounded;
        const float* source = response + headCount;
        // The stages follow each other in the response, so source and remaining walk on through
        // all of them and just the very last partition can be short.
        int32_t remaining = length - headCount;

        for (int32_t stage = 0; stage < kMaxStages; ++stage)
        {
            YArray<Partition>& list = partitions[stage];
            YArray<const float*>& spectra = partitionSpectra[stage];
            if (stage >= layout.stageCount)
            {
                list.SetCount(0);
                list.SetCapacity(0);
                spectra.SetCount(0);
                spectra.SetCapacity(0);
                continue;
            }
            const int32_t block = kStageBlocks[stage];
            const int32_t size = 2 * block;
            list.SetCount(layout.partitionCounts[stage]);
            spectra.SetCount(list.Count());
            YFFT fft;
            fft.SetSize(size);
            for (Partition& partition : list)
            {
                // Buffers are reused; a larger one left by a longer block is trimmed to the size.
                partition.spectrum.SetCount(size);
                if (partition.spectrum.Capacity() > size)
                    partition.spectrum.SetCapacity(size);
                // Taken after the resizing above, which may move the storage.
                float* values = partition.spectrum.Data();
                const int32_t used = std::max(0, std::min(block, remaining));
                if (used > 0)
                    std::memcpy(values, source, sizeof(float) * static_cast<size_t>(used));
                // The zero half keeps the spectral product from wrapping around: B samples
                // convolved with B taps need 2B - 1 values.
                platform::ZeroFloats(values + used, size - used);
                partition.sampleCount = used;
                fft.Forward(values);
                YPartitionKernels::GroupSpectrum(values, size);
                // The table points into the partitions' own storage, so an entry holds until its
                // spectrum or the list is resized.
                spectra[static_cast<int32_t>(&partition - list.Data())] = values;
                source += used;
                remaining -= used;
            }
        }
    });
}

// Leaves headLength at 0, which makes Process pass its input through unchanged. Stages read
// partitionSpectra during a run, so states built on this filter must be stopped before the spectra
// are freed here.
void YConvolution::Clear() noexcept
{
    layout = Layout();
    headLength = 0;
    for (YArray<Partition>& list : partitions)
    {
        list.SetCount(0);
        list.SetCapacity(0);
    }
    for (YArray<const float*>& spectra : partitionSpectra)
    {
        spectra.SetCount(0);
        spectra.SetCapacity(0);
    }
}

YTaskScheduler& YConvolution::GetDefaultScheduler()
{
    YTaskScheduler& main = YSharedResources::Get().GetMainScheduler();
    // A thread count already set on the shared scheduler is left alone.
    if (main.GetThreadCount() == 0)
        main.SetThreadCount(-1);
    return main;
}

// Sizes the stages from the filter's current layout, so it has to be repeated after an Initialize
// that changes the layout. It allocates and waits for running stages, so it belongs on a set-up
// path.
void YConvolution::InitializeState(State& state) noexcept
{
    GuardedCall("YConvolution::InitializeState", [&] {
        ClearState(state);
        std::fill(std::begin(state.ring), std::end(state.ring), 0.0f);
        state.position = kHeadSamples;
        YTaskScheduler* taskScheduler = nullptr;
        if (threaded && layout.stageCount > 1)
            taskScheduler = scheduler != nullptr ? scheduler : &GetDefaultScheduler();
        for (int32_t i = 0; i < layout.stageCount; ++i)
        {
            auto stage = std::make_unique<FFTStage>(*this, i);
            const int32_t block = kStageBlocks[i];
            const int32_t size = 2 * block;
            const int32_t count = layout.partitionCounts[i];
            stage->block = block;
            stage->partitionCount = count;
            // The first stage gets none, so CompleteBlock runs it on the calling thread in every
            // block.
            stage->scheduler = i > 0 ? taskScheduler : nullptr;
            stage->fft.SetSize(size);
            // The input slots and the accumulation buffer, one block of 2B values each.
            ZeroArray(stage->storage, size * (count + 1));
            stage->slots.SetCount(count);
            for (int32_t s = 0; s < count; ++s)
                stage->slots[s] = stage->storage.Data() + static_cast<size_t>(size) * s;
            // The extra block lets CompleteBlock swap a filled input into the slots instead of
            // copying it, and collect the next input while a run reads the slots. After the first
            // swap the pointers no longer follow the storage order.
            stage->accumulation = stage->storage.Data() + static_cast<size_t>(size) * count;
            stage->fill = 0;
            stage->currentSlot = 0;
            ZeroArray(stage->spectrum, size);
            stage->delaySlots = layout.GetDelay(i);
            ZeroArray(stage->delayRing, stage->delaySlots * (i > 0 ? kStageBlocks[i - 1] : 0));
            stage->delayPosition = 0;
            stage->ringLength = 3 * block;
            ZeroArray(stage->outputRing, stage->ringLength);
            stage->readPosition = 0;
            // Reading starts at 0 and writing at 2B, so a run started once B samples are in writes
            // one whole block ahead of the reader. With B = 512, the block of samples 0 to 511
            // contributes from output sample 1024 on.
            stage->writePosition = size;
            state.stages.Add(std::move(stage));
        }
    });
}

void YConvolution::ClearState(State& state) noexcept
{
    GuardedCall("YConvolution::ClearState", [&] {
        for (auto& stage : state.stages)
            stage->StopThread();
        state.stages.SetCount(0);
        state.stages.SetCapacity(0);
    });
}

YConvolution::State::~State()
{
    YConvolution::ClearState(*this);
}

// ---------------------------------------------------------------------------------------------
// Stages

YConvolution::FFTStage::FFTStage(const YConvolution& filter, int32_t stageIndex)
    : filter(filter), stageIndex(stageIndex)
{
}

// Run works on this object's buffers, so no worker may still be in it when the members are
// destroyed.
YConvolution::FFTStage::~FFTStage()
{
    StopThread();
}

void YConvolution::FFTStage::StopThread() noexcept
{
    GuardedCall("YConvolution::FFTStage::StopThread", [&] {
        if (scheduler != nullptr)
        {
            // A queued run is taken off the queue; a running one ends after its current run,
            // which is all there is to wait for.
            scheduler->CancelTask(this, 0);
            WaitUntilIdle();
        }
        // A cancelled run leaves the phase at kDue, which would make a later SettleStage perform
        // it.
        phase.store(kIdle, std::memory_order_release);
    });
}

// The exchange from kDue to kRunning settles who performs a run: a worker and the audio thread may
// both try, and one succeeds. The winner stores kIdle with release order afterwards, which
// publishes its output.
bool YConvolution::FFTStage::Claim() noexcept
{
    int32_t expected = kDue;
    return phase.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void YConvolution::FFTStage::Execute(YTaskScheduler&, YThread&)
{
    // The audio thread may have performed the run already; then there is nothing to do.
    if (Claim())
    {
        Run();
        phase.store(kIdle, std::memory_order_release);
    }
}

// One overlap-add step over all partitions of the stage. The caller must own the run, through
// Claim or because the stage has no scheduler, since slots, ring and positions change here without
// a lock.
void YConvolution::FFTStage::Run() noexcept
{
    const int32_t size = 2 * block;
    const int32_t count = partitionCount;
    if (count <= 0)
        return;
    float* input = slots[currentSlot];
    // Slot buffers are reused, so the upper half may still hold part of an old spectrum.
    platform::ZeroFloats(input + block, block);
    fft.Forward(input);
    // The delay line holds the spectra in the grouped form its accumulation runs on.
    YPartitionKernels::GroupSpectrum(input, size);
    float* sum = spectrum.Data();
    // Slots run backwards in time: the newest block is at currentSlot and the one k blocks older
    // is k slots further on, wrapping around, where it meets partition k.
    YPartitionKernels::AccumulatePartitions(sum, slots.Data(), currentSlot,
                                            filter.partitionSpectra[stageIndex].Data(), count, size);
    YPartitionKernels::UngroupSpectrum(sum, size);
    fft.Inverse(sum);

    float* ring = outputRing.Data();
    // The ring holds three blocks, so the write position goes 2B, 0, B, 2B. The result's first
    // half is added to the tail the previous run left there; the second half is copied over output
    // already read. At 2B that second half wraps to the ring's start.
    if (writePosition > block)
    {
        platform::CopyFloats(sum + block, ring, block);
        platform::AddInPlace(sum, ring + 2 * block, block);
        writePosition = 0;
    }
    else
    {
        platform::AddInPlace(sum, ring + writePosition, block);
        platform::CopyFloats(sum + block, ring + writePosition + block, block);
        writePosition += block;
    }
    // Steps onto the oldest spectrum, which the next block replaces: with 4 slots the order is 0,
    // 3, 2, 1.
    currentSlot = (currentSlot > 0 ? currentSlot : count) - 1;
}

// ---------------------------------------------------------------------------------------------
// Processing

void YConvolution::SettleStage(State& state, FFTStage& stage) noexcept
{
    // A stage without a scheduler stays at kIdle and returns at once. A worker may still claim the
    // run between this load and the Claim below; the call then falls through to the wait.
    int32_t phase = stage.phase.load(std::memory_order_acquire);
    if (phase == FFTStage::kIdle)
        return;
    if (phase == FFTStage::kDue && stage.Claim())
    {
        // No worker has started it: run it here rather than wait for one. The queued task finds
        // nothing to do when a worker takes it.
        stage.Run();
        stage.phase.store(FFTStage::kIdle, std::memory_order_release);
        ++state.inlineRuns;
        return;
    }
    ++state.waits;
    while (stage.phase.load(std::memory_order_acquire) != FFTStage::kIdle)
        platform::PauseProcessor();
}

void YConvolution::CompleteBlock(State& state) const noexcept
{
    const int32_t stageCount = layout.stageCount;
    if (stageCount > 0)
    {
        FFTStage& first = *state.stages[0];
        float* newest = state.ring + kRingSize - kSmallBlock;
        platform::CopyFloats(newest, first.slots[first.currentSlot], kSmallBlock);

        // Hand the block on to the larger stages; a stage is due when its block is complete.
        bool due[kMaxStages] = {true, false, false, false};
        for (int32_t i = 0; i + 1 < stageCount; ++i)
        {
            FFTStage& source = *state.stages[i];
            FFTStage& target = *state.stages[i + 1];
            const int32_t block = source.block;
            const float* current = source.slots[source.currentSlot];
            float* destination = target.accumulation + target.fill;
            if (target.delaySlots > 0)
            {
                // The cell's old block goes out before the new one takes its place, which delays
                // by exactly delaySlots source blocks: with 3, block 0 comes out as block 3 goes
                // in.
                float* delayed = target.delayRing.Data() + static_cast<size_t>(target.delayPosition) * block;
                platform::CopyFloats(delayed, destination, block);
                platform::CopyFloats(current, delayed, block);
                target.delayPosition = (target.delayPosition + 1) % target.delaySlots;
            }
            else
                platform::CopyFloats(current, destination, block);
            target.fill += block;
            // An unfinished block ends the hand-on, since each larger stage is fed by the one
            // before it. Four small blocks complete one of 512 samples.
            if (target.fill < target.block)
                break;
            // The previous run reads the slots and moves currentSlot at its end, so it must be
            // over before the swap. Its output is also needed from the next sample on; it has had
            // one whole block of this stage to finish.
            SettleStage(state, target);
            std::swap(target.accumulation, target.slots[target.currentSlot]);
            target.fill = 0;
            due[i + 1] = true;
        }

        // Runs start only after the hand-on, because a run overwrites its input samples with their
        // spectrum and moves currentSlot, while the next stage still has to copy those samples.
        first.Run();
        for (int32_t i = 1; i < stageCount; ++i)
        {
            if (!due[i])
                continue;
            FFTStage& stage = *state.stages[i];
            if (stage.scheduler != nullptr)
            {
                // Set before the task is queued: a worker arriving earlier would find nothing to
                // claim and return without running. The release order also publishes the swapped
                // slot.
                stage.phase.store(FFTStage::kDue, std::memory_order_release);
                stage.scheduler->AddTask(&stage, kStagePriorities[i], true);
            }
            else
                stage.Run();
        }
    }
    // Keeps the newest samples as history for the head's taps; source and destination overlap,
    // hence memmove.
    std::memmove(state.ring, state.ring + kSmallBlock, sizeof(float) * kHeadSamples);
    state.position = kHeadSamples;
}

void YConvolution::Process(State& state, const float* in, float* out, int32_t count) const noexcept
{
    if (count <= 0)
        return;
    if (headLength == 0)
    {
        if (in != out)
            std::memmove(out, in, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    const int32_t stageCount = std::min(layout.stageCount, state.stages.Count());
    while (count > 0)
    {
        // A piece stops at the ring's end, so 300 samples from a block start run as 128, 128 and
        // 44. The output rings are multiples of 128 long, so a piece never crosses their end
        // either.
        const int32_t n = std::min(count, kRingSize - state.position);
        float* fresh = state.ring + state.position;
        // Saved before out is written, so in and out may be the same buffer.
        std::memcpy(fresh, in, sizeof(float) * static_cast<size_t>(n));
        state.position += n;

        if (stageCount == 0)
            platform::ZeroFloats(out, n);
        for (int32_t i = 0; i < stageCount; ++i)
        {
            FFTStage& stage = *state.stages[i];
            const float* ring = stage.outputRing.Data() + stage.readPosition;
            if (i == 0)
                platform::CopyFloats(ring, out, n);
            else
                platform::AddInPlace(ring, out, n);
            stage.readPosition += n;
            if (stage.readPosition >= stage.ringLength)
                stage.readPosition = 0;
        }

        // The head adds onto the stages' output; its history is the ring before the fresh samples.
        YConvolutionKernels::ConvolveDirectForm(fresh, out, n, head, headLength);

        if (state.position == kRingSize)
            CompleteBlock(state);
        in += n;
        out += n;
        count -= n;
    }
}

// ---------------------------------------------------------------------------------------------
// Bank

void YConvolutionBank::SetChannelCount(int32_t count)
{
    count = std::max(0, count);
    while (states.Count() > count)
    {
        // Stages refer to a filter, so a state is stopped before SetFilterCount below drops
        // filters.
        YConvolution::ClearState(*states[states.Count() - 1]);
        states.RemoveAt(states.Count() - 1);
    }
    while (states.Count() < count)
        states.Add(std::make_unique<YConvolution::State>());
    SetFilterCount(count);
}

void YConvolutionBank::SetFilterCount(int32_t count)
{
    count = std::max(0, count);
    while (filters.Count() > count)
    {
        filters[filters.Count() - 1]->Clear();
        filters.RemoveAt(filters.Count() - 1);
    }
    while (filters.Count() < count)
    {
        auto filter = std::make_unique<YConvolution>();
        filter->SetThreaded(threaded);
        filter->SetScheduler(scheduler);
        if (threaded && scheduler == nullptr)
            YConvolution::GetDefaultScheduler();
        filters.Add(std::move(filter));
    }
}

void YConvolutionBank::Clear() noexcept
{
    // States go first, as their stages may still be running on spectra the filters own.
    for (auto& state : states)
        YConvolution::ClearState(*state);
    states.SetCount(0);
    filters.SetCount(0);
}

void YConvolutionBank::SetThreaded(bool enabled) noexcept
{
    // Kept for filters added later too. Stages take their scheduler in InitializeState, so a
    // change reaches a channel when its state is next set up.
    threaded = enabled;
    for (auto& filter : filters)
        filter->SetThreaded(enabled);
}

void YConvolutionBank::SetScheduler(YTaskScheduler* taskScheduler) noexcept
{
    // With threading on, null selects the default scheduler.
    scheduler = taskScheduler;
    for (auto& filter : filters)
        filter->SetScheduler(taskScheduler);
}

} // namespace corvale
