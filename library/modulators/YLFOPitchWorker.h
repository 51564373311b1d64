#pragma once

#include "module/YTask.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvale
{

class YFFTSpectrum;
class YFFTSpectrumAnalyzer;
class YTaskScheduler;

// The pitch source's analysis off the audio thread: each block hands its input to a ring and
// asks for a run on the task scheduler; the run (a worker thread) feeds the ring's samples to the
// analyser, whose every hop transforms and searches a spectrum, and publishes the detected
// frequency, which the next blocks read. Start and Stop on the set-up paths (the analyser is only
// touched by the worker in between); Hand and GetDetectedFrequency on the audio thread.
class YLFOPitchWorker : public YTask
{
public:
    YLFOPitchWorker() = default;
    ~YLFOPitchWorker() override;

    // Hands the analyser to the scheduler's workers with room for ringSamples samples between two
    // runs; applySettings hands the current settings to the spectrum before every run. Stops a
    // running analysis first; the published frequency starts from nothing.
    void Start(YTaskScheduler& scheduler, YFFTSpectrumAnalyzer& analyser,
               std::function<void(YFFTSpectrum&)> applySettings, int32_t ringSamples);
    // Waits for a run in progress and takes the analyser back. Set-up paths.
    void Stop() noexcept;
    bool IsStarted() const noexcept { return scheduler != nullptr; }

    // The block's samples into the ring (dropped when the worker is that far behind) and a run
    // asked for. Audio thread: no lock, no allocation.
    void Hand(const float* samples, int32_t n) noexcept;
    // The frequency the last run found in Hz (0 before the first). Any thread.
    double GetDetectedFrequency() const noexcept { return detectedHz.load(std::memory_order_acquire); }
    // Returns once the samples handed so far are analysed (tests and benchmarks).
    void WaitUntilAnalysed() const;

    void Execute(YTaskScheduler& scheduler, YThread& worker) override;

private:
    static constexpr int32_t kRunPriority = 3;

    YTaskScheduler* scheduler = nullptr;
    YFFTSpectrumAnalyzer* analyser = nullptr;
    std::function<void(YFFTSpectrum&)> applySettings;
    std::vector<float> ring;
    uint64_t mask = 0;
    // Samples written by the audio thread and read by the worker since Start.
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> read{0};
    std::atomic<double> detectedHz{0.0};
};

} // namespace corvale
