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
// set-ups themselves are not counted.
//
// Usage: BlockInstructions PLUGIN.so [BLOCK [resume]]

#include "hosts/Vst2TestHost.h"
#include "platform/SharedLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CORVALE_TOGGLE_COLLECT CALLGRIND_TOGGLE_COLLECT
#else
#define CORVALE_TOGGLE_COLLECT
#endif

namespace
{

using corvale::test::Vst2TestHost;
namespace vst2 = corvale::platform::vst2;
namespace platform = corvale::platform;

constexpr float kRate = 48000.0f;
constexpr int32_t kCountedBlocks = 200;
constexpr int32_t kCountedResumes = 20;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "Usage: %s PLUGIN.so [BLOCK [resume]]\n", argv[0]);
        return 2;
    }
    const int32_t block = argc > 2 ? int32_t(std::atoi(argv[2])) : 64;
    if (block < 1 || block > 8192)
    {
        std::fprintf(stderr, "Block size %s is out of 1..8192\n", argv[2]);
        return 2;
    }
    const bool resumes = argc > 3 && std::string(argv[3]) == "resume";
    if (argc > 3 && !resumes)
    {
        std::fprintf(stderr, "Unknown mode %s (only \"resume\")\n", argv[3]);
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
