// The element painters of the textured style over their parts: button faces, check marks, focus
// marks, list rows, text selections, menu separators, scroll bars, trackers, splitters, tabs,
// progress bars and value wells, in the definition's main colours.

#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLookIds.h"
#include "gui/standard/YAlternateColors.h"
#include "gui/styles/YTexturedStyle.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace ps = paint_state;
namespace mc = main_colors;

// A scroll bar's thickness, its arrow buttons' size and its shortest thumb, in pixels at scale 1:
// arrows that a user sees and hits.
constexpr int32_t kScrollBarThickness = 16;

// The colour a fraction t of the way from a to b, every channel alpha included.
uint32_t Mix(uint32_t a, uint32_t b, double t) noexcept
{
    uint32_t result = 0;
    // The four channels, alpha included, are mixed one byte at a time, so a carry in one can't
    // reach the next.
    for (int32_t shift = 0; shift < 32; shift += 8)
    {
        const double ca = double((a >> shift) & 0xFFu);
        const double cb = double((b >> shift) & 0xFFu);
        // Adding 0.5 before the cast rounds to the nearest value: from 0x20 to 0x80 at 0.5 gives
        // 32 + 48 + 0.5 = 80.5, cut to 80 (0x50). The clamp keeps the result within one byte even
        // when t lies outside 0 to 1; otherwise the shift below would spill into the neighbouring
        // channels.
        const auto c = uint32_t(std::clamp(ca + (cb - ca) * t + 0.5, 0.0, 255.0));
        result |= c << shift;
    }
    return result;
}

// Two opaque colours stay opaque through Mix, so colours are made opaque before they are mixed,
// not after.
uint32_t Opaque(uint32_t color) noexcept { return color | 0xFF000000u; }

// The four main colours every element is drawn from, made opaque.
struct ElementColors
{
    // The order of these fields matters: OpaqueElementColors fills them by position and the
    // painters unpack them by position with structured bindings. "dark" and "light" are the frame
    // and foreground colours of the style; nothing here checks that one is really darker than the
    // other.
    uint32_t background;
    uint32_t dark;
    uint32_t light;
    uint32_t accent;
};

ElementColors OpaqueElementColors(const YStyle& style) noexcept
{
    return {Opaque(style.GetMainColor(mc::kBackground)), Opaque(style.GetMainColor(mc::kFrame)),
            Opaque(style.GetMainColor(mc::kForeground)), Opaque(style.GetMainColor(mc::kAccent))};
}

void Fill(YDrawer& drawer, const YRect& rect, uint32_t color)
{
    // Both corners belong to the rectangle, so right == left is one pixel wide and right < left is
    // empty. Callers rely on empty and inverted rectangles being dropped here and pass computed
    // strips without checking them first.
    if (rect.right >= rect.left && rect.bottom >= rect.top)
        drawer.FillRectangle(rect, color, 1);
}

// A frame of the width inside the rectangle, as four fills (sharp on every drawer and scale).
void Frame(YDrawer& drawer, const YRect& rect, int32_t width, uint32_t color)
{
    // The line never takes more than half of either side, so opposite strips cannot overlap: a 5 x
    // 3 rectangle with width 2 gets min(2, 2, 1) = 1.
    const int32_t w = std::min({width, (rect.right - rect.left + 1) / 2, (rect.bottom - rect.top + 1) / 2});
    // A side of one pixel halves to 0 and leaves no room for two lines, so the rectangle is filled
    // in the frame colour. An empty rectangle also comes here and Fill drops it.
    if (w <= 0)
    {
        Fill(drawer, rect, color);
        return;
    }
    Fill(drawer, YRect{rect.left, rect.top, rect.right, rect.top + w - 1}, color);
    Fill(drawer, YRect{rect.left, rect.bottom - w + 1, rect.right, rect.bottom}, color);
    // The side strips run between the top and bottom ones. For a 10 x 10 rectangle at 0 and width
    // 2, the top takes rows 0 to 1, the bottom rows 8 to 9 and the sides rows 2 to 7.
    Fill(drawer, YRect{rect.left, rect.top + w, rect.left + w - 1, rect.bottom - w}, color);
    Fill(drawer, YRect{rect.right - w + 1, rect.top + w, rect.right, rect.bottom - w}, color);
}

