#pragma once

#include "HostsTestSupport.h"
#include "LoaderTestSupport.h"

#include "platform/SharedLibrary.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "platform/vst3/Vst3Text.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/midi/YMIDIEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The host side of the VST3 tests: the objects a host passes to a plug-in (streams, parameter
// changes, event lists, the component handler, the host application and the channel context),
// written only against the interfaces. They live on the test's stack, so their counts do nothing.
namespace corvale::test::vst3host
{

namespace vst3 = platform::vst3;

template <typename Interface>
class HostObject : public Interface
{
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        (void)iid;
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

// A byte stream over a vector; each read gives at most readLimit bytes.
class MemoryStream final : public HostObject<vst3::IBStream>
{
public:
    vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
    {
        const size_t left = bytes.size() - position;
        const size_t count = std::min<size_t>({left, static_cast<size_t>(std::max(numBytes, 0)), readLimit});
        if (count > 0)
            std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32_t>(count);
        return count > 0 ? vst3::kResultOk : vst3::kResultFalse;
    }
    vst3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override
    {
        const auto* data = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), data, data + std::max(numBytes, 0));
        ++writeCalls;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return vst3::kResultOk;
    }
    vst3::tresult seek(int64_t pos, int32_t mode, int64_t* result) override
    {
        const int64_t base = mode == vst3::kIBSeekCur ? int64_t(position) : mode == vst3::kIBSeekEnd ? int64_t(bytes.size()) : 0;
        position = static_cast<size_t>(std::clamp<int64_t>(base + pos, 0, int64_t(bytes.size())));
        if (result != nullptr)
            *result = int64_t(position);
        return vst3::kResultOk;
    }
    vst3::tresult tell(int64_t* pos) override
    {
        if (pos != nullptr)
            *pos = int64_t(position);
        return vst3::kResultOk;
    }

    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t readLimit = ~size_t(0);
    int32_t writeCalls = 0;
};

// A stream that never runs dry: every read fills the buffer with 'x'.
class EndlessStream final : public HostObject<vst3::IBStream>
{
public:
    vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
    {
        std::memset(buffer, 'x', static_cast<size_t>(std::max(numBytes, 0)));
        bytesGiven += std::max(numBytes, 0);
        *numBytesRead = numBytes;
        return vst3::kResultOk;
    }
    vst3::tresult write(void*, int32_t, int32_t*) override { return vst3::kResultFalse; }
    vst3::tresult seek(int64_t, int32_t, int64_t*) override { return vst3::kResultFalse; }
    vst3::tresult tell(int64_t*) override { return vst3::kResultFalse; }

    int64_t bytesGiven = 0;
};

class ParameterQueue final : public HostObject<vst3::IParamValueQueue>
{
public:
    explicit ParameterQueue(vst3::ParamID id) : id(id) {}
    vst3::ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return vst3::kResultFalse;
        sampleOffset = points[size_t(index)].first;
        value = points[size_t(index)].second;
        return vst3::kResultOk;
    }
    vst3::tresult addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override
    {
        index = getPointCount();
        points.emplace_back(sampleOffset, value);
        return vst3::kResultOk;
    }

    vst3::ParamID id;
    std::vector<std::pair<int32_t, double>> points;
};

// Parameter changes with room reserved up front, so that filling them between blocks of a
// realtime check allocates nothing.
class ParameterChanges final : public HostObject<vst3::IParameterChanges>
{
public:
    ParameterChanges() { queues.reserve(16); }
    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    vst3::IParamValueQueue* getParameterData(int32_t index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[size_t(index)] : nullptr;
    }
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override
    {
        index = getParameterCount();
        queues.emplace_back(id);
        return &queues.back();
    }
    void Add(vst3::ParamID id, int32_t offset, double value)
    {
        for (ParameterQueue& queue : queues)
        {
            if (queue.id == id)
            {
                queue.points.emplace_back(offset, value);
                return;
            }
        }
        queues.emplace_back(id);
        queues.back().points.reserve(8);
        queues.back().points.emplace_back(offset, value);
    }

    std::vector<ParameterQueue> queues;
};

