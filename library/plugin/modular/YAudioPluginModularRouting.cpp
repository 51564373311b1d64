// The modular host's processor chain: the grid, set-up, the routing rebuild that compiles the grid
// into routing nodes, the block processing through the nodes, creating processors in cells and
// the latency entry points.

#include "plugin/modular/YAudioPluginModularRouting.h"

#include "platform/BlockCode.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/modular/YModularRoutingCompiler.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YParameterLink.h"

#include "core/YErrorReporting.h"
#include "core/YScopeExit.h"
#include "core/threads/YScopedLock.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace corvale
{
namespace
{

// The tries of a multiparameter's link lock that may not wait (SwitchesAtValue), and the time
// between them.
constexpr int32_t kLinkLockTries = 50;
constexpr auto kLinkLockRetry = std::chrono::microseconds(100);

// Clears the guard as the rebuild leaves, also by an exception.
struct YRebuildGuardRelease
{
    std::atomic<int32_t>& guard;
    ~YRebuildGuardRelease() { guard.store(0, std::memory_order_release); }
};

void CopyOrSilence(const float* source, float* destination, int32_t n) noexcept
{
    if (destination == nullptr || source == destination)
        return;
    if (source == nullptr)
        platform::ZeroFloats(destination, n);
    else
        platform::MoveFloats(source, destination, n);
}

} // namespace

// --- Grid -------------------------------------------------------------------------------------------

YAudioPluginModular::Processor* YAudioPluginModular::GetCell(int32_t lane, int32_t row) const noexcept
{
    if (lane < 0 || lane >= laneCount || row < 0 || row >= rowCount || grid.size() < size_t(laneCount) * size_t(rowCount))
        return nullptr;
    return grid[size_t(lane) * size_t(rowCount) + size_t(row)];
}

bool YAudioPluginModular::GetLaneOutput(int32_t lane) const noexcept
{
    return lane >= 0 && size_t(lane) < laneOutputs.size() && laneOutputs[size_t(lane)] != 0;
}

void YAudioPluginModular::SetLaneOutput(int32_t lane, bool on) noexcept
{
    if (lane >= 0 && size_t(lane) < laneOutputs.size())
        laneOutputs[size_t(lane)] = on ? 1 : 0;
}

const YAudioPluginModular::RoutingNode& YAudioPluginModular::GetRoutingNode(int32_t index) const noexcept
{
    return *routingNodes[size_t(index)];
}

CORVALE_BLOCK_CODE int32_t YAudioPluginModular::GetProcessorCount() const
{
    return int32_t(routingNodes.size());
}

YSubPluginSlot* YAudioPluginModular::GetProcessor(int32_t index) const { return routingNodes[size_t(index)]->processor; }

void YAudioPluginModular::DefineParameters()
{
    YAudioPlugin::DefineParameters();
    laneOutputs.resize(size_t(laneCount), 1);
    grid.resize(size_t(laneCount) * size_t(rowCount), nullptr);
}

// --- Life cycle ------------------------------------------------------------------------------------

YAudioPluginModular::~YAudioPluginModular()
{
    // The worker stops first: it works on the processors. Then the processors go before the
    // members they refer to (the note memory, the grid).
    StopAsideWork();
    DropRoutings();
    DeleteSlots();
}

void YAudioPluginModular::Shutdown()
{
    StopAsideWork();
    YAudioPlugin::Shutdown();
    ClearProcessors();
}

void YAudioPluginModular::ClearProcessors()
{
    YAudioPlugin& top = GetTopPlugin();
    YScopedLock processingHold(top.GetProcessingLock());
    YScopedLock parameterHold(top.GetParameterLock());
    YScopedLock asideHold(asideLock);
    TakeBackAside();
    DropRoutings();
    DeleteSlots();
    std::fill(grid.begin(), grid.end(), nullptr);
}

void YAudioPluginModular::TouchProcessingState(int32_t samples) const noexcept
{
    // The host's own, then the routing the block walks, built under the block locks that a set-up
    // holds: its nodes (their pointer arrays and maps), each node's processor slot (whose fields
    // other threads may write, so prefetched) and its plug-in's state, and the final mix. The
    // processors no node runs are left out: the block reads nothing of theirs.
    YAudioPluginWithFX::TouchProcessingState(samples);
    platform::TouchBytes(routingNodes.data(), sizeof(routingNodes[0]) * routingNodes.size());
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
    {
        platform::TouchBytes(node.get(), sizeof(RoutingNode));
        platform::PrefetchBytes(node->processor, sizeof(Processor));
        if (const YAudioPlugin* plugin = node->processor->GetPlugin())
            plugin->TouchProcessingState(samples);
    }
    platform::TouchBytes(finalMix.data(), sizeof(finalMix[0]) * finalMix.size());
    platform::TouchBytes(directInput.data(), directInput.size());
    laneBuffers.Touch(samples);
    for (const std::vector<float>* block : {&silence, &scratch})
        platform::TouchBytes(block->data(), sizeof(float) * std::min(block->size(), size_t(std::max(samples, 0))));
}

void YAudioPluginModular::PrefetchPluginObject() const noexcept
{
    // The host's own object and those of the processors the routing runs.
    YAudioPluginWithFX::PrefetchPluginObject();
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
        if (const YAudioPlugin* plugin = node->processor->GetPlugin())
            plugin->PrefetchPluginObject();
}

void YAudioPluginModular::Setup_Locked()
{
    // The processors' set-ups below never meet the worker's, and what it set aside comes back.
    YScopedLock asideHold(asideLock);
    TakeBackAside();
    if (asideTask != nullptr)
        asideTask->Prepare();
    YAudioPluginWithFX::Setup_Locked();
    const int32_t channels = std::max(GetChannelCount(), 1);
    const int32_t length = std::max(kMinLaneBufferSamples, GetLongestBlock());
    YHostSideTable& table = EnsureHostSideTable();
    for (YDisplayFeed& feed : table.feeds)
    {
        feed.Reserve(std::max(channels, 2), length);
        feed.Reset();
    }
    ResizeLaneBuffers(laneCount, std::max(2, channels), GetBusStride(), length);
    NoteAsidePatience();
    UpdateRouting(false);
}

int32_t YAudioPluginModular::GetLongestBlock() const noexcept
{
    return std::max(GetMaxBlockSize(), 1) * std::max(GetOversamplingFactor(), 1);
}

void YAudioPluginModular::ResizeLaneBuffers(int32_t lanes, int32_t ownedSlots, int32_t stride, int32_t length)
{
    laneBuffers.Resize(lanes, ownedSlots, stride, length);
    const int32_t samples = laneBuffers.GetLength();
    if (int32_t(silence.size()) < samples)
        silence.assign(size_t(samples), 0.0f);
    if (int32_t(scratch.size()) < samples)
        scratch.assign(size_t(samples), 0.0f);
    // Buffers that moved are found again by every node and row delay.
    ResolveRoutingPointers();
}

void YAudioPluginModular::ProcessUpdate()
{
    GuardedCall("YAudioPluginModular::ProcessUpdate", [&] { YAudioPlugin::ProcessUpdate(); });
}

// --- Routing rebuild ---------------------------------------------------------------------------------

void YAudioPluginModular::UpdateRouting(bool notify)
{
    if (laneBuffers.GetSlotCount() == 0)
        return;
    int32_t idle = 0;
    if (!rebuildGuard.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        return;
    YRebuildGuardRelease release{rebuildGuard};

    YAudioPlugin& owner = IsPassive() ? GetTopPlugin() : *this;
    YScopedLock processingHold(owner.GetProcessingLock());
    YScopedLock parameterHold(owner.GetParameterLock());
    YScopedLock asideHold(asideLock);
    TakeBackAside();

    // What was compiled ahead is compiled anew below.
    DropRoutings();

    for (YSubPluginSlot* slot : slots)
    {
        // A processor switched on since the host's set-up is set up before it joins.
        if (auto* processor = dynamic_cast<Processor*>(slot))
            processor->SetupIfSwitchedOn();
    }
    const std::vector<uint8_t> switches = CurrentSwitches();
    CompiledRouting compiled;
    CompileRouting(switches, notify, compiled);
    InstallRouting(compiled);
    PrepareBankRoutings();

    // The full set-up runs this rebuild's set-up step again, which returns at the guard. The
    // processors a switch turned off keep their set-up there rather than wait for a new one, so
    // that the routings compiled above for switching back to them stay ready.
    if (notify && std::find(switches.begin(), switches.end(), uint8_t(1)) != switches.end())
    {
        keepSwitchedOffSetups = true;
        const YScopeExit lowerKeep([this]() noexcept { keepSwitchedOffSetups = false; });
        Setup();
    }
}

std::vector<uint8_t> YAudioPluginModular::CurrentSwitches() const
{
    std::vector<uint8_t> switches(size_t(slots.Count()), 0);
    for (int32_t i = 0; i < slots.Count(); ++i)
        if (const auto* processor = dynamic_cast<const Processor*>(slots[i]))
            switches[size_t(i)] = processor->enabled.IsOn() ? 1 : 0;
    return switches;
}

void YAudioPluginModular::CompileRouting(const std::vector<uint8_t>& switches, bool notify,
                                         CompiledRouting& compiled, bool touchProcessors)
{
    compiled.switches = switches;
    compiled.standIns.assign(switches.size(), 0);
    compiled.processors.assign(size_t(slots.Count()), nullptr);
    for (int32_t i = 0; i < slots.Count(); ++i)
        compiled.processors[size_t(i)] = dynamic_cast<Processor*>(slots[i]);
    compiled.nodes.clear();
    compiled.finalMix.clear();
    compiled.directInput.assign(size_t(laneCount), 0);
    compiled.latency = 0;
    compiled.zeroBeforeMix = false;

    // Whether a processor takes part, by its slot.
    const auto takesPart = [&](const Processor* processor) {
        for (int32_t i = 0; i < slots.Count() && size_t(i) < switches.size(); ++i)
            if (slots[i] == processor)
                return switches[size_t(i)] != 0;
        return false;
    };
    bool anyActive = false;
    for (uint8_t on : switches)
        anyActive = anyActive || on != 0;
    if (!anyActive)
    {
        std::fill(compiled.directInput.begin(), compiled.directInput.end(), uint8_t(1));
        return;
    }

    YModularRoutingCompiler::Layout layout;
    layout.laneCount = laneCount;
    layout.rowCount = rowCount;
    layout.channelCount = std::max(GetChannelCount(), 1);
    layout.stride = GetBusStride();
    layout.inputBusCount = GetInputBusCount();
    layout.outputBusCount = GetOutputBusCount();
    layout.inputNameCount = std::max(inputNames.Count(), 1);
    layout.laneOutputs = laneOutputs;

    std::vector<YModularRoutingCompiler::Cell> cells(size_t(laneCount) * size_t(rowCount));
    for (int32_t lane = 0; lane < laneCount; ++lane)
    {
        for (int32_t row = 0; row < rowCount; ++row)
        {
            Processor* processor = GetCell(lane, row);
            if (processor == nullptr || !takesPart(processor))
                continue;
            YProcessorLaneRouting::YLaneMasks routing;
            processor->routing.DeriveLaneMasks(lane, processor->GetModuleType().inputCount, routing);
            if (touchProcessors)
                processor->ComputeLaneMasks(lane);
            YModularRoutingCompiler::Cell& cell = cells[size_t(lane) * size_t(rowCount) + size_t(row)];
            cell.active = true;
            // A processor still waiting for its set-up cannot run: its lanes carry silence until
            // a compilation after its set-up routes it (never the input the lane held).
            if (processor->IsSetupDeferred())
            {
                cell.silent = true;
                for (int32_t i = 0; i < slots.Count() && size_t(i) < switches.size(); ++i)
                    if (slots[i] == processor)
                        compiled.standIns[size_t(i)] = 1;
            }
            cell.typeInputCount = processor->GetModuleType().inputCount;
            cell.inputCount = routing.inputCount;
            cell.outputCount = routing.outputCount;
            cell.inputMask = routing.inputMask;
            cell.stealMask = routing.inputStealMask;
            cell.outputMask = routing.outputMask;
            cell.inputIndexes.assign(routing.inputIndexes.begin(), routing.inputIndexes.end());
            cell.outputIndexes.assign(routing.outputIndexes.begin(), routing.outputIndexes.end());
        }
    }

    YModularRoutingCompiler::Plan plan;
    YModularRoutingCompiler::Compile(layout, cells,
                                     [&](int32_t lane, int32_t row) {
                                         Processor& processor = *GetCell(lane, row);
                                         if (!touchProcessors)
                                             return processor.GetPlugin()->ComputeLatency();
                                         if (notify)
                                             processor.Setup();
                                         processor.latency = processor.GetPlugin()->ComputeLatency();
                                         return processor.latency;
                                     },
                                     plan);

    for (const YModularRoutingCompiler::Node& compiledNode : plan.nodes)
    {
        Processor& processor = *GetCell(compiledNode.lane, compiledNode.row);
        auto node = std::make_unique<RoutingNode>();
        node->host = this;
        node->processor = &processor;
        const int32_t stride = layout.stride;
        node->inputPointers.SetCount(compiledNode.inputCount * stride);
        node->inputMap.SetCount(compiledNode.inputCount * stride);
        node->lanePointersIn.SetCount(compiledNode.inputCount * stride);
        for (int32_t k = 0; k < compiledNode.inputCount * stride; ++k)
            node->inputMap[k] = compiledNode.inputMap[size_t(k)];
        node->outputPointers.SetCount(compiledNode.outputCount * stride);
        node->outputMap.SetCount(compiledNode.outputCount * stride);
        node->lanePointersOut.SetCount(compiledNode.outputCount * stride);
        for (int32_t k = 0; k < compiledNode.outputCount * stride; ++k)
            node->outputMap[k] = compiledNode.outputMap[size_t(k)];
        for (int32_t k = 0; k < node->inputMap.Count(); ++k)
            if (node->inputMap[k] >= 0)
                node->mappedInputSlots.Add(k);
        for (int32_t k = 0; k < node->outputMap.Count(); ++k)
            if (node->outputMap[k] >= 0)
                node->mappedOutputSlots.Add(k);
        node->lanesOnly = node->mappedInputSlots.IsEmpty() && node->mappedOutputSlots.IsEmpty();
        for (int32_t i = 0; i < compiledNode.inputCount; ++i)
        {
            node->inputBases.Add(compiledNode.inputBases[size_t(i)]);
            node->inputHalves.Add(compiledNode.inputHalves[size_t(i)]);
        }
        for (int32_t j = 0; j < compiledNode.outputCount; ++j)
        {
            node->outputBases.Add(compiledNode.outputBases[size_t(j)]);
            node->outputHalves.Add(compiledNode.outputHalves[size_t(j)]);
        }
        if (compiledNode.rowDelay >= 0)
        {
            const YModularRoutingCompiler::RowDelay& delay = plan.rowDelays[size_t(compiledNode.rowDelay)];
            node->rowDelay = std::make_unique<RowDelay>();
            for (const YModularRoutingCompiler::RowDelayLane& lane : delay.lanes)
                node->rowDelay->AddLane(lane.delay, lane.hostBus, lane.base, lane.half, layout.channelCount, laneBuffers);
        }
        // The MIDI settings are the processor's own and the same in every compilation of this
        // grid: set here, ahead of the block that may swap the routing in (its install sets the
        // working counts).
        if (touchProcessors)
            processor.ApplyMIDIInputSettings();
        compiled.nodes.push_back(std::move(node));
    }
    compiled.directInput = plan.directInput;
    compiled.finalMix = plan.finalMix;
    compiled.live = plan.live;
    compiled.steal = plan.steal;
    compiled.written = plan.written;
    compiled.latency = plan.latency;
    compiled.zeroBeforeMix = plan.zeroBeforeMix;
    ResolveNodePointers(compiled.nodes);
}

void YAudioPluginModular::InstallRouting(CompiledRouting& compiled) noexcept
{
    const size_t count = std::min({size_t(slots.Count()), compiled.switches.size(), compiled.processors.size()});
    for (size_t i = 0; i < count; ++i)
    {
        if (Processor* processor = compiled.processors[i])
        {
            // A processor standing in is not routed: the routing stays behind its switch, so the
            // rebuild after its set-up still comes.
            const bool wasStandIn = i < routingStandIns.size() && routingStandIns[i] != 0;
            const bool standsIn = i < compiled.standIns.size() && compiled.standIns[i] != 0;
            const bool ran = processor->routing.active.load(std::memory_order_relaxed);
            const bool runs = compiled.switches[i] != 0 && !standsIn;
            processor->routing.active.store(runs, std::memory_order_relaxed);
            compiled.switches[i] = ran || wasStandIn ? 1 : 0;
            // A processor that goes off is set up again, off the audio thread, so that it starts
            // from silence when it comes back.
            if (ran && !runs && processor->heardSinceSetUp.load(std::memory_order_relaxed))
                AskAside(*processor, kAsideRefresh);
        }
    }
    routingStandIns.swap(compiled.standIns);
    routingNodes.swap(compiled.nodes);
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
    {
        node->processor->routing.workingInputCount = node->GetInputCount();
        node->processor->routing.workingOutputCount = node->GetOutputCount();
    }
    finalMix.swap(compiled.finalMix);
    directInput.swap(compiled.directInput);
    rowLive.swap(compiled.live);
    rowSteal.swap(compiled.steal);
    rowWritten.swap(compiled.written);
    const int32_t installed = compiled.latency;
    compiled.latency = latency.load(std::memory_order_relaxed);
    latency.store(installed, std::memory_order_relaxed);
    std::swap(zeroBeforeMix, compiled.zeroBeforeMix);
    AdvanceLayoutGeneration();
}

bool YAudioPluginModular::SwitchesAtValue(YMultiParameter& multi, double x, std::vector<uint8_t>& switches,
                                          bool wait)
{
    bool linksSwitch = false;
    std::optional<YScopedLock> linkHold;
    std::optional<YTriedLock> linkTry;
    if (wait)
        linkHold.emplace(multi.GetLinkLock());
    else
    {
        // A block holds the lock for a moment while it propagates: a few tries a moment apart
        // find it free, and a try never meets a holder that waits for the caller.
        for (int32_t attempt = 0; attempt < kLinkLockTries && !linkTry; ++attempt)
        {
            if (!linkTry.emplace(multi.GetLinkLock()).IsHeld())
            {
                linkTry.reset();
                std::this_thread::sleep_for(kLinkLockRetry);
            }
        }
        if (!linkTry)
            return false;
    }
    for (YParameterLink* link : multi.GetLinks())
    {
        const YParameter* target = link->assigned ? link->GetTarget() : nullptr;
        if (target == nullptr)
            continue;
        for (int32_t i = 0; i < slots.Count() && size_t(i) < switches.size(); ++i)
        {
            auto* processor = dynamic_cast<Processor*>(slots[i]);
            if (processor == nullptr || target != &processor->enabled)
                continue;
            switches[size_t(i)] = multi.GetBankValueAt(*link, x) >= 0.5 ? 1 : 0;
            linksSwitch = true;
        }
    }
    return linksSwitch;
}

void YAudioPluginModular::PrepareBankRoutings()
{
    preparedRoutings.clear();
    if (routingNodes.empty() && !IsDirectInput())
        return;
    CompileRoutingSet(false, true, preparedRoutings);
}

void YAudioPluginModular::CompileRoutingSet(bool compileCurrent, bool touchProcessors,
                                            std::vector<std::unique_ptr<CompiledRouting>>& routings)
{
    const std::vector<uint8_t> current = CurrentSwitches();
    if (compileCurrent)
    {
        auto compiled = std::make_unique<CompiledRouting>();
        CompileRouting(current, false, *compiled, touchProcessors);
        routings.push_back(std::move(compiled));
    }
    std::vector<std::vector<uint8_t>> seen;
    seen.push_back(current);
    for (int32_t m = 0; m < GetMultiParameterCount(); ++m)
    {
        YMultiParameter& multi = *GetMultiParameter(m);
        if (multi.mode != YMultiParameter::kBanks || multi.xyPad4Banks || !multi.enabled.IsOn())
            continue;
        const int32_t banks = std::clamp(multi.bankCount, 1, YMultiParameter::kMaxBankCount);
        for (int32_t bank = 0; bank < banks; ++bank)
        {
            // The value that selects the bank.
            const double span = multi.GetBankSpan();
            const double x = span > 0.0 ? std::clamp(double(bank) / span, 0.0, 1.0) : 0.0;
            std::vector<uint8_t> switches = current;
            // The worker only tries a link lock: a bank it finds busy is compiled when the blocks
            // need it.
            if (!SwitchesAtValue(multi, x, switches, touchProcessors) ||
                std::find(seen.begin(), seen.end(), switches) != seen.end())
                continue;
            seen.push_back(switches);
            auto compiled = std::make_unique<CompiledRouting>();
            CompileRouting(switches, false, *compiled, touchProcessors);
            routings.push_back(std::move(compiled));
        }
    }
}

bool YAudioPluginModular::SwitchedOnAreSetUp(const std::vector<uint8_t>& switches) const noexcept
{
    for (int32_t i = 0; i < slots.Count() && size_t(i) < switches.size(); ++i)
    {
        const auto* processor = dynamic_cast<const Processor*>(slots[i]);
        if (processor != nullptr && switches[size_t(i)] != 0 && processor->IsSetupDeferred())
            return false;
    }
    return true;
}

bool YAudioPluginModular::FitsSetUps(const CompiledRouting& compiled) const noexcept
{
    // A routing compiled for another slot list fits nothing.
    if (compiled.processors.size() != size_t(slots.Count()))
        return false;
    for (size_t i = 0; i < compiled.processors.size() && i < compiled.switches.size(); ++i)
    {
        const Processor* processor = compiled.processors[i];
        if (processor == nullptr || compiled.switches[i] == 0)
            continue;
        const bool standsIn = i < compiled.standIns.size() && compiled.standIns[i] != 0;
        // One the worker sets up aside still waits until the blocks take it back.
        if ((processor->IsSetupDeferred() || processor->IsAsideForSetUp()) != standsIn)
            return false;
    }
    return true;
}

void YAudioPluginModular::TakePreparedRouting() noexcept
{
    switchApplied.store(false, std::memory_order_relaxed);
    for (const std::unique_ptr<CompiledRouting>& prepared : preparedRoutings)
    {
        if (prepared->switches.size() != size_t(slots.Count()) || prepared->processors.size() != size_t(slots.Count()) ||
            prepared->latency != latency.load(std::memory_order_relaxed))
            continue;
        bool matches = true;
        for (size_t i = 0; i < prepared->processors.size() && matches; ++i)
            if (const Processor* processor = prepared->processors[i])
                matches = processor->enabled.IsOn() == (prepared->switches[i] != 0);
        if (matches && FitsSetUps(*prepared))
        {
            InstallRouting(*prepared);
            return;
        }
    }
}

void YAudioPluginModular::DropRoutings() noexcept
{
    preparedRoutings.clear();
    routingNodes.clear();
    routingStandIns.clear();
    finalMix.clear();
}

void YAudioPluginModular::ResolveRoutingPointers() noexcept
{
    ResolveNodePointers(routingNodes);
    for (const std::unique_ptr<CompiledRouting>& prepared : preparedRoutings)
        ResolveNodePointers(prepared->nodes);
}

void YAudioPluginModular::ResolveNodePointers(std::vector<std::unique_ptr<RoutingNode>>& nodes) noexcept
{
    const int32_t stride = GetBusStride();
    const int32_t channels = std::min(std::max(GetChannelCount(), 1), stride);
    for (const std::unique_ptr<RoutingNode>& node : nodes)
    {
        auto resolve = [&](YArray<float*, 12>& pointers, const YArray<int32_t, 12>& map, const YArray<int32_t, 6>& bases,
                           const YArray<int32_t, 6>& halves) {
            for (int32_t k = 0; k < pointers.Count(); ++k)
                pointers[k] = nullptr;
            for (int32_t i = 0; i < bases.Count(); ++i)
            {
                if (bases[i] < 0)
                    continue;
                for (int32_t c = 0; c < channels && i * stride + c < pointers.Count(); ++c)
                    if (map[i * stride + c] < 0)
                        pointers[i * stride + c] = laneBuffers.GetBuffer(bases[i] + c, halves[i]);
            }
        };
        resolve(node->lanePointersIn, node->inputMap, node->inputBases, node->inputHalves);
        resolve(node->lanePointersOut, node->outputMap, node->outputBases, node->outputHalves);
        for (int32_t k = 0; k < node->inputPointers.Count(); ++k)
            node->inputPointers[k] = node->lanePointersIn[k];
        for (int32_t k = 0; k < node->outputPointers.Count(); ++k)
            node->outputPointers[k] = node->lanePointersOut[k];
        // A node on lanes only gets its pointers here once, the second channel of a mono block
        // repeating the first as the block would set it; a node with mapped slots takes only
        // those from the host in each block.
        node->pointersAsResolved = true;
        node->resolvedChannels = channels;
        node->resolvedStride = stride;
        if (node->lanesOnly && channels == 1 && stride > 1)
        {
            for (int32_t k = 0; k + 1 < node->inputPointers.Count(); k += stride)
                node->inputPointers[k + 1] = node->inputPointers[k];
            for (int32_t k = 0; k + 1 < node->outputPointers.Count(); k += stride)
                node->outputPointers[k + 1] = node->outputPointers[k];
        }
        if (node->rowDelay != nullptr)
            node->rowDelay->ResolveChannels(laneBuffers);
    }
}

void YAudioPluginModular::RebuildRouting(bool onlyWhenBehind)
{
    YAudioPlugin& top = GetTopPlugin();
    // A switch that a block has followed already (the routing compiled ahead swapped in) leaves
    // nothing to do: the look goes first under the store lock only, which keeps the processors
    // in place and which blocks never take, so that a block meanwhile is not made to pass its
    // input through; then again under the block locks.
    // What stays of the storage built ahead is freed after the block locks are given back.
    SetupStorageAhead ahead;
    if (onlyWhenBehind)
    {
        const YTriedLock storeHold(top.GetTableLock());
        if (storeHold.IsHeld() && !IsRoutingBehindSwitches())
            return;
        // While blocks run, the worker follows the switches (it sets up what they switch on and
        // compiles the routings for them) and a block takes its work in: nothing here holds a
        // block lock or waits. Only a switch that changes the latency needs the rebuild below,
        // which reports it.
        if (!top.IsRenderingOffline() && IsAudioRunningElsewhere() &&
            !asideLatencyChange.load(std::memory_order_acquire))
        {
            RequestAsideWork();
            return;
        }
        // Processors switched on that still wait for their set-up have their storage built here,
        // off the block locks, so that the set-ups below hold them for a short while only.
        if (storeHold.IsHeld() && !top.IsRenderingOffline())
            BuildSetupStorageAhead(ahead);
    }
    bool changedLatency = false;
    {
        YScopedLock processingHold(top.GetProcessingLock());
        YScopedLock parameterHold(top.GetParameterLock());
        // A switch that landed after the last block looked is followed here as that block's
        // successor would: with the routing compiled ahead for it, when there is one, rather than a
        // rebuild that would set the chain up again under the blocks.
        if (onlyWhenBehind && !top.IsRenderingOffline() && IsRoutingBehindSwitches())
            TakePreparedRouting();
        if (onlyWhenBehind && !IsRoutingBehindSwitches())
            return;
        if (onlyWhenBehind && !top.IsRenderingOffline() && SetUpStandIns(ahead))
            return;
        // Read under the block locks: a block that swaps a routing compiled ahead in swaps its
        // latency with it.
        const int32_t before = latency.load(std::memory_order_relaxed);
        UpdateRouting(true);
        changedLatency = latency.load(std::memory_order_relaxed) != before;
    }
    if (changedLatency)
        SetupChangeRequested.ExecuteImmediately({nullptr, this, 0});
}

void YAudioPluginModular::BuildSetupStorageAhead(SetupStorageAhead& ahead, const std::vector<uint8_t>* switches)
{
    {
        YAudioPlugin& top = GetTopPlugin();
        YScopedLock processingHold(top.GetProcessingLock());
        YScopedLock parameterHold(top.GetParameterLock());
        if (laneBuffers.GetSlotCount() == 0)
            return;
        for (int32_t i = 0; i < slots.Count(); ++i)
        {
            auto* processor = dynamic_cast<Processor*>(slots[i]);
            if (processor == nullptr || !processor->IsSetupDeferred())
                continue;
            const bool on = switches != nullptr ? size_t(i) < switches->size() && (*switches)[size_t(i)] != 0
                                                : processor->enabled.IsOn();
            if (!on)
                continue;
            YAudioPlugin& plugin = *processor->GetPlugin();
            auto* source = dynamic_cast<YSetupStorageSource*>(&plugin);
            if (source == nullptr)
                continue;
            // The view the set-up will give the plug-in (SetupChildPlugin).
            const int32_t channels = std::max(GetChannelCount(), plugin.options.minChannelCount);
            std::unique_ptr<YSetupStorageSource::Storage> storage =
                source->PlanSetupStorage(GetProcessingSampleRate(), channels);
            if (storage != nullptr)
                ahead.emplace_back(&plugin, std::move(storage));
        }
    }
    for (auto& entry : ahead)
        entry.second->Build();
}

bool YAudioPluginModular::SetUpStandIns(SetupStorageAhead& ahead)
{
    if (laneBuffers.GetSlotCount() == 0)
        return false;
    YScopedLock asideHold(asideLock);
    TakeBackAside();
    bool anyStandIn = false;
    for (int32_t i = 0; i < slots.Count(); ++i)
    {
        const auto* processor = dynamic_cast<const Processor*>(slots[i]);
        if (processor == nullptr || processor->enabled.IsOn() == processor->routing.active.load(std::memory_order_relaxed))
            continue;
        const bool standsIn = size_t(i) < routingStandIns.size() && routingStandIns[size_t(i)] != 0;
        if (!processor->enabled.IsOn() || !standsIn || !processor->IsSetupDeferred())
            return false;
        anyStandIn = true;
    }
    if (!anyStandIn)
        return false;
    int32_t idle = 0;
    if (!rebuildGuard.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        return false;
    YRebuildGuardRelease release{rebuildGuard};
    for (YSubPluginSlot* slot : slots)
        HandOverSetupStorage(ahead, *slot);
    for (YSubPluginSlot* slot : slots)
        if (auto* processor = dynamic_cast<Processor*>(slot))
            processor->SetupIfSwitchedOn();
    CompiledRouting compiled;
    CompileRouting(CurrentSwitches(), false, compiled);
    if (compiled.latency != latency)
        return false;
    InstallRouting(compiled);
    PrepareBankRoutings();
    return true;
}

void YAudioPluginModular::HandOverSetupStorage(SetupStorageAhead& ahead, YSubPluginSlot& slot) noexcept
{
    if (!slot.IsSetupDeferred())
        return;
    for (auto& [plugin, storage] : ahead)
        if (plugin == slot.GetPlugin() && storage != nullptr)
            if (auto* source = dynamic_cast<YSetupStorageSource*>(plugin))
                source->AdoptSetupStorage(std::move(storage));
}

bool YAudioPluginModular::IsRoutingBehindSwitches() const noexcept
{
    for (YSubPluginSlot* slot : slots)
    {
        if (const auto* processor = dynamic_cast<const Processor*>(slot))
        {
            if (processor->enabled.IsOn() != processor->routing.active.load(std::memory_order_relaxed))
                return true;
        }
    }
    return false;
}

void YAudioPluginModular::FollowSwitchesInBlock()
{
    switchApplied.store(false, std::memory_order_relaxed);
    if (!IsRoutingBehindSwitches())
        return;
    const int32_t before = latency.load(std::memory_order_relaxed);
    UpdateRouting(false);
    RefreshInPlace();
    if (latency.load(std::memory_order_relaxed) != before)
        SetupChangeRequested.ExecuteImmediately({nullptr, this, 0});
}

bool YAudioPluginModular::MayReportLatency()
{
    YLockable& processingLock = GetProcessingLock();
    const YTriedLock tried(processingLock);
    if (!tried.IsHeld())
        return false;
    const int32_t before = latency.load(std::memory_order_relaxed);
    {
        YScopedLock processingHold(processingLock);
        YScopedLock parameterHold(GetParameterLock());
        UpdateRouting(false);
    }
    if (latency.load(std::memory_order_relaxed) != before)
        SetupChangeRequested.ExecuteImmediately({nullptr, this, 0});
    return true;
}

YAudioPluginModular::Processor* YAudioPluginModular::CreateProcessorAt(int32_t lane, int32_t row, const YModuleType& type,
                                                                     bool interactive)
{
    if (lane < 0 || lane >= laneCount || row < 0 || row >= rowCount ||
        grid.size() < size_t(laneCount) * size_t(rowCount))
        return nullptr;
    YAudioPlugin& top = GetTopPlugin();
    if (interactive && top.GetSuppressionCount() == 0)
        top.UndoStoreSettings(false);
    YScopedLock storeHold(top.GetTableLock());
    YScopedLock processingHold(top.GetProcessingLock());
    YScopedLock parameterHold(top.GetParameterLock());
    YScopedLock asideHold(asideLock);
    TakeBackAside();
    if (interactive)
        ParametersAboutToChange.ExecuteImmediately({nullptr, this, 0});

    Processor*& cell = grid[size_t(lane) * size_t(rowCount) + size_t(row)];
    if (cell != nullptr)
    {
        RemoveProcessor(cell);
        cell = nullptr;
    }
    // The constructor appends the processor to the slots, which own it.
    Processor* processor = new Processor(*this, type, MakeUniqueId(type.caption));
    cell = processor;

    if (interactive)
    {
        ParameterSetChanged.ExecuteImmediately({nullptr, this, 0});
        RebuildRouting();
        top.WakeUp();
        if (IsPassive())
            top.Setup();
    }
    return processor;
}

void YAudioPluginModular::RemoveProcessor(Processor* processor)
{
    // No node may point at a processor that goes; the next rebuild makes them again.
    DropRoutings();
    for (int32_t i = 0; i < slots.Count(); ++i)
    {
        if (slots[i] == processor)
        {
            slots.RemoveAt(i);
            delete processor;
            NoteSleepInputChanged();
            return;
        }
    }
}

// --- Block processing ---------------------------------------------------------------------------------

CORVALE_BLOCK_CODE void YAudioPluginModular::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    if (asideAtBlock.load(std::memory_order_relaxed))
        ServeAside();
    if (switchApplied.load(std::memory_order_acquire))
    {
        if (GetTopPlugin().IsRenderingOffline())
            FollowSwitchesInBlock();
        else
            TakePreparedRouting();
    }
    if (childPropagationsWaiting.load(std::memory_order_relaxed))
        CatchUpSwitchedOffProcessor();
    // The lane buffers hold the longest block set-up expects; anything longer runs in pieces,
    // with the caller's arrays moved along and set back afterwards.
    const int32_t piece = std::max(laneBuffers.GetLength(), 1);
    if (n <= piece || routingNodes.empty())
    {
        outputsLeftBounded = ProcessBlockPiece(inputs, outputs, n);
        ServeAsideAfterBlock();
        return;
    }
    const int32_t stride = GetBusStride();
    const int32_t inputSlots = inputs != nullptr ? GetInputBusCount() * stride : 0;
    const int32_t outputSlots = std::max(GetOutputBusCount(), 1) * stride;
    auto advance = [&](int32_t offset) {
        for (int32_t k = 0; k < inputSlots; ++k)
            if (inputs[k] != nullptr)
                inputs[k] += offset;
        for (int32_t k = 0; k < outputSlots; ++k)
            if (outputs[k] != nullptr)
                outputs[k] += offset;
    };
    int32_t done = 0;
    bool bounded = true;
    while (done < n)
    {
        const int32_t length = std::min(piece, n - done);
        bounded = ProcessBlockPiece(inputs, outputs, length) && bounded;
        advance(length);
        done += length;
    }
    advance(-done);
    outputsLeftBounded = bounded;
    ServeAsideAfterBlock();
}

void YAudioPluginModular::CatchUpSwitchedOffProcessor()
{
    for (YSubPluginSlot* slot : slots)
    {
        // One set aside catches up on the worker.
        YAudioPlugin* effect = slot->GetPlugin();
        if (effect != nullptr && !effect->IsSetAside() && effect->CatchUpWaitingPropagations())
            return;
    }
    childPropagationsWaiting.store(false, std::memory_order_relaxed);
}

YModularBlockContext YAudioPluginModular::MakeBlockContext(float** inputs, float** outputs, int32_t n,
                                                          int32_t channels, int32_t stride, int32_t inputBuses,
                                                          int32_t outputBuses) noexcept
{
    YModularBlockContext context;
    context.host = this;
    context.inputs = inputs;
    context.outputs = outputs;
    context.sampleCount = n;
    context.channelCount = channels;
    context.stride = stride;
    context.silence = silence.data();
    context.scratch = scratch.data();
    context.inputBusCount = inputBuses;
    context.outputBusCount = outputBuses;
    context.metersShown = AreMetersEnabled() && GetTopPlugin().IsEditorShown();
    context.transport = &GetTopPlugin().GetTransport();
    return context;
}

CORVALE_BLOCK_CODE bool YAudioPluginModular::ProcessBlockPiece(float** inputs, float** outputs,
                                                               int32_t n) noexcept
{
    const int32_t stride = GetBusStride();
    const int32_t channels = std::min(std::max(GetChannelCount(), 1), stride);
    const int32_t inputBuses = GetInputBusCount();
    const int32_t outputBuses = std::max(GetOutputBusCount(), 1);
    auto inputChannel = [&](int32_t bus, int32_t c) -> const float* {
        return inputs != nullptr && bus < inputBuses ? inputs[bus * stride + c] : nullptr;
    };

    if (slots.Count() == 0)
    {
        for (int32_t bus = 0; bus < outputBuses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                CopyOrSilence(bus < inputBuses ? inputChannel(bus, c) : nullptr, outputs[bus * stride + c], n);
        return false;
    }

    if (!directInput.empty() && directInput[0] != 0)
    {
        for (int32_t c = 0; c < channels; ++c)
            CopyOrSilence(inputChannel(0, c), outputs[c], n);
    }
    else if (routingNodes.empty())
    {
        for (int32_t k = 0; k < outputBuses * stride; ++k)
            if (outputs[k] != nullptr)
                platform::ZeroFloats(outputs[k], n);
        return false;
    }

    const YModularBlockContext context =
        MakeBlockContext(inputs, outputs, n, channels, stride, inputBuses, outputBuses);
    bool lastBounded = false;
    for (const std::unique_ptr<RoutingNode>& node : routingNodes)
        lastBounded = node->processor->Process(*node, context);

    if (zeroBeforeMix)
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] != nullptr)
                platform::ZeroFloats(outputs[c], n);
    for (const YModularRoutingCompiler::MixEntry& entry : finalMix)
    {
        const int32_t bus = entry.destinationLane % outputBuses;
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* source = laneBuffers.GetBuffer(entry.sourceLane * stride + c, entry.half);
            float* destination = outputs[bus * stride + c];
            if (source != nullptr && destination != nullptr)
                platform::AddInPlace(source, destination, n);
        }
    }
    // Nothing wrote the host's channels after the last node (no mix, no clearing): those its
    // processor bounded in place need no second bound.
    if (!lastBounded || zeroBeforeMix || !finalMix.empty())
        return false;
    const RoutingNode& last = *routingNodes.back();
    return AreOutputsBoundedBy(*last.processor->GetPlugin(), last.outputPointers.Data(), outputs);
}

