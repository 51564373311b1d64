#pragma once

#include "platform/aax/AaxController.h"

#include <cstddef>
#include <cstdint>

namespace corvale
{

// The fields of one instance's processing context, in the order the effect description lists
// them: each is a pointer the host fills before every block.
struct YAAXAlgorithmContext
{
    enum Field : int32_t
    {
        kAudioInput = 0,
        kSideChainInput = 1,
        kAudioOutput = 2,
        kBufferLength = 3,
        kBypassPort = 4,
        kMidiInput = 5,
        kMidiOutput = 6,
        kPrivateData = 7,
    };
    // Bytes of the private data block: the adapter's address.
    static constexpr int32_t kPrivateDataBytes = 8;

    // The input channels; the side-chain channel, when connected, is one of them.
    float* const* audioInput;
    // The index of the side-chain channel in the input array; null when not connected.
    const int32_t* sideChainIndex;
    float* const* audioOutput;
    const int32_t* bufferLength;
    // The master bypass packet; the adapter does not read it.
    const float* bypass;
    platform::aax::MidiNode* midiInput;
    platform::aax::MidiNode* midiOutput;
    // Written by the adapter's ResetFieldData: its address in the first 8 bytes.
    void* privateData;
};
static_assert(offsetof(YAAXAlgorithmContext, audioInput) == 0);
static_assert(offsetof(YAAXAlgorithmContext, sideChainIndex) == 8);
static_assert(offsetof(YAAXAlgorithmContext, audioOutput) == 16);
static_assert(offsetof(YAAXAlgorithmContext, bufferLength) == 24);
static_assert(offsetof(YAAXAlgorithmContext, bypass) == 32);
static_assert(offsetof(YAAXAlgorithmContext, midiInput) == 40);
static_assert(offsetof(YAAXAlgorithmContext, midiOutput) == 48);
static_assert(offsetof(YAAXAlgorithmContext, privateData) == 56);

} // namespace corvale

namespace corvale
{

// The native process procedure of every component: one block for each instance context from
// first up to, not including, last (each a YAAXAlgorithmContext). A context without an adapter in
// its private data is skipped. Audio thread; nothing leaves it.
void YAAXProcessCallback(void* const* first, const void* last);

} // namespace corvale
