#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

// What each element painter of the look paints: the painted control (whose colours it takes: the
// alternate colours of a bright background, the control's state where the part has none), the
// geometry in the drawer's coordinates and the element's own state. Some parts carry answers back
// (marked "out"): geometry the control's hit test needs too, or how the texts over the element
// read best. Paint states are the paint_state bits, control types the control_types ids of
// YLookIds.h.

namespace corvale
{

class YControl;
class YFont;

// A push button's face and frame; onCaptionBar for the buttons of a window's caption bar, which
// stay flat on the caption until the pointer is over them.
struct YButtonFace
{
    YControl* control = nullptr;
    YRect rect;
    uint8_t state = 0;
    bool isDefault = false;
    bool onCaptionBar = false;
};

// A check box, of a check-box control or (inRow) of a list or tree row, whose state is the
// drawer's: check 0 off, 1 on, 2 the third state.
struct YCheckMark
{
    YControl* control = nullptr;
    YRect box;
    int32_t check = 0;
    uint8_t state = 0;
    bool inRow = false;
};

// The highlight of a list, tree or menu row: marked when itemState has 0x08, the cursor when
// current. out: whether the row's texts take the alternate colours over it (in: whether they take
// them now; a painter that draws no mark under them leaves it).
struct YListRow
{
    YControl* control = nullptr;
    YRect rect;
    uint8_t state = 0;
    uint8_t itemState = 0;
    bool current = false;
    bool inMenu = false;
    bool textInAlternateColors = false;
};

// The expander box of a tree node centred on a point: a plus when closed, a minus when open.
struct YTreeExpander
{
    YControl* control = nullptr;
    YRect rect;
    YPoint centre;
    bool open = false;
};

// One connector line of a tree, upright or level.
struct YTreeLine
{
    YControl* control = nullptr;
    YPoint from;
    YPoint to;
};

// The selected part of an edit field's text; focused while the field has the keyboard focus.
// out: whether the text over it takes the alternate colours (in and out as for a list row).
struct YTextSelection
{
    YControl* control = nullptr;
    YRect rect;
    bool focused = false;
    bool textInAlternateColors = false;
};

// An item of a menu bar in its span: selected for the bar's current item; not enabled for an
// item without a menu, which draws in the disabled state.
struct YMenuRow
{
    YControl* control = nullptr;
    YRect rect;
    bool selected = false;
    bool enabled = true;
};

// A separator row of a menu.
struct YMenuSeparator
{
    YControl* control = nullptr;
    YRect rect;
};

// A scroll bar of the size along its axis. In: placed by the bar (its thumb from ComputeThumb
// over the numbers the layout answers); out of LayoutScrollBar: the thickness across the axis, the
// arrow size along it and the shortest thumb (pixels at the look's scale).
struct YScrollBarParts
{
    YControl* control = nullptr;
    YSize size;
    bool horizontal = false;
    bool active = false;
    bool dragging = false;
    uint8_t state = 0;
    int32_t thumbStart = 0;
    int32_t thumbEnd = -1;
    int32_t thickness = 0;
    int32_t arrow = 0;
    int32_t minimumThumb = 0;
};

// A tracker (a level value bar) or a vertical slider over its client rectangle, its value text
// measured in the font. out of LayoutTracker: the value text's rectangle (empty: none) and, for a
// level tracker, the x coordinates where the track starts and ends.
struct YTrackerParts
{
    YControl* control = nullptr;
    YRect client;
    bool vertical = false;
    YFont* font = nullptr;
    YRect valueText{0, 0, -1, -1};
    int32_t trackStart = 0;
    int32_t trackEnd = 0;
};

// The header of one tab of a tab set, under its caption; selected for the current tab.
struct YTabFace
{
    YControl* control = nullptr;
    YRect rect;
    bool selected = false;
    uint8_t state = 0;
};

// A splitter bar: upright between columns, else level between rows; pressed while dragged.
struct YSplitterBar
{
    YControl* control = nullptr;
    YRect rect;
    bool upright = false;
    bool pressed = false;
};

// A progress bar's well over the client rectangle and its filled part for the fraction 0 .. 1.
struct YProgressFill
{
    YControl* control = nullptr;
    YRect client;
    double fraction = 0.0;
    uint8_t state = 0;
};

// The mark of the control that has the keyboard focus, around the control's rectangle.
struct YFocusMark
{
    YControl* control = nullptr;
    YRect rect;
};

// The well a value control (tracker, value button, switcher, selector) sits in, and the colour of
// its value bar with the control's own colorize and alpha settings (negative: the look's
// metrics). out: barColor.
struct YValueWell
{
    YControl* control = nullptr;
    YRect rect;
    int32_t colorize = -1;
    int32_t alpha = -1;
    uint32_t barColor = 0;
};

// The picture of a frame button on a window's caption bar: the action's standard icon (an action
// of caption_pictures in YLookIds.h; any other paints nothing) centred across the rectangle, in
// the paint state.
struct YCaptionPicture
{
    YControl* control = nullptr;
    YRect rect;
    int32_t action = 0;
    uint8_t state = 0;
};

} // namespace corvale
