/*
 * Draws one spectrum curve in a graph view, as a line with fill or as band bars, with optional
 * peak labels and a colour strip. Paint drives the work: it sets the pixel mapping, prepares
 * LevelCurve and chooses the sampler, and the drawing methods read that state, so they have to run
 * after it. Positions and levels go from 0 to 1 and become pixels through the offsets and scales
 * of UpdateMapping. GetSpectrum supplies the raw curve, from the analyzer's render or, for the
 * comparison item, from a stored one.
 */
#include "gui/analyzer/YSpectrumCurveGraph.h"

#include "core/values/YValueText.h"
#include "dsp/colors/YColor.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

uint32_t WithAlpha(uint32_t color, int32_t alpha) noexcept
{
    // The clamp matters because the alpha is shifted into the top byte: 256 would wrap round to 0
    // and turn an opaque colour transparent.
    return (color & 0x00FFFFFFu) | (uint32_t(std::clamp(alpha, 0, 255)) << 24);
}

int32_t AlphaOf(uint32_t color) noexcept
{
    return int32_t(color >> 24);
}

// The alpha scaled by a factor, held to 0..255 (a NaN gives 0).
int32_t ScaledAlpha(double alpha, double factor) noexcept
{
    const double scaled = alpha * factor;
    // The cast cuts the fraction off: 255 at factor 0.5 is 127.5 and gives 127. An infinite
    // product gives 0 too, not 255.
    return std::isfinite(scaled) ? int32_t(std::clamp(scaled, 0.0, 255.0)) : 0;
}

// The peak labels' number, and the stack room of the peak sort.
constexpr int32_t kLabelledPeaks = 4;
// Has to stay at or above the 1,020 candidates FindPeaks can collect, or painting would start to
// allocate for the sort.
constexpr int32_t kStackSortEntries = 1024;

} // namespace

// Nine colours make eight blending intervals for YRainbowGraphBrush. DrawCurve keeps the colour
// part and replaces the alpha.
const uint32_t RainbowColors[9] = {0xFF500000u, 0xFFFF0000u, 0xFFFF7600u, 0xFFFFE600u, 0xFF17B82Fu,
                                   0xFF02DCF8u, 0xFF1D0298u, 0xFF8F2FE6u, 0xFFB40AEEu};

// --- Brushes ------------------------------------------------------------------------------------

uint32_t& YSolidGraphBrush::GetColorAt(uint32_t& color, float position) const
{
    (void)position;
    color = first;
    return color;
}

uint32_t& YSolidGraphBrush::GetCurrentColor(uint32_t& color, float position) const
{
    (void)position;
    color = second;
    return color;
}

void YSolidGraphBrush::ScaleAlphas(float factor)
{
    // Works in place, so repeated calls multiply: 255 scaled twice by 0.5 becomes 127, then 63.
    // DrawCurve builds a new brush for each fill.
    first = WithAlpha(first, ScaledAlpha(AlphaOf(first), factor));
    second = WithAlpha(second, ScaledAlpha(AlphaOf(second), factor));
}

YRainbowGraphBrush::YRainbowGraphBrush(const uint32_t* given, uint32_t base) noexcept : base(base)
{
    // Copies the colours, so the caller's array need not outlive the brush, but it must hold nine
    // entries.
    std::copy(given, given + 9, colors);
}

uint32_t& YRainbowGraphBrush::GetColorAt(uint32_t& color, float position) const
{
    // The whole part of a picks the interval and the rest the blend: position 0.25 gives a = 2.25,
    // s = 2 and w = 64, a mix of colours 2 and 3. A position that is not finite takes the first
    // colour.
    const double a = std::isfinite(position) ? std::clamp(9.0 * double(position), 0.0, 8.0) : 0.0;
    // The cap at 7 keeps s + 1 inside the array: at a = 8 it leaves s = 7 and w = 255, which is
    // the last colour exactly.
    const int32_t s = std::min(int32_t(a), 7);
    const int32_t w = int32_t(std::lround((a - s) * 255.0));
    if (w >= 255)
        color = colors[s + 1];
    else if (w <= 0)
        color = colors[s];
    else
        color = BlendColors(colors[s + 1], colors[s], w);
    return color;
}