class EventList final : public HostObject<vst3::IEventList>
{
public:
    EventList() { events.reserve(64); }
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    vst3::tresult getEvent(int32_t index, vst3::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return vst3::kResultFalse;
        e = events[size_t(index)];
        return vst3::kResultOk;
    }
    vst3::tresult addEvent(vst3::Event& e) override
    {
        events.push_back(e);
        return vst3::kResultOk;
    }

    std::vector<vst3::Event> events;
};

class ComponentHandler final : public HostObject<vst3::IComponentHandler>
{
public:
    vst3::tresult beginEdit(vst3::ParamID id) override
    {
        calls.push_back("begin " + std::to_string(id));
        return vst3::kResultOk;
    }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override
    {
        calls.push_back("perform " + std::to_string(id));
        performed.emplace_back(id, value);
        if (onPerform)
            onPerform(id, value);
        return vst3::kResultOk;
    }
    vst3::tresult endEdit(vst3::ParamID id) override
    {
        calls.push_back("end " + std::to_string(id));
        return vst3::kResultOk;
    }
    vst3::tresult restartComponent(int32_t flags) override
    {
        restarts.push_back(flags);
        if (onRestart)
            onRestart(flags);
        return vst3::kResultOk;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<vst3::ParamID, double>> performed;
    std::vector<int32_t> restarts;
    std::function<void(vst3::ParamID, double)> onPerform;
    // Runs inside restartComponent (after it was recorded).
    std::function<void(int32_t)> onRestart;
};

// The host's run loop: it keeps what the view registered; Pump calls both handlers once.
class RunLoop final : public HostObject<vst3::IRunLoop>
{
public:
    vst3::tresult registerEventHandler(vst3::IEventHandler* newHandler, vst3::FileDescriptor fd) override
    {
        handler = newHandler;
        descriptor = fd;
        return vst3::kResultOk;
    }
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* oldHandler) override
    {
        if (oldHandler == handler)
            handler = nullptr;
        return vst3::kResultOk;
    }
    vst3::tresult registerTimer(vst3::ITimerHandler* newTimer, vst3::TimerInterval milliseconds) override
    {
        timer = newTimer;
        interval = milliseconds;
        return vst3::kResultOk;
    }
    vst3::tresult unregisterTimer(vst3::ITimerHandler* oldTimer) override
    {
        if (oldTimer == timer)
            timer = nullptr;
        return vst3::kResultOk;
    }
    void Pump()
    {
        if (handler != nullptr)
            handler->onFDIsSet(descriptor);
        if (timer != nullptr)
            timer->onTimer();
    }

    vst3::IEventHandler* handler = nullptr;
    vst3::ITimerHandler* timer = nullptr;
    vst3::FileDescriptor descriptor = -1;
    vst3::TimerInterval interval = 0;
};

