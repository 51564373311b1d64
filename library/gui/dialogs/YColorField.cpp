/*
 * Draws and tracks the hue, saturation and value picker from two bitmaps that are rendered ahead
 * and only copied in Paint. The mode decides which component RenderBar spreads over the bar and
 * which two RenderSquare spreads over the square. HandleEvent turns a press or drag into local
 * coordinates for TrackPoint, which stores the new components, renders the other image again,
 * repaints and queues the change event. An image follows a changed component only once it is
 * rendered again.
 */
#include "gui/dialogs/YColorField.h"

#include "dsp/colors/YColor.h"
#include "gui/drawing/YDrawer.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr uint32_t kOpaque = 0xFF000000u;

uint8_t ClampComponent(int32_t component) noexcept { return uint8_t(std::clamp(component, 0, 255)); }

// Integer luma of a pixel, 0 .. 255.
int32_t Luma(uint32_t pixel) noexcept
{
    // The weights add up to 65535, so the sum fits 32 bits. Pure green gives 149 and pure blue 29,
    // so Paint rings the first in black and the second in white.
    const uint32_t r = (pixel >> 16) & 0xFFu, g = (pixel >> 8) & 0xFFu, b = pixel & 0xFFu;
    return int32_t((19595u * r + 38469u * g + 7471u * b) >> 16);
}

} // namespace

YColorField::YColorField(YControl* parent, const YString& fieldName) : YControl(parent, fieldName)
{
    controlType = 1;
    Render();
}

YColorField::~YColorField() = default;

void YColorField::SetMode(int32_t newMode)
{
    // A mode of 7 becomes 2. The three components stay as they are and no change event is queued.
    mode = std::clamp(newMode, 0, 2);
    Render();
    Invalidate();
}

uint8_t YColorField::GetSquareX() const noexcept { return mode == 0 ? saturation : hue; }

uint8_t YColorField::GetSquareUp() const noexcept { return mode == 2 ? saturation : value; }

uint8_t YColorField::GetBarComponent() const noexcept
{
    return mode == 0 ? hue : mode == 1 ? saturation : value;
}

void YColorField::RenderSquare()
{
    uint32_t* pixels = square.GetPixels();
    for (int32_t y = 0; y < kSide; ++y)
    {
        const auto up = uint8_t(255 - y);
        uint32_t* row = pixels + size_t(y) * kSide;
        for (int32_t x = 0; x < kSide; ++x)
        {
            uint32_t pixel = kOpaque;
            const auto across = uint8_t(x);
            if (mode == 0)
                HSVToRGB(pixel, hue, across, up);
            else if (mode == 1)
                HSVToRGB(pixel, across, saturation, up);
            else
                HSVToRGB(pixel, across, up, value);
            row[x] = pixel;
        }
    }
}

void YColorField::RenderBar()
{
    uint32_t* pixels = bar.GetPixels();
    for (int32_t j = 0; j < kSide; ++j)
    {
        uint32_t pixel = kOpaque;
        const auto component = uint8_t(j);
        // In mode 0 the bar is the same spectrum whatever the components are; in the other modes
        // it depends on the two that the square sets.
        if (mode == 0)
            HSVToRGB(pixel, component, 255, 255);
        else if (mode == 1)
            HSVToRGB(pixel, hue, component, value);
        else
            HSVToRGB(pixel, hue, saturation, component);
        // Component 0 fills the bottom row, 255, and component 255 the top row, 0, which matches
        // the marks in Paint.
        std::fill_n(pixels + size_t(255 - j) * kBarWidth, kBarWidth, pixel);
    }
}

void YColorField::ComputeOwnSize(int32_t& width, int32_t& height)
{
    width = kWidth;
    height = kSide;
}

void YColorField::Paint(YDrawer& drawer)
{
    YRect squareRect{0, 0, kSide - 1, kSide - 1};
    drawer.BitBlt(squareRect, square, YPoint{0, 0}, 255, 12);
    YRect barRect{kBarLeft, 0, kBarLeft + kBarWidth - 1, kSide - 1};
    drawer.BitBlt(barRect, bar, YPoint{0, 0}, 255, 12);

    const YPoint cursor{GetSquareX(), 255 - GetSquareUp()};
    const uint32_t under = square.GetPixels()[size_t(cursor.y) * kSide + size_t(cursor.x)];
    const uint32_t ring = (under & 0xFF000000u) | (Luma(under) < 128 ? 0x00FFFFFFu : 0u);
    drawer.Circle(cursor, 4, ring, 1);

    uint32_t markColor = 0;
    drawer.GetColor(markColor, 1);
    const int32_t markY = 255 - GetBarComponent();
    const YPen pen{markColor, 1, 1};
    drawer.Line(YPoint{kBarLeft - 8, markY}, YPoint{kBarLeft - 1, markY}, pen);
    drawer.Line(YPoint{kBarLeft + kBarWidth, markY}, YPoint{kBarLeft + kBarWidth + 8, markY}, pen);
}

void YColorField::TrackPoint(YPoint local)
{
    const uint8_t up = ClampComponent(255 - local.y);
    // Each point is judged anew, so a drag that crosses from the square to the bar goes on with
    // the bar's component. Only the other image is rendered, since neither image depends on the
    // components it selects. An x of 260, in the gap, still counts as the square and is held to
    // 255.
    if (local.x > kBarThreshold)
    {
        (mode == 0 ? hue : mode == 1 ? saturation : value) = up;
        RenderSquare();
    }
    else
    {
        const uint8_t across = ClampComponent(local.x);
        if (mode == 0)
        {
            saturation = across;
            value = up;
        }
        else if (mode == 1)
        {
            hue = across;
            value = up;
        }
        else
        {
            hue = across;
            saturation = up;
        }
        RenderBar();
    }
    Invalidate();
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

int32_t YColorField::HandleEvent(YControlEvent& event)
{
    const bool press = event.kind == YControlEvent::kLeftDown;
    const bool drag = event.kind == YControlEvent::kMouseMove && HasFlag(cf::kLeftPressed);
    if (!press && !drag)
        return YControl::HandleEvent(event);
    TrackPoint(YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
    return 1;
}

} // namespace corvale