uint32_t& YRainbowGraphBrush::GetCurrentColor(uint32_t& color, float position) const
{
    (void)position;
    color = base;
    return color;
}

void YRainbowGraphBrush::ScaleAlphas(float factor)
{
    for (uint32_t& color : colors)
        color = WithAlpha(color, ScaledAlpha(AlphaOf(color), factor));
}

// --- Peak sort ------------------------------------------------------------------------------------

void SortPeaksByLevel(YSpectrumPeak* peaks, int32_t count)
{
    if (count < 2)
        return;
    // A curve gives at most 1,020 candidates: its scratch lives on the stack; longer lists
    // (other callers) take theirs from the heap.
    std::unique_ptr<YSpectrumPeak[]> heap;
    YSpectrumPeak small[kStackSortEntries];
    YSpectrumPeak* scratch = small;
    if (count > kStackSortEntries)
    {
        heap.reset(new YSpectrumPeak[size_t(count)]);
        scratch = heap.get();
    }
    // Bottom-up merge of runs of width 1, 2, 4 ...; the right run's head goes first only when it
    // is higher by more than 1e-10.
    YSpectrumPeak* from = peaks;
    YSpectrumPeak* to = scratch;
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t start = 0; start < count; start += 2 * width)
        {
            // Both ends are held to count, as the last run can be short or have no partner: with 5
            // entries and width 2, the pass at start 4 has an empty right run and just copies
            // entry 4.
            const int32_t middle = std::min(start + width, count);
            const int32_t end = std::min(start + 2 * width, count);
            int32_t i = start;
            int32_t j = middle;
            int32_t k = start;
            // Levels within 1e-10 of each other take the left entry, so equal peaks keep their
            // input order, which for FindPeaks is rising frequency.
            while (i < middle && j < end)
                to[k++] = from[j].level - from[i].level > 1e-10f ? from[j++] : from[i++];
            while (i < middle)
                to[k++] = from[i++];
            while (j < end)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    // The buffers swap after each pass, so an odd number of passes leaves the result in the
    // scratch: 2 entries take one pass and are copied back, 3 entries take two and are already in
    // place.
    if (from != peaks)
        std::copy(from, from + count, peaks);
}

// --- Curve item -----------------------------------------------------------------------------------

YSpectrumCurveGraph::YSpectrumCurveGraph()
{
    colorIndex = 1;
}

YSpectrumCurveGraph::~YSpectrumCurveGraph() = default;

void YSpectrumCurveGraph::UpdateMapping(YGraphEditor& owner)
{
    const YRect& plot = owner.plotRect;
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    if ((flags & graph_flags::kFollowViewX) != 0)
    {
        minX = owner.GetViewMinX();
        maxX = owner.GetViewMaxX();
    }
    if ((flags & graph_flags::kFollowViewY) != 0)
    {
        minY = owner.GetViewMinY();
        maxY = owner.GetViewMaxY();
    }
    // An empty window keeps the whole range (its scale would be infinite).
    if (!(maxX - minX > 1e-12))
    {
        minX = 0.0;
        maxX = 1.0;
    }
    if (!(maxY - minY > 1e-12))
    {
        minY = 0.0;
        maxY = 1.0;
    }
    // A pixel column is (x + xOffset) * xScale + plotLeft. For a window of 0.25 to 0.75 on a plot
    // from 0 to 1000 the scale is 2000, and x = 0.5 lands on column 500.
    xOffset = -minX;
    xScale = double(plot.right - plot.left) / (maxX - minX);
    // A plot one column wide has scale 0; the inverse is then 0 instead of infinite.
    xInverse = xScale != 0.0 ? 1.0 / xScale : 0.0;
    plotLeft = plot.left;
    yOffset = -minY;
    // Negative, since pixel rows grow downwards: with top 0, bottom 200 and the full window, level
    // 0.25 lands on row 150.
    yScale = double(plot.top - plot.bottom) / (maxY - minY);
    yInverse = yScale != 0.0 ? 1.0 / yScale : 0.0;
    plotBottom = plot.bottom;
}