// A negative amount grows the rectangle, which PaintFocusMark uses. An amount too large for the
// rectangle inverts it, and Fill then draws nothing.
YRect Inset(const YRect& rect, int32_t by) noexcept
{
    return YRect{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// A bevelled face: the fill, a lighter line along the top and left edge and a darker one along
// the bottom and right edge (swapped when sunken), inside a frame of one line.
void Bevel(YDrawer& drawer, const YRect& rect, int32_t w, uint32_t face, uint32_t frame, uint32_t light,
           uint32_t dark, bool sunken)
{
    Fill(drawer, rect, face);
    const YRect inner = Inset(rect, w);
    // right - left is one less than the width, so the bevel needs more than two line widths each
    // way, at least 3 pixels for w = 1. A smaller face keeps just its fill and frame.
    if (inner.right - inner.left >= 2 * w && inner.bottom - inner.top >= 2 * w)
    {
        const uint32_t upper = sunken ? dark : light;
        const uint32_t lower = sunken ? light : dark;
        // The four strips share the corners without overlapping: the upper colour takes the top
        // right and bottom left corners, the lower colour the bottom right one. Moving one strip's
        // end means moving its neighbour's start.
        Fill(drawer, YRect{inner.left, inner.top, inner.right, inner.top + w - 1}, upper);
        Fill(drawer, YRect{inner.left, inner.top + w, inner.left + w - 1, inner.bottom}, upper);
        Fill(drawer, YRect{inner.left + w, inner.bottom - w + 1, inner.right, inner.bottom}, lower);
        Fill(drawer, YRect{inner.right - w + 1, inner.top + w, inner.right, inner.bottom - w}, lower);
    }
    Frame(drawer, rect, w, frame);
}

// A filled triangle pointing along the axis (0 up, 1 down, 2 left, 3 right), centred in the box
// less the inset on every side: rows one pixel longer at each end than the row before, its base
// one pixel short of the inset box at each end (10 x 5 pixels in a 16-pixel bar), drawn as
// rectangles so that it is sharp and symmetric on every drawer.
void Arrow(YDrawer& drawer, const YRect& box, int32_t inset, int32_t direction, uint32_t color)
{
    const bool vertical = direction <= 1;
    const YRect inner{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
    const int32_t across = vertical ? inner.right - inner.left + 1 : inner.bottom - inner.top + 1;
    const int32_t along = vertical ? inner.bottom - inner.top + 1 : inner.right - inner.left + 1;
    if (across < 1 || along < 1)
        return;
    // Row widths get the same parity as the box, 2, 4, 6 for an even size and 1, 3, 5 for an odd
    // one, so the halving that centres each row leaves no remainder and the triangle stays
    // symmetric.
    const int32_t odd = across % 2;
    // A 16-pixel box with inset 2 leaves 12: (12 - 4 + 0) / 2 + 1 = 5 rows, the widest 10 pixels,
    // starting at (12 - 5) / 2 = 3 along the axis. The return above guarantees along >= 1, which
    // std::clamp needs for its bounds to be in order.
    const int32_t rows = std::clamp((across - 4 + odd) / 2 + 1, 1, along);
    const int32_t start = (along - rows) / 2;
    for (int32_t r = 0; r < rows; ++r)
    {
        // Row r counted from the tip.
        const int32_t width = std::min(across, 2 * r + 2 - odd);
        const int32_t from = (across - width) / 2;
        const bool towardsStart = direction == 0 || direction == 2;
        // Up and left put the tip at the low coordinate and widen away from it; down and right
        // count back from the last row, so the tip ends up at the high coordinate.
        const int32_t at = towardsStart ? start + r : start + rows - 1 - r;
        if (vertical)
            Fill(drawer, YRect{inner.left + from, inner.top + at, inner.left + from + width - 1, inner.top + at}, color);
        else
            Fill(drawer, YRect{inner.left + at, inner.top + from, inner.left + at, inner.top + from + width - 1}, color);
    }
}

} // namespace

void YTexturedStyle::PaintButtonFace(YDrawer& drawer, const YButtonFace& button)
{
    const YRect& rect = button.rect;
    const uint8_t state = button.state;
    if (rect.IsEmpty())
        return;
    const int32_t w = GetLineWidth();
    const auto [background, dark, light, accent] = OpaqueElementColors(*this);
    // Pressed and hover count only together with enabled, so a disabled button shows neither, and
    // on the caption bar it draws nothing at all.
    const bool enabled = (state & ps::kEnabled) != 0;
    const bool pressed = enabled && (state & ps::kPressed) != 0;
    const bool hover = enabled && (state & ps::kHover) != 0;
    // Caption-bar buttons are flat on the caption until the pointer is over them.
    if (button.onCaptionBar && !hover && !pressed)
        return;
    // One face is chosen in the order pressed, hover, disabled, normal; a button that is both
    // pressed and under the pointer looks pressed.
    uint32_t face = Mix(background, dark, 0.3);
    if (pressed)
        face = Mix(background, accent, 0.85);
    else if (hover)
        face = Mix(background, light, 0.18);
    else if (!enabled)
        face = Mix(background, dark, 0.12);
    // The accent frame of the default button gives way while it is pressed, because the pressed
    // face is itself mostly accent and the frame would be lost against it.
    uint32_t frame = enabled ? dark : Mix(background, dark, 0.45);
    if (button.isDefault && enabled && !pressed)
        frame = accent;
    // The bevel's edge colours are mixed from the chosen face, not from the background, so they
    // follow each state without a table of their own.
    Bevel(drawer, rect, w, face, frame, Mix(face, light, 0.3), Mix(face, dark, 0.35), pressed);
}

void YTexturedStyle::PaintCheckMark(YDrawer& drawer, const YCheckMark& checkMark)
{
    const YRect& box = checkMark.box;
    const int32_t check = checkMark.check;
    const uint8_t state = checkMark.state;
    if (box.IsEmpty())
        return;
    const int32_t w = GetLineWidth();
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    const uint32_t dark = Opaque(GetMainColor(mc::kFrame));
    const bool enabled = (state & ps::kEnabled) != 0;
    const bool hover = enabled && (state & ps::kHover) != 0;
    Fill(drawer, box, Mix(background, dark, hover ? 0.3 : 0.45));
    Frame(drawer, box, w, enabled ? dark : Mix(background, dark, 0.45));
    // 0 leaves the box empty, 1 draws the full mark, and every other value falls through to the
    // bar of the third state.
    if (check == 0)
        return;
    const uint32_t accent = Opaque(GetMainColor(mc::kAccent));
    const uint32_t mark = enabled ? accent : Mix(background, accent, 0.45);
    // The mark keeps clear of the frame and shrinks with the box: 16 pixels at w = 1 give 2 + 16 /
    // 8 = 4, so the mark covers 4 to 11.
    const int32_t inset = 2 * w + std::max(0, (box.right - box.left + 1) / 8);
    YRect inner = Inset(box, inset);
    // The third state: a bar across the middle instead of the full mark.
    if (check != 1)
    {
        // The bar is 2 * half rows high. With the mark at 4 to 11, middle is 7 and half is max(1,
        // 8 / 6) = 1, giving rows 7 to 8, the exact centre of the 16-pixel box.
        const int32_t middle = (inner.top + inner.bottom) / 2;
        const int32_t half = std::max(w, (inner.bottom - inner.top + 1) / 6);
        inner = YRect{inner.left, middle - half + 1, inner.right, middle + half};
    }
    Fill(drawer, inner, mark);
}

void YTexturedStyle::PaintFocusMark(YDrawer& drawer, const YFocusMark& mark)
{
    // The rectangle grows by the extent that GetFocusMarkExtent reports, so the drawn mark and the
    // reported size stay in step. At w = 1 a rectangle from 10 to 20 gets its lines at 8 and 22,
    // leaving 9 and 21 clear.
    if (!mark.rect.IsEmpty())
        Frame(drawer, Inset(mark.rect, -GetFocusMarkExtent()), GetLineWidth(), Opaque(GetMainColor(mc::kAccent)));
}

void YTexturedStyle::PaintFocusMark(YControl* control, YDrawer& drawer, const YRect& rect)
{
    PaintFocusMark(drawer, YFocusMark{control, rect});
}

bool YTexturedStyle::ShowsFocusMark(YControl* control)
{
    // The base style's refusal stands; this test can only take the mark away from a further
    // control type.
    return YStyle::ShowsFocusMark(control) && control->controlType != control_types::kEdit;
}

void YTexturedStyle::PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator)
{
    const YRect& rect = separator.rect;
    const int32_t w = GetLineWidth();
    // The line is centred for any width: rows 0 to 9 give row 5 for w = 1 and rows 4 to 5 for w =
    // 2. In a rectangle narrower than the two insets the ends cross and Fill draws nothing.
    const int32_t top = (rect.top + rect.bottom + 1) / 2 - w / 2;
    const int32_t inset = ScaleValue(4);
    Fill(drawer, YRect{rect.left + inset, top, rect.right - inset, top + w - 1},
         Mix(Opaque(GetMainColor(mc::kBackground)), Opaque(GetMainColor(mc::kFrame)), 0.6));
}

void YTexturedStyle::PaintListRow(YDrawer& drawer, YListRow& row)
{
    const YRect& rect = row.rect;
    if (rect.IsEmpty())
        return;
    const bool enabled = (row.state & ps::kEnabled) != 0;
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    const bool marked = (row.itemState & 0x08) != 0;
    // Starts false and is stored for unmarked rows too, so a flag left from an earlier row cannot
    // carry over. An empty row returns before that and keeps the flag it came with.
    bool alternate = false;
    if (marked)
    {
        // Sunk below the list and framed in the accent: the row's texts, dimmed parts (an item's
        // description) included, read on it as on the other rows.
        const uint32_t accent = Opaque(GetMainColor(mc::kAccent));
        // The black has full alpha on purpose: mixing towards 0x00000000 would also pull the alpha
        // down, from 255 to 153. A background channel of 80 becomes 48.
        const uint32_t fill = Mix(background, 0xFF000000u, 0.4);
        Fill(drawer, rect, fill);
        Frame(drawer, rect, GetLineWidth(), enabled ? accent : Mix(background, accent, 0.45));
        alternate = ReadsBetterInAlternateColors(fill);
    }
    // The row's texts take the colours that read best over it.
    row.textInAlternateColors = alternate;
    // The current row of a list that has the focus is framed; a menu's current row is its
    // selection already.
    if (row.current && !marked && row.control != nullptr && !row.inMenu)
        Frame(drawer, rect, GetLineWidth(), Mix(background, Opaque(GetMainColor(mc::kForeground)), enabled ? 0.5 : 0.3));
}

void YTexturedStyle::PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t itemState,
                                        bool current)
{
    PaintListRowAndTakeColors(*this, drawer, control, rect, itemState, current);
}

