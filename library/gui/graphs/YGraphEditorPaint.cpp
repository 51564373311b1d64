// The graph editor's painting: axis lines, scale-placed or generated labels and grid lines (which
// fill the snap lists), the diagonals, the items in two passes, cursor lines, the read-out box and
// the zoom rectangle; and the read-out, selection and snapping routines items share with it.

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/look/YLook.h"
#include "gui/scales/YAxisCache.h"
#include "gui/scales/YScale.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace gef = graph_editor_flags;

constexpr int32_t kGraphBlend = 1;
constexpr int32_t kGraphLabelFont = 3;
// Text layout flags of the labels: left, centre, right; bottom, vertical centre; axis label.
constexpr uint8_t kAlignLeft = 0x00;
constexpr uint8_t kAlignCentre = 0x01;
constexpr uint8_t kAlignRight = 0x02;
constexpr uint8_t kAlignBottom = 0x04;
constexpr uint8_t kAlignMiddle = 0x08;
constexpr uint8_t kAxisLabel = 0x10;

// Only the top byte is replaced. The clamp matters because callers pass computed products: an
// opaque colour gives 256 * 256 / 256 = 256 at a metric of 256, which has to become 255 rather
// than wrap to 0.
uint32_t WithGraphAlpha(uint32_t color, int64_t alpha) noexcept
{
    return (color & 0x00FFFFFFu) | (uint32_t(std::clamp<int64_t>(alpha, 0, 255)) << 24);
}

uint32_t GraphAlpha(uint32_t color) noexcept { return color >> 24; }

// The integer pixel of a laid-out tick, far-off ticks held far outside instead of overflowing.
int32_t GraphTickPixel(double pixel) noexcept
{
    constexpr double kFar = 1e9;
    // The negated test also catches NaN, for which every comparison is false. Converting NaN or an
    // out-of-range double to int32_t is undefined, and 1e9 still fits.
    if (!(pixel > -kFar))
        return int32_t(-kFar);
    return pixel > kFar ? int32_t(kFar) : int32_t(pixel);
}

bool InsidePlot(const YRect& plot, YPoint point) noexcept
{
    // All four edges count as inside, which matches the inclusive rectangles used here: a plot
    // from 0 to 399 is 400 pixels wide.
    return point.x >= plot.left && point.x <= plot.right && point.y >= plot.top && point.y <= plot.bottom;
}

// The automatic read-out text colour: the contrast of the drawer's colour 1.
uint32_t AutomaticHintColor(YDrawer& drawer)
{
    // Preset to opaque black, so the colour is defined even if GetColor leaves it untouched.
    uint32_t base = 0xFF000000u;
    drawer.GetColor(base, 1);
    return YGraphEditor::ContrastColor(base);
}

// The colours of one paint.
struct YGraphPaintColors
{
    uint32_t label = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
};

// One axis of the paint: which way it runs, its scale window and the rectangles it draws in.
struct YGraphAxisPass
{
    bool horizontal = true;
    YScale* scale = nullptr;
    YRect labelRect;
    YRect clip;
    double start = 0.0;
    double end = 1.0;
    bool labels = false;
    bool grid = false;
    int32_t subdivisions = 4;
    int32_t labelFont = kGraphLabelFont;
    // Where PaintScaleAxis records the position of each grid line it draws. Null for an axis
    // without a grid, such as the right y axis.
    YArray<double>* snap = nullptr;
};

void DrawGraphText(YDrawer& drawer, YFont* font, const YRect& box, const YString& text, uint8_t alignment,
                   uint32_t color)
{
    if (font == nullptr)
        return;
    YRect moved = box;
    drawer.AlignedTextOut(*font, moved, text, alignment, &color, kGraphBlend);
}

// A 1-pixel vertical (or horizontal) grid line at a pixel of the axis.
void GraphGridLine(YDrawer& drawer, const YRect& plot, bool vertical, int32_t at, uint32_t color)
{
    const YRect line = vertical ? YRect{at, plot.top, at, plot.bottom} : YRect{plot.left, at, plot.right, at};
    drawer.FillRectangle(line, color, kGraphBlend);
}

