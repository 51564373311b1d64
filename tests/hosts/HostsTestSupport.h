#pragma once

#include "core/YException.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

// A plug-in standing in for the product behind the host adapters: n continuous parameters "P0"...
// (0 to 1, default 0.5; the last one may get a long name), output = input x gain on every channel.
// It records the MIDI controllers it receives (room made up front) and can emit one controller
// message per block through its host interface.
class HostTestPlugin : public YAudioPlugin
{
public:
    struct Controller
    {
        int64_t position; // samples processed before it
        int32_t number;
    };
    static constexpr size_t kControllerRoom = 4096;

    explicit HostTestPlugin(const YPluginCreateInfo& record, int32_t parameterCount = 4)
        : YAudioPlugin(record), parameterCount(parameterCount)
    {
        // No editor parts: the host adapters run without an editor window.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.multiParameterCount = 0;
        controllers.reserve(kControllerRoom);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < parameterCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name(i == parameterCount - 1 && !lastName.empty() ? lastName.c_str()
                                                                              : ("P" + std::to_string(i)).c_str());
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            float* out = outputs[c];
            const float* in = inputs != nullptr ? inputs[c] : nullptr;
            for (int32_t i = 0; i < n; ++i)
                out[i] = in != nullptr ? in[i] * gain : 0.0f;
        }
        samplesProcessed += n;
        if (emitController && GetInterface() != nullptr)
        {
            const uint8_t message[4] = {0xB0, 7, 100, 0};
            GetInterface()->GenerateMIDIEvent(n - 1, message, 0);
        }
    }

    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                               double value) override
    {
        if (controllers.size() < kControllerRoom)
            controllers.push_back({samplesProcessed + offset, number});
        return YAudioPlugin::ProcessMIDIController(offset, position, channel, number, value);
    }

    int32_t parameterCount;
    std::string lastName;
    float gain = 1.0f;
    bool emitController = false;
    int64_t samplesProcessed = 0;
    std::vector<Controller> controllers;
    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

// Collects the warning boxes shown while it lives.
class MessageBoxCapture
{
public:
    MessageBoxCapture()
    {
        previous = platform::SetMessageBoxSink([this](const std::string& text) { shown.push_back(text); });
    }
    ~MessageBoxCapture() { platform::SetMessageBoxSink(previous); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<std::string> shown;

private:
    platform::MessageBoxSink previous;
};

} // namespace corvale::test
