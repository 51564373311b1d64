/*
 * Prepares the delay lines of a tap-based generator for a channel count, touches the lines ahead
 * of a block, and saves or loads the tap times and levels. Setup has to run first, as Touch walks
 * the per-channel lines it makes. The taps go through StoreTaps, which handles each set on its own
 * and turns its values into two XML children of little-endian doubles, so stored settings do not
 * depend on the machine's byte order.
 */
#include "processors/reverb/YReverbEarlyGenerator.h"

#include "core/strings/YFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// Eight bytes for each tap, the size of one stored double; times and levels each fill a block of
// this size.
constexpr int32_t kSetBytes = YReverbEarlyGenerator::kTapsPerSet * 8;

// Puts the set's number into the placeholder, so set 2 with "c{0}Time" gives "c2Time". Saving and
// loading must use the same formats to find each other's children.
YString ChildName(const char* format, int32_t set)
{
    YFormatter formatter(format);
    formatter.AddInteger(set);
    return formatter.GetResult();
}

// Shifting the bits instead of copying the memory fixes the byte order: 1.0 is written as six zero
// bytes, then F0 and 3F.
void WriteLittleEndian(uint8_t* bytes, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int32_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double ReadLittleEndian(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < 8; ++i)
        bits |= uint64_t(bytes[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads the whole doubles of a child's value (none when the child is missing); answers how many.
int32_t ReadValues(YXMLNode* element, const YString& name, uint8_t (&bytes)[kSetBytes])
{
    YXMLNode* child = element->FindSubItem(YTextRef(name));
    if (child == nullptr)
        return 0;
    // A negative answer counts as 0 and a partial double at the end is dropped, so 20 bytes give 2
    // values.
    const int64_t read = child->GetValueData(bytes, kSetBytes, false, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(read, 0, kSetBytes) / 8);
}

// A loaded tap value: the value and the processing value, marked changed, without notification.
template <typename Parameter>
void LoadTap(Parameter& parameter, double value, double low, double high)
{
    // NaN and infinity leave the parameter at its present value; a finite value outside the range
    // is clamped, so a time of 1.5 loads as 1.0.
    if (!std::isfinite(value))
        return;
    parameter.property.Write(std::clamp(value, low, high));
    parameter.SyncAppliedValue();
}

void WriteChild(YXMLNode* element, const YString& name, const uint8_t* bytes)
{
    // Reuses a child that already exists, so saving twice into one node replaces the value instead
    // of adding a duplicate.
    element->GetOrAddSubItem(YTextRef(name))->SetValueData(bytes, kSetBytes, false);
}

} // namespace

void YReverbEarlyGenerator::Touch(int32_t samples) const noexcept
{
    if (!early.IsOn())
        return;
    head.Touch(samples);
    for (int32_t c = 0; c < directRings.Count(); ++c)
    {
        const YDelayLine& ring = directRings[c].ring;
        if (ring.GetLength() == 0)
            continue;
        ring.Touch(samples);
        // Monophonic mode reads cache 0 for each channel; otherwise even channels use cache 0 and
        // odd ones cache 1, so channel 3 takes cache 1.
        const YTapCache& cache = tapCache[monophonic.IsOn() ? 0 : (c & 1)];
        if (cache.valid)
            for (int32_t i = 0; i < cache.taps.count; ++i)
                ring.Touch(samples, cache.taps.delays[i]);
    }
    for (const YArray<YDelayLine, 2>& lines : tapLines)
        for (const YDelayLine& line : lines)
            line.Touch(samples);
}

void YReverbEarlyGenerator::Setup(int32_t channelCount, int32_t modulationSpan, uint64_t& seed)
{
    head.Setup(channelCount, modulationSpan, seed);
    const int32_t channels = std::max(channelCount, 0);
    // Holds -1 while the lines are being rebuilt and gets the real count only at the end, when all
    // of them are ready.
    lineChannels = -1;
    directRings.SetCount(channels);
    // Each line starts as a fresh one but keeps its storage for the same size again (a resume):
    // the sizing that follows allocates nothing then, and only what was written is zeroed.
    for (int32_t c = 0; c < channels; ++c)
    {
        directRings[c].ring.Clear();
        directRings[c].spare.Clear();
    }
    for (auto& lines : tapLines)
    {
        lines.SetCount(channels);
        for (int32_t c = 0; c < channels; ++c)
            lines[c].Clear();
    }
    lineChannels = channels;
}

void YReverbEarlyGenerator::StoreTaps(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    for (int32_t set = 0; set < kTapSets; ++set)
    {
        if (context.IsStoring())
            StoreTapSet(context, set);
        else
            LoadTapSet(context, set);
    }
}

void YReverbEarlyGenerator::StoreTapSet(YStoreContext& context, int32_t set)
{
    uint8_t times[kSetBytes];
    uint8_t levels[kSetBytes];
    for (int32_t tap = 0; tap < kTapsPerSet; ++tap)
    {
        WriteLittleEndian(times + 8 * tap, Time(set, tap).property.Get());
        WriteLittleEndian(levels + 8 * tap, Level(set, tap).property.Get());
    }
    WriteChild(context.node, ChildName("c{0}Time", set), times);
    WriteChild(context.node, ChildName("c{0}Level", set), levels);
}

void YReverbEarlyGenerator::LoadTapSet(YStoreContext& context, int32_t set)
{
    uint8_t times[kSetBytes];
    uint8_t levels[kSetBytes];
    const int32_t timeCount = ReadValues(context.node, ChildName("c{0}Time", set), times);
    const int32_t levelCount = ReadValues(context.node, ChildName("c{0}Level", set), levels);
    // Only the values actually read are used, as the rest of the buffers is uninitialized. Taps
    // beyond a short or missing child keep their present values, and times and levels are counted
    // separately.
    for (int32_t tap = 0; tap < kTapsPerSet; ++tap)
    {
        if (tap < timeCount)
            LoadTap(Time(set, tap), ReadLittleEndian(times + 8 * tap), 0.0, 1.0);
        if (tap < levelCount)
            LoadTap(Level(set, tap), ReadLittleEndian(levels + 8 * tap), -1.0, 1.0);
    }
}

} // namespace corvale
