// The base style's element painters and their geometry: plain shapes in the colour table's
// entries for the painted control and its state. The painters in the controls' terms hand their
// arguments to the look's painters over the element's part; for the virtual ones (a style may
// answer those instead) the look's painter answers from them.

#include "gui/controls/YButton.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YLookIds.h"
#include "gui/standard/YAlternateColors.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/styles/YStyle.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Serves the painters whose arguments carry no state of their own; it hands on what GetState
// returns, and the local is there because the call needs a variable to fill.
uint8_t DrawerState(YDrawer& drawer)
{
    uint8_t state = 0;
    return drawer.GetState(state);
}

} // namespace

// --- Scroll bars ---------------------------------------------------------------------------------

int32_t YStyle::GetScrollBarArrowSize(YControl*) { return 0; }

int32_t YStyle::GetScrollBarThickness(YControl*) { return 0; }

int32_t YStyle::GetScrollBarMinimumThumb(YControl*) { return ScaleValue(8); }

// Reads bar.control, so the caller must set that first; only the three sizes are written. They
// come through the getters, not from constants here.
void YStyle::LayoutScrollBar(YScrollBarParts& bar)
{
    bar.thickness = GetScrollBarThickness(bar.control);
    bar.arrow = GetScrollBarArrowSize(bar.control);
    bar.minimumThumb = GetScrollBarMinimumThumb(bar.control);
}

// A real YScrollBar lays itself out with this style's measures. For another control, or null (the
// cast then yields null), the parts hold just the control and the three sizes, and the remaining
// fields keep their defaults.
YScrollBarParts YStyle::GetScrollBarParts(YControl* control)
{
    if (auto* bar = dynamic_cast<YScrollBar*>(control))
        return bar->LayOut(*this);
    YScrollBarParts parts;
    parts.control = control;
    LayoutScrollBar(parts);
    return parts;
}

void YStyle::PaintScrollBar(YScrollBar& bar, YDrawer& drawer) { bar.PaintWith(*this, drawer); }

void YStyle::PaintScrollBar(YDrawer& drawer, const YScrollBarParts& bar)
{
    // An inactive bar leaves the drawer untouched, without even a colour lookup.
    if (!bar.active)
        return;
    uint32_t color = 0;
    GetColor(color, look_colors::kShape, bar.control, bar.state);
    // Right and bottom edges are inclusive, hence the minus one: a horizontal bar 12 high gets a
    // thumb from row 0 to row 11. Across the bar the thumb takes the full thickness; along it,
    // thumbStart and thumbEnd are used as they stand.
    const YRect thumb = bar.horizontal ? YRect{bar.thumbStart, 0, bar.thumbEnd, bar.size.height - 1}
                                       : YRect{0, bar.thumbStart, bar.size.width - 1, bar.thumbEnd};
    if (!thumb.IsEmpty())
        drawer.FillRectangle(thumb, color, 1);
}

// --- Check boxes, buttons, splitters, tabs, progress bars ---------------------------------------

void YStyle::PaintItemCheckBox(YControl* control, YDrawer& drawer, int32_t check, const YRect& rect)
{
    // The item form has no state argument, so the drawer's is used. inRow is left at its default
    // and must be false here: PaintCheckMark sends an inRow mark back to PaintItemCheckBox, and
    // the two would otherwise call each other without end.
    PaintCheckMark(drawer, YCheckMark{control, rect, check, DrawerState(drawer)});
}

void YStyle::PaintCheckBox(YControl* control, YDrawer& drawer, const YRect& rect, int32_t check, uint8_t state)
{
    PaintCheckMark(drawer, YCheckMark{control, rect, check, state});
}

void YStyle::PaintCheckMark(YDrawer& drawer, const YCheckMark& mark)
{
    // A row's check box is the item form's, which a style may answer instead.
    if (mark.inRow)
    {
        // mark.state is not passed on, as the item form has no place for it.
        PaintItemCheckBox(mark.control, drawer, mark.check, mark.box);
        return;
    }
    uint32_t color = 0;
    GetColor(color, look_colors::kText, mark.control, mark.state);
    const YRect& rect = mark.box;
    drawer.Rectangle(rect, color, 1);
    // A check of 0 leaves just the outline.
    if (mark.check == 0)
        return;
    uint32_t fill = color;
    // Values other than 0 and 1 fill the box at half the colour's alpha: 0xFF102030 becomes
    // 0x7F102030, since 255 / 2 is 127.
    if (mark.check != 1)
        fill = (color & 0x00FFFFFFu) | (((color >> 24) / 2) << 24);
    // Two pixels in from each side keeps a gap inside the outline. A box from 0 to 4 leaves the
    // single pixel 2; one from 0 to 3 gives 2 to 1, which the test below turns away.
    const YRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (inner.right >= inner.left && inner.bottom >= inner.top)
        drawer.FillRectangle(inner, fill, 1);
}

