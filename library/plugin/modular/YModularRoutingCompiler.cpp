// The routing compiler of the modular host: liveness bottom-up, then the processing order, buffer
// halves, row alignment and final mix top-down.

#include "plugin/modular/YModularRoutingCompiler.h"

#include <algorithm>

namespace corvale
{
namespace
{

constexpr int32_t kUntouchedRow = -1;
constexpr int32_t kSilentRow = -2;

// What a lane carries: an untouched plug-in input (row -1, source = its entry lane), silence
// written by a silent cell (row -2), or the signal in the lane's own buffers, produced in a row.
struct Content
{
    int32_t sourceLane = 0;
    int32_t row = kUntouchedRow;
};

uint64_t LaneBit(int32_t lane) noexcept { return uint64_t(1) << lane; }

// The lane of the second input with two input buses: lane 3, or the last lane with fewer lanes.
int32_t SecondInputLane(int32_t laneCount) noexcept { return laneCount >= 4 ? 3 : laneCount - 1; }

} // namespace

std::vector<int32_t> YModularRoutingCompiler::EntryLanes(const Layout& layout)
{
    const int32_t lanes = layout.laneCount;
    const int32_t ni = layout.inputBusCount;
    std::vector<uint8_t> entered(size_t(std::max(lanes, 0)), 0);
    if (lanes > 0)
        entered[0] = 1;
    for (int32_t i = 1; i < layout.inputNameCount; ++i)
    {
        int32_t lane = 0;
        if (ni >= 3)
            lane = i < ni ? i : 0;
        else if (ni == 2)
            lane = SecondInputLane(lanes);
        if (lane > 0 && lane < lanes)
            entered[size_t(lane)] = 1;
    }
    std::vector<int32_t> entryLanes(entered.size(), 0);
    int32_t current = 0;
    for (int32_t lane = 0; lane < lanes; ++lane)
    {
        if (entered[size_t(lane)] != 0)
            current = lane;
        entryLanes[size_t(lane)] = current;
    }
    return entryLanes;
}

int32_t YModularRoutingCompiler::HostBusOfEntryLane(const Layout& layout, int32_t entryLane)
{
    const int32_t ni = layout.inputBusCount;
    if (ni < 2)
        return 0;
    if (ni == 2)
        return entryLane != 0 && entryLane == SecondInputLane(layout.laneCount) ? 1 : 0;
    return entryLane % ni;
}

void YModularRoutingCompiler::Compile(const Layout& layout, const std::vector<Cell>& cells,
                                      const LatencyOf& latencyOf, Plan& plan)
{
    const int32_t lanes = layout.laneCount;
    const int32_t rows = layout.rowCount;
    const int32_t stride = std::max(layout.stride, 1);
    // A lane's channels are the slots lane x S + c, so no more than S channels fit in a lane.
    const int32_t channels = std::clamp(layout.channelCount, 1, stride);

    plan = Plan();
    plan.directInput.assign(size_t(std::max(lanes, 0)), 0);
    const bool shapeValid = lanes >= 1 && lanes <= kMaxLanes && rows >= 1 &&
                            cells.size() >= size_t(lanes) * size_t(rows);
    bool anyActive = false;
    if (shapeValid)
        for (size_t i = 0; i < size_t(lanes) * size_t(rows); ++i)
            anyActive = anyActive || cells[i].active;
    if (!anyActive)
    {
        std::fill(plan.directInput.begin(), plan.directInput.end(), uint8_t(1));
        return;
    }

    const uint64_t allLanes = lanes == 64 ? ~uint64_t(0) : LaneBit(lanes) - 1;
    auto cellAt = [&](int32_t lane, int32_t row) -> const Cell& { return cells[size_t(lane) * size_t(rows) + size_t(row)]; };
    std::vector<uint64_t>& live = plan.live;
    std::vector<uint64_t>& steal = plan.steal;
    std::vector<uint64_t>& written = plan.written;
    live.assign(size_t(rows) + 1, 0);
    steal.assign(size_t(rows) + 1, 0);
    written.assign(size_t(rows) + 1, 0);

    // Liveness, bottom-up: a processor whose outputs meet what is needed below makes its inputs
    // needed; an empty cell passes its lane's need upwards.
    for (int32_t lane = 0; lane < lanes; ++lane)
        if (size_t(lane) < layout.laneOutputs.size() && layout.laneOutputs[size_t(lane)] != 0)
            live[size_t(rows)] |= LaneBit(lane);
    for (int32_t row = rows - 1; row >= 0; --row)
    {
        const uint64_t below = live[size_t(row) + 1];
        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            const Cell& cell = cellAt(lane, row);
            if (cell.active)
            {
                if ((cell.outputMask & below) != 0)
                {
                    live[size_t(row)] |= cell.inputMask & allLanes;
                    steal[size_t(row)] |= cell.stealMask & allLanes;
                    written[size_t(row)] |= cell.outputMask & allLanes;
                }
            }
            else if ((below & LaneBit(lane)) != 0)
                live[size_t(row)] |= LaneBit(lane);
        }
    }

