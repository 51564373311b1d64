/*
 * Draws value ranges as solid or segmented bars and can host a small button whose press runs the
 * control's event. A paint lays a dim track from low to high, latches the bound values of the
 * enabled indicators, and only then paints those indicators in array order, so later ones land on
 * top. Each indicator cuts its latched range at its zone limits and hands the pieces back to
 * PaintRange, which turns values into fractions of the range and then into pixel positions. The
 * setters only write through the value pointers, so a new value shows after the next latch.
 */
#include "gui/meters/YIndicatorControl.h"

#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Style metrics: the segment size, the bar alpha and the track alpha.
constexpr int32_t kMetricSegmentSize = 29;
constexpr int32_t kMetricBarAlpha = 30;
constexpr int32_t kMetricTrackAlpha = 31;
// A bar longer than this many pixels is a broken range, not a bar.
constexpr int32_t kLongestBar = 9999;

uint32_t IndicatorAlpha(uint32_t color) noexcept
{
    return color >> 24;
}

// Clamping matters because the shift would drop the high bits: an alpha of 256 would otherwise
// come out as fully transparent.
uint32_t IndicatorWithAlpha(uint32_t color, uint32_t alpha) noexcept
{
    return (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// Rounds to whole pitches so that a bar's end falls on the segment grid: origin 10, pitch 4,
// fraction 0.5 and 24 steps give 10 + 4 * 12 = 58.
int32_t ToPixel(int32_t origin, int32_t pitch, double fraction, int32_t steps) noexcept
{
    return origin + pitch * int32_t(std::nearbyint(fraction * steps));
}

} // namespace

void YValueIndicator::Latch() noexcept
{
    drawnLower = *lower;
    drawnUpper = *upper;
}

void YValueIndicator::SetLower(double value) noexcept
{
    lowerChanged = true;
    if (*lower != value)
        *lower = value;
}

void YValueIndicator::SetUpper(double value) noexcept
{
    upperChanged = true;
    if (*upper != value)
        *upper = value;
}

void YValueIndicator::Paint(YIndicatorControl& control, YDrawer& drawer)
{
    // With a split of 0.5, a range from 0.6 to 0.8 asks here for 0.6 to 0.5, which PaintRange
    // drops because its end lies below its start.
    control.PaintRange(drawer, drawnLower, std::min(split, drawnUpper),
                       control.GetZoneColor(drawer, colorIndices[0], ownColors[0]));
    if (drawnUpper > split)
        control.PaintRange(drawer, std::max(drawnLower, split), drawnUpper,
                           control.GetZoneColor(drawer, colorIndices[1], ownColors[1]));
}

void YThreeZoneIndicator::Paint(YIndicatorControl& control, YDrawer& drawer)
{
    control.PaintRange(drawer, drawnLower, std::min(lowerSplit, drawnUpper),
                       control.GetZoneColor(drawer, zoneIndices[0], zoneColors[0]));
    // The max and min keep the zones from overlapping: 0.5 to 0.9 with splits at 1/3 and 2/3 gives
    // 0.5 to 2/3 here and 2/3 to 0.9 below.
    if (drawnUpper > lowerSplit)
        control.PaintRange(drawer, std::max(drawnLower, lowerSplit), std::min(drawnUpper, upperSplit),
                           control.GetZoneColor(drawer, zoneIndices[1], zoneColors[1]));
    if (drawnUpper > upperSplit)
        control.PaintRange(drawer, std::max(drawnLower, upperSplit), drawnUpper,
                           control.GetZoneColor(drawer, zoneIndices[2], zoneColors[2]));
}

YIndicatorControl::YIndicatorControl(YControl* parent, const YString& name, bool valueText, bool horizontal,
                                     int32_t font, int32_t width, int32_t height)
    : YControl(parent, name)
{
    controlType = kControlTypeIndicator;
    // Without value text the button pointer stays null, so users of GetTextButton must test it.
    if (!valueText)
        return;
    textButton = new YButton(this, YString(kLiteral, "text"), YSharedCaption(" ", 24));
    textButton->ShowBackground(false);
    textButton->fontIndex = font;
    textButton->layoutRatio = {0, 0};
    textButton->SetFlag(cf::kTabStop, false);
    YSideLayout* layout = nullptr;
    if (horizontal)
    {
        textButton->minimalClientSize.width = width;
        layout = new YSideLayout(this, 1);
    }
    else
    {
        textButton->minimalClientSize.height = height;
        layout = new YSideLayout(this, 3);
    }
    layout->Add(textButton);
    // The payload names this control rather than the pressed button, and its queue is null.
    textButton->onClick.Subscribe(this, [control = this](const YButtonValuePayload&) {
        control->event.ExecuteImmediately({nullptr, control, 0});
    });
}

YIndicatorControl::~YIndicatorControl() = default;

void YIndicatorControl::ComputeOwnSize(int32_t& width, int32_t& height)
{
    width = 10;
    height = 10;
}

bool YIndicatorControl::IsHorizontal() const noexcept
{
    // The comparison is strict, so a square control counts as vertical.
    if (orientation == 0)
        return clientRect.right - clientRect.left > clientRect.bottom - clientRect.top;
    return orientation == 1;
}

uint32_t YIndicatorControl::GetZoneColor(YDrawer& drawer, int32_t index, uint32_t own)
{
    uint32_t color = 0xFFFFFFFFu;
    if (index == 1)
    {
        if (YLook* look = GetLook())
            look->GetValueColor(color, this);
        else
            drawer.GetColor(color, 1);
    }
    else
        drawer.GetColor(color, index);
    const uint32_t a = IndicatorAlpha(own);
    // The + 1 lets an own alpha of 255 keep the style alpha exactly (200 * 256 / 256 = 200), while
    // 127 halves 255 to 127.
    if (a != 0)
        color = IndicatorWithAlpha(own, IndicatorAlpha(color) * (a + 1) / 256);
    return color;
}

uint32_t YIndicatorControl::ShiftColor(uint32_t color) noexcept
{
    const uint32_t r = (color >> 16) & 0xFFu;
    const uint32_t g = (color >> 8) & 0xFFu;
    const uint32_t b = color & 0xFFu;
    const uint32_t x = std::max({r, g, b});
    // Black has no channel ratio to keep, and the scaling below would divide by zero.
    if (x == 0)
        return (color & 0xFF000000u) | 0x202020u;
    // Scaling the channels by one ratio keeps the hue: (200, 100, 50) becomes (168, 84, 42), and
    // (64, 32, 0) becomes (96, 48, 0).
    const uint32_t factor = x >= 128 ? x - 32 : x + 32;
    auto channel = [x, factor](uint32_t value) { return std::min(value * factor / x, 255u); };
    return (color & 0xFF000000u) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void YIndicatorControl::Paint(YDrawer& drawer)
{
    uint32_t track = 0xFFFFFFFFu;
    drawer.GetColor(track, 1);
    const int32_t m = drawer.GetMetric(kMetricTrackAlpha);
    const uint32_t alpha = IndicatorAlpha(track) + 1;
    // Without a metric the track takes an eighth of its alpha, 255 giving 32. PaintRange then
    // scales that again like the alpha of any bar.
    track = IndicatorWithAlpha(track, m >= 1 ? alpha * uint32_t(m) / 256 : alpha / 8);
    PaintRange(drawer, low, high, track);
    // Latching is a pass of its own so that no drawing happens between reading the first record
    // and the last.
    for (YValueIndicator* indicator : indicators)
        if (indicator != nullptr && indicator->enabled)
            indicator->Latch();
    for (YValueIndicator* indicator : indicators)
        if (indicator != nullptr && indicator->enabled)
            indicator->Paint(*this, drawer);
}

void YIndicatorControl::PaintRange(YDrawer& drawer, double a, double b, uint32_t color)
{
    // The negated test also rejects NaN, which a plain a > b would let through.
    if (!(a <= b - 1e-6))
        return;
    // An empty range paints nothing (the fractions would divide by zero).
    const double span = high - low;
    if (!(std::fabs(span) > 0.0) || !std::isfinite(span))
        return;
    double from = (a - low) / span;
    double to = (b - low) / span;
    // The tolerances absorb rounding at the ends. A mark from 1.0 to 1.01 passes, is clamped to 1
    // .. 1 and still lights the last pitch.
    if (from - 1e-10 > 1.0 || to <= 1e-10 || std::isnan(from) || std::isnan(to))
        return;
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);

    int32_t s = segmentSize >= 1 ? segmentSize : drawer.GetMetric(kMetricSegmentSize);
    // Keeps the pitch at 1 or more, since the step counts below divide by it.
    s = std::max(s, 1);
    const int32_t pitch = s >= 2 ? std::max(drawer.ScaleSize(s), 1) : 1;

    const int32_t k = drawer.GetMetric(kMetricBarAlpha);
    const uint32_t alpha = IndicatorAlpha(color) + 1;
    // A bar alpha metric applies to both styles; without one, solid bars drop from 255 to 200 and
    // segments keep their alpha.
    if (k > 0)
        color = IndicatorWithAlpha(color, alpha * uint32_t(k) / 256);
    else if (pitch == 1)
        color = IndicatorWithAlpha(color, alpha * 200 / 256);
    // Taken after the alpha change so that both shades carry the same alpha.
    const uint32_t shifted = ShiftColor(color);

    // Inclusive pixel ranges: a range as narrow as a peak mark still lights its pitch.
    const YRect& r = clientRect;
    YDrawerClipGuard clip(drawer, r, true);
    if (clip.IsEmpty())
        return;
    if (IsHorizontal())
    {
        const int32_t steps = (r.right - r.left) / pitch;
        const int32_t x1 = ToPixel(r.left, pitch, from, steps);
        const int32_t x2 = ToPixel(r.left, pitch, to, steps);
        if (x2 - x1 > kLongestBar)
            return;
        if (pitch == 1)
        {
            drawer.FillRectangle(YRect{x1, r.top, x2, r.bottom}, color, 1);
            return;
        }
        // x2 is included: left 0, right 99, pitch 4 and a range of 0 to 0.5 give starts 0, 4 ..
        // 48, thirteen segments of three pixels each. A last segment reaching past the right edge
        // is left to the clip.
        for (int32_t x = x1; x <= x2; x += pitch)
        {
            if (pitch == 2)
                drawer.FillRectangle(YRect{x, r.top, x, r.bottom}, color, 1);
            else
                drawer.FillRectangleGradient(YRect{x, r.top, x + pitch - 2, r.bottom}, color, shifted, 1, 1);
        }
        return;
    }
    const int32_t steps = (r.bottom - r.top) / pitch;
    // Rows count up from the bottom, so the larger fraction gives the smaller y: bottom 100, pitch
    // 4 and 25 steps put 0.6 at row 40.
    const int32_t y1 = r.bottom - pitch * int32_t(std::nearbyint(to * steps));
    const int32_t y2 = r.bottom - pitch * int32_t(std::nearbyint(from * steps));
    if (y2 - y1 > kLongestBar)
        return;
    if (pitch == 1)
    {
        drawer.FillRectangle(YRect{r.left, y1, r.right, y2}, color, 1);
        return;
    }
    // Each segment ends at its row y, with the one-pixel gap above it.
    for (int32_t y = y1; y <= y2; y += pitch)
    {
        if (pitch == 2)
            drawer.FillRectangle(YRect{r.left, y, r.right, y}, color, 1);
        else if (pitch == 4)
        {
            // Three lit rows are shaded symmetrically, with the main colour in the middle, where
            // other pitches use a gradient.
            drawer.FillRectangle(YRect{r.left, y - 2, r.right, y - 2}, shifted, 1);
            drawer.FillRectangle(YRect{r.left, y - 1, r.right, y - 1}, color, 1);
            drawer.FillRectangle(YRect{r.left, y, r.right, y}, shifted, 1);
        }
        else
            drawer.FillRectangleGradient(YRect{r.left, y - pitch + 2, r.right, y}, color, shifted, 0, 1);
    }
}

} // namespace corvale
