#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/drawing/YColorPair.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

constexpr uint32_t kEnvelopeGreen = 0xFF00FF00u;
constexpr uint32_t kEnvelopeRed = 0xFFFF0000u;
constexpr int32_t kEnvelopeBandColorIndex = 3;

YRect IntersectEnvelopeRects(const YRect& a, const YRect& b)
{
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

uint32_t WithEnvelopeAlpha(uint32_t color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255u) << 24);
}

int32_t RoundEnvelopePixel(double pixel)
{
    return int32_t(YEnvelopeGraph::TruncatePixel(std::floor(pixel + 0.5)));
}

} // namespace

uint32_t YEnvelopeGraph::GetHandleFillColor(uint32_t lineColor)
{
    const uint32_t r = (lineColor >> 16) & 0xFF;
    const uint32_t g = (lineColor >> 8) & 0xFF;
    const uint32_t b = lineColor & 0xFF;
    const uint32_t m = std::max({r, g, b});
    uint32_t fill = 0x00FFFFFFu;
    if (m != 0)
    {
        const uint32_t t = m < 128 ? 255 : 0;
        fill = ((r * t / m) << 16) | ((g * t / m) << 8) | (b * t / m);
    }
    return (lineColor & 0xFF000000u) | fill;
}

void YEnvelopeGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    if (!Mapping.valid)
        return;
    YRect saved;
    drawer.GetClipRect(saved);
    const YRect frame = IntersectEnvelopeRects(editor.frameRect, saved);
    if (frame.IsEmpty())
        return;
    drawer.SetClipRect(frame);
    struct RestoreClip
    {
        YDrawer& drawer;
        YRect rect;
        ~RestoreClip() { drawer.SetClipRect(rect); }
    } restore{drawer, saved};

    uint32_t itemColor = 0;
    GetColor(itemColor, editor, drawer);
    const uint32_t alpha = itemColor >> 24;
    const uint32_t lineColor = WithEnvelopeAlpha(itemColor, ((alpha + 1) * 200) >> 8);
    const uint32_t fillColor = WithEnvelopeAlpha(itemColor, ((alpha + 1) * 100) >> 8);
    const uint32_t handleFill = GetHandleFillColor(lineColor);
    const YPen pen{lineColor, drawer.ScaleValue(2), 1};
    const int32_t pointRadius = StylePixels(editor, 3);
    const int32_t rodHalf = pointRadius / 2;
    const int32_t rodMinimum = StylePixels(editor, 8);
    const int32_t capHalf = StylePixels(editor, 10) / 2;
    const int32_t handleRadius = StylePixels(editor, 4);

    YRect current;
    drawer.GetClipRect(current);
    const YRect area = IntersectEnvelopeRects(editor.plotRect, current);
    if (area.right < area.left)
        return;

    // Everything below is drawn from this copy, so that the lock is held only for the copy and
    // the evaluator's rebuild.
    YEnvelope* copyPointer = nullptr;
    {
        YScopedLock hold(Envelope->GetLock(), true, false);
        if (Envelope->GetPointCount() == 0)
            return;
        copyPointer = new YEnvelope(*Envelope);
        Evaluator.Prepare(*Envelope, true, true);
    }
    const std::unique_ptr<YEnvelope> copyOwner(copyPointer);
    const YEnvelope& copy = *copyPointer;
    const int32_t count = copy.GetPointCount();
    const bool interactive = (flags & graph_flags::kInteractive) != 0;

    const int32_t n = area.right - area.left + 1;
    // Both arrays keep their storage from paint to paint (powers of two of columns).
    const auto capacity = int32_t(std::bit_ceil(uint32_t(n)));
    if (Samples.Capacity() < n)
        Samples.SetCapacity(capacity);
    Samples.SetCountWithinCapacity(n);
    const double x0 = PixelToXValue(area.left);
    const double step = double(area.right - area.left) * Mapping.inverseScaleX / n;
    Evaluator.EvaluateRamp(Samples.Data(), x0, step, n);

    if ((Options & kFillArea) != 0)
    {
        if (FillPoints.Capacity() < n)
            FillPoints.SetCapacity(capacity);
        FillPoints.SetCountWithinCapacity(n);
        for (int32_t k = 0; k < n; ++k)
            FillPoints[k] = YPointF{double(area.left + k), YToPixel(std::clamp(Samples[k], copy.minY, copy.maxY))};
        const int32_t baseRow = RoundEnvelopePixel(YToPixel(copy.ownerValue));
        drawer.SetClipRect(area);
        drawer.PaintHorizontalGraph(std::span<const YPointF>(FillPoints.Data(), size_t(n)), baseRow,
                                    YColorPair(fillColor, fillColor), 1, YPoint{});
        drawer.SetClipRect(frame);
    }

    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const YEnvelopePoint& p = *copy.GetPoint(i);
        const YEnvelopePoint& q = *copy.GetPoint(i + 1);
        const int32_t c0 = RoundEnvelopePixel(XToPixel(p.x));
        const int32_t c1 = RoundEnvelopePixel(XToPixel(q.x));
        if (c1 < 0 || c0 >= editor.plotRect.right)
            continue;
        const int32_t s = std::clamp(c0, area.left, area.right);
        const int32_t e = std::clamp(c1, area.left, area.right);
        if (interactive && s == c0)
            drawer.LineToF(YPointF{double(c0), YToPixel(p.y)}, pen);
        else
            drawer.LineToF(YPointF{double(s), YToPixel(Samples[s - area.left])}, pen);
        for (int32_t c = s + 1; c <= e; ++c)
            drawer.LineToF(YPointF{double(c), YToPixel(Samples[c - area.left])}, pen);
        if (interactive)
            drawer.LineToF(YPointF{XToPixel(q.x), YToPixel(q.y)}, pen);
        drawer.EndLineTo();
    }

    if (copy.DrawingMode != 0 || !interactive)
        return;

    bool band = false;
    for (const PointerState& state : Pointers)
        band = band || (state.Target >= 0 && state.Kind == kBandSelect);
    double bandX0 = 1.0;
    double bandX1 = 0.0;
    double bandY0 = 1.0;
    double bandY1 = 0.0;
    if (band)
    {
        const YRect rect{RoundEnvelopePixel(XToPixel(BandStart[0])), RoundEnvelopePixel(YToPixel(BandStart[1])),
                         RoundEnvelopePixel(XToPixel(BandEnd[0])), RoundEnvelopePixel(YToPixel(BandEnd[1]))};
        YGraphEditor::DrawSelectionRect(drawer, rect, kEnvelopeBandColorIndex);
        bandX0 = std::min(BandStart[0], BandEnd[0]);
        bandX1 = std::max(BandStart[0], BandEnd[0]);
        bandY0 = std::min(BandStart[1], BandEnd[1]);
        bandY1 = std::max(BandStart[1], BandEnd[1]);
    }

    drawer.SetClipRect(IntersectEnvelopeRects(editor.itemArea, saved));
    for (int32_t i = 0; i < count; ++i)
    {
        const YEnvelopePoint& point = *copy.GetPoint(i);
        const int32_t px = RoundEnvelopePixel(XToPixel(point.x));
        const int32_t py = RoundEnvelopePixel(YToPixel(point.y));
        if (count >= 2)
        {
            double left = 0.0;
            double right = 0.0;
            GetSmoothingHandles(copy, i, left, right);
            const int32_t a = std::min(RoundEnvelopePixel(XToPixel(left)), px - rodMinimum);
            const int32_t b = std::max(RoundEnvelopePixel(XToPixel(right)), px + rodMinimum);
            drawer.FillRectangle(YRect{a, py - rodHalf, b, py + rodHalf}, lineColor, 1);
            drawer.FillRectangle(YRect{a - rodHalf, py - capHalf, a + rodHalf, py + capHalf}, lineColor, 1);
            drawer.FillRectangle(YRect{b - rodHalf, py - capHalf, b + rodHalf, py + capHalf}, lineColor, 1);
        }
        uint32_t pointColor = lineColor;
        const bool inBand = band && point.x + 1e-10 >= bandX0 && point.x <= bandX1 + 1e-10 &&
                            point.y + 1e-10 >= bandY0 && point.y <= bandY1 + 1e-10;
        if ((point.flags & YEnvelopePoint::kSelected) != 0 || inBand)
            pointColor = kEnvelopeGreen;
        else if (IsUngrabbable(point))
            pointColor = kEnvelopeRed;
        drawer.FillCircle(YPoint{px, py}, pointRadius, pointColor, 1);
    }

    drawer.SetClipRect(frame);
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        if (!HasCurvatureHandle(copy.GetPoint(i)->type))
            continue;
        double hx = 0.0;
        double hy = 0.0;
        GetCurvatureHandle(copy, Evaluator, i, hx, hy);
        const YPoint centre{int32_t(TruncatePixel(XToPixel(hx))), int32_t(TruncatePixel(YToPixel(hy)))};
        drawer.FillCircle(centre, handleRadius, handleFill, 1);
        drawer.Circle(centre, handleRadius, lineColor, 1);
    }

    YString hint = GetReadout(editor, copy);
    if (!hint.IsEmpty())
        editor.SetHint(hint, 0);
}