    // Top-down.
    const std::vector<int32_t> entryLanes = EntryLanes(layout);
    std::vector<Content> content(static_cast<size_t>(lanes));
    for (int32_t lane = 0; lane < lanes; ++lane)
        content[size_t(lane)] = Content{entryLanes[size_t(lane)], kUntouchedRow};
    std::vector<uint8_t> produced(size_t(lanes), 0);
    std::vector<uint8_t> readAfterWrite(size_t(lanes), 0);
    std::vector<int32_t> half(size_t(lanes), 0);
    std::vector<int32_t> lastWriterNode(size_t(lanes), -1);
    std::vector<int32_t> lastWriterOutput(size_t(lanes), -1);
    std::vector<int32_t> laneLatency(size_t(lanes), 0);
    int32_t totalLatency = 0;

    for (int32_t row = 0; row < rows; ++row)
    {
        written[size_t(row)] = 0;
        int32_t rowLatency = 0;
        std::fill(laneLatency.begin(), laneLatency.end(), 0);
        // Inputs read the contents as the row found them; writes go to the next contents.
        std::vector<Content> next = content;
        const uint64_t liveHere = live[size_t(row)];
        const uint64_t liveBelow = live[size_t(row) + 1];
        int32_t lastNodeOfRow = -1;

        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            const Cell& cell = cellAt(lane, row);
            if (!cell.active || (cell.outputMask & liveBelow) == 0)
                continue;
            // A processor with inputs needs at least one live input lane; a generator needs none.
            if ((cell.inputMask & liveHere) == 0 && cell.typeInputCount != 0)
                continue;
            written[size_t(row)] |= cell.outputMask & allLanes;
            if (cell.silent)
            {
                for (int32_t q = 0; q < lanes; ++q)
                    if ((cell.outputMask & LaneBit(q)) != 0)
                    {
                        next[size_t(q)] = Content{q, kSilentRow};
                        produced[size_t(q)] = 0;
                        readAfterWrite[size_t(q)] = 0;
                        lastWriterNode[size_t(q)] = -1;
                        lastWriterOutput[size_t(q)] = -1;
                    }
                continue;
            }

            const int32_t nodeIndex = int32_t(plan.nodes.size());
            plan.nodes.emplace_back();
            Node& node = plan.nodes.back();
            node.lane = lane;
            node.row = row;
            node.latency = latencyOf ? std::max(latencyOf(lane, row), 0) : 0;
            rowLatency = std::max(rowLatency, node.latency);
            lastNodeOfRow = nodeIndex;

            const int32_t inputCount = std::clamp(cell.inputCount, 0, lanes);
            node.inputCount = inputCount;
            node.inputMap.assign(size_t(inputCount) * size_t(stride), -1);
            node.inputBases.assign(size_t(inputCount), -1);
            node.inputHalves.assign(size_t(inputCount), 0);
            int32_t previousLane = lane;
            for (int32_t i = 0; i < inputCount; ++i)
            {
                const int32_t index = size_t(i) < cell.inputIndexes.size() ? cell.inputIndexes[size_t(i)] : -1;
                int32_t inputLane = lane;
                if (index >= 0 && index < lanes)
                    inputLane = index;
                else if (i >= 1 && cell.typeInputCount == 2)
                    inputLane = previousLane;
                previousLane = inputLane;

                const Content& source = content[size_t(inputLane)];
                if (source.row == kSilentRow)
                {
                    for (int32_t c = 0; c < channels; ++c)
                        node.inputMap[size_t(i * stride + c)] = kSilentBus * stride + c;
                }
                else if (source.row == kUntouchedRow)
                {
                    const int32_t bus = HostBusOfEntryLane(layout, source.sourceLane);
                    for (int32_t c = 0; c < channels; ++c)
                        node.inputMap[size_t(i * stride + c)] = bus * stride + c;
                }
                else
                {
                    const int32_t q = source.sourceLane;
                    readAfterWrite[size_t(q)] = 1;
                    node.inputBases[size_t(i)] = q * stride;
                    node.inputHalves[size_t(i)] = half[size_t(q)];
                }
            }

            const int32_t outputCount = std::clamp(cell.outputCount, 0, lanes);
            node.outputCount = outputCount;
            node.outputMap.assign(size_t(outputCount) * size_t(stride), -1);
            node.outputBases.assign(size_t(outputCount), 0);
            node.outputHalves.assign(size_t(outputCount), 0);
            for (int32_t j = 0; j < outputCount; ++j)
            {
                const int32_t index = size_t(j) < cell.outputIndexes.size() ? cell.outputIndexes[size_t(j)] : -1;
                const int32_t target = index >= 0 && index < lanes ? index : lane;
                laneLatency[size_t(target)] = node.latency;
                lastWriterNode[size_t(target)] = nodeIndex;
                lastWriterOutput[size_t(target)] = j;
                readAfterWrite[size_t(target)] = 0;
                node.outputBases[size_t(j)] = target * stride;
                node.outputHalves[size_t(j)] = 1 - half[size_t(target)];
            }

            for (int32_t q = 0; q < lanes; ++q)
                if ((cell.outputMask & LaneBit(q)) != 0)
                {
                    next[size_t(q)] = Content{q, row};
                    produced[size_t(q)] = 1;
                }
        }