void YTexturedStyle::PaintTextSelection(YDrawer& drawer, YTextSelection& selection)
{
    if (selection.rect.IsEmpty())
        return;
    const uint32_t accent = Opaque(GetMainColor(mc::kAccent));
    // Without the focus the fill is 60 % of the way from the background to the accent, so the
    // selection stays visible but weaker.
    const uint32_t fill = selection.focused ? accent : Mix(Opaque(GetMainColor(mc::kBackground)), accent, 0.6);
    Fill(drawer, selection.rect, fill);
    // Judged on the fill really painted, since the focused and unfocused fills can call for
    // different text colours. An empty rectangle returns earlier and leaves the flag as the caller
    // set it.
    selection.textInAlternateColors = ReadsBetterInAlternateColors(fill);
}

void YTexturedStyle::PaintValueWell(YDrawer& drawer, const YRect& rect)
{
    const uint32_t dark = Opaque(GetMainColor(mc::kFrame));
    // The fill goes first because it covers the full rectangle, the frame's pixels included. A
    // background channel of 64 and a frame channel of 16 give 42.
    Fill(drawer, rect, Mix(Opaque(GetMainColor(mc::kBackground)), dark, 0.45));
    Frame(drawer, rect, GetLineWidth(), dark);
}

void YTexturedStyle::PaintValueWell(YDrawer& drawer, YValueWell& well)
{
    // The well is drawn with or without a control; the bar's colour is computed only for one, and
    // without it barColor keeps the caller's value.
    PaintValueWell(drawer, well.rect);
    if (well.control != nullptr)
        ComputeValueColor(well.barColor, well.control, well.colorize, well.alpha);
}

