#pragma once

#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleType.h"
#include "plugin/configuration/YPluginOptions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <stdexcept>
#include <vector>

namespace corvale::test
{

// The module kinds of the modular host's tests. Each is a plug-in whose processor operation (and
// block operation) works on every channel it processes; the kinds differ in their buses, latency
// and MIDI. All of them record what the host forwarded to them, in storage made up front.
class ModularTestKind : public YAudioPlugin
{
public:
    static constexpr size_t kRecordRoom = 256;

    explicit ModularTestKind(const YPluginCreateInfo& record, const char* kindName)
        : YAudioPlugin(YPluginCreateInfo{record.module, YString(kindName), record.category})
    {
        // Keep "Bypass" and the oversampling parameters out of the tables the tests compare.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
        notes.reserve(kRecordRoom);
        voiceCalls.reserve(kRecordRoom);
    }

    // The processor operation: the subclass's audio operation over the block.
    int32_t ProcessAsProcessor(float** inputs, float** outputs, int32_t n) override
    {
        ++processorCalls;
        ProcessBasicPlugin(inputs, outputs, n);
        return 0;
    }
    // Output bus b = input bus b (silence where there is no input bus).
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        firstInputSeen = inputs != nullptr ? inputs[0] : nullptr;
        const int32_t stride = GetBusStride();
        for (int32_t bus = 0; bus < GetOutputBusCount(); ++bus)
        {
            for (int32_t c = 0; c < GetChannelCount(); ++c)
            {
                float* out = outputs[bus * stride + c];
                if (out == nullptr)
                    continue;
                const float* in = inputs != nullptr && bus < GetInputBusCount() ? inputs[bus * stride + c] : nullptr;
                if (in == nullptr)
                    std::fill(out, out + n, 0.0f);
                else if (in != out)
                    std::memmove(out, in, size_t(n) * sizeof(float));
            }
        }
    }
    int32_t GetProcessingLatency() const override { return latency; }
    int32_t GetSleepTail() const override { return sleepTail; }
    bool MaySleep() const override { return maySleep; }
    void OnSettingsLoaded() override
    {
        ++settingsLoaded;
        YAudioPlugin::OnSettingsLoaded();
    }
    void RefreshEditor() override { ++editorRefreshes; }
    void ProcessUpdate() override
    {
        ++updates;
        if (throwsInUpdate)
            throw std::runtime_error("update failed");
        YAudioPlugin::ProcessUpdate();
    }
    void DeferredSetup() override { ++deferredSetups; }
    void RunDeferredSetup() override
    {
        ++deferredSetupRuns;
        YAudioPlugin::RunDeferredSetup();
    }
    void CancelLatencyCheck() override
    {
        ++latencyCancels;
        YAudioPlugin::CancelLatencyCheck();
    }
    void ResetArpeggiator() override { ++arpeggiatorResets; }
    void BroadcastValue(int32_t value) override { broadcast = value; }
    int32_t SumValues(int32_t first, int32_t second) override { return first + second + sumOffset; }
    void Notify() override { ++notifications; }
    void ForwardValue(int32_t value) override { forwarded = value; }
    bool ProcessNote(YMIDIEvent& event) override
    {
        if (notes.size() < kRecordRoom)
            notes.push_back(event);
        return YAudioPlugin::ProcessNote(event);
    }

    // The voice interface: records each call as (operation, argument); StartVoice answers as told.
    struct VoiceCall
    {
        int32_t operation; // 0 start, 1..4 the voice operations
        intptr_t argument;
    };
    bool StartVoice(const YMIDIEvent& note, YVoiceRecord& voice) override
    {
        (void)voice;
        voiceCalls.push_back({0, note.note});
        return acceptsVoices;
    }
    void VoiceOperation1(intptr_t argument, YVoiceRecord&) override { voiceCalls.push_back({1, argument}); }
    void VoiceOperation2(intptr_t argument, YVoiceRecord&) override { voiceCalls.push_back({2, argument}); }
    void VoiceOperation3(intptr_t argument, YVoiceRecord&) override { voiceCalls.push_back({3, argument}); }
    void VoiceOperation4(intptr_t argument, YVoiceRecord&) override { voiceCalls.push_back({4, argument}); }

    // Takes the plug-in's own locks back after it was attached, so that a test can hold them
    // apart from the host's.
    void UseOwnLocks() noexcept { RestoreOwnResources(); }
    // Fires the change notice a slot listens to.
    void ReportChange() { Notification.ExecuteImmediately({nullptr, this, 0}); }

