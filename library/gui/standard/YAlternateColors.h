#pragma once

#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/look/YLookIds.h"
#include "gui/look/YLookParts.h"

#include <cstdint>

namespace corvale
{

// The texts a control draws over a mark of the look (a list row, a text selection) take the
// colours the look answers for them through the paint copy of the control's
// background-brightness flag: the alternate colours when the copy differs from the flag. The
// painting control reads the answer's input from the flag, sets the flag from the answer for the
// texts over the mark and restores it afterwards. GUI thread, while the control paints.
inline bool TextsTakeAlternateColors(const YControl* control) noexcept
{
    return control != nullptr &&
           control->HasFlag(control_flags::kBackgroundBrightPaint) != control->HasFlag(control_flags::kBackgroundBright);
}

inline void SetTextsTakeAlternateColors(YControl* control, bool alternate) noexcept
{
    if (control != nullptr)
        control->SetFlag(control_flags::kBackgroundBrightPaint,
                         control->HasFlag(control_flags::kBackgroundBright) != alternate);
}

// The row of a list item for the look's PaintListRow in the paint state: in a menu when the
// control is one, its texts in the colours they take now.
inline YListRow MakeListRow(YControl* control, const YRect& rect, uint8_t state, uint8_t itemState, bool current)
{
    YListRow row{control, rect, state, itemState, current};
    row.inMenu = control != nullptr && control->controlType == control_types::kMenu;
    row.textInAlternateColors = TextsTakeAlternateColors(control);
    return row;
}

// Paints a list item's row through the look in the drawer's state; the control's texts over it
// then take the colours the look answered.
inline void PaintListRowAndTakeColors(YLook& look, YDrawer& drawer, YControl* control, const YRect& rect,
                                      uint8_t itemState, bool current)
{
    uint8_t state = 0;
    YListRow row = MakeListRow(control, rect, drawer.GetState(state), itemState, current);
    look.PaintListRow(drawer, row);
    SetTextsTakeAlternateColors(control, row.textInAlternateColors);
}

// The same for an edit field's text selection.
inline void PaintTextSelectionAndTakeColors(YLook& look, YDrawer& drawer, YControl* control, const YRect& rect,
                                            bool focused)
{
    YTextSelection selection{control, rect, focused, TextsTakeAlternateColors(control)};
    look.PaintTextSelection(drawer, selection);
    SetTextsTakeAlternateColors(control, selection.textInAlternateColors);
}

} // namespace corvale
