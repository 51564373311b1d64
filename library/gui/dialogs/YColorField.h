#pragma once

#include "gui/YBitmap.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

// The hue, saturation and value field of the colour editor: a 256 x 256 square of two of the
// components (x to the right, the other upwards) and a 24-pixel bar of the third (upwards), with a
// cursor on the square and marks beside the bar. The mode says which component the bar shows:
// 0 hue, 1 saturation, 2 value. A left press or drag on the square moves its two components, on
// the bar (x above 263) the bar's; each change repaints and queues the change event. GUI thread.
class YColorField : public YControl
{
public:
    static constexpr int32_t kSide = 256;
    static constexpr int32_t kBarWidth = 24;
    static constexpr int32_t kBarLeft = 272;
    // Presses right of this x go to the bar.
    static constexpr int32_t kBarThreshold = 263;
    static constexpr int32_t kWidth = 312;

    YColorField(YControl* parent, const YString& name);
    ~YColorField() override;

    uint8_t GetHue() const noexcept { return hue; }
    uint8_t GetSaturation() const noexcept { return saturation; }
    uint8_t GetValue() const noexcept { return value; }
    int32_t GetMode() const noexcept { return mode; }
    void SetHSV(uint8_t newHue, uint8_t newSaturation, uint8_t newValue) noexcept
    {
        hue = newHue;
        saturation = newSaturation;
        value = newValue;
    }
    void SetHue(uint8_t component) noexcept { hue = component; }
    void SetSaturation(uint8_t component) noexcept { saturation = component; }
    void SetValue(uint8_t component) noexcept { value = component; }
    // 0 hue, 1 saturation, 2 value (held to 0 .. 2); re-renders both images and repaints.
    void SetMode(int32_t newMode);

    // The square's x component, its upward component and the bar's component in the mode.
    uint8_t GetSquareX() const noexcept;
    uint8_t GetSquareUp() const noexcept;
    uint8_t GetBarComponent() const noexcept;

    // Renders the square from the bar's component, the bar from the square's components.
    void RenderSquare();
    void RenderBar();
    void Render()
    {
        RenderSquare();
        RenderBar();
    }
    const YBitmap& GetSquare() const noexcept { return square; }
    const YBitmap& GetBar() const noexcept { return bar; }

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;

private:
    // The press or drag at a point in control coordinates.
    void TrackPoint(YPoint local);

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = 0;
    YBitmap square{kSide, kSide};
    YBitmap bar{kBarWidth, kSide};
};

} // namespace corvale