    int32_t latency = 0;
    int32_t sleepTail = 0;
    bool maySleep = true;
    bool acceptsVoices = true;
    bool throwsInUpdate = false;
    int32_t sumOffset = 0;
    int32_t processorCalls = 0;
    int32_t settingsLoaded = 0;
    int32_t editorRefreshes = 0;
    int32_t updates = 0;
    int32_t deferredSetups = 0;
    int32_t deferredSetupRuns = 0;
    int32_t latencyCancels = 0;
    int32_t arpeggiatorResets = 0;
    int32_t broadcast = 0;
    int32_t notifications = 0;
    int32_t forwarded = 0;
    // The first input channel the last block's audio operation read.
    const float* firstInputSeen = nullptr;
    std::vector<YMIDIEvent> notes;
    std::vector<VoiceCall> voiceCalls;
};

// Passes its input through unchanged.
class PassThroughKind : public ModularTestKind
{
public:
    explicit PassThroughKind(const YPluginCreateInfo& record) : ModularTestKind(record, "PassThrough") {}
};

// Delays its input by a fixed latency (kLatency samples), reported as its processing latency.
class FixedLatencyKind : public ModularTestKind
{
public:
    static constexpr int32_t kLatency = 32;
    static constexpr int32_t kMaxChannels = 8;

    explicit FixedLatencyKind(const YPluginCreateInfo& record) : ModularTestKind(record, "FixedLatency")
    {
        latency = kLatency;
        for (auto& line : lines)
            line.assign(kLatency, 0.0f);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < std::min(GetChannelCount(), kMaxChannels); ++c)
        {
            float* out = outputs[c];
            const float* in = inputs != nullptr ? inputs[c] : nullptr;
            std::vector<float>& line = lines[size_t(c)];
            int32_t& position = positions[size_t(c)];
            for (int32_t i = 0; i < n; ++i)
            {
                const float x = in != nullptr ? in[i] : 0.0f;
                const float delayed = line[size_t(position)];
                line[size_t(position)] = x;
                position = (position + 1) % kLatency;
                if (out != nullptr)
                    out[i] = delayed;
            }
        }
    }

private:
    std::vector<float> lines[kMaxChannels];
    int32_t positions[kMaxChannels] = {};
};

// Main input plus side-chain: output = input bus 0 + input bus 1.
class TwoInputKind : public ModularTestKind
{
public:
    explicit TwoInputKind(const YPluginCreateInfo& record) : ModularTestKind(record, "TwoInputs")
    {
        SetInputBusCount(2);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        SumInputs(inputs, outputs, n, GetInputBusCount());
    }

protected:
    void SumInputs(float** inputs, float** outputs, int32_t n, int32_t buses)
    {
        const int32_t stride = GetBusStride();
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            float* out = outputs[c];
            if (out == nullptr)
                continue;
            for (int32_t i = 0; i < n; ++i)
            {
                float value = 0.0f;
                for (int32_t bus = 0; inputs != nullptr && bus < buses; ++bus)
                {
                    if (const float* in = inputs[bus * stride + c])
                        value += in[i];
                }
                out[i] = value;
            }
        }
    }
};

// No input: writes a constant level (kLevel) to its output.
class NoInputKind : public ModularTestKind
{
public:
    static constexpr float kLevel = 0.25f;

    explicit NoInputKind(const YPluginCreateInfo& record) : ModularTestKind(record, "NoInputs")
    {
        SetInputBusCount(0);
    }
    void ProcessBasicPlugin(float**, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            if (float* out = outputs[c])
                std::fill(out, out + n, kLevel);
        }
    }
};

// A variable number of inputs (the processor stores its count): output = the sum of all input buses.
class VariableInputKind : public TwoInputKind
{
public:
    explicit VariableInputKind(const YPluginCreateInfo& record) : TwoInputKind(record) {}
};

// Passes audio through and records the notes it receives (ModularTestKind::notes).
class MIDIRecorderKind : public ModularTestKind
{
public:
    explicit MIDIRecorderKind(const YPluginCreateInfo& record) : ModularTestKind(record, "MIDIRecorder") {}
};

template <typename Kind>
YAudioPlugin* CreateTestKind(const YPluginCreateInfo& record)
{
    return new Kind(record);
}

