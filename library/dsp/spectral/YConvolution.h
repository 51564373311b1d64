#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFT.h"
#include "module/YTask.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YTaskScheduler;

// Zero-latency convolution of one channel with an impulse response of any length. The first 256
// response samples (the head) run as a direct-form FIR filter sample by sample; the rest is split
// into uniform partitions of 128, 512 and 2048 samples, and of 8192 samples for the tail of a
// response of kFourthStageLength samples or more, one FFT stage per size, each with a
// frequency-domain delay line of input spectra. The 128-sample stage runs inside Process; with the
// threaded flag the larger stages run as tasks of a task scheduler (priorities 4, 3 and 3) with one
// block period to finish. The filter holds the layout, head and partition spectra
// (Initialize); the running data of a channel lives in a State (InitializeState), so one filter may
// serve several states. Set-up calls run while no thread processes the filter or state.
class YConvolution
{
public:
    static constexpr int32_t kHeadSamples = 256;
    static constexpr int32_t kHeadRoom = 384;
    static constexpr int32_t kRingSize = 384;
    static constexpr int32_t kMaxStages = 4;
    static constexpr int32_t kStageBlocks[kMaxStages] = {128, 512, 2048, 8192};
    static constexpr int32_t kStagePriorities[kMaxStages] = {0, 4, 3, 3};
    // The response length from which its tail runs in 8192-sample partitions: one of them covers
    // four times the response of a 2048-sample partition for the same multiply-adds per sample,
    // which outweighs its longer transforms well before this length; shorter responses keep the
    // three stages.
    static constexpr int32_t kFourthStageLength = 131072;

    // Partition counts and input delays of a response (see ComputeLayout).
    struct Layout
    {
        int32_t stageCount = 0;
        int32_t partitionCounts[kMaxStages] = {0, 0, 0, 0};
        int32_t firstDelay = 0; // extra 128-sample blocks before the 512-sample stage
        int32_t secondDelay = 0; // extra 512-sample blocks before the 2048-sample stage
        int32_t thirdDelay = 0; // extra 2048-sample blocks before the 8192-sample stage

        // The extra blocks of the preceding stage before stage i (0 for the first).
        int32_t GetDelay(int32_t i) const noexcept
        {
            return i == 1 ? firstDelay : i == 2 ? secondDelay : i == 3 ? thirdDelay : 0;
        }
    };

    // One partition's spectrum: B response samples (fewer for the last) and zeros to 2B, forward
    // transformed into the packed layout and held in the grouped form of YPartitionKernels.
    struct Partition
    {
        YArray<float, 0, YHeapKind::Aligned32> spectrum;
        int32_t sampleCount = 0;
    };

    class State;

    // One FFT stage of a channel: a task whose run convolves the newest input block with all of
    // the stage's partitions and overlap-adds the result into the output ring. Its run is due
    // after a hand-over; the audio thread or a worker, whichever claims it first, performs it.
    class FFTStage : public YTask
    {
    public:
        FFTStage(const YConvolution& filter, int32_t stageIndex);
        ~FFTStage() override;

        void Execute(YTaskScheduler& scheduler, YThread& worker) override;
        // Cancels a queued run and returns when no worker runs the stage.
        void StopThread() noexcept;

        // Performs the run: transform, multiply-accumulate, inverse, overlap-add.
        void Run() noexcept;

    private:
        friend class YConvolution;

        enum : int32_t
        {
            kIdle = 0,
            kDue = 1,
            kRunning = 2,
        };

        // Claims a due run for the calling thread; true when this thread must perform it.
        bool Claim() noexcept;

        const YConvolution& filter;
        int32_t stageIndex = 0;
        int32_t block = 0;
        int32_t partitionCount = 0;
        YTaskScheduler* scheduler = nullptr;
        std::atomic<int32_t> phase{kIdle};

        YArray<float, 0, YHeapKind::Aligned32> storage; // input slots and the accumulation buffer
        YArray<float*> slots; // partitionCount input slots of 2B values
        float* accumulation = nullptr;
        int32_t fill = 0;
        int32_t currentSlot = 0;
        YArray<float, 0, YHeapKind::Aligned32> spectrum;
        YFFT fft;
        YArray<float, 0, YHeapKind::Aligned32> delayRing; // delay slots of the preceding stage's block
        int32_t delaySlots = 0;
        int32_t delayPosition = 0;
        YArray<float, 0, YHeapKind::Aligned32> outputRing;
        int32_t ringLength = 0;
        int32_t readPosition = 0;
        int32_t writePosition = 0;
    };

    // A channel's running data: the input history and the stages.
    class State
    {
    public:
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State();

