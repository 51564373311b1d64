#pragma once

#include "gui/YBitmap.h"
#include "gui/drawing/YPaintStyle.h"
#include "gui/look/YLookParts.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YCursorImage;
class YDrawer;

// How the GUI looks: what a control asks of the look it is shown in. The frame protocol prepares,
// measures and paints a control's background and frame by its control type; one painter per
// element kind paints that element over its part (see YLookParts.h) and, where a hit test needs
// the same numbers, one layout answers the element's geometry. Controls know the look only
// through this interface; the styles (YStyle, YTexturedStyle) implement it. The paint context's
// questions (fonts, colours, metrics, scaled sizes) come with it. GUI thread only.
class YLook : public YPaintStyle
{
public:
    // --- Frame protocol --------------------------------------------------------------------------
    // The look a window is shown in: this look, or a variant for the display's scale.
    virtual YLook* GetLookForWindow(YControl* window) = 0;
    virtual double GetScaleFactor() = 0;
    // The text-shadow alpha of a control type.
    virtual uint8_t GetControlKindFlag(int32_t controlKind) = 0;
    virtual void PrepareControl(YControl* control) = 0;
    virtual void ReleaseControl(YControl* control) = 0;
    virtual void PreparePaint(YControl* control) = 0;
    virtual void CollapseControl(YControl* control) = 0;
    // Paints a control's background and frame by its control type; true when the control's
    // contents are painted too.
    virtual bool PaintControl(YControl* control, YDrawer& drawer) = 0;
    // The opaque colour a window's background paint lays over most of it (its panel): what its
    // native window shows before the first paint.
    virtual uint32_t GetWindowGroundColor(YControl* window) = 0;
    // The size plus twice the border (vertical: the height), and back.
    virtual int32_t AddBorders(YControl* control, bool vertical, int32_t size) = 0;
    virtual int32_t RemoveBorders(YControl* control, bool vertical, int32_t size) = 0;
    // The client rectangle and client area, captions applied.
    virtual void GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea) = 0;
    virtual bool IsInCaption(YControl* control, YPoint point) = 0;
    // How far the frame reaches outside the control.
    virtual YSize& GetOverhang(YSize& size, YControl* control) = 0;
    virtual YSize& GetMinimumControlSize(YSize& size, YControl* control) = 0;
    // The size the frame adds above the client area.
    virtual YSize& GetFrameExtent(YSize& size, YControl* control) = 0;
    // The outer size of a control for a client size.
    virtual YSize& GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant) = 0;
    // Standard cursor 0 to 15 (std_cursors).
    virtual YCursorImage* GetCursor(int32_t index, YControl* control, uint8_t state) = 0;

    // --- Element painters and their geometry -----------------------------------------------------
    // Each paints its element into the drawer (the control's coordinates).
    virtual void PaintButtonFace(YDrawer& drawer, const YButtonFace& face) = 0;
    virtual void PaintCheckMark(YDrawer& drawer, const YCheckMark& mark) = 0;
    virtual void PaintListRow(YDrawer& drawer, YListRow& row) = 0;
    virtual void PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander) = 0;
    virtual void PaintTreeLine(YDrawer& drawer, const YTreeLine& line) = 0;
    virtual void PaintTextSelection(YDrawer& drawer, YTextSelection& selection) = 0;
    virtual void PaintMenuRow(YDrawer& drawer, const YMenuRow& row) = 0;
    virtual void PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator) = 0;
    // Fills the bar's thickness, arrow size and shortest thumb.
    virtual void LayoutScrollBar(YScrollBarParts& bar) = 0;
    // Arrows, track and the thumb the bar placed.
    virtual void PaintScrollBar(YDrawer& drawer, const YScrollBarParts& bar) = 0;
    // Fills the value text's rectangle and the track.
    virtual void LayoutTracker(YTrackerParts& tracker) = 0;
    virtual void PaintTab(YDrawer& drawer, const YTabFace& tab) = 0;
    virtual void PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter) = 0;
    virtual void PaintProgressBar(YDrawer& drawer, const YProgressFill& fill) = 0;
    // The focus mark reaches at most GetFocusMarkExtent pixels (at the look's scale) outside the
    // control's rectangle.
    virtual void PaintFocusMark(YDrawer& drawer, const YFocusMark& mark) = 0;
    virtual int32_t GetFocusMarkExtent() = 0;
    // Whether the control shows a focus mark while it has the focus.
    virtual bool ShowsFocusMark(YControl* control) = 0;
    // The well and the value bar's colour.
    virtual void PaintValueWell(YDrawer& drawer, YValueWell& well) = 0;
    // The picture of a caption bar's frame button.
    virtual void PaintCaptionPicture(YDrawer& drawer, const YCaptionPicture& picture) = 0;

    // --- Value colours ---------------------------------------------------------------------------
    // The value-bar colour with explicit colorize and alpha settings (negative: the metric).
    virtual uint32_t& ComputeValueColor(uint32_t& color, YControl* control, int32_t colorizeSetting,
                                        int32_t alphaSetting) = 0;
    // The same with the look's metrics.
    virtual uint32_t& GetValueColor(uint32_t& color, YControl* control) = 0;
    // Whether a text over the fill reads better in the alternate text colour than in the text
    // colour.
    virtual bool ReadsBetterInAlternateColors(uint32_t fill) const noexcept = 0;

protected:
    ~YLook() = default;
};

} // namespace corvale
