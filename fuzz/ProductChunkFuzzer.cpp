// Hands fuzzed bytes to the product's VST2 instance as its settings chunk (the host's setChunk),
// then runs one stereo block. Whatever the bytes hold, nothing crashes; a refused chunk leaves the
// instance's chunk byte for byte as it was; after any chunk every host parameter reads inside 0..1
// and the block's output is finite.

#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "platform/MessageBox.h"
#include "product/YProductStartup.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace corvale;

namespace
{

namespace vst2 = platform::vst2;

constexpr int32_t kBlock = 256;

using fuzz::Check;

intptr_t HostCallback(vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::kHostVersion ? 2400 : 0;
}

// One instance for the whole run: building the product is far slower than loading a chunk.
struct Target
{
    Target()
    {
        // Refused chunks are reported to the user; the run needs no boxes.
        platform::SetMessageBoxSink([](const std::string&) {});
        RegisterProductKinds();
        effect = CreateVST2Effect(&HostCallback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
        Check(effect != nullptr);
        Dispatch(vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(vst2::kEffSetBlockSize, 0, kBlock);
        Dispatch(vst2::kEffMainsChanged, 0, 1);
        for (int32_t c = 0; c < 2; ++c)
        {
            input[c].assign(kBlock, 0.0f);
            output[c].assign(kBlock, 0.0f);
        }
        input[0][0] = 1.0f;
        input[1][3] = -0.5f;
    }

    // Closing joins the instance's message thread before the process's statics go.
    ~Target() { Dispatch(vst2::kEffClose); }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float option = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, pointer, option);
    }

    std::vector<uint8_t> GetChunk()
    {
        void* data = nullptr;
        const intptr_t size = Dispatch(vst2::kEffGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    vst2::Effect* effect = nullptr;
    std::vector<float> input[2];
    std::vector<float> output[2];
};

Target& GetTarget()
{
    static Target target;
    return target;
}

// Seeds: the instance's own chunk, and one with other parameter values.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    const std::vector<uint8_t> initial = target.GetChunk();
    writer.Add(initial.data(), initial.size());
    for (int32_t index = 0; index < target.effect->numParams; ++index)
        target.effect->setParameter(target.effect, index, float(index % 5) / 4.0f);
    const std::vector<uint8_t> changed = target.GetChunk();
    writer.Add(changed.data(), changed.size());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    const std::vector<uint8_t> before = target.GetChunk();
    std::vector<uint8_t> bytes(data, data + size);
    const intptr_t loaded =
        target.Dispatch(vst2::kEffSetChunk, 0, intptr_t(bytes.size()), bytes.empty() ? nullptr : bytes.data());
    if (loaded == 0)
        Check(target.GetChunk() == before);
    for (int32_t index = 0; index < target.effect->numParams; ++index)
    {
        const float value = target.effect->getParameter(target.effect, index);
        Check(value >= 0.0f && value <= 1.0f);
    }
    float* inputs[2] = {target.input[0].data(), target.input[1].data()};
    float* outputs[2] = {target.output[0].data(), target.output[1].data()};
    target.effect->processReplacing(target.effect, inputs, outputs, kBlock);
    for (int32_t c = 0; c < 2; ++c)
    {
        for (const float sample : target.output[c])
            Check(std::isfinite(sample));
    }
    return 0;
}
