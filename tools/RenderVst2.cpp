// Renders through the shipped VST2 plug-in as a host would (loaded from its file, default state,
// 48 kHz stereo): an impulse and a noise burst into a 32-bit float WAV file, then the processing
// load in percent of real time (mean and worst block over 60 s, the first block after the start
// included, and the worst over the mean) for blocks of 64, 256 and 1,024 samples, beside a
// third-party VST2 reverb through the same loader when one is installed, with the ratio. The
// measuring thread is pinned to one core. The wall clock of a block also holds the time the
// thread did not run (preemption, the hypervisor of a virtual machine), so the worst block is
// shown twice: by the wall clock, and by the thread's own CPU clock per block, each block taken
// at its least over three passes of the same 60 s (every pass starts from a resume with the same
// input: the plug-in does the same work in each, an interrupt rarely hits one block in all
// three); the first three blocks after that resume beside the mean, as a resume leaves caches
// cold; and that own work at 64, 256 and 1,024 with the host moving one parameter a second in turn
// (each pass from the state before, taken back as a whole), and with each parameter swept over its
// range on its own (in both, the worst block after the first, the first block, a resume, apart; a
// switch's sweep judged by its worst block's share of the period). Then the load of an
// instance asleep on silence, the time to create one and the heap one more instance takes (beside
// the third-party reverb's), each beside its goal; then the tail rows of both at decay settings of 3 and 10 s
// (TailMeasures.h): how far the strongest spectral line stands out (ringing) and how soon the
// echoes become dense. Before the asleep row, the steady block and the host's discrete moves
// ("Mode", "12 bit", the host's bypass, a resume) with the blocks paced to real time
// (PacedBlocks.h), beside every third-party reverb given. The cost goals are ratios to Dragonfly
// Hall (early reflections and a late hall, as the product has) in the same run: the load back to
// back at most 0.30x Hall's at 64 and 0.20x at 256, the paced steady block at most 0.75x at 64 and
// 256; Dragonfly Plate stays beside the paced rows as a reference.
//
// Usage: RenderVst2 PLUGIN.so OUTPUT.wav [OTHER.so ...] (the rows but the paced ones compare with
// the first), or RenderVst2 --paced PLUGIN.so [OTHER.so ...] for the paced steady row alone

#include "support/TailMeasures.h"
#include "HostMotions.h"
#include "PacedBlocks.h"
#include "ThreadCpuClock.h"
#include "ToolDataRoot.h"
#include "WavWriter.h"
#include "hosts/Vst2TestHost.h"
#include "platform/SharedLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{

using corvale::test::Vst2TestHost;
using corvale::tools::HashSamples;
using corvale::tools::kOutputHashStart;
using corvale::tools::MoveValue;
using corvale::tools::PacedBlock;
using corvale::tools::PacedBlocks;
using corvale::tools::SweepValue;
using corvale::tools::ThreadCpuClockCost;
using corvale::tools::ThreadCpuSeconds;
namespace vst2 = corvale::platform::vst2;
namespace platform = corvale::platform;

constexpr float kRate = 48000.0f;
constexpr int32_t kMaxBlock = 4096;
constexpr double kLoadSeconds = 60.0;
// Passes of the same kLoadSeconds whose least CPU time per block gives the own-work figures.
constexpr int32_t kLoadPasses = 3;
// Silence before the asleep row: past the two seconds a plug-in waits before it sleeps, and the
// tail a reverb asks for.
constexpr double kSleepSeconds = 30.0;
// Seconds of each parameter's sweep row.
constexpr double kSweepSeconds = 6.0;
// A host's move is judged by the worst block from it to the next, by its own work, in % of the
// block's period: at most these at 64 and 256 (no goal at 1,024).
constexpr double kGoalMoveShare64 = 10.0;
constexpr double kGoalMoveShare256 = 5.0;

// The goal of a move's worst block at a block size in % of its period; 0 where there is none.
double MoveShareGoal(int32_t block)
{
    return block == 64 ? kGoalMoveShare64 : block == 256 ? kGoalMoveShare256 : 0.0;
}

// Work of so many microseconds in % of the period of a block at kRate.
double PercentOfPeriod(double microseconds, int32_t block)
{
    return 100.0 * microseconds * 1e-6 * kRate / double(block);
}

struct Load
{
    // By the wall clock, over every pass.
    double meanPercent = 0.0;
    double worstPercent = 0.0;
    // By the thread's CPU clock, each block at its least over the passes: microseconds.
    double ownMeanMicroseconds = 0.0;
    double ownWorstMicroseconds = 0.0;
    double ownFirstMicroseconds = 0.0;
    // The worst block after the first: what a run costs past its start, and its index.
    double ownWorstAfterFirstMicroseconds = 0.0;
    int32_t ownWorstAfterFirstBlock = 0;
    // The first blocks after the resume each pass starts from, each at its least over the passes:
    // microseconds.
    double ownAfterResumeMicroseconds[3] = {0.0, 0.0, 0.0};
    // Whether every pass gave the same output (the plug-in did the same work in each).
    bool passesAgree = true;
    double WorstOverMean() const { return meanPercent > 0.0 ? worstPercent / meanPercent : 0.0; }
    double OwnWorstOverMean() const { return ownMeanMicroseconds > 0.0 ? ownWorstMicroseconds / ownMeanMicroseconds : 0.0; }
    double OwnFirstOverMean() const { return ownMeanMicroseconds > 0.0 ? ownFirstMicroseconds / ownMeanMicroseconds : 0.0; }
    double OwnWorstAfterFirstOverMean() const
    {
        return ownMeanMicroseconds > 0.0 ? ownWorstAfterFirstMicroseconds / ownMeanMicroseconds : 0.0;
    }
};

// Pins the calling thread to the core it runs on for its lifetime, and gives it its previous core
// set back at the end. The plug-in's own threads keep theirs, as beside a host's audio thread.
class PinnedThread
{
public:
    PinnedThread()
    {
        pinned = pthread_getaffinity_np(pthread_self(), sizeof(previous), &previous) == 0;
        const int core = sched_getcpu();
        if (!pinned || core < 0)
        {
            pinned = false;
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pinned = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
    }
    ~PinnedThread()
    {
        if (pinned)
            pthread_setaffinity_np(pthread_self(), sizeof(previous), &previous);
    }
    PinnedThread(const PinnedThread&) = delete;
    PinnedThread& operator=(const PinnedThread&) = delete;

private:
    cpu_set_t previous{};
    bool pinned = false;
};

// One plug-in loaded and opened, ready to process stereo blocks.
class Instance
{
public:
    explicit Instance(const std::string& path)
    {
        std::string error;
        library = platform::LoadSharedLibrary(path, &error);
        if (library == nullptr)
        {
            std::fprintf(stderr, "Could not load %s: %s\n", path.c_str(), error.c_str());
            return;
        }
        // Older objects export the entry as "main" only.
        vst2::EntryProc entry = nullptr;
        for (const char* name : {"VSTPluginMain", "main"})
        {
            if (entry == nullptr)
                entry = reinterpret_cast<vst2::EntryProc>(platform::FindSharedLibrarySymbol(library, name));
        }
        if (entry == nullptr || host.Open(entry) == nullptr || host.effect->numOutputs < 2)
        {
            std::fprintf(stderr, "%s gives no stereo VST2 effect\n", path.c_str());
            host.Close();
            return;
        }
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c].assign(kMaxBlock, 0.0f);
            out[c].assign(kMaxBlock, 0.0f);
        }
        ok = true;
    }
    ~Instance()
    {
        host.Close();
        platform::UnloadSharedLibrary(library);
    }

    void Start(int32_t block) { host.Start(kRate, block); }
    int32_t ParameterCount() const { return host.effect->numParams; }
    std::string ParameterName(int32_t index) { return host.GetText(vst2::kEffGetParamName, index); }
    std::string ParameterDisplay(int32_t index) { return host.GetText(vst2::kEffGetParamDisplay, index); }
    float GetParameter(int32_t index) { return host.GetParameter(index); }
    void SetParameter(int32_t index, float value) { host.SetParameter(index, value); }
    double DisplayedSeconds(int32_t index) { return host.DisplayedSeconds(index); }
    double SetSeconds(int32_t index, double seconds) { return host.SetSeconds(index, seconds); }
    void Stop() { host.Dispatch(vst2::kEffMainsChanged, 0, 0); }
    // The plug-in's whole state as the host stores it with a project (empty when it keeps none).
    std::vector<uint8_t> GetState()
    {
        return (host.effect->flags & vst2::kFlagProgramChunks) != 0 ? host.GetChunk() : std::vector<uint8_t>();
    }
    void SetState(const std::vector<uint8_t>& state)
    {
        if (!state.empty())
            host.SetChunk(state);
    }
    void Process(int32_t n)
    {
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        host.Process(inputs, outputs, n);
    }

    bool ok = false;
    std::vector<float> in[2];
    std::vector<float> out[2];

