// Zero-latency convolution: YConvolution against zita-convolver (partition = block, its smallest
// latency) with the same stereo white-noise responses of 2 s and 10 s at 48 kHz, blocks of 64 and
// 256: CPU time over all threads per audio time, audio-thread time per block (mean and worst) and
// our late-stage counts. Every thread of the process (the audio thread, our scheduler's workers,
// zita's level threads, which it starts after the pinning) runs on one core while a row runs, so
// both sides get one core, and the CPU time is the process's over all its threads (getrusage), so
// background work counts wherever it runs; zita's row prints ours_per_zita, the ratio of our
// row's CPU time to its own. Before timing, both outputs over 3 s of noise must agree at zero latency
// (within 1e-4 of the output's peak), or the row fails. Both run as fast as the blocks come, so
// both wait for background work that is late: ours for a stage already running, zita in its
// synchronous mode (unsynchronised, zita drops late partitions and stops after five late cycles,
// which would time a convolver that no longer convolves). Noise response builds of 2, 10 and
// 60 s. The delay line's sum alone (PartitionAccumulate) at each level beside the packed
// multiply-add loop over the partitions, for the 2048-sample stage of a 2 s response (44 partitions
// of 4096 values) and the 8192-sample stage of a 10 s one (56 of 16384): time per complex product.
// The hall tree with a convonoise(0;2) branch in its parallel group, threaded and inline.
#include "KernelBenchSupport.h"

#include "dsp/spectral/YConvolution.h"
#include "dsp/kernels/convolution/YPartitionKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/convolution/YConvoNoiseNode.h"
#include "reverb/nodes/YNodeValues.h"
#include "reverb/nodes/YSerialNode.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace convolution_bench
{

using namespace corvale;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::vector<std::vector<float>> Responses(int32_t seconds)
{
    std::mt19937 generator(static_cast<uint32_t>(seconds));
    std::vector<std::vector<float>> responses(kChannels);
    for (auto& r : responses)
    {
        r.resize(static_cast<size_t>(seconds * kRate));
        bench::FillNoise(generator, r.data(), r.size(), 0.01f);
    }
    return responses;
}

// Pins every thread of the process to one core (the first the process may use) for its lifetime,
// threads started meanwhile by a pinned thread included, and gives each its previous core set
// back at the end.
class OneCore
{
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof(previous), &previous);
        int32_t core = 0;
        while (core < CPU_SETSIZE && !CPU_ISSET(core, &previous))
            ++core;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        ForEachThread([&](pid_t thread) { sched_setaffinity(thread, sizeof(one), &one); });
    }
    ~OneCore()
    {
        ForEachThread([&](pid_t thread) { sched_setaffinity(thread, sizeof(previous), &previous); });
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    template <class Op>
    static void ForEachThread(Op&& op)
    {
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return;
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                op(static_cast<pid_t>(std::atoi(entry->d_name)));
        closedir(tasks);
    }

    cpu_set_t previous{};
    cpu_set_t one{};
};

// Our rows' CPU time per audio time by response seconds and block, for zita's rows after them.
std::map<std::pair<int32_t, int32_t>, double>& OurCpuPerAudio()
{
    static std::map<std::pair<int32_t, int32_t>, double> rows;
    return rows;
}

// Per-block timing of an audio thread over blocks of count samples, paced by nothing (as fast as
// the stages allow): mean and worst block, and CPU time of the process per audio time.
struct BlockTimes
{
    double sum = 0.0;
    double worst = 0.0;
    int64_t blocks = 0;
    double cpu = 0.0;
    double audio = 0.0;

    void Report(benchmark::State& state) const
    {
        state.counters["mean_us"] = blocks > 0 ? sum / blocks * 1e-3 : 0.0;
        state.counters["worst_us"] = worst * 1e-3;
        state.counters["cpu_per_audio"] = audio > 0.0 ? cpu / audio : 0.0;
    }
};

struct Ours
{
    YConvolution filters[kChannels];
    YConvolution::State states[kChannels];

    Ours(const std::vector<std::vector<float>>& responses, bool threaded)
    {
        for (int32_t c = 0; c < kChannels; ++c)
        {
            filters[c].SetThreaded(threaded);
            filters[c].Initialize(responses[c].data(), static_cast<int32_t>(responses[c].size()));
            filters[c].InitializeState(states[c]);
        }
    }
    void Block(float* const* in, float* const* out, int32_t count)
    {
        for (int32_t c = 0; c < kChannels; ++c)
            filters[c].Process(states[c], in[c], out[c], count);
    }
};

struct Zita
{
    Convproc proc;
    int error = 0;