uint32_t YTexturedStyle::GetEditWellColor() const noexcept
{
    // The dark variant uses the same step to black as a marked row in PaintListRow, so the two
    // match. In the bright one a background channel of 32 and a foreground channel of 224 give 32
    // + 192 * 0.875 = 200.
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    if (GetElementDefinition(control_types::kEdit).brightBackground)
        return Mix(background, Opaque(GetMainColor(mc::kForeground)), 0.875);
    return Mix(background, 0xFF000000u, 0.4);
}

void YTexturedStyle::LayoutScrollBar(YScrollBarParts& bar)
{
    bar.thickness = std::max(1, ScaleValue(kScrollBarThickness));
    bar.minimumThumb = std::max(1, ScaleValue(kScrollBarThickness));
    // A negative size means none is defined, and the arrow becomes as long as the bar is thick; 0
    // is a real definition and gives a bar without arrows.
    const int32_t defined = bar.horizontal ? hScrollArrowSize : vScrollArrowSize;
    const int32_t across = bar.horizontal ? bar.size.height : bar.size.width;
    const int32_t length = bar.horizontal ? bar.size.width : bar.size.height;
    // Both arrows and the shortest thumb fit, else the arrows give way.
    const int32_t arrow = defined >= 0 ? defined : across;
    // Needs minimumThumb, so that is set first. With a thumb and thickness of 16, a bar 200 long
    // has room for 92 per arrow and takes 16, one 40 long takes 12 each and keeps 16 for the
    // thumb, and one 10 long gets 0. The inner max keeps the clamp's upper bound from falling
    // below its lower one.
    bar.arrow = std::clamp((length - bar.minimumThumb) / 2, 0, std::max(arrow, 0));
}

