// The output steps around a plug-in's processing in their plain form: bypass without a crossfade,
// channels beyond the processed ones copied, Left + Right only, no gain compensation, limiter or
// audition. The block path calls them at their places in the block.

#include "plugin/YAudioPlugin.h"

#include "platform/SignalKit.h"

#include <algorithm>

namespace corvale
{

void YAudioPlugin::ProcessBypassEdge() { bypassState = bypass.IsOn(); }

void YAudioPlugin::ProcessExtraChannels(float** inputs, float** outputs, int32_t n)
{
    if (outputs == nullptr || hostChannelCount <= processingChannelCount)
        return;
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
    {
        for (int32_t c = processingChannelCount; c < hostChannelCount && c < busStride; ++c)
        {
            float* output = outputs[bus * busStride + c];
            if (output == nullptr)
                continue;
            const float* input = bus < inputBusCount && inputs != nullptr ? inputs[bus * busStride + c] : nullptr;
            if (input == nullptr)
                platform::ZeroFloats(output, n);
            else if (input != output)
                platform::CopyFloats(input, output, n);
        }
    }
}

bool YAudioPlugin::IsBypassPassingThrough() const { return bypassState; }

void YAudioPlugin::ProcessPassThrough(float** inputs, float** outputs, int32_t n, bool useDryDelay)
{
    (void)useDryDelay;
    if (outputs == nullptr)
        return;
    const int32_t throughBuses = inputs != nullptr ? std::min(inputBusCount, outputBusCount) : 0;
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
    {
        for (int32_t c = 0; c < processingChannelCount && c < busStride; ++c)
        {
            float* output = outputs[bus * busStride + c];
            if (output == nullptr)
                continue;
            const float* input = bus < throughBuses ? inputs[bus * busStride + c] : nullptr;
            if (input == nullptr)
                platform::ZeroFloats(output, n);
            else if (input != output)
                platform::CopyFloats(input, output, n);
        }
    }
}

void YAudioPlugin::MeasureGainCompensationInput(float** inputs, int32_t n)
{
    (void)inputs;
    (void)n;
}

void YAudioPlugin::ApplyGainCompensation(float** outputs, int32_t n)
{
    (void)outputs;
    (void)n;
}

void YAudioPlugin::ClipOversampledOutput(float** outputs, int32_t n)
{
    (void)outputs;
    (void)n;
}

void YAudioPlugin::ApplyOutputLimiter(float** outputs, int32_t n)
{
    (void)outputs;
    (void)n;
}

void YAudioPlugin::ProcessBypassTail(float** inputs, float** outputs, int32_t n)
{
    (void)inputs;
    (void)outputs;
    (void)n;
}

void YAudioPlugin::PrepareChannelModes(float**& inputs, float**& outputs, int32_t n)
{
    (void)inputs;
    (void)outputs;
    (void)n;
}

void YAudioPlugin::CompleteChannelModes(float**& inputs, float**& outputs, int32_t n)
{
    (void)inputs;
    (void)outputs;
    (void)n;
}

void YAudioPlugin::ProcessAuditionDifference(float** inputs, float** outputs, int32_t n)
{
    (void)inputs;
    (void)outputs;
    (void)n;
}

void YAudioPlugin::SetupOutputLimiter() {}

} // namespace corvale
