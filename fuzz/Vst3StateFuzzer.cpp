// Gives fuzzed bytes to a VST3 instance as the host's state stream (setState, read in the pieces
// the first byte chooses) of a new instance, then processes one block. Whatever the bytes hold, nothing crashes; the
// answer is kResultOk, or kInternalError with the state the instance saves exactly what it saved
// before; and the block's output is finite.

#include "hosts/YPluginDispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "platform/MessageBox.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "plugin/YAudioPlugin.h"

#include "PluginFuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace corvale;

namespace
{

namespace vst3 = platform::vst3;

using fuzz::Check;
using fuzz::CreateStatePlugin;


// The host's stream over the fuzzed bytes, a few bytes per read.
class ByteStream final : public vst3::IBStream
{
public:
    ByteStream(const uint8_t* bytes, size_t size, size_t piece) : bytes(bytes), size(size), piece(piece) {}
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override
    {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
    {
        const size_t count = std::min({size - position, piece, size_t(std::max(numBytes, 0))});
        if (count > 0)
            std::memcpy(buffer, bytes + position, count);
        position += count;
        *numBytesRead = int32_t(count);
        return vst3::kResultOk;
    }
    vst3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override
    {
        const auto* data = static_cast<const uint8_t*>(buffer);
        written.insert(written.end(), data, data + std::max(numBytes, 0));
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return vst3::kResultOk;
    }
    vst3::tresult seek(int64_t, int32_t, int64_t*) override { return vst3::kResultFalse; }
    vst3::tresult tell(int64_t*) override { return vst3::kResultFalse; }

    std::vector<uint8_t> written;

private:
    const uint8_t* bytes;
    size_t size;
    size_t piece;
    size_t position = 0;
};

vst3::FUnknown* CreateInstance()
{
    platform::SetMessageBoxSink([](const std::string&) {});
    SetProductPluginFactory(&CreateStatePlugin);
    vst3::FUnknown* object = YVST3DispatchCreateInstance(nullptr, "Fuzz Verb", "Reverb");
    Check(object != nullptr);
    return object;
}

// A new instance, processing blocks of 256 samples at 48 kHz. The last release also stops the
// host message thread, which must not outlive the input.
struct Instance : bench::Vst3Instance
{
    Instance() : bench::Vst3Instance(CreateInstance(), 256, 48000.0) { Check(initialized == vst3::kResultOk); }

    std::vector<uint8_t> Save()
    {
        ByteStream stream(nullptr, 0, 1);
        component->getState(&stream);
        return stream.written;
    }
};

// The state a fresh instance saves, read in pieces of 1, 7 and 64 bytes.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Instance instance;
    const std::vector<uint8_t> state = instance.Save();
    for (uint8_t piece : {uint8_t(0), uint8_t(6), uint8_t(63)})
    {
        std::vector<uint8_t> seed(1, piece);
        seed.insert(seed.end(), state.begin(), state.end());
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
    const size_t piece = size_t(data[0] % 64) + 1;
    auto instance = std::make_unique<Instance>();
    const std::vector<uint8_t> before = instance->Save();
    ByteStream stream(data + 1, size - 1, piece);
    const vst3::tresult answer = instance->component->setState(&stream);
    Check(answer == vst3::kResultOk || answer == vst3::kInternalError);
    if (answer == vst3::kInternalError)
        Check(instance->Save() == before);

    constexpr int32_t kBlock = 256;
    std::vector<float> in(kBlock, 0.5f);
    std::vector<float> outLeft(kBlock, 0.0f);
    std::vector<float> outRight(kBlock, 0.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    vst3::AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    vst3::AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outputs;
    vst3::ProcessData block{};
    block.numSamples = kBlock;
    block.numInputs = 1;
    block.numOutputs = 1;
    block.inputs = &inBus;
    block.outputs = &outBus;
    Check(instance->processor->process(block) == vst3::kResultOk);
    for (int32_t i = 0; i < kBlock; ++i)
        Check(std::isfinite(outLeft[size_t(i)]) && std::isfinite(outRight[size_t(i)]));
    return 0;
}
