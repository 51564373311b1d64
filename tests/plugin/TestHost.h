#pragma once

#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "module/YGuiTimer.h"
#include "support/FakeClock.h"
#include "support/YRealtimeChecker.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvale::test
{

// A host that records what the plug-in tells it: edits and gestures, generated MIDI, latency
// reports and editor size requests. The MIDI record has its room made up front, so that the audio
// thread never allocates for it.
class RecordingHost final : public YAudioPluginInterface
{
public:
    struct Edit
    {
        char kind; // 'b' begin, 'p' perform, 'e' end
        int32_t index;
        double value;
    };
    struct Midi
    {
        int32_t position;
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
    };
    static constexpr size_t kMidiRoom = 4096;

    RecordingHost() { midi.reserve(kMidiRoom); }

    void BeginEdit(int32_t index) override { edits.push_back({'b', index, 0.0}); }
    void PerformEdit(int32_t index, double value) override { edits.push_back({'p', index, value}); }
    void EndEdit(int32_t index) override { edits.push_back({'e', index, 0.0}); }
    void GenerateMIDIEvent(int32_t position, const uint8_t (&message)[4], intptr_t) override
    {
        if (midi.size() < kMidiRoom)
            midi.push_back({position, message[0], message[1], message[2]});
    }
    void ReportLatency(int32_t latencySamples) override
    {
        YAudioPluginInterface::ReportLatency(latencySamples);
        latencies.push_back(latencySamples);
    }
    int32_t ChangeEditorSize(int32_t width, int32_t height) override
    {
        editorSizes.push_back({width, height});
        return 1;
    }

    std::vector<Edit> edits;
    std::vector<Midi> midi;
    std::vector<int32_t> latencies;
    std::vector<std::pair<int32_t, int32_t>> editorSizes;
};

// Drives a plug-in as a host does: attaches it to a recording host, sets rate, channels, maximum
// block and offline mode and runs the set-up; hands a transport per block, queues host automation
// and MIDI at sample offsets, and runs blocks of any size on an audio thread of its own, where a
// realtime checker counts allocations and waiting calls after the first blocks. The GUI tick runs
// on the test's thread against a fake clock. Stereo in and out by default, one bus each (a second
// input bus when the plug-in has one).
class HostDriver
{
public:
    // What happens on the audio thread right before a block: queue automation, MIDI, a transport.
    using BeforeBlock = std::function<void(int32_t block, HostDriver& driver)>;

    // Takes the plug-in (the host owns it from here on).
    explicit HostDriver(YAudioPlugin* plugin, const char* format = "VST3")
    {
        host.AttachPlugin(plugin, YString(format));
        this->plugin = plugin;
    }

    // Host set-up: rate, channels per bus, largest block, offline mode; then UpdateSetup.
    void Configure(double rate, int32_t channels, int32_t maxBlock, bool offline = false)
    {
        host.SetSampleRate(rate);
        host.SetChannels(channels, channels);
        plugin->SetHostMaxBlockSize(maxBlock);
        host.SetOfflineMode(offline);
        host.UpdateSetup(false);
        this->channels = channels;
        this->maxBlock = maxBlock;
        Allocate(maxBlock);
    }

    // Makes room for blocks of up to n samples in every channel.
    void Allocate(int32_t n)
    {
        capacity = std::max(capacity, n);
        const int32_t stride = plugin->GetBusStride();
        const int32_t inputBuses = plugin->GetInputBusCount();
        const int32_t outputBuses = plugin->GetOutputBusCount();
        inputData.assign(size_t(std::max(inputBuses, 1) * stride), std::vector<float>(size_t(capacity)));
        outputData.assign(size_t(std::max(outputBuses, 1) * stride), std::vector<float>(size_t(capacity)));
        inputPointers.assign(inputData.size(), nullptr);
        outputPointers.assign(outputData.size(), nullptr);
    }

    // The host's input of a bus channel for the next block (capacity samples).
    float* Input(int32_t channel, int32_t bus = 0) { return inputData[size_t(bus * plugin->GetBusStride() + channel)].data(); }
    const float* Output(int32_t channel, int32_t bus = 0) const
    {
        return outputData[size_t(bus * plugin->GetBusStride() + channel)].data();
    }

    // A host change and a MIDI message at a sample offset of the next block (audio thread).
    void Automate(int32_t offset, int32_t index, double value) { plugin->SetParameterFromHost(offset, index, value); }
    void SendMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t message[4] = {status, data1, data2, 0};
        plugin->ScheduleMIDIEvent(offset, message);
    }

    // One block on the calling thread: the pointer arrays rebuilt (the host channels present,
    // the rest null) and the transport handed over.
    void RunBlockHere(int32_t n)
    {
        const int32_t stride = plugin->GetBusStride();
        for (size_t slot = 0; slot < inputPointers.size(); ++slot)
            inputPointers[slot] = int32_t(slot) % stride < channels ? inputData[slot].data() : nullptr;
        for (size_t slot = 0; slot < outputPointers.size(); ++slot)
            outputPointers[slot] = int32_t(slot) % stride < channels ? outputData[slot].data() : nullptr;
        host.transport = transport;
        host.ProcessAudio(inputPointers.data(), outputPointers.data(), n);
        if (advanceTransport && transport.samplePosition >= 0)
            transport.samplePosition += n;
    }

    // Runs the blocks on an audio thread of the driver's own; the checker counts from block
    // warmUp on. before runs ahead of each block on the audio thread, after on it after each
    // block (both must not allocate).
    void RunBlocks(const std::vector<int32_t>& sizes, int32_t warmUp = 2, const BeforeBlock& before = nullptr,
                   const BeforeBlock& after = nullptr)
    {
        int32_t largest = 0;
        for (int32_t n : sizes)
            largest = std::max(largest, n);
        if (largest > capacity)
            Allocate(largest);
        realtimeClean = true;
        realtimeReport.clear();
        std::thread audio([&] {
            YRealtimeChecker* checker = nullptr;
            alignas(YRealtimeChecker) unsigned char room[sizeof(YRealtimeChecker)];
            for (size_t block = 0; block < sizes.size(); ++block)
            {
                if (int32_t(block) == warmUp)
                    checker = new (room) YRealtimeChecker();
                if (before)
                    before(int32_t(block), *this);
                RunBlockHere(sizes[block]);
                if (after)
                    after(int32_t(block), *this);
            }
            if (checker != nullptr)
            {
                realtimeClean = checker->IsClean();
                if (!realtimeClean)
                    realtimeReport = checker->Describe();
                checker->~YRealtimeChecker();
            }
        });
        audio.join();
    }

    // One GUI tick after the fake clock moved on.
    void Tick(int64_t milliseconds = YAudioPluginInterface::kTimerMilliseconds)
    {
        clock.Advance(milliseconds);
        corvale::RunGuiTick();
    }

    FakeClock clock; // first: the host's timers run on it
    RecordingHost host;
    YAudioPlugin* plugin = nullptr;
    YTransportInfo transport;
    bool advanceTransport = false;
    int32_t channels = 2;
    int32_t maxBlock = 0;
    int32_t capacity = 0;
    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> outputData;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    bool realtimeClean = true;
    std::string realtimeReport;
};

} // namespace corvale::test
