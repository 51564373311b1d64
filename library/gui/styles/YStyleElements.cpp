#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YStyleIds.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/styles/YStyle.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

int32_t YStyle::GetScrollBarArrowSize(YControl*) { return 0; }

int32_t YStyle::GetScrollBarThickness(YControl*) { return 0; }

int32_t YStyle::GetScrollBarMinimumThumb(YControl*) { return ScaleValue(8); }

void YStyle::LayoutScrollBarThumb(YScrollBar& bar)
{
    bar.ComputeThumb(GetScrollBarArrowSize(&bar), GetScrollBarMinimumThumb(&bar));
}

void YStyle::DragScrollBar(YControl* control, YControlEvent& event)
{
    if (auto* bar = dynamic_cast<YScrollBar*>(control))
    {
        // The thumb as it shows now: a press finds it where the user sees it.
        if (!bar->IsDragging())
            LayoutScrollBarThumb(*bar);
        bar->DragThumb(GetScrollBarArrowSize(control), event);
    }
}

int32_t YStyle::GetScrollBarCursor(YControl* control, YPoint point)
{
    auto* bar = dynamic_cast<YScrollBar*>(control);
    if (bar == nullptr)
        return 0;
    if (bar->IsDragging())
        return std_cursors::kMove;
    LayoutScrollBarThumb(*bar);
    const int32_t arrow = GetScrollBarArrowSize(control);
    const int32_t c = bar->IsHorizontal() ? point.x : point.y;
    const int32_t n = bar->GetLength();
    if (c < arrow || c > n - arrow)
        return std_cursors::kLink;
    return c >= bar->GetThumbStart() && c <= bar->GetThumbEnd() ? std_cursors::kMove : std_cursors::kArrow;
}

void YStyle::PaintScrollBar(YScrollBar& bar, YDrawer& drawer)
{
    if (!bar.IsActive())
        return;
    LayoutScrollBarThumb(bar);
    uint32_t color = 0;
    GetColor(color, style_colors::kShape, &bar, bar.GetControlState());
    const YSize size = bar.GetEffectiveSize();
    const YRect thumb = bar.IsHorizontal() ? YRect{bar.GetThumbStart(), 0, bar.GetThumbEnd(), size.height - 1}
                                           : YRect{0, bar.GetThumbStart(), size.width - 1, bar.GetThumbEnd()};
    if (!thumb.IsEmpty())
        drawer.FillRectangle(thumb, color, 1);
}

void YStyle::PaintItemCheckBox(YControl* control, YDrawer& drawer, int32_t check, const YRect& rect)
{
    uint8_t state = 0;
    drawer.GetState(state);
    PaintCheckBox(control, drawer, rect, check, state);
}

void YStyle::PaintCheckBox(YControl* control, YDrawer& drawer, const YRect& rect, int32_t check, uint8_t state)
{
    uint32_t color = 0;
    GetColor(color, style_colors::kText, control, state);
    drawer.Rectangle(rect, color, 1);
    if (check == 0)
        return;
    uint32_t mark = color;
    if (check != 1)
        mark = (color & 0x00FFFFFFu) | (((color >> 24) / 2) << 24);
    const YRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (inner.right >= inner.left && inner.bottom >= inner.top)
        drawer.FillRectangle(inner, mark, 1);
}

void YStyle::PaintButton(YControl*, YDrawer&, const YRect&, uint8_t, bool) {}

void YStyle::PaintSplitter(YControl* splitter, YDrawer& drawer, const YRect& rect, int32_t, bool pressed)
{
    uint32_t color = 0;
    GetColor(color, pressed ? style_colors::kRed : style_colors::kShape, splitter,
             splitter != nullptr ? splitter->GetControlState() : paint_state::kEnabled);
    if (!rect.IsEmpty())
        drawer.FillRectangle(rect, color, 1);
}

void YStyle::PaintTab(YControl*, YDrawer&, const YRect&, bool, uint8_t) {}

void YStyle::PaintProgressBar(YControl* bar, YDrawer& drawer, const YRect& client, double fraction, uint8_t state)
{
    const int32_t width = client.right - client.left + 1;
    const int32_t filled = int32_t(std::lround(std::clamp(fraction, 0.0, 1.0) * width));
    if (width <= 0 || client.bottom < client.top || filled <= 0)
        return;
    uint32_t color = 0;
    GetColor(color, style_colors::kRed, bar, state);
    drawer.FillRectangle(YRect{client.left, client.top, client.left + filled - 1, client.bottom}, color, 1);
}

void YStyle::PaintFocusMark(YControl*, YDrawer&, const YRect&) {}

