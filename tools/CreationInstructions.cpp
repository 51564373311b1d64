// Creates and opens VST2 instances of a plug-in as a host would (loaded from its file) and, under
// callgrind, collects the instructions of one creation only: a first instance is created, started
// and run for a second of noise beforehand, uncounted, so that the object and whatever it keeps
// for the whole process are in place, as they are for RenderVst2's creation row. Run it as
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT CreationInstructions PLUGIN.so
// and read OUT with callgrind_annotate --inclusive=yes. Outside callgrind it creates the same
// instances and counts nothing. Either way it prints the wall-clock time of that creation and
// the pages it touched first. Given a
// COUNT, it creates that many in turn (each closed before the next), counting and timing each.
//
// Usage: CreationInstructions PLUGIN.so [COUNT]

#include "ToolDataRoot.h"
#include "hosts/Vst2TestHost.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <sys/resource.h>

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

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 256;

// The page faults the process has taken so far without reading from disk: the pages of memory
// it touched for the first time.
long MinorFaults()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc < 2)
    {
        std::fprintf(stderr, "Usage: %s PLUGIN.so [COUNT]\n", argv[0]);
        return 2;
    }
    const int32_t count = argc > 2 ? int32_t(std::atoi(argv[2])) : 1;
    if (count < 1)
    {
        std::fprintf(stderr, "Count %s is not a positive number\n", argv[2]);
        return 2;
    }
    const corvale::test::Vst2LoadedObject object(argv[1]);
    if (object.library == nullptr)
    {
        std::fprintf(stderr, "Could not load %s: %s\n", argv[1], object.error.c_str());
        return 1;
    }
    const vst2::EntryProc entry = object.entry;
    int result = 1;
    {
        Vst2TestHost first;
        if (entry != nullptr && first.Open(entry) != nullptr && first.effect->numOutputs >= 2)
        {
            first.Start(kRate, kBlock);
            std::vector<float> in[2] = {std::vector<float>(size_t(kBlock)),
                                        std::vector<float>(size_t(kBlock))};
            std::vector<float> out[2] = {std::vector<float>(size_t(kBlock)), std::vector<float>(size_t(kBlock))};
            float* inputs[2] = {in[0].data(), in[1].data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            std::mt19937 random(1);
            std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
            for (int32_t i = 0; i < int32_t(kRate) / kBlock; ++i)
            {
                for (int32_t c = 0; c < 2; ++c)
                    for (float& sample : in[c])
                        sample = noise(random);
                first.Process(inputs, outputs, kBlock);
            }
            bool opened = true;
            for (int32_t i = 0; i < count && opened; ++i)
            {
                Vst2TestHost second;
                const long faults = MinorFaults();
                const auto start = std::chrono::steady_clock::now();
                CORVALE_TOGGLE_COLLECT;
                opened = second.Open(entry) != nullptr;
                CORVALE_TOGGLE_COLLECT;
                const double milliseconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3;
                std::printf("Creating and opening one more instance: %.2f ms, %ld page faults\n", milliseconds,
                            MinorFaults() - faults);
                second.Close();
            }
            first.Dispatch(vst2::kEffMainsChanged, 0, 0);
            result = opened ? 0 : 1;
        }
        else
            std::fprintf(stderr, "%s gives no stereo VST2 effect\n", argv[1]);
        first.Close();
    }
    return result;
}