// Draws the axis from its scale's layout; false when there is no scale or it placed nothing.
bool PaintScaleAxis(YDrawer& drawer, const YGraphAxisPass& axis, const YRect& plot, const YGraphPaintColors& colors,
                    bool axisLines)
{
    // A false result makes PaintAxes fall back to generated labels and lines, so it must be
    // returned before anything has been drawn.
    if (axis.scale == nullptr)
        return false;
    YAxisCache cache;
    YScaleLabelOptions options;
    options.gap = 4;
    // The layout runs even when the labels are hidden, because the major grid lines stand at the
    // label positions.
    options.showLabels = axis.labels;
    if (!axis.scale->LayoutLabels(drawer, axis.labelRect, axis.horizontal ? 1 : 2, cache, options, axis.start,
                                  axis.end, axis.labelFont) ||
        cache.labels.IsEmpty())
        return false;
    // The clip spans the label strip and the plot together, so one guard serves both labels and
    // grid. If it is empty the answer is still true: the scale did lay out the axis, and the
    // generated fallback must not replace it.
    YDrawerClipGuard clip(drawer, axis.clip, true);
    if (clip.IsEmpty())
        return true;
    if (axis.labels)
    {
        for (YScaleItem* label : cache.labels)
        {
            YCaption& shown = label->caption.Edit();
            shown.colorIndex = -1;
            shown.color = colors.label;
            label->caption.Draw(drawer, label->labelRect);
        }
    }
    if (!axis.grid)
        return true;
    const int32_t count = cache.labels.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // With axis lines on, the first and last labels get no grid line and no snap entry.
        // SnapToGraphList adds the ends 0 and 1 itself.
        if (axisLines && (i == 0 || i == count - 1))
            continue;
        GraphGridLine(drawer, plot, axis.horizontal, GraphTickPixel(cache.labels[i]->pixel), colors.major);
        if (axis.snap != nullptr)
            axis.snap->Add(cache.labels[i]->position);
    }
    // Without ticks from the scale, each gap between two labels is divided evenly. With 4
    // subdivisions and labels at pixels 100 and 140, minor lines fall at 110, 120 and 130, and the
    // snap positions are interpolated the same way. A count of 1 or less adds no minor lines.
    if (cache.ticks.IsEmpty())
    {
        const int32_t parts = std::max(axis.subdivisions, 1);
        for (int32_t i = 0; i + 1 < count; ++i)
        {
            // Held in 64 bits because ticks may sit at plus or minus 1e9: their difference
            // multiplied by k would overflow 32 bits.
            const int64_t pa = GraphTickPixel(cache.labels[i]->pixel);
            const int64_t pb = GraphTickPixel(cache.labels[i + 1]->pixel);
            const double va = cache.labels[i]->position;
            const double vb = cache.labels[i + 1]->position;
            for (int32_t k = 1; k < parts; ++k)
            {
                GraphGridLine(drawer, plot, axis.horizontal, int32_t(pa + k * (pb - pa) / parts), colors.minor);
                if (axis.snap != nullptr)
                    axis.snap->Add(va + k * (vb - va) / parts);
            }
        }
    }
    else
    {
        for (const YAxisTick& tick : cache.ticks)
        {
            GraphGridLine(drawer, plot, axis.horizontal, GraphTickPixel(tick.pixel), colors.minor);
            if (axis.snap != nullptr)
                axis.snap->Add(tick.position);
        }
    }
    return true;
}

// The generated grid of an axis: n lines over the pixels, every subdivisions-th major.
void PaintSimpleGrid(YDrawer& drawer, const YRect& plot, bool vertical, int32_t spacing, int32_t otherSpacing,
                     int32_t subdivisions, const YGraphPaintColors& colors)
{
    // The plus 1 counts both inclusive edges. Neither spacing may be zero, as both are divisors
    // below; PaintAxes raises them to at least 1.
    const int64_t pixels = vertical ? int64_t(plot.right) - plot.left + 1 : int64_t(plot.bottom) - plot.top + 1;
    const int64_t parts = std::max(subdivisions, 1);
    // The last factor refines the axis with the wider spacing towards the density of the other
    // one. For 400 pixels, spacing 50, other spacing 25 and 4 subdivisions, n is 8 * 4 * 2 = 64,
    // so the major lines, every fourth, stand 25 pixels apart. A plot smaller than the spacing
    // gives n = 0 and no lines. Nothing is added to the snap lists here.
    const int64_t n = (pixels / spacing) * parts * std::max<int64_t>(1, spacing / otherSpacing);
    for (int64_t l = 1; l < n; ++l)
    {
        const uint32_t color = l % parts == 0 ? colors.major : colors.minor;
        // Horizontal lines are counted from the bottom edge upwards, since pixel rows grow
        // downwards while values grow upwards. That way the major lines start from the low end on
        // both axes.
        const int32_t at = vertical ? int32_t(plot.left + pixels * l / n) : int32_t(plot.bottom - pixels * l / n);
        GraphGridLine(drawer, plot, vertical, at, color);
    }
}

} // namespace