void YAudioPluginModular::Processor::RefreshPointers(RoutingNode& node, const YModularBlockContext& context,
                                                     bool wantsTwo) noexcept
{
    const int32_t channels = context.channelCount;
    const int32_t stride = context.stride;
    auto hostInput = [&](int32_t index) -> float* {
        float* channel = context.inputs != nullptr && index < context.inputBusCount * stride ? context.inputs[index] : nullptr;
        return channel != nullptr ? channel : const_cast<float*>(context.silence);
    };
    auto hostOutput = [&](int32_t index) -> float* {
        float* channel = index < context.outputBusCount * stride ? context.outputs[index] : nullptr;
        return channel != nullptr ? channel : context.scratch;
    };
    for (int32_t i = 0; i < node.GetInputCount(); ++i)
    {
        const int32_t k = i * stride;
        for (int32_t c = 0; c < stride; ++c)
            node.inputPointers[k + c] = node.inputMap[k + c] >= 0 ? hostInput(node.inputMap[k + c]) : node.lanePointersIn[k + c];
        if (channels == 1 && stride > 1)
            node.inputPointers[k + 1] = node.inputPointers[k];
    }
    for (int32_t j = 0; j < node.GetOutputCount(); ++j)
    {
        const int32_t k = j * stride;
        for (int32_t c = 0; c < stride; ++c)
            node.outputPointers[k + c] =
                node.outputMap[k + c] >= 0 ? hostOutput(node.outputMap[k + c]) : node.lanePointersOut[k + c];
        if (channels == 1 && stride > 1)
            node.outputPointers[k + 1] = node.outputMap[k] >= 0 && wantsTwo ? context.scratch : node.outputPointers[k];
    }
}