        int32_t GetStageCount() const noexcept { return stages.Count(); }
        // Stage runs the audio thread performed itself because no worker had started them in time,
        // and hand-overs at which it had to wait for a running stage. Audio thread.
        int64_t GetInlineRunCount() const noexcept { return inlineRuns; }
        int64_t GetWaitCount() const noexcept { return waits; }

    private:
        friend class YConvolution;

        float ring[kRingSize] = {};
        int32_t position = kHeadSamples;
        YArray<std::unique_ptr<FFTStage>> stages;
        int64_t inlineRuns = 0;
        int64_t waits = 0;
    };

    YConvolution() = default;
    YConvolution(const YConvolution&) = delete;
    YConvolution& operator=(const YConvolution&) = delete;
    ~YConvolution() = default;

    // The partition layout of a response of length samples (no stage below 257 samples).
    static Layout ComputeLayout(int32_t length) noexcept;

    // Replaces head and partition spectra by those of the response; a length below 1 empties the
    // filter (pass-through). Every state must then be prepared again with InitializeState.
    void Initialize(const float* response, int32_t length) noexcept;
    // Empties the filter.
    void Clear() noexcept;
    // Prepares a channel state for the current layout; zero history.
    void InitializeState(State& state) noexcept;
    // Stops and destroys the stages of a state.
    static void ClearState(State& state) noexcept;
    // Convolves count samples; in and out may be the same array. Audio thread: allocates nothing.
    void Process(State& state, const float* in, float* out, int32_t count) const noexcept;

    // Whether the large stages run on the scheduler's workers (set) or inside Process (clear, for
    // offline rendering and tests). Takes effect at the next InitializeState.
    void SetThreaded(bool enabled) noexcept { threaded = enabled; }
    bool IsThreaded() const noexcept { return threaded; }
    // The scheduler of the large stages; null (the default) is the process's main scheduler.
    // Takes effect at the next InitializeState.
    void SetScheduler(YTaskScheduler* taskScheduler) noexcept { scheduler = taskScheduler; }
    // The process's main scheduler, its workers started when it has none.
    static YTaskScheduler& GetDefaultScheduler();

    int32_t GetStageCount() const noexcept { return layout.stageCount; }
    int32_t GetPartitionCount(int32_t stage) const noexcept { return layout.partitionCounts[stage]; }
    int32_t GetFirstDelay() const noexcept { return layout.firstDelay; }
    int32_t GetSecondDelay() const noexcept { return layout.secondDelay; }
    int32_t GetThirdDelay() const noexcept { return layout.thirdDelay; }
    int32_t GetLargestBlock() const noexcept
    {
        return layout.stageCount > 0 ? kStageBlocks[layout.stageCount - 1] : 0;
    }
    int32_t GetHeadLength() const noexcept { return headLength; }

private:
    // Makes sure the stage is idle before its input changes: performs a due run that no worker
    // has started, waits for a running one.
    static void SettleStage(State& state, FFTStage& stage) noexcept;
    // The work at the end of every 128-sample block.
    void CompleteBlock(State& state) const noexcept;

    Layout layout;
    bool threaded = true;
    YTaskScheduler* scheduler = nullptr;
    int32_t headLength = 0;
    alignas(32) float head[kHeadRoom] = {}; // head coefficients, zero-padded to the head length
    YArray<Partition> partitions[kMaxStages];
    YArray<const float*> partitionSpectra[kMaxStages]; // each stage's partition spectra in partition order
};

// One filter and one state per channel.
class YConvolutionBank
{
public:
    YConvolutionBank() = default;
    YConvolutionBank(const YConvolutionBank&) = delete;
    YConvolutionBank& operator=(const YConvolutionBank&) = delete;
    ~YConvolutionBank() { Clear(); }

    // Sets the number of states, then of filters, to count. New filters are empty and threaded;
    // surplus states are cleared first.
    void SetChannelCount(int32_t count);
    void SetFilterCount(int32_t count);
    void Clear() noexcept;

    int32_t GetChannelCount() const noexcept { return states.Count(); }
    int32_t GetFilterCount() const noexcept { return filters.Count(); }
    YConvolution& GetFilter(int32_t channel) const noexcept { return *filters[channel]; }
    YConvolution::State& GetState(int32_t channel) const noexcept { return *states[channel]; }

    // Threaded flag and scheduler for the filters this bank creates (the present ones too).
    void SetThreaded(bool enabled) noexcept;
    void SetScheduler(YTaskScheduler* taskScheduler) noexcept;

private:
    YArray<std::unique_ptr<YConvolution>, 2> filters;
    YArray<std::unique_ptr<YConvolution::State>, 2> states;
    bool threaded = true;
    YTaskScheduler* scheduler = nullptr;
};

} // namespace corvale
