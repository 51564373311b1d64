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
// Usage: BlockInstructions PLUGIN.so [BLOCK]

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "Usage: %s PLUGIN.so [BLOCK]\n", argv[0]);
        return 2;
    }
    const int32_t block = argc > 2 ? int32_t(std::atoi(argv[2])) : 64;
    if (block < 1 || block > 8192)
    {
        std::fprintf(stderr, "Block size %s is out of 1..8192\n", argv[2]);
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
            for (int32_t i = 0; i < uncounted + kCountedBlocks; ++i)
            {
                for (int32_t c = 0; c < 2; ++c)
                    for (float& sample : in[c])
                        sample = noise(random);
                const bool counted = i >= uncounted;
                if (counted)
                    CORVALE_TOGGLE_COLLECT;
                host.Process(inputs, outputs, block);
                if (counted)
                    CORVALE_TOGGLE_COLLECT;
            }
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
