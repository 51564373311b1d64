// Hands fuzzed MIDI from the host to an instance that takes MIDI, through the adapters' entries:
// the first byte picks the VST2 event path (processEvents, then processReplacing) or the VST3 one
// (the input event list of process); every 12 bytes after it make one event of any type, size,
// offset and bus (VST2 records of every type and byte size, each in memory of exactly its own
// size; VST3 data events whose bytes are exactly their size). Whatever the events hold, nothing
// crashes or reads outside them, every host parameter stays inside 0..1 and the block's output is
// finite.

#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "platform/MessageBox.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "plugin/configuration/YPluginOptions.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace corvale;

namespace
{

namespace vst2 = platform::vst2;
namespace vst3 = platform::vst3;

using fuzz::Check;

constexpr int32_t kBlock = 256;
constexpr size_t kEventBytes = 12;

YAudioPlugin* CreateMidiPlugin(const YPluginCreateInfo& record)
{
    auto* plugin = new fuzz::StatePlugin(record);
    plugin->options.pluginFlags |= YPluginOptions::kTakesMIDIInput;
    return plugin;
}

intptr_t MidiHostCallback(vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::kHostVersion ? 2400 : 0;
}

// One instance of each format for the whole run.
struct Instances
{
    Instances()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        SetProductPluginFactory(&CreateMidiPlugin);
        effect = CreateVST2Effect(&MidiHostCallback, "Fuzz Verb", "Reverb", vst2::FourCharCode('F', 'z', 'M', 'd'));
        Check(effect != nullptr);
        effect->dispatcher(effect, vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher(effect, vst2::kEffSetBlockSize, 0, kBlock, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 1, nullptr, 0.0f);
        vst3Instance = std::make_unique<bench::Vst3Instance>(
            YVST3DispatchCreateInstance(nullptr, "Fuzz Verb", "Reverb"), kBlock, 48000.0);
        Check(vst3Instance->initialized == vst3::kResultOk);
        for (int32_t c = 0; c < 2; ++c)
        {
            input[c].assign(kBlock, 0.25f);
            output[c].assign(kBlock, 0.0f);
        }
    }

    // Closing and releasing join the host message thread before the process's statics go.
    ~Instances()
    {
        vst3Instance.reset();
        effect->dispatcher(effect, vst2::kEffClose, 0, 0, nullptr, 0.0f);
    }

    void CheckOutput()
    {
        for (int32_t c = 0; c < 2; ++c)
            for (const float sample : output[c])
                Check(std::isfinite(sample));
    }

    vst2::Effect* effect = nullptr;
    std::unique_ptr<bench::Vst3Instance> vst3Instance;
    std::vector<float> input[2];
    std::vector<float> output[2];
};

Instances& GetInstances()
{
    static Instances instances;
    return instances;
}

int32_t ReadInt32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return int32_t(value);
}

void RunVst2(Instances& instances, const uint8_t* data, size_t count)
{
    // Each record in a block of its own, exactly as large as the fields of its type the host
    // fills: a MIDI record is the whole MIDI event, any other type only its declared bytes.
    std::vector<std::unique_ptr<uint8_t[]>> records;
    std::vector<vst2::Event*> pointers;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + i * kEventBytes;
        const int32_t type = (e[0] & 3) == 0 ? vst2::kEventSysEx : (e[0] & 3) == 3 ? int32_t(e[0] >> 2) : vst2::kEventMidi;
        const int32_t byteSize = int32_t(int16_t(e[9] | e[10] << 8));
        const size_t room = type == vst2::kEventMidi ? sizeof(vst2::MidiEvent) : sizeof(int32_t) * 2 + size_t(e[11] % 32);
        records.push_back(std::make_unique<uint8_t[]>(room));
        uint8_t* record = records.back().get();
        std::memset(record, 0, room);
        std::memcpy(record, &type, sizeof type);
        std::memcpy(record + sizeof(int32_t), &byteSize, sizeof byteSize);
        if (type == vst2::kEventMidi)
        {
            auto* midi = reinterpret_cast<vst2::MidiEvent*>(record);
            midi->deltaFrames = ReadInt32(e + 1);
            std::memcpy(midi->midiData, e + 5, 4);
        }
        pointers.push_back(reinterpret_cast<vst2::Event*>(record));
    }
    // The block: count, reserved word, then the pointers.
    std::vector<uint8_t> block(offsetof(vst2::Events, events) + sizeof(void*) * std::max<size_t>(pointers.size(), 1));
    const int32_t numEvents = int32_t(pointers.size());
    std::memcpy(block.data(), &numEvents, sizeof numEvents);
    if (!pointers.empty())
        std::memcpy(block.data() + offsetof(vst2::Events, events), pointers.data(), sizeof(void*) * pointers.size());
    vst2::Effect* effect = instances.effect;
    effect->dispatcher(effect, vst2::kEffProcessEvents, 0, 0, block.data(), 0.0f);
    float* inputs[2] = {instances.input[0].data(), instances.input[1].data()};
    float* outputs[2] = {instances.output[0].data(), instances.output[1].data()};
    effect->processReplacing(effect, inputs, outputs, kBlock);
    for (int32_t index = 0; index < effect->numParams; ++index)
    {
        const float value = effect->getParameter(effect, index);
        Check(value >= 0.0f && value <= 1.0f);
    }
}

