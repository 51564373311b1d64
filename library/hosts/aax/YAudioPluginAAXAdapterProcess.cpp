// The AAX adapter's processing: the native process procedure over a batch of instance contexts,
// one block of one instance (transport, MIDI input, the bus layout of the host's input and
// side-chain channels, the plug-in, MIDI output) and the MIDI the plug-in emits. Audio thread;
// nothing here allocates or waits.

#include "hosts/aax/YAudioPluginAAXAdapter.h"

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "core/YErrorReporting.h"
#include "platform/BlockCode.h"
#include "platform/aax/AaxController.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace aax = platform::aax;

CORVALE_BLOCK_CODE void YAudioPluginAAXAdapter::Process(const YAAXAlgorithmContext& context)
{
    GuardedCall("YAudioPluginAAXAdapter::Process", [&]() CORVALE_BLOCK_CODE {
        if (audio == nullptr || context.bufferLength == nullptr || context.audioOutput == nullptr)
            return;
        const int32_t samples = *context.bufferLength;
        if (samples <= 0)
            return;
        GetPlaybackInfo();

        if ((audio->options.pluginFlags & YPluginOptions::kTakesMIDIInput) != 0 && context.midiInput != nullptr)
        {
            if (const aax::MidiStream* stream = context.midiInput->GetNodeBuffer();
                stream != nullptr && stream->packets != nullptr)
            {
                for (uint32_t i = 0; i < stream->packetCount; ++i)
                {
                    const aax::MidiPacket& packet = stream->packets[i];
                    const uint8_t message[4] = {packet.data[0], packet.data[1], packet.data[2], packet.data[3]};
                    audio->ScheduleMIDIEvent(static_cast<int32_t>(std::min<uint32_t>(packet.timestamp, 0x7FFFFFFF)),
                                             message);
                }
            }
        }

        // The bus layout on the stack: the host's main channels on the first bus, the side-chain
        // channel first on the second; the interface fills the gaps. The host's output array holds
        // its channels only, so the plug-in's slots (every bus, every channel) are a copy too.
        const int32_t stride = std::max(audio->GetBusStride(), 1);
        const int32_t buses = std::min(audio->GetInputBusCount(), 2);
        const int32_t outputBuses = std::max(audio->GetOutputBusCount(), 1);
        if (buses * stride > kMaxChannelSlots || outputBuses * stride > kMaxChannelSlots)
            return;
        std::array<float*, kMaxChannelSlots> hostInputs{};
        std::array<float*, kMaxChannelSlots> hostOutputs{};
        if (buses >= 1 && context.audioInput != nullptr)
        {
            const int32_t n = std::min(inputChannels, stride);
            for (int32_t c = 0; c < n; ++c)
                hostInputs[size_t(c)] = context.audioInput[c];
        }
        if (buses == 2 && context.audioInput != nullptr && context.sideChainIndex != nullptr)
        {
            // The side-chain channel sits in the input array after the main channels.
            const int32_t index = *context.sideChainIndex;
            if (index >= 0 && index <= inputChannels)
                hostInputs[size_t(stride)] = context.audioInput[index];
        }
        const int32_t outputCount = std::min(outputChannels, stride);
        for (int32_t c = 0; c < outputCount; ++c)
            hostOutputs[size_t(c)] = context.audioOutput[c];

        // The plug-in is sized for blocks of kMaxHostBlock samples; a longer block is processed in
        // pieces so that nothing is allocated for it.
        std::array<float*, kMaxChannelSlots> inputs{};
        std::array<float*, kMaxChannelSlots> outputs{};
        for (int32_t offset = 0; offset < samples; offset += kMaxHostBlock)
        {
            const int32_t piece = std::min(samples - offset, kMaxHostBlock);
            for (size_t slot = 0; slot < size_t(buses * stride); ++slot)
                inputs[slot] = hostInputs[slot] != nullptr ? hostInputs[slot] + offset : nullptr;
            for (size_t slot = 0; slot < size_t(outputBuses * stride); ++slot)
                outputs[slot] = hostOutputs[slot] != nullptr ? hostOutputs[slot] + offset : nullptr;
            ProcessAudio(buses >= 1 ? inputs.data() : nullptr, outputs.data(), piece);
        }

        if ((audio->options.pluginFlags & YPluginOptions::kEmitsMIDI) != 0)
            PostMidiOutput(context.midiOutput);
    });
}

