// The VST2 adapter's audio side: one process call becomes one block of the plug-in with the host's
// transport and channel pointers laid out for its buses; MIDI from the host is queued for the
// next block and the plug-in's MIDI goes to the host after each block. Nothing here allocates or
// waits on the audio thread: the queues have their room from construction and the audio thread
// only tries their locks.

#include "hosts/vst2/YAudioPluginVST2Adapter.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/YHostMessageThread.h"
#include "platform/BlockCode.h"
#include "platform/Sync.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace corvale
{

namespace vst2 = platform::vst2;

namespace
{

// What the adapter asks of the host's time information.
constexpr intptr_t kTimeInfoRequest = 0x3EC7;
// Host positions at or below this count as the start while rendering offline.
constexpr double kStartPosition = 1e-10;
// Tempi at or below this are not taken.
constexpr double kLowestTempo = 1.0;
// Tries of a queue's lock before the waiting side yields once.
constexpr int32_t kSpinsBeforeYield = 64;

} // namespace

template <typename Record>
bool YAudioPluginVST2Adapter::LockQueue(MidiQueue<Record>& queue, bool audioThread) noexcept
{
    if (audioThread)
        return queue.lock.Lock(false, true, false);
    // The audio thread holds the lock only to swap two pointers: a short spin gets it.
    for (int32_t spins = 0;; ++spins)
    {
        if (queue.lock.Lock(false, true, false))
            return true;
        if (spins < kSpinsBeforeYield)
            platform::PauseProcessor();
        else
            platform::YieldThread();
    }
}

template <typename Record>
int32_t YAudioPluginVST2Adapter::TakeQueue(MidiQueue<Record>& queue, std::unique_ptr<Record[]>& spare) noexcept
{
    // A count of 0 read while another thread fills the queue is what a busy lock would give: the
    // events come with the next block.
    if (queue.count.load(std::memory_order_acquire) == 0 || !LockQueue(queue, true))
        return 0;
    const int32_t count = queue.count.load(std::memory_order_relaxed);
    if (count > 0)
    {
        std::swap(queue.events, spare);
        queue.count.store(0, std::memory_order_relaxed);
    }
    queue.lock.Unlock(true);
    return count;
}

void YAudioPluginVST2Adapter::FillTransport()
{
    const bool offline = IsOffline();
    if (offline != audio->IsRenderingOffline())
    {
        // The set-up for the new level runs on this thread before the block, as a host's own
        // set-up would: inside the message lock, which the host's entries and the message
        // thread's tick hold while they reach the plug-in's set-up, and inside the plug-in's
        // locks. All are only tried; a block that finds one busy leaves the change to a later one.
        // The latency of the new set-up reaches the host after the locks are given back (the
        // reports are held back once the lock is ours: a host's set-up that holds it keeps its own).
        std::optional<YLatencyReportHold> reports;
        YTriedLock messageHold(YHostMessageThread::GetLock());
        if (messageHold.IsHeld())
        {
            reports.emplace(*this);
            FollowOfflineMode(offline);
        }
    }

    const auto* time = reinterpret_cast<const vst2::TimeInfo*>(CallHost(vst2::kHostGetTime, 0, kTimeInfoRequest));
    YTransportInfo info;
    info.SetUnknown();
    if (time != nullptr)
    {
        const int32_t flags = time->flags;
        if (!(offline && time->samplePos <= kStartPosition) && std::isfinite(time->samplePos))
            info.samplePosition = int64_t(std::nearbyint(time->samplePos));
        if ((flags & vst2::kTempoValid) != 0 && time->tempo > kLowestTempo && std::isfinite(time->tempo))
            info.tempo = time->tempo;
        if ((flags & vst2::kPpqPosValid) != 0 && !(offline && time->ppqPos <= kStartPosition) &&
            std::isfinite(time->ppqPos))
            info.musicalPosition = time->ppqPos;
        if ((flags & vst2::kTimeSigValid) != 0 && time->timeSigNumerator != 0)
        {
            info.timeSignatureNumerator = time->timeSigNumerator;
            info.timeSignatureDenominator = time->timeSigDenominator;
        }
        if ((flags & vst2::kBarsValid) != 0 && std::isfinite(time->barStartPos))
        {
            // Bar starts snap to the beat unit of the signature: quarters up to 7, eighths for 8.
            const int32_t denominator = (flags & vst2::kTimeSigValid) != 0 && time->timeSigNumerator != 0
                                            ? time->timeSigDenominator
                                            : 4;
            double q = double(denominator / 4);
            if (q < 2.0)
                q = 1.0;
            info.barStart = std::nearbyint(time->barStartPos * q) / q;
        }
        if (time->cycleEndPos - kStartPosition > time->cycleStartPos && std::isfinite(time->cycleStartPos) &&
            std::isfinite(time->cycleEndPos))
        {
            info.cycleStart = time->cycleStartPos;
            info.cycleEnd = time->cycleEndPos;
        }
        if (offline || (flags & vst2::kTransportPlaying) != 0)
            info.flags |= YTransportInfo::kPlaying;
    }
    transport = info;
}

void YAudioPluginVST2Adapter::DeliverMidiInput()
{
    const int32_t count = TakeQueue(midiIn, midiInSpare);
    for (int32_t i = 0; i < count; ++i)
    {
        const MidiInRecord& event = midiInSpare[size_t(i)];
        audio->ScheduleMIDIEvent(event.deltaFrames, event.bytes);
    }
}

void YAudioPluginVST2Adapter::SendMidiOutput()
{
    const int32_t count = TakeQueue(midiOut, midiOutSpare);
    if (count == 0 || hostCallback == nullptr)
        return;
    auto* block = reinterpret_cast<vst2::Events*>(midiOutBlock.get());
    block->numEvents = count;
    block->reserved = 0;
    // The pointer list runs on past the two slots the record declares, into the block's room.
    auto** pointers = reinterpret_cast<vst2::Event**>(midiOutBlock.get() + offsetof(vst2::Events, events));
    for (int32_t i = 0; i < count; ++i)
        pointers[i] = reinterpret_cast<vst2::Event*>(&midiOutSpare[size_t(i)]);
    CallHost(vst2::kHostProcessEvents, 0, 0, block);
}

CORVALE_BLOCK_CODE void YAudioPluginVST2Adapter::ProcessReplacing(float** inputs, float** outputs,
                                                                 int32_t frames)
{
    if (outputs == nullptr || frames <= 0 || audio == nullptr)
        return;
    GuardedCall("YAudioPluginVST2Adapter::processReplacing", [&]() CORVALE_BLOCK_CODE {
        FillTransport();
        DeliverMidiInput();

        YAudioPlugin& plugin = *audio;
        const int32_t inputBuses = plugin.GetInputBusCount();
        const int32_t outputBuses = plugin.GetOutputBusCount();
        const int32_t hostPerBus = std::max(plugin.GetHostChannelCount(), 1);
        const int32_t stride = std::max(plugin.GetBusStride(), 1);
        const int32_t inputSlots = stride * inputBuses;
        const int32_t outputSlots = stride * std::max(outputBuses, 1);
        if (inputSlots + outputSlots > kMaxChannelPointers)
            return;

        // The plug-in may rewrite the pointer arrays it gets; the host's own stay untouched.
        float* pointers[kMaxChannelPointers];
        float** pluginInputs = pointers;
        float** pluginOutputs = pointers + inputSlots;
        const bool direct = fullLayout && (hostPerBus == stride || (inputBuses == 1 && outputBuses == 1));
        const auto layBus = [&](float** hostArray, int32_t hostTotal, float** target, int32_t bus, bool isInput) {
            const int32_t h = bus * hostPerBus;
            float** slots = target + bus * stride;
            const bool missing = hostArray == nullptr || hostArray[h < hostTotal ? h : 0] == nullptr ||
                                 (isInput && h >= hostTotal) || hostTotal <= 0;
            for (int32_t k = 0; k < stride; ++k)
            {
                if (missing)
                {
                    slots[k] = nullptr;
                    continue;
                }
                const int32_t source = std::min(h + std::min(k, hostPerBus - 1), hostTotal - 1);
                slots[k] = hostArray[source];
            }
        };
        if (direct)
        {
            for (int32_t slot = 0; slot < inputSlots; ++slot)
                pluginInputs[slot] = inputs != nullptr && slot < hostInputs ? inputs[slot] : nullptr;
            for (int32_t slot = 0; slot < outputSlots; ++slot)
                pluginOutputs[slot] = slot < hostOutputs ? outputs[slot] : nullptr;
        }
        else
        {
            for (int32_t bus = 0; bus < inputBuses; ++bus)
                layBus(inputs, hostInputs, pluginInputs, bus, true);
            for (int32_t bus = 0; bus < std::max(outputBuses, 1); ++bus)
                layBus(outputs, hostOutputs, pluginOutputs, bus, false);
        }
        ProcessAudio(inputBuses > 0 ? pluginInputs : nullptr, pluginOutputs, frames);
        SendMidiOutput();
    });
}

int32_t YAudioPluginVST2Adapter::ProcessEvents(const vst2::Events* events)
{
    GuardedCall("YAudioPluginVST2Adapter::processEvents", [&] {
        if (events == nullptr || events->numEvents <= 0)
            return;
        // Many hosts call this on the audio thread right before the block, where waiting is not
        // allowed; the block's drain holds the lock only for a swap.
        LockQueue(midiIn, false);
        const auto* const* list = reinterpret_cast<const vst2::Event* const*>(
            reinterpret_cast<const uint8_t*>(events) + offsetof(vst2::Events, events));
        int32_t count = midiIn.count.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < events->numEvents && count < kMidiQueueRoom; ++i)
        {
            const vst2::Event* event = list[i];
            if (event == nullptr || event->type != vst2::kEventMidi)
                continue;
            vst2::MidiEvent midi;
            std::memcpy(&midi, event, sizeof(vst2::MidiEvent));
            MidiInRecord& record = midiIn.events[size_t(count)];
            record.deltaFrames = midi.deltaFrames;
            for (int32_t b = 0; b < 4; ++b)
                record.bytes[b] = uint8_t(midi.midiData[b]);
            ++count;
        }
        midiIn.count.store(count, std::memory_order_release);
        midiIn.lock.Unlock(true);
    });
    return 1;
}

