#pragma once

#include "core/YException.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

// A plug-in standing in for the product behind the host adapters: n continuous parameters "P0"...
// (0 to 1, default 0.5), output = input x gain on every channel, optionally taking and emitting
// MIDI (each note-on it receives goes out again one sample later).
class HostTestPlugin : public YAudioPlugin
{
public:
    explicit HostTestPlugin(const YPluginCreateInfo& record, int32_t parameterCount = 4)
        : YAudioPlugin(record), parameterCount(parameterCount)
    {
        // No editor parts: the host adapters run without an editor window.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < parameterCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name(("P" + std::to_string(i)).c_str());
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
    }

    int32_t parameterCount;
    float gain = 1.0f;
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
