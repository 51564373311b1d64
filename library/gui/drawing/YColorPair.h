#pragma once

#include "gui/drawing/YDrawer.h"

#include <cstdint>

namespace corvale
{

// The two-colour colour source: a start and an end colour. It is uniform when the two are equal;
// the colour at a position runs from the start (0) to the end (1) channel by channel; a drawer's
// fill colour is the end colour.
class YColorPair final : public YColorSource
{
public:
    YColorPair(uint32_t start, uint32_t end) noexcept : start(start), end(end) {}

    bool GetFlag() const override;
    uint32_t& GetColorAt(uint32_t& color, float position) const override;
    uint32_t& GetCurrentColor(uint32_t& color, float position) const override;
    void ScaleAlphas(float factor) override;

    uint32_t GetStart() const noexcept { return start; }
    uint32_t GetEnd() const noexcept { return end; }

private:
    uint32_t start;
    uint32_t end;
};

} // namespace corvale