    Zita(const std::vector<std::vector<float>>& responses, int32_t block)
    {
        const uint32_t length = static_cast<uint32_t>(responses[0].size());
        error = proc.configure(kChannels, kChannels, length, block, block, Convproc::MAXPART, 0.5f);
        for (int32_t c = 0; c < kChannels && error == 0; ++c)
            error = proc.impdata_create(c, c, 1, const_cast<float*>(responses[c].data()), 0, static_cast<int32_t>(length));
        if (error == 0)
            error = proc.start_process(0, SCHED_OTHER);
        // zita-convolver 4.0 starts one thread per partition level without waiting for them. A level
        // whose thread is not running yet at its first hand-over is computed on the calling thread
        // instead, and that path delivers the level one period early: the output is wrong from the
        // first block on. Give the threads time to start (the comparison below proves they did).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~Zita()
    {
        if (proc.state() == Convproc::ST_PROC)
            proc.stop_process();
        while (!proc.check_stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        proc.cleanup();
    }
    void Block(float* const* in, float* const* out, int32_t count)
    {
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(proc.inpdata(c), in[c], sizeof(float) * static_cast<size_t>(count));
        proc.process(true);
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(out[c], proc.outdata(c), sizeof(float) * static_cast<size_t>(count));
    }
};

// Our output and zita's for the same 3 s of stereo noise, compared sample by sample at zero
// latency: the largest difference and the output's peak.
struct Agreement
{
    double largest = 0.0;
    double peak = 0.0;
    bool Agrees() const noexcept { return largest <= 1e-4 * peak; }
};

Agreement CompareOutputs(const std::vector<std::vector<float>>& responses, int32_t block, int& zitaError)
{
    Ours ours(responses, false);
    Zita zita(responses, block);
    zitaError = zita.error;
    Agreement result;
    if (zitaError != 0)
        return result;
    std::mt19937 generator(3);
    const int32_t blocks = static_cast<int32_t>(3 * kRate) / block;
    std::vector<float> input(static_cast<size_t>(block) * kChannels);
    std::vector<float> a(input.size()), b(input.size());
    for (int32_t i = 0; i < blocks; ++i)
    {
        bench::FillNoise(generator, input.data(), input.size(), 0.5f);
        float* in[] = {input.data(), input.data() + block};
        float* oa[] = {a.data(), a.data() + block};
        float* ob[] = {b.data(), b.data() + block};
        ours.Block(in, oa, block);
        zita.Block(in, ob, block);
        for (size_t k = 0; k < a.size(); ++k)
        {
            result.largest = std::max(result.largest, std::fabs(static_cast<double>(a[k]) - b[k]));
            result.peak = std::max(result.peak, std::fabs(static_cast<double>(a[k])));
        }
    }
    return result;
}

void ConvolutionRow(benchmark::State& state, bool useZita, int32_t seconds, int32_t block)
{
    const auto responses = Responses(seconds);
    if (useZita)
    {
        int error = 0;
        const Agreement agreement = CompareOutputs(responses, block, error);
        if (error != 0)
        {
            state.SkipWithError(("zita-convolver set-up failed with code " + std::to_string(error)).c_str());
            return;
        }
        state.counters["max_diff"] = agreement.largest;
        state.counters["out_peak"] = agreement.peak;
        if (!agreement.Agrees())
        {
            state.SkipWithError("zita-convolver's output differs from ours");
            return;
        }
        state.SetLabel("outputs agree at zero latency");
    }
    const OneCore pinned;
    std::mt19937 generator(9);
    std::vector<float> input(static_cast<size_t>(block) * kChannels * 64);
    bench::FillNoise(generator, input.data(), input.size(), 0.5f);
    std::vector<float> output(static_cast<size_t>(block) * kChannels);
    float* out[] = {output.data(), output.data() + block};
    const int32_t blocks = static_cast<int32_t>(10 * kRate) / block; // 10 s of audio per iteration
    BlockTimes times;
    int64_t inlineRuns = 0, waits = 0;
    for (auto _ : state)
    {
        // Set-up and tear-down stay out of the row's time: it is the 10 s of processing.
        state.PauseTiming();
        std::unique_ptr<Ours> ours;
        std::unique_ptr<Zita> zita;
        if (useZita)
        {
            zita = std::make_unique<Zita>(responses, block);
            if (zita->error != 0)
            {
                state.SkipWithError("zita-convolver set-up failed");
                return;
            }
        }
        else
            ours = std::make_unique<Ours>(responses, true);
        state.ResumeTiming();
        const double cpuStart = ProcessCpuSeconds();
        for (int32_t i = 0; i < blocks; ++i)
        {
            const float* base = input.data() + static_cast<size_t>(i % 64) * block * kChannels;
            float* in[] = {const_cast<float*>(base), const_cast<float*>(base) + block};
            const auto start = Clock::now();
            if (useZita)
                zita->Block(in, out, block);
            else
                ours->Block(in, out, block);
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            benchmark::DoNotOptimize(output.data());
            times.sum += ns;
            times.worst = std::max(times.worst, ns);
            ++times.blocks;
        }
        times.cpu += ProcessCpuSeconds() - cpuStart;
        times.audio += blocks * block / kRate;
        if (ours)
            for (auto& s : ours->states)
            {
                inlineRuns += s.GetInlineRunCount();
                waits += s.GetWaitCount();
            }
        state.PauseTiming();
        ours.reset();
        zita.reset();
        state.ResumeTiming();
    }
    times.Report(state);
    state.counters["worst_per_mean"] = times.blocks > 0 ? times.worst / (times.sum / times.blocks) : 0.0;
    const double cpuPerAudio = times.audio > 0.0 ? times.cpu / times.audio : 0.0;
    if (!useZita)
    {
        state.counters["late_inline_runs"] = static_cast<double>(inlineRuns);
        state.counters["late_waits"] = static_cast<double>(waits);
        OurCpuPerAudio()[{seconds, block}] = cpuPerAudio;
    }
    else
    {
        const auto ours = OurCpuPerAudio().find({seconds, block});
        if (ours != OurCpuPerAudio().end() && cpuPerAudio > 0.0)
            state.counters["ours_per_zita"] = ours->second / cpuPerAudio;
    }
}

void NoiseBuildRow(benchmark::State& state, int32_t seconds)
{
    YNoiseResponseSettings settings;
    settings.sampleRate = kRate;
    settings.length = static_cast<int32_t>(seconds * kRate);
    settings.seed = 17;
    settings.lowPassFrequency = 4000.0;
    settings.highPassFrequency = 200.0;
    std::vector<float> response(static_cast<size_t>(settings.length));
    YConvolution filter;
    filter.SetThreaded(false);
    for (auto _ : state)
    {
        YNoiseConvolver::GenerateResponse(settings, response.data());
        filter.Initialize(response.data(), settings.length);
        benchmark::DoNotOptimize(response.data());
    }
}

// A delay line of count spectra of size values and as many partition spectra, noise.
struct DelayLine
{
    std::vector<std::vector<float>> inputs, partitions;
    std::vector<const float*> inputPointers, partitionPointers;
    std::vector<float> sum;

    DelayLine(int32_t count, int32_t size) : sum(static_cast<size_t>(size))
    {
        std::mt19937 generator(5);
        for (int32_t k = 0; k < count; ++k)
        {
            inputs.emplace_back(static_cast<size_t>(size));
            partitions.emplace_back(static_cast<size_t>(size));
            bench::FillNoise(generator, inputs.back().data(), inputs.back().size());
            bench::FillNoise(generator, partitions.back().data(), partitions.back().size());
        }
        for (int32_t k = 0; k < count; ++k)
        {
            inputPointers.push_back(inputs[k].data());
            partitionPointers.push_back(partitions[k].data());
        }
    }
};

// level 0: the packed loop of the signal kit, partition by partition into the sum.
void PartitionAccumulateRow(benchmark::State& state, int32_t level, int32_t count, int32_t size)
{
    DelayLine line(count, size);
    const auto body = YPartitionKernels::AccumulatePartitions.BodyForLevel(level);
    for (auto _ : state)
    {
        if (level == 0)
        {
            platform::MultiplyPacked(line.inputPointers[3 % count], line.partitionPointers[0], line.sum.data(), size);
            for (int32_t k = 1; k < count; ++k)
                platform::MultiplyAddPacked(line.inputPointers[(3 + k) % count], line.partitionPointers[k],
                                            line.sum.data(), size);
        }
        else
            body(line.sum.data(), line.inputPointers.data(), 3 % count, line.partitionPointers.data(), count, size);
        benchmark::DoNotOptimize(line.sum.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_product"] = benchmark::Counter(
        static_cast<double>(count) * size / 2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

uint64_t BenchClock()
{
    return 1;
}

YConvoNoiseNode* FindConvoNoise(YAlgorithmNode* node)
{
    if (auto* found = dynamic_cast<YConvoNoiseNode*>(node))
        return found;
    if (auto* container = dynamic_cast<YSerialNode*>(node))
        for (int32_t i = 0; i < container->GetChildCount(); ++i)
            if (YConvoNoiseNode* found = FindConvoNoise(container->GetChild(i)))
                return found;
    return nullptr;
}

// The hall of the reverb network bench with a two-second noise convolution beside its networks;
// 10 s of stereo noise per pass, every block timed.
void HallConvoNoiseRow(benchmark::State& state, int32_t block, bool threaded)
{
    const char* text = "4allpass;parallel[reverbpd[8vibrato(0.5)];fdn(16);convonoise(0;2)];filterl;filterh";
    YNodeSettings settings;
    settings.sampleRate = kRate;
    settings.channelCount = kChannels;
    settings.blockCount = 8;
    settings.decayTimeSeconds = 3.0;
    settings.lowShelfOn = true;
    settings.lowShelfFrequency = 250.0;
    settings.lowShelfQ = 0.7;
    settings.lowShelfGainDb = -3.0;
    settings.highShelfOn = true;
    settings.highShelfFrequency = 4000.0;
    settings.highShelfQ = 0.7;
    settings.highShelfGainDb = -6.0;
    const int32_t blocks = static_cast<int32_t>(10 * kRate) / block;
    std::mt19937 generator(11);
    std::vector<float> noise(static_cast<size_t>(blocks) * block * kChannels);
    bench::FillNoise(generator, noise.data(), noise.size(), 0.1f);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    BlockTimes times;
    platform::SetFlushDenormalsToZero(true);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<YAlgorithmNode> root = ParseAlgorithm(YString(text), settings.blockCount);
        YConvoNoiseNode* convo = FindConvoNoise(root.get());
        if (convo == nullptr)
        {
            state.SkipWithError("no convonoise node in the tree");
            return;
        }
        convo->SetThreaded(threaded);
        std::vector<YNodeValues> values;
        for (int32_t c = 0; c < kChannels; ++c)
            values.emplace_back(&BenchClock);
        for (int32_t c = 0; c < kChannels; ++c)
        {
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
        // Threaded, the first responses are built in the background: wait for them and their fade.
        for (int32_t i = 0; i < 20000; ++i)
        {
            bool ready = true;
            for (int32_t c = 0; c < convo->GetConvolverCount(); ++c)
                ready = ready && convo->GetConvolver(c).HasResponse();
            if (ready)
                break;
            float* channels[2] = {left.data(), right.data()};
            root->ProcessChannels(channels, channels, block, kChannels);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        state.ResumeTiming();
        const double cpuStart = ProcessCpuSeconds();
        for (int32_t i = 0; i < blocks; ++i)
        {
            const size_t offset = static_cast<size_t>(i) * block * kChannels;
            std::memcpy(left.data(), noise.data() + offset, block * sizeof(float));
            std::memcpy(right.data(), noise.data() + offset + block, block * sizeof(float));
            float* channels[2] = {left.data(), right.data()};
            const auto start = Clock::now();
            if (root->NeedsJointChannels())
                root->ProcessChannels(channels, channels, block, kChannels);
            else
            {
                root->ProcessChannel(0, channels[0], channels[0], block);
                root->ProcessChannel(1, channels[1], channels[1], block);
            }
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            benchmark::DoNotOptimize(left.data());
            times.sum += ns;
            times.worst = std::max(times.worst, ns);
            ++times.blocks;
        }
        times.cpu += ProcessCpuSeconds() - cpuStart;
        times.audio += blocks * block / kRate;
    }
    times.Report(state);
    state.counters["worst_per_mean"] = times.blocks > 0 ? times.worst / (times.sum / times.blocks) : 0.0;
}

} // namespace

BENCHMARK_CAPTURE(ConvolutionRow, Ours_2s_64, false, 2, 64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_2s_64, true, 2, 64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_2s_256, false, 2, 256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_2s_256, true, 2, 256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_10s_64, false, 10, 64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_10s_64, true, 10, 64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_10s_256, false, 10, 256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_10s_256, true, 10, 256)->Unit(benchmark::kMillisecond)->Iterations(3);
// The partition rows of the levels this processor has ("PartitionAccumulateRow/AVX2_44x4096").
const int partitionRows = [] {
    const std::pair<int32_t, const char*> levels[] = {
        {0, "Packed"}, {kInstructionSetSSE2, "SSE2"}, {kInstructionSetAVX2, "AVX2"}, {kInstructionSetAVX512, "AVX512"}};
    for (const auto& [count, size] : {std::pair{44, 4096}, std::pair{56, 16384}})
        for (const auto& [level, name] : levels)
            if (level == 0 || bench::RegistersLevel(level))
                benchmark::RegisterBenchmark(("PartitionAccumulateRow/" + std::string(name) + "_" +
                                              std::to_string(count) + "x" + std::to_string(size))
                                                 .c_str(),
                                             PartitionAccumulateRow, level, count, size);
    return 0;
}();
BENCHMARK_CAPTURE(NoiseBuildRow, 2s, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoiseBuildRow, 10s, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoiseBuildRow, 60s, 60)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Threaded_64, 64, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Threaded_256, 256, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Inline_64, 64, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Inline_256, 256, false)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace convolution_bench