private:
    platform::SharedLibrary* library = nullptr;
    Vst2TestHost host;
};

// Renders the input through the instance in blocks of 256, starting it first unless it runs.
std::vector<std::vector<float>> Render(Instance& instance, const std::vector<float>& input, bool start = true)
{
    constexpr int32_t kBlock = 256;
    if (start)
        instance.Start(kBlock);
    std::vector<std::vector<float>> output(2, std::vector<float>(input.size()));
    for (size_t at = 0; at < input.size(); at += kBlock)
    {
        const int32_t n = int32_t(std::min<size_t>(kBlock, input.size() - at));
        for (int32_t c = 0; c < 2; ++c)
            std::copy(input.begin() + long(at), input.begin() + long(at) + n, instance.in[c].begin());
        instance.Process(n);
        for (int32_t c = 0; c < 2; ++c)
            std::copy(instance.out[c].begin(), instance.out[c].begin() + n, output[size_t(c)].begin() + long(at));
    }
    instance.Stop();
    return output;
}

// The first parameter whose name starts with prefix (any case), or -1.
int32_t FindParameterByName(Instance& instance, const char* prefix)
{
    for (int32_t i = 0; i < instance.ParameterCount(); ++i)
    {
        std::string name = instance.ParameterName(i);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name.rfind(prefix, 0) == 0)
            return i;
    }
    return -1;
}

// Probes of a parameter's range, and the most texts its display may show over them for it to be a
// switch: an on/off switch or a choice among a few (the product's "12 bit" and "Mode", a peer's
// "Algorithm"). Swept over its range, such a parameter switches what runs every few hundred
// milliseconds, and each switch lands in one block.
constexpr int32_t kSwitchProbes = 64;
constexpr size_t kSwitchMostTexts = 8;

// Which of the plug-in's parameters are switches, each set to kSwitchProbes + 1 values over its
// range and its display read, in an instance of their own: the instances measured keep their state.
std::vector<bool> FindSwitches(const std::string& path)
{
    Instance instance(path);
    std::vector<bool> switches;
    for (int32_t p = 0; instance.ok && p < instance.ParameterCount(); ++p)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i <= kSwitchProbes && texts.size() <= kSwitchMostTexts; ++i)
        {
            instance.SetParameter(p, float(i) / float(kSwitchProbes));
            const std::string text = instance.ParameterDisplay(p);
            if (std::find(texts.begin(), texts.end(), text) == texts.end())
                texts.push_back(text);
        }
        switches.push_back(texts.size() <= kSwitchMostTexts);
    }
    return switches;
}

// The decay time parameter: the one named "Decay", else the first whose display reads a second or
// more (the product's Decay macro, which hosts see without its name). -1 when there is none.
int32_t FindDecayParameter(Instance& instance)
{
    const int32_t named = FindParameterByName(instance, "decay");
    if (named >= 0)
        return named;
    for (int32_t i = 0; i < instance.ParameterCount(); ++i)
    {
        if (instance.DisplayedSeconds(i) >= 1.0)
            return i;
    }
    return -1;
}

// The tail rows of one plug-in at decay settings of 3 and 10 s (default state otherwise): the
// measured 60 dB time, the narrowband peak excess of its impulse response's tail and the time to
// an echo density of 0.9.
void PrintTailRows(Instance& instance, const std::string& name)
{
    const int32_t decay = FindDecayParameter(instance);
    if (decay < 0)
    {
        std::printf("%-22s (no decay parameter found)\n", name.c_str());
        return;
    }
    const float before = instance.GetParameter(decay);
    for (const double seconds : {3.0, 10.0})
    {
        // Set while processing, as a host automates it; half a second of silence lets the change
        // settle before the impulse. The tail runs long enough to fall by 55 dB at the set decay.
        instance.Start(256);
        const double set = instance.SetSeconds(decay, seconds);
        const double tail = std::max(2.0, 0.95 * seconds + 0.3);
        std::vector<float> input(size_t(kRate * (0.5 + tail)), 0.0f);
        input[size_t(kRate / 2)] = 1.0f;
        std::vector<std::vector<float>> response = Render(instance, input, false);
        std::vector<double> energy(response[0].size() - size_t(kRate / 2));
        for (std::vector<float>& channel : response)
        {
            channel.erase(channel.begin(), channel.begin() + long(kRate / 2));
            for (size_t k = 0; k < energy.size(); ++k)
                energy[k] += double(channel[k]) * channel[k];
        }
        // The decay of the reverberation, not of the direct sound: the curve starts 10 ms after the
        // impulse, past the dry path's sample.
        energy.erase(energy.begin(), energy.begin() + long(std::min(energy.size(), size_t(kRate / 100))));
        const std::vector<double> curve = corvale::tools::EnergyDecayCurveDb(energy);
        std::printf("%-22s %8.2f s %9.2f s %9.2f s %13.1f dB %17.3f s\n", name.c_str(), set,
                    60.0 * corvale::tools::DecaySecondsPerDb(curve, kRate, -5.0, -35.0),
                    60.0 * corvale::tools::DecaySecondsPerDb(curve, kRate, -35.0, -50.0),
                    corvale::tools::NarrowbandPeakExcessDb(response[0], kRate, 0.5),
                    corvale::tools::EchoDensityTime(response[0], kRate));
    }
    instance.SetParameter(decay, before);
}

// What the input of a load measurement is: noise; noise while the host moves the parameters, one
// a second in turn, each to a value of its own (the same in every pass, each pass from the values
// before the first); or silence, after enough silent blocks to let the instance fall asleep when
// it sleeps on silence.
enum class LoadInput
{
    Noise,
    NoiseWithMoves,
    NoiseWithSweep,
    Silence
};

// The load of blocks of the input over seconds (kLoadSeconds unless given), the first block after
// the start included, in kLoadPasses passes of the same input, each from a start of its own; the
// thread pinned. NoiseWithSweep sweeps the parameter swept (SweepValue). With moves or a sweep a
// first pass runs uncounted: what the moves switch on is set up by the plug-in's own threads after
// the first move reaches it (until then it stands in as silence, at almost no cost), and a block's
// least over passes where it runs and passes where it stands in would take the stand-in's.
Load MeasureLoad(Instance& instance, int32_t block, LoadInput input = LoadInput::Noise, int32_t swept = -1,
                 double seconds = kLoadSeconds)
{
    const bool silent = input == LoadInput::Silence;
    const bool sweep = input == LoadInput::NoiseWithSweep && swept >= 0;
    const bool moves = input == LoadInput::NoiseWithMoves || sweep;
    const int32_t blocksPerSecond = int32_t(kRate) / block;
    // A move may change more than its parameter (a mode, a linked setting): the state before is
    // taken back as a whole, with the values too for a plug-in that keeps no state of its own.
    std::vector<float> before;
    for (int32_t i = 0; moves && i < instance.ParameterCount(); ++i)
        before.push_back(instance.GetParameter(i));
    const std::vector<uint8_t> stateBefore = moves ? instance.GetState() : std::vector<uint8_t>();
    const auto restore = [&] {
        instance.SetState(stateBefore);
        for (size_t i = 0; i < before.size(); ++i)
            instance.SetParameter(int32_t(i), before[i]);
    };
    const PinnedThread pinned;
    const double clockCost = ThreadCpuClockCost();
    const int32_t blocks = int32_t(seconds * kRate / block);
    const double blockSeconds = block / double(kRate);
    std::vector<double> least(size_t(blocks), 0.0);
    Load load;
    double total = 0.0;
    double worst = 0.0;
    uint64_t firstHash = 0;
    for (int32_t pass = moves ? -1 : 0; pass < kLoadPasses; ++pass)
    {
        const bool counted = pass >= 0;
        if (moves)
        {
            // The values before, settled by half a second of silence (the work their change brings
            // lands in a block), so that every pass starts alike.
            restore();
            instance.Start(block);
            for (int32_t c = 0; c < 2; ++c)
                std::fill(instance.in[c].begin(), instance.in[c].end(), 0.0f);
            for (int32_t i = 0; i < blocksPerSecond / 2; ++i)
                instance.Process(block);
            instance.Stop();
        }
        instance.Start(block);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        if (silent)
        {
            for (int32_t c = 0; c < 2; ++c)
                std::fill(instance.in[c].begin(), instance.in[c].end(), 0.0f);
            for (int32_t i = 0; i < int32_t(kSleepSeconds * kRate / block); ++i)
                instance.Process(block);
        }
        uint64_t hash = kOutputHashStart;
        for (int32_t i = 0; i < blocks; ++i)
        {
            if (sweep)
                instance.SetParameter(swept, SweepValue(i, blocksPerSecond));
            else if (moves && !before.empty() && i > 0 && i % blocksPerSecond == 0)
            {
                const int32_t move = i / blocksPerSecond;
                instance.SetParameter(move % int32_t(before.size()), MoveValue(move));
            }
            if (!silent)
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t s = 0; s < block; ++s)
                        instance.in[c][size_t(s)] = noise(random);
            // The CPU clock is a system call here (near a microsecond on a virtual machine): read
            // outside the wall clock's interval, and its own share taken off.
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            instance.Process(block);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = std::max(ThreadCpuSeconds() - cpuStart - clockCost, 0.0);
            if (!counted)
                continue;
            total += seconds;
            worst = std::max(worst, seconds);
            double& own = least[size_t(i)];
            own = pass == 0 ? cpu : std::min(own, cpu);
            for (int32_t c = 0; c < 2; ++c)
                hash = HashSamples(hash, instance.out[c].data(), block);
        }
        instance.Stop();
        if (!counted)
            continue;
        if (pass == 0)
            firstHash = hash;
        load.passesAgree = load.passesAgree && hash == firstHash;
    }
    if (moves)
        restore();
    load.meanPercent = 100.0 * total / (double(kLoadPasses) * blocks * blockSeconds);
    load.worstPercent = 100.0 * worst / blockSeconds;
    double sum = 0.0;
    for (size_t i = 0; i < least.size(); ++i)
    {
        sum += least[i];
        load.ownWorstMicroseconds = std::max(load.ownWorstMicroseconds, 1e6 * least[i]);
        if (i > 0 && 1e6 * least[i] > load.ownWorstAfterFirstMicroseconds)
        {
            load.ownWorstAfterFirstMicroseconds = 1e6 * least[i];
            load.ownWorstAfterFirstBlock = int32_t(i);
        }
    }
    load.ownMeanMicroseconds = blocks > 0 ? 1e6 * sum / blocks : 0.0;
    load.ownFirstMicroseconds = blocks > 0 ? 1e6 * least[0] : 0.0;
    for (int32_t i = 0; i < 3 && i < blocks; ++i)
        load.ownAfterResumeMicroseconds[i] = 1e6 * least[size_t(i)];
    return load;
}

