// What the VST3 adapter adds to a block: a light plug-in (gain on two channels) processed through
// the audio processor's process call with a process context, an empty parameter change list and
// empty event lists, as hosts call it. Compare with BM_DirectProcessAudio (the same plug-in
// through the interface's ProcessAudio): the difference of the rows is the adapter's overhead.
// Blocks of 64 and 256 samples at 48 kHz.
#include "hosts/YPluginDispatch.h"
#include "hosts/YVST3Dispatch.h"
#include "platform/Vst3Interfaces.h"
#include "plugin/YAudioPlugin.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace corvale
{
namespace
{

namespace vst3 = platform::vst3;

// Swaps a light plug-in into the product factory, creates it through the VST3 dispatch and takes
// it through a host's calls in order: initialize, setupProcessing, setActive, setProcessing, then
// process on one reused block. The empty lists, buffers and context are locals that the block
// points to, so they must outlive the loop. The tear-down runs in reverse, and the factory that
// was there before is put back last, so that later rows create their own plug-in.
class HalfGainPlugin final : public YAudioPlugin
{
public:
    explicit HalfGainPlugin(const YPluginCreateInfo& record) : YAudioPlugin(record)
    {
        // Each mask clears one bit and keeps the others as the base constructor left them: 0xFF &
        // ~0x10 gives 0xEF.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.multiParameterCount = 0;
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            // Without inputs the outputs are still written, as silence, so no stale samples stay
            // in the buffers. With the row's input of 0.25 every output sample is 0.125.
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = inputs != nullptr ? inputs[c][i] * 0.5f : 0.0f;
        }
    }
};

YAudioPlugin* CreateHalfGainPlugin(const YPluginCreateInfo& record) { return new HalfGainPlugin(record); }

// The counts stay at 1 and release deletes nothing, since the object lives on the stack of the
// row.
template <typename Interface>
class StackObject : public Interface
{
public:
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override
    {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class NoChanges final : public StackObject<vst3::IParameterChanges>
{
public:
    int32_t getParameterCount() override { return 0; }
    vst3::IParamValueQueue* getParameterData(int32_t) override { return nullptr; }
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID&, int32_t&) override { return nullptr; }
};

class NoEvents final : public StackObject<vst3::IEventList>
{
public:
    int32_t getEventCount() override { return 0; }
    vst3::tresult getEvent(int32_t, vst3::Event&) override { return vst3::kResultFalse; }
    vst3::tresult addEvent(vst3::Event&) override { return vst3::kResultOk; }
};

void BM_VST3AdapterProcess(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    // The factory must be set before the instance is created, as creation is what calls it.
    const YProductPluginFactory previous = SetProductPluginFactory(&CreateHalfGainPlugin);
    vst3::FUnknown* instance = YVST3DispatchCreateInstance(nullptr, "Bench", "Reverb");
    void* found = nullptr;
    // Each successful query hands out a reference of its own, so component, processor and instance
    // are released one by one at the end.
    instance->queryInterface(vst3::kIComponentIid.bytes, &found);
    auto* component = static_cast<vst3::IComponent*>(found);
    instance->queryInterface(vst3::kIAudioProcessorIid.bytes, &found);
    auto* processor = static_cast<vst3::IAudioProcessor*>(found);
    component->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, n, 48000.0};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);

    // Buffers 0 and 1 are the inputs, 2 and 3 the outputs. Nothing is processed in place, so each
    // iteration gets the same input.
    std::vector<std::vector<float>> data(4, std::vector<float>(size_t(n), 0.25f));
    float* inputs[2] = {data[0].data(), data[1].data()};
    float* outputs[2] = {data[2].data(), data[3].data()};
    vst3::AudioBusBuffers in{};
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    vst3::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    NoChanges changes;
    NoEvents events;
    NoEvents outputEvents;
    vst3::ProcessContext context{};
    context.state = vst3::kPlaying | vst3::kTempoValid | vst3::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    vst3::ProcessData block{};
    block.numSamples = n;
    block.numInputs = 1;
    block.numOutputs = 1;
    block.inputs = &in;
    block.outputs = &out;
    block.inputParameterChanges = &changes;
    block.inputEvents = &events;
    block.outputEvents = &outputEvents;
    block.processContext = &context;
    for (auto _ : state)
    {
        processor->process(block);
        context.projectTimeSamples += n;
        // At 120 beats a minute a quarter note lasts half a second, 24000 samples at 48 kHz; a
        // block of 64 moves the position by about 0.0027 quarter notes. The block holds a pointer
        // to the context, so the next call sees it.
        context.projectTimeMusic += n / 24000.0;
        benchmark::DoNotOptimize(data[2][0]);
    }
    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    processor->release();
    component->release();
    instance->release();
    SetProductPluginFactory(previous);
}
BENCHMARK(BM_VST3AdapterProcess)->Arg(64)->Arg(256);

} // namespace
} // namespace corvale
