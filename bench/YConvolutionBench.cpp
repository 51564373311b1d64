// Zero-latency convolution: YConvolution against zita-convolver (partition = block, its smallest
// latency) with the same stereo white-noise responses of 2 s and 10 s at 48 kHz, blocks of 64 and
// 256: CPU time over all threads per audio time, audio-thread time per block (mean and worst) and
// our late-stage counts; both outputs are compared first. Noise response builds of 2, 10 and
// 60 s. The hall tree with a convonoise(0;2) branch in its parallel group, threaded and inline.
#include "KernelBenchSupport.h"

#include "dsp/YConvolution.h"
#include "platform/SignalKit.h"
#include "reverb/YAlgorithmParser.h"
#include "reverb/YConvoNoiseNode.h"
#include "reverb/YNodeValues.h"
#include "reverb/YSerialNode.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace corvale;

namespace
{

// Times each block with its own steady clock inside long iterations, so the mean, the worst block
// and the CPU share come from BlockTimes counters, not from the library's row time. Ours and Zita
// put both engines behind a similar Block call with one pointer per channel, and seeded noise
// gives them equal responses and input. ConvolutionRow checks the outputs against each other in
// the zita rows, then builds an engine and feeds it. HallConvoNoiseRow drives a parsed node tree
// instead and waits for its responses before it measures. NoiseBuildRow leaves the timing to the
// library.
constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    // RUSAGE_SELF adds up all threads of the process, so background convolution work counts as
    // well. User and system time are joined: 1 s and 250000 microseconds give 1.25.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::vector<std::vector<float>> Responses(int32_t seconds)
{
    // Seeded by the length, so each row with the same length gets the same responses, whichever
    // engine it runs.
    std::mt19937 generator(static_cast<uint32_t>(seconds));
    std::vector<std::vector<float>> responses(kChannels);
    for (auto& r : responses)
    {
        r.resize(static_cast<size_t>(seconds * kRate));
        // The generator runs on from one channel to the next, so left and right differ. Two
        // seconds make 96000 samples per channel.
        bench::FillNoise(generator, r.data(), r.size(), 0.01f);
    }
    return responses;
}

// Per-block timing of an audio thread over blocks of count samples, paced by nothing (as fast as
// the stages allow): mean and worst block, and CPU time of the process per audio time.
struct BlockTimes
{
    // The block times, sum and worst, are in nanoseconds; cpu and audio are in seconds.
    double sum = 0.0;
    double worst = 0.0;
    int64_t blocks = 0;
    double cpu = 0.0;
    double audio = 0.0;