// --- Host moves paced in real time ---

// Host indices of the product's pinned table that the paced row moves.
constexpr int32_t kProductDryWetIndex = 2;
constexpr int32_t kProductTwelveBitIndex = 15;
constexpr int32_t kProductModeIndex = 16;
// The paced row's seconds: steady blocks before the first move (the second half gives the steady
// mean), blocks after each move, after the first use of a switch (which may take a while to be
// heard), and the gap of the host's bypass and suspend, in which it leaves the plug-in out.
constexpr double kPacedSettleSeconds = 0.5;
constexpr double kPacedMoveSeconds = 0.3;
constexpr double kPacedFirstUseSeconds = 1.0;
constexpr double kPacedGapSeconds = 0.25;
// A block is heard when its peak comes within this of the steady blocks' (-40 dB).
constexpr float kHeardShare = 0.01f;

// The discrete moves of the paced row, in the order a pass makes them.
enum PacedMove
{
    kModeFirstUse,
    kModeBack,
    kModeAgain,
    kTwelveBitOn,
    kTwelveBitOff,
    kHostBypassOff,
    kResume,
    kPacedMoveCount
};

constexpr const char* kPacedMoveNames[kPacedMoveCount] = {
    "\"Mode\" first use", "\"Mode\" back", "\"Mode\" again", "\"12 bit\" on", "\"12 bit\" off", "host bypass off",
    "resume"};

struct PacedMoves
{
    // The worst block from each move to the next, by its own work, the median of the passes:
    // microseconds; below 0 where the plug-in has no such move.
    double worstMicroseconds[kPacedMoveCount] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    // The first block after the resume, the median of the passes.
    double afterResumeMicroseconds = 0.0;
    // The steady blocks before the first move, the mean over the passes.
    double meanMicroseconds = 0.0;
    // From the first use to the start of the first block heard again after the output fell
    // below kHeardShare of the steady blocks' peak, the latest over the passes (0: it never fell
    // so low); below 0 when a pass heard nothing within kPacedFirstUseSeconds, or without a
    // switch to use.
    double firstAudibleMilliseconds = -1.0;
    // The name of the switch that stands in for "Mode" (empty without one).
    std::string switchName;
    // Blocks that started after their deadline (the one before ran over), over the passes.
    int32_t lateBlocks = 0;
};

// The host moves of a DAW's automation, each made on the processing thread right before a block,
// with the blocks paced to real time (PacedBlocks: the plug-in's own threads run while the host
// sleeps to the next deadline, as in a host), wet only, noise in: a voice of "Mode" used for the
// first time, the first voice back and the second again, "12 bit" on and off, the host's bypass
// (the plug-in left out for kPacedGapSeconds, then called again) and a resume (suspended as long,
// then resumed). A peer's own switch named "Algorithm" stands in for "Mode". Each pass from a
// fresh instance; the thread pinned.
PacedMoves MeasurePacedMoves(const std::string& path, bool product, int32_t block)
{
    PacedMoves moves;
    // Per move, and for the first block after the resume, each pass's figure.
    std::vector<double> passWorst[kPacedMoveCount + 1];
    const auto blocksOf = [&](double seconds) { return std::max(int32_t(seconds * kRate / block), 1); };
    const PinnedThread pinned;
    double meanSum = 0.0;
    for (int32_t pass = 0; pass < kLoadPasses; ++pass)
    {
        Instance instance(path);
        if (!instance.ok)
            return moves;
        const int32_t dry = product ? -1 : FindParameterByName(instance, "dry");
        const int32_t mode = product ? kProductModeIndex : FindParameterByName(instance, "algorithm");
        const int32_t bits = product ? kProductTwelveBitIndex : -1;
        if (product)
            instance.SetParameter(kProductDryWetIndex, 1.0f);
        else if (dry >= 0)
            instance.SetParameter(dry, 0.0f);
        const float modeBefore = mode >= 0 ? instance.GetParameter(mode) : 0.0f;
        const float modeOther = product ? 0.5f : modeBefore >= 0.75f ? 0.0f : 1.0f;
        moves.switchName = mode < 0 ? std::string() : product ? "Mode" : instance.ParameterName(mode);
        instance.Start(block);
        PacedBlocks paced(block, kRate);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        // One block of noise at its deadline, with the host's move right before it (a move's cost
        // counts against the block's period, as in a host's audio callback): its own work and its
        // output's peak. The first block after a start or resume may start late: the set-up ran
        // right before it.
        bool started = true;
        int32_t moveIndex = -1;
        float moveValue = 0.0f;
        const auto run = [&](float& peak) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < block; ++i)
                    instance.in[c][size_t(i)] = noise(random);
            const PacedBlock done = paced.Run([&] {
                if (moveIndex >= 0)
                    instance.SetParameter(moveIndex, moveValue);
                instance.Process(block);
            });
            moveIndex = -1;
            moves.lateBlocks += done.late && !started ? 1 : 0;
            started = false;
            peak = 0.0f;
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < block; ++i)
                    peak = std::max(peak, std::fabs(instance.out[c][size_t(i)]));
            return done.ownSeconds;
        };
        float peak = 0.0f;
        double steady = 0.0;
        double steadyPeak = 0.0;
        const int32_t settle = blocksOf(kPacedSettleSeconds);
        for (int32_t i = 0; i < settle; ++i)
        {
            const double own = run(peak);
            if (i >= settle / 2)
            {
                steady += own;
                steadyPeak += peak;
            }
        }
        meanSum += steady / double(settle - settle / 2);
        const float heardPeak = float(kHeardShare * steadyPeak / double(settle - settle / 2));
        for (int32_t move = 0; move < kPacedMoveCount; ++move)
        {
            const bool switched = move <= kModeAgain;
            if ((switched && mode < 0) || ((move == kTwelveBitOn || move == kTwelveBitOff) && bits < 0))
                continue;
            // What the host does before the move's first block.
            if (move == kHostBypassOff || move == kResume)
            {
                if (move == kResume)
                    instance.Stop();
                for (int32_t i = 0; i < blocksOf(kPacedGapSeconds); ++i)
                    paced.Skip();
                if (move == kResume)
                {
                    instance.Start(block);
                    started = true;
                }
            }
            if (switched)
            {
                moveIndex = mode;
                moveValue = move == kModeBack ? modeBefore : modeOther;
            }
            else if (move == kTwelveBitOn || move == kTwelveBitOff)
            {
                moveIndex = bits;
                moveValue = move == kTwelveBitOn ? 1.0f : 0.0f;
            }
            double worst = 0.0;
            bool dropped = false;
            int32_t heard = -1;
            const int32_t window = blocksOf(move == kModeFirstUse ? kPacedFirstUseSeconds : kPacedMoveSeconds);
            for (int32_t i = 0; i < window; ++i)
            {
                const double own = run(peak);
                worst = std::max(worst, own);
                if (move == kResume && i == 0)
                    passWorst[kPacedMoveCount].push_back(1e6 * own);
                if (peak < heardPeak)
                    dropped = true;
                else if (dropped && heard < 0)
                    heard = i;
            }
            passWorst[move].push_back(1e6 * worst);
            if (move == kModeFirstUse)
            {
                // From the move's block to the first block heard again after the drop, if any.
                const double audible = !dropped ? 0.0 : heard < 0 ? -1.0 : 1e3 * heard * paced.PeriodSeconds();
                double& latest = moves.firstAudibleMilliseconds;
                if (pass == 0)
                    latest = audible;
                else if (latest >= 0.0)
                    latest = audible < 0.0 ? -1.0 : std::max(latest, audible);
            }
        }
        instance.Stop();
    }
    moves.meanMicroseconds = 1e6 * meanSum / kLoadPasses;
    // The median: one pass that an interrupt or the machine's other work slowed moves it no more
    // than one that ran unusually fast.
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1.0 : values[values.size() / 2];
    };
    for (int32_t move = 0; move < kPacedMoveCount; ++move)
        moves.worstMicroseconds[move] = median(passWorst[move]);
    moves.afterResumeMicroseconds = std::max(median(passWorst[kPacedMoveCount]), 0.0);
    return moves;
}