void YSpectrumCurveGraph::GetSpectrum(float* output)
{
    // An item not yet wired to an analyzer and a source gives a silent curve.
    if (Analyzer == nullptr || SpectrumSource == nullptr)
    {
        std::fill(output, output + kPoints, 0.0f);
        return;
    }
    Analyzer->RenderCurve(*SpectrumSource, output, AccumulatorKind, Processing.GetDeharmonize());
}

uint32_t YSpectrumCurveGraph::ComputeCurveColor(YDrawer& drawer) const
{
    uint32_t style = 0xFF000000u;
    drawer.GetColor(style, colorIndex);
    const int32_t own = AlphaOf(color);
    int32_t alpha = 0;
    uint32_t rgb = style;
    if (own > 0)
    {
        // Multiplies the item's scaled alpha with the style's. Adding 1 before the shift by 8
        // keeps full opacity intact: 255 with 255 gives 256 * 255 >> 8 = 255.
        alpha = ((ScaledAlpha(own, alphaFactor) + 1) * AlphaOf(style)) >> 8;
        rgb = color;
    }
    else
        alpha = ScaledAlpha(AlphaOf(style), alphaFactor);
    // The result is at least 1, so a curve faded to nothing still has a non-zero alpha.
    return WithAlpha(rgb, alpha >= 2 ? alpha : 1);
}

void YSpectrumCurveGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    const YRect& plot = owner.plotRect;
    if (plot.IsEmpty())
        return;
    UpdateMapping(owner);
    Normalize();
    ComputeLevelCurve();
    // The right edge is itself a drawn column, hence the + 1 in the column count.
    ChooseSampler(owner.GetViewMinX(), owner.GetViewMaxX(), plot.right - plot.left + 1);
    const int32_t view = Processing.ViewType != nullptr ? *Processing.ViewType : 0;
    // Type 1 gives 30 bars and type 2 gives 10. Another non-zero type has no bands: DrawCurve then
    // draws the ordinary curve, still without labels and strip.
    BandCount = view == 1 ? 30 : (view == 2 ? 10 : 0);
    if (view != 0)
    {
        // The band views show no peak labels and no strip.
        DrawCurve(owner, drawer);
        return;
    }
    if (Analyzer != nullptr)
    {
        // Labels and strip are drawn before the curve, which therefore lies on top of them.
        const uint32_t curveColor = ComputeCurveColor(drawer);
        if (PeaksFlag != nullptr && *PeaksFlag)
            DrawPeakLabels(owner, drawer, curveColor);
        if (ShowColorValues || ShowColorValuesFill)
            DrawColorStrip(owner, drawer, curveColor);
    }
    DrawCurve(owner, drawer);
}

int32_t YSpectrumCurveGraph::FindPeaks(YSpectrumPeak* peaks, int32_t capacity) const
{
    const float* level = LevelCurve;
    const float top = *std::max_element(level, level + kPoints);
    if (!(top > 1e-10f))
        return 0;
    YSpectrumPeak candidates[kPoints];
    int32_t count = 0;
    // Two points are left out at both ends so that the comparison with two neighbours on either
    // side stays inside the curve; it also gives PeakFrequency the neighbours it reads.
    for (int32_t i = 2; i <= kPoints - 3; ++i)
    {
        // Lowering the candidate slightly demands a real rise over its neighbours, so two equal
        // points side by side give no peak. A peak must also pass a tenth of the highest level:
        // with a top of 0.8, more than 0.08.
        const float v = level[i] - 1e-10f;
        if (v > 0.1f * top && v > level[i - 2] && v > level[i - 1] && v > level[i + 1] && v > level[i + 2])
            candidates[count++] = YSpectrumPeak{i, level[i]};
    }
    SortPeaksByLevel(candidates, count);
    const int32_t kept = std::min({count, capacity, kLabelledPeaks});
    std::copy(candidates, candidates + kept, peaks);
    return kept;
}

