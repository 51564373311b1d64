/*
 * Paints the enabled frequency areas as filled, framed and labelled bars, clipped to the plot. A
 * paint first works out a temporary row for each area, optionally mirrored or stretched to fill
 * the plot, and stores it in the area's computedRow. It then turns the limits into columns through
 * the editor's current view and the rows into pixel heights. The set's lock is taken before
 * anything of the set is read, and computedRow is written under it.
 */
#include "gui/graphs/YGraphAreasGraph.h"

#include "core/threads/YScopedLock.h"
#include "eq/YGraphAreas.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraphClip.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Layout flags: centred horizontally and vertically.
constexpr uint8_t kCentredText = 9;

int32_t RoundRow(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

// The normalised position of a limit in its range; 0 for an empty range.
double AreaPosition(const YLogNumberProperty& limit)
{
    // Tested as a negation, so a reversed range or a NaN limit also gives 0.
    if (!(limit.maximum > limit.minimum))
        return 0.0;
    return limit.GetNormalized();
}

} // namespace

void YGraphAreasGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    YScopedLock hold(areas->lock);
    YGraphAreas& set = *areas;
    if (set.Count() == 0)
        return;
    const YRect& plot = owner.plotRect;
    const YGraphClip scope(drawer, plot);
    if (scope.IsEmpty())
        return;

    YFont* font = drawer.GetFont(3);
    uint32_t styleColor = 0;
    drawer.GetColor(styleColor, 1);
    double pitch = drawer.ScaleSize(set.RowHeight);
    // Starts again from the stored row at each paint, so mirroring and shifting do not add up from
    // one paint to the next.
    for (YGraphArea* area : set.areas)
        area->computedRow = area->Row;
    if (set.InvertRows || set.MaximizeRows)
    {
        bool any = false;
        int32_t lowest = 0;
        int32_t highest = 0;
        for (const YGraphArea* area : set.areas)
        {
            if (!area->Enabled)
                continue;
            lowest = any ? std::min(lowest, area->Row) : area->Row;
            highest = any ? std::max(highest, area->Row + area->Height) : area->Row + area->Height;
            any = true;
        }
        if (!any)
            return;
        // Rows that span nothing have no pitch to fill the plot with: nothing is drawn.
        if (set.MaximizeRows && highest == lowest)
            return;
        // Mirrors within the span of the enabled areas: in a span of 0 to 5, an area at row 1 with
        // height 2 moves to 0 + 5 - 1 - 2 = 2.
        if (set.InvertRows)
            for (YGraphArea* area : set.areas)
                area->computedRow = lowest + highest - area->Row - area->Height;
        if (set.MaximizeRows)
        {
            // The span must start at row 0, because the pitch below divides the plot by the span's
            // height alone.
            for (YGraphArea* area : set.areas)
                area->computedRow -= lowest;
            pitch = static_cast<double>(plot.bottom - plot.top) / (highest - lowest);
        }
    }
    const int32_t base = set.FromTop ? plot.top : plot.bottom;
    // The sign sets the direction: rows grow downwards from the top edge or upwards from the
    // bottom edge.
    const double q = set.FromTop ? -pitch : pitch;
    const uint32_t fillAlpha = static_cast<uint32_t>(static_cast<int64_t>(set.Alpha * 255.0) & 0xFF);
    const uint32_t borderAlpha = static_cast<uint32_t>(static_cast<int64_t>(set.BorderAlpha * 255.0) & 0xFF);
    const double viewWidth = owner.GetViewMaxX() - owner.GetViewMinX();
    const auto pixelOf = [&](double position) {
        const double offset = (position - owner.GetViewMinX()) * (plot.right - plot.left) / viewWidth;
        return static_cast<int32_t>(plot.left + offset);
    };
    for (YGraphArea* area : set.areas)
    {
        if (!area->Enabled)
            continue;
        const int32_t x1 = pixelOf(AreaPosition(area->Min));
        const int32_t x2 = pixelOf(AreaPosition(area->Max));
        const int32_t y1 = base - RoundRow(area->computedRow * q);
        const int32_t y2 = base - RoundRow((area->computedRow + area->Height) * q);
        const YRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        // The added 1 lets an opaque colour keep the fill alpha in full: 256 * 200 >> 8 is 200.
        const uint32_t alpha = (((area->Color >> 24) + 1) * fillAlpha) >> 8;
        drawer.FillRectangle(box, (area->Color & 0x00FFFFFFu) | (alpha << 24), 1);
        uint32_t textColor = 0;
        uint32_t baseAlpha = 0;
        if (alpha >= 128)
        {
            const uint32_t red = (area->Color >> 16) & 0xFF;
            const uint32_t green = (area->Color >> 8) & 0xFF;
            const uint32_t blue = area->Color & 0xFF;
            // Weighted brightness picks white text on dark bars and black on bright ones: pure red
            // gives 76, so white; pure green gives 149, so black.
            const uint32_t grey = (19595 * red + 38469 * green + 7471 * blue) / 65536 < 128 ? 255 : 0;
            textColor = grey * 0x010101u;
            baseAlpha = fillAlpha;
        }
        else
        {
            textColor = styleColor & 0x00FFFFFFu;
            baseAlpha = styleColor >> 24;
        }
        drawer.Rectangle(box, textColor | ((((baseAlpha + 1) * borderAlpha) >> 8) << 24), 1);
        if (font == nullptr || area->Name.GetLength() == 0)
            continue;
        const uint32_t text = textColor | (baseAlpha << 24);
        int32_t space = -1;
        for (int32_t i = 0; i < area->Name.GetLength() && space < 0; ++i)
            if (area->Name[i] == u' ')
                space = i;
        // The name stays whole when its first word fits between the borders. Otherwise, as for a
        // name without a space, each word gets its own line in a box widened equally on both
        // sides, which keeps the centre and lets the text run past the bar.
        if (space >= 0 && font->GetTextWidth(area->Name.Mid(0, space)) <= box.right - box.left - 1)
        {
            YRect inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
            drawer.AlignedTextOut(*font, inside, area->Name, kCentredText, &text, 1);
        }
        else
        {
            YString lines = area->Name;
            lines.ReplaceAll(u' ', YString("\n").GetRef());
            YRect wide{box.left - 999, box.top + 1, box.right + 999, box.bottom - 1};
            drawer.AlignedTextOut(*font, wide, lines, kCentredText, &text, 1);
        }
    }
}

} // namespace corvale
