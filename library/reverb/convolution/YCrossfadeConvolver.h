#pragma once

#include "dsp/spectral/YConvolution.h"
#include "module/YTask.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YTaskScheduler;

// A convolver that changes its responses without a gap: it holds two convolution banks, processes
// the audio with the current one while the other is rebuilt as a background task (priority 2,
// below the convolution stages), and replaces the current bank by the rebuilt one through a
// linear crossfade of 50 ms. Subclasses build the responses (Rebuild) and run a bank
// (ProcessBank); they keep the response parameters and copy them for a rebuild in
// TakeRebuildSnapshot, which runs when the rebuild is queued (or performed at once).
//
// Threaded (the default, for real-time use), every build runs as the task and Process never waits
// for one: until its first response the convolver outputs silence, then fades the response in. A
// build that a sample-rate change or a reset made stale is dropped when it ends. Without the
// threaded flag (offline rendering and tests) every build runs at once on the calling thread.
class YCrossfadeConvolver : public YTask
{
public:
    static constexpr double kFadeSeconds = 0.05;
    static constexpr int32_t kRebuildPriority = 2;
    // The largest number of samples one pass of Process handles; longer calls are split.
    static constexpr int32_t kMaxPass = 1024;
    static constexpr int32_t kMaxChannels = 8;

    YCrossfadeConvolver();
    // Cancels the rebuild, waiting while a worker runs it, and clears both banks. A subclass
    // whose Rebuild a worker may be running calls StopRebuild in its own destructor: by the time
    // this one runs, the subclass's part is gone.
    ~YCrossfadeConvolver() override;

    // Stores channel count and rate, drops any background work and the crossfade; with rebuildNow
    // the response is built again: at once without the threaded flag, else by the task while the
    // output stays silent.
    virtual void SetSampleRate(int32_t channelCount, double sampleRate, bool rebuildNow);
    // Audio thread: channelCount channels of count samples; inputs and outputs may be the same
    // buffers. Allocates nothing and never waits for the rebuild.
    virtual void Process(const float* const* inputs, float* const* outputs, int32_t count) noexcept;

    // Asks for a rebuild with the current parameters, served when no rebuild and no crossfade
    // runs. Set-up path.
    void RequestRebuild() noexcept { rebuildRequested.store(true, std::memory_order_release); }
    // Drops the background work and the responses; the output stays silent until the next build.
    void ResetBanks();

    void SetThreaded(bool enabled);
    bool IsThreaded() const noexcept { return threaded; }
    // The scheduler of the rebuilds and of the convolution stages; null is the process's main one.
    void SetScheduler(YTaskScheduler* taskScheduler);

    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetChannelCount() const noexcept { return channelCount; }
    bool IsCrossfading() const noexcept { return crossfading; }
    bool HasResponse() const noexcept { return hasResponse; }
    bool IsRebuildPending() const noexcept { return queued || rebuildRequested.load(std::memory_order_acquire); }
    // Rebuilds that ended stale and were dropped.
    int64_t GetDroppedRebuildCount() const noexcept { return droppedRebuilds; }

    void Execute(YTaskScheduler& scheduler, YThread& worker) override;

protected:
    virtual void ProcessBank(YConvolutionBank& bank, const float* const* inputs, float* const* outputs, int32_t count,
                             int32_t channels) noexcept = 0;
    // Builds the responses of the snapshot into bank (any thread; the bank is not being processed).
    virtual void Rebuild(YConvolutionBank& bank) = 0;
    // Copies the response parameters for the next Rebuild.
    virtual void TakeRebuildSnapshot() = 0;
    // The channel count a Rebuild builds for, taken with the snapshot: a set-up may change the
    // running count while a build is out on a worker.
    int32_t GetRebuildChannelCount() const noexcept { return rebuildChannelCount; }
    // Cancels a queued rebuild; waits for a running one. Not for the audio thread.
    void StopRebuild() noexcept;

private:
    void RunRebuild(YConvolutionBank& bank) noexcept;
    void StartCrossfade() noexcept;
    void ProcessPass(const float* const* inputs, float* const* outputs, int32_t count) noexcept;

    YConvolutionBank banks[2];
    std::atomic<YConvolutionBank*> current{&banks[0]};
    std::atomic<YConvolutionBank*> next{&banks[1]};
    float fadeGain = 0.0f;
    float fadeStep = 0.0f;
    int32_t fadeLeft = 0;
    std::atomic<bool> rebuildRequested{false};
    bool crossfading = false;
    bool hasResponse = false; // the current bank holds a response for this rate
    int32_t channelCount = 0;
    int32_t rebuildChannelCount = 0; // written before queuing, read by the task
    double sampleRate = 0.0;
    bool queued = false; // a rebuild task is out and its end not yet seen (audio thread)
    std::atomic<bool> rebuildDone{false}; // set by the task as its last action
    // The generation a build belongs to; a rate change or reset starts a new one.
    uint32_t generation = 0;
    uint32_t taskGeneration = 0; // written before queuing, read by the task
    std::atomic<uint32_t> finishedGeneration{0};
    std::atomic<bool> finishedBuilt{false};
    int64_t droppedRebuilds = 0;
    bool threaded = true;
    YTaskScheduler* scheduler = nullptr;
};

} // namespace corvale