YString YEnvelopeGraph::GetReadout(YGraphEditor& editor, const YEnvelope& copy)
{
    const PointerState& mouse = Pointers[0];
    const int32_t count = copy.GetPointCount();
    if (mouse.Target < 0)
    {
        const YPoint at = editor.GetMousePosition();
        const int32_t hit = HitTestPoint(editor, false, at.x, at.y);
        return hit >= 0 && hit < count ? GetPointText(editor, *copy.GetPoint(hit)) : YString();
    }
    if (mouse.Kind == kBandSelect)
    {
        YFormatter text("{0}, {1}\n{2}, {3}");
        text.AddString(editor.GetXText(BandStart[0]))
            .AddString(editor.GetYText(BandStart[1]))
            .AddString(editor.GetXText(BandEnd[0]))
            .AddString(editor.GetYText(BandEnd[1]));
        return text.GetResult();
    }
    if (mouse.Target >= count)
        return YString();
    const YEnvelopePoint& target = *copy.GetPoint(mouse.Target);
    switch (mouse.Kind)
    {
    case kDragCurvature:
        return target.GetShapeText();
    case kDragSegment:
    {
        if (mouse.Target + 1 >= count)
            return YString();
        YFormatter text("A = {0}\nB = {1}");
        text.AddString(GetPointText(editor, target)).AddString(GetPointText(editor, *copy.GetPoint(mouse.Target + 1)));
        return text.GetResult();
    }
    case kDragSmoothingLeft:
        return FormatPercent(target.SmoothX1);
    case kDragSmoothingRight:
        return FormatPercent(target.SmoothX2);
    default:
        return GetPointText(editor, target);
    }
}

YString YEnvelopeGraph::GetPointText(YGraphEditor& editor, const YEnvelopePoint& point)
{
    if (PointText)
        return PointText(*this, editor, point);
    const double value[2] = {editor.ValueX(editor.ViewX(XToPixel(point.x))),
                             editor.ValueY(editor.ViewY(YToPixel(point.y)))};
    return editor.GetHintText(value);
}

} // namespace corvale
