#include "modulators/YLFOPitchWorker.h"

#include "dsp/spectral/YFFTSpectrum.h"
#include "module/YTaskScheduler.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace corvale
{

YLFOPitchWorker::~YLFOPitchWorker() { Stop(); }

void YLFOPitchWorker::Start(YTaskScheduler& newScheduler, YFFTSpectrumAnalyzer& newAnalyser,
                            std::function<void(YFFTSpectrum&)> newApplySettings, int32_t ringSamples)
{
    Stop();
    const size_t capacity = std::bit_ceil(size_t(std::max(ringSamples, 64)));
    ring.assign(capacity, 0.0f);
    mask = uint64_t(capacity - 1);
    written.store(0, std::memory_order_relaxed);
    read.store(0, std::memory_order_relaxed);
    detectedHz.store(0.0, std::memory_order_relaxed);
    analyser = &newAnalyser;
    applySettings = std::move(newApplySettings);
    // Published last: a block that sees the scheduler sees the ring and the analyser.
    std::atomic_thread_fence(std::memory_order_release);
    scheduler = &newScheduler;
}

void YLFOPitchWorker::Stop() noexcept
{
    if (scheduler == nullptr)
        return;
    // A queued run is taken off its queue; a running one ends its pass first.
    scheduler->CancelTask(this, 0);
    WaitUntilIdle();
    scheduler = nullptr;
    analyser = nullptr;
}

void YLFOPitchWorker::Hand(const float* samples, int32_t n) noexcept
{
    if (scheduler == nullptr || samples == nullptr || n < 1)
        return;
    const uint64_t end = written.load(std::memory_order_relaxed);
    const uint64_t begin = read.load(std::memory_order_acquire);
    if (end - begin + uint64_t(n) <= uint64_t(ring.size()))
    {
        for (int32_t i = 0; i < n; ++i)
            ring[size_t((end + uint64_t(i)) & mask)] = samples[i];
        written.store(end + uint64_t(n), std::memory_order_release);
    }
    // Refused while queued (that run reads these samples too); a running task runs once more, so
    // that samples it did not see yet are not left waiting. The task never has another follow-up,
    // so this AddTask never throws; it takes no lock and allocates nothing.
    scheduler->AddTask(this, kRunPriority, true);
}

void YLFOPitchWorker::WaitUntilAnalysed() const
{
    while (scheduler != nullptr && read.load(std::memory_order_acquire) != written.load(std::memory_order_acquire))
        std::this_thread::yield();
    WaitUntilIdle();
}

void YLFOPitchWorker::Execute(YTaskScheduler&, YThread&)
{
    if (analyser == nullptr)
        return;
    if (applySettings)
        applySettings(analyser->GetSpectrum());
    uint64_t begin = read.load(std::memory_order_relaxed);
    const uint64_t end = written.load(std::memory_order_acquire);
    while (begin != end && !IsCancelRequested())
    {
        // One contiguous stretch of the ring at a time.
        const size_t at = size_t(begin & mask);
        const int32_t count = int32_t(std::min<uint64_t>(end - begin, uint64_t(ring.size() - at)));
        analyser->Push(ring.data() + at, count);
        begin += uint64_t(count);
        read.store(begin, std::memory_order_release);
    }
    detectedHz.store(analyser->GetSpectrum().GetDetectedFrequency(), std::memory_order_release);
}

} // namespace corvale
