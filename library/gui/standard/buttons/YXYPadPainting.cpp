// The XY pad's painter: grid, axes or marker cross, axis names, bank outline, dots, lines and
// corner captions, the handle and the read-out, all in the main colour with alphas derived from
// it (only bank dots and lines may take the bank colours). Nothing is allocated but the read-out
// text and, once, the y-axis name's image.

#include "gui/standard/buttons/YXYPad.h"

#include "core/strings/YFormatter.h"
#include "dsp/signals/YXYBankPosition.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kPadBlend = 1;
// Serves as the zero test both for the strongest bank weight and for the marker coordinates.
constexpr double kPadWeightFloor = 1e-10;
// Compared with weights already divided by the strongest one, so it is a share of that bank's
// weight.
constexpr double kPadLineWeight = 1e-5;
// PaintIcon placement: left and top.
constexpr int32_t kPadIconLeftTop = 0x01 | 0x08;

// Replaces the top byte and keeps the colour: 0xFF102030 with alpha 0x80 becomes 0x80102030.
uint32_t WithPadAlpha(uint32_t color, uint32_t alpha) noexcept { return (color & 0x00FFFFFFu) | (alpha << 24); }

void PadLine(YDrawer& drawer, YPoint from, YPoint to, uint32_t color)
{
    drawer.Line(from, to, YPen{color, 1, kPadBlend});
}

// Halves round away from zero, so 2.5 becomes 3; the handle's point is truncated instead.
int32_t RoundPad(double value) noexcept { return int32_t(std::lround(value)); }

} // namespace

void YXYPad::Paint(YDrawer& drawer)
{
    // Opaque black remains in use if GetColor leaves the variable unchanged.
    uint32_t color = 0xFF000000u;
    drawer.GetColor(color, 1);
    Paint(drawer, color, true, true);
}

void YXYPad::PaintGrid(YDrawer& drawer, uint32_t color, const YRect& rect)
{
    const uint32_t alpha = color >> 24;
    // About 5/32 of the main alpha: 255 gives 1280 >> 5 = 40, and 0 stays 0.
    const uint32_t grid = WithPadAlpha(color, (5u * (alpha + 1u)) >> 5);
    const int32_t width = rect.right - rect.left + 1;
    const int32_t height = rect.bottom - rect.top + 1;
    for (int32_t k = 0; k <= 4; ++k)
    {
        // Multiplying before dividing keeps the rounding from adding up: a width of 102 puts the
        // inner lines at 25, 51 and 76, not at 25, 50 and 75.
        const int32_t x = rect.left + (k * width) / 4;
        drawer.FillRectangle(YRect{x, rect.top, x, rect.bottom}, grid, kPadBlend);
    }
    for (int32_t k = 0; k <= 4; ++k)
    {
        // Counted upwards from the bottom edge, so the line for k = 0 lies exactly on it.
        const int32_t y = rect.bottom - (k * height) / 4;
        drawer.FillRectangle(YRect{rect.left, y, rect.right, y}, grid, kPadBlend);
    }
}