// Refines a peak between the curve's points: a parabola through the exponentials of the peak's
// level and its two neighbours gives the offset of its vertex, which is then applied on a
// logarithmic frequency scale. Needs 1 <= i <= kPoints - 2.
double YSpectrumCurveGraph::PeakFrequency(int32_t i) const
{
    const auto frequency = [this](int32_t point)
    {
        if (Analyzer != nullptr && Analyzer->Mappings[0].GetPointCount() == kPoints)
            return double(Analyzer->Mappings[0].Frequencies[point]);
        // Before the analyzer's set-up: the display's own spacing, 20 Hz to 20 kHz.
        return 20.0 * std::pow(1000.0, double(point) / double(kPoints - 1));
    };
    const double a = std::exp(double(LevelCurve[i - 1]));
    const double b = std::exp(double(LevelCurve[i]));
    const double c = std::exp(double(LevelCurve[i + 1]));
    const double q = (a + c - 2.0 * b) / 2.0;
    // The numerator equals (a - c) / 2. With a = 1, b = 2 and c = 1.5, q is -0.75 and delta is
    // -0.25 / -1.5, about 0.17 of a step towards the higher right neighbour. Three points nearly
    // in line have no usable vertex and keep the offset 0.
    double delta = std::abs(q) >= 1e-10 ? (a - b - q) / (a + c - 2.0 * b) : 0.0;
    double l = std::log10(frequency(i));
    double l2 = 0.0;
    // The sign chooses the neighbour; the size is then the share of the way towards it.
    if (delta >= 0.0)
        l2 = std::log10(frequency(i + 1));
    else
    {
        l2 = std::log10(frequency(i - 1));
        delta = -delta;
    }
    l += delta * (l2 - l);
    // The constant is the natural logarithm of 10, so this is 10 to the power l.
    return std::exp(2.302585092994046 * l);
}

void YSpectrumCurveGraph::DrawPeakLabels(YGraphEditor& owner, YDrawer& drawer, uint32_t curveColor)
{
    YSpectrumPeak peaks[kLabelledPeaks];
    const int32_t count = FindPeaks(peaks, kLabelledPeaks);
    YFont* font = drawer.GetFont(0);
    if (count == 0 || font == nullptr)
        return;
    const YRect& plot = owner.plotRect;
    const double viewMinX = owner.GetViewMinX();
    const double viewMaxX = owner.GetViewMaxX();
    const double viewMinY = owner.GetViewMinY();
    const double viewMaxY = owner.GetViewMaxY();
    if (!(viewMaxX > viewMinX) || !(viewMaxY > viewMinY))
        return;
    const uint32_t r = (curveColor >> 16) & 0xFFu;
    const uint32_t g = (curveColor >> 8) & 0xFFu;
    const uint32_t b = curveColor & 0xFFu;
    // A weighted brightness with weights adding up to 65535, compared with about half of its
    // range: pure green counts as bright and gets a black marker with white text, pure red as dark
    // and gets the reverse.
    const uint32_t grey = 19595u * r + 38469u * g + 7471u * b >= (1u << 23) ? 0u : 255u;
    const int32_t alpha = AlphaOf(curveColor);
    // The fourth-highest first, so the highest is drawn last (on top).
    for (int32_t rank = count - 1; rank >= 0; --rank)
    {
        const int32_t i = peaks[rank].point;
        const double f = PeakFrequency(i);
        if (!(f >= 20.0 && f <= 20000.0))
            continue;
        // Maps 20 Hz to 0 and 20 kHz to 1, the x range of the curve: 200 Hz, one decade up, gives
        // one third.
        const double x = std::log10(f) / 3.0 - 0.4336766652213271;
        const double y = LevelCurve[i];
        const int32_t px =
            int32_t(plot.left + (x - viewMinX) * double(plot.right - plot.left) / (viewMaxX - viewMinX));
        const int32_t py =
            int32_t(plot.bottom - (y - viewMinY) * double(plot.bottom - plot.top) / (viewMaxY - viewMinY));
        if (px < plot.left || px > plot.right || py < plot.top || py > plot.bottom)
            continue;
        // Lower peaks fade: ranks 0 to 3 get 255, 224, 193 and 162, scaled further by the curve's
        // alpha.
        const int32_t k = 255 - 31 * rank;
        const int32_t labelAlpha = (k * (alpha + 1)) >> 8;
        const uint32_t marker = WithAlpha(grey * 0x010101u, labelAlpha);
        uint32_t textColor = WithAlpha((255u - grey) * 0x010101u, labelAlpha);
        YString text = FormatFrequency(f);
        text += u'\n';
        text += FormatNoteName(f);
        int32_t w = 0;
        int32_t h = 0;
        font->GetTextExtent(text, w, h);
        YRect box;
        owner.PlaceHintBox(box, YPoint{px, py - 20}, YSize{w + 4, h + 4}, true, true);
        drawer.FillCircle(YPoint{px, py}, 2, marker, 1);
        // The leader line starts at the box edge facing the peak; a peak below or above the box
        // uses the right edge.
        const int32_t ex = px < box.left ? box.left : box.right;
        const int32_t ey = (box.top + box.bottom) / 2;
        const YPen pen{marker, 1, 1};
        drawer.LineTo(YPoint{ex, ey}, pen);
        drawer.LineTo(YPoint{(ex + px) / 2, ey}, pen);
        drawer.LineTo(YPoint{px, py}, pen);
        drawer.EndLineTo();
        YGraphEditor::DrawHintBox(drawer, text, textColor, marker, *font, box);
    }
}

