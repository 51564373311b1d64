// Gives fuzzed bytes to an AAX instance as a chunk record (the first byte picks the settings chunk
// Tarn or the control chunk of the parameter values), then processes one block through the
// process procedure. Whatever the bytes hold, nothing crashes; the answer is 0, or -20008 with the
// settings chunk the instance saves exactly what it saved before; and the block's output is
// finite.

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/YPluginDispatch.h"
#include "platform/aax/AaxController.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace corvale;

namespace
{

namespace aax = platform::aax;

using fuzz::Check;
using bench::StereoController;
using fuzz::CreateStatePlugin;


struct Instance
{
    Instance()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        SetProductPluginFactory(&CreateStatePlugin);
        adapter = YAAXDispatchCreateInstance("Fuzz Verb", "Reverb");
        Check(adapter != nullptr);
        Check(adapter->Initialize(&controller) == aax::kSuccess);
    }

    // The last release also stops the host message thread, which must not outlive the input.
    ~Instance()
    {
        adapter->Uninitialize();
        adapter->Release();
    }

    std::vector<uint8_t> Save(uint32_t id)
    {
        uint32_t size = 0;
        adapter->GetChunkSize(id, &size);
        std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + size);
        adapter->GetChunk(id, reinterpret_cast<aax::PlugInChunkHeader*>(block.data()));
        return std::vector<uint8_t>(block.begin() + sizeof(aax::PlugInChunkHeader), block.end());
    }

    StereoController controller;
    YAudioPluginAAXAdapter* adapter = nullptr;
};

uint32_t PickChunk(uint8_t first)
{
    return (first & 1) != 0 ? aax::kControlChunkId : YAudioPluginAAXAdapter::kStateChunkId;
}

// The chunks a fresh instance saves.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Instance instance;
    for (uint8_t pick : {uint8_t(0), uint8_t(1)})
    {
        const std::vector<uint8_t> chunk = instance.Save(PickChunk(pick));
        std::vector<uint8_t> seed(1, pick);
        seed.insert(seed.end(), chunk.begin(), chunk.end());
        writer.Add(seed.data(), seed.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::PoolKeeper();
    if (size == 0)
        return 0;
    const uint32_t id = PickChunk(data[0]);
    auto instance = std::make_unique<Instance>();
    const std::vector<uint8_t> before = instance->Save(YAudioPluginAAXAdapter::kStateChunkId);
    std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + size - 1);
    auto* chunk = reinterpret_cast<aax::PlugInChunkHeader*>(block.data());
    chunk->size = int32_t(size - 1);
    chunk->chunkId = id;
    if (size > 1)
        std::memcpy(aax::ChunkData(chunk), data + 1, size - 1);
    const aax::Result answer = instance->adapter->SetChunk(id, chunk);
    Check(answer == aax::kSuccess || answer == aax::kErrorIncorrectChunkSize);
    if (answer != aax::kSuccess)
        Check(instance->Save(YAudioPluginAAXAdapter::kStateChunkId) == before);

    constexpr int32_t kBlock = 256;
    std::vector<float> in(kBlock, 0.5f);
    std::vector<float> outLeft(kBlock, 0.0f);
    std::vector<float> outRight(kBlock, 0.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    int32_t length = kBlock;
    alignas(8) unsigned char privateData[YAAXAlgorithmContext::kPrivateDataBytes] = {};
    instance->adapter->ResetFieldData(YAAXAlgorithmContext::kPrivateData, privateData, sizeof privateData);
    YAAXAlgorithmContext context{};
    context.audioInput = inputs;
    context.audioOutput = outputs;
    context.bufferLength = &length;
    context.privateData = privateData;
    void* const instances[] = {&context};
    YAAXProcessCallback(instances, instances + 1);
    for (int32_t i = 0; i < kBlock; ++i)
        Check(std::isfinite(outLeft[size_t(i)]) && std::isfinite(outRight[size_t(i)]));
    return 0;
}
