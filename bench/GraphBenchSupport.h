#pragma once

#include "ControlBenchSupport.h"

#include <cstdint>

namespace corvale::bench
{

// The bench style of the graph benches at an integer scale, with a font for the labels.
class YGraphBenchStyle : public YBenchStyle
{
public:
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }
    int32_t ScaleValue(int32_t pixels) override { return pixels * scale; }
    int32_t ScaleSize(int32_t pixels) override { return pixels * scale; }
    double GetScaleFactor() override { return scale; }
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t) override
    {
        static constexpr uint32_t colors[] = {0xFF101418u, 0xFFE0E0E0u, 0xFF80A0FFu, 0xFF40C040u, 0xFFC04040u};
        return color = colors[uint32_t(index) % 5u];
    }
    int32_t GetMetric(int32_t) override { return 128; }
    YFont* font = nullptr;
    int32_t scale = 1;
};

} // namespace corvale::bench