// The file name of a plug-in's path without its folder, its extensions and a "-vst" ending.
std::string PluginName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    const std::string ending = "-vst";
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        name.resize(name.size() - ending.size());
    return name;
}

// The paced row (MeasurePacedMoves) of the product and of each peer, at 64, 256 and 1,024.
void PrintPacedMoves(const std::string& productPath, const std::vector<std::string>& peerPaths)
{
    constexpr double kGoalAfterResume = 3.0;
    constexpr double kGoalAudibleMilliseconds = 50.0;
    const int32_t blocks[3] = {64, 256, 1024};
    std::vector<std::string> names = {"Corvale"};
    for (const std::string& path : peerPaths)
        names.push_back(PluginName(path));
    std::vector<std::vector<PacedMoves>> measured(names.size());
    for (size_t p = 0; p < names.size(); ++p)
        for (const int32_t block : blocks)
            measured[p].push_back(MeasurePacedMoves(p == 0 ? productPath : peerPaths[p - 1], p == 0, block));
    std::printf("\nHost moves paced in real time at 48 kHz: each block at its deadline (the thread sleeping to it,\n"
                "pinned; the plug-in's own threads run meanwhile), the host's move made on that thread right\n"
                "before a block and counted in it, wet only, noise in, %d passes each from a fresh instance. The\n"
                "worst block from each move to the next by its own work, the median of the passes, in us and\n"
                "in %% of the block's period (goal at most %.0f %% at 64 and %.0f %% at 256). The host's bypass\n"
                "leaves the plug-in out for %.0f ms, the resume suspends it as long; a peer's \"Algorithm\"\n"
                "stands in for \"Mode\" (- where a plug-in has no such move)\n",
                kLoadPasses, kGoalMoveShare64, kGoalMoveShare256, 1e3 * kPacedGapSeconds);
    // A column per plug-in, as wide as its name; the product's with its goal beside it.
    std::vector<int> widths;
    for (const std::string& name : names)
        widths.push_back(std::max(int(name.size()), 16));
    std::printf("%-19s %5s", "move", "block");
    for (size_t p = 0; p < names.size(); ++p)
        std::printf("  %*s%s", widths[p], names[p].c_str(), p == 0 ? "  goal" : "");
    std::printf("\n");
    const auto share = [](double microseconds, int32_t block) {
        char text[32] = "-";
        if (microseconds >= 0.0)
            std::snprintf(text, sizeof(text), "%.1f us %5.1f%%", microseconds,
                          PercentOfPeriod(microseconds, block));
        return std::string(text);
    };
    const auto goalText = [](double value, const char* unit) {
        char text[16] = "-";
        if (value > 0.0)
            std::snprintf(text, sizeof(text), "%.0f%s", value, unit);
        return std::string(text);
    };
    // One line per block size: the label on the first, each plug-in's text, the product's goal.
    const auto lines = [&](const char* label, const auto& text, const auto& goal) {
        for (int32_t k = 0; k < 3; ++k)
        {
            std::printf("%-19s %5d", k == 0 ? label : "", blocks[k]);
            for (size_t p = 0; p < names.size(); ++p)
            {
                std::printf("  %*s", widths[p], text(measured[p][size_t(k)], blocks[k]).c_str());
                if (p == 0)
                    std::printf(" %5s", goal(blocks[k]).c_str());
            }
            std::printf("\n");
        }
    };
    for (int32_t move = 0; move < kPacedMoveCount; ++move)
        lines(
            kPacedMoveNames[move],
            [&](const PacedMoves& moves, int32_t block) { return share(moves.worstMicroseconds[move], block); },
            [&](int32_t block) { return goalText(MoveShareGoal(block), "%"); });
    lines(
        "steady block", [&](const PacedMoves& moves, int32_t block) { return share(moves.meanMicroseconds, block); },
        [](int32_t) { return std::string(); });
    lines(
        "after resume/steady",
        [](const PacedMoves& moves, int32_t) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.1fx",
                          moves.meanMicroseconds > 0.0 ? moves.afterResumeMicroseconds / moves.meanMicroseconds : 0.0);
            return std::string(text);
        },
        [&](int32_t) { return goalText(kGoalAfterResume, "x"); });
    lines(
        "first use heard",
        [](const PacedMoves& moves, int32_t) {
            char text[32] = "-";
            if (!moves.switchName.empty() && moves.firstAudibleMilliseconds >= 0.0)
                std::snprintf(text, sizeof(text), "%.1f ms", moves.firstAudibleMilliseconds);
            else if (!moves.switchName.empty())
                std::snprintf(text, sizeof(text), "> %.0f ms", 1e3 * kPacedFirstUseSeconds);
            return std::string(text);
        },
        [&](int32_t) { return goalText(kGoalAudibleMilliseconds, "ms"); });
    std::printf("(after resume/steady: the first block after the resume over the steady block; first use heard:\n"
                "from the first use of \"Mode\", or a peer's \"Algorithm\", to the start of the first block whose\n"
                "peak is back within 40 dB of the steady blocks' after the output fell below that, 0 when it\n"
                "never did, the latest over the passes)\n");
    for (size_t p = 0; p < names.size(); ++p)
        for (int32_t k = 0; k < 3; ++k)
            if (measured[p][size_t(k)].lateBlocks > 0)
                std::printf("(%s at %d: %d blocks started after their deadline, the one before ran over)\n",
                            names[p].c_str(), blocks[k], measured[p][size_t(k)].lateBlocks);
}

// --- Steady blocks paced in real time ---

// Rounds of the paced steady row, and the seconds each plug-in runs in a round, paced and then
// back to back; the first part of each run is left out of its mean and worst (what a resume leaves
// cold: the first block is shown on its own).
constexpr int32_t kPacedRounds = 5;
constexpr double kPacedRoundSeconds = 2.0;
constexpr double kPacedWarmSeconds = 0.1;

struct PacedSteady
{
    // Own work per block after the warm part: paced, and the same blocks back to back, the mean
    // over the rounds' blocks, in microseconds.
    double pacedMicroseconds = 0.0;
    double backToBackMicroseconds = 0.0;
    // Each round's worst paced block after the warm part, and its first block after the resume,
    // the median over the rounds, in microseconds.
    double worstMicroseconds = 0.0;
    double firstMicroseconds = 0.0;
    // Paced blocks that started after their deadline (the one before ran over).
    int32_t lateBlocks = 0;
    bool ok = false;
    double PacedOverBackToBack() const
    {
        return backToBackMicroseconds > 0.0 ? pacedMicroseconds / backToBackMicroseconds : 0.0;
    }
    double WorstOverMean() const { return pacedMicroseconds > 0.0 ? worstMicroseconds / pacedMicroseconds : 0.0; }
    double FirstOverMean() const { return pacedMicroseconds > 0.0 ? firstMicroseconds / pacedMicroseconds : 0.0; }
};

