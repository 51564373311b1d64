/*
 * Turns a processor's lane settings into masks, lists and counts, and stores them. DeriveLaneMasks
 * starts from copies of the present fields and rewrites the derived side; ComputeLaneMasks runs it
 * and takes the result over. The sign of the type's input count picks the source: negative reads
 * the masks, otherwise the index and steal lists. Reset has to come first, because it sizes the
 * lists to the lane count and the other methods index them without growing them.
 */
#include "plugin/modular/YProcessorLaneRouting.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corvale
{

namespace
{

// The count a stored value is read back as when the module type's count is variable.
constexpr int32_t kVariableCountDefault = 2;

// "InputIndex" and 3 give "InputIndex3".
YHashedName IndexedKey(const char* base, int32_t index)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%s%d", base, index);
    return YHashedName(YString(buffer));
}

// A 64-bit lane mask: written when it differs from the default, the default when absent.
void StoreMask(YStoreContext& context, const char* key, uint64_t& mask, uint64_t defaultMask)
{
    if (context.IsStoring())
    {
        // Written as a signed number: a mask with lane 63 set is stored negative, and the cast on
        // loading restores the same bits.
        if (mask != defaultMask)
            context.node->SetAttribute(YHashedName(key), YVariant(static_cast<int64_t>(mask)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    mask = value != nullptr ? static_cast<uint64_t>(value->GetInt64()) : defaultMask;
}

// A 32-bit value under an indexed key.
void StoreIndexedInt(YStoreContext& context, const char* base, int32_t index, int32_t& field, int32_t defaultValue)
{
    const YHashedName key = IndexedKey(base, index);
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(key, YVariant(field));
        return;
    }
    YXMLAttribute* attribute = context.node->FindAttribute(key);
    field = attribute != nullptr ? attribute->GetValue().GetInt() : defaultValue;
}

// An 8-bit switch under an indexed key.
void StoreIndexedFlag(YStoreContext& context, const char* base, int32_t index, uint8_t& field)
{
    const YHashedName key = IndexedKey(base, index);
    if (context.IsStoring())
    {
        if (field != 0)
            context.node->SetAttribute(key, YVariant(int8_t(1)));
        return;
    }
    YXMLAttribute* attribute = context.node->FindAttribute(key);
    field = attribute != nullptr && attribute->GetValue().GetBool() ? 1 : 0;
}

} // namespace

uint64_t YProcessorLaneRouting::GetLaneBits() const noexcept
{
    // Shifting a 64-bit value by 64 is undefined, so the full host is handled apart; 3 lanes give
    // 8 - 1 = 7.
    return laneCount >= kMaxLanes ? ~uint64_t(0) : (uint64_t(1) << laneCount) - 1;
}

uint64_t YProcessorLaneRouting::LaneBit(int32_t lane) const noexcept
{
    // A lane outside the host gives no bit, which keeps the shift valid and lets callers combine
    // the result unchecked.
    return lane >= 0 && lane < laneCount ? uint64_t(1) << lane : 0;
}

void YProcessorLaneRouting::Reset(int32_t lanes, int32_t typeInputCount, int32_t typeOutputCount)
{
    laneCount = std::clamp(lanes, 1, kMaxLanes);
    inputIndexes.SetCount(laneCount);
    inputSteals.SetCount(laneCount);
    outputIndexes.SetCount(laneCount);
    for (int32_t lane = 0; lane < laneCount; ++lane)
    {
        inputIndexes[lane] = -1;
        inputSteals[lane] = 0;
        outputIndexes[lane] = -1;
    }
    // A variable count is derived from the input mask, empty so far.
    inputCount = std::clamp(typeInputCount, 0, laneCount);
    // The working counts keep the type's raw value, so a variable count stays negative here.
    workingInputCount = typeInputCount;
    // A type count of -2 gives two outputs, or one on a host with a single lane.
    outputCount = std::min(std::abs(typeOutputCount), laneCount);
    workingOutputCount = typeOutputCount;
    inputMask = 0;
    inputStealMask = 0;
    outputMask = 0;
    feedIndex = -1;
    feedGain = 1.0;
}

void YProcessorLaneRouting::ComputeLaneMasks(int32_t ownLane, int32_t typeInputCount)
{
    // The output count is not taken over below, since the derivation passes it through unchanged.
    YLaneMasks masks;
    DeriveLaneMasks(ownLane, typeInputCount, masks);
    inputCount = masks.inputCount;
    inputMask = masks.inputMask;
    inputStealMask = masks.inputStealMask;
    outputMask = masks.outputMask;
    inputIndexes = masks.inputIndexes;
    inputSteals = masks.inputSteals;
    outputIndexes = masks.outputIndexes;
}

void YProcessorLaneRouting::DeriveLaneMasks(int32_t ownLane, int32_t typeInputCount, YLaneMasks& masks) const
{
    masks.inputCount = inputCount;
    masks.outputCount = outputCount;
    masks.inputMask = inputMask;
    masks.inputStealMask = inputStealMask;
    masks.inputIndexes = inputIndexes;
    masks.inputSteals = inputSteals;
    masks.outputIndexes = outputIndexes;
    masks.outputMask = 0;
    if (typeInputCount < 0)
    {
        // Lists the set bits in ascending lane order: input mask 0b1010 with steal mask 0b1000
        // gives count 2, indexes 1 and 3, steals 0 and 1. A steal bit without its input bit has no
        // list entry, and entries beyond the count keep their old values.
        masks.inputCount = 0;
        for (int32_t lane = 0; lane < laneCount; ++lane)
        {
            if ((inputMask & LaneBit(lane)) == 0)
                continue;
            masks.inputIndexes[masks.inputCount] = lane;
            masks.inputSteals[masks.inputCount] = (inputStealMask & LaneBit(lane)) != 0 ? 1 : 0;
            ++masks.inputCount;
        }
    }
    else
    {
        masks.inputMask = 0;
        masks.inputStealMask = 0;
        int32_t firstLane = ownLane;
        for (int32_t input = 0; input < inputCount; ++input)
        {
            // Index -1 means automatic and falls back to the own lane. In lane 1 with a type count
            // of 2, indexes 3 and -1 both read lane 3, so the mask is 0b1000; with a type count of
            // 3, indexes 3, -1, -1 read lanes 3, 1, 1. The list itself keeps its -1, so the
            // automatic choice follows the processor into another lane.
            int32_t lane = inputIndexes[input] >= 0 ? inputIndexes[input] : ownLane;
            // A second input left automatic reads the same lane as the first.
            if (input == 1 && typeInputCount == 2 && inputIndexes[1] == -1)
                lane = firstLane;
            if (input == 0)
                firstLane = lane;
            masks.inputMask |= LaneBit(lane);
            // When two inputs share a lane, one steal setting is enough to mark that lane as
            // consumed.
            if (inputSteals[input] != 0)
                masks.inputStealMask |= LaneBit(lane);
        }
    }
    int32_t lane = ownLane;
    for (int32_t output = 0; output < outputCount; ++output)
    {
        masks.outputIndexes[output] = lane;
        masks.outputMask |= LaneBit(lane);
        // Wraps past the last lane: three outputs from lane 3 of 4 go to lanes 3, 0 and 1, mask
        // 0b1011. A count no larger than the lane count keeps the lanes distinct.
        lane = lane + 1 < laneCount ? lane + 1 : 0;
    }
}

void YProcessorLaneRouting::Store(YStoreContext& context, int32_t typeInputCount, int32_t typeOutputCount)
{
    const bool loading = context.IsLoading();
    const uint64_t laneBits = GetLaneBits();

    // A fixed count is not stored; a load then relies on the count Reset left.
    if (typeInputCount < 0)
    {
        StoreSparseInt(context, "InputCount", inputCount, kVariableCountDefault);
        // Limited before the loop below, which uses the count to index lists that hold one entry
        // per lane.
        if (loading)
            inputCount = std::clamp(inputCount, 0, laneCount);
    }
    // The default is lane 0 alone, so an empty mask is written out as 0 and a missing attribute
    // loads as 1.
    StoreMask(context, "MaskIn", inputMask, 1);
    StoreMask(context, "MaskInSteal", inputStealMask, 0);
    if (loading)
    {
        // Drops lanes this host does not have: with 4 lanes, 0b11111 becomes 0b01111.
        inputMask &= laneBits;
        inputStealMask &= laneBits;
    }
    for (int32_t input = 0; input < inputCount; ++input)
    {
        StoreIndexedInt(context, "InputIndex", input, inputIndexes[input], -1);
        StoreIndexedFlag(context, "InputSteal", input, inputSteals[input]);
        // The lower limit is -1 and not 0, because -1 stands for an automatic input.
        if (loading)
            inputIndexes[input] = std::clamp(inputIndexes[input], -1, laneCount - 1);
    }

    if (typeOutputCount < 0)
    {
        StoreSparseInt(context, "OutputCount", outputCount, kVariableCountDefault);
        if (loading)
            outputCount = std::clamp(outputCount, 0, laneCount);
    }
    StoreMask(context, "MaskOut", outputMask, 1);
    if (loading)
        outputMask &= laneBits;
    for (int32_t output = 0; output < outputCount; ++output)
    {
        // The default here is 0 while Reset fills in -1, so an entry not derived yet is written
        // out. Loaded values last until the next derivation, which rebuilds them from the own
        // lane.
        StoreIndexedInt(context, "OutputIndex", output, outputIndexes[output], 0);
        if (loading)
            outputIndexes[output] = std::clamp(outputIndexes[output], -1, laneCount - 1);
    }

    // Not limited on loading: GetFeedIndex turns an index outside the feeds into -1, and a later
    // save still writes the stored number.
    StoreSparseInt(context, "FeedbackChannel", feedIndex, -1);
    StoreSparseDouble(context, "FeedbackGain", feedGain, 1.0);
    // The gain is applied in single precision.
    if (loading)
        feedGain = std::clamp(feedGain, -double(std::numeric_limits<float>::max()),
                              double(std::numeric_limits<float>::max()));
}

} // namespace corvale