void YAudioPluginAAXAdapter::PostMidiOutput(aax::MidiNode* node)
{
    // Only the audio thread fills and empties the queue, so the attempt always succeeds there.
    if (!midiOutputLock.Lock(false, true, false))
        return;
    if (node != nullptr)
    {
        for (int32_t i = 0; i < midiOutputCount; ++i)
            node->PostMidiPacket(&midiOutput[size_t(i)]);
    }
    midiOutputCount = 0;
    midiOutputLock.Unlock(true);
}

void YAudioPluginAAXAdapter::GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra)
{
    (void)extra;
    GuardedCall("YAudioPluginAAXAdapter::GenerateMIDIEvent", [&] {
        if (!midiOutputLock.Lock(false, true, false))
            return;
        if (midiOutputCount < kMidiOutputCapacity)
        {
            aax::MidiPacket& packet = midiOutput[size_t(midiOutputCount++)];
            packet.timestamp = static_cast<uint32_t>(std::max(samplePosition, 0));
            packet.length = 4;
            std::memcpy(packet.data, message, 4);
            packet.immediate = false;
        }
        midiOutputLock.Unlock(true);
    });
}

void YAudioPluginAAXAdapter::GetPlaybackInfo()
{
    transport.SetUnknown();
    GuardedCall("YAudioPluginAAXAdapter::GetPlaybackInfo", [&] {
        const aax::Transport* host = GetTransport();
        if (host == nullptr)
            return;
        int64_t location = 0;
        if (host->GetCurrentNativeSampleLocation(&location) == aax::kSuccess)
            transport.samplePosition = location;
        double tempo = -1.0;
        host->GetCurrentTempo(&tempo);
        transport.tempo = tempo;
        int64_t ticks = 0;
        host->GetCurrentTickPosition(&ticks);
        transport.musicalPosition = static_cast<double>(ticks) / kTicksPerQuarterNote;
        int32_t numerator = 4;
        int32_t denominator = 4;
        host->GetCurrentMeter(&numerator, &denominator);
        if (numerator <= 0 || denominator <= 0)
        {
            numerator = 4;
            denominator = 4;
        }
        transport.timeSignatureNumerator = numerator;
        transport.timeSignatureDenominator = denominator;
        const double whole = std::isfinite(transport.musicalPosition) ? std::trunc(transport.musicalPosition) : 0.0;
        transport.barStart = whole - std::fmod(whole, static_cast<double>(numerator));
        bool looping = false;
        int64_t loopStart = 0;
        int64_t loopEnd = 0;
        host->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd);
        if (looping)
        {
            transport.cycleStart = static_cast<double>(loopStart) / kTicksPerQuarterNote;
            transport.cycleEnd = static_cast<double>(loopEnd) / kTicksPerQuarterNote;
        }
        bool playing = false;
        host->IsTransportPlaying(&playing);
        if (playing)
            transport.flags |= YTransportInfo::kPlaying;
    });
}

// The exported process procedure: every instance of the batch whose private data names its
// adapter; a context without one is skipped.
void YAAXProcessCallback(void* const* first, const void* last)
{
    GuardedCall("YAudioPluginAAXAdapter::YAAXProcessCallback", [&] {
        if (first == nullptr || last == nullptr)
            return;
        for (void* const* entry = first; entry < static_cast<void* const*>(last); ++entry)
        {
            const auto* context = static_cast<const YAAXAlgorithmContext*>(*entry);
            if (context == nullptr || context->privateData == nullptr)
                continue;
            YAudioPluginAAXAdapter* adapter = nullptr;
            std::memcpy(&adapter, context->privateData, sizeof adapter);
            if (adapter != nullptr)
                adapter->Process(*context);
        }
    });
}

} // namespace corvale