// The steady block as a host's audio thread sees it: every plug-in given (default state, noise in,
// each a fresh instance kept for the whole measurement) runs kPacedRoundSeconds of blocks paced to
// real time (PacedBlocks: the thread sleeps to each deadline, the plug-in's own threads and the
// rest of the machine run meanwhile, as beside a host), from a resume, and then as many blocks
// back to back, from a resume too; the plug-ins take turns within each of kPacedRounds rounds, so
// that the machine's load falls on all of them alike. The thread pinned.
std::vector<PacedSteady> MeasurePacedSteady(const std::vector<std::string>& paths, int32_t block)
{
    std::vector<PacedSteady> measured(paths.size());
    std::vector<std::unique_ptr<Instance>> instances;
    for (const std::string& path : paths)
        instances.push_back(std::make_unique<Instance>(path));
    const PinnedThread pinned;
    const double clockCost = ThreadCpuClockCost();
    const int32_t blocks = std::max(int32_t(kPacedRoundSeconds * kRate / block), 2);
    const int32_t warm = std::min(std::max(int32_t(kPacedWarmSeconds * kRate / block), 1), blocks - 1);
    std::vector<double> pacedSum(paths.size(), 0.0);
    std::vector<double> backSum(paths.size(), 0.0);
    std::vector<std::vector<double>> worst(paths.size());
    std::vector<std::vector<double>> first(paths.size());
    for (int32_t round = 0; round < kPacedRounds; ++round)
        for (size_t p = 0; p < paths.size(); ++p)
        {
            Instance& instance = *instances[p];
            if (!instance.ok)
                continue;
            std::mt19937 random(1);
            std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
            const auto fill = [&] {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < block; ++i)
                        instance.in[c][size_t(i)] = noise(random);
            };
            instance.Start(block);
            PacedBlocks paced(block, kRate);
            double roundWorst = 0.0;
            for (int32_t i = 0; i < blocks; ++i)
            {
                fill();
                const PacedBlock done = paced.Run([&] { instance.Process(block); });
                const double own = 1e6 * done.ownSeconds;
                if (i == 0)
                    first[p].push_back(own);
                else
                    measured[p].lateBlocks += done.late ? 1 : 0;
                if (i >= warm)
                {
                    pacedSum[p] += own;
                    roundWorst = std::max(roundWorst, own);
                }
            }
            worst[p].push_back(roundWorst);
            instance.Stop();
            instance.Start(block);
            for (int32_t i = 0; i < blocks; ++i)
            {
                fill();
                const double cpuStart = ThreadCpuSeconds();
                instance.Process(block);
                const double own = std::max(ThreadCpuSeconds() - cpuStart - clockCost, 0.0);
                if (i >= warm)
                    backSum[p] += 1e6 * own;
            }
            instance.Stop();
        }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const double counted = double(kPacedRounds) * double(blocks - warm);
    for (size_t p = 0; p < paths.size(); ++p)
    {
        PacedSteady& row = measured[p];
        row.ok = instances[p]->ok;
        row.pacedMicroseconds = pacedSum[p] / counted;
        row.backToBackMicroseconds = backSum[p] / counted;
        row.worstMicroseconds = median(worst[p]);
        row.firstMicroseconds = median(first[p]);
    }
    return measured;
}

// The paced steady row (MeasurePacedSteady) of the product and each peer at 64, 256 and 1,024:
// the product's paced mean over Dragonfly Hall's beside its goal of at most 0.75x at 64 and 256
// (Hall, early reflections and a late hall, is the product's peer; Dragonfly Plate, a single plate
// network with no early taps, is printed as a reference). The paced over back-to-back ratio has no
// goal: on a virtual machine it follows the machine's wake-up more than the code.
void PrintPacedSteady(const std::string& productPath, const std::vector<std::string>& peerPaths)
{
    constexpr double kGoalOverHall = 0.75;
    const int32_t blocks[3] = {64, 256, 1024};
    std::vector<std::string> paths = {productPath};
    paths.insert(paths.end(), peerPaths.begin(), peerPaths.end());
    std::vector<std::string> names = {"Corvale"};
    for (const std::string& path : peerPaths)
        names.push_back(PluginName(path));
    std::printf("\nSteady blocks paced in real time at 48 kHz: each block at its deadline (the thread sleeping to\n"
                "it, pinned; the plug-in's own threads run meanwhile), default state, noise in, %d rounds of %.0f s\n"
                "per plug-in, the plug-ins in turn, each run from a resume, then as many blocks back to back. Own\n"
                "work per block after the first %.1f s of each run: paced mean, back-to-back mean, the two's\n"
                "ratio (no goal: on a virtual machine it follows the wake-up more than the code), each round's\n"
                "worst paced block over the paced mean and its first block after the resume over it (the\n"
                "medians of the rounds); Corvale's paced mean over each peer's (goal at 64 and 256: at most\n"
                "%.2fx Hall's; Plate, a single plate network with no early reflections, is a reference)\n",
                kPacedRounds, kPacedRoundSeconds, kPacedWarmSeconds, kGoalOverHall);
    std::printf("%-6s %-20s %10s %13s %11s %11s %11s %17s %6s\n", "block", "plug-in", "paced", "back to back",
                "paced/b2b", "worst/mean", "first/mean", "Corvale over it", "goal");
    std::vector<std::vector<PacedSteady>> rows;
    for (const int32_t block : blocks)
        rows.push_back(MeasurePacedSteady(paths, block));
    const auto goalText = [](double goal) {
        char text[16] = "-";
        if (goal > 0.0)
            std::snprintf(text, sizeof(text), "%.2fx", goal);
        return std::string(text);
    };
    for (int32_t k = 0; k < 3; ++k)
    {
        const int32_t block = blocks[k];
        const PacedSteady& mine = rows[size_t(k)][0];
        for (size_t p = 0; p < paths.size(); ++p)
        {
            const PacedSteady& row = rows[size_t(k)][p];
            if (!row.ok)
                continue;
            const bool hall = names[p].find("Hall") != std::string::npos;
            const double overGoal = hall && block <= 256 ? kGoalOverHall : 0.0;
            char over[24] = "";
            if (p > 0 && row.pacedMicroseconds > 0.0)
                std::snprintf(over, sizeof(over), "%.2fx", mine.pacedMicroseconds / row.pacedMicroseconds);
            std::printf("%-6s %-20s %7.2f us %10.2f us %10.2fx %10.1fx %10.1fx %17s %6s\n",
                        p == 0 ? std::to_string(block).c_str() : "", names[p].c_str(), row.pacedMicroseconds,
                        row.backToBackMicroseconds, row.PacedOverBackToBack(), row.WorstOverMean(),
                        row.FirstOverMean(), over, p > 0 ? goalText(overGoal).c_str() : "");
        }
    }
    for (size_t p = 0; p < paths.size(); ++p)
        for (int32_t k = 0; k < 3; ++k)
            if (rows[size_t(k)][p].lateBlocks > 0)
                std::printf("(%s at %d: %d paced blocks started after their deadline, the one before ran over)\n",
                            names[p].c_str(), blocks[k], rows[size_t(k)][p].lateBlocks);
}

// --- The fixed cost of a call ---

// Block sizes of the fit, the seconds of audio each plug-in runs at each size in a round (from a
// resume, the first 0.1 s left out), and the rounds.
constexpr int32_t kFitBlocks[] = {16, 32, 64, 128, 256, 512, 1024, 2048};
constexpr double kFitSeconds = 1.0;
constexpr int32_t kFitRounds = 3;

// The own work of a call as a + b n for blocks of n samples, by least squares over kFitBlocks,
// back to back: a in microseconds a call, b in microseconds a sample.
struct CallCost
{
    double perCallMicroseconds = 0.0;
    double perSampleMicroseconds = 0.0;
    bool ok = false;
};

// The fixed and per-sample own work of a call of every plug-in given (default state, noise in,
// each a fresh instance), blocks back to back at each size of kFitBlocks, the mean own work per
// block over kFitRounds rounds in which the plug-ins take turns; the thread pinned.
std::vector<CallCost> MeasureCallCosts(const std::vector<std::string>& paths)
{
    std::vector<std::unique_ptr<Instance>> instances;
    for (const std::string& path : paths)
        instances.push_back(std::make_unique<Instance>(path));
    const PinnedThread pinned;
    const double clockCost = ThreadCpuClockCost();
    constexpr size_t kSizes = sizeof(kFitBlocks) / sizeof(kFitBlocks[0]);
    std::vector<std::vector<double>> sums(paths.size(), std::vector<double>(kSizes, 0.0));
    std::vector<std::vector<int64_t>> counts(paths.size(), std::vector<int64_t>(kSizes, 0));
    for (int32_t round = 0; round < kFitRounds; ++round)
        for (size_t k = 0; k < kSizes; ++k)
            for (size_t p = 0; p < paths.size(); ++p)
            {
                Instance& instance = *instances[p];
                const int32_t block = kFitBlocks[k];
                if (!instance.ok)
                    continue;
                std::mt19937 random(1);
                std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
                const int32_t blocks = std::max(int32_t(kFitSeconds * kRate / block), 2);
                const int32_t warm = std::min(std::max(int32_t(kPacedWarmSeconds * kRate / block), 1), blocks - 1);
                instance.Start(block);
                for (int32_t i = 0; i < blocks; ++i)
                {
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t s = 0; s < block; ++s)
                            instance.in[c][size_t(s)] = noise(random);
                    const double cpuStart = ThreadCpuSeconds();
                    instance.Process(block);
                    const double own = std::max(ThreadCpuSeconds() - cpuStart - clockCost, 0.0);
                    if (i >= warm)
                    {
                        sums[p][k] += 1e6 * own;
                        ++counts[p][k];
                    }
                }
                instance.Stop();
            }
    std::vector<CallCost> costs(paths.size());
    for (size_t p = 0; p < paths.size(); ++p)
    {
        // Least squares of the means over the sizes.
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        int32_t points = 0;
        for (size_t k = 0; k < kSizes; ++k)
        {
            if (counts[p][k] == 0)
                continue;
            const double x = kFitBlocks[k];
            const double y = sums[p][k] / double(counts[p][k]);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            ++points;
        }
        const double d = points * sxx - sx * sx;
        if (points < 2 || d <= 0.0)
            continue;
        costs[p].perSampleMicroseconds = (points * sxy - sx * sy) / d;
        costs[p].perCallMicroseconds = (sy - costs[p].perSampleMicroseconds * sx) / points;
        costs[p].ok = true;
    }
    return costs;
}