void YSpectrumCurveGraph::DrawColorStrip(YGraphEditor& owner, YDrawer& drawer, uint32_t curveColor)
{
    if (Analyzer == nullptr)
        return;
    const YRect& plot = owner.plotRect;
    const int32_t h0 = drawer.ScaleSize(10);
    // Strips stack from the bottom: with a strip height of 10 pixels, row 2 ends 20 pixels above
    // the plot's bottom.
    const int32_t lower = plot.bottom - StripRow * h0;
    int32_t height = h0;
    int32_t stripAlpha = AlphaOf(curveColor);
    if (ShowColorValuesFill)
    {
        // The filled form reaches from its row up to the top of the plot, at half the alpha.
        height = plot.bottom - plot.top + 1 - StripRow * h0;
        stripAlpha >>= 1;
    }
    const double viewMinX = owner.GetViewMinX();
    const double span = owner.GetViewMaxX() - viewMinX;
    const int32_t width = plot.right - plot.left;
    for (int32_t px = plot.left; px <= plot.right; ++px)
    {
        // The test avoids a division by zero on a plot one column wide.
        const double x = viewMinX + (width > 0 ? double(px - plot.left) * span / double(width) : 0.0);
        const uint32_t mapped = MapLevelColor(Analyzer->Colors, Sample(x));
        const uint32_t columnColor = WithAlpha(mapped, ((AlphaOf(mapped) + 1) * stripAlpha) >> 8);
        drawer.FillRectangle(YRect{px, lower - height, px, lower}, columnColor, 1);
    }
}

