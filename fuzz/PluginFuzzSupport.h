#pragma once

// Shared set-up of the fuzz targets that drive a whole plug-in: a host that takes every call and
// does nothing, a small plug-in for the format adapters to wrap, a rig that runs one plug-in in a
// host with its default state kept to go back to, and the seeds of a stored state.
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include "../bench/PluginBenchSupport.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale::fuzz
{

using bench::SilentHost;

// A plug-in with a few number parameters: output = input x the first one.
class StatePlugin final : public YAudioPlugin
{
public:
    explicit StatePlugin(const YPluginCreateInfo& record) : YAudioPlugin(record)
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < 3; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const char name[] = {'P', char('0' + i), '\0'};
            parameter->Setup(this, YString(name), YString(name), YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const float gain = float(parameters[0]->GetNormalizedValue());
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = inputs != nullptr ? inputs[c][i] * gain : 0.0f;
        }
    }

    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

inline YAudioPlugin* CreateStatePlugin(const YPluginCreateInfo& record) { return new StatePlugin(record); }

// One plug-in in a host of its own, stereo at sampleRate with blocks of kBlock frames, its input
// filled once by signal(channel, frame) and its default state kept to go back to before each input.
template <class Plugin>
struct PluginRig
{
    static constexpr int32_t kBlock = 256;

    SilentHost host;
    Plugin* plugin = nullptr;
    std::unique_ptr<YXMLNode> baseline;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;

    PluginRig(Plugin* created, double sampleRate, const std::function<float(size_t, int32_t)>& signal)
        : plugin(created)
    {
        host.AttachPlugin(plugin, YString("VST3"));
        host.SetSampleRate(sampleRate);
        host.SetChannels(2, 2);
        plugin->SetHostMaxBlockSize(kBlock);
        host.UpdateSetup(false);
        baseline = std::make_unique<YXMLNode>(YString("state"));
        YStoreContext context(YStoreContext::kStoring, baseline.get());
        Check(StoreLock(*plugin, context));
        const int32_t stride = std::max(plugin->GetBusStride(), 2);
        inputs.assign(size_t(stride * std::max(plugin->GetInputBusCount(), 1)), std::vector<float>(kBlock));
        outputs.assign(size_t(stride * std::max(plugin->GetOutputBusCount(), 1)), std::vector<float>(kBlock));
        for (size_t c = 0; c < inputs.size(); ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                inputs[c][size_t(i)] = signal(c, i);
    }

    void Restore()
    {
        YStoreContext context(0, baseline.get());
        StoreLock(*plugin, context);
    }

    // Goes back to the default state, then loads document's settings over it.
    void Load(YXMLNode& document)
    {
        Restore();
        YStoreContext context(0, &document);
        StoreLock(*plugin, context);
    }

    // Runs one block; every output sample must be finite.
    void RunBlock()
    {
        std::vector<float*> in;
        std::vector<float*> out;
        for (auto& channel : inputs)
            in.push_back(channel.data());
        for (auto& channel : outputs)
            out.push_back(channel.data());
        host.ProcessAudio(in.data(), out.data(), kBlock);
        for (auto& channel : outputs)
            for (float value : channel)
                Check(std::isfinite(value));
    }
};

// Adds plugin's stored state as two seeds, in YBX and as XML text, each after the bytes of prefix.
inline void AddStoredState(SeedWriter& writer, YAudioPlugin& plugin, const std::string& prefix = {})
{
    YXMLNode state(YString("state"));
    YStoreContext context(YStoreContext::kStoring, &state);
    StoreLock(plugin, context);
    YMemoryStream stream;
    YXMLNode::SaveYBX(state, stream, true);
    std::string bytes = prefix;
    bytes.append(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    writer.Add(bytes.data(), bytes.size());
    writer.Add(TextSeed(state, prefix));
}

} // namespace corvale::fuzz