// The fixed cost of a call (MeasureCallCosts) of the product and of each peer. No goal: on a
// virtual machine it follows the machine's wake-up more than the code.
void PrintCallCosts(const std::string& productPath, const std::vector<std::string>& peerPaths)
{
    std::vector<std::string> paths = {productPath};
    paths.insert(paths.end(), peerPaths.begin(), peerPaths.end());
    const std::vector<CallCost> costs = MeasureCallCosts(paths);
    std::printf("\nThe cost of a call, back to back: the own work per block fitted as a + b n over blocks of n =\n"
                "16 to 2,048 samples (the mean block of %.0f s at each size, %d rounds, the plug-ins in turn, the\n"
                "first %.1f s after each resume left out): a the fixed cost of a call (no goal: on a virtual\n"
                "machine it follows the wake-up more than the code), b the cost of a sample beside the peers'\n",
                kFitSeconds, kFitRounds, kPacedWarmSeconds);
    std::printf("%-20s %12s %16s\n", "plug-in", "a per call", "b per sample");
    for (size_t p = 0; p < paths.size(); ++p)
    {
        if (!costs[p].ok)
            continue;
        std::printf("%-20s %9.2f us %13.4f us\n", p == 0 ? "Corvale" : PluginName(paths[p]).c_str(),
                    costs[p].perCallMicroseconds, costs[p].perSampleMicroseconds);
    }
}

// Milliseconds to load nothing new but create and open one more instance of the plug-in (its
// object is loaded already), as a host adding it to a track.
double MeasureCreation(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    Instance instance(path);
    const double milliseconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3;
    return instance.ok ? milliseconds : 0.0;
}

// Megabytes of heap in use (glibc's count of the bytes its allocations hold, mapped ones
// included) and of resident memory (the second field of /proc/self/statm, in pages).
struct Memory
{
    double heap = 0.0;
    double resident = 0.0;
};

Memory MemoryNow()
{
    Memory memory;
    const struct mallinfo2 info = mallinfo2();
    memory.heap = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    if (std::FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        long size = 0;
        long resident = 0;
        if (std::fscanf(file, "%ld %ld", &size, &resident) == 2)
            memory.resident = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
        std::fclose(file);
    }
    return memory;
}

// The heap the measuring host itself takes for one instance (its MIDI room and the channel
// buffers), with no plug-in: left out of the plug-ins' figures.
double HostSideHeapMegabytes()
{
    constexpr int32_t kHosts = 4;
    malloc_trim(0);
    const Memory before = MemoryNow();
    {
        std::vector<std::unique_ptr<Vst2TestHost>> hosts;
        std::vector<std::vector<float>> buffers;
        for (int32_t i = 0; i < kHosts; ++i)
        {
            hosts.push_back(std::make_unique<Vst2TestHost>());
            for (int32_t c = 0; c < 4; ++c)
                buffers.emplace_back(size_t(kMaxBlock), 0.0f);
        }
        const Memory after = MemoryNow();
        return (after.heap - before.heap) / kHosts;
    }
}

