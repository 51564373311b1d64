/*
 * Carries change requests into the plug-in's deferred set-up, prepares channel pointers for audio
 * operations and configures parameters. A settings-changed mark becomes a pending bit in
 * RunDeferredSetup, and the base call that follows acts on it. UseFixedLengthRamps keeps the list
 * that ForEachRampPiece reads to cut a block, with MovePointers stepping the channel arrays from
 * piece to piece and back.
 */
#include "processors/YProcessorModule.h"

#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

namespace corvale
{

YProcessorModule::YProcessorModule(const YPluginCreateInfo& record) : YAudioPlugin(record) {}

CORVALE_BLOCK_CODE void YProcessorModule::RunDeferredSetup()
{
    // Cleared before the set-up runs: a change applied meanwhile is read by this set-up or
    // raises the request again for the next block.
    if (AreSettingsChanged())
    {
        ClearSettingsChanged();
        stateBitsB |= kDeferredSetupPending;
    }
    YAudioPlugin::RunDeferredSetup();
}

CORVALE_BLOCK_CODE const float* const* YProcessorModule::ResolveInputs(float** inputs, float** outputs,
                                                                       int32_t n) const noexcept
{
    const int32_t channels = GetChannelCount();
    bool complete = inputs != nullptr;
    for (int32_t c = 0; complete && c < channels; ++c)
        complete = inputs[c] != nullptr;
    if (complete)
        return inputs;
    // One missing channel sends every channel through outputs, since the caller gets a single
    // pointer array. With two channels and inputs[1] null, outputs[0] receives a copy of
    // inputs[0], outputs[1] is zeroed and outputs is returned. A channel already in place is not
    // copied.
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* source = inputs != nullptr ? inputs[c] : nullptr;
        if (source == nullptr)
            platform::ZeroFloats(outputs[c], n);
        else if (source != outputs[c])
            platform::CopyFloats(source, outputs[c], n);
    }
    return outputs;
}

void YProcessorModule::UseFixedLengthRamps(std::initializer_list<YPropertyParameter*> parameters)
{
    // Replaces any earlier list. The pointers are not owned, so the parameters must live as long
    // as the list is used.
    fixedLengthRamps.assign(parameters.begin(), parameters.end());
    const int32_t span = std::max(GetGuiRampSamples(), 1);
    for (YPropertyParameter* parameter : fixedLengthRamps)
        parameter->SetRampSpan(span);
}

void YProcessorModule::MovePointers(float** inputs, float** outputs, int32_t offset) const noexcept
{
    // Both arrays are indexed up to the larger bus count: 2 input buses, 1 output bus and a stride
    // of 2 visit slots 0 to 3 in each. They must be separate arrays, as a shared one would advance
    // twice per call, though their slots may point to the same buffer. Null slots stay null, so a
    // negative offset restores the arrays exactly.
    const int32_t slots = std::max(GetInputBusCount(), GetOutputBusCount()) * GetBusStride();
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        if (inputs != nullptr && inputs[slot] != nullptr)
            inputs[slot] += offset;
        if (outputs[slot] != nullptr)
            outputs[slot] += offset;
    }
}

bool YProcessorModule::IsBandOfMultiband(const char* typeIdentifier) const
{
    const YAudioPlugin* parent = GetParent();
    return parent != nullptr && parent->GetTypeName() == typeIdentifier;
}

void YProcessorModule::SetRequestsSetup(YParameter& parameter, bool on) noexcept
{
    if (on)
        parameter.Flags |= YParameter::kMarksOwnerChanged;
    else
        parameter.Flags &= ~uint32_t(YParameter::kMarksOwnerChanged);
}

void YProcessorModule::RaiseActivityOnChange(YParameter& parameter)
{
    YProcessorModule* self = this;
    parameter.Applied.Subscribe(this, [self](const YParameterEventPayload&) {
        self->SetupChangeRequested.ExecuteImmediately({nullptr, self, 1});
        self->WakeUpChain();
    });
}

void YProcessorModule::SetAlternativeIdentifier(const YString& identifier)
{
    identifierTexts[3] = identifier;
    identifierTexts[4] = identifier;
}

} // namespace corvale
