// The VST3 adapter's audio path: the process call with its parameter points, events, transport
// and channel buffers, and the calls that go the other way: edit gestures, automation values, the
// bypass automation and the plug-in's MIDI output.

#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "platform/BlockCode.h"
#include "platform/Sync.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace vst3 = platform::vst3;
using tresult = vst3::tresult;
using ParamID = vst3::ParamID;
using ParamValue = vst3::ParamValue;

namespace
{

// The nearest integer, halves to even, limited to lowest..highest (NaN gives lowest).
int32_t NearestWithin(double value, int32_t lowest, int32_t highest)
{
    // Written as a negated comparison because each comparison with NaN is false. A plain "value <
    // lowest" would let NaN through to the integer conversion, which is undefined for it.
    if (!(value >= lowest))
        return lowest;
    if (value >= highest)
        return highest;
    return static_cast<int32_t>(std::nearbyint(value));
}

// Maps 0..1 to 0..127 with limits: 0.5 gives 63.5 and rounds to the even 64, while 1.2 is held at
// 127.
uint8_t ToMidiValue(double normalized)
{
    return static_cast<uint8_t>(NearestWithin(normalized * 127.0, 0, 127));
}

// Holds a critical section only when it is free.
class YTriedSection
{
public:
    // The first argument of Lock says whether to wait; false makes this a single try. The owner
    // must ask IsHeld before it touches what the section protects.
    explicit YTriedSection(YCriticalSection& section) : section(section), held(section.Lock(false, true, false)) {}
    ~YTriedSection()
    {
        if (held)
            section.Unlock(true);
    }
    YTriedSection(const YTriedSection&) = delete;
    YTriedSection& operator=(const YTriedSection&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    YCriticalSection& section;
    bool held;
};

} // namespace

// PerformEdit claims an index for as long as it is sending a value; ApplyParameterPoint asks here
// and drops the host's points for that index meanwhile.
bool YAudioPluginVST3Adapter::IsEcho(int32_t index) const noexcept
{
    return echoes.Contains(index);
}

// Handles one block in a fixed order: parameter points, transport, events, audio, then the MIDI
// output the plug-in made. A failure ends the work on this block, yet the host still gets an OK.
CORVALE_BLOCK_CODE tresult YAudioPluginVST3Adapter::process(vst3::ProcessData& data)
{
    if (data.numSamples < 0)
        return vst3::kResultOk;
    // GenerateMIDIEvent compares its own thread with this one to decide whether it may wait for
    // the queue. It is stored on each call, so a host that changes its processing thread is
    // followed.
    processThread.store(platform::GetCurrentThreadId(), std::memory_order_relaxed);
    GuardedCall("YAudioPluginVST3Adapter::process", [&]() CORVALE_BLOCK_CODE {
        const int32_t n = data.numSamples;
        // Must come before the return for zero samples, or changes sent while the transport stands
        // would be lost.
        if (data.inputParameterChanges != nullptr)
            ReadParameterChanges(*data.inputParameterChanges, n);
        {
            // The controller's values have reached the plug-in through the parameter changes; a
            // busy list is emptied by a later block.
            YTriedSection hold(pendingLock);
            if (hold.IsHeld())
                pendingValues.clear();
        }
        // A call without samples only flushes the host's parameter changes (hosts send them so
        // while the transport stands); the changes are applied above, the audio waits.
        if (n == 0)
            return;
        FillTransport(data.processContext);
        if (data.inputEvents != nullptr)
            ReadEvents(*data.inputEvents);
        // Events have been scheduled by now; only the audio, and the hand-over of output events
        // after it, are left out when the host passes no buses.
        if (data.numInputs <= 0 && data.numOutputs <= 0)
            return;
        if (audio == nullptr)
            return;

        // Both pointer arrays are laid out bus by bus, with stride slots for each. With a stride
        // of 2, channel 1 of bus 1 is slot 2 * 1 + 1 = 3.
        const int32_t stride = audio->GetBusStride();
        const int32_t inputBuses = audio->GetInputBusCount();
        const int32_t outputBuses = audio->GetOutputBusCount();
        // The limit at 0 comes before the conversion: a negative product would otherwise turn into
        // a huge unsigned count.
        const size_t inputSlots = static_cast<size_t>(std::max(stride * inputBuses, 0));
        const size_t outputSlots = static_cast<size_t>(std::max(stride * outputBuses, 0));
        // The arrays are sized at set-up; a plug-in whose buses outgrew them plays nothing.
        if (inputSlots > inputPointers.size() || outputSlots > outputPointers.size() || outputSlots == 0)
            return;
        // Buses or channels the host leaves out must read as null. Without the clearing their
        // slots would keep pointers from an earlier block, whose buffers may be gone.
        std::fill(inputPointers.begin(), inputPointers.begin() + inputSlots, nullptr);
        std::fill(outputPointers.begin(), outputPointers.begin() + outputSlots, nullptr);
        for (int32_t b = 0; b < inputBuses && b < data.numInputs && data.inputs != nullptr; ++b)
        {
            const vst3::AudioBusBuffers& bus = data.inputs[b];
            if (bus.channelBuffers32 == nullptr)
                continue;
            // Channels beyond the stride are ignored, since they would spill into the next bus's
            // slots. A bus with fewer channels leaves its remaining slots null.
            const int32_t channels = std::min(bus.numChannels, stride);
            for (int32_t c = 0; c < channels; ++c)
                inputPointers[static_cast<size_t>(stride * b + c)] = bus.channelBuffers32[c];
        }
        for (int32_t b = 0; b < outputBuses && b < data.numOutputs && data.outputs != nullptr; ++b)
        {
            const vst3::AudioBusBuffers& bus = data.outputs[b];
            if (bus.channelBuffers32 == nullptr)
                continue;
            const int32_t channels = std::min(bus.numChannels, stride);
            for (int32_t c = 0; c < channels; ++c)
                outputPointers[static_cast<size_t>(stride * b + c)] = bus.channelBuffers32[c];
        }
        // Without input slots the plug-in gets a null array. The output array always has at least
        // one slot here, because an empty one returned above.
        ProcessAudio(inputSlots > 0 ? inputPointers.data() : nullptr, outputPointers.data(), n);

        // Comes after the audio so that events made during this block can leave with it.
        if (data.outputEvents != nullptr)
            HandOverOutputEvents(*data.outputEvents);
    });
    return vst3::kResultOk;
}

// Walks each queue point by point and skips null queues and unreadable points. In a block of 512
// samples a point at 511 is moved to 512, while one at 510 keeps its place.
void YAudioPluginVST3Adapter::ReadParameterChanges(vst3::IParameterChanges& changes, int32_t sampleCount)
{
    const int32_t queues = changes.getParameterCount();
    for (int32_t q = 0; q < queues; ++q)
    {
        vst3::IParamValueQueue* queue = changes.getParameterData(q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        const int32_t points = queue->getPointCount();
        for (int32_t p = 0; p < points; ++p)
        {
            int32_t offset = 0;
            double value = 0.0;
            if (queue->getPoint(p, offset, value) != vst3::kResultOk)
                continue;
            // A point on the block's last sample is the value the block ends with.
            if (offset == sampleCount - 1)
                offset = sampleCount;
            // The try surrounds a single point, so a YException costs only that point. Other
            // failures travel up to the guarded call in process and end the block.
            try
            {
                ApplyParameterPoint(id, offset, value);
            }
            catch (const YException&)
            {
                // The point is lost; the next one follows.
            }
        }
    }
}

// Sorts a point by its identifier: program change and bypass are tested first, then the MIDI
// controllers from kMidiControllerBase upward, and what remains is a plug-in parameter index. NaN
// is dropped at the start because std::clamp does not remove it.
void YAudioPluginVST3Adapter::ApplyParameterPoint(ParamID id, int32_t offset, double value)
{
    if (audio == nullptr || std::isnan(value))
        return;
    if (id == kProgramChangeId)
    {
        // Splits 0..1 into kProgramCount equal steps. A value of 1.0 comes out as kProgramCount,
        // one past the last program, and the outer clamp brings it back.
        const int32_t program = std::clamp(static_cast<int32_t>(std::floor(std::clamp(value, 0.0, 1.0) * kProgramCount)),
                                           0, kProgramCount - 1);
        audio->GetMIDIProcessor().ProcessProgramChange(0, transport.musicalPosition, 0, program);
        return;
    }
    if (id == kBypassId)
    {
        // Exactly 0.5 counts as off. SendBypassAutomation sends 0.0 or 1.0, well to either side of
        // this limit.
        audio->SetBypass(value > 0.5);
        return;
    }
    if (id >= kMidiControllerBase)
    {
        // Controller identifiers run channel by channel. A k of kMidiControllersPerChannel + 7 is
        // controller 7 on channel index 1; with value 1.0 it becomes the bytes 0xB1, 7, 127.
        const uint32_t k = id - kMidiControllerBase;
        const uint32_t channel = k / kMidiControllersPerChannel;
        const uint32_t controller = k % kMidiControllersPerChannel;
        // Identifiers beyond the sixteenth channel name no controller.
        if (channel >= static_cast<uint32_t>(kMidiChannels))
            return;
        uint8_t message[4] = {0, 0, 0, 1};
        if (controller == 128)
        {
            // Number 128 stands for channel pressure, which has a single data byte, so the third
            // byte stays 0.
            message[0] = static_cast<uint8_t>(0xD0 | channel);
            message[1] = ToMidiValue(value);
        }
        else if (controller == 129)
        {
            // Number 129 is pitch bend, a 14-bit value sent low seven bits first. The middle, 0.5,
            // gives 8191.5, which rounds to the even 8192 and splits into 0 and 64, MIDI's centre
            // position.
            const int32_t bend = NearestWithin(value * 16383.0, 0, 16383);
            message[0] = static_cast<uint8_t>(0xE0 | channel);
            message[1] = static_cast<uint8_t>(bend & 127);
            message[2] = static_cast<uint8_t>((bend >> 7) & 127);
        }
        else
        {
            message[0] = static_cast<uint8_t>(0xB0 | channel);
            message[1] = static_cast<uint8_t>(controller);
            message[2] = ToMidiValue(value);
        }
        audio->ScheduleMIDIEvent(offset, message);
        return;
    }
    // The host handing back the value the plug-in is sending it right now.
    if (IsEcho(static_cast<int32_t>(id)))
        return;
    audio->SetParameterFromHost(offset, static_cast<int32_t>(id), std::clamp(value, 0.0, 1.0));
}

void YAudioPluginVST3Adapter::FillTransport(const vst3::ProcessContext* context)
{
    // Only the lowest three flag bits are renewed for each block; the others are saved around
    // SetUnknown. Flags of 0x0D leave 0x08 to carry over.
    const uint8_t keptFlags = transport.flags & uint8_t(~0x07);
    transport.SetUnknown();
    transport.flags = keptFlags;
    // Without a context the transport stays unknown. Below, fields whose valid bit is missing stay
    // that way too, so nothing from the previous block lingers in them.
    if (context == nullptr)
        return;
    const uint32_t state = context->state;
    transport.samplePosition = context->projectTimeSamples;
    if ((state & vst3::kTempoValid) != 0 && context->tempo > 1.0)
        transport.tempo = context->tempo;
    if ((state & vst3::kProjectTimeMusicValid) != 0)
        transport.musicalPosition = context->projectTimeMusic;
    if ((state & vst3::kTimeSigValid) != 0)
    {
        // Numerator and denominator below 2, also 0 or negative ones, become 1, which keeps later
        // arithmetic from dividing by zero.
        transport.timeSignatureNumerator = context->timeSigNumerator < 2 ? 1 : context->timeSigNumerator;
        transport.timeSignatureDenominator = context->timeSigDenominator < 2 ? 1 : context->timeSigDenominator;
    }
    if ((state & vst3::kBarPositionValid) != 0)
    {
        // The bar start is rounded to a grid taken from the denominator set just above, so the
        // time signature must be read first. In 6/8 quarters is 2: a position of 2.9999999 becomes
        // 5.9999998, rounds to 6 and gives 3.0. Denominators of 4 and less use whole quarter
        // notes.
        int32_t quarters = transport.timeSignatureDenominator / 4;
        if (quarters < 2)
            quarters = 1;
        transport.barStart = std::nearbyint(context->barPositionMusic * quarters) / quarters;
    }
    // A cycle whose end does not lie clearly after its start is treated as no cycle; the small
    // margin also rejects two positions that differ only by rounding.
    if ((state & vst3::kCycleActive) != 0 && context->cycleEndMusic - 1e-10 > context->cycleStartMusic)
    {
        transport.cycleStart = context->cycleStartMusic;
        transport.cycleEnd = context->cycleEndMusic;
    }
    if ((state & vst3::kPlaying) != 0)
        transport.flags |= YTransportInfo::kPlaying;
}

// Turns each host event into a four-byte MIDI message and schedules it at the event's own sample
// offset. Unlike parameter points, an event on the last sample is not moved.
void YAudioPluginVST3Adapter::ReadEvents(vst3::IEventList& events)
{
    if (audio == nullptr)
        return;
    const int32_t count = events.getEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        vst3::Event event{};
        if (events.getEvent(i, event) != vst3::kResultOk)
            continue;
        uint8_t message[4] = {0, 0, 0, 1};
        switch (event.type)
        {
        case vst3::kNoteOnEvent:
        {
            const uint8_t channel = static_cast<uint8_t>(event.noteOn.channel & 15);
            const uint8_t velocity = ToMidiValue(event.noteOn.velocity);
            // A note-on with velocity 0 is sent as a note-off, the meaning MIDI gives it. The mask
            // keeps the channel within 0..15, so channel 16 would wrap to 0.
            message[0] = static_cast<uint8_t>((event.noteOn.velocity != 0.0f ? 0x90 : 0x80) | channel);
            message[1] = static_cast<uint8_t>(event.noteOn.pitch & 127);
            message[2] = velocity;
            break;
        }
        case vst3::kNoteOffEvent:
            message[0] = static_cast<uint8_t>(0x80 | (event.noteOff.channel & 15));
            message[1] = static_cast<uint8_t>(event.noteOff.pitch & 127);
            message[2] = ToMidiValue(event.noteOff.velocity);
            break;
        case vst3::kDataEvent:
            // Takes at most the first four bytes. Shorter data is filled up with 0, which also
            // replaces the 1 preset in the last byte: two bytes of data give two zeros after them.
            for (uint32_t b = 0; b < 4; ++b)
                message[b] = event.data.bytes != nullptr && b < event.data.size ? event.data.bytes[b] : 0;
            break;
        case vst3::kPolyPressureEvent:
            message[0] = static_cast<uint8_t>(0xA0 | (event.polyPressure.channel & 15));
            message[1] = static_cast<uint8_t>(event.polyPressure.pitch & 127);
            message[2] = ToMidiValue(event.polyPressure.pressure);
            break;
        default:
            // Moves on to the next event; a break would leave only the switch and schedule the
            // preset message.
            continue;
        }
        audio->ScheduleMIDIEvent(event.sampleOffset, message);
    }
}

// Output events alternate between two blocks: one is filled by GenerateMIDIEvent while the host
// may still be reading the bytes of the other.
void YAudioPluginVST3Adapter::HandOverOutputEvents(vst3::IEventList& outputEvents)
{
    YTriedSection hold(outputEventLock);
    // Another thread is adding an event: the queue goes out with a later block.
    if (!hold.IsHeld())
        return;
    OutputEventBlock& block = outputBlocks[fillingBlock];
    for (int32_t i = 0; i < block.count; ++i)
        outputEvents.addEvent(block.events[static_cast<size_t>(i)]);
    // An empty block is not exchanged, so the bytes handed over last remain untouched even longer.
    if (block.count == 0)
        return;
    // The bytes just handed over stay as they are until the next hand-over; new events fill the
    // other block meanwhile.
    fillingBlock = 1 - fillingBlock;
    // Only the count is reset; the old entries are overwritten as new events arrive.
    outputBlocks[fillingBlock].count = 0;
}

// Counts the events waiting for the next hand-over, not those already given to the host. It waits
// for the lock, and a hand-over that falls into that moment is left to a later block.
int32_t YAudioPluginVST3Adapter::GetQueuedOutputEventCount()
{
    YScopedLock hold(outputEventLock);
    return outputBlocks[fillingBlock].count;
}

// Translates a MIDI message into a host event and puts it in the filling block. The event is built
// before the lock is taken, which keeps the lock short.
void YAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra)
{
    (void)extra;
    GuardedCall("YAudioPluginVST3Adapter::GenerateMIDIEvent", [&] {
        vst3::Event event{};
        event.busIndex = 0;
        event.sampleOffset = samplePosition;
        const uint8_t status = message[0];
        const int16_t channel = static_cast<int16_t>(status & 15);
        // The single-precision step of one velocity unit.
        const float velocityStep = 1.0f / 127.0f;
        if (status >= 0x80 && status <= 0x8F)
        {
            event.type = vst3::kNoteOffEvent;
            event.noteOff.channel = channel;
            event.noteOff.pitch = message[1];
            // The reverse of ToMidiValue: 64 becomes about 0.504, which ToMidiValue would turn
            // back into 64.
            event.noteOff.velocity = static_cast<float>(message[2]) * velocityStep;
            event.noteOff.noteId = -1;
        }
        else if (status >= 0x90 && status <= 0x9F)
        {
            event.type = vst3::kNoteOnEvent;
            event.noteOn.channel = channel;
            event.noteOn.pitch = message[1];
            event.noteOn.velocity = static_cast<float>(message[2]) * velocityStep;
            event.noteOn.noteId = -1;
        }
        else if (status >= 0xB0 && status <= 0xBF)
        {
            event.type = vst3::kLegacyMIDICCOutEvent;
            event.midiCCOut.controlNumber = message[1];
            event.midiCCOut.channel = static_cast<int8_t>(channel);
            event.midiCCOut.value = static_cast<int8_t>(message[2] & 127);
            event.midiCCOut.value2 = static_cast<int8_t>(message[3] & 127);
        }
        else if (status >= 0xE0 && status <= 0xEF)
        {
            event.type = vst3::kLegacyMIDICCOutEvent;
            // Pitch bend travels as a controller event with a special number: value takes the low
            // seven bits and value2 the high ones, so the centre is 0 and 64.
            event.midiCCOut.controlNumber = static_cast<uint8_t>(vst3::kPitchBend);
            event.midiCCOut.channel = static_cast<int8_t>(channel);
            event.midiCCOut.value = static_cast<int8_t>(message[1] & 127);
            event.midiCCOut.value2 = static_cast<int8_t>(message[2] & 127);
        }
        else
        {
            // Every other status, such as 0xA0, 0xC0 or 0xD0, goes out as four raw bytes. Their
            // pointer is filled in later, once the lock is held and the slot is known.
            event.type = vst3::kDataEvent;
            event.data.size = 4;
            event.data.type = vst3::kMidiSysEx;
        }

        // MIDI output made by a block never waits: a busy queue (another thread is adding one
        // event) drops it. Other threads wait their turn.
        const bool onAudioThread = processThread.load(std::memory_order_relaxed) == platform::GetCurrentThreadId();
        if (!outputEventLock.Lock(!onAudioThread, true, false))
            return;
        // Releases the section on every way out, including the return for a full block.
        struct Unlock
        {
            YCriticalSection& section;
            ~Unlock() { section.Unlock(true); }
        } unlock{outputEventLock};
        OutputEventBlock& block = outputBlocks[fillingBlock];
        // A full block drops the new event and keeps the earlier ones; the caller is not told.
        if (block.count >= kOutputEventCapacity)
            return;
        const size_t slot = static_cast<size_t>(block.count);
        if (event.type == vst3::kDataEvent)
        {
            // The message belongs to the caller and may be gone before the host reads it. The copy
            // lives in the same slot as its event, so it lasts until that block is filled again.
            std::memcpy(block.bytes[slot].data(), message, 4);
            event.data.bytes = block.bytes[slot].data();
        }
        block.events[slot] = event;
        ++block.count;
    });
}