// The plug frame: it records resize requests and offers its run loop (when it has one).
class PlugFrame final : public HostObject<vst3::IPlugFrame>
{
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        if (runLoop != nullptr && vst3::IsSameId(iid, vst3::kIRunLoopIid))
        {
            *obj = static_cast<vst3::IRunLoop*>(runLoop);
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override
    {
        resized.push_back({view, *newSize});
        return vst3::kResultOk;
    }

    RunLoop* runLoop = nullptr;
    std::vector<std::pair<vst3::IPlugView*, vst3::ViewRect>> resized;
};

class HostApplication final : public HostObject<vst3::IHostApplication>
{
public:
    explicit HostApplication(std::u16string name) : name(std::move(name)) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        if (vst3::IsSameId(iid, vst3::kIHostApplicationIid) || vst3::IsSameId(iid, vst3::kFUnknownIid))
        {
            *obj = static_cast<vst3::IHostApplication*>(this);
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::tresult getName(vst3::String128 text) override
    {
        vst3::CopyToString(name, text);
        return vst3::kResultOk;
    }
    vst3::tresult createInstance(vst3::TUID, vst3::TUID, void** obj) override
    {
        *obj = nullptr;
        return vst3::kNotImplemented;
    }

    std::u16string name;
};

// The channel context a host passes: a track name and colour.
class ChannelContext final : public HostObject<vst3::IAttributeList>
{
public:
    vst3::tresult setInt(vst3::AttrID, int64_t) override { return vst3::kResultFalse; }
    vst3::tresult getInt(vst3::AttrID id, int64_t& value) override
    {
        if (std::strcmp(id, vst3::kChannelColorKey) != 0 || !hasColour)
            return vst3::kResultFalse;
        value = colour;
        return vst3::kResultOk;
    }
    vst3::tresult setFloat(vst3::AttrID, double) override { return vst3::kResultFalse; }
    vst3::tresult getFloat(vst3::AttrID, double&) override { return vst3::kResultFalse; }
    vst3::tresult setString(vst3::AttrID, const vst3::TChar*) override { return vst3::kResultFalse; }
    vst3::tresult getString(vst3::AttrID id, vst3::TChar* string, uint32_t sizeInBytes) override
    {
        if (std::strcmp(id, vst3::kChannelNameKey) != 0)
            return vst3::kResultFalse;
        vst3::CopyToString(name, string, sizeInBytes / sizeof(vst3::TChar));
        return vst3::kResultOk;
    }
    vst3::tresult setBinary(vst3::AttrID, const void*, uint32_t) override { return vst3::kResultFalse; }
    vst3::tresult getBinary(vst3::AttrID, const void*&, uint32_t&) override { return vst3::kResultFalse; }

    std::u16string name;
    int64_t colour = 0;
    bool hasColour = true;
};

// The module's exports as a host calls them.
using ModuleEntryProc = bool (*)(void*);
using ModuleCallProc = bool (*)();
using GetFactoryProc = vst3::IPluginFactory* (*)();

// The module opened as a host opens it, with its entries.
class Vst3LoadedModule
{
public:
    explicit Vst3LoadedModule(const char* path)
    {
        library = platform::LoadSharedLibrary(path, &error);
        entry = reinterpret_cast<ModuleEntryProc>(platform::FindSharedLibrarySymbol(library, "ModuleEntry"));
        exit = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryProc>(platform::FindSharedLibrarySymbol(library, "GetPluginFactory"));
        initDll = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "InitDll"));
        exitDll = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "ExitDll"));
    }
    ~Vst3LoadedModule() { platform::UnloadSharedLibrary(library); }
    Vst3LoadedModule(const Vst3LoadedModule&) = delete;
    Vst3LoadedModule& operator=(const Vst3LoadedModule&) = delete;

    platform::SharedLibrary* library = nullptr;
    ModuleEntryProc entry = nullptr;
    ModuleCallProc exit = nullptr;
    GetFactoryProc getFactory = nullptr;
    ModuleCallProc initDll = nullptr;
    ModuleCallProc exitDll = nullptr;
    std::string error;
};


// A VST3 host as small as a test needs: one instance of the module's class created through the
// factory, set up for stereo and driven only through its interfaces.
class Vst3ModuleHost
{
public:
    static constexpr int32_t kRoom = 4096;