// Judges brightness by the strongest channel and keeps the alpha. From 128 up the answer is black;
// a darker colour is scaled until its strongest channel reaches 255, which roughly keeps its hue.
// For example 0xFF402010 has the maximum 64 and becomes 0xFFFF7F3F. Black is answered with white
// before the division, which would otherwise divide by zero.
uint32_t YGraphEditor::ContrastColor(uint32_t color) noexcept
{
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    const uint32_t m = std::max({r, g, b});
    if (m >= 128)
        return color & 0xFF000000u;
    if (m == 0)
        return (color & 0xFF000000u) | 0x00FFFFFFu;
    return (color & 0xFF000000u) | ((r * 255 / m) << 16) | ((g * 255 / m) << 8) | (b * 255 / m);
}

// Paints from back to front: event handlers, axis lines, labels and grid, diagonals, items, cursor
// lines, read-out, zoom rectangle. The order also carries data, as the snap lists are refilled by
// the axes and hintText is read only after the items have painted.
void YGraphEditor::Paint(YDrawer& drawer)
{
    const YRect p = plotRect;
    if (p.IsEmpty())
        return;
    // Runs before the first drawing call, so whatever handlers draw lies beneath the grid and the
    // items.
    paintEvent.ExecuteImmediately(YGraphPaintPayload{nullptr, this, &drawer});

    uint32_t base = 0xFF000000u;
    drawer.GetColor(base, 1);
    // One is added so that dividing by 256 keeps full strength: an opaque base gives 256, and a
    // metric of 128 then yields an alpha of exactly 128.
    const int64_t baseAlpha = int64_t(GraphAlpha(base)) + 1;
    YGraphPaintColors colors;
    // An alpha of 0 in labelColor or gridColor means automatic, in which case the colour is
    // derived from the drawer's colour 1.
    colors.label = GraphAlpha(labelColor) != 0 ? labelColor : WithGraphAlpha(base, baseAlpha * drawer.GetMetric(40) / 256);
    if (GraphAlpha(gridColor) != 0)
    {
        colors.major = gridColor;
        // Minor lines take the grid colour at half its alpha, so 255 becomes 128.
        colors.minor = WithGraphAlpha(gridColor, (int64_t(GraphAlpha(gridColor)) + 1) / 2);
    }
    else
    {
        const uint32_t contrast = ContrastColor(base);
        colors.major = WithGraphAlpha(contrast, baseAlpha * drawer.GetMetric(38) / 256);
        colors.minor = WithGraphAlpha(contrast, baseAlpha * drawer.GetMetric(39) / 256);
    }

    if ((flags & gef::kAxisLines) != 0)
    {
        drawer.FillRectangle(YRect{p.left, p.bottom, p.right, p.bottom}, colors.label, kGraphBlend);
        drawer.FillRectangle(YRect{p.left, p.top, p.left, p.bottom}, colors.label, kGraphBlend);
    }

    // The lists describe the grid of the latest paint, so they are emptied before PaintAxes
    // refills them. The closed flags must fall with them; otherwise SnapToGraphList would search
    // an unsorted list that lacks 0 and 1.
    snapListX.Clear(false, false);
    snapListY.Clear(false, false);
    snapListXClosed = false;
    snapListYClosed = false;
    {
        // Held while PaintAxes reads the scale pointers and lays out their labels, and released
        // before any item paints.
        YScopedLock hold(scaleLock);
        PaintAxes(drawer, colors.label, colors.major, colors.minor);
    }

    if ((flags & (gef::kDiagonal | gef::kAntiDiagonal)) != 0)
    {
        // The pixels of 0 and 1 may fall outside the plot, so the lines are clipped to it rather
        // than having their ends moved, which would change their slope.
        YDrawerClipGuard clip(drawer, p, true);
        if (!clip.IsEmpty())
        {
            const int32_t x0 = int32_t(PixelX(0.0));
            const int32_t x1 = int32_t(PixelX(1.0));
            const int32_t y0 = int32_t(PixelY(0.0));
            const int32_t y1 = int32_t(PixelY(1.0));
            const YPen pen{colors.major, 1, kGraphBlend};
            if ((flags & gef::kDiagonal) != 0)
                drawer.Line(YPoint{x0, y0}, YPoint{x1, y1}, pen);
            if ((flags & gef::kAntiDiagonal) != 0)
                drawer.Line(YPoint{x0, y1}, YPoint{x1, y0}, pen);
        }
    }

    // Both are renewed before the items paint: hintText so that an old text does not stay on
    // screen, mousePoint so that items, cursor lines and read-out work with the same position.
    hintText = YString();
    mousePoint = GetMousePosition();
    bool anyOnTop = false;
    // Walking backwards paints index 0 last, so lower indices cover higher ones within a pass.
    // Items with a control of their own are skipped in both passes.
    for (int32_t i = graphs.Count() - 1; i >= 0; --i)
    {
        YGraph* item = graphs[i];
        if ((item->flags & graph_flags::kVisible) == 0 || item->itemControl != nullptr)
            continue;
        if ((item->flags & graph_flags::kOnTop) != 0)
            anyOnTop = true;
        else
            PaintItem(item, drawer);
    }
    if (anyOnTop)
    {
        // The second pass keeps the same backward order, so on-top items cover all others but
        // still stack among themselves by index.
        for (int32_t i = graphs.Count() - 1; i >= 0; --i)
        {
            YGraph* item = graphs[i];
            if ((item->flags & (graph_flags::kVisible | graph_flags::kOnTop)) ==
                    (graph_flags::kVisible | graph_flags::kOnTop) &&
                item->itemControl == nullptr)
                PaintItem(item, drawer);
        }
    }

    const bool mouseInside = InsidePlot(p, mousePoint);
    if ((flags & (gef::kCursorLineX | gef::kCursorLineY)) != 0 && mouseInside)
    {
        uint32_t line = 0xFF000000u;
        drawer.GetColor(line, 1);
        // Reduces the alpha to 80/256 of its value: 255 becomes (255 * 80 + 80) / 256 = 80.
        line = WithGraphAlpha(line, (int64_t(GraphAlpha(line)) * 80 + 80) / 256);
        if ((flags & gef::kCursorLineY) != 0)
            drawer.FillRectangle(YRect{p.left, mousePoint.y, p.right, mousePoint.y}, line, kGraphBlend);
        if ((flags & gef::kCursorLineX) != 0)
            drawer.FillRectangle(YRect{mousePoint.x, p.top, mousePoint.x, p.bottom}, line, kGraphBlend);
    }

    // A text left in hintText by the item passes takes precedence; the values under the mouse are
    // shown only when there is none.
    if (hintText.IsEmpty())
    {
        if ((flags & gef::kMouseReadout) != 0 && mouseInside)
        {
            const double point[2] = {ValueX(ViewX(mousePoint.x)), ValueY(ViewY(mousePoint.y))};
            // DrawHint writes the chosen colour back through its reference. A local 0 asks for the
            // automatic colour and leaves hintColor alone.
            uint32_t automatic = 0;
            DrawHint(drawer, GetHintText(point), automatic, YPoint{kAtMouse, kAtMouse});
        }
    }
    else
    {
        DrawHint(drawer, hintText, hintColor, hintPosition);
    }

    if ((flags & gef::kRectZooming) != 0)
    {
        // zoomRect holds view positions rather than pixels, so it is converted at each paint. Its
        // corners may be in any order, as DrawSelectionRect sorts them.
        const YRect zoom{int32_t(std::lround(PixelX(zoomRect[0]))), int32_t(std::lround(PixelY(zoomRect[1]))),
                         int32_t(std::lround(PixelX(zoomRect[2]))), int32_t(std::lround(PixelY(zoomRect[3])))};
        DrawSelectionRect(drawer, zoom, 4);
    }
}

