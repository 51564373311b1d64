/*
 * Plays the host's side of one AAX instance from plain public fields, which a test sets before a
 * call and reads after it. The controller hands out its transport, records what the adapter
 * reports or requests, and can call a test's hook in the middle of a latency report or a set-value
 * request. The context struct owns the audio buffers and points an algorithm context at them,
 * while the MIDI node lends its packets by pointer. Nothing here locks, so a test that brings in a
 * second thread must order the accesses itself.
 */
#pragma once

// A small in-process AAX host for the adapter's tests: the controller with its transport, MIDI
// nodes and instance contexts, over the platform stand-ins only.

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "platform/aax/AaxController.h"
#include "platform/aax/AaxTypes.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace corvale::test::aaxhost
{

namespace aax = platform::aax;

class TestTransport final : public aax::Transport
{
public:
    // The location is written even when the result is a failure, so a test can tell whether the
    // adapter looks at the result before it takes the value.
    aax::Result GetCurrentNativeSampleLocation(int64_t* samples) const override
    {
        *samples = sampleLocation;
        return sampleLocationResult;
    }
    aax::Result GetCurrentTempo(double* beatsPerMinute) const override
    {
        *beatsPerMinute = tempo;
        return aax::kSuccess;
    }
    aax::Result GetCurrentTickPosition(int64_t* value) const override
    {
        *value = ticks;
        return aax::kSuccess;
    }
    aax::Result GetCurrentMeter(int32_t* num, int32_t* den) const override
    {
        *num = numerator;
        *den = denominator;
        return aax::kSuccess;
    }
    aax::Result GetCurrentLoopPosition(bool* isLooping, int64_t* start, int64_t* end) const override
    {
        *isLooping = looping;
        *start = loopStart;
        *end = loopEnd;
        return aax::kSuccess;
    }
    aax::Result IsTransportPlaying(bool* isPlaying) const override
    {
        *isPlaying = playing;
        return aax::kSuccess;
    }

    int64_t sampleLocation = 0;
    aax::Result sampleLocationResult = aax::kSuccess;
    double tempo = 120.0;
    int64_t ticks = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool looping = false;
    // Loop bounds are in ticks like the position: the adapter tests expect 960000 of them to come
    // out as 1.0.
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    bool playing = false;
};

class TestController final : public aax::Controller
{
public:
    struct Request
    {
        char kind; // 't' touch, 's' set value, 'r' release
        std::string id;
        // Carries a value for 's'; touch and release record 0.0.
        double value;
    };

    aax::Result GetSampleRate(float* rate) const override
    {
        *rate = sampleRate;
        return aax::kSuccess;
    }
    aax::Result GetInputStemFormat(uint32_t* format) const override
    {
        *format = inputFormat;
        return aax::kSuccess;
    }
    aax::Result GetOutputStemFormat(uint32_t* format) const override
    {
        *format = outputFormat;
        return aax::kSuccess;
    }
    aax::Result SetSignalLatency(int32_t samples) override
    {
        latencies.push_back(samples);
        if (onSignalLatency)
            onSignalLatency(samples);
        return aax::kSuccess;
    }
    aax::Transport* GetTransport() override { return &transport; }
    aax::Result PostPacket(int32_t fieldIndex, const void* payload, uint32_t size) override
    {
        float value = 0.0f;
        // A payload of another size is still recorded, with 0.0 as its value. Copying the bytes
        // asks no alignment of the payload.
        if (size == sizeof value)
            std::memcpy(&value, payload, sizeof value);
        packets.push_back({fieldIndex, value});
        return aax::kSuccess;
    }
    aax::Result TouchParameter(const char* id) override
    {
        requests.push_back({'t', id, 0.0});
        return aax::kSuccess;
    }
    aax::Result PostSetValueRequest(const char* id, double value) override
    {
        // Recorded before the hook runs, because the hook may re-enter the adapter; requests that
        // it causes then stand after this one.
        requests.push_back({'s', id, value});
        if (onSetValue)
            onSetValue(id, value);
        return aax::kSuccess;
    }
    aax::Result ReleaseParameter(const char* id) override
    {
        requests.push_back({'r', id, 0.0});
        return aax::kSuccess;
    }

    float sampleRate = 48000.0f;
    // The low half is the channel count: 0x00010002 gives two channels, 0x00000001 gives one.
    uint32_t inputFormat = 0x00010002u;
    uint32_t outputFormat = 0x00010002u;
    TestTransport transport;
    std::vector<int32_t> latencies;
    std::vector<std::pair<int32_t, float>> packets;
    std::vector<Request> requests;
    // Called inside a set-value request: a host answering with its update at once.
    std::function<void(const std::string&, double)> onSetValue;
    // Called inside a latency report (after it was recorded).
    std::function<void(int32_t)> onSignalLatency;
};

// A MIDI node with room made up front: the packets it hands in and those posted to it.
class TestMidiNode final : public aax::MidiNode
{
public:
    TestMidiNode()
    {
        // Room for the tests' packets, so that a block run under the realtime checker does not
        // grow a vector.
        incoming.reserve(256);
        posted.reserve(4096);
    }
    aax::MidiStream* GetNodeBuffer() override
    {
        // The stream borrows the vector's storage. Adding or clearing packets after this call
        // leaves its count and perhaps its pointer stale until the next call.
        stream.packetCount = static_cast<uint32_t>(incoming.size());
        stream.packets = incoming.data();
        return &stream;
    }
    aax::Result PostMidiPacket(aax::MidiPacket* packet) override
    {
        // A full node drops the packet and still answers success, since growing the vector would
        // allocate inside the process call.
        if (posted.size() < posted.capacity())
            posted.push_back(*packet);
        return aax::kSuccess;
    }

    std::vector<aax::MidiPacket> incoming;
    std::vector<aax::MidiPacket> posted;

private:
    aax::MidiStream stream{};
};

// The buffers and field pointers of one instance's processing context.
struct TestContext
{
    // Side-chain channels follow the main ones in the input array: with two channels and one
    // side-chain channel, the side chain has index 2. The context's side-chain index and MIDI
    // nodes are left for the test to set. The context points into this very object, so a copied or
    // moved one would still lead to the old buffers.
    explicit TestContext(int32_t channels, int32_t sideChainChannels = 0, int32_t maxBlock = 1024)
    {
        const int32_t inputCount = channels + sideChainChannels;
        inputs.assign(size_t(inputCount), std::vector<float>(size_t(maxBlock), 0.25f));
        outputs.assign(size_t(channels), std::vector<float>(size_t(maxBlock), 0.0f));
        // Taken once the channels have their final size; a channel that grows later would leave
        // its pointer dangling.
        for (auto& channel : inputs)
            inputPointers.push_back(channel.data());
        for (auto& channel : outputs)
            outputPointers.push_back(channel.data());
        context.audioInput = inputPointers.data();
        context.audioOutput = outputPointers.data();
        context.bufferLength = &length;
        context.bypass = &bypass;
        context.privateData = privateData;
    }

    int32_t length = 0;
    int32_t sideChain = 0;
    float bypass = 0.0f;
    alignas(8) unsigned char privateData[YAAXAlgorithmContext::kPrivateDataBytes] = {};
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    YAAXAlgorithmContext context{};
};

} // namespace corvale::test::aaxhost