        // Every processor of the row wrote the other half of what it read.
        for (int32_t q = 0; q < lanes; ++q)
            if ((written[size_t(row)] & LaneBit(q)) != 0)
                half[size_t(q)] = 1 - half[size_t(q)];

        if (rowLatency > 0 && lastNodeOfRow >= 0)
        {
            RowDelay delay;
            delay.row = row;
            delay.latency = rowLatency;
            delay.lanes.resize(size_t(lanes));
            for (int32_t q = 0; q < lanes; ++q)
            {
                RowDelayLane& entry = delay.lanes[size_t(q)];
                entry.delay = rowLatency - laneLatency[size_t(q)];
                entry.base = q * stride;
                entry.half = half[size_t(q)];
                if (next[size_t(q)].row == kUntouchedRow)
                {
                    entry.hostBus = HostBusOfEntryLane(layout, next[size_t(q)].sourceLane);
                    next[size_t(q)] = Content{q, row};
                }
                else if (next[size_t(q)].row == kSilentRow)
                {
                    // Delayed silence: the lane's buffer cleared, then run through the line.
                    entry.hostBus = kSilentBus;
                    next[size_t(q)] = Content{q, row};
                }
            }
            plan.nodes[size_t(lastNodeOfRow)].rowDelay = int32_t(plan.rowDelays.size());
            plan.rowDelays.push_back(std::move(delay));
            totalLatency += rowLatency;
        }

        // A stolen lane that the row does not write carries nothing further down.
        live[size_t(row) + 1] &= (liveHere & ~steal[size_t(row)]) | written[size_t(row)];
        content = std::move(next);
    }

    // The final mix: the first lane mixed without latency is written straight into the output
    // (or is lane 0's untouched input, copied there); every further lane is added afterwards.
    const int32_t outputBuses = std::max(layout.outputBusCount, 1);
    bool mixed = false;
    bool silentSkipped = false;
    for (int32_t lane = 0; lane < lanes; ++lane)
    {
        if ((live[size_t(rows)] & LaneBit(lane)) == 0)
            continue;
        // A lane ending in silence adds nothing.
        if (content[size_t(lane)].row == kSilentRow)
        {
            silentSkipped = true;
            continue;
        }
        if (lane != 0 && produced[size_t(lane)] == 0)
            continue;
        const int32_t writerIndex = lastWriterNode[size_t(lane)];
        if (totalLatency > 0 || mixed || readAfterWrite[size_t(lane)] != 0 || (lane != 0 && writerIndex < 0))
        {
            const int32_t q = content[size_t(lane)].sourceLane;
            plan.finalMix.push_back(MixEntry{q, half[size_t(q)], lane});
        }
        else if (writerIndex >= 0)
        {
            Node& writer = plan.nodes[size_t(writerIndex)];
            const int32_t j = lastWriterOutput[size_t(lane)];
            const int32_t bus = lane % outputBuses;
            for (int32_t c = 0; c < channels; ++c)
                writer.outputMap[size_t(j * stride + c)] = bus * stride + c;
            mixed = true;
        }
        else
        {
            mixed = true;
            if (layout.inputBusCount > 0)
                plan.directInput[0] = 1;
        }
    }

    plan.latency = totalLatency;
    // Nothing written straight into the output while a silent lane stood in for it: the output
    // is cleared for the mix.
    plan.zeroBeforeMix = totalLatency > 0 || (silentSkipped && !mixed);
}

} // namespace corvale