// Paint calls this with scaleLock held. Each axis first tries its scale through PaintScaleAxis and
// only on false draws evenly spaced labels and lines of its own.
void YGraphEditor::PaintAxes(YDrawer& drawer, uint32_t label, uint32_t major, uint32_t minor)
{
    const YRect p = plotRect;
    const YRect c = clientRect;
    const YGraphPaintColors colors{label, major, minor};
    const bool axisLines = (flags & gef::kAxisLines) != 0;
    YFont* font = drawer.GetFont(kGraphLabelFont);
    // At least 1, because both spacings are used as divisors.
    const int32_t sx = std::max(drawer.ScaleValue(minXLabelSpacing), 1);
    const int32_t sy = std::max(drawer.ScaleValue(minYLabelSpacing), 1);
    const int64_t width = int64_t(p.right) - p.left + 1;
    const int64_t height = int64_t(p.bottom) - p.top + 1;

    // The x axis.
    YGraphAxisPass x;
    x.horizontal = true;
    // A scale supplied by an item takes precedence over the editor's own; the y axes choose in the
    // same way.
    x.scale = itemXScale != nullptr ? itemXScale : scaleX;
    x.labelRect = YRect{p.left, p.bottom + 1, p.right, c.bottom};
    x.clip = YRect{p.left, p.top, p.right, c.bottom};
    // The x axis always covers the visible window, whereas each y axis does so only with its
    // follow flag and otherwise spans the full 0 to 1.
    x.start = viewMinX.Get();
    x.end = viewMaxX.Get();
    x.labels = (flags & gef::kXLabels) != 0;
    x.grid = (flags & gef::kXGrid) != 0;
    x.subdivisions = xSubdivisions;
    x.snap = &snapListX;
    if (!PaintScaleAxis(drawer, x, p, colors, axisLines))
    {
        if (x.labels)
        {
            const double a = ValueX(x.start);
            const double b = ValueX(x.end);
            DrawGraphText(drawer, font, x.labelRect, GetXText(a), kAlignLeft | kAlignMiddle | kAxisLabel, label);
            DrawGraphText(drawer, font, x.labelRect, GetXText(b), kAlignRight | kAlignMiddle | kAxisLabel, label);
            // The two ends are already labelled, so only the points between them follow. A width
            // of 600 with a spacing of 100 gives n = 6 and five inner labels, 100 pixels apart;
            // with n below 2 there are none.
            const int64_t n = width / sx;
            for (int64_t k = 1; k < n; ++k)
            {
                const int32_t at = int32_t(p.left + width * k / n);
                const YRect box{at - minXLabelSpacing, x.labelRect.top, at + minXLabelSpacing, x.labelRect.bottom};
                DrawGraphText(drawer, font, box, GetXText(a + double(k) * (b - a) / double(n)),
                              kAlignCentre | kAlignMiddle | kAxisLabel, label);
            }
        }
        if (x.grid)
            PaintSimpleGrid(drawer, p, true, sx, sy, xSubdivisions, colors);
    }

    // The left y axis.
    const bool follow = (flags & gef::kYLabelsFollowView) != 0;
    YGraphAxisPass y;
    y.horizontal = false;
    y.scale = itemYScale != nullptr ? itemYScale : scaleY;
    y.labelRect = YRect{c.left, p.top, p.left - 4, p.bottom};
    y.clip = YRect{c.left, p.top, p.right, p.bottom};
    y.start = follow ? viewMinY.Get() : 0.0;
    y.end = follow ? viewMaxY.Get() : 1.0;
    y.labels = (flags & gef::kYLabels) != 0;
    y.grid = (flags & gef::kYGrid) != 0;
    y.subdivisions = ySubdivisions;
    y.snap = &snapListY;
    // Shared by the left and right axes, which differ in side and text routine. Value a goes to
    // the bottom and b to the top; inner labels are centred in boxes reaching 10 pixels above and
    // below their height.
    const auto simpleLabels = [&](const YGraphAxisPass& axis, double a, double b, uint8_t side,
                                  YString (YGraphEditor::*text)(double) const) {
        DrawGraphText(drawer, font, axis.labelRect, (this->*text)(a), side | kAlignBottom | kAxisLabel, label);
        DrawGraphText(drawer, font, axis.labelRect, (this->*text)(b), side | kAxisLabel, label);
        const int64_t n = height / sy;
        for (int64_t k = 1; k < n; ++k)
        {
            const int32_t at = int32_t(p.bottom - height * k / n);
            const YRect box{axis.labelRect.left, at - 10, axis.labelRect.right, at + 10};
            DrawGraphText(drawer, font, box, (this->*text)(a + double(k) * (b - a) / double(n)),
                          side | kAlignMiddle | kAxisLabel, label);
        }
    };
    if (!PaintScaleAxis(drawer, y, p, colors, axisLines))
    {
        if (y.labels)
        {
            // Without the follow flag the labels name the ends of the whole range, whatever part
            // of it is visible.
            const double a = follow ? ValueY(viewMinY.Get()) : rangeY[0];
            const double b = follow ? ValueY(viewMaxY.Get()) : rangeY[1];
            simpleLabels(y, a, b, kAlignRight, &YGraphEditor::GetYText);
        }
        if (y.grid)
            PaintSimpleGrid(drawer, p, false, sy, sx, ySubdivisions, colors);
    }

    // The right y axis: labels only.
    const bool follow2 = (flags & gef::kY2LabelsFollowView) != 0;
    YGraphAxisPass y2;
    y2.horizontal = false;
    y2.scale = itemY2Scale != nullptr ? itemY2Scale : scaleY2;
    y2.labelRect = YRect{p.right + 4, p.top, c.right, p.bottom};
    y2.clip = YRect{p.right, p.top, c.right, p.bottom};
    y2.start = follow2 ? viewMinY.Get() : 0.0;
    y2.end = follow2 ? viewMaxY.Get() : 1.0;
    y2.labels = true;
    y2.grid = false;
    y2.labelFont = -1;
    // The scale is tried first whatever kY2Labels says; the flag only decides about the generated
    // labels. Swapping the two conditions would make the scale's labels depend on it too.
    if (!PaintScaleAxis(drawer, y2, p, colors, axisLines) && (flags & gef::kY2Labels) != 0)
    {
        const double a = follow2 ? ValueY2(viewMinY.Get()) : rangeY2[0];
        const double b = follow2 ? ValueY2(viewMaxY.Get()) : rangeY2[1];
        simpleLabels(y2, a, b, kAlignLeft, &YGraphEditor::GetY2Text);
    }
}