    void Report(benchmark::State& state) const
    {
        // Nanoseconds become microseconds: 3000000 ns over 1000 blocks is a mean of 3. The guards
        // give 0 when no block was run.
        state.counters["mean_us"] = blocks > 0 ? sum / blocks * 1e-3 : 0.0;
        state.counters["worst_us"] = worst * 1e-3;
        // Half a second of CPU time for 10 s of audio gives 0.05; with several threads at work the
        // figure can pass 1.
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
            // The mode is set before Initialize, and the state is made last because it is set up
            // from the initialised filter.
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

    Zita(const std::vector<std::vector<float>>& responses, int32_t block)
    {
        const uint32_t length = static_cast<uint32_t>(responses[0].size());
        // Quantum and smallest partition are both the block size, which is what keeps zita free of
        // added latency; larger partitions may follow up to MAXPART.
        proc.configure(kChannels, kChannels, length, block, block, Convproc::MAXPART, 0.5f);
        // Each input feeds just the output of the same number, matching the separate filter per
        // channel in Ours. The cast is needed because the call takes a non-const pointer, though
        // it only reads the response.
        for (int32_t c = 0; c < kChannels; ++c)
            proc.impdata_create(c, c, 1, const_cast<float*>(responses[c].data()), 0, static_cast<int32_t>(length));
        // Ordinary scheduling at priority 0, so the worker threads need no real-time rights.
        proc.start_process(0, SCHED_OTHER);
    }
    ~Zita()
    {
        proc.stop_process();
        // stop_process only asks the workers to end. Cleanup frees the buffers they use, so it has
        // to wait until check_stop reports that they are gone.
        while (!proc.check_stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        proc.cleanup();
    }
    void Block(float* const* in, float* const* out, int32_t count, bool sync)
    {
        // Zita works in its own buffers, so the copies in and out are part of each block and of
        // its measured time.
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(proc.inpdata(c), in[c], sizeof(float) * static_cast<size_t>(count));
        // With sync set the call waits for the partitions computed by the workers; without it a
        // late partition is not waited for.
        proc.process(sync);
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(out[c], proc.outdata(c), sizeof(float) * static_cast<size_t>(count));
    }
};

// The largest difference between our output and zita's (with partition = block it adds no latency)
// over 3 s, zita run in its synchronous mode.
double CompareOutputs(const std::vector<std::vector<float>>& responses, int32_t block)
{
    // Run inline, so the result does not depend on when a background thread finishes.
    Ours ours(responses, false);
    Zita zita(responses, block);
    std::mt19937 generator(3);
    // Whole blocks only: 144000 samples make 2250 blocks of 64, or 562 of 256 with the half block
    // dropped.
    const int32_t blocks = static_cast<int32_t>(3 * kRate) / block;
    std::vector<float> input(static_cast<size_t>(block) * kChannels);
    std::vector<float> a(input.size()), b(input.size());
    std::vector<float> history;
    std::vector<float> zitaHistory;
    for (int32_t i = 0; i < blocks; ++i)
    {
        bench::FillNoise(generator, input.data(), input.size(), 0.5f);
        // The channels lie one after the other in a buffer, so the right one starts at offset
        // block.
        const float* in[] = {input.data(), input.data() + block};
        float* oa[] = {a.data(), a.data() + block};
        float* ob[] = {b.data(), b.data() + block};
        ours.Block(const_cast<float* const*>(in), oa, block);
        zita.Block(const_cast<float* const*>(in), ob, block, true);
        // The first block samples of each output are the left channel, so the figure is taken from
        // that channel.
        history.insert(history.end(), a.begin(), a.begin() + block);
        zitaHistory.insert(zitaHistory.end(), b.begin(), b.begin() + block);
    }
    double largest = 0.0;
    for (size_t i = 0; i < zitaHistory.size(); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(history[i]) - zitaHistory[i]));
    return largest;
}

void ConvolutionRow(benchmark::State& state, bool useZita, int32_t seconds, int32_t block)
{
    const auto responses = Responses(seconds);
    // Done in the zita rows alone and before the measured loop, so it adds nothing to the block or
    // CPU times.
    if (useZita)
        state.counters["max_diff"] = CompareOutputs(responses, block);
    std::mt19937 generator(9);
    // Room for 64 stereo blocks, which the loop below goes through again and again: block 64 reads
    // the same input as block 0.
    std::vector<float> input(static_cast<size_t>(block) * kChannels * 64);
    bench::FillNoise(generator, input.data(), input.size(), 0.5f);
    std::vector<float> output(static_cast<size_t>(block) * kChannels);
    float* out[] = {output.data(), output.data() + block};
    // That makes 7500 blocks of 64 or 1875 blocks of 256.
    const int32_t blocks = static_cast<int32_t>(10 * kRate) / block; // 10 s of audio per iteration
    BlockTimes times;
    int64_t inlineRuns = 0, waits = 0;
    for (auto _ : state)
    {
        // A new engine for each iteration, so no filter history is carried over. Building it
        // happens before the CPU reading and the block clocks, but inside the library's row time.
        std::unique_ptr<Ours> ours;
        std::unique_ptr<Zita> zita;
        if (useZita)
            zita = std::make_unique<Zita>(responses, block);
        else
            ours = std::make_unique<Ours>(responses, true);
        const double cpuStart = ProcessCpuSeconds();
        for (int32_t i = 0; i < blocks; ++i)
        {
            const float* base = input.data() + static_cast<size_t>(i % 64) * block * kChannels;
            float* in[] = {const_cast<float*>(base), const_cast<float*>(base) + block};
            const auto start = Clock::now();
            // Zita runs unsynchronised here, as a live audio thread would use it, unlike in the
            // comparison.
            if (useZita)
                zita->Block(in, out, block, false);
            else
                ours->Block(in, out, block);
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            benchmark::DoNotOptimize(output.data());
            times.sum += ns;
            times.worst = std::max(times.worst, ns);
            ++times.blocks;
        }
        times.cpu += ProcessCpuSeconds() - cpuStart;
        // 1875 blocks of 256 samples at 48 kHz add 10 s.
        times.audio += blocks * block / kRate;
        // The counts must be read before the engine goes out of scope at the end of this
        // iteration.
        if (ours)
            for (auto& s : ours->states)
            {
                inlineRuns += s.GetInlineRunCount();
                waits += s.GetWaitCount();
            }
    }
    times.Report(state);
    if (!useZita)
    {
        state.counters["late_inline_runs"] = static_cast<double>(inlineRuns);
        state.counters["late_waits"] = static_cast<double>(waits);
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
    // Keeps the build on the calling thread, so the row measures it in full.
    filter.SetThreaded(false);
    for (auto _ : state)
    {
        // Both steps are timed: making the noise and preparing the filter from it. The settings
        // and seed do not change, so every iteration does the same work.
        YNoiseConvolver::GenerateResponse(settings, response.data());
        filter.Initialize(response.data(), settings.length);
        benchmark::DoNotOptimize(response.data());
    }
}

// The same value on every call, so whatever the node values take from it does not vary between
// runs.
uint64_t BenchClock()
{
    return 1;
}

YConvoNoiseNode* FindConvoNoise(YAlgorithmNode* node)
{
    // Searches depth first and returns the first match. A null node fails both casts and gives
    // null.
    if (auto* found = dynamic_cast<YConvoNoiseNode*>(node))
        return found;
    // Only nodes of this type or derived from it are searched further; a convolution inside
    // another kind of container would not be found.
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
    // The whole input is made in advance, 960000 floats for either block size, so no noise is
    // generated between the timed blocks.
    std::vector<float> noise(static_cast<size_t>(blocks) * block * kChannels);
    bench::FillNoise(generator, noise.data(), noise.size(), 0.1f);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    BlockTimes times;
    platform::SetFlushDenormalsToZero(true);
    for (auto _ : state)
    {
        // Parsing, assigning values and waiting for the responses stay out of the library's time.
        state.PauseTiming();
        std::unique_ptr<YAlgorithmNode> root = ParseAlgorithm(YString(text), settings.blockCount);
        YConvoNoiseNode* convo = FindConvoNoise(root.get());
        if (convo == nullptr)
        {
            state.SkipWithError("no convonoise node in the tree");
            return;
        }
        // Chosen before the values reach the tree, since assigning them is what sets off the first
        // response build.
        convo->SetThreaded(threaded);
        std::vector<YNodeValues> values;
        // Both elements must exist before the refresh below. It takes the address of the first one
        // for the second channel, and a later growth of the vector could move it.
        for (int32_t c = 0; c < kChannels; ++c)
            values.emplace_back(&BenchClock);
        for (int32_t c = 0; c < kChannels; ++c)
        {
            // Channel 0 has to be refreshed first, because channel 1 is given a pointer to its
            // values.
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
        // Threaded, the first responses are built in the background: wait for them and their fade.
        for (int32_t i = 0; i < 20000; ++i)
        {
            bool ready = true;
            // Every convolver must have its response; one that is still without keeps the loop
            // going.
            for (int32_t c = 0; c < convo->GetConvolverCount(); ++c)
                ready = ready && convo->GetConvolver(c).HasResponse();
            if (ready)
                break;
            float* channels[2] = {left.data(), right.data()};
            root->ProcessChannels(channels, channels, block, kChannels);
            // Leaves the builder time to work. 20000 rounds of at least 500 microseconds bound the
            // wait at roughly 10 s plus processing, after which the row goes on even if a response
            // is not there.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        state.ResumeTiming();
        const double cpuStart = ProcessCpuSeconds();
        for (int32_t i = 0; i < blocks; ++i)
        {
            const size_t offset = static_cast<size_t>(i) * block * kChannels;
            // Processing is in place and overwrites these buffers, so fresh input is copied in for
            // each block, before the clock starts.
            std::memcpy(left.data(), noise.data() + offset, block * sizeof(float));
            std::memcpy(right.data(), noise.data() + offset + block, block * sizeof(float));
            float* channels[2] = {left.data(), right.data()};
            const auto start = Clock::now();
            // A tree that mixes channels has to get both at once; otherwise each channel can run
            // through on its own, and the time covers the two calls together.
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
        // Read right after the blocks, so freeing the tree is not counted.
        times.cpu += ProcessCpuSeconds() - cpuStart;
        times.audio += blocks * block / kRate;
    }
    times.Report(state);
    // Shows how uneven the load is: a worst block of 30 microseconds with a mean of 6 gives 5, and
    // 1 would mean that all blocks took equally long.
    state.counters["worst_per_mean"] = times.blocks > 0 ? times.worst / (times.sum / times.blocks) : 0.0;
}

} // namespace

// One iteration is enough, since it already holds 10 s of audio in thousands of timed blocks.
BENCHMARK_CAPTURE(ConvolutionRow, Ours_2s_64, false, 2, 64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_2s_64, true, 2, 64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_2s_256, false, 2, 256)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_2s_256, true, 2, 256)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_10s_64, false, 10, 64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_10s_64, true, 10, 64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Ours_10s_256, false, 10, 256)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ConvolutionRow, Zita_10s_256, true, 10, 256)->Unit(benchmark::kMillisecond)->Iterations(1);
// Here the library picks the number of iterations; the 60 s build is held to one because it takes
// so much longer.
BENCHMARK_CAPTURE(NoiseBuildRow, 2s, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoiseBuildRow, 10s, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoiseBuildRow, 60s, 60)->Unit(benchmark::kMillisecond)->Iterations(1);
// Threaded and inline rows share tree, settings and noise, so worst_us and worst_per_mean show
// what moving work off the audio thread changes.
BENCHMARK_CAPTURE(HallConvoNoiseRow, Threaded_64, 64, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Threaded_256, 256, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Inline_64, 64, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HallConvoNoiseRow, Inline_256, 256, false)->Unit(benchmark::kMillisecond)->Iterations(1);
