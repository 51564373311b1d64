#include "core/threads/YScopedLock.h"
#include "core/strings/YSort.h"
#include "gui/drawing/YDrawer.h"
#include "gui/scales/YScale.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void ClearAxisCache(YAxisCache& cache)
{
    cache.ticks.Clear(false, true);
    cache.labels.Clear(false, true);
}

namespace
{

// One layout pass over a scale. Spans along the axis are kept in the label rectangle's left and
// right on a horizontal axis and in its top and bottom on a vertical one, counted upwards from
// the bottom until the pass turns them over at the end.
class YScaleLabelLayout
{
public:
    YScaleLabelLayout(const YRect& rect, int32_t orientation, YAxisCache& cache, const YScaleLabelOptions& options,
                      double start, double end)
        : rect(rect), horizontal(orientation == 1), cache(cache), options(options), start(start), width(end - start)
    {
        whole = std::fabs(start) <= 1e-10 && std::fabs(end - 1.0) <= 1e-10;
        detailLevel = whole ? 0 : width > 0.5 ? 0 : width > 0.25 ? 1 : width > 0.1 ? 2 : 3;
        axisStart = horizontal ? rect.left : 0;
        axisEnd = horizontal ? rect.right : rect.bottom - rect.top;
    }

    bool whole = false;
    int32_t detailLevel = 0;
    int32_t visible = 0;

    void Measure(YScaleItem& item, YDrawer& drawer, int32_t labelFont) const
    {
        if (!options.showLabels)
        {
            item.extent = 0;
            return;
        }
        if (labelFont != -1 && (item.caption.Get() == nullptr || item.caption.Get()->fontIndex != labelFont))
            item.caption.Edit().fontIndex = labelFont;
        int32_t w = 0;
        int32_t h = 0;
        item.caption.GetSize(drawer, w, h);
        item.extent = horizontal ? w : h;
    }

    // Places the item's label from first to first + extent - 1 and answers whether that span
    // meets the axis.
    bool Span(YScaleItem& item, int32_t first)
    {
        Locate(item);
        const int32_t last = first + item.extent - 1;
        if (horizontal)
        {
            item.labelRect.left = first;
            item.labelRect.right = last;
        }
        else
        {
            item.labelRect.top = first;
            item.labelRect.bottom = last;
        }
        return last >= axisStart && first <= axisEnd;
    }

    // The pixel truncated towards zero. A view of (nearly) no width puts ticks at enormous or
    // infinite pixels: those stay far outside the axis instead of overflowing the integer.
    static int32_t PixelOf(const YScaleItem& item)
    {
        constexpr double kFarOutside = 1e9;
        if (!(item.pixel > -kFarOutside))
            return int32_t(-kFarOutside);
        if (item.pixel > kFarOutside)
            return int32_t(kFarOutside);
        return int32_t(item.pixel);
    }

    // The first and last items: labelled whatever their surroundings.
    void PlaceEnd(YScaleItem& item, bool isFirst)
    {
        Locate(item);
        const int32_t p = PixelOf(item);
        if (Span(item, isFirst ? p : p - item.extent + 1))
            ++visible;
        placed.Add(&item);
        AddLabel(item);
    }

    void PlaceMiddle(YScaleItem& item)
    {
        Locate(item);
        if (!Span(item, PixelOf(item) - item.extent / 2))
            return;
        ++visible;
        // The right-hand neighbour is the first placed label at or beyond the item's pixel; the
        // first and last labels bound the search.
        YScaleItem* const* found = std::lower_bound(
            placed.begin() + 1, placed.end() - 1, item.pixel,
            [](const YScaleItem* label, double pixel) { return label->pixel < pixel - 1e-10; });
        const int32_t right = int32_t(found - placed.begin());
        const YScaleItem& leftLabel = *placed[right - 1];
        const YScaleItem& rightLabel = *placed[right];
        if (First(item) < Last(leftLabel) + options.gap || Last(item) > First(rightLabel) - options.gap)
        {
            AddTick(item);
            return;
        }
        placed.InsertAt(right, &item);
        AddLabel(item);
    }

    // A tick without label; on a zoomed axis only inside the shown part.
    void AddTick(YScaleItem& item)
    {
        Locate(item);
        if (!whole && !(item.viewPosition >= 0.0 && item.viewPosition < 1.0))
            return;
        cache.ticks.Add(YAxisTick{item.viewPosition, item.position});
    }

    void Finish()
    {
        for (YScaleItem* label : added)
        {
            if (horizontal)
            {
                label->labelRect.top = rect.top;
                label->labelRect.bottom = rect.bottom;
            }
            else
            {
                label->labelRect.left = rect.left;
                label->labelRect.right = rect.right;
                label->pixel = double(rect.bottom) - label->pixel;
                const int32_t oldTop = label->labelRect.top;
                label->labelRect.top = rect.bottom - label->labelRect.bottom;
                label->labelRect.bottom = rect.bottom - oldTop;
            }
        }
        for (YAxisTick& tick : cache.ticks)
        {
            const double view = tick.pixel;
            tick.pixel = horizontal ? view * double(rect.right - rect.left) + double(rect.left)
                                    : double(rect.bottom) - view * double(rect.bottom - rect.top);
        }
    }

private:
    void Locate(YScaleItem& item) const
    {
        item.viewPosition = whole ? item.position : (item.position - start) / width;
        item.pixel = item.viewPosition * double(axisEnd - axisStart) + double(axisStart);
    }

    int32_t First(const YScaleItem& item) const { return horizontal ? item.labelRect.left : item.labelRect.top; }
    int32_t Last(const YScaleItem& item) const { return horizontal ? item.labelRect.right : item.labelRect.bottom; }

    void AddLabel(const YScaleItem& item)
    {
        auto* copy = new YScaleItem(item);
        copy->level = 0;
        cache.labels.InsertSorted(copy, YCompareByNearDouble<&YScaleItem::pixel>());
        added.Add(copy);
    }

    const YRect rect;
    const bool horizontal;
    YAxisCache& cache;
    const YScaleLabelOptions& options;
    const double start;
    const double width;
    int32_t axisStart = 0;
    int32_t axisEnd = 0;
    // The items labelled so far, by pixel.
    YPointerArray<YScaleItem> placed;
    // The copies this pass put into the cache, which the finishing turns over.
    YPointerArray<YScaleItem> added;
};

} // namespace

bool YScale::LayoutLabels(YDrawer& drawer, const YRect& rect, int32_t orientation, YAxisCache& cache,
                          const YScaleLabelOptions& options, double start, double end, int32_t labelFont)
{
    YScopedLock hold(lock);
    const int32_t count = items.Count();
    if (count == 0)
        return false;
    YScaleLabelLayout layout(rect, orientation, cache, options, start, end);
    cache.ticks.Clear(false, true);
    for (YScaleItem* item : items)
    {
        if (item->level <= layout.detailLevel)
            layout.Measure(*item, drawer, labelFont);
    }
    layout.PlaceEnd(*items[0], true);
    if (count >= 2)
        layout.PlaceEnd(*items[count - 1], false);
    for (int32_t level = 0; level <= layout.detailLevel; ++level)
    {
        for (int32_t i = 1; i < count - 1; ++i)
        {
            if (items[i]->level == level)
                layout.PlaceMiddle(*items[i]);
        }
    }
    for (int32_t i = 1; i < count - 1; ++i)
    {
        if (items[i]->level == layout.detailLevel + 1)
            layout.AddTick(*items[i]);
    }
    layout.Finish();
    return end - start >= 0.2 || layout.visible >= 4;
}

} // namespace corvale