// Ids of the test kinds.
inline constexpr const char* kPassThroughId = "TestPass";
inline constexpr const char* kFixedLatencyId = "TestLatency";
inline constexpr const char* kTwoInputsId = "TestTwo";
inline constexpr const char* kNoInputsId = "TestNone";
inline constexpr const char* kVariableInputsId = "TestVariable";
inline constexpr const char* kMIDIRecorderId = "TestMIDI";

// Fills the process-wide factory table for the test kinds (as the product's start-up does for its
// processors). Repeating it changes nothing.
inline void RegisterTestModuleFactories()
{
    SetModuleFactory(YString(kPassThroughId), &CreateTestKind<PassThroughKind>);
    SetModuleFactory(YString(kFixedLatencyId), &CreateTestKind<FixedLatencyKind>);
    SetModuleFactory(YString(kTwoInputsId), &CreateTestKind<TwoInputKind>);
    SetModuleFactory(YString(kNoInputsId), &CreateTestKind<NoInputKind>);
    SetModuleFactory(YString(kVariableInputsId), &CreateTestKind<VariableInputKind>);
    SetModuleFactory(YString(kMIDIRecorderId), &CreateTestKind<MIDIRecorderKind>);
}

// What the test hosts share: the test kinds registered after the host's own, the meters switch on
// (as a product sets it), and plain slots of a kind appended on request.
template <typename Host>
class TestHostOf : public Host
{
public:
    template <typename... Arguments>
    explicit TestHostOf(Arguments&&... arguments) : Host(std::forward<Arguments>(arguments)...)
    {
        RegisterTestModuleFactories();
        this->options.editorFlags[0] &= uint8_t(~0x10);
        this->options.editorFlags[2] &= uint8_t(~0x01);
        this->options.midiControllerCount = 0;
        // No multiparameters unless a test asks for them: their Values would head every table.
        this->options.multiParameterCount = 0;
        this->fxOptions |= YAudioPluginWithFX::kMetersEnabled;
        this->AddModuleType(new YModuleType(YString(kPassThroughId), YString("Pass-through"), YString(), YString("Test"),
                                            nullptr, 1, 1, false, true));
        this->AddModuleType(new YModuleType(YString(kFixedLatencyId), YString("Fixed latency"), YString(),
                                            YString("Test"), nullptr, 1, 1, false, true));
        this->AddModuleType(new YModuleType(YString(kTwoInputsId), YString("Two inputs"), YString(), YString("Test"),
                                            nullptr, 2, 1, false, true));
        this->AddModuleType(new YModuleType(YString(kNoInputsId), YString("No inputs"), YString(), YString("Test"),
                                            nullptr, 0, 1, false, true));
        this->AddModuleType(new YModuleType(YString(kVariableInputsId), YString("Variable inputs"), YString(),
                                            YString("Test"), nullptr, -1, 1, false, true));
        this->AddModuleType(new YModuleType(YString(kMIDIRecorderId), YString("MIDI recorder"), YString(),
                                            YString("Test"), nullptr, 1, 1, true, true));
    }

    // Appends a slot of the kind (found by any of its texts) with the kind's next instance id.
    YSubPluginSlot& AddTestSlot(const char* kind)
    {
        const YModuleType* type = this->FindModuleType(YString(kind));
        auto* slot = new YSubPluginSlot();
        try
        {
            slot->Initialize(*this, *type, this->MakeUniqueId(type->caption), true);
        }
        catch (...)
        {
            delete slot;
            throw;
        }
        return *slot;
    }
    // The test kind of a slot.
    ModularTestKind& KindOf(int32_t slot) const
    {
        return static_cast<ModularTestKind&>(*this->GetSlot(slot)->GetPlugin());
    }

    using YAudioPlugin::maxBlockSize;
};

// The processor host layer with the test kinds: its slots are enumerated as they are listed.
class TestProcessorHost : public TestHostOf<YAudioPluginProcessorHost>
{
public:
    explicit TestProcessorHost(const char* productName = "TestHost")
        : TestHostOf(YPluginCreateInfo{nullptr, YString(productName), YString::Literal("Reverb")})
    {
    }
};

// The test product: a modular plug-in built on the registering constructor (the thirteen kinds,
// whose factories the tests do not provide) with the test kinds registered after them.
class TestModularProduct : public TestHostOf<YAudioPluginModular>
{
public:
    explicit TestModularProduct(const char* productName = "TestModular")
        : TestHostOf(YPluginCreateInfo{nullptr, YString(productName), YString::Literal("Reverb")},
                     YAudioPluginModular::YRegisterModuleTypes{})
    {
    }
};

} // namespace corvale::test