void YAudioPluginVST2Adapter::PrepareMIDIOutput()
{
    if (midiOutReady.load(std::memory_order_acquire))
        return;
    auto events = std::make_unique<vst2::MidiEvent[]>(kMidiQueueRoom);
    auto spare = std::make_unique<vst2::MidiEvent[]>(kMidiQueueRoom);
    auto block = std::make_unique<uint8_t[]>(offsetof(vst2::Events, events) + sizeof(void*) * kMidiQueueRoom);
    // Under the queue's lock, so that two preparing threads make the room once; the audio thread
    // touches none of it before it sees midiOutReady.
    LockQueue(midiOut, false);
    if (!midiOutReady.load(std::memory_order_relaxed))
    {
        midiOut.events = std::move(events);
        midiOutSpare = std::move(spare);
        midiOutBlock = std::move(block);
        midiOutReady.store(true, std::memory_order_release);
    }
    midiOut.lock.Unlock(true);
}

void YAudioPluginVST2Adapter::GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra)
{
    (void)extra;
    if (!midiOutReady.load(std::memory_order_acquire))
        return;
    LockQueue(midiOut, false);
    const int32_t count = midiOut.count.load(std::memory_order_relaxed);
    if (count < kMidiQueueRoom)
    {
        vst2::MidiEvent& event = midiOut.events[size_t(count)];
        event = {};
        event.type = vst2::kEventMidi;
        event.byteSize = int32_t(sizeof(vst2::MidiEvent));
        event.deltaFrames = samplePosition;
        for (int32_t i = 0; i < 4; ++i)
            event.midiData[i] = char(message[i]);
        midiOut.count.store(count + 1, std::memory_order_release);
    }
    midiOut.lock.Unlock(true);
}

} // namespace corvale
