#pragma once

#include "TestHost.h"
#include "core/YException.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

// A plug-in whose audio operation is output = input x gain on every channel it processes (or a
// constant without inputs). It records the length of every sub-block and the value of its first
// parameter at each sub-block's start in storage made up front, can be told to write a NaN, a
// huge value or to throw, and reports a processing latency of its choice. Parameters "P0"...
// are continuous (0 to 1, default 0.5), optionally smoothed.
class BlockPlugin : public YAudioPlugin
{
public:
    static constexpr size_t kRecordRoom = 65536;

    explicit BlockPlugin(int32_t parameterCount = 0, bool smoothed = false)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Block"), YString::Literal("Reverb")}),
          parameterCount(parameterCount), smoothed(smoothed)
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        subBlocks.reserve(kRecordRoom);
        firstValues.reserve(kRecordRoom);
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
            if (smoothed)
                parameter->Flags |= YParameter::kSmoothed;
            parameters.push_back(std::move(parameter));
        }
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        if (subBlocks.size() < kRecordRoom)
        {
            subBlocks.push_back(n);
            firstValues.push_back(parameters.empty() ? 0.0 : parameters[0]->GetApplied());
        }
        samplesProcessed += n;
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            float* out = outputs[c];
            const float* in = inputs != nullptr ? inputs[c] : nullptr;
            for (int32_t i = 0; i < n; ++i)
                out[i] = in != nullptr ? in[i] * gain : constant;
        }
        if (writeNaN)
            outputs[0][0] = std::numeric_limits<float>::quiet_NaN();
        if (writeHuge)
            outputs[0][n - 1] = 1e9f;
        if (throwAfterWriting)
            throw YException(YString("processing failed"));
    }

    void OnBlockStart(float** inputs, float** outputs, int32_t n) override
    {
        (void)inputs;
        if (!throwAtBlockStart)
            return;
        outputs[0][0] = std::numeric_limits<float>::quiet_NaN();
        outputs[1][n - 1] = -1e30f;
        throw YException(YString("block start failed"));
    }

    int32_t GetProcessingLatency() const override { return latency; }

    void ClearRecords()
    {
        subBlocks.clear();
        firstValues.clear();
        samplesProcessed = 0;
    }

    int32_t parameterCount;
    bool smoothed;
    float gain = 1.0f;
    float constant = 0.0f;
    bool writeNaN = false;
    bool writeHuge = false;
    bool throwAfterWriting = false;
    bool throwAtBlockStart = false;
    int32_t latency = 0;
    int64_t samplesProcessed = 0;
    std::vector<int32_t> subBlocks;
    std::vector<double> firstValues;
    std::vector<std::unique_ptr<YNumberParameter>> parameters;

    using YAudioPlugin::activeChannelMode;
    using YAudioPlugin::busStride;
    using YAudioPlugin::channelMode;
    using YAudioPlugin::dryDelayLines;
    using YAudioPlugin::MarkAwake;
    using YAudioPlugin::silenceCountdown;
};

} // namespace corvale::test
