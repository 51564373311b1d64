// Runs a VST2 plug-in as a host would (loaded from its file, default state, 48 kHz stereo, noise in
// blocks of 64, or of the size given after the file) and, under callgrind, collects the
// instructions of 200 steady blocks only: one second of blocks runs first, uncounted, so that the
// blocks counted are past the start and its set-up (callgrind's call counts take in the uncounted
// blocks too; its instruction counts do not). Run it as
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT BlockInstructions PLUGIN.so
// and read OUT with callgrind_annotate --inclusive=yes: ./run.sh takes the framework's share of
// the block from it (what the block costs outside its processors' own block calls). Outside
// callgrind it runs the same blocks and counts nothing.
//
// With "resume" after the block size it counts instead the first block after each of 20 resumes
// (mains off and on, each after a second of blocks): a resume's set-up writes more than the cache
// holds, so run it with callgrind's --cache-sim=yes and the cache sizes of the machine (for
// example --LL=1048576,16,64 for a core's own level 2) to see what that first block misses. The
// set-ups themselves are not counted. Each first block's counts are a dump of their own (run
// with --combine-dumps=yes to keep them in one file, a "totals:" line each): the plug-in's tick
// thread, which callgrind runs between the audio thread's instructions on the one cache it
// simulates, lands in some of them, where a machine runs it on another core, so read the least.
//
// With "evicted" after the block size it counts 20 steady blocks (after the first second), each
// after 64 MB were written outside the count, which leaves no line of the block in any simulated
// cache: run with --cache-sim=yes, a first level of instructions too small to keep the last
// block's code (--I1=4096,2,64) and a last level that holds all a block touches
// (--LL=33554432,16,64), and each block's last-level misses are the distinct cache lines it
// touches: ILmr code lines, DLmr data lines it reads first, DLmw lines it writes first.
//
// With "sweep PARAMETER [SECONDS]" after the block size it runs RenderVst2's sweep row of that
// parameter instead (half a second of silence, a resume, then noise with the parameter over its
// whole range once a second, a new value every block) and, under callgrind, dumps each block's
// counts as a part of its own (run with --collect-atstart=no, as above, for the toggles to count
// the blocks and not what lies between them, and with --combine-dumps=yes to keep them in one
// file; each part's "totals:" line is that block's instructions). The plug-in's own tick thread
// runs beside the blocks: under callgrind, which runs one thread at a time, work it does under
// the block locks (a voice's first set-up after a "Mode" switch) spans many blocks of the uncounted
// pass, which pass their input through meanwhile. Outside callgrind it prints each block's thread
// CPU time in microseconds, the least over three passes, and the most page faults it took in one.
// Either way one pass runs first uncounted, as in RenderVst2's rows, and the last line on the
// standard error is a hash of the first counted pass's output bits, to compare two builds' output
// of the same sweep.
//
// With "moves [SECONDS]" (10 unless given) it runs RenderVst2's moved row the same way, block by
// block: noise with the host setting parameter move % count to ((move x 37) % 10) / 9 at the
// start of each second move, every parameter from its value before at each pass.
//
// Usage: BlockInstructions PLUGIN.so [BLOCK [resume | evicted | sweep PARAMETER [SECONDS] | moves [SECONDS]]]

#include "HostMotions.h"
#include "ThreadCpuClock.h"
#include "ToolDataRoot.h"
#include "hosts/Vst2TestHost.h"
#include "platform/SharedLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CORVALE_TOGGLE_COLLECT CALLGRIND_TOGGLE_COLLECT
#define CORVALE_DUMP_STATS_AT(name) CALLGRIND_DUMP_STATS_AT(name)
#define CORVALE_UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define CORVALE_TOGGLE_COLLECT
#define CORVALE_DUMP_STATS_AT(name)
#define CORVALE_UNDER_VALGRIND false
#endif