// This and the next two queries each read one field of GetScrollBarParts instead of computing
// sizes themselves, so their answers agree for the same bar.
int32_t YTexturedStyle::GetScrollBarArrowSize(YControl* control) { return GetScrollBarParts(control).arrow; }

int32_t YTexturedStyle::GetScrollBarThickness(YControl* bar) { return GetScrollBarParts(bar).thickness; }

int32_t YTexturedStyle::GetScrollBarMinimumThumb(YControl* bar) { return GetScrollBarParts(bar).minimumThumb; }

void YTexturedStyle::PaintScrollBar(YDrawer& drawer, const YScrollBarParts& bar)
{
    const YSize size = bar.size;
    // The bar is painted in its own coordinates with the origin at its top left corner; thumbStart
    // and thumbEnd are used on the same scale.
    const YRect whole{0, 0, size.width - 1, size.height - 1};
    if (whole.IsEmpty())
        return;
    const int32_t w = GetLineWidth();
    const auto [background, dark, light, accent] = OpaqueElementColors(*this);
    const uint8_t state = bar.state;
    const bool active = bar.active && (state & ps::kEnabled) != 0;
    const bool horizontal = bar.horizontal;
    Fill(drawer, whole, Mix(background, dark, 0.45));
    const int32_t arrow = bar.arrow;
    const int32_t length = horizontal ? size.width : size.height;
    // Turns a stretch along the bar, both ends included, into a rectangle over its full thickness,
    // so the code below is written once for both orientations.
    const auto along = [&](int32_t start, int32_t end) {
        return horizontal ? YRect{start, 0, end, size.height - 1} : YRect{0, start, size.width - 1, end};
    };
    if (arrow > 0)
    {
        const uint32_t face = Mix(background, dark, active ? 0.3 : 0.12);
        // An inactive bar's arrows are dimmed, and still read at more than 4.5:1 on their face.
        const uint32_t mark = active ? light : Mix(background, light, 0.5);
        const YRect first = along(0, arrow - 1);
        const YRect last = along(length - arrow, length - 1);
        Bevel(drawer, first, w, face, dark, Mix(face, light, 0.3), Mix(face, dark, 0.35), false);
        Bevel(drawer, last, w, face, dark, Mix(face, light, 0.3), Mix(face, dark, 0.35), false);
        // Inside the bar's frame and the button's bevel.
        Arrow(drawer, first, 2 * w, horizontal ? 2 : 0, mark);
        Arrow(drawer, last, 2 * w, horizontal ? 3 : 1, mark);
    }
    // Drawn after the track and arrows so that the outline stays whole over them, and before the
    // thumb, which lies on top.
    Frame(drawer, whole, w, dark);
    if (!active)
        return;
    // The gap is taken off the thumb's two long sides only and is at least one line, so the thumb
    // never covers the frame there. At scale 1 a 16-pixel bar shows the thumb at 2 to 13.
    const int32_t across = std::max(w, ScaleValue(2));
    YRect thumb = along(bar.thumbStart, bar.thumbEnd);
    if (horizontal)
        thumb = YRect{thumb.left, thumb.top + across, thumb.right, thumb.bottom - across};
    else
        thumb = YRect{thumb.left + across, thumb.top, thumb.right - across, thumb.bottom};
    if (thumb.IsEmpty())
        return;
    // Dragging wins over hover, so the thumb keeps the accent while it is pulled. Hover needs no
    // enabled test here because an inactive bar has already returned.
    uint32_t face = Mix(background, light, 0.45);
    if (bar.dragging)
        face = accent;
    else if ((state & ps::kHover) != 0)
        face = Mix(background, light, 0.65);
    Fill(drawer, thumb, face);
    Frame(drawer, thumb, w, dark);
}

