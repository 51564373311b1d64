#pragma once

// What an AAX host offers an instance: its controller (sample rate, stem formats, signal latency,
// packets for the processing component, automation requests), its transport and the MIDI nodes
// of the processing context. Our own stand-ins: the host implements these classes; in this
// repository only tests do.

#include "platform/aax/AaxTypes.h"

#include <cstdint>

namespace corvale::platform::aax
{

// The host's transport, asked once per block on the audio thread.
class Transport
{
public:
    virtual Result GetCurrentNativeSampleLocation(int64_t* samples) const = 0;
    virtual Result GetCurrentTempo(double* beatsPerMinute) const = 0;
    // 960,000 ticks to a quarter note.
    virtual Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTick, int64_t* loopEndTick) const = 0;
    virtual Result IsTransportPlaying(bool* playing) const = 0;

protected:
    ~Transport() = default;
};

// A MIDI node of the processing context: the packets it received for the block (inputs) or where
// the plug-in posts packets (outputs). Audio thread.
class MidiNode
{
public:
    virtual MidiStream* GetNodeBuffer() = 0;
    virtual Result PostMidiPacket(MidiPacket* packet) = 0;

protected:
    ~MidiNode() = default;
};

// The host side of one instance.
class Controller
{
public:
    virtual Result GetSampleRate(float* rate) const = 0;
    virtual Result GetInputStemFormat(uint32_t* format) const = 0;
    virtual Result GetOutputStemFormat(uint32_t* format) const = 0;
    virtual Result SetSignalLatency(int32_t samples) = 0;
    // The transport of the audio thread; null when the host has none.
    virtual Transport* GetTransport() = 0;
    // A packet for a field of the processing component (a parameter's value).
    virtual Result PostPacket(int32_t fieldIndex, const void* payload, uint32_t size) = 0;
    // Automation: the plug-in touches a parameter, asks the host to set its value, releases it.
    virtual Result TouchParameter(const char* parameterId) = 0;
    virtual Result PostSetValueRequest(const char* parameterId, double normalizedValue) = 0;
    virtual Result ReleaseParameter(const char* parameterId) = 0;

protected:
    ~Controller() = default;
};

} // namespace corvale::platform::aax