void YSpectrumCurveGraph::DrawCurve(YGraphEditor& owner, YDrawer& drawer)
{
    YRect clip;
    drawer.GetClipRect(clip);
    const YRect& plot = owner.plotRect;
    const YRect area{std::max(clip.left, plot.left), std::max(clip.top, plot.top),
                     std::min(clip.right, plot.right), std::min(clip.bottom, plot.bottom)};
    if (area.IsEmpty())
        return;
    YDrawerClipGuard guard(drawer, area, false);
    const uint32_t curveColor = ComputeCurveColor(drawer);
    const int32_t alpha = AlphaOf(curveColor);
    const int32_t rainbowAlpha = ScaledAlpha(255.0 * double(alphaFactor), RainbowAlpha);
    uint32_t rainbow[9];
    for (int32_t k = 0; k < 9; ++k)
        rainbow[k] = WithAlpha(RainbowColors[k], rainbowAlpha);
    const double base = std::round((Baseline + yOffset) * yScale + plotBottom);
    // Held to a range that fits an int32_t, as converting a larger double would be undefined; a
    // value that is not finite falls back to the plot's bottom.
    const int32_t baseLine = std::isfinite(base) ? int32_t(std::clamp(base, -1e9, 1e9)) : plot.bottom;
    const auto pixelY = [this](double v) { return (v + yOffset) * yScale + plotBottom; };

    if (BandCount < 1)
    {
        // Clearing keeps the vector's capacity, so later paints of the same width need not
        // allocate.
        points.clear();
        for (int32_t x = area.left; x <= area.right; ++x)
        {
            // The inverse of the pixel mapping, for the visible columns alone. With xOffset -0.25
            // and a scale of 2000, column 500 of a plot starting at 0 reads x = 0.5.
            const double v = std::clamp(Sample((double(x) - plotLeft) * xInverse - xOffset), 0.0, 1.0);
            points.push_back(YPointF{double(x), pixelY(v)});
        }
        const std::span<const YPointF> shown(points.data(), points.size());
        if (FillAlpha > 1e-10f)
        {
            if (Rainbow)
            {
                YRainbowGraphBrush brush(rainbow, curveColor);
                brush.ScaleAlphas(FillAlpha);
                drawer.PaintHorizontalGraph(shown, baseLine, brush, 1, YPoint{0, 0});
            }
            else
            {
                YSolidGraphBrush brush(curveColor, curveColor);
                brush.ScaleAlphas(FillAlpha);
                drawer.PaintHorizontalGraph(shown, baseLine, brush, 1, YPoint{0, 0});
            }
        }
        if (LineAlpha > 1e-10f)
        {
            // Widths from 2 up follow the drawer's scaling; thinner lines stay as they are.
            const int32_t width = LineWidth >= 2 ? drawer.ScaleValue(LineWidth) : LineWidth;
            const YPen pen{WithAlpha(curveColor, ScaledAlpha(alpha, LineAlpha)), width, 1};
            drawer.PaintHorizontalPolyLine(shown, pen, YPoint{0, 0});
        }
        return;
    }

    const int32_t n = BandCount;
    // The pixel of position 0, which lies left of the plot when the view is zoomed in; the clip
    // cuts off what falls outside.
    int32_t left = int32_t(xOffset * xScale + plotLeft);
    // The bars take their colours from the rainbow brush of the fill.
    YRainbowGraphBrush brush(rainbow, curveColor);
    for (int32_t i = 1; i <= n; ++i)
    {
        const int32_t right = int32_t((double(i) / n + xOffset) * xScale + plotLeft);
        // Each bar shows the level at the middle of its band: the first of 10 bars reads x = 0.05.
        const double v = std::clamp(Sample((double(i) - 0.5) / n), 0.0, 1.0);
        const int32_t top = int32_t(pixelY(v));
        uint32_t topColor = curveColor;
        // Bars fade towards the base line to about 100/256 of their alpha: 255 becomes 100.
        uint32_t bottomColor = WithAlpha(curveColor, (alpha * 100 + 100) >> 8);
        if (Rainbow)
        {
            uint32_t k = 0;
            brush.GetColorAt(k, float(double(i - 1) / n));
            const int32_t a = ScaledAlpha(AlphaOf(k), RainbowAlpha);
            topColor = WithAlpha(k, a);
            bottomColor = WithAlpha(k, ((a + 1) * 100) >> 8);
        }
        drawer.FillRectangleGradient(YRect{left, top, right, baseLine}, topColor, bottomColor, 0, 1);
        // A gap of one pixel before the next bar.
        left = right + 2;
    }
}

void YComparisonCurveGraph::GetSpectrum(float* output)
{
    // Without a stored curve the comparison is silent; otherwise StoredCurve must hold at least
    // kPoints values.
    if (StoredCurve == nullptr)
        std::fill(output, output + kPoints, 0.0f);
    else
        std::copy(StoredCurve, StoredCurve + kPoints, output);
}

} // namespace corvale
