// The VST3 adapter's share of a block of the product: each iteration processes one block of the
// product through the adapter's process call (with a process context and empty parameter and
// event lists, as hosts call it) and one block of a second product instance through a direct call
// of the interface's ProcessAudio. The row's time is the adapter path's; "ratio" is its total time
// over the direct path's. Blocks of 64 and 256 samples at 48 kHz, stereo.
#include "hosts/YPluginDispatch.h"
#include "hosts/YVST3Dispatch.h"
#include "platform/Vst3Interfaces.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace corvale
{
namespace
{

namespace vst3 = platform::vst3;

// Runs two instances of the product side by side on the same input: one created through the VST3
// dispatch and driven by process, one attached to a silent interface and driven by ProcessAudio.
// Both get the same rate, channel count and largest block before the loop, so that the two paths
// do equal work. Three clock readings in each iteration split its time between them; the adapter's
// part becomes the row's time and both sums feed the ratio.
constexpr double kRate = 48000.0;

template <typename Interface>
class StackObject : public Interface
{
public:
    // Any query is refused and the result pointer cleared, so a caller that ignores the code still
    // finds null.
    vst3::tresult queryInterface(const vst3::TUID, void** obj) override
    {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    // Fixed counts: these objects are locals of the row, and a release from the adapter must not
    // delete them.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class EmptyChanges final : public StackObject<vst3::IParameterChanges>
{
public:
    int32_t getParameterCount() override { return 0; }
    vst3::IParamValueQueue* getParameterData(int32_t) override { return nullptr; }
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID&, int32_t&) override { return nullptr; }
};

class EmptyEvents final : public StackObject<vst3::IEventList>
{
public:
    int32_t getEventCount() override { return 0; }
    vst3::tresult getEvent(int32_t, vst3::Event&) override { return vst3::kResultFalse; }
    // Output events are accepted and dropped, so the plug-in sees success and the list never
    // grows.
    vst3::tresult addEvent(vst3::Event&) override { return vst3::kResultOk; }
};

// A host interface that ignores what the plug-in tells it.
class SilentInterface final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
};

void BM_VST3ProductProcess(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    // The product's kinds must be known before either instance is created.
    RegisterProductKinds();

    vst3::FUnknown* instance = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
    if (instance == nullptr)
    {
        // Returning here is enough, because nothing has been acquired yet that would have to be
        // given back.
        state.SkipWithError("the product could not be created");
        return;
    }
    void* found = nullptr;
    instance->queryInterface(vst3::kIComponentIid.bytes, &found);
    auto* component = static_cast<vst3::IComponent*>(found);
    instance->queryInterface(vst3::kIAudioProcessorIid.bytes, &found);
    auto* processor = static_cast<vst3::IAudioProcessor*>(found);
    // The component and processor references keep the object alive, so the first one can go at
    // once.
    instance->release();
    component->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, n, kRate};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);

    SilentInterface direct;
    {
        // The scope supplies the creation record and ends with this block, after the second
        // instance has been attached and set up.
        YDispatchScope scope("Corvale", "Reverb");
        YAudioPlugin* plugin = CreateProductPlugin(scope.GetRecord());
        direct.AttachPlugin(plugin, YString("VST3"));
        direct.SetSampleRate(kRate);
        direct.SetChannels(2, 2);
        // The same limit that the adapter's instance gets through its ProcessSetup. UpdateSetup
        // follows once rate, channels and block size are all given.
        plugin->SetHostMaxBlockSize(n);
        direct.UpdateSetup(false);
    }

    // Buffers 0 and 1 are inputs shared by both paths, 2 and 3 take the adapter's output, 4 and 5
    // the direct output.
    std::vector<std::vector<float>> data(6, std::vector<float>(size_t(n), 0.0f));
    // Sparse impulses: a block of 64 has one at sample 0, a block of 256 has them at 0, 97 and
    // 194.
    for (int32_t i = 0; i < n; i += 97)
        data[0][size_t(i)] = data[1][size_t(i)] = 0.5f;
    float* inputs[2] = {data[0].data(), data[1].data()};
    float* outputs[2] = {data[2].data(), data[3].data()};
    float* directInputs[2] = {data[0].data(), data[1].data()};
    float* directOutputs[2] = {data[4].data(), data[5].data()};
    vst3::AudioBusBuffers in{};
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    vst3::AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    EmptyChanges changes;
    EmptyEvents events;
    EmptyEvents outputEvents;
    vst3::ProcessContext context{};
    context.state = vst3::kPlaying | vst3::kTempoValid | vst3::kProjectTimeMusicValid;
    context.sampleRate = kRate;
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

    using Clock = std::chrono::steady_clock;
    double adapterSeconds = 0.0;
    double directSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        processor->process(block);
        // One reading ends the adapter's span and starts the direct one, so no time falls between
        // them.
        const auto middle = Clock::now();
        direct.ProcessAudio(directInputs, directOutputs, n);
        const auto end = Clock::now();
        const double adapter = std::chrono::duration<double>(middle - start).count();
        adapterSeconds += adapter;
        directSeconds += std::chrono::duration<double>(end - middle).count();
        // The row uses manual time, so this has to be called in every iteration; the direct call
        // then stays out of the row's time.
        state.SetIterationTime(adapter);
        context.projectTimeSamples += n;
        context.projectTimeMusic += n / 24000.0;
        benchmark::DoNotOptimize(data[2][0]);
        benchmark::DoNotOptimize(data[4][0]);
    }
    // A ratio of sums, not a mean of ratios per block: 3 ms against 2 ms in total gives 1.5.
    // Without a measured direct time it is 0 instead of a division by zero.
    state.counters["ratio"] = directSeconds > 0.0 ? adapterSeconds / directSeconds : 0.0;

    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    processor->release();
    component->release();
}
BENCHMARK(BM_VST3ProductProcess)->Arg(64)->Arg(256)->UseManualTime();

} // namespace
} // namespace corvale
