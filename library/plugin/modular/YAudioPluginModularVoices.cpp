// The modular host's voice interface: a voice record of one sub-record per routing node, and the
// processing of one voice through the chain with that record.

#include "plugin/modular/YAudioPluginModularRouting.h"

#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/modular/YModularVoiceRecord.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace corvale
{
namespace
{

// Every part of the record starts on this boundary, so that sub-records of any type sit aligned.
constexpr int32_t kRecordAlignment = int32_t(alignof(std::max_align_t));

// Rounds up to the next multiple of the boundary and leaves exact multiples and 0 as they are.
// With a boundary of 16, a size of 20 gives 35 / 16 = 2 and so 32, while 32 gives 47 / 16 = 2 and
// stays 32.
int32_t AlignRecordSize(int32_t size) noexcept { return (size + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment; }

int32_t HeaderSize() noexcept { return AlignRecordSize(int32_t(sizeof(YModularVoiceRecord))); }
int32_t DefaultSubRecordSize() noexcept { return AlignRecordSize(int32_t(sizeof(YVoiceRecord))); }

// The default sub-record, for a plug-in without voice data of its own.
class YDefaultVoiceRecord final : public YVoiceRecord
{
};

} // namespace

// The table holds one 32-bit offset per node, padded so that the first sub-record behind it is
// aligned: with a boundary of 16, three nodes need 12 bytes and take 16.
int32_t YAudioPluginModular::GetVoiceTableSize() const noexcept
{
    return AlignRecordSize(int32_t(sizeof(int32_t)) * int32_t(routingNodes.size()));
}

// Lays out header, offset table and sub-records in one block of memory. With null it only answers
// the size to reserve; with memory of that size it builds the record there. The nodes must stay
// the same between the two calls, or the size no longer fits.
int32_t YAudioPluginModular::CreateVoiceRecord(void* memory)
{
    const int32_t nodes = int32_t(routingNodes.size());
    int32_t size = HeaderSize() + GetVoiceTableSize();
    // Each node reserves at least a default sub-record, because the building pass may have to put
    // one in place of the plug-in's own.
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
        size += std::max(DefaultSubRecordSize(), AlignRecordSize(node->processor->GetPlugin()->CreateVoiceRecord(nullptr)));
    if (memory == nullptr)
        return size;

    char* base = static_cast<char*>(memory);
    auto* record = new (base) YModularVoiceRecord();
    record->generation = GetLayoutGeneration();
    record->count = nodes;
    record->offsets = reinterpret_cast<int32_t*>(base + HeaderSize());
    record->owner = this;
    // Offsets count from the start of the table, not of the record, so the first sub-record's
    // offset is the table's size. The end is measured from the same point.
    int32_t offset = GetVoiceTableSize();
    const int32_t end = size - HeaderSize();
    bool stale = false;
    for (int32_t i = 0; i < nodes; ++i)
    {
        YAudioPlugin& plugin = *routingNodes[size_t(i)]->processor->GetPlugin();
        char* at = reinterpret_cast<char*>(record->offsets) + offset;
        record->offsets[i] = offset;
        // The lock is tried and never waited for, and after the first failure no further one is
        // tried. With the layout at generation 7 the record then carries 6, so ProcessVoice
        // answers 3 for it and the voice operations ignore it.
        if (!stale && !plugin.GetProcessingLock().Lock(false, false, false))
        {
            // A busy processor makes the record stale; the rest get default sub-records, so that
            // the record destroys every one of them.
            record->generation -= 1;
            stale = true;
        }
        if (stale)
        {
            new (at) YDefaultVoiceRecord();
            reinterpret_cast<YVoiceRecord*>(at)->owner = &plugin;
            offset += DefaultSubRecordSize();
            continue;
        }
        int32_t used = 0;
        {
            YScopedLock parameterHold(plugin.GetParameterLock(), true, false);
            // The size is asked again now that the locks are held, since the sizing pass took none
            // here and the plug-in's answer may have changed. A sub-record that would run past the
            // reserved end is not built.
            const int32_t wanted = AlignRecordSize(plugin.CreateVoiceRecord(nullptr));
            if (wanted >= DefaultSubRecordSize() && offset + wanted <= end)
                used = AlignRecordSize(plugin.CreateVoiceRecord(at));
            // Zero here means the plug-in's own record was too small or did not fit; a small count
            // from the plug-in itself is treated the same way, with a default record built in its
            // place.
            if (used < DefaultSubRecordSize())
            {
                new (at) YDefaultVoiceRecord();
                used = DefaultSubRecordSize();
            }
            std::launder(reinterpret_cast<YVoiceRecord*>(at))->owner = &plugin;
        }
        plugin.GetProcessingLock().Unlock(false);
        // Moves on by what was used, not by what was reserved, so sub-records can lie closer than
        // the sizes suggest. They can be found only through the offset table.
        offset += used;
    }
    return size;
}

// Runs one voice through the nodes in routing order, then adds the lanes named by the final mix to
// the outputs. Answers 0 when done and 3 when the voice is stale or a node refuses it; after a
// node's refusal no mix is made.
int32_t YAudioPluginModular::ProcessVoice(intptr_t argument, YVoiceRecord& voice, float** inputs, float** outputs,
                                          int32_t n, bool privateBuffers)
{
    auto& record = static_cast<YModularVoiceRecord&>(voice);
    // Tested before the count and offsets are used, as they describe the layout the record was
    // built for.
    if (record.generation != GetLayoutGeneration())
        return 3;
    const int32_t stride = GetBusStride();
    // At least one channel and never more than the stride, so that bus * stride + c stays within
    // its bus: with a stride of 2, a count of 0 becomes 1 and a count of 6 becomes 2.
    const int32_t channels = std::min(std::max(GetChannelCount(), 1), stride);
    const int32_t inputBuses = inputs != nullptr ? GetInputBusCount() : 0;
    // At least 1, because the final mix divides by it.
    const int32_t outputBuses = std::max(GetOutputBusCount(), 1);
    // The lanes cannot hold more samples than their length, so a longer block is cut to it.
    n = std::min(n, std::max(laneBuffers.GetLength(), 0));

    YModularLaneBuffers* store = &laneBuffers;
    if (privateBuffers)
    {
        // The private lanes are made at the first block that asks for them and stay with the
        // record. They are resized when the slot count differs or they are too short; longer ones
        // are kept as they are.
        if (record.privateStore == nullptr)
            record.privateStore = new YModularLaneBuffers();
        if (record.privateStore->GetSlotCount() != laneBuffers.GetSlotCount() ||
            record.privateStore->GetLength() < laneBuffers.GetLength())
            record.privateStore->Resize(laneCount, std::max(2, channels), stride, laneBuffers.GetLength());
        store = record.privateStore;
    }

    if (routingNodes.empty())
    {
        // Without nodes the chain passes its input through: an output bus with no input is
        // silenced, and a channel whose input and output are the same buffer already holds its
        // signal.
        for (int32_t bus = 0; bus < outputBuses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
            {
                float* out = outputs[bus * stride + c];
                const float* in = bus < inputBuses ? inputs[bus * stride + c] : nullptr;
                if (out == nullptr || in == out)
                    continue;
                if (in == nullptr)
                    platform::ZeroFloats(out, n);
                else
                    platform::MoveFloats(in, out, n);
            }
        return 0;
    }
    if (inputBuses > 0 && !directInput.empty() && directInput[0] != 0)
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] != nullptr && inputs[c] != nullptr && outputs[c] != inputs[c])
                platform::MoveFloats(inputs[c], outputs[c], n);

    const YModularBlockContext context =
        MakeBlockContext(inputs, outputs, n, channels, stride, inputBuses, outputBuses);
    // A node that answers 1 sat the block out and the next one still runs; only 3 ends the voice.
    for (int32_t i = 0; i < int32_t(routingNodes.size()) && i < record.count; ++i)
    {
        RoutingNode& node = *routingNodes[size_t(i)];
        const int32_t result =
            node.processor->Process(node, argument, *record.GetSubRecord(i), context, *store, privateBuffers);
        if (result == 3)
            return 3;
    }
    // The outputs are cleared only after the nodes have run, because an output may be the same
    // buffer as an input they read.
    if (zeroBeforeMix)
        for (int32_t k = 0; k < outputBuses * stride; ++k)
            if (outputs[k] != nullptr)
                platform::ZeroFloats(outputs[k], n);
    // Entries add up, so several lanes can feed one bus. Destinations wrap around the buses: with
    // 2 output buses, lane 3 goes to bus 1. The source slot is counted in channels: lane 2 with a
    // stride of 2 starts at slot 4.
    for (const YModularRoutingCompiler::MixEntry& entry : finalMix)
    {
        const int32_t bus = entry.destinationLane % outputBuses;
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* source = store->GetBuffer(entry.sourceLane * stride + c, entry.half);
            float* destination = outputs[bus * stride + c];
            if (source != nullptr && destination != nullptr)
                platform::AddInPlace(source, destination, n);
        }
    }
    return 0;
}