// The host's input list over events made from the fuzzed bytes.
class FuzzEventList final : public bench::StackObject<vst3::IEventList>
{
public:
    int32_t getEventCount() override { return int32_t(events.size()); }
    vst3::tresult getEvent(int32_t index, vst3::Event& event) override
    {
        if (index < 0 || size_t(index) >= events.size())
            return vst3::kInvalidArgument;
        event = events[size_t(index)];
        return vst3::kResultOk;
    }
    vst3::tresult addEvent(vst3::Event&) override { return vst3::kResultFalse; }

    std::vector<vst3::Event> events;
    std::vector<std::unique_ptr<uint8_t[]>> payloads;
};

void RunVst3(Instances& instances, const uint8_t* data, size_t count)
{
    FuzzEventList list;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + i * kEventBytes;
        vst3::Event event{};
        event.busIndex = int32_t(e[11] >> 4) - 1;
        event.sampleOffset = ReadInt32(e + 1);
        event.type = uint16_t(e[0] % 8);
        event.flags = uint16_t(e[11] & 15);
        const float level = float(e[7]) / 127.0f;
        switch (event.type)
        {
        case vst3::kNoteOnEvent:
            event.noteOn = {int16_t(int8_t(e[5])), int16_t(int8_t(e[6])), 0.0f, level, 0, -1};
            break;
        case vst3::kNoteOffEvent:
            event.noteOff.channel = int16_t(int8_t(e[5]));
            event.noteOff.pitch = int16_t(int8_t(e[6]));
            event.noteOff.velocity = level;
            break;
        case vst3::kDataEvent:
        {
            // The bytes are exactly as many as the event says.
            const uint32_t size = e[10] % 8;
            list.payloads.push_back(std::make_unique<uint8_t[]>(std::max<uint32_t>(size, 1)));
            uint8_t* bytes = list.payloads.back().get();
            for (uint32_t b = 0; b < size; ++b)
                bytes[b] = e[5 + b % 5];
            event.data.size = size;
            event.data.type = e[9];
            event.data.bytes = size > 0 ? bytes : nullptr;
            break;
        }
        case vst3::kPolyPressureEvent:
            event.polyPressure.channel = int16_t(int8_t(e[5]));
            event.polyPressure.pitch = int16_t(int8_t(e[6]));
            event.polyPressure.pressure = level;
            break;
        default:
            break;
        }
        list.events.push_back(event);
    }
    bench::Vst3StereoBlock block(instances.input[0].data(), instances.input[1].data(), instances.output[0].data(),
                                 instances.output[1].data(), kBlock, 48000.0);
    block.data.inputEvents = &list;
    Check(instances.vst3Instance->processor->process(block.data) == vst3::kResultOk);
}

// Seeds: a note on and off, a controller and a pitch bend at offsets inside and outside the
// block, for each format.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    GetInstances();
    for (uint8_t format = 0; format < 2; ++format)
    {
        // Room for every event first: growing a one-byte vector by a range insert is misread by
        // GCC 12 at -O3 as a write past its end (-Wstringop-overflow).
        std::vector<uint8_t> seed;
        seed.reserve(1 + 8 * kEventBytes);
        seed.push_back(format);
        const auto add = [&](uint8_t kind, int32_t offset, uint8_t a, uint8_t b, uint8_t c) {
            uint8_t e[kEventBytes] = {kind};
            std::memcpy(e + 1, &offset, sizeof offset);
            e[5] = a;
            e[6] = b;
            e[7] = c;
            e[9] = 24;
            e[10] = 3;
            e[11] = 0x10;
            seed.insert(seed.end(), e, e + kEventBytes);
        };
        if (format == 0)
        {
            add(1, 0, 0x90, 60, 100);
            add(1, 128, 0x80, 60, 0);
            add(1, 300, 0xB0, 7, 64);
            add(1, -5, 0xE0, 0, 64);
            add(0, 10, 0xF0, 1, 2);
        }
        else
        {
            add(vst3::kNoteOnEvent, 0, 0, 60, 100);
            add(vst3::kNoteOffEvent, 128, 0, 60, 0);
            add(vst3::kDataEvent, 300, 0xB0, 7, 64);
            add(vst3::kPolyPressureEvent, -5, 0, 60, 30);
        }
        writer.Add(seed.data(), seed.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    Instances& instances = GetInstances();
    const size_t count = (size - 1) / kEventBytes;
    if ((data[0] & 1) == 0)
        RunVst2(instances, data + 1, count);
    else
        RunVst3(instances, data + 1, count);
    instances.CheckOutput();
    return 0;
}