void YAudioPluginModular::Processor::TakeHostChannels(RoutingNode& node, const YModularBlockContext& context) noexcept
{
    const int32_t inputSlots = context.inputs != nullptr ? context.inputBusCount * context.stride : 0;
    for (const int32_t k : node.mappedInputSlots)
    {
        const int32_t index = node.inputMap[k];
        float* channel = index < inputSlots ? context.inputs[index] : nullptr;
        node.inputPointers[k] = channel != nullptr ? channel : const_cast<float*>(context.silence);
    }
    const int32_t outputSlots = context.outputBusCount * context.stride;
    for (const int32_t k : node.mappedOutputSlots)
    {
        const int32_t index = node.outputMap[k];
        float* channel = index < outputSlots ? context.outputs[index] : nullptr;
        node.outputPointers[k] = channel != nullptr ? channel : context.scratch;
    }
}

bool YAudioPluginModular::Processor::Process(RoutingNode& node, const YModularBlockContext& context) noexcept
{
    YAudioPlugin& plugin = *GetPlugin();
    const bool bypassed = plugin.IsBypassed();
    if (bypassed && skipWhenBypassed)
        return false;
    // Set aside, or asked to be set up again after it went off (it must start from silence):
    // it stands in until the worker is done.
    const bool standsIn =
        (asideWanted.load(std::memory_order_relaxed) | asideStage.load(std::memory_order_acquire)) != 0;
    const int32_t n = context.sampleCount;
    const int32_t channels = context.channelCount;
    const int32_t stride = context.stride;
    const int32_t inputs = node.GetInputCount();
    const int32_t outputs = node.GetOutputCount();
    const bool repeatsChannel = channels == 1 && stride > 1;
    if (!node.pointersAsResolved || node.resolvedChannels != channels || node.resolvedStride != stride ||
        (repeatsChannel && !node.lanesOnly))
    {
        RefreshPointers(node, context, plugin.options.minChannelCount >= 2);
        node.pointersAsResolved = false;
    }
    else if (!node.lanesOnly)
        TakeHostChannels(node, context);
    float** inputPointers = inputs > 0 ? node.inputPointers.Data() : nullptr;
    float** outputPointers = node.outputPointers.Data();
    bool bounded = false;
    // The meters measure a processor that runs its own block while a view shows them.
    const bool measured = context.metersShown && !bypassed && !standsIn;
    GuardedCall("YAudioPluginModular::Processor::Process plugin", [&] {
        if (!context.metersShown)
            SkipMeters(n);
        else if (measured && inputs > 0)
            MeasureInput(inputPointers, n, channels);
        if (standsIn)
        {
            // A plug-in whose last block was bypassed passes its input, as its own block would.
            StandIn(node, context, plugin.GetBypassState());
        }
        else
        {
            // A bypassed plug-in that only passes its input through skips the block entry's steps.
            if (bypassed && plugin.PassBypassedBlock(inputPointers, outputPointers, n, *context.transport))
                bounded = true;
            else
                bounded = plugin.ProcessBlock(inputPointers, outputPointers, n, *context.transport);
            if (!plugin.IsPassingBypassed())
            {
                if (!heardSinceSetUp.load(std::memory_order_relaxed))
                    heardSinceSetUp.store(true, std::memory_order_relaxed);
            }
            else if (heardSinceSetUp.load(std::memory_order_relaxed))
            {
                // Its state is heard no more: set up again off the audio thread, it starts from
                // silence when the bypass ends.
                GetModularHost().AskAside(*this, kAsideRefresh);
            }
        }
        if (mute)
        {
            for (int32_t j = 0; j < outputs; ++j)
                for (int32_t c = 0; c < channels; ++c)
                    if (outputPointers[j * stride + c] != nullptr)
                        platform::ZeroFloats(outputPointers[j * stride + c], n);
        }
        if (measured)
            MeasureOutput(outputPointers, n, channels);
    });

    const int32_t feedIndex = GetFeedIndex();
    YHostSideTable* table = feedIndex >= 0 && outputs > 0 ? plugin.GetSharedRecord().hostSide.get() : nullptr;
    if (table != nullptr)
    {
        YDisplayFeed& feed = table->feeds[feedIndex];
        if (feed.Fits(n, channels))
        {
            const float gain = float(routing.feedGain);
            const bool overwrite = feed.PrepareWrite(n, channels);
            for (int32_t c = 0; c < channels; ++c)
            {
                const float* source = outputPointers[c];
                float* destination = feed.channels[size_t(c)].Data();
                if (source == nullptr)
                    continue;
                if (overwrite)
                    platform::MultiplyByConstant(source, gain, destination, n);
                else
                {
                    for (int32_t i = 0; i < n; ++i)
                        destination[i] += source[i] * gain;
                }
            }
        }
    }

    if (node.rowDelay != nullptr)
        node.rowDelay->Process(context);
    return bounded;
}

} // namespace corvale