void YAudioPluginModular::ForwardValue(int32_t value)
{
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
        if (!node->processor->GetPlugin()->IsSetAside())
            node->processor->GetPlugin()->ForwardValue(value);
}

// Gathers the channel pointers of one node, then runs its plug-in or, when bypassed or inactive in
// this voice, passes input to output. Answers 1 for a node that sits out, with its outputs
// untouched, 3 for a refusal, 0 after a pass-through, and otherwise the plug-in's own result.
int32_t YAudioPluginModular::Processor::Process(RoutingNode& node, intptr_t argument, YVoiceRecord& subRecord,
                                                const YModularBlockContext& context, YModularLaneBuffers& store,
                                                bool privateBuffers) noexcept
{
    (void)argument;
    YAudioPlugin& plugin = *GetPlugin();
    // Read once, so that the choice to skip and the choice to pass through rest on the same
    // answer.
    const bool bypassed = plugin.IsBypassed();
    // One set aside sits the voice out, as a skipped one does.
    if ((bypassed && skipWhenBypassed) || plugin.IsSetAside())
        return 1;
    const int32_t n = context.sampleCount;
    const int32_t channels = context.channelCount;
    const int32_t stride = context.stride;
    const int32_t inputs = node.GetInputCount();
    const int32_t outputs = node.GetOutputCount();
    constexpr int32_t kLocalSlots = 128;
    // The pointer arrays live on the stack with a fixed size. With a stride of 2 they hold 64
    // buses; a 65th would need 130 slots and is refused.
    if (inputs * stride > kLocalSlots || outputs * stride > kLocalSlots)
        return 3;
    float* in[kLocalSlots] = {};
    float* out[kLocalSlots] = {};

    // The bases already count channel slots, unlike the lanes of the final mix, and a negative one
    // gives a null pointer.
    auto fromStore = [&](int32_t base, int32_t half, int32_t c) { return base >= 0 ? store.GetBuffer(base + c, half) : nullptr; };
    for (int32_t i = 0; i < inputs; ++i)
    {
        const int32_t k = i * stride;
        for (int32_t c = 0; c < stride; ++c)
        {
            // A map of 0 or more is an index into the host's channel pointers; when the host gives
            // no buffer there, the plug-in reads silence. A negative map means a lane: the node's
            // stored pointers, or the voice's private store.
            const int32_t map = node.inputMap[k + c];
            if (map >= 0)
            {
                float* host = context.inputs != nullptr && map < context.inputBusCount * stride ? context.inputs[map] : nullptr;
                in[k + c] = host != nullptr ? host : const_cast<float*>(context.silence);
            }
            else
                in[k + c] = privateBuffers && c < channels ? fromStore(node.inputBases[i], node.inputHalves[i], c)
                                                           : node.lanePointersIn[k + c];
        }
        // In mono the second channel points at the first one's buffer, so a plug-in that reads two
        // channels gets the same signal in both.
        if (channels == 1 && stride > 1)
            in[k + 1] = in[k];
    }
    for (int32_t j = 0; j < outputs; ++j)
    {
        const int32_t k = j * stride;
        for (int32_t c = 0; c < stride; ++c)
        {
            // An output the host gives no buffer for is written to the scratch buffer, which
            // several outputs may share, so nothing can be read back from it.
            const int32_t map = node.outputMap[k + c];
            if (map >= 0)
            {
                float* host = map < context.outputBusCount * stride ? context.outputs[map] : nullptr;
                out[k + c] = host != nullptr ? host : context.scratch;
            }
            else
                out[k + c] = privateBuffers && c < channels ? fromStore(node.outputBases[j], node.outputHalves[j], c)
                                                            : node.lanePointersOut[k + c];
        }
        if (channels == 1 && stride > 1)
            out[k + 1] = out[k];
    }

    auto silenceOutputs = [&] {
        for (int32_t k = 0; k < outputs * stride; ++k)
            if (out[k] != nullptr && (k % stride) < channels)
                platform::ZeroFloats(out[k], n);
    };
    // Stays 3 if the guarded call ends before a result is set.
    int32_t result = 3;
    GuardedCall("YAudioPluginModular::Processor::Process plugin", [&] {
        if (subRecord.active != 0)
        {
            plugin.UpdateTransport(context.host->GetTopPlugin().GetTransport());
            if (!bypassed)
            {
                // Muting comes after the processing, so the plug-in's voice keeps running while
                // nothing of it is heard.
                result = plugin.ProcessLocked(inputs > 0 ? in : nullptr, out, n, false);
                if (mute)
                    silenceOutputs();
                return;
            }
        }
        if (mute || inputs == 0)
            silenceOutputs();
        else
        {
            // Output j takes input j. With 2 inputs and 3 outputs the third output is silenced.
            for (int32_t j = 0; j < outputs; ++j)
                for (int32_t c = 0; c < channels; ++c)
                {
                    float* destination = out[j * stride + c];
                    const float* source = j < inputs ? in[j * stride + c] : nullptr;
                    if (destination == nullptr || source == destination)
                        continue;
                    if (source == nullptr)
                        platform::ZeroFloats(destination, n);
                    else
                        platform::MoveFloats(source, destination, n);
                }
        }
        result = 0;
    });
    return result;
}

} // namespace corvale