namespace
{

using corvale::test::Vst2TestHost;
using corvale::tools::HashSamples;
using corvale::tools::kOutputHashStart;
using corvale::tools::MoveValue;
using corvale::tools::SweepValue;
using corvale::tools::ThreadCpuClockCost;
using corvale::tools::ThreadCpuSeconds;
namespace vst2 = corvale::platform::vst2;
namespace platform = corvale::platform;

constexpr float kRate = 48000.0f;
constexpr int32_t kCountedBlocks = 200;
constexpr int32_t kCountedResumes = 20;
constexpr int32_t kCountedEvicted = 20;
// Twice the largest last level the evicted blocks are counted with.
constexpr size_t kEvictionBytes = size_t(64) << 20;

// Writes a byte of every cache line of the buffer: what a block touched before is out of every
// cache level smaller than the buffer afterwards.
void EvictCaches(std::vector<uint8_t>& buffer)
{
    for (size_t at = 0; at < buffer.size(); at += 64)
        buffer[at] = uint8_t(buffer[at] + 1);
}
constexpr int32_t kSweepPasses = 3;

// One parameter swept for seconds (parameter >= 0), or the parameters moved one a second in turn
// (parameter < 0), block by block: under callgrind each block's counts are a dump of their own;
// outside it each block's least CPU time over the passes is printed.
void RunSweep(Vst2TestHost& host, int32_t block, int32_t parameter, double seconds, float** inputs,
              float** outputs, std::vector<float>* in)
{
    const int32_t blocksPerSecond = int32_t(kRate) / block;
    const int32_t blocks = int32_t(seconds * kRate / block);
    const bool counting = CORVALE_UNDER_VALGRIND;
    std::vector<double> least(size_t(blocks), 0.0);
    std::vector<long> faults(size_t(blocks), 0);
    const int32_t count = host.effect->numParams;
    std::vector<float> before;
    for (int32_t p = 0; p < count; ++p)
        before.push_back(host.GetParameter(p));
    const double clockCost = counting ? 0.0 : ThreadCpuClockCost();
    // The first counted pass's output. As in RenderVst2's rows, a first pass runs uncounted, so
    // that the counted ones find what the moves switch on set up.
    uint64_t hash = kOutputHashStart;
    for (int32_t pass = -1; pass < (counting ? 1 : kSweepPasses); ++pass)
    {
        for (int32_t p = 0; p < count; ++p)
            if (parameter < 0 || p == parameter)
                host.SetParameter(p, before[size_t(p)]);
        host.Start(kRate, block);
        for (int32_t c = 0; c < 2; ++c)
            std::fill(in[c].begin(), in[c].end(), 0.0f);
        for (int32_t i = 0; i < blocksPerSecond / 2; ++i)
            host.Process(inputs, outputs, block);
        host.Dispatch(vst2::kEffMainsChanged, 0, 0);
        host.Start(kRate, block);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        for (int32_t i = 0; i < blocks; ++i)
        {
            if (parameter >= 0)
                host.SetParameter(parameter, SweepValue(i, blocksPerSecond));
            else if (count > 0 && i > 0 && i % blocksPerSecond == 0)
            {
                const int32_t move = i / blocksPerSecond;
                host.SetParameter(move % count, MoveValue(move));
            }
            for (int32_t c = 0; c < 2; ++c)
                for (float& sample : in[c])
                    sample = noise(random);
            if (pass < 0)
            {
                host.Process(inputs, outputs, block);
                continue;
            }
            if (counting)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "block %d", int(i));
                CORVALE_TOGGLE_COLLECT;
                host.Process(inputs, outputs, block);
                CORVALE_TOGGLE_COLLECT;
                CORVALE_DUMP_STATS_AT(name);
            }
            else
            {
                rusage usage{};
                getrusage(RUSAGE_THREAD, &usage);
                const long faultsBefore = usage.ru_minflt + usage.ru_majflt;
                const double start = ThreadCpuSeconds();
                host.Process(inputs, outputs, block);
                const double cpu = std::max(ThreadCpuSeconds() - start - clockCost, 0.0);
                getrusage(RUSAGE_THREAD, &usage);
                long& most = faults[size_t(i)];
                most = std::max(most, usage.ru_minflt + usage.ru_majflt - faultsBefore);
                double& own = least[size_t(i)];
                own = pass == 0 ? cpu : std::min(own, cpu);
            }
            for (int32_t c = 0; pass == 0 && c < 2; ++c)
                hash = HashSamples(hash, outputs[c], block);
        }
        host.Dispatch(vst2::kEffMainsChanged, 0, 0);
    }
    for (int32_t i = 0; !counting && i < blocks; ++i)
        std::printf("%d %.2f %ld\n", int(i), 1e6 * least[size_t(i)], faults[size_t(i)]);
    std::fprintf(stderr, "output hash %016llx\n", static_cast<unsigned long long>(hash));
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc < 2)
    {
        std::fprintf(stderr,
                     "Usage: %s PLUGIN.so [BLOCK [resume | evicted | sweep PARAMETER [SECONDS] | moves [SECONDS]]]\n",
                     argv[0]);
        return 2;
    }
    const int32_t block = argc > 2 ? int32_t(std::atoi(argv[2])) : 64;
    if (block < 1 || block > 8192)
    {
        std::fprintf(stderr, "Block size %s is out of 1..8192\n", argv[2]);
        return 2;
    }
    const bool resumes = argc == 4 && std::string(argv[3]) == "resume";
    const bool evicted = argc == 4 && std::string(argv[3]) == "evicted";
    const bool moves = argc > 3 && std::string(argv[3]) == "moves";
    const bool sweep = (argc > 4 && std::string(argv[3]) == "sweep") || moves;
    const int32_t swept = sweep && !moves ? int32_t(std::atoi(argv[4])) : -1;
    const int32_t secondsAt = moves ? 4 : 5;
    const double sweepSeconds = sweep && argc > secondsAt ? std::atof(argv[secondsAt]) : moves ? 10.0 : 2.0;
    if (argc > 3 && !resumes && !evicted && (!sweep || !(sweepSeconds > 0.0 && sweepSeconds <= 60.0)))
    {
        std::fprintf(stderr, "Expected \"resume\", \"evicted\", \"sweep PARAMETER [SECONDS]\" or \"moves [SECONDS]\" "
                             "(SECONDS in 0..60) after the block size\n");
        return 2;
    }
    std::string error;
    platform::SharedLibrary* library = platform::LoadSharedLibrary(argv[1], &error);
    if (library == nullptr)
    {
        std::fprintf(stderr, "Could not load %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Older objects export the entry as "main" only.
    vst2::EntryProc entry = nullptr;
    for (const char* name : {"VSTPluginMain", "main"})
    {
        if (entry == nullptr)
            entry = reinterpret_cast<vst2::EntryProc>(platform::FindSharedLibrarySymbol(library, name));
    }
    int result = 1;
    {
        Vst2TestHost host;
        if (entry != nullptr && host.Open(entry) != nullptr && host.effect->numOutputs >= 2)
        {
            host.Start(kRate, block);
            std::vector<float> in[2] = {std::vector<float>(size_t(block)), std::vector<float>(size_t(block))};
            std::vector<float> out[2] = {std::vector<float>(size_t(block)), std::vector<float>(size_t(block))};
            float* inputs[2] = {in[0].data(), in[1].data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            if (sweep)
            {
                if (moves || (swept >= 0 && swept < host.effect->numParams))
                {
                    host.Dispatch(vst2::kEffMainsChanged, 0, 0);
                    RunSweep(host, block, swept, sweepSeconds, inputs, outputs, in);
                    result = 0;
                }
                else
                    std::fprintf(stderr, "%s has no parameter %d\n", argv[1], int(swept));
                host.Close();
                platform::UnloadSharedLibrary(library);
                return result;
            }
            std::mt19937 random(1);
            std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
            const int32_t uncounted = int32_t(kRate) / block;
            const auto run = [&](int32_t blocks, int32_t firstCounted, int32_t endCounted) {
                for (int32_t i = 0; i < blocks; ++i)
                {
                    for (int32_t c = 0; c < 2; ++c)
                        for (float& sample : in[c])
                            sample = noise(random);
                    const bool counted = i >= firstCounted && i < endCounted;
                    if (counted)
                        CORVALE_TOGGLE_COLLECT;
                    host.Process(inputs, outputs, block);
                    if (counted)
                        CORVALE_TOGGLE_COLLECT;
                }
            };
            if (resumes)
            {
                for (int32_t r = 0; r < kCountedResumes; ++r)
                {
                    run(uncounted, 0, 0);
                    host.Dispatch(vst2::kEffMainsChanged, 0, 0);
                    host.Dispatch(vst2::kEffMainsChanged, 0, 1);
                    run(1, 0, 1);
                    char name[32];
                    std::snprintf(name, sizeof(name), "resume %d", int(r));
                    CORVALE_DUMP_STATS_AT(name);
                }
            }
            else if (evicted)
            {
                std::vector<uint8_t> eviction(kEvictionBytes, 0);
                run(uncounted, 0, 0);
                for (int32_t b = 0; b < kCountedEvicted; ++b)
                {
                    EvictCaches(eviction);
                    run(1, 0, 1);
                }
            }
            else
                run(uncounted + kCountedBlocks, uncounted, uncounted + kCountedBlocks);
            host.Dispatch(vst2::kEffMainsChanged, 0, 0);
            result = 0;
        }
        else
            std::fprintf(stderr, "%s gives no stereo VST2 effect\n", argv[1]);
        host.Close();
    }
    platform::UnloadSharedLibrary(library);
    return result;
}