    Vst3ModuleHost()
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c].assign(size_t(kRoom), 0.0f);
            out[c].assign(size_t(kRoom), 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    ~Vst3ModuleHost() { Close(); }
    Vst3ModuleHost(const Vst3ModuleHost&) = delete;
    Vst3ModuleHost& operator=(const Vst3ModuleHost&) = delete;

    bool Open(GetFactoryProc getFactory)
    {
        vst3::IPluginFactory* factory = getFactory();
        if (factory == nullptr)
            return false;
        vst3::PClassInfo record{};
        void* object = nullptr;
        if (factory->getClassInfo(0, &record) == vst3::kResultOk)
            factory->createInstance(record.cid, vst3::kIComponentIid.bytes, &object);
        factory->release();
        if (object == nullptr)
            return false;
        component = static_cast<vst3::IComponent*>(object);
        processor = Query<vst3::IAudioProcessor>(vst3::kIAudioProcessorIid);
        controller = Query<vst3::IEditController>(vst3::kIEditControllerIid);
        return processor != nullptr && controller != nullptr && component->initialize(&application) == vst3::kResultOk
               && controller->setComponentHandler(&handler) == vst3::kResultOk;
    }

    template <typename Interface>
    Interface* Query(const vst3::InterfaceId& id)
    {
        void* found = nullptr;
        if (component->queryInterface(id.bytes, &found) != vst3::kResultOk)
            return nullptr;
        return static_cast<Interface*>(found);
    }

    void Start(double rate, int32_t maxBlock)
    {
        if (active)
        {
            processor->setProcessing(0);
            component->setActive(0);
        }
        vst3::SpeakerArrangement stereo[1] = {vst3::kSpeakerStereo};
        vst3::SpeakerArrangement stereoOut[1] = {vst3::kSpeakerStereo};
        EXPECT_EQ(processor->setBusArrangements(stereo, 1, stereoOut, 1), vst3::kResultOk);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, maxBlock, rate};
        EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
        EXPECT_EQ(component->setActive(1), vst3::kResultOk);
        EXPECT_EQ(processor->setProcessing(1), vst3::kResultOk);
        active = true;
    }

    void Process(int32_t n, vst3::IParameterChanges* changes = nullptr, vst3::IEventList* events = nullptr)
    {
        vst3::AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        vst3::AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;
        vst3::ProcessData data{};
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        data.inputEvents = events;
        data.processContext = &context;
        EXPECT_EQ(processor->process(data), vst3::kResultOk);
        context.projectTimeSamples += n;
    }

    std::vector<uint8_t> GetState()
    {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), vst3::kResultOk);
        return stream.bytes;
    }

    vst3::tresult SetState(const std::vector<uint8_t>& bytes)
    {
        MemoryStream stream;
        stream.bytes = bytes;
        return component->setState(&stream);
    }

    bool OutputIsClean(int32_t n) const { return SamplesAreClean(out, 2, n); }

    void Close()
    {
        if (component == nullptr)
            return;
        if (active)
        {
            processor->setProcessing(0);
            component->setActive(0);
        }
        controller->setComponentHandler(nullptr);
        component->terminate();
        processor->release();
        controller->release();
        EXPECT_EQ(component->release(), 0u);
        component = nullptr;
    }

    HostApplication application{u"Loader Host"};
    ComponentHandler handler;
    vst3::ProcessContext context{};
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    bool active = false;
    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// The test plug-in with MIDI input and output, recording the MIDI it receives (status-like kind,
// channel, number, value) on the audio thread into room reserved up front.
class MidiTestPlugin final : public HostTestPlugin
{
public:
    struct Received
    {
        int32_t kind; // 0x80 note off, 0x90 note on, 0xA0 pressure, 0xB0 controller, 0xE0 bend
        int32_t channel;
        int32_t number;
        double value;
    };

    explicit MidiTestPlugin(const YPluginCreateInfo& record, int32_t inputBuses)
        : HostTestPlugin(record)
    {
        options.pluginFlags |= YPluginOptions::kTakesMIDIInput | YPluginOptions::kEmitsMIDI;
        SetInputBusCount(inputBuses);
        received.reserve(4096);
    }

    bool ProcessNote(YMIDIEvent& event) override
    {
        Record(event.kind == YMIDIEvent::kNoteOn ? 0x90 : 0x80, event.channel, event.note, event.value);
        return HostTestPlugin::ProcessNote(event);
    }
    void ProcessAftertouch(YMIDIEvent& event) override
    {
        Record(0xA0, event.channel, event.note, event.value);
        HostTestPlugin::ProcessAftertouch(event);
    }
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override
    {
        Record(0xE0, channel, 0, value);
        HostTestPlugin::ProcessPitchBend(offset, position, channel, value);
    }
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value) override
    {
        Record(0xB0, channel, number, value);
        return HostTestPlugin::ProcessMIDIController(offset, position, channel, number, value);
    }

    std::vector<Received> received;

private:
    void Record(int32_t kind, int32_t channel, int32_t number, double value)
    {
        if (received.size() < received.capacity())
            received.push_back({kind, channel, number, value});
    }
};

} // namespace corvale::test::vst3host
