#pragma once

// Shared pieces of the benchmarks (and fuzz targets) that drive whole plug-ins: a host interface
// that answers nothing, a light plug-in for the format adapters to wrap, an AAX host's controller,
// and a VST3 instance with the process data of a stereo block as hosts give it.
#include "platform/aax/AaxController.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"

#include <cstdint>

namespace corvale::bench
{

class SilentHost final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
};

// A light plug-in: half gain on every channel, no editor and no multi-parameters.
class HalfGainPlugin final : public YAudioPlugin
{
public:
    explicit HalfGainPlugin(const YPluginCreateInfo& record) : YAudioPlugin(record)
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.multiParameterCount = 0;
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = inputs != nullptr ? inputs[c][i] * 0.5f : 0.0f;
        }
    }
};

inline YAudioPlugin* CreateHalfGainPlugin(const YPluginCreateInfo& record) { return new HalfGainPlugin(record); }

namespace aax = platform::aax;
namespace vst3 = platform::vst3;

// An AAX host's controller of a stereo instance at 48 kHz that accepts every request; its
// transport is the one set here (none by default).
class StereoController final : public aax::Controller
{
public:
    aax::Result GetSampleRate(float* rate) const override
    {
        *rate = 48000.0f;
        return aax::kSuccess;
    }
    aax::Result GetInputStemFormat(uint32_t* format) const override
    {
        *format = 0x00010002u;
        return aax::kSuccess;
    }
    aax::Result GetOutputStemFormat(uint32_t* format) const override
    {
        *format = 0x00010002u;
        return aax::kSuccess;
    }
    aax::Result SetSignalLatency(int32_t) override { return aax::kSuccess; }
    aax::Transport* GetTransport() override { return transport; }
    aax::Result PostPacket(int32_t, const void*, uint32_t) override { return aax::kSuccess; }
    aax::Result TouchParameter(const char*) override { return aax::kSuccess; }
    aax::Result PostSetValueRequest(const char*, double) override { return aax::kSuccess; }
    aax::Result ReleaseParameter(const char*) override { return aax::kSuccess; }

    aax::Transport* transport = nullptr;
};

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
    vst3::tresult addEvent(vst3::Event&) override { return vst3::kResultOk; }
};

// A VST3 instance (the object a factory made, which this takes over) initialised, set up for
// realtime blocks of up to n samples at rate and processing; stopped and released at the end.
struct Vst3Instance
{
    Vst3Instance(vst3::FUnknown* object, int32_t n, double rate)
    {
        void* found = nullptr;
        object->queryInterface(vst3::kIComponentIid.bytes, &found);
        component = static_cast<vst3::IComponent*>(found);
        object->queryInterface(vst3::kIAudioProcessorIid.bytes, &found);
        processor = static_cast<vst3::IAudioProcessor*>(found);
        object->release();
        initialized = component->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, n, rate};
        processor->setupProcessing(setup);
        component->setActive(1);
        processor->setProcessing(1);
    }

    ~Vst3Instance()
    {
        processor->setProcessing(0);
        component->setActive(0);
        component->terminate();
        processor->release();
        component->release();
    }

    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::tresult initialized = vst3::kResultFalse;
};

// The process data of a stereo block of n samples as hosts give it: one input and one output bus
// over the given channels, empty parameter changes and event lists, and a playing context at 120
// beats per minute that Advance moves on by a block.
struct Vst3StereoBlock
{
    Vst3StereoBlock(float* inLeft, float* inRight, float* outLeft, float* outRight, int32_t n, double rate)
        : inputs{inLeft, inRight}, outputs{outLeft, outRight}
    {
        in.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.numChannels = 2;
        out.channelBuffers32 = outputs;
        context.state = vst3::kPlaying | vst3::kTempoValid | vst3::kProjectTimeMusicValid;
        context.sampleRate = rate;
        context.tempo = 120.0;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.outputEvents = &outputEvents;
        data.processContext = &context;
    }

    Vst3StereoBlock(const Vst3StereoBlock&) = delete;
    Vst3StereoBlock& operator=(const Vst3StereoBlock&) = delete;

    // The transport after one more block of n samples.
    void Advance(int32_t n)
    {
        context.projectTimeSamples += n;
        context.projectTimeMusic += n / 24000.0;
    }

    float* inputs[2];
    float* outputs[2];
    vst3::AudioBusBuffers in{};
    vst3::AudioBusBuffers out{};
    EmptyChanges changes;
    EmptyEvents events;
    EmptyEvents outputEvents;
    vst3::ProcessContext context{};
    vst3::ProcessData data{};
};

} // namespace corvale::bench