void YStyle::PaintButton(YControl* button, YDrawer& drawer, const YRect& rect, uint8_t state, bool isDefault)
{
    // A null button counts as one off the caption bar, so its type is read only after the null
    // test.
    const bool onCaptionBar = button != nullptr && button->controlType == control_types::kCaptionButton;
    PaintButtonFace(drawer, YButtonFace{button, rect, state, isDefault, onCaptionBar});
}

void YStyle::PaintButtonFace(YDrawer&, const YButtonFace&) {}

void YStyle::PaintSplitter(YControl* splitter, YDrawer& drawer, const YRect& rect, int32_t orientation, bool pressed)
{
    // Only orientation 2 sets the bar's flag; other values all give false. The painter below
    // ignores it and fills the rectangle the same way for both.
    PaintSplitter(drawer, YSplitterBar{splitter, rect, orientation == 2, pressed});
}

void YStyle::PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter)
{
    uint32_t color = 0;
    // Pressing swaps the colour entry, not the state. Without a control to ask, the enabled state
    // is used.
    GetColor(color, splitter.pressed ? look_colors::kRed : look_colors::kShape, splitter.control,
             splitter.control != nullptr ? splitter.control->GetControlState() : paint_state::kEnabled);
    if (!splitter.rect.IsEmpty())
        drawer.FillRectangle(splitter.rect, color, 1);
}

void YStyle::PaintTab(YControl* tabSet, YDrawer& drawer, const YRect& rect, bool selected, uint8_t state)
{
    PaintTab(drawer, YTabFace{tabSet, rect, selected, state});
}

void YStyle::PaintTab(YDrawer&, const YTabFace&) {}

void YStyle::PaintProgressBar(YControl* bar, YDrawer& drawer, const YRect& client, double fraction, uint8_t state)
{
    PaintProgressBar(drawer, YProgressFill{bar, client, fraction, state});
}

void YStyle::PaintProgressBar(YDrawer& drawer, const YProgressFill& fill)
{
    const YRect& client = fill.client;
    const int32_t width = client.right - client.left + 1;
    // The fraction is held to 0..1 and rounded to whole pixels: 0.333 of a width of 200 is 66.6,
    // so 67 pixels are filled, from left to left + 66. With a width of 100, 0.004 rounds to 0 and
    // nothing is drawn.
    const int32_t filled = int32_t(std::lround(std::clamp(fill.fraction, 0.0, 1.0) * width));
    if (width <= 0 || client.bottom < client.top || filled <= 0)
        return;
    uint32_t color = 0;
    GetColor(color, look_colors::kRed, fill.control, fill.state);
    drawer.FillRectangle(YRect{client.left, client.top, client.left + filled - 1, client.bottom}, color, 1);
}

// --- Focus marks -----------------------------------------------------------------------------------

void YStyle::PaintFocusMark(YControl*, YDrawer&, const YRect&) {}

// Goes the opposite way from the other pairs: here the look's form calls the control form, so a
// style that answers the control form is reached from both.
void YStyle::PaintFocusMark(YDrawer& drawer, const YFocusMark& mark) { PaintFocusMark(mark.control, drawer, mark.rect); }

int32_t YStyle::GetFocusMarkExtent() { return 0; }

// Null gives false. A top-level window gets no mark even when it carries the tab-stop flag.
bool YStyle::ShowsFocusMark(YControl* control)
{
    return control != nullptr && control->HasFlag(control_flags::kTabStop) && !control->IsTopLevelWindow();
}

// --- Menus, selections, rows -------------------------------------------------------------------

void YStyle::PaintMenuSeparator(YControl* menu, YDrawer& drawer, const YRect& rect)
{
    PaintMenuSeparator(drawer, YMenuSeparator{menu, rect});
}