int32_t YStyle::GetFocusMarkExtent() { return 0; }

bool YStyle::ShowsFocusMark(YControl* control)
{
    return control != nullptr && control->HasFlag(control_flags::kTabStop) && !control->IsTopLevelWindow();
}

void YStyle::PaintMenuSeparator(YControl* menu, YDrawer& drawer, const YRect& rect)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, style_colors::kShape, menu, state);
    const int32_t y = (rect.top + rect.bottom) / 2;
    if (rect.right >= rect.left)
        drawer.FillRectangle(YRect{rect.left, y, rect.right, y}, color, 1);
}

void YStyle::PaintTextSelection(YControl* control, YDrawer& drawer, const YRect& rect, bool)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, style_colors::kRed, control, state);
    if (!rect.IsEmpty())
        drawer.FillRectangle(rect, color, 1);
}

void YStyle::PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t itemState,
                                bool current)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, 1, control, state);
    if ((itemState & 0x08) != 0)
        drawer.FillRectangle(rect, (color & 0x00FFFFFFu) | 0x60000000u, 1);
    if (current)
        drawer.Rectangle(rect, color, 1);
}

// --- The look's element painters -------------------------------------------------------------

void YStyle::PaintButtonFace(YDrawer& drawer, const YButtonFace& face)
{
    PaintButton(face.control, drawer, face.rect, face.state, face.isDefault);
}

void YStyle::PaintCheckMark(YDrawer& drawer, const YCheckMark& mark)
{
    PaintCheckBox(mark.control, drawer, mark.box, mark.check, mark.state);
}

namespace
{

// Whether the painted control's texts take the alternate colours: its paint copy of the
// background-brightness flag differs from the flag.
bool TakesAlternateColors(const YControl* control)
{
    return control != nullptr &&
           control->HasFlag(control_flags::kBackgroundBrightPaint) != control->HasFlag(control_flags::kBackgroundBright);
}

} // namespace

void YStyle::PaintListRow(YDrawer& drawer, YListRow& row)
{
    PaintItemSelection(row.control, drawer, row.rect, row.itemState, row.current);
    row.textInAlternateColors = TakesAlternateColors(row.control);
}

void YStyle::PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander)
{
    PaintTreeExpander(expander.control, drawer, expander.rect, expander.centre.x, expander.centre.y, expander.open);
}

void YStyle::PaintTreeLine(YDrawer& drawer, const YTreeLine& line)
{
    PaintTreeLine(line.control, drawer, line.from.x, line.from.y, line.to.x, line.to.y);
}

void YStyle::PaintTextSelection(YDrawer& drawer, YTextSelection& selection)
{
    PaintTextSelection(selection.control, drawer, selection.rect, selection.focused);
    selection.textInAlternateColors = TakesAlternateColors(selection.control);
}

void YStyle::PaintMenuRow(YDrawer& drawer, const YMenuRow& row)
{
    PaintMenuBarItem(row.control, drawer, row.rect, row.selected ? 1 : 0, row.enabled ? 0xFF : 0);
}

void YStyle::PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator)
{
    PaintMenuSeparator(separator.control, drawer, separator.rect);
}

void YStyle::LayoutScrollBar(YScrollBarParts& bar)
{
    bar.thickness = GetScrollBarThickness(bar.control);
    bar.arrow = GetScrollBarArrowSize(bar.control);
    bar.minimumThumb = GetScrollBarMinimumThumb(bar.control);
}

void YStyle::PaintScrollBar(YDrawer& drawer, const YScrollBarParts& parts)
{
    if (auto* bar = dynamic_cast<YScrollBar*>(parts.control))
        PaintScrollBar(*bar, drawer);
}

void YStyle::PaintTab(YDrawer& drawer, const YTabFace& tab)
{
    PaintTab(tab.control, drawer, tab.rect, tab.selected, tab.state);
}

void YStyle::PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter)
{
    PaintSplitter(splitter.control, drawer, splitter.rect, splitter.upright ? 2 : 1, splitter.pressed);
}

void YStyle::PaintProgressBar(YDrawer& drawer, const YProgressFill& fill)
{
    PaintProgressBar(fill.control, drawer, fill.client, fill.fraction, fill.state);
}

void YStyle::PaintFocusMark(YDrawer& drawer, const YFocusMark& mark) { PaintFocusMark(mark.control, drawer, mark.rect); }

void YStyle::PaintValueWell(YDrawer&, YValueWell& well)
{
    if (well.control != nullptr)
        ComputeValueColor(well.barColor, well.control, well.colorize, well.alpha);
}

} // namespace corvale
