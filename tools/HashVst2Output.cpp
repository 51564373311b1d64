// Prints a hash of what a VST2 plug-in renders from 3 s of noise at 48 kHz stereo in blocks of 64,
// 256 and 1,024 samples while the host moves its parameters (one every eighth of a second, in
// turn, each to a value of its own), each run from a fresh instance in its default state. Given
// two plug-ins, it says for each block size whether their output is bit for bit the same: a
// change that must leave the sound as it was is checked against a build from before it.
//
// Usage: HashVst2Output PLUGIN.so [OTHER.so]

#include "HostMotions.h"
#include "ToolDataRoot.h"
#include "hosts/Vst2TestHost.h"
#include "platform/SharedLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using corvale::test::Vst2TestHost;
using corvale::tools::HashSamples;
using corvale::tools::kOutputHashStart;
using corvale::tools::MoveValue;
namespace vst2 = corvale::platform::vst2;
namespace platform = corvale::platform;

constexpr float kRate = 48000.0f;

// FNV-1a over the output's bits; 0 when the plug-in gives no stereo effect.
uint64_t HashRender(const std::string& path, int32_t block)
{
    std::string error;
    platform::SharedLibrary* library = platform::LoadSharedLibrary(path, &error);
    if (library == nullptr)
    {
        std::fprintf(stderr, "Could not load %s: %s\n", path.c_str(), error.c_str());
        return 0;
    }
    auto entry = reinterpret_cast<vst2::EntryProc>(platform::FindSharedLibrarySymbol(library, "VSTPluginMain"));
    uint64_t hash = 0;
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
            const int32_t parameters = host.effect->numParams;
            const int32_t blocks = int32_t(3.0f * kRate) / block;
            const int32_t movesEvery = std::max(int32_t(kRate / 8.0f) / block, 1);
            hash = kOutputHashStart;
            for (int32_t i = 0; i < blocks; ++i)
            {
                if (parameters > 0 && i > 0 && i % movesEvery == 0)
                {
                    const int32_t move = i / movesEvery;
                    host.SetParameter(move % parameters, MoveValue(move));
                }
                for (int32_t c = 0; c < 2; ++c)
                    for (float& sample : in[c])
                        sample = noise(random);
                host.Process(inputs, outputs, block);
                for (int32_t c = 0; c < 2; ++c)
                    hash = HashSamples(hash, out[c].data(), block);
            }
            host.Dispatch(vst2::kEffMainsChanged, 0, 0);
        }
        else
            std::fprintf(stderr, "%s gives no stereo VST2 effect\n", path.c_str());
        host.Close();
    }
    platform::UnloadSharedLibrary(library);
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc < 2)
    {
        std::fprintf(stderr, "Usage: %s PLUGIN.so [OTHER.so]\n", argv[0]);
        return 2;
    }
    bool same = true;
    for (const int32_t block : {64, 256, 1024})
    {
        const uint64_t mine = HashRender(argv[1], block);
        std::printf("block %-5d %016llx", block, static_cast<unsigned long long>(mine));
        if (argc > 2)
        {
            const uint64_t theirs = HashRender(argv[2], block);
            std::printf("  %016llx  %s", static_cast<unsigned long long>(theirs), mine == theirs ? "same" : "DIFFERENT");
            same = same && mine == theirs && mine != 0;
        }
        std::printf("\n");
    }
    return same ? 0 : 1;
}