void YTexturedStyle::LayoutTracker(YTrackerParts& tracker)
{
    const YRect& client = tracker.client;
    // These defaults are what every early return leaves behind: an empty value text and a track
    // over the full width of the client rectangle.
    tracker.valueText = YRect{0, 0, -1, -1};
    tracker.trackStart = client.left;
    tracker.trackEnd = client.right;
    if (tracker.vertical)
    {
        const int32_t height = client.bottom - client.top + 1;
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        // The height of a "0" stands for one line of text. With no font at all the height stays 0
        // and only the scaled margin is left for the band.
        if (YFont* font = tracker.font != nullptr ? tracker.font : GetFont(0, tracker.control))
            font->GetTextExtent(YString("0"), textWidth, textHeight);
        const int32_t line = textHeight + 2 * ScaleSize(1);
        // Below two rows, half the height would be 0 and the band empty, so no value text is laid
        // out.
        if (height <= 1 || client.right < client.left || line <= 0)
            return;
        // With 30 rows and a line of 20 the band is cut to 15, leaving the other half free.
        const int32_t band = std::min(line, height / 2);
        tracker.valueText = YRect{client.left, client.bottom - band + 1, client.right, client.bottom};
        return;
    }
    const int32_t width = client.right - client.left + 1;
    if (width <= 1 || client.bottom < client.top)
        return;
    // The half-width limit is applied last and so wins over the minimum. At scale 1, a width of
    // 200 gives 66, 90 gives 36 instead of 30, and 60 gives 30 because 36 would pass the half.
    const int32_t text = std::min(std::max(width / 3, ScaleValue(36)), width / 2);
    tracker.valueText = YRect{client.right - text + 1, client.top, client.right, client.bottom};
    // For a client from 0 to 89 the text starts at 54 and the track ends at 49. In a very narrow
    // client the end can fall before the start (8 pixels give -1), so users of the track must
    // check its length.
    tracker.trackEnd = tracker.valueText.left - 1 - ScaleValue(4);
}

namespace
{

YTrackerParts TrackerOf(YControl* control, bool vertical)
{
    // The control is read without a test, so it must not be null.
    YTrackerParts parts;
    parts.control = control;
    parts.client = control->clientRect;
    parts.vertical = vertical;
    return parts;
}

} // namespace

YRect& YTexturedStyle::GetTrackerRect(YRect& rect, YControl* control)
{
    // Lays the tracker out afresh from the current client rectangle and answers the value text's
    // part of it, not the track; the result is empty when the text has no room.
    YTrackerParts parts = TrackerOf(control, false);
    LayoutTracker(parts);
    return rect = parts.valueText;
}

double YTexturedStyle::GetTrackerPosition(YControl* control, int32_t x)
{
    YTrackerParts parts = TrackerOf(control, false);
    LayoutTracker(parts);
    const int32_t length = parts.trackEnd - parts.trackStart;
    // The last track pixel gives exactly 1.0: with a track from 0 to 49, x = 49 is 1.0 and x = 60
    // is about 1.22. Positions outside the track are not clamped, so the caller has to limit them;
    // a track without length gives 0.
    return length > 0 ? double(x - parts.trackStart) / double(length) : 0.0;
}

YRect& YTexturedStyle::GetVTrackerRect(YRect& rect, YControl* control)
{
    YTrackerParts parts = TrackerOf(control, true);
    LayoutTracker(parts);
    return rect = parts.valueText;
}