// Gestures and values of parameters beyond those the controller lists (the plug-in's own bypass
// record, the hidden ones) stay with the plug-in: a host may reject or misfile an identifier it
// was not told of. The host's bypass travels as its own identifier (SendBypassAutomation).
bool YAudioPluginVST3Adapter::IsHostParameter(int32_t index) const { return index >= 0 && index < GetHostCount(); }

void YAudioPluginVST3Adapter::BeginEdit(int32_t index)
{
    if (!IsHostParameter(index))
        return;
    // The handler is loaded once, so the null test and the call use the same pointer even if
    // another thread replaces it in between.
    if (vst3::IComponentHandler* host = handler.load(std::memory_order_acquire))
        GuardedCall("YAudioPluginVST3Adapter::BeginEdit", [&] { host->beginEdit(static_cast<ParamID>(index)); });
}

void YAudioPluginVST3Adapter::PerformEdit(int32_t index, double value)
{
    vst3::IComponentHandler* host = handler.load(std::memory_order_acquire);
    if (host == nullptr || !IsHostParameter(index))
        return;
    // While the value travels, the host's points for this parameter are its echo and are
    // dropped; other parameters pass.
    const YHostEchoSlots::YClaim claim = echoes.Claim(index);
    // Stored before the host is told, so the new value is already in place if the host calls back
    // from within performEdit. The claim above lasts until the function returns.
    shown.StoreValue(index, value);
    GuardedCall("YAudioPluginVST3Adapter::PerformEdit", [&] { host->performEdit(static_cast<ParamID>(index), value); });
}

void YAudioPluginVST3Adapter::EndEdit(int32_t index)
{
    if (!IsHostParameter(index))
        return;
    if (vst3::IComponentHandler* host = handler.load(std::memory_order_acquire))
        GuardedCall("YAudioPluginVST3Adapter::EndEdit", [&] { host->endEdit(static_cast<ParamID>(index)); });
}

void YAudioPluginVST3Adapter::SendBypassAutomation()
{
    vst3::IComponentHandler* host = handler.load(std::memory_order_acquire);
    if (host == nullptr || audio == nullptr)
        return;
    // The bypass is sent under its own identifier, so it needs neither the IsHostParameter test
    // nor an echo claim. The sending hold covers performEdit and ends with the scope, also after a
    // failure.
    GuardedCall("YAudioPluginVST3Adapter::SendBypassAutomation", [&] {
        YAudioPluginBase::YSendingHold sending(*audio);
        host->performEdit(kBypassId, audio->IsBypassed() ? 1.0 : 0.0);
    });
}

} // namespace corvale