void YGraphEditor::PaintItem(YGraph* item, YDrawer& drawer)
{
    // An item's failure costs its own drawing only, never the window's paint.
    GuardedCall("YGraphEditor::PaintItem", [&] { item->Paint(*this, drawer); });
}

// --- Read-out boxes -------------------------------------------------------------------------------

void YGraphEditor::PlaceHintBox(YRect& box, YPoint point, YSize size, bool offsetX, bool offsetY)
{
    // Prefers the place below and to the right of the point and flips to the other side where the
    // box would cross the edge. With a plot from 0 to 399, a point at x = 390, an offset of 20 and
    // a width of 60, 410 + 60 passes 399, so left becomes 390 - 20 - 60 - 1 = 309. A box too large
    // for either side starts at the plot's left or top edge and may run past the opposite one.
    const YRect& p = plotRect;
    YLook* const look = GetWindowLook();
    const int32_t d = look != nullptr ? look->ScaleValue(20) : 20;
    const int64_t w = size.width;
    const int64_t h = size.height;
    const int64_t dx = offsetX ? d : 0;
    const int64_t dy = offsetY ? d : 0;
    int64_t top = std::max<int64_t>(point.y, p.top) + dy;
    if (top + h > p.bottom)
        top = std::max<int64_t>(p.top, std::min<int64_t>(point.y, p.bottom) - dy - h - 1);
    int64_t left = std::max<int64_t>(point.x, p.left) + dx;
    if (left + w > p.right)
        left = std::max<int64_t>(p.left, std::min<int64_t>(point.x, p.right) - dx - w - 1);
    box = YRect{int32_t(left), int32_t(top), int32_t(left + w - 1), int32_t(top + h - 1)};
}