void YStyle::PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator)
{
    uint32_t color = 0;
    GetColor(color, look_colors::kShape, separator.control, DrawerState(drawer));
    const YRect& rect = separator.rect;
    // The line is one pixel high at the middle row, rounded down for positive coordinates: top 10
    // and bottom 15 give row 12. Equal top and bottom in the fill mean one row, as edges are
    // inclusive.
    const int32_t y = (rect.top + rect.bottom) / 2;
    if (rect.right >= rect.left)
        drawer.FillRectangle(YRect{rect.left, y, rect.right, y}, color, 1);
}

void YStyle::PaintTextSelection(YControl* control, YDrawer& drawer, const YRect& rect, bool focused)
{
    PaintTextSelectionAndTakeColors(*this, drawer, control, rect, focused);
}

// The selection is passed writable, but this painter only reads it and leaves its fields as they
// came.
void YStyle::PaintTextSelection(YDrawer& drawer, YTextSelection& selection)
{
    uint32_t color = 0;
    GetColor(color, look_colors::kRed, selection.control, DrawerState(drawer));
    if (!selection.rect.IsEmpty())
        drawer.FillRectangle(selection.rect, color, 1);
}

void YStyle::PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t itemState,
                                bool current)
{
    uint32_t color = 0;
    GetColor(color, look_colors::kShape, control, DrawerState(drawer));
    // Bit 0x08 of the item state asks for the fill. Its alpha is replaced, not multiplied, so
    // 0xFF336699 is filled as 0x60336699 and the row shows through.
    if ((itemState & 0x08) != 0)
        drawer.FillRectangle(rect, (color & 0x00FFFFFFu) | 0x60000000u, 1);
    // Independent of the fill bit: a current row without it still gets a frame. Drawing it second
    // keeps the outline at the colour's own alpha on top of the translucent fill.
    if (current)
        drawer.Rectangle(rect, color, 1);
}

// Besides painting, this answers through the row: textInAlternateColors is written for the caller,
// so it has a meaning only after the call.
void YStyle::PaintListRow(YDrawer& drawer, YListRow& row)
{
    PaintItemSelection(row.control, drawer, row.rect, row.itemState, row.current);
    row.textInAlternateColors = TextsTakeAlternateColors(row.control);
}

void YStyle::PaintMenuBarItem(YControl*, YDrawer&, const YRect&, uint8_t, uint8_t) {}

void YStyle::PaintMenuRow(YDrawer& drawer, const YMenuRow& row)
{
    // The two flags become the numbers the bar-item form takes: 1 or 0 for selected, 0xFF or 0 for
    // enabled.
    PaintMenuBarItem(row.control, drawer, row.rect, row.selected ? 1 : 0, row.enabled ? 0xFF : 0);
}

// --- Value wells -----------------------------------------------------------------------------------

void YStyle::PaintValueWell(YDrawer&, YValueWell& well)
{
    // Nothing is painted; the well's barColor is passed to be computed for the control. With a
    // null control it keeps the value the caller gave it.
    if (well.control != nullptr)
        ComputeValueColor(well.barColor, well.control, well.colorize, well.alpha);
}

// --- Caption-bar pictures --------------------------------------------------------------------------

void YStyle::PaintCaptionPicture(YDrawer& drawer, const YCaptionPicture& picture)
{
    // The action indexes kIconNames below, so anything outside the table is dropped before the
    // drawer is touched.
    if (picture.action < 0 || picture.action >= caption_pictures::kCount)
        return;
    // The icon takes its colour from the drawer's context: paint it in the picture's state and
    // give the drawer its own back afterwards, also when the drawing throws.
    struct StateScope
    {
        YDrawer& drawer;
        uint8_t saved = 0;
        ~StateScope() { drawer.SetState(saved); }
    } scope{drawer};
    // Must come before SetState, or the picture's own state would be saved and put back as if it
    // were the drawer's. The scope restores it on leaving the method.
    drawer.GetState(scope.saved);
    drawer.SetState(picture.state);
    const YSharedCaption icon(YStandardNames::FindIcon(YString(caption_pictures::kIconNames[picture.action])),
                              uint8_t(24));
    YButton::DrawCaptionCentred(drawer, icon, picture.rect, 255);
}

} // namespace corvale