void YTexturedStyle::PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter)
{
    const YRect& rect = splitter.rect;
    if (rect.IsEmpty())
        return;
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    const uint32_t dark = Opaque(GetMainColor(mc::kFrame));
    Fill(drawer, rect, splitter.pressed ? Opaque(GetMainColor(mc::kAccent)) : Mix(background, dark, 0.45));
    // The grip: three dots of the line width along the bar's middle.
    const int32_t w = GetLineWidth();
    // Measured from dot to dot, so two line widths stay free between neighbours.
    const int32_t gap = 3 * w;
    const int32_t cx = (rect.left + rect.right + 1) / 2 - w / 2;
    const int32_t cy = (rect.top + rect.bottom + 1) / 2 - w / 2;
    const uint32_t grip = Mix(background, Opaque(GetMainColor(mc::kForeground)), 0.6);
    for (int32_t k = -1; k <= 1; ++k)
    {
        const int32_t x = splitter.upright ? cx : cx + k * gap;
        const int32_t y = splitter.upright ? cy + k * gap : cy;
        const YRect dot{x, y, x + w - 1, y + w - 1};
        // A dot is drawn only when it fits completely, so a short bar loses its outer dots first
        // and none sticks out over the neighbouring controls.
        if (dot.left >= rect.left && dot.right <= rect.right && dot.top >= rect.top && dot.bottom <= rect.bottom)
            Fill(drawer, dot, grip);
    }
}

void YTexturedStyle::PaintTab(YDrawer& drawer, const YTabFace& tab)
{
    const YRect& rect = tab.rect;
    const bool selected = tab.selected;
    const uint8_t state = tab.state;
    if (rect.IsEmpty())
        return;
    const int32_t w = GetLineWidth();
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    const uint32_t dark = Opaque(GetMainColor(mc::kFrame));
    const bool hover = (state & ps::kHover) != 0 && (state & ps::kEnabled) != 0;
    // The selected tab ignores hover and takes the plain background, which lets it run into a page
    // of the same colour.
    const uint32_t face = selected ? background : Mix(background, dark, hover ? 0.15 : 0.3);
    Fill(drawer, rect, face);
    // Frame on top and both sides; the selected tab stays open towards its page.
    Fill(drawer, YRect{rect.left, rect.top, rect.right, rect.top + w - 1}, dark);
    // Both sides reach down to the last row, so the selected tab, which gets no bottom line, is
    // still closed at its sides.
    Fill(drawer, YRect{rect.left, rect.top, rect.left + w - 1, rect.bottom}, dark);
    Fill(drawer, YRect{rect.right - w + 1, rect.top, rect.right, rect.bottom}, dark);
    // The accent strip is two lines high, directly under the top line and between the sides: rows
    // 1 to 2 for w = 1 and a tab starting at 0. A disabled tab gets a dull strip in its place.
    if (selected)
        Fill(drawer, YRect{rect.left + w, rect.top + w, rect.right - w, rect.top + 3 * w - 1},
             (state & ps::kEnabled) != 0 ? Opaque(GetMainColor(mc::kAccent)) : Mix(background, dark, 0.45));
    else
        Fill(drawer, YRect{rect.left, rect.bottom - w + 1, rect.right, rect.bottom}, dark);
}

void YTexturedStyle::PaintProgressBar(YDrawer& drawer, const YProgressFill& progress)
{
    const YRect& client = progress.client;
    const double fraction = progress.fraction;
    const uint8_t state = progress.state;
    if (client.IsEmpty())
        return;
    const int32_t w = GetLineWidth();
    const uint32_t background = Opaque(GetMainColor(mc::kBackground));
    const uint32_t dark = Opaque(GetMainColor(mc::kFrame));
    Fill(drawer, client, Mix(background, dark, 0.45));
    Frame(drawer, client, w, dark);
    const YRect inner = Inset(client, w);
    const int32_t width = inner.right - inner.left + 1;
    // Only NaN differs from itself. It has to be caught here because std::clamp would let it
    // through and converting it to an integer is undefined; it counts as no progress.
    const double f = fraction == fraction ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Rounded to whole pixels: a client 100 wide has 98 inside the frame at w = 1, so 0.5 fills
    // 49, 1.0 fills exactly 98, and 0.004 rounds to 0 and draws no fill.
    const auto filled = int32_t(f * width + 0.5);
    if (width <= 0 || filled <= 0)
        return;
    const uint32_t accent = Opaque(GetMainColor(mc::kAccent));
    Fill(drawer, YRect{inner.left, inner.top, inner.left + filled - 1, inner.bottom},
         (state & ps::kEnabled) != 0 ? accent : Mix(background, accent, 0.45));
}

} // namespace corvale