void YGraphEditor::DrawHint(YDrawer& drawer, const YString& text, uint32_t& textColor, YPoint position)
{
    YFont* font = drawer.GetFont(-1);
    if (font == nullptr || text.IsEmpty())
        return;
    int32_t w = 0;
    int32_t h = 0;
    font->GetTextExtent(text, w, h);
    // Two pixels on each side, one for the frame and one of space, matching the text inset in
    // DrawHintBox.
    const YSize size{w + 4, h + 4};
    YRect box;
    // Only x is compared with the marker. At the mouse the box is offset so that the pointer does
    // not cover it; a given position is used as it is.
    if (position.x == kAtMouse)
        PlaceHintBox(box, mousePoint, size, true, true);
    else
        PlaceHintBox(box, position, size, false, false);
    if (GraphAlpha(textColor) == 0)
        textColor = AutomaticHintColor(drawer);
    const uint32_t contrast = ContrastColor(textColor);
    // A weighted grey of the contrast colour in 16-bit fixed point. The weights add up to 65535,
    // so the sum fits 32 bits and white comes out as 254. Black text thus gets a box of
    // 0xFFFEFEFE, while white text gets a black one.
    const uint32_t level = (19595u * ((contrast >> 16) & 0xFF) + 38469u * ((contrast >> 8) & 0xFF) +
                            7471u * (contrast & 0xFF)) >> 16;
    const uint32_t boxColor = (textColor & 0xFF000000u) | (level << 16) | (level << 8) | level;
    DrawHintBox(drawer, text, textColor, boxColor, *font, box);
}