YPoint YXYPad::Paint(YDrawer& drawer, uint32_t mainColor, bool coloredBanks, bool handle)
{
    YValueProperty* first = GetValue();
    YValueProperty* second = GetMaxValue();
    if (first == nullptr || second == nullptr)
        return YPoint{};

    const YRect client = clientRect;
    const YRect pad = GetPadRect();
    const int32_t width = pad.right - pad.left + 1;
    const int32_t height = pad.bottom - pad.top + 1;
    const bool circle = (layoutFlags & kCircle) != 0;
    const bool inverted = (layoutFlags & kInvertY) != 0;

    double nx = first->GetNormalized();
    double ny = second->GetNormalized();
    // Same steps as in GetHandlePosition; a change to one mapping must be made in both, or the
    // drawn handle and the reported one part.
    if (inverted)
        ny = 1.0 - ny;
    if (circle)
        ClampToCircle(nx, ny);
    const YPoint handlePoint{pad.left + int32_t(width * nx), pad.top + int32_t(height * ny)};

    const int32_t banks = GetBankCount();
    // Returns before any drawing, so with fewer than three banks neither grid nor handle nor
    // read-out appears.
    if (banks < 3)
        return YPoint{};

    double weights[kMaxBanks];
    YXYBankPosition places[kMaxBanks];
    // A null exponent pointer falls back to the pad's own exponent.
    ComputeXYBankWeights(banks, nx, ny, weights, places, exponent != nullptr ? *exponent : ownExponent);
    const double strongest = *std::max_element(weights, weights + banks);
    // Scales the weights so that the strongest becomes 1: 0.2, 0.5 and 0.1 turn into 0.4, 1 and
    // 0.2. The floor avoids dividing by a value near zero.
    if (strongest > kPadWeightFloor)
    {
        for (int32_t bank = 0; bank < banks; ++bank)
            weights[bank] /= strongest;
    }
    YPoint bankPoints[kMaxBanks];
    for (int32_t bank = 0; bank < banks; ++bank)
        bankPoints[bank] = YPoint{RoundPad(places[bank].x * width + pad.left), RoundPad(places[bank].y * height + pad.top)};
    // Half the shorter side, so the outline fits a pad that is not square.
    const int32_t radius = std::min(width, height) / 2;
    const int32_t arrow = ScaleValue(2);
    const int32_t dotRadius = ScaleValue(6);
    const int32_t handleRadius = ScaleValue(4);
    const uint32_t alpha = mainColor >> 24;
    YFont* font = drawer.GetFont(-1);

    // Axes, marker, grid and axis names belong to the square layout; the circle layout skips them
    // together.
    if (!circle)
    {
        // One coordinate away from zero is enough to show the marker.
        const bool marker = !(std::fabs(markerX) < kPadWeightFloor && std::fabs(markerY) < kPadWeightFloor);
        // The point where the axes meet, by default the bottom left; a marker moves it, and names
        // painted inside the pad follow it.
        YPoint corner{pad.left, pad.bottom};
        if (marker)
        {
            const int32_t mx = RoundPad(markerX * width) + pad.left;
            // The marker follows the direction of y: with 0.25 on a pad from 0 to 199 it lies at
            // 199 - 50 = 149 when inverted, else at 50.
            const int32_t my = inverted ? pad.bottom - RoundPad(markerY * height) : pad.top + RoundPad(markerY * height);
            corner = YPoint{mx, my};
            // Without the axes flag no cross is drawn, though the marker has already moved the
            // corner for the names.
            if ((layoutFlags & kAxes) != 0)
            {
                drawer.FillRectangle(YRect{mx, pad.top, mx, pad.bottom}, mainColor, kPadBlend);
                drawer.FillRectangle(YRect{pad.left, my, pad.right, my}, mainColor, kPadBlend);
                PadLine(drawer, YPoint{mx - arrow, pad.top + arrow}, YPoint{mx, pad.top}, mainColor);
                PadLine(drawer, YPoint{mx + arrow, pad.top + arrow}, YPoint{mx, pad.top}, mainColor);
                PadLine(drawer, YPoint{mx - arrow, pad.bottom - arrow}, YPoint{mx, pad.bottom}, mainColor);
                PadLine(drawer, YPoint{mx + arrow, pad.bottom - arrow}, YPoint{mx, pad.bottom}, mainColor);
                PadLine(drawer, YPoint{pad.right - arrow, my - arrow}, YPoint{pad.right, my}, mainColor);
                PadLine(drawer, YPoint{pad.right - arrow, my + arrow}, YPoint{pad.right, my}, mainColor);
                PadLine(drawer, YPoint{pad.left + arrow, my - arrow}, YPoint{pad.left, my}, mainColor);
                PadLine(drawer, YPoint{pad.left + arrow, my + arrow}, YPoint{pad.left, my}, mainColor);
            }
        }
        else if ((layoutFlags & kAxes) != 0)
        {
            // Without a marker the axes run along the left and bottom edges, with arrowheads just
            // at the top and right ends.
            drawer.FillRectangle(YRect{pad.left, pad.top, pad.left, pad.bottom}, mainColor, kPadBlend);
            drawer.FillRectangle(YRect{pad.left, pad.bottom, pad.right, pad.bottom}, mainColor, kPadBlend);
            PadLine(drawer, YPoint{pad.left - arrow, pad.top + arrow}, YPoint{pad.left, pad.top}, mainColor);
            PadLine(drawer, YPoint{pad.left + arrow, pad.top + arrow}, YPoint{pad.left, pad.top}, mainColor);
            PadLine(drawer, YPoint{pad.right - arrow, pad.bottom - arrow}, YPoint{pad.right, pad.bottom}, mainColor);
            PadLine(drawer, YPoint{pad.right - arrow, pad.bottom + arrow}, YPoint{pad.right, pad.bottom}, mainColor);
        }
        PaintGrid(drawer, mainColor, pad);

        if ((displayFlags & kAxisNames) != 0 && font != nullptr)
        {
            // Rendered once and reused on later paints until ResetPlacement frees the image.
            if (!yAxisName.IsEmpty() && yNameImage.IsEmpty())
                font->RenderText(yAxisName, yNameImage, true);
            const YRect wholeImage{0, 0, yNameImage.GetWidth() - 1, yNameImage.GetHeight() - 1};
            YRect xNameRect;
            YRect yNameRect;
            if ((displayFlags & kAxisNamesOutside) == 0)
            {
                xNameRect = YRect{corner.x + 2, pad.top + 2, pad.right - 2, corner.y - 2};
                // Both names can share one rectangle because x is aligned to its bottom right and
                // y to its top left.
                yNameRect = xNameRect;
            }
            else
            {
                // These strips between pad and client edge are the room that GetPadRect took off
                // for the names.
                xNameRect = YRect{pad.left, pad.bottom, client.right, client.bottom};
                yNameRect = YRect{client.left, client.top, pad.left, pad.bottom};
            }
            if (!xAxisName.IsEmpty())
                drawer.AlignedTextOut(*font, xNameRect, xAxisName, uint8_t(kTextSingleLine | kTextRight | kTextBottom),
                                      &mainColor, kPadBlend);
            if (!yAxisName.IsEmpty() && !yNameImage.IsEmpty())
                drawer.PaintIcon(yNameRect, yNameImage, wholeImage, kPadIconLeftTop, mainColor, kPadBlend,
                                 YPoint{-1, -1});
        }
    }

    if (banks != 4)
    {
        const YPoint centre{(pad.left + pad.right) / 2, (pad.top + pad.bottom) / 2};
        // Alpha 255 gives 12800 >> 8 = 50, so the outline stays well behind the dots and lines.
        drawer.Circle(centre, radius, WithPadAlpha(mainColor, (alpha * 50u + 50u) >> 8), kPadBlend);
    }

    for (int32_t bank = 0; bank < banks; ++bank)
    {
        const uint32_t bankColor = bankColors[size_t(bank)];
        // A bank colour with alpha 0 would be invisible, so the main colour replaces it.
        const uint32_t color = coloredBanks && (bankColor >> 24) != 0 ? bankColor : mainColor;
        if (banks != 4)
            drawer.FillCircle(bankPoints[bank], dotRadius, color, kPadBlend);
        // The weight fades the line: alpha 255 at weight 0.4 gives 102. The clamp keeps the value
        // within one byte before the cast, and a result that truncates to 0 draws no line.
        const double lineAlpha = std::clamp(double(color >> 24) * weights[bank], 0.0, 255.0);
        const uint32_t lineAlphaByte = uint32_t(lineAlpha);
        if (weights[bank] >= kPadLineWeight && lineAlphaByte != 0)
            PadLine(drawer, bankPoints[bank], handlePoint, WithPadAlpha(color, lineAlphaByte));
    }

    if (banks == 4 && (displayFlags & kCornerCaptions) != 0)
    {
        for (int32_t bank = 0; bank < 4; ++bank)
        {
            const YSharedCaption& caption = bankCaptions[size_t(bank)];
            int32_t w = 0;
            int32_t h = 0;
            caption.GetSize(drawer, w, h);
            // Bit 0 of the index selects the right side and bit 1 the bottom, so banks 0 to 3 are
            // top left, top right, bottom left and bottom right. Edges are inclusive, hence the +
            // 1: a width of 30 at right edge 199 starts at 170.
            const int32_t left = (bank & 1) != 0 ? pad.right - w + 1 : pad.left;
            const int32_t top = (bank & 2) != 0 ? pad.bottom - h + 1 : pad.top;
            caption.Draw(drawer, YRect{left, top, left + w - 1, top + h - 1});
        }
    }

    // Drawn after the lines and captions, so the handle lies on top of them.
    if (handle)
        drawer.FillCircle(handlePoint, handleRadius, mainColor, kPadBlend);

    if ((displayFlags & kReadout) != 0 && font != nullptr)
    {
        YString text;
        if ((displayFlags & kReadoutNames) != 0)
            text = YFormatter("{0} = {1}\n{2} = {3}")
                       .AddString(xAxisName)
                       .AddString(first->GetCaption())
                       .AddString(yAxisName)
                       .AddString(second->GetCaption())
                       .GetResult();
        else
            text = YFormatter("{0}\n{1}").AddString(first->GetCaption()).AddString(second->GetCaption()).GetResult();
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        font->GetTextExtent(text, textWidth, textHeight);
        const int32_t middle = (pad.top + pad.bottom) / 2;
        YRect rect;
        uint8_t flags = kTextCentre;
        // The read-out goes into the half without the handle, so that the two do not cover each
        // other.
        if (handlePoint.y < middle)
        {
            // On a pad from 0 to 199 with handle radius 4 and text height 20, the text starts at
            // min(99 + 16, 199 - 25) = 115. Text 80 high would start at 99, so taller text gets
            // more room.
            rect = YRect{pad.left, std::min(middle + 4 * handleRadius, pad.bottom - (5 * textHeight) / 4), pad.right,
                         pad.bottom};
        }
        else
        {
            // Mirrors the case above: the same pad gives a bottom edge of max(99 - 16, 25) = 83,
            // and the text is aligned to it.
            rect = YRect{pad.left, pad.top, pad.right, std::max(middle - 4 * handleRadius, pad.top + (5 * textHeight) / 4)};
            flags = uint8_t(flags | kTextBottom);
        }
        // Alpha 255 gives 38400 >> 8 = 150, so the read-out is fainter than the handle.
        const uint32_t readout = WithPadAlpha(mainColor, (alpha * 150u + 150u) >> 8);
        drawer.AlignedTextOut(*font, rect, text, flags, &readout, kPadBlend);
    }
    return handlePoint;
}

} // namespace corvale
