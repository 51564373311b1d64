#include "gui/YControlStaticTables.h"

#include "dsp/colors/YColor.h"
#include "platform/MonotonicClock.h"

#include <array>

namespace corvale
{

namespace
{

using ControlColorTable = std::array<uint32_t, 2 * kControlColorPairCount>;

// Hue, saturation and value of each colour: brighter (value 120) and darker (60) in turn.
ControlColorTable MakeControlColorTable()
{
    static constexpr uint8_t kHueSaturationValue[2 * kControlColorPairCount][3] = {
        {192, 255, 120}, {160, 255, 60}, {128, 255, 120}, {96, 255, 60}, {64, 255, 120},
        {32, 255, 60},   {255, 255, 120}, {224, 255, 60}, {192, 255, 120}, {160, 255, 60},
    };
    ControlColorTable table{};
    for (size_t i = 0; i < table.size(); ++i)
    {
        uint32_t color = 0xFF000000u;
        HSVToRGB(color, kHueSaturationValue[i][0], kHueSaturationValue[i][1], kHueSaturationValue[i][2]);
        table[i] = color | 0xFF000000u;
    }
    return table;
}

const ControlColorTable controlMeterColors = MakeControlColorTable();
const ControlColorTable controlCurveColors = MakeControlColorTable();
const int64_t controlLoadTimeMilliseconds = platform::GetMonotonicMilliseconds();
std::atomic<int32_t> controlBaseCounters[kControlBaseCounterCount] = {0, 0};

} // namespace

const uint32_t* GetControlColorPairs(int32_t table) noexcept
{
    return table == 1 ? controlCurveColors.data() : controlMeterColors.data();
}

int64_t GetGuiLoadTimeMilliseconds() noexcept { return controlLoadTimeMilliseconds; }

std::atomic<int32_t>& GetControlBaseCounter(int32_t index) noexcept
{
    return controlBaseCounters[index == 1 ? 1 : 0];
}

} // namespace corvale