void YGraphEditor::DrawHintBox(YDrawer& drawer, const YString& text, uint32_t& textColor, uint32_t boxColor,
                               YFont& font, const YRect& box)
{
    // Repeated from DrawHint so that a direct caller may also pass a colour with alpha 0.
    if (GraphAlpha(textColor) == 0)
        textColor = AutomaticHintColor(drawer);
    drawer.Rectangle(box, boxColor, kGraphBlend);
    const YRect inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    // The fill leaves out the frame's pixels, so they are not blended twice, and uses 100/256 of
    // the alpha: 255 becomes 100, which lets the graph show through.
    drawer.FillRectangle(inner, WithGraphAlpha(boxColor, (int64_t(GraphAlpha(boxColor)) * 100 + 100) / 256),
                         kGraphBlend);
    YRect textBox{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    drawer.AlignedTextOut(font, textBox, text, 0, &textColor, kGraphBlend);
}

void YGraphEditor::DrawSelectionRect(YDrawer& drawer, const YRect& rect, int32_t colorIndex)
{
    // Corners are sorted first, so a rectangle dragged up or to the left is drawn like any other.
    const YRect shown{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                      std::max(rect.top, rect.bottom)};
    uint32_t fill = 0xFF000000u;
    drawer.GetColor(fill, colorIndex);
    drawer.FillRectangle(shown, WithGraphAlpha(fill, (int64_t(GraphAlpha(fill)) * 50 + 50) / 256), kGraphBlend);
    const uint32_t index = uint32_t(colorIndex);
    const uint32_t outline = 0xFF000000u + (index & 0xFF) * 0x10000u + ((index >> 8) & 0xFF) * 0x100u + ((index >> 16) & 0xFF);
    drawer.Rectangle(shown, outline, kGraphBlend);
}

// --- Snapping -------------------------------------------------------------------------------------

namespace
{

double SnapToGraphList(YArray<double>& list, bool& closed, double value)
{
    // With no recorded grid lines the value passes through unchanged; the ends 0 and 1 alone never
    // cause snapping.
    if (list.IsEmpty())
        return value;
    // Painting adds major lines before minor ones, so the list is unsorted. The first snap after a
    // paint adds the two ends and sorts; the flag spares later calls that work and keeps the ends
    // from being added again.
    if (!closed)
    {
        list.Add(0.0);
        list.Add(1.0);
        std::sort(list.begin(), list.end());
        closed = true;
    }
    const double* first = list.begin();
    const double* last = list.end();
    // The small tolerance lets an entry that rounding has put just below the value still count as
    // found. In the list 0, 0.25, 0.5, 1 the value 0.3 finds 0.5, compares the distances 0.05 and
    // 0.2 and returns 0.25. Values beyond either end return that end.
    const double* found = std::lower_bound(first, last, value - 1e-10);
    if (found == first)
        return *first;
    if (found == last)
        return *(last - 1);
    const double below = *(found - 1);
    const double above = *found;
    // At equal distance the larger wins.
    return value - below < above - value ? below : above;
}

} // namespace

// Takes and returns a position on the 0 to 1 axis, not a value of the graph's range, and depends
// on the grid of the latest paint.
double YGraphEditor::SnapX(double x) { return SnapToGraphList(snapListX, snapListXClosed, x); }

double YGraphEditor::SnapY(double y) { return SnapToGraphList(snapListY, snapListYClosed, y); }

} // namespace corvale