// The memory one more instance takes (its object is loaded already): the growth over a few
// instances created, started and run for a second of noise, per instance, less what the
// measuring host takes for each. The heap counts what the instances hold; the resident growth
// what of it they touched.
Memory MeasureMemoryPerInstance(const std::string& path)
{
    constexpr int32_t kInstances = 4;
    constexpr int32_t kBlock = 256;
    const double hostSide = HostSideHeapMegabytes();
    // Freed pages go back to the system first, so that the instances' own pages count as they
    // are touched again.
    malloc_trim(0);
    const Memory before = MemoryNow();
    std::vector<std::unique_ptr<Instance>> instances;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    for (int32_t i = 0; i < kInstances; ++i)
    {
        instances.push_back(std::make_unique<Instance>(path));
        Instance& instance = *instances.back();
        if (!instance.ok)
            return {};
        instance.Start(kBlock);
        for (int32_t b = 0; b < int32_t(kRate) / kBlock; ++b)
        {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t s = 0; s < kBlock; ++s)
                    instance.in[c][size_t(s)] = noise(random);
            instance.Process(kBlock);
        }
    }
    const Memory after = MemoryNow();
    for (std::unique_ptr<Instance>& instance : instances)
        instance->Stop();
    return {(after.heap - before.heap) / kInstances - hostSide, (after.resident - before.resident) / kInstances};
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc >= 3 && std::strcmp(argv[1], "--paced") == 0)
    {
        PrintPacedSteady(argv[2], std::vector<std::string>(argv + 3, argv + argc));
        PrintCallCosts(argv[2], std::vector<std::string>(argv + 3, argv + argc));
        return 0;
    }
    if (argc < 3)
    {
        std::fprintf(stderr, "Usage: %s PLUGIN.so OUTPUT.wav [OTHER.so ...]\n       %s --paced PLUGIN.so [OTHER.so ...]\n",
                     argv[0], argv[0]);
        return 2;
    }
    // The host's callbacks reach the instance made last: the probes' instances come and go before
    // the measured ones are made.
    const std::vector<bool> productSwitches = FindSwitches(argv[1]);
    const std::vector<bool> otherSwitches = argc > 3 ? FindSwitches(argv[3]) : std::vector<bool>();
    Instance product(argv[1]);
    if (!product.ok)
        return 1;

    // An impulse, three seconds of its tail, a quarter second of noise and three seconds more.
    const int32_t rate = int32_t(kRate);
    std::vector<float> input(size_t(rate) * 25 / 4, 0.0f);
    input[0] = 1.0f;
    std::mt19937 random(2);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    for (size_t i = size_t(rate) * 3; i < size_t(rate) * 13 / 4; ++i)
        input[i] = noise(random);
    const std::vector<std::vector<float>> rendered = Render(product, input);
    if (!corvale::tools::WriteFloatWav(argv[2], rate, rendered))
    {
        std::fprintf(stderr, "Could not write %s\n", argv[2]);
        return 1;
    }
    std::printf("Wrote %s (impulse and noise burst, 48 kHz stereo, 32-bit float)\n", argv[2]);

    std::unique_ptr<Instance> other;
    std::string otherName = "other";
    if (argc > 3)
    {
        otherName = argv[3];
        otherName = otherName.substr(otherName.find_last_of('/') + 1);
        otherName = otherName.substr(0, otherName.find('.'));
        other = std::make_unique<Instance>(argv[3]);
        if (!other->ok)
            other.reset();
    }
    // The goals the rows are read against: the load back to back at most these times Dragonfly
    // Hall's (the peer with early reflections and a late hall, as the product has) at 64 and 256.
    constexpr double kGoalOverHall64 = 0.30;
    constexpr double kGoalOverHall256 = 0.20;
    constexpr double kGoalWorstOverMean = 3.0;
    // A sweep's worst block over its mean may reach more at 64, where a block holds less work.
    constexpr double kGoalSweepOverMean64 = 4.0;
    constexpr double kGoalAsleepPercent = 0.02;
    constexpr double kGoalCreationMilliseconds = 20.0;
    constexpr double kGoalMemoryMegabytes = 12.0;
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };

    // The ratio goals hold against Dragonfly Hall only.
    const bool hallBeside = other && otherName.find("Hall") != std::string::npos;
    std::printf("\nCPU load at 48 kHz stereo, blocks back to back (%% of real time, wall clock, %d passes of %.0f s of\n"
                "noise, the thread pinned to one core; worst/mean: the worst block over the mean, the first block\n"
                "after the start included (no goal: the wall clock holds the time the thread did not run, the\n"
                "machine's preemption more than the code; the own work below is judged instead);\n"
                "ratio: Corvale's mean over %s's (goal at most %.2fx Dragonfly Hall's at 64, %.2fx at 256)\n",
                kLoadPasses, kLoadSeconds, otherName.c_str(), kGoalOverHall64, kGoalOverHall256);
    std::printf("%-6s %13s %14s %11s %26s %10s %11s %7s %6s\n", "block", "Corvale mean", "Corvale worst",
                "worst/mean", (otherName + " mean").c_str(), "worst", "worst/mean", "ratio", "goal");
    Load mine[3];
    Load theirs[3];
    const int32_t blocks[3] = {64, 256, 1024};
    for (int32_t k = 0; k < 3; ++k)
    {
        const int32_t block = blocks[k];
        mine[k] = MeasureLoad(product, block);
        const double goal = !hallBeside ? 0.0 : block == 64 ? kGoalOverHall64 : block == 256 ? kGoalOverHall256 : 0.0;
        char goalText[16] = "-";
        if (goal > 0.0)
            std::snprintf(goalText, sizeof(goalText), "%.2fx", goal);
        std::printf("%-6d %12.3f%% %13.2f%% %10.1fx", block, mine[k].meanPercent, mine[k].worstPercent,
                    mine[k].WorstOverMean());
        if (other)
        {
            theirs[k] = MeasureLoad(*other, block);
            std::printf(" %25.3f%% %9.2f%% %10.1fx %6.2fx %6s\n", theirs[k].meanPercent, theirs[k].worstPercent,
                        theirs[k].WorstOverMean(), ratio(mine[k].meanPercent, theirs[k].meanPercent), goalText);
        }
        else
            std::printf(" %26s %10s %11s %7s %6s\n", "-", "-", "-", "-", "-");
    }
    std::printf("\nOwn work per block: the thread's CPU clock (time it did not run left out), each block at its least\n"
                "over the %d passes; worst/mean the worst block over the mean (goal at most %.0fx), first/mean the\n"
                "first block after the start over the mean\n",
                kLoadPasses, kGoalWorstOverMean);
    std::printf("%-6s %13s %10s %11s %11s %26s %10s %11s %11s\n", "block", "Corvale mean", "worst", "worst/mean",
                "first/mean", (otherName + " mean").c_str(), "worst", "worst/mean", "first/mean");
    for (int32_t k = 0; k < 3; ++k)
    {
        std::printf("%-6d %10.2f us %7.1f us %10.2fx %10.2fx", blocks[k], mine[k].ownMeanMicroseconds,
                    mine[k].ownWorstMicroseconds, mine[k].OwnWorstOverMean(), mine[k].OwnFirstOverMean());
        if (other)
            std::printf(" %23.2f us %7.1f us %10.2fx %10.2fx", theirs[k].ownMeanMicroseconds,
                        theirs[k].ownWorstMicroseconds, theirs[k].OwnWorstOverMean(), theirs[k].OwnFirstOverMean());
        else
            std::printf(" %26s %10s %11s %11s", "-", "-", "-", "-");
        std::printf("\n");
    }
    // The first three blocks after a resume beside the mean: what a resume leaves cold (caches,
    // pages) shows in them.
    std::printf("First block after resume: own work of the first three blocks after a resume (each at its least\n"
                "over the %d passes) and the first over the mean (goal at most %.0fx)\n",
                kLoadPasses, kGoalWorstOverMean);
    std::printf("%-6s %22s %8s %11s %8s %32s %11s\n", "block", "Corvale 1st/2nd/3rd", "mean", "first/mean", "goal",
                (otherName + " 1st/2nd/3rd").c_str(), "first/mean");
    for (int32_t k = 0; k < 3; ++k)
    {
        const double* after = mine[k].ownAfterResumeMicroseconds;
        std::printf("%-6d %6.1f/%5.1f/%5.1f us %5.2f us %10.2fx %7.0fx", blocks[k], after[0], after[1], after[2],
                    mine[k].ownMeanMicroseconds, mine[k].OwnFirstOverMean(), kGoalWorstOverMean);
        if (other)
        {
            const double* peer = theirs[k].ownAfterResumeMicroseconds;
            std::printf(" %16.1f/%5.1f/%5.1f us %10.2fx", peer[0], peer[1], peer[2], theirs[k].OwnFirstOverMean());
        }
        else
            std::printf(" %32s %11s", "-", "-");
        std::printf("\n");
    }
    // The same with the host moving the parameters, one a second in turn, at each block size: the
    // work a change brings lands in some block. As in the sweep rows, the worst is taken over the
    // blocks after the first (the first block after the start is a resume, whose own row is above)
    // and the first over the mean shown apart; the worst block's moved parameter (the one moved
    // last before it) and how many blocks after that move it came are shown beside it.
    std::printf("The host moving one parameter a second in turn, each to a value of its own (%.0f s, all %d\n"
                "parameters about %.1f times each): own work, the worst block after the first in us and in %% of\n"
                "the block's period (goal at most %.0f %% at 64 and %.0f %% at 256, as for the paced moves below)\n"
                "and over the mean (no goal: a move brings work that a steady block does not, and is judged by\n"
                "its share of the period), the parameter moved last before that block and the blocks since;\n"
                "first/mean apart; after one pass not counted, so that every counted pass finds what the moves\n"
                "switch on set up\n",
                kLoadSeconds, product.ParameterCount(),
                (kLoadSeconds - 1.0) / double(std::max(product.ParameterCount(), 1)), kGoalMoveShare64,
                kGoalMoveShare256);
    std::printf("%-6s %13s %10s %9s %5s %11s %11s %-20s %26s %10s %9s %11s %11s %-14s\n", "block", "Corvale mean",
                "worst", "% period", "goal", "worst/mean", "first/mean", "  moved last", (otherName + " mean").c_str(),
                "worst", "% period", "worst/mean", "first/mean", "  moved last");
    // The parameter the host moved last before a block of a moves run, and the blocks since.
    const auto movedBefore = [](Instance& instance, int32_t block, int32_t at) {
        const int32_t blocksPerSecond = int32_t(kRate) / block;
        const int32_t move = at / blocksPerSecond;
        if (move < 1 || instance.ParameterCount() < 1)
            return std::string("-");
        const int32_t parameter = move % instance.ParameterCount();
        char text[48];
        std::snprintf(text, sizeof(text), "#%d %.12s +%d", parameter, instance.ParameterName(parameter).c_str(),
                      at % blocksPerSecond);
        return std::string(text);
    };
    Load mineMoved[3];
    Load theirsMoved[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        mineMoved[k] = MeasureLoad(product, blocks[k], LoadInput::NoiseWithMoves);
        const Load& mine = mineMoved[k];
        char goal[16] = "-";
        if (MoveShareGoal(blocks[k]) > 0.0)
            std::snprintf(goal, sizeof(goal), "%.0f%%", MoveShareGoal(blocks[k]));
        std::printf("%-6d %10.2f us %7.1f us %8.1f%% %5s %10.1fx %10.1fx   %-18s", blocks[k],
                    mine.ownMeanMicroseconds, mine.ownWorstAfterFirstMicroseconds,
                    PercentOfPeriod(mine.ownWorstAfterFirstMicroseconds, blocks[k]), goal,
                    mine.OwnWorstAfterFirstOverMean(), mine.OwnFirstOverMean(),
                    movedBefore(product, blocks[k], mine.ownWorstAfterFirstBlock).c_str());
        if (other)
        {
            theirsMoved[k] = MeasureLoad(*other, blocks[k], LoadInput::NoiseWithMoves);
            const Load& peer = theirsMoved[k];
            std::printf(" %23.2f us %7.1f us %8.1f%% %10.1fx %10.1fx   %s", peer.ownMeanMicroseconds,
                        peer.ownWorstAfterFirstMicroseconds,
                        PercentOfPeriod(peer.ownWorstAfterFirstMicroseconds, blocks[k]),
                        peer.OwnWorstAfterFirstOverMean(), peer.OwnFirstOverMean(),
                        movedBefore(*other, blocks[k], peer.ownWorstAfterFirstBlock).c_str());
        }
        else
            std::printf(" %26s %10s %9s %11s %11s", "-", "-", "-", "-", "-");
        std::printf("\n");
    }
    // Each parameter swept over its whole range once a second on its own (SweepValue): the worst
    // block over the mean at 64, 256 and 1,024 per parameter, each beside the goal; the peer's
    // worst over its parameters below. Every pass starts from a resume, whose first block
    // carries what a resume leaves cold (the resume rows above): the worst is taken over the
    // blocks after it, and the first block over the mean is shown apart. A switch's sweep switches
    // it every few hundred milliseconds, and its worst block is a switch: it is judged as the
    // host's moves are, by that block's share of the period, and left out of the worst of all.
    std::printf("\nOne parameter swept over its whole range once a second (a new value every block), %.0f s,\n"
                "%d passes after one not counted: own work, the worst block after the first over the mean\n"
                "(goal at most %.0fx at 64, %.0fx at 256 and 1,024); a switch (its display shows at most %zu\n"
                "texts over its range, as \"12 bit\" and \"Mode\"), which the sweep switches every few hundred\n"
                "milliseconds, is judged instead by that block's share of the block's period, printed beside\n"
                "it (goal at most %.0f %% at 64 and %.0f %% at 256, as for the paced moves below), and left out\n"
                "of the worst of all; apart, the first block after the start (a resume) over the mean (goal at\n"
                "most %.0fx)\n",
                kSweepSeconds, kLoadPasses, kGoalSweepOverMean64, kGoalWorstOverMean, kSwitchMostTexts,
                kGoalMoveShare64, kGoalMoveShare256, kGoalWorstOverMean);
    std::printf("%-4s %-22s %10s %10s%7s %10s%7s %10s%7s   %s\n", "#", "parameter", "mean 64", "w/m 64", "%",
                "w/m 256", "%", "w/m 1024", "%", "first/mean 64/256/1024");
    double sweptWorst[3] = {0.0, 0.0, 0.0};
    double sweptFirst[3] = {0.0, 0.0, 0.0};
    bool sweptAgree = true;
    for (int32_t p = 0; p < product.ParameterCount(); ++p)
    {
        const bool isSwitch = size_t(p) < productSwitches.size() && productSwitches[size_t(p)];
        std::printf("%-4d %-22s", p, (product.ParameterName(p) + (isSwitch ? " (switch)" : "")).c_str());
        double first[3] = {0.0, 0.0, 0.0};
        for (int32_t k = 0; k < 3; ++k)
        {
            const Load swept = MeasureLoad(product, blocks[k], LoadInput::NoiseWithSweep, p, kSweepSeconds);
            if (k == 0)
                std::printf(" %7.2f us", swept.ownMeanMicroseconds);
            std::printf(" %9.1fx", swept.OwnWorstAfterFirstOverMean());
            if (isSwitch)
                std::printf(" %5.1f%%", PercentOfPeriod(swept.ownWorstAfterFirstMicroseconds, blocks[k]));
            else
            {
                std::printf("%7s", "");
                sweptWorst[k] = std::max(sweptWorst[k], swept.OwnWorstAfterFirstOverMean());
            }
            first[k] = swept.OwnFirstOverMean();
            sweptFirst[k] = std::max(sweptFirst[k], first[k]);
            sweptAgree = sweptAgree && swept.passesAgree;
        }
        std::printf("   %5.1fx/%4.1fx/%4.1fx\n", first[0], first[1], first[2]);
    }
    std::printf("%-27s %10s %9.1fx %6s %9.1fx %6s %9.1fx %6s   %5.1fx/%4.1fx/%4.1fx  (goals %.0fx/%.0fx/%.0fx, %.0fx;"
                " switches apart)\n",
                "Corvale worst of all", "", sweptWorst[0], "", sweptWorst[1], "", sweptWorst[2], "", sweptFirst[0],
                sweptFirst[1], sweptFirst[2], kGoalSweepOverMean64, kGoalWorstOverMean, kGoalWorstOverMean,
                kGoalWorstOverMean);
    if (other)
    {
        double theirWorst[3] = {0.0, 0.0, 0.0};
        double theirFirst[3] = {0.0, 0.0, 0.0};
        int32_t theirSwitches = 0;
        for (int32_t p = 0; p < other->ParameterCount(); ++p)
        {
            const bool isSwitch = size_t(p) < otherSwitches.size() && otherSwitches[size_t(p)];
            theirSwitches += isSwitch ? 1 : 0;
            for (int32_t k = 0; k < 3; ++k)
            {
                const Load swept = MeasureLoad(*other, blocks[k], LoadInput::NoiseWithSweep, p, kSweepSeconds);
                if (!isSwitch)
                    theirWorst[k] = std::max(theirWorst[k], swept.OwnWorstAfterFirstOverMean());
                theirFirst[k] = std::max(theirFirst[k], swept.OwnFirstOverMean());
            }
        }
        char counted[64];
        std::snprintf(counted, sizeof(counted), "%d parameters", other->ParameterCount());
        if (theirSwitches > 0)
            std::snprintf(counted, sizeof(counted), "%d parameters, %d switches apart", other->ParameterCount(),
                          theirSwitches);
        std::printf("%-27s %10s %9.1fx %6s %9.1fx %6s %9.1fx %6s   %5.1fx/%4.1fx/%4.1fx  (%s)\n",
                    (otherName + " worst of all").c_str(), "", theirWorst[0], "", theirWorst[1], "", theirWorst[2], "",
                    theirFirst[0], theirFirst[1], theirFirst[2], counted);
    }
    if (!sweptAgree)
        std::printf("(Corvale's passes with a sweep gave different output: a block's least may mix different work)\n");
    for (int32_t k = 0; k < 3; ++k)
    {
        if (!mine[k].passesAgree)
            std::printf("(Corvale's passes at %d gave different output: a block's least may mix different work)\n",
                        blocks[k]);
        if (other && !theirs[k].passesAgree)
            std::printf("(%s's passes at %d gave different output: a block's least may mix different work)\n",
                        otherName.c_str(), blocks[k]);
    }
    for (int32_t k = 0; k < 3; ++k)
    {
        if (!mineMoved[k].passesAgree)
            std::printf("(Corvale's passes with moves at %d gave different output: a block's least may mix different "
                        "work)\n",
                        blocks[k]);
        if (other && !theirsMoved[k].passesAgree)
            std::printf("(%s's passes with moves at %d gave different output: a block's least may mix different "
                        "work)\n",
                        otherName.c_str(), blocks[k]);
    }

    PrintPacedSteady(argv[1], std::vector<std::string>(argv + 3, argv + argc));
    PrintCallCosts(argv[1], std::vector<std::string>(argv + 3, argv + argc));
    PrintPacedMoves(argv[1], std::vector<std::string>(argv + 3, argv + argc));

    const Load asleep = MeasureLoad(product, 64, LoadInput::Silence);
    std::printf("\n%-6s %12.4f%% %6.2f%% %13.2f%%   an instance asleep on silence, blocks of 64, after %.0f s of silence:\n"
                "%8s %.2fx the goal; 100 such instances %.2f%% of a core (goal 2%%); own work %.2f us a block\n",
                "asleep", asleep.meanPercent, kGoalAsleepPercent, asleep.worstPercent, kSleepSeconds, "",
                ratio(asleep.meanPercent, kGoalAsleepPercent), 100.0 * asleep.meanPercent, asleep.ownMeanMicroseconds);
    if (other)
    {
        const Load silent = MeasureLoad(*other, 64, LoadInput::Silence);
        std::printf("%8s %s on the same silence: %.3f%% (ratio %.3fx)\n", "", otherName.c_str(), silent.meanPercent,
                    ratio(asleep.meanPercent, silent.meanPercent));
    }
    const double creation = MeasureCreation(argv[1]);
    std::printf("Creating and opening one more instance: Corvale %.1f ms (goal %.0f ms, %.2fx the goal)", creation,
                kGoalCreationMilliseconds, ratio(creation, kGoalCreationMilliseconds));
    if (other)
    {
        const double otherCreation = MeasureCreation(argv[3]);
        std::printf("; %s %.1f ms (ratio %.1fx)", otherName.c_str(), otherCreation, ratio(creation, otherCreation));
    }
    std::printf("\n");
    const Memory theirMemory = other ? MeasureMemoryPerInstance(argv[3]) : Memory();
    const Memory myMemory = MeasureMemoryPerInstance(argv[1]);
    std::printf("Memory per instance (started, 1 s of noise, the test host's own heap left out): Corvale heap\n"
                "%.1f MB, resident %.1f MB (goal %.0f MB, %.2fx the goal)",
                myMemory.heap, myMemory.resident, kGoalMemoryMegabytes, ratio(myMemory.heap, kGoalMemoryMegabytes));
    if (other)
        std::printf("; %s heap %.1f MB, resident %.1f MB; ratio of the heaps %.1fx", otherName.c_str(),
                    theirMemory.heap, theirMemory.resident, ratio(myMemory.heap, theirMemory.heap));
    std::printf("\n");
    if (!other)
        std::printf("(no third-party reverb to compare with: install the Debian package dragonfly-reverb-vst)\n");

    std::printf("\nImpulse tail at 48 kHz. Decay (Schroeder, both channels, from 10 ms after the impulse on): the\n"
                "60 dB time of the line through -5 to -35 dB (T30) and through -35 to -50 dB (late). Left channel:\n"
                "the narrowband peak excess over the third-octave median from 0.5 s on (a dense tail gives about\n"
                "12 dB) and the time to an echo density of 0.9.\n");
    std::printf("%-22s %10s %11s %11s %16s %19s\n", "plug-in", "decay", "T30", "late", "peak excess",
                "echo density 0.9");
    PrintTailRows(product, "Corvale");
    if (other)
        PrintTailRows(*other, otherName);
    return 0;
}
